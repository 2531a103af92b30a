/*
 * Checks that designed texts fit their controls. clippedTexts walks a root widget and all its
 * descendants and polishes each one so its style and font are set. It then sends each widget, by
 * type, to at most one check: label, button, group box, tab widget, captioned line edit or table
 * widget. After that it checks the widget's direct children for text drawn over text. Each check
 * measures the text with the control's own font metrics against the room its style reports. When
 * the text needs more room than it has, the check adds a line from describe to the shared output
 * list.
 */
#include "textfit.h"

#include "shell/languagetexts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>

namespace testenv {

namespace {

// Controls whose text comes from the language sets: their caption is a
// designed text even where the control is a text box.
QSet<QString> captionedControls()
{
    QSet<QString> names;
    // A row's control field may name several controls separated by spaces, and each name is added.
    // SkipEmptyParts keeps doubled spaces from adding an empty name.
    for (const langtexts::Row &row : langtexts::rows())
        if (row.property == langtexts::Property::Caption)
            for (const QString &name : row.control.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                names.insert(name);
    return names;
}

QString describe(const QWidget *w, const QString &text, int needs, int has, const char *what)
{
    QString name = w->objectName();
    // An unnamed widget takes the name of its nearest named ancestor, written as "(in X)". The
    // loop stops there because the name is no longer empty. If no ancestor has a name, the name
    // stays empty.
    for (const QWidget *p = w->parentWidget(); name.isEmpty() && p; p = p->parentWidget())
        if (!p->objectName().isEmpty())
            name = QStringLiteral("(in %1)").arg(p->objectName());
    // The first arg fills %1 and %2. Each later single arg fills the lowest marker left, so the
    // order needs, what, has fills %3, %4 and %5.
    return QStringLiteral("%1 \"%2\": needs %3 px of %4, has %5").arg(name, text).arg(needs).arg(QLatin1String(what)).arg(has);
}

// The widest line of a text drawn with a font.
int textWidth(const QFontMetrics &fm, const QString &text)
{
    int widest = 0;
    // Multi-line text is measured by its widest line, not by its whole length.
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

QString withoutMnemonic(QString text)
{
    // A doubled ampersand is parked on a placeholder so that it survives the removal of mnemonic
    // markers. For example, "Save && &Quit" becomes "Save & Quit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

void checkLabel(QLabel *label, QStringList &out)
{
    const QString text = label->text();
    // Rich text is skipped because its drawn size does not follow plain font metrics.
    if (text.isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(text))
        return;
    // The room is the contents rect shrunk by the label's margin on all four sides.
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                      -label->margin());
    const QFontMetrics fm(label->font());
    if (label->wordWrap()) {
        // The 10000 px tall box lets only the room's width limit the wrapping, so the height that
        // comes back is the full wrapped height.
        const int needs = fm.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, text).height();
        if (needs > room.height())
            out << describe(label, text, needs, room.height(), "height");
        return;
    }
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    const int width = textWidth(fm, text) + qMax(0, label->indent());
    if (width > room.width())
        out << describe(label, text, width, room.width(), "width");
    // One line needs ascent plus descent. More lines need each line spacing plus one full height.
    // For example, 3 lines with spacing 16 and height 15 need 47 px.
    const int height = lines == 1 ? fm.ascent() + fm.descent() : fm.lineSpacing() * (lines - 1) + fm.height();
    if (height > room.height())
        out << describe(label, text, height, room.height(), "height");
}

void checkButton(QAbstractButton *button, QStringList &out)
{
    const QString text = withoutMnemonic(button->text());
    if (text.isEmpty())
        return;
    QStyleOptionButton opt;
    opt.initFrom(button);
    // The option keeps the raw text with its markers because the style computes the contents rect
    // from the option. Only the measured text is stripped.
    opt.text = button->text();
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    // Check boxes and radio buttons use their own contents element, which leaves out the
    // indicator.
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    int extra = 0;
    if (qobject_cast<QCheckBox *>(button)) {
        element = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<QRadioButton *>(button)) {
        element = QStyle::SE_RadioButtonContents;
    } else if (auto *push = qobject_cast<QPushButton *>(button)) {
        if (push->isFlat())
            opt.features |= QStyleOptionButton::Flat;
        if (!button->icon().isNull())
            extra = button->iconSize().width() + 4;
    }
    const int has = button->style()->subElementRect(element, &opt, button).width();
    const int needs = QFontMetrics(button->font()).horizontalAdvance(text) + extra;
    if (needs > has)
        out << describe(button, text, needs, has, "width");
}

void checkGroupBox(QGroupBox *box, QStringList &out)
{
    if (box->title().isEmpty())
        return;
    QStyleOptionGroupBox opt;
    opt.initFrom(box);
    opt.text = box->title();
    opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    if (box->isCheckable())
        opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
    const int needs = QFontMetrics(box->font()).horizontalAdvance(withoutMnemonic(box->title()));
    // A label rect that runs past the box's right edge counts only the part inside the box.
    const int has = qMin(label.width(), box->width() - label.left());
    if (needs > has)
        out << describe(box, box->title(), needs, has, "width");
}

// Every tab shows its whole text, and the tabs of a bar fit its width (no
// scroll arrows).
void checkTabs(QTabWidget *tabs, QStringList &out)
{
    QTabBar *bar = tabs->tabBar();
    int total = 0;
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i))
            continue;
        // The width Qt's tab bar asks for the tab.
        QStyleOptionTab opt;
        opt.initFrom(bar);
        opt.shape = bar->shape();
        opt.text = bar->tabText(i);
        opt.icon = bar->tabIcon(i);
        opt.iconSize = bar->iconSize();
        const QFontMetrics fm(bar->font());
        const int icon = opt.icon.isNull() ? 0 : opt.iconSize.width() + 4;
        const int hspace = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, bar);
        // The contents are the mnemonic-aware text width plus icon and horizontal spacing, at one
        // font height. The style then grows this into the tab's size hint.
        const QSize contents(fm.size(Qt::TextShowMnemonic, opt.text).width() + icon + hspace, fm.height());
        const QSize hint = bar->style()->sizeFromContents(QStyle::CT_TabBarTab, &opt, contents, bar);
        // The sum covers every visible tab, whether or not the bar is shown.
        total += hint.width();
        const int has = bar->tabRect(i).width();
        // Each tab's own rect is compared only while the bar is visible. The total check below
        // runs either way.
        if (bar->isVisible() && has < hint.width())
            out << describe(tabs, bar->tabText(i), hint.width(), has, "tab width");
    }
    if (total > tabs->width())
        out << describe(tabs, QStringLiteral("(all tabs)"), total, tabs->width(), "width");
}

void checkCaptionBox(QLineEdit *edit, QStringList &out)
{
    const QString text = edit->text();
    if (text.isEmpty())
        return;
    // The box's frame and the two-pixel margin Qt keeps on each side.
    const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
    const QMargins m = edit->textMargins();
    // The room is the width less the frame on both sides, the 2 px margins and the text margins.
    // For example, a width of 100 with a frame of 1 and no margins leaves 94.
    const int has = edit->width() - 2 * frame - 4 - m.left() - m.right();
    const int needs = QFontMetrics(edit->font()).horizontalAdvance(text);
    if (needs > has)
        out << describe(edit, text, needs, has, "width");
}

// A label holds a text, or will: an empty one is filled as the program runs.
bool holdsText(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->pixmap().isNull() && !label->objectName().startsWith(QLatin1String("Image"));
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return !button->text().isEmpty();
    return false;
}

// Two texts of one parent drawn over each other.
void checkOverlaps(QWidget *parent, QStringList &out)
{
    QList<QWidget *> texts;
    // Only direct children are compared because their geometries share the parent's coordinates.
    // The walk in clippedTexts reaches every level.
    for (QWidget *w : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden() && !w->isWindow() && holdsText(w))
            texts << w;
    for (int i = 0; i < texts.size(); ++i)
        for (int j = i + 1; j < texts.size(); ++j)
            // Edges that share a pixel, as designed places often do, draw no text over text.
            if (const QRect both = texts[i]->geometry() & texts[j]->geometry(); both.width() > 1 && both.height() > 1)
                out << QStringLiteral("%1 and %2 overlap").arg(texts[i]->objectName(), texts[j]->objectName());
}

// The fixed cells of a grid (those the user cannot edit) hold designed
// texts; the room of a cell is its column less the item's text margins.
void checkFixedCells(QTableWidget *grid, QStringList &out)
{
    // The margin is the style's focus frame margin plus one, taken off each side of the column.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem *item = grid->item(r, c);
            if (!item || item->text().isEmpty() || (item->flags() & Qt::ItemIsEditable))
                continue;
            // The item's font is used only when it sets one; otherwise the grid's font applies.
            const QFont font = item->data(Qt::FontRole).isValid() ? item->font() : grid->font();
            const int needs = QFontMetrics(font).horizontalAdvance(item->text());
            const int has = grid->columnWidth(c) - 2 * margin;
            if (needs > has)
                out << describe(grid, item->text(), needs, has, "width");
        }
}

} // namespace

QStringList clippedTexts(QWidget *root)
{
    // Built on the first call and reused for every later call.
    static const QSet<QString> captioned = captionedControls();
    QStringList out;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    // The root is added so that it is checked too, and so that its own direct children are
    // compared for overlaps.
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        w->ensurePolished();
        // The chain gives each widget at most one check. Check boxes, radio buttons and push
        // buttons all reach checkButton as QAbstractButton. A line edit is checked only when its
        // name is in the captioned set.
        if (auto *label = qobject_cast<QLabel *>(w))
            checkLabel(label, out);
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            checkButton(button, out);
        else if (auto *box = qobject_cast<QGroupBox *>(w))
            checkGroupBox(box, out);
        else if (auto *tabs = qobject_cast<QTabWidget *>(w))
            checkTabs(tabs, out);
        else if (auto *edit = qobject_cast<QLineEdit *>(w); edit && captioned.contains(edit->objectName()))
            checkCaptionBox(edit, out);
        else if (auto *grid = qobject_cast<QTableWidget *>(w))
            checkFixedCells(grid, out);
        // Runs for every widget, whatever its type, so overlaps are found under any parent.
        checkOverlaps(w, out);
    }
    return out;
}

} // namespace testenv
