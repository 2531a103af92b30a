#include "shell/controls/noteedit.h"

#include "shell/controls/noteeditaccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ui {

namespace {

bool isBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

#ifdef __SSE2__
// Opening a note reads it all through, eight characters at a time: two
// bits of the mask for each of them that breaks a line.
unsigned breakMask(const char16_t *eight)
{
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(eight));
    const __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi16(c, _mm_set1_epi16(u'\n')), _mm_cmpeq_epi16(c, _mm_set1_epi16(u'\r'))),
        _mm_cmpeq_epi16(_mm_and_si128(c, _mm_set1_epi16(short(0xFFFE))), _mm_set1_epi16(short(0x2028))));
    return unsigned(_mm_movemask_epi8(hit));
}
#endif

// Where the paragraph from `from` ends: at the next line break, or at `to`.
qsizetype findBreak(const char16_t *d, qsizetype from, qsizetype to)
{
    qsizetype i = from;
#ifdef __SSE2__
    while (i + 8 <= to && !breakMask(d + i))
        i += 8;
#endif
    for (; i < to; ++i) {
        const char16_t c = d[i];
        if ((c <= u'\r' && (c == u'\n' || c == u'\r')) || (c & 0xFFFE) == 0x2028)
            return i;
    }
    return to;
}

// How many line break characters there are, at least as many as paragraphs
// less one: the lines are given their room at once.
qsizetype countBreaks(const char16_t *d, qsizetype size)
{
    qsizetype count = 0;
    qsizetype i = 0;
#ifdef __SSE2__
    for (; i + 8 <= size; i += 8)
        count += __builtin_popcount(breakMask(d + i)) / 2;
#endif
    for (; i < size; ++i)
        count += isBreak(d[i]) ? 1 : 0;
    return count;
}

qsizetype breakLength(const QString &text, qsizetype at)
{
    return text.at(at) == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n' ? 2 : 1;
}

// Blanks hang at the end of a line, and a line may break after them; not
// after a no-break space.
bool isBlank(char16_t c)
{
    if (c == u' ' || c == u'\t')
        return true;
    return c > 0x7F && QChar::isSpace(c) && !isBreak(c) && QChar(c).decompositionTag() != QChar::NoBreak;
}

// Text typed or pasted takes the control's own line breaks.
QString withPlainBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QChar &c : text)
        if (isBreak(c.unicode()))
            c = u'\n';
    return text;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c.isMark();
}

} // namespace

NoteEdit::NoteEdit(QWidget *parent) : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression);
    verticalScrollBar()->setSingleStep(1);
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
    m_lineHeight = std::max<qreal>(1, line.height() + (line.leading() < 0 ? std::ceil(line.leading()) : 0));
    m_charWidths.assign(0x10000, -1.0f);
    m_wordWidths.clear();
    m_layouts.clear();
    m_linesValid = false;
}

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

qsizetype NoteEdit::lineCount()
{
    ensureLines();
    for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i)
        ready(i);
    return qsizetype(m_lines.size());
}

// --- Lines -----------------------------------------------------------------

qreal NoteEdit::wrapWidth() const
{
    return viewport()->width() - 2 * m_margin;
}

qsizetype NoteEdit::breakLengthBefore(qsizetype position) const
{
    if (position <= 0 || position > m_text.size())
        return 0;
    const char16_t c = m_text.at(position - 1).unicode();
    if (c == u'\n')
        return position >= 2 && m_text.at(position - 2) == u'\r' ? 2 : 1;
    return isBreak(c) ? 1 : 0;
}

bool NoteEdit::paragraphStartsAt(qsizetype position) const
{
    return position == 0 || breakLengthBefore(position) > 0;
}

qsizetype NoteEdit::lineOf(qsizetype position) const
{
    const auto find = [&] {
        const auto it = std::upper_bound(m_lines.begin(), m_lines.end(), position);
        return std::max<qsizetype>(0, (it - m_lines.begin()) - 1);
    };
    const qsizetype line = find();
    if (!m_pending[size_t(line)])
        return line;
    wrapAt(line);
    return find();
}

qsizetype NoteEdit::wrapAt(qsizetype line) const
{
    return m_pending[size_t(line)] ? wrapEntries(line, line + 1) : 0;
}

qsizetype NoteEdit::wrapEntries(qsizetype first, qsizetype last) const
{
    QScrollBar *bar = verticalScrollBar();
    const qsizetype top = bar->value();
    std::vector<qsizetype> lines;
    qsizetype addedAboveTop = 0;
    for (qsizetype i = first; i < last; ++i) {
        const qsizetype before = qsizetype(lines.size());
        if (m_pending[size_t(i)]) {
            LineSink sink{lines};
            wrapParagraph(m_lines[size_t(i)], lineEnd(i), sink);
        } else {
            lines.push_back(m_lines[size_t(i)]);
        }
        if (i < top)
            addedAboveTop += qsizetype(lines.size()) - before - 1;
    }
    // Wrapping only ever adds lines: the entries make room once for all.
    const qsizetype added = qsizetype(lines.size()) - (last - first);
    if (added > 0) {
        m_lines.insert(m_lines.begin() + last, size_t(added), 0);
        m_pending.insert(m_pending.begin() + last, size_t(added), false);
        std::copy(lines.begin(), lines.end(), m_lines.begin() + first);
    }
    std::fill(m_pending.begin() + first, m_pending.begin() + first + qsizetype(lines.size()), false);
    if (added > 0) {
        setScrollRange();
        if (addedAboveTop > 0)
            bar->setValue(int(top + addedAboveTop));
    }
    return added;
}

qsizetype NoteEdit::readyBefore(qsizetype line, qsizetype count) const
{
    for (qsizetype i = line - 1, seen = 0; i >= 0 && seen < count; --i, ++seen) {
        const qsizetype added = wrapAt(i);
        line += added;
        i += added;
    }
    return line;
}

qsizetype NoteEdit::lineEnd(qsizetype line) const
{
    if (line + 1 >= qsizetype(m_lines.size()))
        return m_text.size();
    const qsizetype next = m_lines[line + 1];
    return next - breakLengthBefore(next);
}

void NoteEdit::ensureLines()
{
    const qreal width = wrapWidth();
    if (m_linesValid && width == m_linesWidth)
        return;
    // The line at the top stays at the top.
    const qsizetype top = std::clamp<qsizetype>(verticalScrollBar()->value(), 0, qsizetype(m_lines.size()) - 1);
    const qsizetype topPosition = std::min(m_lines[size_t(top)], m_text.size());
    m_linesWidth = width;
    m_layouts.clear();
    // Every paragraph pending: one pass over the text finds them.
    m_lines.clear();
    const auto *d = reinterpret_cast<const char16_t *>(m_text.constData());
    const qsizetype size = m_text.size();
    m_lines.reserve(size_t(countBreaks(d, size) + 1));
    for (qsizetype p = 0;;) {
        m_lines.push_back(p);
        const qsizetype end = findBreak(d, p, size);
        if (end >= size)
            break;
        p = end + breakLength(m_text, end);
    }
    m_pending.assign(m_lines.size(), true);
    m_linesValid = true;
    updateScrollBars();
    verticalScrollBar()->setValue(int(lineOf(topPosition)));
    startIdleWrap();
}

void NoteEdit::startIdleWrap()
{
    // Once what is shown has been painted and the user had a moment.
    m_idleFrom = 0;
    if (isVisible())
        m_idleWrap.start(IdleDelay, this);
}

bool NoteEdit::LineSink::add(qsizetype start)
{
    if (old && start > after) {
        while (matched < old->size() && (*old)[matched] + delta < start)
            ++matched;
        if (matched < old->size() && (*old)[matched] + delta == start) {
            stopped = true;
            return false;
        }
    }
    out.push_back(start);
    return true;
}

void NoteEdit::wrapRange(qsizetype from, qsizetype to, LineSink &sink) const
{
    const auto *d = reinterpret_cast<const char16_t *>(m_text.constData());
    qsizetype p = from;
    for (;;) {
        const qsizetype end = findBreak(d, p, to);
        if (!wrapParagraph(p, end, sink) || end >= to)
            break;
        p = end + breakLength(m_text, end);
    }
}

qreal NoteEdit::charWidth(qsizetype at, int *length) const
{
    const char16_t c = m_text.at(at).unicode();
    if (QChar::isHighSurrogate(c) && at + 1 < m_text.size() && m_text.at(at + 1).isLowSurrogate()) {
        *length = 2;
        return m_metrics->horizontalAdvance(m_text.mid(at, 2));
    }
    *length = 1;
    float &w = m_charWidths[c];
    if (w < 0)
        w = float(m_metrics->horizontalAdvance(QChar(c)));
    return w;
}

qreal NoteEdit::wordWidth(qsizetype from, qsizetype to) const
{
    // Words come back again and again; each is shaped once, kerning and all.
    const QString key = QString::fromRawData(m_text.constData() + from, to - from);
    const auto it = m_wordWidths.constFind(key);
    if (it != m_wordWidths.constEnd())
        return *it;
    const QString word(m_text.constData() + from, to - from);
    const qreal w = m_metrics->horizontalAdvance(word);
    if (m_wordWidths.size() > 200000)
        m_wordWidths.clear();
    m_wordWidths.insert(word, w);
    return w;
}

bool NoteEdit::wrapParagraph(qsizetype from, qsizetype to, LineSink &sink) const
{
    if (!sink.add(from))
        return false;
    const qreal width = m_linesWidth;
    if (width <= 0 || to - from < 2)
        return true;
    const auto *d = reinterpret_cast<const char16_t *>(m_text.constData());
    // Most lines fit whole: their characters' widths add up to no more than
    // the line's (kerning only narrows them).
    qreal sum = 0;
    qsizetype i = from;
    int length = 1;
    while (i < to && sum <= width && d[i] != u'\t') {
        sum += charWidth(i, &length);
        i += length;
    }
    if (i >= to && sum <= width)
        return true;

    // Otherwise the line breaks where the text allows it, as the text layout
    // would: before a word that no longer fits, trailing blanks hanging
    // past the end; inside a word wider than the line. The places where a
    // line may break are found a window at a time, so that a paragraph of
    // megabytes costs only as much as the lines wrapped.
    const qsizetype Window = 4096;
    // How far from the line's end words summed one by one may be off.
    const qreal EdgeSlack = 2;
    qreal x = 0;
    qsizetype lineStart = from;
    qsizetype s = from;
    const auto newLine = [&](qsizetype at) {
        lineStart = at;
        x = 0;
        return sink.add(at);
    };
    // A word longer than the window comes in pieces, broken anywhere, the
    // first starting a line like any word wider than the line.
    bool inWord = false;
    bool tabbed = false;
    const auto place = [&](qsizetype e, bool wholeWord) {
        qsizetype we = e;
        while (wholeWord && we > s && isBlank(d[we - 1]))
            --we;
        const qreal ww = wholeWord && we > s ? wordWidth(s, we) : 0;
        const bool tooWide = !wholeWord || ww > width;
        if (!inWord && s > lineStart && !tooWide && std::abs(x + ww - width) < EdgeSlack && !tabbed) {
            // Near the end of the line, kerning between the words decides:
            // the line so far is measured as the layout will shape it.
            x = m_metrics->horizontalAdvance(QString::fromRawData(m_text.constData() + lineStart, we - lineStart)) - ww;
        }
        if (!inWord && s > lineStart && (tooWide || x + ww > width)) {
            if (!newLine(s))
                return false;
            tabbed = false;
        }
        inWord = !wholeWord;
        if (tooWide) {
            for (qsizetype j = s; j < we; j += length) {
                const qreal cw = charWidth(j, &length);
                if (j > lineStart && x + cw > width && !newLine(j))
                    return false;
                x += cw;
            }
        } else {
            x += ww;
        }
        for (qsizetype j = we; j < e; j += length) {
            if (d[j] == u'\t') {
                x = (std::floor(x / m_tabStop) + 1) * m_tabStop;
                tabbed = true;
            } else {
                x += charWidth(j, &length);
            }
        }
        s = e;
        return true;
    };
    while (s < to) {
        const qsizetype windowEnd = std::min(to, s + Window);
        const qsizetype windowStart = s;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, m_text.constData() + windowStart, windowEnd - windowStart);
        qsizetype b;
        while ((b = finder.toNextBoundary()) > 0) {
            const qsizetype e = windowStart + b;
            // The window's end is no place to break unless the paragraph ends there.
            if (e >= windowEnd && windowEnd < to)
                break;
            // The layout breaks after blanks even where the line-break
            // rules would not (between the groups of "12 345").
            for (qsizetype j = s + 1; j < e; ++j)
                if (isBlank(d[j - 1]) && !isBlank(d[j]) && !place(j, true))
                    return false;
            if (!place(e, true))
                return false;
        }
        if (s == windowStart && !place(windowEnd, false))
            return false;
    }
    return true;
}

const QTextLayout *NoteEdit::layoutLine(qsizetype line) const
{
    // The lines on screen are laid out once for all the times they are
    // painted (the cursor blinks) and walked by the keys.
    const qsizetype start = m_lines[line];
    const qsizetype end = lineEnd(line);
    const auto cached = m_layouts.find(start);
    if (cached != m_layouts.end() && cached->second.end == end)
        return cached->second.layout.get();
    if (m_layouts.size() >= 512)
        m_layouts.clear();
    auto layout = std::make_unique<QTextLayout>(m_text.mid(start, end - start), font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(m_tabStop);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine l = layout->createLine();
    l.setLeadingIncluded(true);
    l.setLineWidth(std::max<qreal>(m_linesWidth, 1));
    l.setPosition(QPointF(0, 0));
    layout->endLayout();
    const QTextLayout *laidOut = layout.get();
    m_layouts[start] = CachedLayout{end, std::move(layout)};
    return laidOut;
}

void NoteEdit::setScrollRange() const
{
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, int(std::max<qsizetype>(0, qsizetype(m_lines.size()) - bar->pageStep())));
}

void NoteEdit::updateScrollBars()
{
    QScrollBar *bar = verticalScrollBar();
    const int visible = std::max(1, int((viewport()->height() - 2 * m_margin) / m_lineHeight));
    bar->setPageStep(visible);
    // The last page is wrapped, so that the end of the text is where the
    // scroll bar's end shows it.
    readyBefore(qsizetype(m_lines.size()), visible);
    setScrollRange();
    horizontalScrollBar()->setRange(0, 0);
}

void NoteEdit::ensurePositionVisible(qsizetype position)
{
    ensureLines();
    QScrollBar *bar = verticalScrollBar();
    qsizetype line = lineOf(position);
    if (line < bar->value()) {
        bar->setValue(int(line));
    } else if (line >= bar->value() + bar->pageStep()) {
        line = readyBefore(line, bar->pageStep());
        bar->setValue(int(line - bar->pageStep() + 1));
    }
}

// --- Painting --------------------------------------------------------------

void NoteEdit::paintEvent(QPaintEvent *)
{
    ensureLines();
    QPainter painter(viewport());
    painter.setPen(palette().text().color());
    const qsizetype selStart = selectionStart();
    const qsizetype selEnd = selectionEnd();
    qreal y = m_margin;
    for (qsizetype i = verticalScrollBar()->value(); i < qsizetype(m_lines.size()) && y < viewport()->height();
         ++i, y += m_lineHeight) {
        ready(i);
        const QTextLayout *layout = layoutLine(i);
        const qsizetype start = m_lines[i];
        const qsizetype end = lineEnd(i);
        QList<QTextLayout::FormatRange> selection;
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
        if (m_cursorShown && !m_readOnly && m_cursor >= start && m_cursor <= end && lineOf(m_cursor) == i)
            layout->drawCursor(&painter, at, int(m_cursor - start), 1);
    }
}

void NoteEdit::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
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
    const qsizetype below = std::max<qsizetype>(0, qsizetype(std::floor((point.y() - m_margin) / m_lineHeight)));
    for (qsizetype i = top; i <= top + below && i < qsizetype(m_lines.size()); ++i)
        ready(i);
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
    m_cursorShown = hasFocus();
    const int flash = QApplication::cursorFlashTime();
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
        while (last < size && length < 8000) {
            length += (last + 1 < size ? m_lines[size_t(last) + 1] : m_text.size()) - m_lines[size_t(last)];
            ++last;
        }
        m_idleFrom = last + wrapEntries(first, last);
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
    m_blink.stop();
    m_cursorShown = false;
    viewport()->update();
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
    const auto from = m_lines.begin() + first;
    const auto to = sink.stopped ? m_lines.begin() + qsizetype(sink.matched) : m_lines.end();
    for (auto it = to; it != m_lines.end(); ++it)
        *it += delta;
    const qsizetype grown = qsizetype(wrapped.size()) - (to - from);
    const qsizetype at = first + qsizetype(wrapped.size());
    if (grown > 0) {
        m_lines.insert(to, size_t(grown), 0);
        m_pending.insert(m_pending.begin() + (at - grown), size_t(grown), false);
    } else if (grown < 0) {
        m_lines.erase(m_lines.begin() + at, m_lines.begin() + (at - grown));
        m_pending.erase(m_pending.begin() + at, m_pending.begin() + (at - grown));
    }
    std::copy(wrapped.begin(), wrapped.end(), m_lines.begin() + first);
    std::fill(m_pending.begin() + first, m_pending.begin() + at, false);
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

// --- Keys ------------------------------------------------------------------

namespace {

enum class Way {
    NextChar, PreviousChar, NextWord, PreviousWord, NextLine, PreviousLine, NextPage, PreviousPage,
    StartOfLine, EndOfLine, StartOfParagraph, EndOfParagraph, Start, End
};

struct Move {
    QKeySequence::StandardKey key;
    Way way;
    bool select;
};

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
    if (e->type() == QEvent::ShortcutOverride) {
        // Keys the control uses are not taken by the window's shortcuts.
        auto *k = static_cast<QKeyEvent *>(e);
        bool used = k->matches(QKeySequence::Copy) || k->matches(QKeySequence::SelectAll);
        for (const Move &m : Moves)
            used = used || k->matches(m.key);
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
                const qsizetype step = (page ? bar->pageStep() : 1) * (down ? 1 : -1);
                // The lines crossed are wrapped first, so that they count as shown.
                if (down) {
                    for (qsizetype i = line + 1; i <= line + step && i < qsizetype(m_lines.size()); ++i)
                        ready(i);
                } else {
                    line = readyBefore(line, -step);
                }
                const qsizetype toLine = std::clamp<qsizetype>(line + step, 0, qsizetype(m_lines.size()) - 1);
                if (page)
                    bar->setValue(int(bar->value() + step));
                if (toLine == line)
                    target = down ? lineEnd(line) : m_lines[line];
                else
                    target = m_lines[toLine] + layoutLine(toLine)->lineAt(0).xToCursor(m_goalX);
                const qreal goal = m_goalX;
                moveTo(target, m.select);
                m_goalX = goal;
                return;
            }
            const qsizetype lines = qsizetype(m_lines.size());
            qsizetype l = line;
            switch (m.way) {
            case Way::NextChar:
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
                while (l > 0 && !paragraphStartsAt(m_lines[l]))
                    --l;
                target = m_lines[l];
                break;
            case Way::EndOfParagraph:
                while (l + 1 < lines && !paragraphStartsAt(m_lines[l + 1]))
                    ++l;
                target = lineEnd(l);
                break;
            case Way::Start:
                target = 0;
                break;
            default:
                target = m_text.size();
                break;
            }
            m_goalX = -1;
            moveTo(target, m.select);
            return;
        }
        e->ignore();
    }
}

void NoteEdit::inputMethodEvent(QInputMethodEvent *e)
{
    if (m_readOnly) {
        e->ignore();
        return;
    }
    if (!e->commitString().isEmpty() || e->replacementLength() > 0) {
        qsizetype from = selectionStart();
        qsizetype to = selectionEnd();
        if (e->replacementLength() > 0 && from == to) {
            from = std::clamp<qsizetype>(m_cursor + e->replacementStart(), 0, m_text.size());
            to = std::clamp<qsizetype>(from + e->replacementLength(), from, m_text.size());
        }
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
        return positionRect(m_cursor).toRect().translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return int(m_cursor - m_lines[lineOf(m_cursor)]);
    case Qt::ImAnchorPosition:
        return int(std::clamp<qsizetype>(m_anchor - m_lines[lineOf(m_cursor)], 0, INT_MAX));
    case Qt::ImSurroundingText: {
        const qsizetype line = lineOf(m_cursor);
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

QRectF NoteEdit::positionRect(qsizetype position) const
{
    const qsizetype line = lineOf(position);
    const qreal x = layoutLine(line)->lineAt(0).cursorToX(int(position - m_lines[line]));
    const qreal y = m_margin + (line - verticalScrollBar()->value()) * m_lineHeight;
    return QRectF(m_margin + x, y, 1, m_lineHeight);
}

// --- The mouse -------------------------------------------------------------

void NoteEdit::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_goalX = -1;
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
    if (at.y() < 0)
        bar->setValue(bar->value() - 1);
    else if (at.y() > viewport()->height())
        bar->setValue(bar->value() + 1);
    at.setY(std::clamp(at.y(), 0, viewport()->height() - 1));
    const qsizetype position = positionAt(at);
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
        QString caption = QCoreApplication::translate("QWidgetTextControl", text);
        const QString keys = QKeySequence(key).toString(QKeySequence::NativeText);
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
        QAction *remove = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Delete"), this,
                                         [this] { replace(selectionStart(), selectionEnd(), QString(), false); });
        remove->setEnabled(selected);
    }
    menu.addSeparator();
    entry("Select All", QKeySequence::SelectAll, !m_text.isEmpty(), &NoteEdit::selectAll);
    menu.exec(e->globalPos());
}

} // namespace ui
