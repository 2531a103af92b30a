#pragma once
// The open base's captions as the window used to read them back; they now
// come from the session (BaseSession::caption).

#include <QString>
#include <QStringList>

class TForm1;

namespace basewindow {

// The caption of a field slot (1..24): the session's.
QString masterCaption(const TForm1 &form, int slot);
// The 24 captions in slot order.
QStringList masterCaptions(const TForm1 &form);

} // namespace basewindow
