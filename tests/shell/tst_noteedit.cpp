// The note control: it shows a note exactly as the plain-text editor it
// replaces did, edits it with the usual keys, keeps every character it was
// given, and after an edit of a large note has the lines the edited text
// would have if set afresh.

#include "shell/controls/noteedit.h"

#include "corekill.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDataWidgetMapper>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTest>
#include <QTestEventList>

using ui::NoteEdit;

namespace {

// The %1 slot takes a run of 150 x characters in the display rows, a word wider than any of the
// widths tried, so the comparison also covers how an unbreakable word is broken. The template also
// brings tabs, an empty line, typographic quotes and dashes.
const QString Ordinary = QStringLiteral(
    "Restauré en 1987, condensateurs changés, ébénisterie revernie. Poste Philips BX998A de 1937, AVATAR To Yo "
    "Wa.\nLampes :\tEL84\tECC83\tEZ80\n\n"
    "Un mot plus long que la ligne : %1\nTête-à-tête, sous-ensemble ; « guillemets » 12 345 — tiret.\n");

// Grabbing renders the viewport alone, so the image holds what the text area paints, without the
// frame or the scroll bar. Comparing two such images compares the painted lines pixel for pixel.
QImage shown(QAbstractScrollArea *w)
{
    return w->viewport()->grab().toImage();
}

// The same long note in a control as it comes and in one wrapped whole.
void showBeside(NoteEdit *asItComes, NoteEdit *whole, const QString &text)
{
    // Both controls get the same size, the same show and the same text, in the same order, so any
    // later difference comes from how each was laid out.
    for (NoteEdit *w : {asItComes, whole}) {
        w->resize(400, 300);
        w->show();
        w->setPlainText(text);
    }
    QApplication::processEvents(); // the scroll bar has come, the width is settled
    // Only `whole` is asked for its line count, and that call is all that separates it from
    // `asItComes`. The tests rely on the call making `whole` know every line of the note now.
    whole->lineCount();
}

// Paragraphs of a few thousand characters, each many lines on screen.
QString longParagraphs(int count)
{
    // Every paragraph has the same length, because the index is padded to four digits. Paragraph i
    // therefore starts at i times that length, about 2,500 characters, which the edit rows use to
    // aim inside a given paragraph.
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("%1 ").arg(i, 4, 10, QLatin1Char('0'))
                + QStringLiteral("Restauré en 1987, condensateurs changés, ébénisterie revernie. ").repeated(40)
                + QLatin1Char('\n');
    return text;
}

} // namespace

// Qt Test runs each private slot as a test. Each slot ending in _data fills the rows that the slot
// of the same name reads with QFETCH.
class NoteEditTest : public QObject
{
    Q_OBJECT
private slots:
    void showsANoteAsThePlainTextEditorDid_data();
    void showsANoteAsThePlainTextEditorDid();
    void keysEditThePlainText_data();
    void keysEditThePlainText();
    void anEditLeavesTheLinesOfTheEditedText_data();
    void anEditLeavesTheLinesOfTheEditedText();
    void anEditIsShownAtOnce_data();
    void anEditIsShownAtOnce();
    void editsNeverReachTheTextGiven_data();
    void editsNeverReachTheTextGiven();
    void aLongNoteIsWrappedWhereItIsReached_data();
    void aLongNoteIsWrappedWhereItIsReached();
    void idleTimeWrapsTheWholeNote();
    void manyShortLinesWrapInOnePass_data();
    void manyShortLinesWrapInOnePass();
    void viewsAndMappersUseTheTextProperty_data();
    void viewsAndMappersUseTheTextProperty();
    void aScreenReaderReadsTheNote();
    void aScreenReaderEditsTheNote_data();
    void aScreenReaderEditsTheNote();
    void aScreenReaderCannotEditAShownNote();
};

// A `card` row is read-only, with a grey base, yellow text and a scroll bar only as needed. Any
// other row is editable and always has its scroll bar.
void NoteEditTest::showsANoteAsThePlainTextEditorDid_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("card");
    QTest::addColumn<QString>("text");
    const QString ordinary = Ordinary.arg(QString(150, QLatin1Char('x')));
    QTest::newRow("the card's note") << QSize(400, 300) << true << ordinary;
    QTest::newRow("the Modification page's note") << QSize(712, 300) << false << ordinary;
    QTest::newRow("a narrow note") << QSize(200, 400) << false << ordinary;
    QTest::newRow("a paragraph of many lines")
        << QSize(400, 300) << true << QStringLiteral("EL84 ECC83 EZ80 condensateur-chimique ").repeated(60);
    // The 9000-letter word is far wider than the 400-pixel line, so it has to be broken over many
    // screen lines.
    QTest::newRow("a word of thousands of letters")
        << QSize(400, 300) << false << QStringLiteral("début ") + QString(9000, QLatin1Char('x')) + QStringLiteral(" fin");
    // Fifty lines in a 120-pixel-high view reach past the bottom, so the scroll bar and the
    // clipped last line are compared too.
    QTest::newRow("short lines beyond the bottom") << QSize(400, 120) << false << QStringLiteral("L001\n").repeated(50);
}

void NoteEditTest::showsANoteAsThePlainTextEditorDid()
{
    QFETCH(QSize, size);
    QFETCH(bool, card);
    QFETCH(QString, text);
    QPlainTextEdit before;
    NoteEdit note;
    QPalette palette = note.palette();
    if (card) {
        palette.setColor(QPalette::Base, QColor(0x80, 0x80, 0x80));
        palette.setColor(QPalette::Text, Qt::yellow);
    }
    // Both widgets are set through their common base class, so the plain-text editor and the note
    // get exactly the same focus policy, palette, scroll bar policy and size.
    for (QAbstractScrollArea *w : {static_cast<QAbstractScrollArea *>(&before), static_cast<QAbstractScrollArea *>(&note)}) {
        // With no focus, neither widget draws a focus-dependent cursor, so the images cannot
        // differ by that.
        w->setFocusPolicy(Qt::NoFocus);
        w->setPalette(palette);
        w->setVerticalScrollBarPolicy(card ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn);
        w->resize(size);
        w->show();
    }
    // Read-only is set before the text on both widgets, in the same order.
    before.setReadOnly(card);
    note.setReadOnly(card);
    before.setPlainText(text);
    note.setPlainText(text);
    QApplication::processEvents();
    // The viewport sizes are compared first, so a difference in the scroll bar shows up as a size
    // mismatch before the less telling pixel comparison.
    QCOMPARE(note.viewport()->size(), before.viewport()->size());
    QCOMPARE(shown(&note), shown(&before));
}

void NoteEditTest::keysEditThePlainText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("modified");

    // The lambda builds one key click per key and modifier pair, then appends `typed` as plain
    // character clicks. For example, keys({}, "XY") is just two typed letters.
    const auto keys = [](std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> list, const QString &typed = QString()) {
        QTestEventList events;
        for (const auto &[key, modifiers] : list)
            events.addKeyClick(key, modifiers);
        if (!typed.isEmpty())
            events.addKeyClicks(typed);
        return events;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("typing in the middle") << "ab" << 1 << keys({}, "XY") << "aXYb" << true;
    QTest::newRow("Return makes a line") << "ab" << 1 << keys({{Qt::Key_Return, none}}) << "a\nb" << true;
    // In "a\r\nb", position 3 lies after the LF and before b. One Backspace has to remove both the
    // CR and the LF to leave "ab".
    QTest::newRow("Backspace takes a CR LF whole") << "a\r\nb" << 3 << keys({{Qt::Key_Backspace, none}}) << "ab" << true;
    QTest::newRow("Delete takes a CR LF whole") << "a\r\nb" << 1 << keys({{Qt::Key_Delete, none}}) << "ab" << true;
    // From 1, just before the CR, one Right must land at 3, so the X goes in front of b.
    QTest::newRow("Right crosses a CR LF at once") << "a\r\nb" << 1 << keys({{Qt::Key_Right, none}}, "X") << "a\r\nXb" << true;
    QTest::newRow("Left crosses a CR LF at once") << "a\r\nb" << 3 << keys({{Qt::Key_Left, none}}, "X") << "aX\r\nb" << true;
    // The lone CR, U+2028 and U+2029 each end a line. Three Downs from 0 therefore reach the start
    // of the line holding d.
    QTest::newRow("a lone CR and separators are lines")
        << QStringLiteral("a\rb\u2028c\u2029d") << 0
        << keys({{Qt::Key_Down, none}, {Qt::Key_Down, none}, {Qt::Key_Down, none}}, "X") << QStringLiteral("a\rb\u2028c\u2029Xd")
        << true;
    // The cursor starts at column 2 of "abc". The one-letter line cannot hold that column, so the
    // cursor moves to its end, and the second Down returns to column 2 of "efg".
    QTest::newRow("Down keeps the column over a short line")
        << "abc\nd\nefg" << 2 << keys({{Qt::Key_Down, none}, {Qt::Key_Down, none}}, "X") << "abc\nd\nefXg" << true;
    // Position 3 follows "un ". Shift+End selects "deux" up to the line break, and the typed X
    // replaces the selection.
    QTest::newRow("Shift+End selects, typing replaces")
        << "un deux\ntrois" << 3 << keys({{Qt::Key_End, Qt::ShiftModifier}}, "X") << "un X\ntrois" << true;
    QTest::newRow("Ctrl+End, Ctrl+Home") << "ab\ncd" << 1
                                         << keys({{Qt::Key_End, Qt::ControlModifier}}, "X") << "ab\ncdX" << true;
    QTest::newRow("select all and delete") << "a\r\nb" << 1
                                           << keys({{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Delete, none}}) << "" << true;
    // U+1F600 takes the two UTF-16 units at 1 and 2, so position 3 follows it. One Backspace must
    // remove both units.
    QTest::newRow("a surrogate pair goes whole")
        << QStringLiteral("a\U0001F600b") << 3 << keys({{Qt::Key_Backspace, none}}) << "ab" << true;
    // Position 5 follows the no-break space. The undo has to restore the deleted character and
    // bring the note back to unmodified, which is why `modified` is false.
    QTest::newRow("undo takes a deletion back, line breaks and all")
        << "a\r\nb\u00A0c" << 5 << keys({{Qt::Key_Backspace, none}, {Qt::Key_Z, Qt::ControlModifier}}, QString())
        << "a\r\nb\u00A0c" << false;
    // Both typed letters go back with a single Ctrl+Z, so typing counts as one undo step.
    QTest::newRow("undo after typing a word")
        << "a\r\nb" << 4 << keys({{Qt::Key_X, none}, {Qt::Key_Y, none}, {Qt::Key_Z, Qt::ControlModifier}}) << "a\r\nb"
        << false;
    QTest::newRow("redo brings it back")
        << "a\r\nb" << 4
        << keys({{Qt::Key_X, none}, {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}})
        << "a\r\nbx" << true;
}

void NoteEditTest::keysEditThePlainText()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QTestEventList, keys);
    QFETCH(QString, expected);
    QFETCH(bool, modified);
    NoteEdit note;
    note.resize(300, 200);
    note.show();
    note.setPlainText(text);
    // The cursor is placed after the text is set, since it is the set text that the position
    // indexes.
    note.setCursorPosition(cursor);
    keys.simulate(&note);
    QCOMPARE(note.toPlainText(), expected);
    // `modified` checks that undoing back to the given text also clears the modified flag, and
    // that a redo sets it again.
    QCOMPARE(note.isModified(), modified);
}

void NoteEditTest::anEditLeavesTheLinesOfTheEditedText_data()
{
    // A large note, where the edit starts, how much it removes and what it
    // puts there.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<bool>("atLineStart"); // the edit starts where Home takes the cursor
    // The string is 16 characters repeated 20000 times, 320,000 characters in a single paragraph.
    // 150000 is a multiple of 16, so 150001 falls one letter into a repetition, inside a word.
    const QString oneLine = QStringLiteral("EL84 ECC83 EZ80 ").repeated(20000);
    QString shortLines;
    // Each line is "L" plus five digits plus LF, 7 characters, so line n starts at 7n.
    for (int i = 0; i < 20000; ++i)
        shortLines += QStringLiteral("L%1\n").arg(i, 5, 10, QLatin1Char('0'));
    QTest::newRow("a line break typed into one long line") << oneLine << 150001 << 0 << "\n" << false;
    QTest::newRow("a word wider than the line") << oneLine << 150001 << 0 << QString(300, QLatin1Char('w')) << false;
    QTest::newRow("a word of thousands of letters") << oneLine << 150001 << 0 << QString(9000, QLatin1Char('w')) << false;
    QTest::newRow("a line's first words taken back onto the line before") << oneLine << 150001 << 10 << "" << true;
    QTest::newRow("short lines joined into one") << shortLines << 60000 << 30000 << "" << false;
    QTest::newRow("a paragraph pasted among short lines") << shortLines << 60003 << 0 << oneLine.left(5000) + "\n" << false;
    // Each repetition is 6 characters. 3003 = 500 × 6 + 3 is a c, and removing it puts that
    // repetition's CR directly before its LF.
    QTest::newRow("a CR before an LF makes one break") << QStringLiteral("ab\rc\nd").repeated(3000) << 3003 << 1 << "" << false;
    // Among paragraphs not wrapped yet: the edit reaches into them.
    const QString paragraphs = longParagraphs(60);
    // `paragraph` is one paragraph's length, its LF included.
    const int paragraph = int(paragraphs.indexOf(QLatin1Char('\n')) + 1);
    // Here 30 × paragraph + 1000 lies 1000 characters into paragraph 30. Removing 5 × paragraph
    // from there ends at the same offset in paragraph 35.
    QTest::newRow("a paragraph split among paragraphs not wrapped yet")
        << paragraphs << 30 * paragraph + 1000 << 0 << "\n" << false;
    QTest::newRow("paragraphs not wrapped yet deleted whole")
        << paragraphs << 30 * paragraph + 1000 << 5 * paragraph << "" << false;
    // 40 × paragraph − 1 is the LF that ends paragraph 39. Removing that one character joins
    // paragraphs 39 and 40.
    QTest::newRow("a paragraph joined to the one before, not wrapped yet")
        << paragraphs << 40 * paragraph - 1 << 1 << "" << false;
}

void NoteEditTest::anEditLeavesTheLinesOfTheEditedText()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    QFETCH(bool, atLineStart);
    NoteEdit edited;
    NoteEdit fresh;
    for (NoteEdit *w : {&edited, &fresh}) {
        w->resize(400, 300);
        w->show();
    }
    edited.setPlainText(text);
    edited.setCursorPosition(position);
    // Home moves to the start of the screen line that holds `position`, and `position` is read
    // back from there. Removing 10 characters from the start of a wrapped line lets its first
    // words move back onto the line before.
    if (atLineStart) {
        QTest::keyClick(&edited, Qt::Key_Home);
        position = int(edited.cursorPosition());
    }
    // The expected text is built with QString::replace, independently of the control.
    QString result = text;
    result.replace(position, removed, inserted);
    // Selecting from `position` to position + removed means insertPlainText replaces the removed
    // span in a single edit.
    edited.setCursorPosition(position + removed, true);
    edited.insertPlainText(inserted);
    fresh.setPlainText(result);
    QCOMPARE(edited.toPlainText(), result);
    QCOMPARE(edited.lineCount(), fresh.lineCount());
    // Around the edit and at the end, the two show the same lines.
    fresh.verticalScrollBar()->setValue(edited.verticalScrollBar()->value());
    QCOMPARE(shown(&edited), shown(&fresh));
    // Then both scroll to their own maximum, which compares the end of the note as well.
    for (NoteEdit *w : {&edited, &fresh})
        w->verticalScrollBar()->setValue(w->verticalScrollBar()->maximum());
    QCOMPARE(shown(&edited), shown(&fresh));
}

void NoteEditTest::anEditIsShownAtOnce_data()
{
    // Edits that leave every line where it was: the lines on screen show
    // the new text all the same, as a note given that text shows it.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("undone");
    QTest::addColumn<QString>("expected");
    // "Poste radiola" is 13 characters, so 6 to 7 selects the r. Position 13 is the LF, and a new
    // LF replaces it, which leaves the text unchanged.
    QTest::newRow("a letter typed over another") << 6 << 7 << "R" << false << "Poste Radiola\nLampes";
    QTest::newRow("and taken back") << 6 << 7 << "R" << true << "Poste radiola\nLampes";
    QTest::newRow("a line break typed over another") << 13 << 14 << "\n" << false << "Poste radiola\nLampes";
}

void NoteEditTest::anEditIsShownAtOnce()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, typed);
    QFETCH(bool, undone);
    QFETCH(QString, expected);
    NoteEdit edited;
    NoteEdit fresh;
    for (NoteEdit *w : {&edited, &fresh}) {
        w->resize(300, 200);
        w->show();
    }
    edited.setPlainText(QStringLiteral("Poste radiola\nLampes"));
    // Painting the note once before the edit means the edit has to change a view that is already
    // shown, not a first paint.
    shown(&edited);
    edited.setCursorPosition(from);
    edited.setCursorPosition(to, true);
    edited.insertPlainText(typed);
    if (undone) {
        // The view is painted again before the undo, for the same reason.
        shown(&edited);
        edited.undo();
    }
    edited.setCursorPosition(edited.cursorPosition()); // no selection left
    fresh.setPlainText(expected);
    // Giving the fresh note the same cursor position keeps the cursor from making the images
    // differ.
    fresh.setCursorPosition(edited.cursorPosition());
    QCOMPARE(edited.toPlainText(), expected);
    QCOMPARE(shown(&edited), shown(&fresh));
}

// Each value names a way the text reaches the control before the typing. The switch in
// editsNeverReachTheTextGiven plays each one out.
enum class Giving {
    SetWhileShown,            // the note opened on the page shown
    SetHiddenThenShown,       // filled while its page was hidden
    EditedWhileHidden,        // edited before it was ever shown
    MadeEditableWhileShown,   // a read-only note made editable
    GivenUpBeforeTheEdit,     // the giver let the text go before the edit
    AnotherTextSetAfterShown, // a second note replaced the first one
    SameTextSetAgain,         // the same note given again, unchanged
    SetAgainAfterUndo,        // edited, undone, then given again
};
// Registering the type as a metatype lets QTest::addColumn and QFETCH carry a Giving.
Q_DECLARE_METATYPE(Giving)

void NoteEditTest::editsNeverReachTheTextGiven_data()
{
    QTest::addColumn<Giving>("giving");
    QTest::newRow("set while shown") << Giving::SetWhileShown;
    QTest::newRow("set hidden, then shown") << Giving::SetHiddenThenShown;
    QTest::newRow("edited while hidden") << Giving::EditedWhileHidden;
    QTest::newRow("made editable while shown") << Giving::MadeEditableWhileShown;
    QTest::newRow("given up before the edit") << Giving::GivenUpBeforeTheEdit;
    QTest::newRow("another text set after it was shown") << Giving::AnotherTextSetAfterShown;
    QTest::newRow("the same text set again") << Giving::SameTextSetAgain;
    QTest::newRow("set again after an undo") << Giving::SetAgainAfterUndo;
}

// The text given (a record's note) is shared with the control; typing
// changes the control's text alone, the value read after each keystroke is
// the edited text, and undoing every edit gives the text back.
void NoteEditTest::editsNeverReachTheTextGiven()
{
    QFETCH(Giving, giving);
    const QString first = QStringLiteral("Lampes :\nEL84 ECC83 EZ80\n").repeated(200);
    // The text has 150 repetitions with both CR LF and LF breaks.
    QString given = QStringLiteral("Poste Philips BX998A\r\nRestauré en 1987.\n").repeated(150);
    // Building a new string from the raw characters gives it its own buffer, so comparing `given`
    // with it later detects any change made through the buffer that `given` shares with the
    // control.
    const QString original(given.constData(), given.size()); // a copy of its own
    NoteEdit note;
    note.resize(300, 200);
    // Two cases set the text while the control is hidden. Every other case shows it first.
    if (giving != Giving::SetHiddenThenShown && giving != Giving::EditedWhileHidden)
        note.show();
    switch (giving) {
    case Giving::MadeEditableWhileShown:
        note.setReadOnly(true);
        note.setPlainText(given);
        // The text is set while read-only, and only afterwards does the control become editable.
        note.setReadOnly(false);
        break;
    case Giving::AnotherTextSetAfterShown:
        note.setPlainText(first);
        note.setPlainText(given);
        break;
    case Giving::SameTextSetAgain:
        note.setPlainText(given);
        // `original` equals `given` in content but lives in a separate buffer, so this sets equal
        // text from a different string.
        note.setPlainText(original);
        break;
    case Giving::SetAgainAfterUndo:
        note.setPlainText(given);
        note.setCursorPosition(5);
        // The three letters go back with one undo, and the check that follows confirms the note is
        // unmodified again.
        QTest::keyClicks(&note, QStringLiteral("xyz"));
        note.undo();
        QVERIFY(!note.isModified());
        note.setPlainText(given);
        break;
    default:
        note.setPlainText(given);
        break;
    }
    if (giving == Giving::SetHiddenThenShown)
        note.show();
    if (giving == Giving::GivenUpBeforeTheEdit)
        given = QString();
    const auto typeAt = [&note](qsizetype position, const QString &typed) {
        note.setCursorPosition(position);
        QTest::keyClicks(&note, typed);
    };
    // Typing at the end first, then at the start, covers edits at both ends of the note.
    typeAt(original.size(), QStringLiteral("!"));
    QCOMPARE(note.toPlainText(), original + QLatin1Char('!'));
    typeAt(0, QStringLiteral("A "));
    QCOMPARE(note.toPlainText(), QStringLiteral("A ") + original + QLatin1Char('!'));
    if (giving != Giving::GivenUpBeforeTheEdit)
        QCOMPARE(given, original);
    // Undoing until nothing is left must give back exactly the text set and clear the modified
    // flag.
    while (note.isUndoAvailable())
        note.undo();
    QCOMPARE(note.toPlainText(), original);
    QVERIFY(!note.isModified());
    // The next note opened starts from its own text.
    note.setPlainText(first);
    typeAt(first.size(), QStringLiteral("?"));
    QCOMPARE(note.toPlainText(), first + QLatin1Char('?'));
    if (giving != Giving::GivenUpBeforeTheEdit)
        QCOMPARE(given, original);
}

void NoteEditTest::aLongNoteIsWrappedWhereItIsReached_data()
{
    // Keys given to the note, then whether the view is compared too (a page
    // key moves the view by the lines known, which may differ from the
    // lines found later; the cursor lands on the same place anyway).
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<bool>("sameView");
    // A Press is a key and its modifiers, clicked `times` times in a row.
    struct Press {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int times;
    };
    const auto keys = [](std::initializer_list<Press> presses) {
        QTestEventList events;
        for (const Press &p : presses)
            for (int i = 0; i < p.times; ++i)
                events.addKeyClick(p.key, p.modifiers);
        return events;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Press toEnd{Qt::Key_End, Qt::ControlModifier, 1};
    QTest::newRow("to the end") << keys({toEnd}) << true;
    QTest::newRow("up from the end") << keys({toEnd, {Qt::Key_Up, none, 1}}) << true;
    // Each paragraph takes many lines at 400 pixels, so 90 Ups from the end cross several
    // paragraph starts.
    QTest::newRow("lines up across paragraphs") << keys({toEnd, {Qt::Key_Up, none, 90}}) << true;
    QTest::newRow("lines down across paragraphs") << keys({{Qt::Key_Down, none, 90}}) << true;
    QTest::newRow("pages up") << keys({toEnd, {Qt::Key_PageUp, none, 7}}) << false;
    QTest::newRow("pages down") << keys({{Qt::Key_PageDown, none, 7}}) << false;
    // The Shift+Up presses select, the Ctrl+Left presses move the cursor without Shift, and the
    // final Ctrl+Shift+Up extends a selection. selectedText compares the selection that results.
    QTest::newRow("selecting up to the start of a paragraph")
        << keys({toEnd, {Qt::Key_Up, Qt::ShiftModifier, 50}, {Qt::Key_Left, Qt::ControlModifier, 3},
                 {Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, 1}})
        << true;
}

void NoteEditTest::aLongNoteIsWrappedWhereItIsReached()
{
    // A note wrapped bit by bit as the keys reach its lines goes where one
    // wrapped whole beforehand goes.
    QFETCH(QTestEventList, keys);
    QFETCH(bool, sameView);
    const QString text = longParagraphs(40);
    NoteEdit reached;
    NoteEdit whole;
    showBeside(&reached, &whole, text);
    // The same events go to both controls, and their results must agree.
    keys.simulate(&reached);
    keys.simulate(&whole);
    QCOMPARE(reached.cursorPosition(), whole.cursorPosition());
    QCOMPARE(reached.selectedText(), whole.selectedText());
    // The images are compared only when the row expects page keys not to be involved, as the data
    // comment explains.
    if (sameView)
        QCOMPARE(shown(&reached), shown(&whole));
    // The line count is asked only after the keys and images are compared, since asking for it is
    // the step that wraps `whole` in showBeside.
    QCOMPARE(reached.lineCount(), whole.lineCount());
}

void NoteEditTest::idleTimeWrapsTheWholeNote()
{
    // Left alone, the note comes to know all its lines: the scroll bar then
    // measures the text, and the line at the top stays there meanwhile.
    const QString text = longParagraphs(200);
    NoteEdit idle;
    NoteEdit whole;
    showBeside(&idle, &whole, text);
    // The view scrolls off the top before the idle time starts, so the check covers the top line
    // staying put while lines above and below become known.
    idle.verticalScrollBar()->setValue(100);
    QApplication::processEvents();
    const QImage before = shown(&idle);
    // QTRY_COMPARE keeps processing events until the two maxima agree or its timeout passes. The
    // note itself receives no call meanwhile.
    QTRY_COMPARE(idle.verticalScrollBar()->maximum(), whole.verticalScrollBar()->maximum());
    QCOMPARE(shown(&idle), before);
}

void NoteEditTest::manyShortLinesWrapInOnePass_data()
{
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<bool>("inChild");
    QTest::newRow("a few") << 3 << false;
    QTest::newRow("a page and more") << 300 << false;
    // Each paragraph wrapped made room for its lines by moving all the
    // lines after it: hours for these, a second or so now.
    QTest::newRow("a note of 400,000 lines") << 400000 << true;
}

void NoteEditTest::manyShortLinesWrapInOnePass()
{
    // Short lines that each wrap on a narrow note, wrapped one after the
    // other from the top (as the idle time and a scroll to the end do): the
    // note has the lines of its paragraphs, each wrapped as it is alone and
    // as the plain-text editor wraps it.
    QFETCH(int, paragraphs);
    QFETCH(bool, inChild);
    const QString paragraph = QStringLiteral("EL84 ECC83 EZ80 condensateur-chimique");
    // The paragraphs are joined by LF with none after the last, so the note has exactly
    // `paragraphs` paragraphs.
    const QString text = (paragraph + QLatin1Char('\n')).repeated(paragraphs - 1) + paragraph;
    // Both controls are built inside the lambda, so when it runs in the child, all the work
    // happens in the child.
    const auto wrapped = [&](int *linesOfOne) {
        NoteEdit one;
        NoteEdit note;
        for (NoteEdit *w : {&one, &note}) {
            w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // At 120 pixels the paragraph wraps, which is why linesOfOne > 1 is checked.
            w->resize(120, 200);
            w->show();
        }
        one.setPlainText(paragraph);
        *linesOfOne = int(one.lineCount());
        note.setPlainText(text);
        return note.lineCount();
    };
    if (!inChild) {
        int linesOfOne = 0;
        const qsizetype lines = wrapped(&linesOfOne);
        QVERIFY(linesOfOne > 1);
        // The total must be the line count of one paragraph times the number of paragraphs. For
        // example, 3 paragraphs of 2 lines give 6.
        QCOMPARE(lines, qsizetype(linesOfOne) * paragraphs);
        QPlainTextEdit plain;
        plain.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        plain.resize(120, 200);
        plain.show();
        plain.setPlainText(text);
        QApplication::processEvents();
        // The plain-text editor is wrapped at the widget's width with the same size and scroll
        // bar, and its first paragraph must wrap into the same number of lines.
        QCOMPARE(plain.document()->firstBlock().layout()->lineCount(), linesOfOne);
        return;
    }
    const testenv::ChildRun child = testenv::runInChild(
        [&] {
            int linesOfOne = 0;
            const qsizetype lines = wrapped(&linesOfOne);
            // The child's exit code carries the result: 0 when every check holds, 1 otherwise.
            return linesOfOne > 1 && lines == qsizetype(linesOfOne) * paragraphs ? 0 : 1;
        },
        60000);
    // The child's outcome is checked in order: it finished before the deadline, was not killed by
    // a signal, returned, and returned 0.
    QVERIFY2(!child.overDeadline, "the lines were not wrapped in time");
    QCOMPARE(child.signal, 0);
    QVERIFY(child.returned);
    QCOMPARE(child.code, 0);
}

void NoteEditTest::viewsAndMappersUseTheTextProperty_data()
{
    QTest::addColumn<bool>("mapper"); // or an item delegate
    QTest::newRow("a data widget mapper") << true;
    QTest::newRow("an item delegate") << false;
}

void NoteEditTest::viewsAndMappersUseTheTextProperty()
{
    // As with Qt's text editors, the note is read and written through its
    // user property, line breaks as they are.
    QFETCH(bool, mapper);
    // The stored value mixes CR LF, a tab and U+2028, so the round trip has to keep each break as
    // given.
    const QString stored = QStringLiteral("Poste Philips\r\nLampes :\tEL84\u2028fin");
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), stored);
    NoteEdit note;
    note.resize(300, 200);
    note.show();
    QDataWidgetMapper map;
    QStyledItemDelegate delegate;
    if (mapper) {
        map.setModel(&model);
        // Without a property name, QDataWidgetMapper reads and writes the widget's user property.
        map.addMapping(&note, 0);
        map.toFirst();
    } else {
        // QStyledItemDelegate fills the editor through its user property.
        delegate.setEditorData(&note, model.index(0, 0));
    }
    QCOMPARE(note.toPlainText(), stored);
    // Loading a value from the model must not count as an edit.
    QVERIFY(!note.isModified());

    const QMetaProperty user = note.metaObject()->userProperty();
    // The spy watches the user property's notify signal, the one mappers and delegates rely on to
    // learn that the value changed.
    QSignalSpy notified(&note, user.notifySignal());
    note.setCursorPosition(note.toPlainText().size());
    QTest::keyClicks(&note, QStringLiteral(" ok"));
    QVERIFY(!notified.isEmpty());
    if (mapper)
        QVERIFY(map.submit());
    else
        delegate.setModelData(&note, &model, model.index(0, 0));
    QCOMPARE(model.data(model.index(0, 0)).toString(), stored + QStringLiteral(" ok"));
}

void NoteEditTest::aScreenReaderReadsTheNote()
{
    // The first paragraph is 12 repetitions of a sentence, so at 300 pixels it spans several
    // screen lines. It is followed by CR LF and a short second paragraph.
    const QString text = QStringLiteral("Restauré en 1987, condensateurs changés. ").repeated(12) + QStringLiteral("\r\nLampes : EL84");
    NoteEdit note;
    note.resize(300, 200);
    note.show();
    note.setPlainText(text);
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&note);
    QVERIFY(reader);
    QCOMPARE(reader->role(), QAccessible::EditableText);
    QVERIFY(reader->state().multiLine);
    QCOMPARE(reader->text(QAccessible::Value), text);
    QAccessibleTextInterface *reading = reader->textInterface();
    QVERIFY(reading);
    QCOMPARE(reading->characterCount(), int(text.size()));
    QCOMPARE(reading->text(0, 8), QStringLiteral("Restauré"));

    // Lines are the lines on screen: read one after the other, they give
    // the whole text back, the first paragraph in several lines.
    QString again;
    int lines = 0;
    // The checks that each line starts at `offset` and ends past it guarantee progress, so the
    // loop ends. Joined, the lines must rebuild the text exactly.
    for (int offset = 0; offset < text.size(); ++lines) {
        int start = -1;
        int end = -1;
        again += reading->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
        QCOMPARE(start, offset);
        QVERIFY(end > offset);
        offset = end;
    }
    QCOMPARE(again, text);
    QCOMPARE(lines, int(note.lineCount()));
    QVERIFY(lines > 2);

    int start = -1;
    int end = -1;
    // The offset is 4 characters into "condensateurs", so it falls inside the word rather than at
    // its edge.
    const int inWord = int(text.indexOf(QStringLiteral("condensateurs"))) + 4;
    QCOMPARE(reading->textAtOffset(inWord, QAccessible::WordBoundary, &start, &end), QStringLiteral("condensateurs"));
    QCOMPARE(reading->textAfterOffset(inWord, QAccessible::WordBoundary, &start, &end), QStringLiteral(" "));
    QCOMPARE(reading->textAtOffset(int(text.size()) - 2, QAccessible::ParagraphBoundary, &start, &end),
             QStringLiteral("Lampes : EL84"));
    // The paragraph before the last one is everything up to "Lampes", its CR LF included.
    QCOMPARE(reading->textBeforeOffset(int(text.size()) - 2, QAccessible::ParagraphBoundary, &start, &end),
             text.left(text.indexOf(QStringLiteral("Lampes"))));

    // A character's place on screen leads back to it.
    for (const int offset : {0, 5, inWord, int(text.indexOf(QStringLiteral("Lampes")))}) {
        const QRect place = reading->characterRect(offset);
        QVERIFY2(place.isValid(), qPrintable(QString::number(offset)));
        // The centre of a character's rectangle must map back to that same offset.
        QCOMPARE(reading->offsetAtPoint(place.center()), offset);
    }

    // Selection 0 is set from 9 to 18, which is 9 characters and must match the control's own
    // selection.
    reading->setSelection(0, 9, 18);
    int selStart = -1;
    int selEnd = -1;
    reading->selection(0, &selStart, &selEnd);
    QCOMPARE(QPair(selStart, selEnd), QPair(9, 18));
    QCOMPARE(note.selectedText(), text.mid(9, 9));
    // The cursor ends at the end of the selection.
    QCOMPARE(reading->cursorPosition(), 18);
    reading->removeSelection(0);
    QCOMPARE(reading->selectionCount(), 0);
}

void NoteEditTest::aScreenReaderEditsTheNote_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("expected");
    // The text is "Poste Philips\r\nLampes". Position 13 is the CR, 5 to 13 spans the space and
    // the second word, and 6 to 13 is the second word alone.
    QTest::newRow("insert") << "insert" << "Poste Philips BX998A\r\nLampes";
    QTest::newRow("delete") << "delete" << "Poste\r\nLampes";
    QTest::newRow("replace") << "replace" << "Poste Radiola\r\nLampes";
    QTest::newRow("the whole value") << "value" << "Poste Radiola";
}

void NoteEditTest::aScreenReaderEditsTheNote()
{
    // An edit made by a reader is an edit like any: it can be undone.
    QFETCH(QString, edit);
    QFETCH(QString, expected);
    const QString text = QStringLiteral("Poste Philips\r\nLampes");
    NoteEdit note;
    note.resize(300, 200);
    note.show();
    note.setPlainText(text);
    // The spy starts after the text is set, so only the reader's edit is counted, and it must
    // produce exactly one textChanged.
    QSignalSpy changed(&note, &NoteEdit::textChanged);
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&note);
    QAccessibleEditableTextInterface *editing = reader->editableTextInterface();
    QVERIFY(editing);
    if (edit == QLatin1String("insert"))
        editing->insertText(13, QStringLiteral(" BX998A"));
    else if (edit == QLatin1String("delete"))
        editing->deleteText(5, 13);
    else if (edit == QLatin1String("replace"))
        editing->replaceText(6, 13, QStringLiteral("Radiola"));
    else
        reader->setText(QAccessible::Value, QStringLiteral("Poste Radiola"));
    QCOMPARE(note.toPlainText(), expected);
    QCOMPARE(changed.size(), 1);
    QVERIFY(note.isModified());
    // One undo must reverse the whole reader edit.
    note.undo();
    QCOMPARE(note.toPlainText(), text);
}

void NoteEditTest::aScreenReaderCannotEditAShownNote()
{
    const QString text = QStringLiteral("Poste Philips");
    NoteEdit note;
    // The note is never shown, and read-only is set before the text.
    note.setReadOnly(true);
    note.setPlainText(text);
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&note);
    QVERIFY(reader->state().readOnly);
    QVERIFY(!reader->state().editable);
    QVERIFY(!reader->editableTextInterface());
    // Setting the value through the reader must leave the text as it was, while reading it still
    // works.
    reader->setText(QAccessible::Value, QStringLiteral("autre"));
    QCOMPARE(note.toPlainText(), text);
    QCOMPARE(reader->textInterface()->text(0, 5), QStringLiteral("Poste"));
}

// QTEST_MAIN creates the application object that the widgets need and runs every test slot.
QTEST_MAIN(NoteEditTest)
#include "tst_noteedit.moc"
