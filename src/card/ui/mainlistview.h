#pragma once
// The main list beside the pages: selecting a record, sorting by a column
// title, and the buttons at the left of the card's lines that choose the
// list's second column. The window holds it; what the rest of the window
// does when the user picks a record it learns through the signals.
//
// Object names -> members:
//   DBGrid1                           -> m_grid
//   BitBtn_02..BitBtn_24 (on _Fiche)  -> m_columnButtons, by table column

#include "bases/basesession.h"
#include "bases/fields.h"

#include <QObject>
#include <QPoint>
#include <QStringList>

#include <array>

class PageFrame;
class QPushButton;
class QTableView;
class QWidget;

class MainListView : public QObject
{
    Q_OBJECT
public:
    // Builds the list on parent (the window).
    MainListView(BaseSession &session, PageFrame &frame, QWidget *parent = nullptr);

    // Builds the second-column buttons on the card's page, each beside the
    // line of its field.
    void buildColumnButtons(QWidget *cardPage);
    // Ties the list to its handlers, and the list's current row and the
    // main list's current record to each other.
    void connectList();

    QTableView *grid() const { return m_grid; }
    // The button that shows a table column (2 to 24 but 5) as the second one.
    QPushButton *columnButton(int tableColumn) const;

    // A mouse button or a key released on the list; the position is in the
    // list's own coordinates.
    void onGridMouseUp(Qt::MouseButton button, const QPoint &pos);
    void onGridKeyUp(int key);
    void mainListTitleSort(int gridColumn);
    void ResetMainGridColumns();
    void chooseSecondColumn(int tableColumn);
    // The widths the name column and the second column take again after a
    // title sort or a choice of column: the name column's as the user last
    // left it by a click on the titles, the second one the rest.
    int nameColumnWidth() const { return m_nameWidth; }
    int secondColumnWidth() const { return m_secondWidth; }

public slots:
    // A field's button shows where the field has a caption (24 captions in
    // slot order); the name is always the first column.
    void showColumnButtons(const QStringList &captions);
    // The list's column titles follow the open base's captions.
    void showCaptions(const QStringList &captions, BaseSession::CaptionChange change);

signals:
    // A click on a row or a title sort made a record current: the card
    // shows it whole, with its first picture.
    void recordChosen();
    // The keys went to another record: the card follows, keeping its
    // choice of picture.
    void recordStepped();
    // The user moved in the list with the mouse or the keys: the editing
    // commands go back to browsing.
    void browsing();

private:
    friend class MainListEvents;
    void homeOrEnd(int key);

    void build(QWidget *window);

    BaseSession &m_session;
    PageFrame &m_frame;
    QTableView *m_grid = nullptr;
    // By table column (no button for 0, 1 and 5).
    std::array<QPushButton *, fields::TableFieldCount> m_columnButtons{};
    int m_nameWidth = 104;
    int m_secondWidth = 90;
};
