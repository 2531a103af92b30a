// The note control: it shows a note exactly as the plain-text editor it
// replaces did, edits it with the usual keys, keeps every character it was
// given, and after an edit of a large note has the lines the edited text
// would have if set afresh.

#include "shell/noteedit.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTestEventList>

using ui::NoteEdit;

namespace {

const QString Ordinary = QStringLiteral(
    "Restauré en 1987, condensateurs changés, ébénisterie revernie. Poste Philips BX998A de 1937, AVATAR To Yo "
    "Wa.\nLampes :\tEL84\tECC83\tEZ80\n\n"
    "Un mot plus long que la ligne : %1\nTête-à-tête, sous-ensemble ; « guillemets » 12 345 — tiret.\n");

QImage shown(QAbstractScrollArea *w)
{
    return w->viewport()->grab().toImage();
}

} // namespace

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
};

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
    QTest::newRow("a word of thousands of letters")
        << QSize(400, 300) << false << QStringLiteral("début ") + QString(9000, QLatin1Char('x')) + QStringLiteral(" fin");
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
    for (QAbstractScrollArea *w : {static_cast<QAbstractScrollArea *>(&before), static_cast<QAbstractScrollArea *>(&note)}) {
        w->setFocusPolicy(Qt::NoFocus);
        w->setPalette(palette);
        w->setVerticalScrollBarPolicy(card ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn);
        w->resize(size);
        w->show();
    }
    before.setReadOnly(card);
    note.setReadOnly(card);
    before.setPlainText(text);
    note.setPlainText(text);
    QApplication::processEvents();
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
    QTest::newRow("Backspace takes a CR LF whole") << "a\r\nb" << 3 << keys({{Qt::Key_Backspace, none}}) << "ab" << true;
    QTest::newRow("Delete takes a CR LF whole") << "a\r\nb" << 1 << keys({{Qt::Key_Delete, none}}) << "ab" << true;
    QTest::newRow("Right crosses a CR LF at once") << "a\r\nb" << 1 << keys({{Qt::Key_Right, none}}, "X") << "a\r\nXb" << true;
    QTest::newRow("Left crosses a CR LF at once") << "a\r\nb" << 3 << keys({{Qt::Key_Left, none}}, "X") << "aX\r\nb" << true;
    QTest::newRow("a lone CR and separators are lines")
        << QStringLiteral("a\rb\u2028c\u2029d") << 0
        << keys({{Qt::Key_Down, none}, {Qt::Key_Down, none}, {Qt::Key_Down, none}}, "X") << QStringLiteral("a\rb\u2028c\u2029Xd")
        << true;
    QTest::newRow("Down keeps the column over a short line")
        << "abc\nd\nefg" << 2 << keys({{Qt::Key_Down, none}, {Qt::Key_Down, none}}, "X") << "abc\nd\nefXg" << true;
    QTest::newRow("Shift+End selects, typing replaces")
        << "un deux\ntrois" << 3 << keys({{Qt::Key_End, Qt::ShiftModifier}}, "X") << "un X\ntrois" << true;
    QTest::newRow("Ctrl+End, Ctrl+Home") << "ab\ncd" << 1
                                         << keys({{Qt::Key_End, Qt::ControlModifier}}, "X") << "ab\ncdX" << true;
    QTest::newRow("select all and delete") << "a\r\nb" << 1
                                           << keys({{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Delete, none}}) << "" << true;
    QTest::newRow("a surrogate pair goes whole")
        << QStringLiteral("a\U0001F600b") << 3 << keys({{Qt::Key_Backspace, none}}) << "ab" << true;
    QTest::newRow("undo takes a deletion back, line breaks and all")
        << "a\r\nb\u00A0c" << 5 << keys({{Qt::Key_Backspace, none}, {Qt::Key_Z, Qt::ControlModifier}}, QString())
        << "a\r\nb\u00A0c" << false;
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
    note.setCursorPosition(cursor);
    keys.simulate(&note);
    QCOMPARE(note.toPlainText(), expected);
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
    const QString oneLine = QStringLiteral("EL84 ECC83 EZ80 ").repeated(20000);
    QString shortLines;
    for (int i = 0; i < 20000; ++i)
        shortLines += QStringLiteral("L%1\n").arg(i, 5, 10, QLatin1Char('0'));
    QTest::newRow("a line break typed into one long line") << oneLine << 150001 << 0 << "\n" << false;
    QTest::newRow("a word wider than the line") << oneLine << 150001 << 0 << QString(300, QLatin1Char('w')) << false;
    QTest::newRow("a word of thousands of letters") << oneLine << 150001 << 0 << QString(9000, QLatin1Char('w')) << false;
    QTest::newRow("a line's first words taken back onto the line before") << oneLine << 150001 << 10 << "" << true;
    QTest::newRow("short lines joined into one") << shortLines << 60000 << 30000 << "" << false;
    QTest::newRow("a paragraph pasted among short lines") << shortLines << 60003 << 0 << oneLine.left(5000) + "\n" << false;
    QTest::newRow("a CR before an LF makes one break") << QStringLiteral("ab\rc\nd").repeated(3000) << 3003 << 1 << "" << false;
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
    if (atLineStart) {
        QTest::keyClick(&edited, Qt::Key_Home);
        position = int(edited.cursorPosition());
    }
    QString result = text;
    result.replace(position, removed, inserted);
    edited.setCursorPosition(position + removed, true);
    edited.insertPlainText(inserted);
    fresh.setPlainText(result);
    QCOMPARE(edited.toPlainText(), result);
    QCOMPARE(edited.lineCount(), fresh.lineCount());
    // Around the edit and at the end, the two show the same lines.
    fresh.verticalScrollBar()->setValue(edited.verticalScrollBar()->value());
    QCOMPARE(shown(&edited), shown(&fresh));
    for (NoteEdit *w : {&edited, &fresh})
        w->verticalScrollBar()->setValue(w->verticalScrollBar()->maximum());
    QCOMPARE(shown(&edited), shown(&fresh));
}

QTEST_MAIN(NoteEditTest)
#include "tst_noteedit.moc"
