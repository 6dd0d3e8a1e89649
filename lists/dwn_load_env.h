#pragma once

// What a download-list window is given: what every window is given (the
// shared objects, the main form and the tool windows), and the windows of
// its owner, among which it takes its number.

#include "dialogs/window_tools.h"
#include "lists/dwn_load_windows.h"

struct TDwnLoadShared : TWindowTools {
    TDwnLoadWindows* Windows = nullptr;
};
