// Which generation of the host the module runs in, from the host's main
// window in this process.
#pragma once

#include <stdint.h>

enum {
    ClassNameSize = 256,    // window class names are read up to 255 characters
    WindowTitleSize = 255,  // titles up to 254 characters
    TitleWaitMs = 1000,     // the longest wait for another thread's window title
};

// Finds the host's main window in this process and settles Module.Generation
// from its title; with no such window it stays Gen98. Runs inside the
// loader's notification.
void DetectHost();
