/*
 * Lets assistive tools read and edit the note control, whose internals it reads directly as a
 * friend: the text, the cursor and anchor, the cache of wrapped lines and the width of each
 * character. A factory registered once gives one of these interfaces for each note control. Reads
 * come from the text, and the line cache is built first wherever an offset must be placed on
 * screen. Edits select their range with setCursorPosition and then go through insertPlainText, so
 * each one is a single edit in the control's undo history and raises its signals. Offsets are ints
 * and are clamped to the text.
 */
#include "shell/controls/noteeditaccessible.h"

#include "shell/controls/noteedit.h"

#include <QScrollBar>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace ui {

namespace {

// Answers only for the note control's class and returns null for any other, so Qt goes on to its
// other factories.
QAccessibleInterface *noteEditFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(NoteEdit::staticMetaObject.className()) && object && object->isWidgetType())
        return new NoteEditAccessible(static_cast<NoteEdit *>(object));
    return nullptr;
}

// Line feed, carriage return, line separator and paragraph separator all end a paragraph. A CR LF
// pair is two such characters, which textAtOffset keeps together.
bool isParagraphBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029;
}

} // namespace

void NoteEditAccessible::install()
{
    // A function-local static is initialised once, so calling install again never registers the
    // factory twice.
    static const bool installed = [] {
        QAccessible::installFactory(noteEditFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

NoteEditAccessible::NoteEditAccessible(NoteEdit *edit) : QAccessibleWidget(edit, QAccessible::EditableText)
{
}

NoteEdit *NoteEditAccessible::edit() const
{
    return static_cast<NoteEdit *>(widget());
}

void *NoteEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    // A note shown only cannot be edited by a reader any more than by hand.
    if (type == QAccessible::EditableTextInterface && !edit()->isReadOnly())
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State NoteEditAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    // Read from the control on every query, so a change to read-only shows at the next one.
    s.multiLine = true;
    s.editable = !edit()->isReadOnly();
    s.readOnly = edit()->isReadOnly();
    s.selectableText = true;
    return s;
}

QString NoteEditAccessible::text(QAccessible::Text t) const
{
    // The value is the whole note. Names and descriptions come from the widget.
    if (t == QAccessible::Value)
        return edit()->toPlainText();
    return QAccessibleWidget::text(t);
}

void NoteEditAccessible::setText(QAccessible::Text t, const QString &text)
{
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    // Replacing the whole text this way is one undoable edit. A read-only control ignores it.
    if (!edit()->isReadOnly())
        replaceText(0, characterCount(), text);
}

// --- Reading ---------------------------------------------------------------

int NoteEditAccessible::characterCount() const
{
    // Capped because the interface counts in int while the text can be longer. Offsets past
    // INT_MAX cannot be reached.
    return int(std::min<qsizetype>(edit()->m_text.size(), INT_MAX));
}

QString NoteEditAccessible::text(int startOffset, int endOffset) const
{
    const QString &text = edit()->m_text;
    // The end is clamped to at least the start, so reversed or out-of-range offsets give an empty
    // string; (5, 2) gives "" on any text.
    const qsizetype from = std::clamp<qsizetype>(startOffset, 0, text.size());
    const qsizetype to = std::clamp<qsizetype>(endOffset, from, text.size());
    return text.mid(from, to - from);
}

int NoteEditAccessible::cursorPosition() const
{
    return int(edit()->cursorPosition());
}

void NoteEditAccessible::setCursorPosition(int position)
{
    edit()->setCursorPosition(position);
}

int NoteEditAccessible::selectionCount() const
{
    // There is at most one selection, and it exists only while the cursor and the anchor differ.
    return edit()->m_cursor != edit()->m_anchor ? 1 : 0;
}

void NoteEditAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // Any other index, or no selection, leaves both offsets at 0.
    if (selectionIndex != 0 || selectionCount() == 0)
        return;
    *startOffset = int(edit()->selectionStart());
    *endOffset = int(edit()->selectionEnd());
}

void NoteEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    // The first call puts the anchor at the start, and the second extends to the end. An end
    // before the start gives a backward selection, with the cursor at endOffset.
    edit()->setCursorPosition(startOffset);
    edit()->setCursorPosition(endOffset, true);
}

void NoteEditAccessible::addSelection(int startOffset, int endOffset)
{
    // One selection only, as in any plain-text editor.
    setSelection(0, startOffset, endOffset);
}

void NoteEditAccessible::removeSelection(int selectionIndex)
{
    // Setting the cursor where it already is, without select, brings the anchor onto it: the
    // selection goes and the cursor stays.
    if (selectionIndex == 0)
        edit()->setCursorPosition(edit()->cursorPosition());
}

QString NoteEditAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // One font and one colour throughout.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

QRect NoteEditAccessible::characterRect(int offset) const
{
    NoteEdit *e = edit();
    // positionRect and charWidth read the line cache, so it is built first.
    e->ensureLines();
    const qsizetype position = std::clamp<qsizetype>(offset, 0, e->m_text.size());
    const QRectF r = e->positionRect(position);
    int length = 1;
    // At the end of the text or on a line break there is no character to measure. The box is then
    // one pixel wide so that it is never empty.
    const qreal width = position < e->m_text.size() && !isParagraphBreak(e->m_text.at(position))
                            ? e->charWidth(position, &length)
                            : 0;
    const QRect local = QRectF(r.left(), r.top(), std::max<qreal>(width, 1), r.height()).toAlignedRect();
    // Turned from viewport coordinates into screen coordinates, which is what the interface
    // returns.
    return QRect(e->viewport()->mapToGlobal(local.topLeft()), local.size());
}

int NoteEditAccessible::offsetAtPoint(const QPoint &point) const
{
    NoteEdit *e = edit();
    const QPoint local = e->viewport()->mapFromGlobal(point);
    // A point outside the viewport, such as one on a scroll bar, gives -1. Inside it,
    // CursorOnCharacter picks the character under the point rather than the nearest gap.
    if (!e->viewport()->rect().contains(local))
        return -1;
    return int(e->positionAt(local, QTextLine::CursorOnCharacter));
}

void NoteEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    NoteEdit *e = edit();
    e->ensureLines();
    const qsizetype size = e->m_text.size();
    // The end is shown first and the start last, so the start is the one brought into view last.
    e->ensurePositionVisible(std::clamp<qsizetype>(endIndex, 0, size));
    e->ensurePositionVisible(std::clamp<qsizetype>(startIndex, 0, size));
}

// The lines a reader asks for are the wrapped lines on screen; the other
// units are found within the paragraph around the offset, so that a large
// note is never copied whole for one word.
QString NoteEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                                         int *endOffset) const
{
    *startOffset = *endOffset = -1;
    NoteEdit *e = edit();
    const QString &text = e->m_text;
    // An offset equal to the size, the end of the text, is allowed.
    if (offset < 0 || offset > text.size())
        return QString();
    if (type == QAccessible::NoBoundary) {
        *startOffset = 0;
        *endOffset = int(text.size());
        return text;
    }
    if (type == QAccessible::LineBoundary) {
        e->ensureLines();
        // lineOf wraps the paragraph of the offset first, so the line found is a wrapped line and
        // not a pending entry.
        const qsizetype line = e->lineOf(offset);
        const qsizetype start = e->m_lines[size_t(line)];
        // A line's text runs to the next line, its line break included.
        const qsizetype end = line + 1 < qsizetype(e->m_lines.size()) ? e->m_lines[size_t(line) + 1] : text.size();
        *startOffset = int(start);
        *endOffset = int(end);
        return text.mid(start, end - start);
    }
    // The paragraph around the offset, its line break included (both
    // characters of a CR LF).
    qsizetype from = offset;
    // On the LF of a CR LF, step back to the CR. Otherwise the backward scan would stop at once
    // and the paragraph would start at the LF.
    if (from > 0 && from < text.size() && text.at(from) == u'\n' && text.at(from - 1) == u'\r')
        --from;
    while (from > 0 && !isParagraphBreak(text.at(from - 1)))
        --from;
    qsizetype to = offset;
    // For "ab\r\ncd" at offset 1: from is 0, the scan stops at 2, and the CR LF adds 2, giving
    // "ab\r\n" (0 to 4).
    while (to < text.size() && !isParagraphBreak(text.at(to)))
        ++to;
    if (to < text.size())
        to += text.at(to) == u'\r' && to + 1 < text.size() && text.at(to + 1) == u'\n' ? 2 : 1;
    // Only possible when the offset is the size of the text; after a final line break this gives
    // an empty unit rather than the last paragraph.
    if (offset == to) { // the end of the text
        *startOffset = *endOffset = int(offset);
        return QString();
    }
    if (type == QAccessible::ParagraphBoundary) {
        *startOffset = int(from);
        *endOffset = int(to);
        return text.mid(from, to - from);
    }
    // Characters and any other unit fall back to graphemes.
    QTextBoundaryFinder::BoundaryType finderType = QTextBoundaryFinder::Grapheme;
    if (type == QAccessible::WordBoundary)
        finderType = QTextBoundaryFinder::Word;
    else if (type == QAccessible::SentenceBoundary)
        finderType = QTextBoundaryFinder::Sentence;
    // The finder sees only the paragraph, so its positions are relative to from.
    QTextBoundaryFinder finder(finderType, text.constData() + from, int(to - from));
    const int at = int(offset - from);
    finder.setPosition(at);
    // toPreviousBoundary gives -1 when there is none, so the unit then starts at the paragraph's
    // start.
    const int start = finder.isAtBoundary() ? at : std::max(0, int(finder.toPreviousBoundary()));
    finder.setPosition(at);
    const int next = int(finder.toNextBoundary());
    // With no later boundary, the unit runs to the paragraph's end, line break included.
    const qsizetype end = next < 0 ? to : from + next;
    *startOffset = int(from + start);
    *endOffset = int(end);
    return text.mid(from + start, end - from - start);
}

QString NoteEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                                             int *endOffset) const
{
    *startOffset = *endOffset = -1;
    int start = 0;
    int end = 0;
    textAtOffset(offset, type, &start, &end);
    // A start of 0, or -1 when textAtOffset found nothing, means there is no earlier unit.
    if (start <= 0)
        return QString();
    return textAtOffset(start - 1, type, startOffset, endOffset);
}

QString NoteEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                                            int *endOffset) const
{
    *startOffset = *endOffset = -1;
    int start = 0;
    int end = 0;
    textAtOffset(offset, type, &start, &end);
    // Nothing follows when the lookup failed, the unit reaches the end of the text, or the unit
    // made no progress past the offset.
    if (end < 0 || end >= characterCount() || end <= offset)
        return QString();
    return textAtOffset(end, type, startOffset, endOffset);
}

// --- Editing ---------------------------------------------------------------
// Through the selection, as typing would: the edits join the undo history
// and the control's signals tell of them.

void NoteEditAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    NoteEdit *e = edit();
    // Checked here too, because the control can become read-only after a reader obtained the
    // editable interface.
    if (e->isReadOnly())
        return;
    const qsizetype size = e->m_text.size();
    // The offsets are taken in either order and clamped to the text.
    const qsizetype from = std::clamp<qsizetype>(std::min(startOffset, endOffset), 0, size);
    const qsizetype to = std::clamp<qsizetype>(std::max(startOffset, endOffset), 0, size);
    // The range is selected and then replaced as typing would replace it. Equal offsets insert,
    // and an empty text deletes.
    e->setCursorPosition(from);
    e->setCursorPosition(to, true);
    e->insertPlainText(text);
}

void NoteEditAccessible::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void NoteEditAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

} // namespace ui
