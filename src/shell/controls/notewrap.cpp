// The note control's lines: where each wrapped line starts, the paragraphs
// wrapped as they are needed, the layout of the lines on screen and the
// scroll bar that counts them. The costly part of a large note, kept apart
// from the painting and the editing that ask for lines.

#include "shell/controls/noteedit.h"

#include "shell/controls/notechars.h"

#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace ui {

using notechars::breakLength;
using notechars::countBreaks;
using notechars::findBreak;
using notechars::isBlank;
using notechars::isBreak;

// --- Lines -----------------------------------------------------------------

qsizetype NoteEdit::lineCount()
{
    ensureLines();
    for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i)
        ready(i);
    return qsizetype(m_lines.size());
}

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
    const auto find = [&] { return std::max<qsizetype>(0, qsizetype(m_lines.upperBound(position)) - 1); };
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
        m_lines.insert(size_t(last), size_t(added), 0);
        m_pending.insert(size_t(last), size_t(added), false);
        for (size_t i = 0; i < lines.size(); ++i)
            m_lines[size_t(first) + i] = lines[i];
    }
    for (size_t i = size_t(first); i < size_t(first) + lines.size(); ++i)
        m_pending[i] = false;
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

} // namespace ui
