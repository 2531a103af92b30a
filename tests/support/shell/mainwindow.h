#pragma once
// The tests reach the main window by this name; the window itself lives with
// the other widget code of the shell.

#include "shell/ui/mainwindow.h"
