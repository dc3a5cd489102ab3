#include "host/detection.h"

#include "host/module_state.h"
#include "platform/platform.h"
#include "text/text.h"

// Module-wide, not on the stack: a window thread that answers a timed-out
// WM_GETTEXT late may still write into the buffer it was given.
static char HostTitle[WindowTitleSize];

// The host's main window class: "FS" ... "MAIN", case-sensitive.
static bool IsHostClass(const char* name, uint32_t length)
{
    if (length < 4) return false;
    return name[0] == 'F' && name[1] == 'S' && name[length - 4] == 'M' && name[length - 3] == 'A' &&
           name[length - 2] == 'I' && name[length - 1] == 'N';
}

// The generation whose token the title holds, the tokens tried in
// TitleOrder; the last of that order, which has no token, when the title
// holds none.
static HostGeneration GenerationFromTitle(const char* title)
{
    for (uint32_t i = 0; i + 1 < GenerationCount; i++) {
        const char* token = Generations[TitleOrder[i]].TitleToken;
        if (token != 0 && TextContains(title, token)) return TitleOrder[i];
    }
    return TitleOrder[GenerationCount - 1];
}

// Detection runs inside the loader's notification. A window of another
// thread gets its title by a message to that thread, which may be busy, or
// waiting on the loader itself: so the module reads it without a message
// where it can, and otherwise waits a second at most. A title not read is
// taken as an empty one. The tokens are ASCII, so a title read without a
// message, whose other characters come as '?', keeps every token.
static void ReadHostTitle(OsWindow window, uint32_t owner, char* title)
{
    title[0] = 0;
    if (owner == OsGetCurrentThreadId()) {
        OsGetWindowText(window, title, WindowTitleSize);
    } else if (!OsGetStoredWindowText(window, title, WindowTitleSize)) {
        OsGetWindowTextTimeout(window, title, WindowTitleSize, TitleWaitMs);
    }
    title[WindowTitleSize - 1] = 0;
}

static bool VisitWindow(OsWindow window, void* context)
{
    uint32_t* process = static_cast<uint32_t*>(context);
    uint32_t windowProcess = 0;
    uint32_t owner = OsGetWindowThreadProcessId(window, &windowProcess);
    if (windowProcess != *process) return true;
    char name[ClassNameSize];
    int length = OsGetClassName(window, name, ClassNameSize);
    if (length <= 0) return true;
    name[ClassNameSize - 1] = 0;
    if (!IsHostClass(name, TextLength(name, ClassNameSize))) return true;
    ReadHostTitle(window, owner, HostTitle);
    Module.Generation = GenerationFromTitle(HostTitle);
    return false;
}

void DetectHost()
{
    uint32_t process = OsGetCurrentProcessId();
    OsEnumWindows(VisitWindow, &process);
}
