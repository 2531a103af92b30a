// The note control as a widget: its making, its font, the painting of the
// lines on screen, the cursor and its blinking, the idle wrapping's timer,
// the mouse and the context menu. The text and its edits (notetext.cpp),
// the wrapping (notewrap.cpp) and the keys (notekeys.cpp) stand apart.

#include "shell/controls/noteedit.h"

#include "shell/controls/notechars.h"
#include "shell/controls/noteeditaccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace ui {

using notechars::isWordChar;

NoteEdit::NoteEdit(QWidget *parent) : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression);
    verticalScrollBar()->setSingleStep(1);
    // One empty paragraph at offset 0, not pending, so lineOf and painting always find a line.
    m_lines.push_back(0);
    m_pending.push_back(false);
    measureFont();
    NoteEditAccessible::install();
}

NoteEdit::~NoteEdit() = default;

void NoteEdit::measureFont()
{
    m_metrics = std::make_unique<QFontMetricsF>(font());
    // The height of a line as the text layout gives it, leading included.
    QTextLayout probe(QStringLiteral("Xg"), font());
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setLeadingIncluded(true);
    line.setLineWidth(1000);
    probe.endLayout();
    // A negative leading takes its ceiling off the height: height 17.3 with leading -1.4 gives
    // 16.3; never below one pixel.
    m_lineHeight = std::max<qreal>(1, line.height() + (line.leading() < 0 ? std::ceil(line.leading()) : 0));
    // Every cached width is cleared to -1 across all 65,536 code units, so no width measured with
    // the old font is reused.
    m_charWidths.assign(0x10000, -1.0f);
    m_wordWidths.clear();
    m_layouts.clear();
    // The wrapping is stale; the next ensureLines rebuilds it with the new widths.
    m_linesValid = false;
}

// --- Painting --------------------------------------------------------------

void NoteEdit::paintEvent(QPaintEvent *)
{
    // m_lines must reflect the current width before any line is read.
    ensureLines();
    QPainter painter(viewport());
    painter.setPen(palette().text().color());
    const qsizetype selStart = selectionStart();
    const qsizetype selEnd = selectionEnd();
    qreal y = m_margin;
    // The scroll bar counts lines, not pixels, so its value is the first line drawn.
    for (qsizetype i = verticalScrollBar()->value(); i < qsizetype(m_lines.size()) && y < viewport()->height();
         ++i, y += m_lineHeight) {
        ready(i);
        const QTextLayout *layout = layoutLine(i);
        const qsizetype start = m_lines[i];
        const qsizetype end = lineEnd(i);
        QList<QTextLayout::FormatRange> selection;
        // A line spanning 10..20 with selection 15..30 gives a range starting at 5, length 5.
        if (selStart < end && selEnd > start) {
            QTextLayout::FormatRange r;
            r.start = int(std::max(selStart, start) - start);
            r.length = int(std::min(selEnd, end) - start) - r.start;
            r.format.setBackground(palette().highlight());
            r.format.setForeground(palette().highlightedText());
            selection.append(r);
        }
        const QPointF at(m_margin, y);
        layout->draw(&painter, at, selection);
        // A position at a wrap point is both one line's end and the next line's start; lineOf
        // picks the one line that draws the cursor.
        if (m_cursorShown && !m_readOnly && m_cursor >= start && m_cursor <= end && lineOf(m_cursor) == i)
            layout->drawCursor(&painter, at, int(m_cursor - start), 1);
    }
}

void NoteEdit::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    // A hidden control is not wrapped; showEvent catches up.
    if (isVisible()) {
        ensureLines();
        updateScrollBars();
    }
}

void NoteEdit::showEvent(QShowEvent *e)
{
    QAbstractScrollArea::showEvent(e);
    ensureLines();
    updateScrollBars();
    startIdleWrap();
    prepareOwnCopy();
}

void NoteEdit::changeEvent(QEvent *e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        measureFont();
        if (isVisible())
            ensureLines();
        viewport()->update();
    }
}

// The offsets are ignored: painting reads the scroll bar's value itself.
void NoteEdit::scrollContentsBy(int, int)
{
    viewport()->update();
}

// --- The cursor ------------------------------------------------------------

qsizetype NoteEdit::nextPosition(qsizetype position, bool word) const
{
    const qsizetype line = lineOf(position);
    const qsizetype start = m_lines[line];
    const qsizetype end = lineEnd(line);
    // At a line's end the cursor moves to the next line's start; at the text's end it stays.
    if (position >= end)
        return line + 1 < qsizetype(m_lines.size()) ? m_lines[line + 1] : position;
    const auto layout = layoutLine(line);
    return start + layout->nextCursorPosition(int(position - start),
                                              word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
}

qsizetype NoteEdit::previousPosition(qsizetype position, bool word) const
{
    qsizetype line = lineOf(position);
    if (position == m_lines[line]) {
        if (line == 0)
            return 0;
        line = lineOf(position - 1);
        // Across a line break, to the end of the paragraph before.
        if (lineEnd(line) < position)
            return lineEnd(line);
    }
    const qsizetype start = m_lines[line];
    const auto layout = layoutLine(line);
    return start + layout->previousCursorPosition(int(position - start),
                                                  word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters);
}

qsizetype NoteEdit::positionAt(const QPoint &point, QTextLine::CursorPosition at)
{
    ensureLines();
    const qsizetype top = verticalScrollBar()->value();
    // Rows below the top line: y = 45 with margin 3 and height 14 gives floor(42 / 14) = 3; points
    // above clamp to 0.
    const qsizetype below = std::max<qsizetype>(0, qsizetype(std::floor((point.y() - m_margin) / m_lineHeight)));
    for (qsizetype i = top; i <= top + below && i < qsizetype(m_lines.size()); ++i)
        ready(i);
    // A point below the text falls on the last line.
    const qsizetype line = std::min(top + below, qsizetype(m_lines.size()) - 1);
    const auto layout = layoutLine(line);
    return m_lines[line] + layout->lineAt(0).xToCursor(point.x() - m_margin, at);
}

qreal NoteEdit::cursorX(qsizetype position)
{
    const qsizetype line = lineOf(position);
    return layoutLine(line)->lineAt(0).cursorToX(int(position - m_lines[line]));
}

void NoteEdit::moveTo(qsizetype position, bool select)
{
    // Clamped into the text, so callers may pass any position.
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    // Never between the two characters of a CR LF.
    if (position > 0 && position < m_text.size() && m_text.at(position - 1) == u'\r' && m_text.at(position) == u'\n')
        --position;
    m_cursor = position;
    if (!select)
        m_anchor = position;
    ensureCursorVisible();
    restartBlink();
    viewport()->update();
    tellCursor();
}

void NoteEdit::tellCursor()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent moved(this, int(m_cursor));
    QAccessible::updateAccessibility(&moved);
    QAccessibleTextSelectionEvent selected(this, int(selectionStart()), int(selectionEnd()));
    selected.setCursorPosition(int(m_cursor));
    QAccessible::updateAccessibility(&selected);
}

void NoteEdit::setCursorPosition(qsizetype position, bool select)
{
    ensureLines();
    m_goalX = -1;
    moveTo(position, select);
}

void NoteEdit::restartBlink()
{
    // Shown at once on every restart, so a moved cursor is visible immediately instead of waiting
    // half a blink.
    m_cursorShown = hasFocus();
    const int flash = QApplication::cursorFlashTime();
    // A flash time of 0 or less means no blinking; each tick toggles, e.g. 1000 ms gives a 500 ms
    // toggle.
    if (hasFocus() && flash > 0)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
}

void NoteEdit::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == m_idleWrap.timerId()) {
        // A few milliseconds of wrapping at a time, so that the scroll bar
        // comes to measure the whole text while the control stays at hand.
        if (!isVisible() || !m_linesValid) {
            m_idleWrap.stop();
            return;
        }
        // Picked up where the last batch stopped, the batches wrap the text
        // once through, then once again from the start for what edits and
        // width changes left pending.
        const qsizetype size = qsizetype(m_lines.size());
        // m_idleFrom can exceed the line count after edits shrink it, hence the clamp.
        qsizetype first = std::min(m_idleFrom, size);
        while (first < size && !m_pending[size_t(first)])
            ++first;
        if (first >= size) {
            first = 0;
            while (first < size && !m_pending[size_t(first)])
                ++first;
            if (first >= size) {
                m_idleWrap.stop();
                return;
            }
        }
        // A batch of paragraphs at a time, made room for at once.
        qsizetype last = first;
        qsizetype length = 0;
        // Sums paragraph lengths from consecutive offsets, the last up to the text's end, until
        // about 8,000 characters are taken.
        while (last < size && length < 8000) {
            length += (last + 1 < size ? m_lines[size_t(last) + 1] : m_text.size()) - m_lines[size_t(last)];
            ++last;
        }
        // The batch's end is shifted by wrapEntries' result, so the next batch starts past the
        // entries this one wrapped.
        m_idleFrom = last + wrapEntries(first, last);
        // A zero interval fires again after pending events, keeping input handled between batches.
        m_idleWrap.start(0, this);
        return;
    }
    if (e->timerId() != m_blink.timerId()) {
        QAbstractScrollArea::timerEvent(e);
        return;
    }
    m_cursorShown = !m_cursorShown;
    viewport()->update();
}

void NoteEdit::focusInEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusInEvent(e);
    restartBlink();
    viewport()->update();
}

void NoteEdit::focusOutEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusOutEvent(e);
    // The cursor is hidden and stays so until focus returns.
    m_blink.stop();
    m_cursorShown = false;
    viewport()->update();
}

QRectF NoteEdit::positionRect(qsizetype position) const
{
    const qsizetype line = lineOf(position);
    const qreal x = layoutLine(line)->lineAt(0).cursorToX(int(position - m_lines[line]));
    // Relative to the top visible line, so lines scrolled above give a negative y.
    const qreal y = m_margin + (line - verticalScrollBar()->value()) * m_lineHeight;
    return QRectF(m_margin + x, y, 1, m_lineHeight);
}

// --- The mouse -------------------------------------------------------------

void NoteEdit::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_goalX = -1;
        // Shift keeps the anchor, extending the selection from it.
        moveTo(positionAt(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
        m_selecting = true;
    } else if (e->button() == Qt::MiddleButton && !m_readOnly && QGuiApplication::clipboard()->supportsSelection()) {
        moveTo(positionAt(e->position().toPoint()), false);
        insertPlainText(QGuiApplication::clipboard()->text(QClipboard::Selection));
    } else {
        e->ignore();
    }
}

void NoteEdit::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_selecting)
        return;
    QPoint at = e->position().toPoint();
    // Dragging past the top or the bottom scrolls on.
    QScrollBar *bar = verticalScrollBar();
    // One line per move event while the pointer is outside the viewport.
    if (at.y() < 0)
        bar->setValue(bar->value() - 1);
    else if (at.y() > viewport()->height())
        bar->setValue(bar->value() + 1);
    // Clamped into the viewport so positionAt lands on a visible row.
    at.setY(std::clamp(at.y(), 0, viewport()->height() - 1));
    const qsizetype position = positionAt(at);
    // Only the cursor moves, the anchor stays, so the drag grows the selection.
    m_cursor = position;
    restartBlink();
    viewport()->update();
    tellCursor();
}

void NoteEdit::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_selecting = false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    // An empty selection leaves the system's selection buffer unchanged.
    if (m_cursor != m_anchor && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void NoteEdit::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const qsizetype position = positionAt(e->position().toPoint());
    const qsizetype line = lineOf(position);
    const qsizetype start = m_lines[line];
    const qsizetype end = lineEnd(line);
    qsizetype from = position;
    qsizetype to = position;
    // Bounded by the line, so a word never reaches past a wrap. In "foo_bar baz", a click at 4
    // selects 0..7.
    while (from > start && isWordChar(m_text.at(from - 1)))
        --from;
    while (to < end && isWordChar(m_text.at(to)))
        ++to;
    m_anchor = from;
    m_cursor = to;
    m_selecting = false;
    restartBlink();
    viewport()->update();
    tellCursor();
}

void NoteEdit::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu menu(this);
    const auto entry = [&](const char *text, QKeySequence::StandardKey key, bool enabled, void (NoteEdit::*slot)()) {
        // The context "QWidgetTextControl" takes Qt's own translations of the standard text-menu
        // captions.
        QString caption = QCoreApplication::translate("QWidgetTextControl", text);
        const QString keys = QKeySequence(key).toString(QKeySequence::NativeText);
        // A key with no shortcut on this platform adds no tab.
        if (!keys.isEmpty())
            caption += QLatin1Char('\t') + keys;
        QAction *a = menu.addAction(caption, this, slot);
        a->setEnabled(enabled);
    };
    const bool selected = m_cursor != m_anchor;
    if (!m_readOnly) {
        entry("&Undo", QKeySequence::Undo, isUndoAvailable(), &NoteEdit::undo);
        entry("&Redo", QKeySequence::Redo, isRedoAvailable(), &NoteEdit::redo);
        menu.addSeparator();
        entry("Cu&t", QKeySequence::Cut, selected, &NoteEdit::cut);
    }
    entry("&Copy", QKeySequence::Copy, selected, &NoteEdit::copy);
    if (!m_readOnly) {
        entry("&Paste", QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(), &NoteEdit::paste);
        // Delete replaces the selection with empty text through the same edit path as typing.
        QAction *remove = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Delete"), this,
                                         [this] { replace(selectionStart(), selectionEnd(), QString(), false); });
        remove->setEnabled(selected);
    }
    menu.addSeparator();
    // Enabled only when there is text to select.
    entry("Select All", QKeySequence::SelectAll, !m_text.isEmpty(), &NoteEdit::selectAll);
    menu.exec(e->globalPos());
}

} // namespace ui
