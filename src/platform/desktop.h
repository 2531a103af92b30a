#pragma once
// Handing a file to the desktop, which opens it with the program its kind is
// associated with. Every such request goes through this seam, so that tests
// can record it instead of starting programs.

#include <QUrl>

namespace desktop {

class Opener
{
public:
    virtual ~Opener() = default;
    // True when the desktop took the file.
    virtual bool openUrl(const QUrl &url) = 0;
};

// The opener in use; the desktop's unless a test installed one.
Opener &current();
// Installs an opener (not owned); nullptr puts the desktop's back.
void install(Opener *opener);

} // namespace desktop
