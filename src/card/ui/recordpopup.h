#pragma once
// The record pop-up window: one record as a two-column table, caption on the
// left, value on the right, above the main window. The search and query
// pages fill it; a double click hides it.
//
// Object names -> members:
//   Form5                             -> the window itself
//   SG3                               -> m_rows (rowGrid())

#include "search/searchsql.h"

#include <QColor>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QWidget>

class QTableWidget;

class RecordPopup : public QWidget
{
    Q_OBJECT
public:
    explicit RecordPopup(QWidget *parent = nullptr);
    ~RecordPopup() override;

    QTableWidget *rowGrid() const { return m_rows; }

    // The window's look, chosen by each filler: the colour of the caption
    // column and of the value cells, and a frame with a caption bar (tool
    // window) or none.
    void setColours(const QColor &captionColumn, const QColor &values);
    void setToolFrame(bool toolWindow);

    // Writes one row per field slot whose caption is not empty: the caption
    // and the value, both given for the 24 slots in slot order. Hidden
    // fields leave no gap. Sets the grid's row count and the window's
    // height (17 pixels a row inside the frame), then tells rowsFilled.
    // Returns the rows. Ctrl+C copies a value whole: a value given only as
    // far as a tooltip shows it is read whole from its cell among wholes
    // (in the values' order; none for a value given whole).
    int fillRows(const QStringList &captions, const QStringList &values,
                 const QList<QPersistentModelIndex> &wholes = {});

    // The whole filling: caption, look, rows, height, then shown.
    void showRecord(const QString &title, const QStringList &captions, const QStringList &values,
                    const QColor &captionColumn, const QColor &valueCells, bool toolWindow,
                    const QList<QPersistentModelIndex> &wholes = {});

    // The search page's filling: the caption column in its own colour,
    // the value cells in valueCells, a tool window with a title bar.
    void showSearchRecord(const QString &title, const QVector<search::PopupRow> &rows, const QColor &valueCells);
    // The query page's filling: both columns in one colour, no frame, the
    // window centred on the screen.
    void showQueryRecord(const QString &title, const QVector<search::PopupRow> &rows, const QColor &colour);

    // The height of one row and the window's height for n rows.
    static constexpr int RowHeight = 17;
    int heightForRows(int rows) const;

signals:
    // The rows the window now shows (the program keeps the count).
    void rowsFilled(int rows);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Escape hides the window, as a double click does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTableWidget *m_rows = nullptr;
    QColor m_captionColour{Qt::cyan};
    QColor m_valueColour;
};
