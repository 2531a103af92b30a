#pragma once
// Replacing the open base's content on the window: the installation on disk
// (bases/basereplace.h), then the base opened again and shown.

#include "bases/basereplace.h"

class TForm1;

namespace bases {

// Installs a new file for base n (installBase), opens the base again and
// shows it: captions, window caption, name box, base button hint, record
// count, empty search page. The page shown does not change. When the
// installation fails the base is opened as the failure left it and the
// error is thrown. Returns where the old file went.
QString installBaseFile(TForm1 &form, int base, const QString &newFile, const BaseIdentity &identity);

// Replaces the active base (CurrentBase) by what produce puts into a new
// file (fillNewBase), then installs it as installBaseFile does. produce
// should keep its progress display inside itself, so that the window is
// back before the new base is shown. Nothing of the old base changes unless
// the outcome is Replaced.
ReplaceResult replaceActiveBase(TForm1 &form, const std::function<bool(NewBaseFile &, BaseIdentity &)> &produce);

} // namespace bases
