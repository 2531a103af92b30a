#pragma once
// Where the search page meets two windows of the record card: the record
// pop-up window (Form5) and the full-size picture window (Form4). Each
// window connects itself here when it is created; until it does, the search
// page fills nothing and shows nothing.

#include "search/searchsql.h"

#include <QColor>
#include <QString>
#include <QVector>
#include <functional>

namespace search {

struct WindowHooks {
    // Fills the pop-up with the rows (caption, value), sets its caption and
    // height, colours the value cells and makes it visible.
    std::function<void(const QString &caption, const QVector<PopupRow> &rows, int height, const QColor &cellColor)>
        showPopup;
    std::function<void()> hidePopup;
    // The query page's filling: caption column and values in one colour, no
    // frame, the window centred on the screen.
    std::function<void(const QString &caption, const QVector<PopupRow> &rows, const QColor &colour)> showQueryPopup;
    // Makes the full-size picture window visible (its picture is the one
    // the card's refresh gave it).
    std::function<void()> showPictureWindow;
};

WindowHooks &windowHooks();

} // namespace search
