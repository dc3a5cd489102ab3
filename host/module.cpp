#include "host/module.h"

#include "host/host_services.h"
#include "host/text.h"
#include "saving/scheduler.h"
#include "settings/settings.h"

LinkageRecord Linkage = {
    LinkageIdent, InitModule, DeinitModule, 0, 0, InterfaceVersionBuilt, 0,
};

ModuleStateRecord Module = {};

void ResetModule()
{
    Module = ModuleStateRecord();
    Linkage.InterfaceVersion = InterfaceVersionBuilt;
    ResetImportTable();
}

bool RootKnown()
{
    return Module.ConfigPath[0] != 0;
}

// The host's main window class: "FS" ... "MAIN", case-sensitive.
static bool IsHostClass(const char* name, uint32_t length)
{
    if (length < 4) return false;
    return name[0] == 'F' && name[1] == 'S' && name[length - 4] == 'M' &&
           name[length - 3] == 'A' && name[length - 2] == 'I' && name[length - 1] == 'N';
}

static HostGeneration GenerationFromTitle(const char* title)
{
    // " 2000" is tested before " 98" on purpose: a 2000 title may name 98 too.
    if (TextContains(title, " 2000")) return Gen2000;
    if (TextContains(title, " 98")) return Gen98;
    if (TextContains(title, " 2002")) return Gen2002;
    return Gen2004;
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
    char title[WindowTitleSize];
    ReadHostTitle(window, owner, title);
    Module.Generation = GenerationFromTitle(title);
    return false;
}

void DetectHost()
{
    uint32_t process = OsGetCurrentProcessId();
    OsEnumWindows(VisitWindow, &process);
    if (Module.Generation == Gen2004) {
        Linkage.InterfaceVersion = InterfaceVersion2004;
    } else if (Module.Generation != Gen2002) {
        Linkage.InterfaceVersion = 0;
    }
}

extern "C" int VH_STDCALL DllMain(OsModule instance, uint32_t reason, void* reserved)
{
    (void)reserved;
    Module.Instance = instance;
    if (reason == 1) DetectHost();
    return 1;
}

// Index of the last backslash in path, or -1.
static int LastBackslash(const char* path, uint32_t length)
{
    for (int i = static_cast<int>(length) - 1; i >= 0; i--) {
        if (path[i] == '\\') return i;
    }
    return -1;
}

void SettleRoot()
{
    Module.RootDir[0] = 0;
    Module.RootLen = 0;
    Module.ConfigPath[0] = 0;
    char path[ModulePathSize];
    uint32_t length = OsGetModuleFileName(Module.Instance, path, ModulePathSize);
    // A full buffer means Windows cut the path (and may not have ended it).
    if (length == 0 || length >= ModulePathSize) return;
    path[length] = 0;
    length = TextLength(path, length);
    int k = LastBackslash(path, length);
    uint32_t rootLen = k < 0 ? 0 : static_cast<uint32_t>(k) + 1;
    // Only the seven characters before the backslash are compared, so
    // X:\SIMMODULES\ gives X:\SIM with no backslash of its own.
    if (k >= 8 && TextEqualsNoCase(path + k - 7, "MODULES", 7)) rootLen = k - 7;
    path[rootLen] = 0;
    TextCopy(Module.RootDir, RootDirSize, path);
    Module.RootLen = rootLen;
    TextCopy(Module.ConfigPath, RootFilePathSize, Module.RootDir);
    TextAppend(Module.ConfigPath, RootFilePathSize, VH_CONFIG_NAME);
}

static void LoadShellFolderLib()
{
    uint32_t previous = OsSetErrorMode(0x8001);
    Module.ShellFolderLib = OsLoadLibrary(VH_SHELL_FOLDER_LIB);
    if (Module.ShellFolderLib == 0 && RootKnown()) {
        char path[RootFilePathSize];
        TextCopy(path, RootFilePathSize, Module.RootDir);
        TextAppend(path, RootFilePathSize, VH_SHELL_FOLDER_LIB);
        Module.ShellFolderLib = OsLoadLibrary(path);
    }
    OsSetErrorMode(previous);
    if (Module.ShellFolderLib != 0) {
        Module.GetFolderPath = reinterpret_cast<GetFolderPathFn>(
            OsGetProcAddress(Module.ShellFolderLib, "SHGetFolderPathA"));
    }
}

void VH_STDCALL InitModule()
{
    SettleRoot();
    LoadSettings(Module.ConfigPath);
    ForgetNextCheck();
    // A second start must not load the library twice and lose a handle.
    if (Module.ShellFolderLib == 0) LoadShellFolderLib();
    if (!Module.TickRegistered && RegisterTick(OnTick)) Module.TickRegistered = true;
}

void VH_STDCALL DeinitModule()
{
    if (Module.TickRegistered) {
        UnregisterTick(OnTick);
        Module.TickRegistered = false;
    }
    if (Module.ShellFolderLib != 0) {
        OsFreeLibrary(Module.ShellFolderLib);
        Module.ShellFolderLib = 0;
        Module.GetFolderPath = 0;
    }
}
