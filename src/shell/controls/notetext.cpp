// The note control's text: setting it, the copy of its own that the first
// edit takes over, and the edits themselves with their undo history and the
// clipboard. Apart from the widget's painting and keys, which only call
// these to change the text.

#include "shell/controls/noteedit.h"

#include "shell/controls/notechars.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>

#include <algorithm>

namespace ui {

using notechars::withPlainBreaks;

// --- The text --------------------------------------------------------------

void NoteEdit::setPlainText(const QString &text)
{
    const bool same = text.size() == m_text.size() && (text.constData() == m_text.constData() || text == m_text);
    if (same && m_edits.empty())
        return;
    const bool undoWas = isUndoAvailable();
    const bool modifiedWas = isModified();
    const QString old = QAccessible::isActive() ? m_text : QString();
    m_text = text;
    m_ownCopy = QString();
    m_edits.clear();
    m_done = m_clean = 0;
    m_cursor = m_anchor = 0;
    m_goalX = -1;
    m_lines.assign(1, 0);
    m_pending.assign(1, false);
    m_layouts.clear();
    m_linesValid = false;
    verticalScrollBar()->setValue(0);
    if (isVisible())
        ensureLines();
    prepareOwnCopy();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent changed(this, 0, old, m_text);
        QAccessible::updateAccessibility(&changed);
    }
    emit textChanged();
    if (undoWas)
        emit undoAvailable(false);
    if (modifiedWas)
        emit modificationChanged(false);
}

void NoteEdit::prepareOwnCopy()
{
    // Made while nothing waits on it: the page is being shown, the note
    // being opened. A hidden or read-only control may never be edited.
    if (m_readOnly || !isVisible() || !m_ownCopy.isNull() || m_text.isEmpty() || m_text.isDetached())
        return;
    QString copy;
    copy.reserve(m_text.size() + std::max<qsizetype>(m_text.size() / 4, 4096));
    copy.append(m_text.constData(), m_text.size());
    m_ownCopy = std::move(copy);
}

void NoteEdit::takeOwnCopy()
{
    if (m_ownCopy.isNull())
        return;
    // Whoever gave the text keeps it as it was; the edits go to the copy.
    if (!m_text.isDetached())
        m_text.swap(m_ownCopy);
    m_ownCopy = QString();
}

void NoteEdit::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    prepareOwnCopy();
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    viewport()->setCursor(readOnly ? Qt::ArrowCursor : Qt::IBeamCursor);
    viewport()->update();
}

QString NoteEdit::selectedText() const
{
    return m_text.mid(selectionStart(), selectionEnd() - selectionStart());
}

// --- Editing ---------------------------------------------------------------

void NoteEdit::apply(qsizetype position, qsizetype removed, const QString &inserted)
{
    if (QAccessible::isActive()) {
        const QString old = m_text.mid(position, removed);
        if (removed > 0 && !inserted.isEmpty()) {
            QAccessibleTextUpdateEvent changed(this, int(position), old, inserted);
            QAccessible::updateAccessibility(&changed);
        } else if (removed > 0) {
            QAccessibleTextRemoveEvent gone(this, int(position), old);
            QAccessible::updateAccessibility(&gone);
        } else {
            QAccessibleTextInsertEvent added(this, int(position), inserted);
            QAccessible::updateAccessibility(&added);
        }
    }
    m_layouts.clear();
    takeOwnCopy();
    if (!m_linesValid) {
        m_text.replace(position, removed, inserted);
        return;
    }
    // The lines are wrapped again from the line before the edit (its last
    // word may now fit there, or a CR left there make one line break with an
    // LF) until they meet the old lines again.
    const qsizetype first = std::max<qsizetype>(0, lineOf(position) - 1);
    m_text.replace(position, removed, inserted);
    const qsizetype delta = inserted.size() - removed;
    std::vector<qsizetype> wrapped;
    LineSink sink{wrapped, &m_lines, position + inserted.size(), delta};
    sink.matched = size_t(first);
    wrapRange(m_lines[size_t(first)], m_text.size(), sink);
    // The lines wrapped here take the place of the old ones up to those met
    // again, which move by the edit and keep their state; in place, so that
    // a keystroke in a note of a million lines copies none of them.
    const qsizetype to = sink.stopped ? qsizetype(sink.matched) : qsizetype(m_lines.size());
    for (size_t i = size_t(to); i < m_lines.size(); ++i)
        m_lines[i] += delta;
    const qsizetype grown = qsizetype(wrapped.size()) - (to - first);
    const qsizetype at = first + qsizetype(wrapped.size());
    if (grown > 0) {
        m_lines.insert(size_t(to), size_t(grown), 0);
        m_pending.insert(size_t(at - grown), size_t(grown), false);
    } else if (grown < 0) {
        m_lines.erase(size_t(at), size_t(at - grown));
        m_pending.erase(size_t(at), size_t(at - grown));
    }
    for (size_t i = 0; i < wrapped.size(); ++i)
        m_lines[size_t(first) + i] = wrapped[i];
    for (qsizetype i = first; i < at; ++i)
        m_pending[size_t(i)] = false;
    updateScrollBars();
}

void NoteEdit::replace(qsizetype from, qsizetype to, const QString &text, bool typing)
{
    if (m_readOnly || (from == to && text.isEmpty()))
        return;
    ensureLines();
    const bool undoWas = isUndoAvailable();
    const bool modifiedWas = isModified();
    // Typing on runs into the edit before it, so one undo takes a word back.
    const bool merge = typing && from == to && m_done > 0 && m_done == m_edits.size() && m_clean != m_done
                       && m_edits.back().typing && m_edits.back().removed.isEmpty()
                       && m_edits.back().position + m_edits.back().inserted.size() == from
                       && !text.contains(u'\n') && !text.contains(u' ');
    if (merge) {
        m_edits.back().inserted += text;
    } else {
        m_edits.resize(m_done);
        if (m_clean != Unreachable && m_clean > m_done)
            m_clean = Unreachable;
        m_edits.push_back(Edit{from, m_text.mid(from, to - from), text, m_cursor, m_anchor, typing});
        ++m_done;
    }
    apply(from, to - from, text);
    m_cursor = m_anchor = from + text.size();
    afterEdit(undoWas, modifiedWas);
}

void NoteEdit::afterEdit(bool undoWas, bool modifiedWas)
{
    m_goalX = -1;
    moveTo(m_cursor, m_cursor != m_anchor);
    emit textChanged();
    if (undoWas != isUndoAvailable())
        emit undoAvailable(isUndoAvailable());
    if (modifiedWas != isModified())
        emit modificationChanged(isModified());
}

void NoteEdit::insertPlainText(const QString &text)
{
    replace(selectionStart(), selectionEnd(), withPlainBreaks(text), false);
}

void NoteEdit::undo()
{
    if (m_readOnly || m_done == 0)
        return;
    ensureLines();
    const bool undoWas = isUndoAvailable();
    const bool modifiedWas = isModified();
    const Edit &edit = m_edits[--m_done];
    apply(edit.position, edit.inserted.size(), edit.removed);
    m_cursor = edit.cursorBefore;
    m_anchor = edit.anchorBefore;
    afterEdit(undoWas, modifiedWas);
}

void NoteEdit::redo()
{
    if (m_readOnly || m_done >= m_edits.size())
        return;
    ensureLines();
    const bool undoWas = isUndoAvailable();
    const bool modifiedWas = isModified();
    const Edit &edit = m_edits[m_done++];
    apply(edit.position, edit.removed.size(), edit.inserted);
    m_cursor = m_anchor = edit.position + edit.inserted.size();
    afterEdit(undoWas, modifiedWas);
}

void NoteEdit::cut()
{
    if (m_readOnly || m_cursor == m_anchor)
        return;
    copy();
    replace(selectionStart(), selectionEnd(), QString(), false);
}

void NoteEdit::copy()
{
    if (m_cursor != m_anchor)
        QGuiApplication::clipboard()->setText(selectedText());
}

void NoteEdit::paste()
{
    if (!m_readOnly)
        insertPlainText(QGuiApplication::clipboard()->text());
}

void NoteEdit::selectAll()
{
    ensureLines();
    m_anchor = 0;
    m_cursor = m_text.size();
    restartBlink();
    viewport()->update();
    tellCursor();
}

void NoteEdit::deleteBackward()
{
    if (m_cursor != m_anchor)
        replace(selectionStart(), selectionEnd(), QString(), false);
    else if (m_cursor > 0)
        replace(previousPosition(m_cursor, false), m_cursor, QString(), false);
}

void NoteEdit::deleteForward()
{
    if (m_cursor != m_anchor)
        replace(selectionStart(), selectionEnd(), QString(), false);
    else if (m_cursor < m_text.size())
        replace(m_cursor, nextPosition(m_cursor, false), QString(), false);
}

} // namespace ui
