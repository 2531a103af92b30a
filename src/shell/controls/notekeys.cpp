// The note control's keys: which ones it keeps from the window's shortcuts,
// the moves and edits each one makes, and the input methods. Apart from the
// widget so that the table of moves reads on its own.

#include "shell/controls/noteedit.h"

#include "shell/controls/notechars.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <climits>

namespace ui {

using notechars::withPlainBreaks;

// --- Keys ------------------------------------------------------------------

namespace {

// The moves a key can make. The four vertical ones share one path that keeps the goal column, and
// the others compute their target directly.
enum class Way {
    NextChar, PreviousChar, NextWord, PreviousWord, NextLine, PreviousLine, NextPage, PreviousPage,
    StartOfLine, EndOfLine, StartOfParagraph, EndOfParagraph, Start, End
};

struct Move {
    QKeySequence::StandardKey key;
    Way way;
    bool select;
};

// Each standard key is paired with its move, once without Shift and once selecting. The same table
// both claims keys in event() and dispatches them in keyPressEvent, so a row added here is claimed
// and handled alike.
const Move Moves[] = {
    {QKeySequence::MoveToNextChar, Way::NextChar, false},
    {QKeySequence::MoveToPreviousChar, Way::PreviousChar, false},
    {QKeySequence::MoveToNextWord, Way::NextWord, false},
    {QKeySequence::MoveToPreviousWord, Way::PreviousWord, false},
    {QKeySequence::MoveToNextLine, Way::NextLine, false},
    {QKeySequence::MoveToPreviousLine, Way::PreviousLine, false},
    {QKeySequence::MoveToNextPage, Way::NextPage, false},
    {QKeySequence::MoveToPreviousPage, Way::PreviousPage, false},
    {QKeySequence::MoveToStartOfLine, Way::StartOfLine, false},
    {QKeySequence::MoveToEndOfLine, Way::EndOfLine, false},
    {QKeySequence::MoveToStartOfBlock, Way::StartOfParagraph, false},
    {QKeySequence::MoveToEndOfBlock, Way::EndOfParagraph, false},
    {QKeySequence::MoveToStartOfDocument, Way::Start, false},
    {QKeySequence::MoveToEndOfDocument, Way::End, false},
    {QKeySequence::SelectNextChar, Way::NextChar, true},
    {QKeySequence::SelectPreviousChar, Way::PreviousChar, true},
    {QKeySequence::SelectNextWord, Way::NextWord, true},
    {QKeySequence::SelectPreviousWord, Way::PreviousWord, true},
    {QKeySequence::SelectNextLine, Way::NextLine, true},
    {QKeySequence::SelectPreviousLine, Way::PreviousLine, true},
    {QKeySequence::SelectNextPage, Way::NextPage, true},
    {QKeySequence::SelectPreviousPage, Way::PreviousPage, true},
    {QKeySequence::SelectStartOfLine, Way::StartOfLine, true},
    {QKeySequence::SelectEndOfLine, Way::EndOfLine, true},
    {QKeySequence::SelectStartOfBlock, Way::StartOfParagraph, true},
    {QKeySequence::SelectEndOfBlock, Way::EndOfParagraph, true},
    {QKeySequence::SelectStartOfDocument, Way::Start, true},
    {QKeySequence::SelectEndOfDocument, Way::End, true},
};

// A key counts as typing when it brings text whose first character is printable or a tab, with no
// modifier or with Ctrl+Alt (AltGr on some platforms). Shift, keypad and group switch are ignored,
// so Ctrl+A is not typing.
bool isTyped(const QKeyEvent *e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier);
    const QString text = e->text();
    return !text.isEmpty() && (mods == Qt::NoModifier || mods == (Qt::ControlModifier | Qt::AltModifier))
           && (text.at(0).isPrint() || text.at(0) == u'\t');
}

} // namespace

bool NoteEdit::event(QEvent *e)
{
    // Accepting the override makes Qt deliver the key to keyPressEvent instead of firing a window
    // shortcut.
    if (e->type() == QEvent::ShortcutOverride) {
        // Keys the control uses are not taken by the window's shortcuts.
        auto *k = static_cast<QKeyEvent *>(e);
        bool used = k->matches(QKeySequence::Copy) || k->matches(QKeySequence::SelectAll);
        for (const Move &m : Moves)
            used = used || k->matches(m.key);
        // Editing keys are claimed only while the control can be edited. Otherwise the window's
        // shortcuts still get them.
        if (!m_readOnly)
            used = used || isTyped(k) || k->matches(QKeySequence::Cut) || k->matches(QKeySequence::Paste)
                   || k->matches(QKeySequence::Undo) || k->matches(QKeySequence::Redo)
                   || k->matches(QKeySequence::Delete) || k->matches(QKeySequence::DeleteStartOfWord)
                   || k->matches(QKeySequence::DeleteEndOfWord) || k->key() == Qt::Key_Backspace
                   || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (used) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void NoteEdit::keyPressEvent(QKeyEvent *e)
{
    // lineOf, lineEnd and m_lines below all need the line cache.
    ensureLines();
    if (e->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (e->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    // When read-only, the vertical keys drive the scroll bar instead of a cursor. Any other key is
    // ignored and passes to the parent.
    if (m_readOnly) {
        // Shown only: the keys scroll.
        if (e->matches(QKeySequence::MoveToNextLine))
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        else if (e->matches(QKeySequence::MoveToPreviousLine))
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (e->matches(QKeySequence::MoveToNextPage))
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        else if (e->matches(QKeySequence::MoveToPreviousPage))
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        else if (e->matches(QKeySequence::MoveToStartOfDocument))
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
        else if (e->matches(QKeySequence::MoveToEndOfDocument))
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
        else
            e->ignore();
        return;
    }
    if (e->matches(QKeySequence::Cut))
        cut();
    else if (e->matches(QKeySequence::Paste))
        paste();
    else if (e->matches(QKeySequence::Undo))
        undo();
    else if (e->matches(QKeySequence::Redo))
        redo();
    else if (e->matches(QKeySequence::Delete))
        deleteForward();
    else if (e->matches(QKeySequence::DeleteStartOfWord)) {
        // With no selection, the anchor is set at the previous word boundary, so the range from
        // there to the cursor is what deleteBackward is given.
        if (m_cursor == m_anchor)
            m_anchor = previousPosition(m_cursor, true);
        deleteBackward();
    } else if (e->matches(QKeySequence::DeleteEndOfWord)) {
        if (m_cursor == m_anchor)
            m_anchor = nextPosition(m_cursor, true);
        deleteForward();
    } else if (e->key() == Qt::Key_Backspace && !(e->modifiers() & ~Qt::ShiftModifier))
        deleteBackward();
    else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        replace(selectionStart(), selectionEnd(), QStringLiteral("\n"), false);
    else if (isTyped(e))
        replace(selectionStart(), selectionEnd(), withPlainBreaks(e->text()), true);
    else {
        for (const Move &m : Moves) {
            if (!e->matches(m.key))
                continue;
            qsizetype line = lineOf(m_cursor);
            qsizetype target = m_cursor;
            if (m.way == Way::NextLine || m.way == Way::PreviousLine || m.way == Way::NextPage || m.way == Way::PreviousPage) {
                // Up and down keep to the column where they started.
                if (m_goalX < 0)
                    m_goalX = cursorX(m_cursor);
                const bool page = m.way == Way::NextPage || m.way == Way::PreviousPage;
                const bool down = m.way == Way::NextLine || m.way == Way::NextPage;
                // Whole lines, or the scroll bar's page step for the page keys, and negative going
                // up. A page down with a page step of 20 gives +20.
                const qsizetype step = (page ? bar->pageStep() : 1) * (down ? 1 : -1);
                // The lines crossed are wrapped first, so that they count as shown.
                if (down) {
                    // The loop bound rereads m_lines.size(), which grows as pending paragraphs
                    // split. Each i is therefore counted in the numbering after the earlier wraps.
                    for (qsizetype i = line + 1; i <= line + step && i < qsizetype(m_lines.size()); ++i)
                        ready(i);
                } else {
                    // Wrapping above the cursor renumbers its line, so readyBefore returns the
                    // line's new number.
                    line = readyBefore(line, -step);
                }
                const qsizetype toLine = std::clamp<qsizetype>(line + step, 0, qsizetype(m_lines.size()) - 1);
                // A page move also scrolls the view by the same number of lines.
                if (page)
                    bar->setValue(int(bar->value() + step));
                // At the first or last line there is nowhere to go, so the cursor goes to that
                // line's start or end.
                if (toLine == line)
                    target = down ? lineEnd(line) : m_lines[line];
                else
                    target = m_lines[toLine] + layoutLine(toLine)->lineAt(0).xToCursor(m_goalX);
                // Saved around moveTo so that the next up or down aims at the same column.
                const qreal goal = m_goalX;
                moveTo(target, m.select);
                m_goalX = goal;
                return;
            }
            const qsizetype lines = qsizetype(m_lines.size());
            qsizetype l = line;
            switch (m.way) {
            case Way::NextChar:
                // Without Shift, an arrow over a selection collapses it to the selection's edge
                // rather than moving.
                target = !m.select && m_cursor != m_anchor ? selectionEnd() : nextPosition(m_cursor, false);
                break;
            case Way::PreviousChar:
                target = !m.select && m_cursor != m_anchor ? selectionStart() : previousPosition(m_cursor, false);
                break;
            case Way::NextWord:
                target = nextPosition(m_cursor, true);
                break;
            case Way::PreviousWord:
                target = previousPosition(m_cursor, true);
                break;
            case Way::StartOfLine:
                target = m_lines[line];
                break;
            case Way::EndOfLine:
                target = lineEnd(line);
                break;
            case Way::StartOfParagraph:
                // Wrapped continuation lines do not start a paragraph, so the walk goes back to
                // the entry that does.
                while (l > 0 && !paragraphStartsAt(m_lines[l]))
                    --l;
                target = m_lines[l];
                break;
            case Way::EndOfParagraph:
                // Stops at the paragraph's last line, the one before the next line that starts a
                // paragraph.
                while (l + 1 < lines && !paragraphStartsAt(m_lines[l + 1]))
                    ++l;
                target = lineEnd(l);
                break;
            case Way::Start:
                target = 0;
                break;
            // Way::End is the only move left.
            default:
                target = m_text.size();
                break;
            }
            // Any move other than a vertical one forgets the goal column.
            m_goalX = -1;
            moveTo(target, m.select);
            return;
        }
        // No move matched, so the key goes on to the parent.
        e->ignore();
    }
}

void NoteEdit::inputMethodEvent(QInputMethodEvent *e)
{
    if (m_readOnly) {
        e->ignore();
        return;
    }
    // An event carrying only preedit text changes nothing here.
    if (!e->commitString().isEmpty() || e->replacementLength() > 0) {
        qsizetype from = selectionStart();
        qsizetype to = selectionEnd();
        // A replacement counted from the cursor applies only without a selection. With the cursor
        // at 10, start -2 and length 2, it replaces 8 to 10.
        if (e->replacementLength() > 0 && from == to) {
            from = std::clamp<qsizetype>(m_cursor + e->replacementStart(), 0, m_text.size());
            to = std::clamp<qsizetype>(from + e->replacementLength(), from, m_text.size());
        }
        // An empty commit with a replacement deletes the replaced range.
        replace(from, to, withPlainBreaks(e->commitString()), true);
    }
    e->accept();
}

QVariant NoteEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return !m_readOnly;
    case Qt::ImCursorRectangle:
        // Moved by the viewport's position from viewport coordinates into the widget's.
        return positionRect(m_cursor).toRect().translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        // Positions are counted from the start of the cursor's wrapped line, which is all that
        // ImSurroundingText returns. An anchor on an earlier line is clamped to 0.
        return int(m_cursor - m_lines[lineOf(m_cursor)]);
    case Qt::ImAnchorPosition:
        return int(std::clamp<qsizetype>(m_anchor - m_lines[lineOf(m_cursor)], 0, INT_MAX));
    case Qt::ImSurroundingText: {
        const qsizetype line = lineOf(m_cursor);
        // The wrapped line of the cursor, without its line break.
        return m_text.mid(m_lines[line], lineEnd(line) - m_lines[line]);
    }
    case Qt::ImCurrentSelection:
        return selectedText();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

} // namespace ui
