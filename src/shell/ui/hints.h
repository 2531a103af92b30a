#pragma once
// The application's current hint: the long part of the hint of the control
// under the mouse pointer, followed application-wide and handed to the main
// window's hint handler whenever it changes.

#include <QString>

#include <functional>

class QWidget;

namespace shell {

// The current hint for a control under the pointer: the long part of its
// "hint", or of the nearest enclosing control's when its own is empty;
// empty when none has one.
QString currentHintFor(const QWidget *widget);

// Makes show the application's hint handler until window is destroyed.
// It runs once the pending events are handled after a mouse move, and only
// when the current hint has changed; a box opening over window clears it.
void installHintHandler(QWidget &window, const std::function<void(const QString &)> &show);

} // namespace shell
