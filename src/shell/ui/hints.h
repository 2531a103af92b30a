#pragma once
// The application's current hint: the long part of the hint of the control
// under the mouse pointer, followed application-wide and handed to the main
// window's hint handler whenever it changes.

#include <QString>

class QWidget;
class TForm1;

namespace shell {

// The current hint for a control under the pointer: the long part of its
// "hint", or of the nearest enclosing control's when its own is empty;
// empty when none has one.
QString currentHintFor(const QWidget *widget);

// Makes form.ShowApplicationHint the application's hint handler until the
// form is destroyed. It runs once the pending events are handled after a
// mouse move, and only when the current hint has changed.
void installHintHandler(TForm1 &form);

} // namespace shell
