#pragma once
// A click on a grid's cell as the mouse makes it, for the benchmarks that
// time the window.

#include <QApplication>
#include <QMouseEvent>
#include <QTableView>

namespace benchsupport {

// A click on a cell, and what it starts handled.
inline void clickRow(QTableView *grid, int row, int column)
{
    const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &e);
    }
    QApplication::processEvents();
}

} // namespace benchsupport
