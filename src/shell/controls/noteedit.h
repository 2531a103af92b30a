#pragma once
// The plain-text control of a record's note. The text is held as one string,
// exactly as it was given (its line breaks included), and only the lines on
// screen are laid out, so a note of several megabytes opens, scrolls and
// saves at once whatever its shape: thousands of long lines, a million short
// ones, or one line without a break. A paragraph is wrapped when it is first
// needed (shown, reached by the cursor, or in idle time), so opening a note
// costs one pass over it to find its paragraphs.
//
// It edits like a plain-text editor: typing, the arrows and page keys with
// or without Shift and Ctrl, the mouse, the clipboard, undo and redo, and the
// usual context menu. Lines wrap at the control's width, at word boundaries
// or anywhere inside a word longer than a line.

#include "shell/controls/gapvector.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QHash>
#include <QString>
#include <QTextLine>

#include <memory>
#include <unordered_map>
#include <vector>

class QFontMetricsF;
class QTextLayout;

namespace ui {

class NoteEdit : public QAbstractScrollArea
{
    Q_OBJECT
    // The user property, as on Qt's text editors: item views and data
    // mappers read and write the note through it.
    Q_PROPERTY(QString plainText READ toPlainText WRITE setPlainText NOTIFY textChanged USER true)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)

public:
    explicit NoteEdit(QWidget *parent = nullptr);
    ~NoteEdit() override;

    // Replaces the text, empties the undo history, and shows the start. The
    // same text given again to an unchanged control leaves it as it is.
    void setPlainText(const QString &text);
    // The text as set, with the user's edits; never rewritten otherwise.
    QString toPlainText() const { return m_text; }

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    // Whether the text differs from the one last set: true after an edit,
    // false again once every edit is undone.
    bool isModified() const { return m_done != m_clean; }
    bool isUndoAvailable() const { return m_done > 0; }
    bool isRedoAvailable() const { return m_done < m_edits.size(); }

    qsizetype cursorPosition() const { return m_cursor; }
    // Moves the cursor, extending the selection from the anchor or not.
    void setCursorPosition(qsizetype position, bool select = false);
    QString selectedText() const;
    // The lines as wrapped at the control's width.
    qsizetype lineCount();

public slots:
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();
    // Replaces the selection with the text, as typing it would.
    void insertPlainText(const QString &text);

signals:
    void textChanged();
    void undoAvailable(bool available);
    void modificationChanged(bool modified);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void timerEvent(QTimerEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class NoteEditAccessible;

    struct Edit {
        qsizetype position = 0;
        QString removed;
        QString inserted;
        qsizetype cursorBefore = 0;
        qsizetype anchorBefore = 0;
        bool typing = false;
    };

    // Lines: where each wrapped line starts. A line ends where the next one
    // starts, less the line break that ends its paragraph, if any. A
    // paragraph not wrapped yet is a single entry, marked pending, that
    // counts as one line until it is wrapped.
    void ensureLines();
    // Wraps the pending paragraph of this entry, if any; returns how many
    // entries it added. The lines before it keep their numbers, and the
    // scroll bar keeps the line at the top.
    qsizetype wrapAt(qsizetype line) const;
    qsizetype wrapEntries(qsizetype first, qsizetype last) const;
    void startIdleWrap();
    void ready(qsizetype line) const
    {
        if (m_pending[size_t(line)])
            wrapAt(line);
    }
    // Wraps what is pending among the `count` lines before `line`; returns
    // the line's number afterwards.
    qsizetype readyBefore(qsizetype line, qsizetype count) const;
    void setScrollRange() const;
    // Where wrapped lines go as they are found. After an edit, the wrapping
    // stops at the first line past the edit that starts where an old line
    // did (moved by the edit): every later line is then the same.
    struct LineSink {
        std::vector<qsizetype> &out;
        const GapVector<qsizetype> *old = nullptr;
        qsizetype after = 0; // only lines past this can match
        qsizetype delta = 0; // how far the edit moved the old lines
        size_t matched = 0;  // the old line met, once stopped
        bool stopped = false;
        bool add(qsizetype start);
    };
    void wrapRange(qsizetype from, qsizetype to, LineSink &sink) const;
    bool wrapParagraph(qsizetype from, qsizetype to, LineSink &sink) const;
    qreal wordWidth(qsizetype from, qsizetype to) const;
    qreal charWidth(qsizetype at, int *length) const;
    // The line of a position, its paragraph wrapped.
    qsizetype lineOf(qsizetype position) const;
    qsizetype lineEnd(qsizetype line) const;
    // The line laid out; valid until the next call.
    const QTextLayout *layoutLine(qsizetype line) const;
    qreal wrapWidth() const;
    void updateScrollBars();
    void ensureCursorVisible() { ensurePositionVisible(m_cursor); }
    void ensurePositionVisible(qsizetype position);
    // Where the cursor stands at a position, in the viewport.
    QRectF positionRect(qsizetype position) const;

    // The text given is shared with whoever gave it (the record), and its
    // first edit would copy all of it under the keystroke: a control that
    // can be typed into makes its own copy ahead, once shown, and the first
    // edit takes it over.
    void prepareOwnCopy();
    void takeOwnCopy();

    // Editing.
    void replace(qsizetype from, qsizetype to, const QString &text, bool typing);
    void apply(qsizetype position, qsizetype removed, const QString &inserted);
    void afterEdit(bool undoWas, bool modifiedWas);
    qsizetype selectionStart() const { return qMin(m_cursor, m_anchor); }
    qsizetype selectionEnd() const { return qMax(m_cursor, m_anchor); }
    qsizetype nextPosition(qsizetype position, bool word) const;
    qsizetype previousPosition(qsizetype position, bool word) const;
    // The place of a point in the viewport: between the characters, as
    // a click puts the cursor, or on the character under it.
    qsizetype positionAt(const QPoint &point, QTextLine::CursorPosition at = QTextLine::CursorBetweenCharacters);
    qreal cursorX(qsizetype position);
    void moveTo(qsizetype position, bool select);
    void deleteBackward();
    void deleteForward();
    void restartBlink();
    void tellCursor(); // to assistive tools
    void measureFont();
    bool paragraphStartsAt(qsizetype position) const;
    qsizetype breakLengthBefore(qsizetype position) const;

    QString m_text;
    // The same characters as m_text in a buffer no one else holds, with room
    // to grow; null when there is none.
    QString m_ownCopy;
    // The wrapping is a cache filled as the lines are asked for.
    mutable GapVector<qsizetype> m_lines;
    mutable GapVector<char> m_pending; // by entry of m_lines
    bool m_linesValid = false;
    qreal m_linesWidth = -1;
    QBasicTimer m_idleWrap; // wraps what is pending while nothing else happens
    qsizetype m_idleFrom = 0;
    static constexpr int IdleDelay = 150; // ms
    mutable QHash<QString, qreal> m_wordWidths;
    struct CachedLayout {
        qsizetype end = 0;
        std::unique_ptr<QTextLayout> layout;
    };
    mutable std::unordered_map<qsizetype, CachedLayout> m_layouts; // by where the line starts
    mutable std::vector<float> m_charWidths; // by UTF-16 unit, negative until measured
    std::unique_ptr<QFontMetricsF> m_metrics;
    qreal m_lineHeight = 1;
    int m_margin = 4;
    qreal m_tabStop = 80;

    bool m_readOnly = false;
    qsizetype m_cursor = 0;
    qsizetype m_anchor = 0;
    qreal m_goalX = -1;
    bool m_cursorShown = false;
    bool m_selecting = false;
    QBasicTimer m_blink;

    std::vector<Edit> m_edits;
    size_t m_done = 0;
    size_t m_clean = 0; // Unreachable once an edit replaced the undone ones that led back to it
    static constexpr size_t Unreachable = size_t(-1);
};

} // namespace ui
