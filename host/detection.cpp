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

// The generation whose token the title holds, tried in the table's rank
// order; the row without a token when the title holds none.
static HostGeneration GenerationFromTitle(const char* title)
{
    uint32_t untitled = Gen98;
    for (uint32_t rank = 0; rank < GenerationCount; rank++) {
        for (uint32_t generation = 0; generation < GenerationCount; generation++) {
            const GenerationRow& row = Generations[generation];
            if (row.TitleRank != rank) continue;
            if (row.TitleToken == 0)
                untitled = generation;
            else if (TextContains(title, row.TitleToken))
                return static_cast<HostGeneration>(generation);
        }
    }
    return static_cast<HostGeneration>(untitled);
}

// The detection tokens are ASCII, so a title read in UTF-16 keeps every
// token when each other character is taken as '?'.
static void NarrowTitle(const uint16_t* wide, char* title)
{
    uint32_t i = 0;
    for (; i < WindowTitleSize - 1 && wide[i] != 0; i++) {
        title[i] = wide[i] < 0x80 ? static_cast<char>(wide[i]) : '?';
    }
    title[i] = 0;
}

// The title Windows keeps for the window, read without a message. False
// where Windows has no such call (Windows 98).
static bool ReadStoredTitle(OsWindow window, char* title)
{
    OsModule user = OsGetModuleHandle("USER32.DLL");
    if (user == 0) return false;
    OsInternalGetWindowTextFn read = reinterpret_cast<OsInternalGetWindowTextFn>(
        OsGetProcAddress(user, "InternalGetWindowText"));
    if (read == 0) return false;
    uint16_t wide[WindowTitleSize];
    int got = read(window, wide, WindowTitleSize);
    if (got < 0) got = 0;
    if (got > WindowTitleSize - 1) got = WindowTitleSize - 1;
    wide[got] = 0;
    NarrowTitle(wide, title);
    return true;
}

// Detection runs inside the loader's notification. A window of another
// thread gets its title by a message to that thread, which may be busy, or
// waiting on the loader itself: so the module reads it without a message
// where it can, and otherwise waits a second at most. A title not read is
// taken as an empty one.
static void ReadHostTitle(OsWindow window, uint32_t owner, char* title)
{
    title[0] = 0;
    if (owner == OsGetCurrentThreadId()) {
        OsGetWindowText(window, title, WindowTitleSize);
    } else if (!ReadStoredTitle(window, title)) {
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
