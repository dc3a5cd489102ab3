#include "tests/standin/standin.h"

#include <shlobj.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

StandinHost Standin;

static const char* const StnFiles[] = {".STN", nullptr};
static const char* const FltFiles[] = {".FLT", ".WX", ".PSS", ".FMC", ".ABL", ".RCD", nullptr};

// clang-format off
const SimHostKind SimHosts[] = {
    {"98", "Microsoft Flight Simulator 98", 0,
     0x03, 16, 0x04, 6, 7, "PILOTS\\", StnFiles, StandinOnGround98, true},
    {"2000", "Microsoft Flight Simulator 2000", 0,
     0x2C, 19, 0x04, 6, 7, "PILOTS\\", FltFiles, StandinOnGround, true},
    {"2002", "Microsoft Flight Simulator 2002", 0x0800,
     0x2C, 14, 0x04, 6, 7, "FLIGHTS\\MYFLTS\\", FltFiles, StandinOnGround, false},
    {"2004", "Microsoft Flight Simulator 2004 - A Century of Flight", 0x0900,
     0x2C, 12, 0x01, 270, 271, nullptr, FltFiles, StandinOnGround, false},
};
// clang-format on
static_assert(sizeof SimHosts / sizeof SimHosts[0] == SimGenerationCount, "a row a generation");

static void AdvanceLocalTime(int64_t ms);

namespace {

HWND MainWindow = nullptr;

// The window thread, when the main window has one of its own.
HANDLE WindowThread = nullptr;
DWORD WindowThreadId = 0;
HANDLE WindowReady = nullptr;    // the window exists (or failed)
HANDLE WindowBusy = nullptr;     // the thread is now busy
HANDLE WindowRelease = nullptr;  // the thread may go on
const UINT BusyMessage = WM_APP + 1;
StandinGeneration WindowGeneration = Sim2004;

// With WatchStateReads, the module is given this copy of the state block,
// page-aligned, with its first page (which holds the hold word, the first
// word any look at the host's state reads) guarded for the tick.
unsigned char* GuardedState = nullptr;
volatile bool StateRead = false;

LONG CALLBACK SeeStateRead(EXCEPTION_POINTERS* info)
{
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    if (record->ExceptionCode != STATUS_GUARD_PAGE_VIOLATION || record->NumberParameters < 2) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    const unsigned char* at =
        reinterpret_cast<const unsigned char*>(record->ExceptionInformation[1]);
    if (GuardedState == nullptr || at < GuardedState || at >= GuardedState + 4096) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    // The guard is gone once it has fired; the read goes on.
    StateRead = true;
    return EXCEPTION_CONTINUE_EXECUTION;
}

unsigned char* WatchedStateBlock()
{
    if (GuardedState == nullptr) {
        GuardedState = static_cast<unsigned char*>(
            VirtualAlloc(nullptr, 2 * 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        AddVectoredExceptionHandler(1, SeeStateRead);
    }
    return GuardedState;
}

void GuardState(bool on)
{
    DWORD old = 0;
    VirtualProtect(GuardedState, 4096, on ? PAGE_READWRITE | PAGE_GUARD : PAGE_READWRITE, &old);
}

// A save whose pointers the host kept, to read after the tick returned.
const char* KeptTitle = nullptr;
const char* KeptDescription = nullptr;
size_t KeptCall = 0;

enum { TableSize = 272 };
void* Tables[4][TableSize];
const uint32_t TableIds[4] = {0x01, 0x03, 0x2C, 0x04};

DWORD WINAPI HostGetTickCount()
{
    return Standin.Tick;
}

void WINAPI HostGetLocalTime(SYSTEMTIME* time)
{
    *time = Standin.Time;
}

void Record(const char* name, uint32_t table, uint32_t entry, uint32_t kind,
            HostTickHandler handler, const char* title, const char* description)
{
    Standin.Calls.push_back({name, table, entry, kind, handler, title ? title : "",
                             description ? description : "", Standin.Tick});
}

// The host's own entries sit only where its generation serves them, so each
// records that place; every other entry is a trap (Unexpected).
void __stdcall Register(uint32_t kind, HostTickHandler handler)
{
    const SimHostKind& host = SimHosts[Standin.Generation];
    Record("register", host.TickTable, host.RegisterIndex, kind, handler, nullptr, nullptr);
    if (kind == 2) Standin.Handler = handler;
}

void __stdcall Unregister(uint32_t kind, HostTickHandler handler)
{
    const SimHostKind& host = SimHosts[Standin.Generation];
    Record("unregister", host.TickTable, host.UnregisterIndex, kind, handler, nullptr, nullptr);
    if (kind == 2 && Standin.Handler == handler) Standin.Handler = nullptr;
}

void WriteFlightFiles(const char* title)
{
    std::string folder = StandinFlightFolder();
    for (const std::string& ext : StandinExtensions()) {
        FILE* file = fopen((folder + title + ext).c_str(), "wb");
        if (file == nullptr) continue;
        if (!Standin.EmptyFlightFiles) fprintf(file, "%s%s\n", title, ext.c_str());
        fclose(file);
    }
}

// The host's message loop, run inside its save: the module's tick comes in.
void TickInsideSave(const char* title)
{
    uint32_t ms = Standin.TickInsideSaveMs;
    Standin.TickInsideSaveMs = 0;
    size_t save = Standin.Calls.size() - 1;
    Standin.Tick += ms;
    AdvanceLocalTime(ms);
    Record("inner tick", 0, 0, 0, nullptr, nullptr, nullptr);
    if (Standin.Handler != nullptr) Standin.Handler(0, 0);
    Standin.Calls[save].TitleAfterInnerTick.assign(title, strnlen(title, 1024));
}

void RecordDeletions()
{
    std::vector<std::string> now = ListFolder(StandinFlightFolder());
    for (const std::string& name : Standin.Listing) {
        if (!std::binary_search(now.begin(), now.end(), name)) {
            Record("deleted", 0, 0, 0, nullptr, name.c_str(), nullptr);
        }
    }
}

void __stdcall Save(const char* title, const char* description)
{
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    if (Standin.WatchFolder) RecordDeletions();
    const SimHostKind& host = SimHosts[Standin.Generation];
    Record("save", host.SaveTable, host.SaveIndex, 0, nullptr, title, description);
    Standin.Calls.back().Wrote = Standin.WriteFlightFiles;
    if (Standin.WriteFlightFiles) WriteFlightFiles(title);
    if (Standin.TickInsideSaveMs != 0) TickInsideSave(title);
    if (Standin.ReadTitleLater) {
        KeptTitle = title;
        KeptDescription = description;
        KeptCall = Standin.Calls.size() - 1;
    }
    if (Standin.WatchFolder) Standin.Listing = ListFolder(StandinFlightFolder());
    QueryPerformanceCounter(&end);
    Standin.SaveCounts += end.QuadPart - start.QuadPart;
}

void __stdcall Unexpected(uint32_t, uint32_t)
{
    Record("unexpected", 0, 0, 0, nullptr, nullptr, nullptr);
}

void** TableOf(uint32_t id)
{
    for (int t = 0; t < 4; t++) {
        if (TableIds[t] == id) return Tables[t];
    }
    return nullptr;
}

// Each generation serves its own entries; every other entry records a call
// that the module should not have made.
void Serve()
{
    for (auto& table : Tables) {
        for (void*& entry : table) entry = reinterpret_cast<void*>(Unexpected);
    }
    const SimHostKind& host = SimHosts[Standin.Generation];
    TableOf(host.SaveTable)[host.SaveIndex] = reinterpret_cast<void*>(Save);
    TableOf(host.TickTable)[host.RegisterIndex] = reinterpret_cast<void*>(Register);
    TableOf(host.TickTable)[host.UnregisterIndex] = reinterpret_cast<void*>(Unregister);
}

// The host's hold on the module's clock: its import table entries for the
// two kernel clock calls are pointed at the host's own clock.
bool PatchClock(HMODULE module)
{
    BYTE* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
    int patched = 0;
    for (; desc->Name != 0; desc++) {
        if (_stricmp(reinterpret_cast<char*>(base + desc->Name), "KERNEL32.dll") != 0) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + desc->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + desc->FirstThunk);
        for (; names->u1.AddressOfData != 0; names++, slots++) {
            if (IMAGE_SNAP_BY_ORDINAL32(names->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            const char* name = reinterpret_cast<const char*>(byName->Name);
            DWORD target = 0;
            if (strcmp(name, "GetTickCount") == 0)
                target = reinterpret_cast<DWORD>(HostGetTickCount);
            if (strcmp(name, "GetLocalTime") == 0)
                target = reinterpret_cast<DWORD>(HostGetLocalTime);
            if (target == 0) continue;
            DWORD old = 0;
            VirtualProtect(&slots->u1.Function, sizeof(DWORD), PAGE_READWRITE, &old);
            slots->u1.Function = target;
            VirtualProtect(&slots->u1.Function, sizeof(DWORD), old, &old);
            patched++;
        }
    }
    return patched == 2;
}

void FillImportTable()
{
    Serve();
    for (HostImportRow* row = Standin.Imports; row->Id != 0; row++) {
        row->Pointer = nullptr;
        for (int t = 0; t < 4; t++) {
            if (row->Id == TableIds[t] && Standin.FillTables[t]) row->Pointer = Tables[t];
        }
        if (row->Id == 0x02 && Standin.FillState) {
            row->Pointer = Standin.WatchStateReads ? WatchedStateBlock() : Standin.State;
        }
    }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcA(window, message, w, l);
}

}  // namespace

std::string StandinProgramFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    char* slash = strrchr(path, '\\');
    if (slash != nullptr) slash[1] = 0;
    return path;
}

// A name short enough for a root whose MODULES\Varnholt.dll is at the
// longest path Windows takes (Hostile.RootFolderPathNearTheLimit).
const char* const StandinMark = "standin-made.txt";
static const char MarkText[] =
    "This folder was made by the stand-in simulator of Varnholt's tests\r\n"
    "(standin.exe). The stand-in empties a folder only when it holds this\r\n"
    "file, which only the stand-in writes.\r\n";

// Each file and folder in folder but the mark, with its attributes.
static std::vector<std::pair<std::string, DWORD>> Contents(const std::string& folder)
{
    std::vector<std::pair<std::string, DWORD>> entries;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return entries;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != ".." && name != StandinMark)
            entries.push_back({name, found.dwFileAttributes});
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return entries;
}

// A file goes by its UTF-16 name, as the C runtime wrote the host's saves:
// under Wine, those may lie beyond MAX_PATH, which the ANSI calls refuse.
static void RemoveFile(const std::string& path)
{
    wchar_t wide[4 * MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, 4 * MAX_PATH) == 0) return;
    SetFileAttributesW(wide, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(wide);
}

static void RemoveEntry(const std::string& path, DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A link goes, and what it leads to stays.
        if (!RemoveDirectoryA(path.c_str())) RemoveFile(path);
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path + "\\");
    } else {
        RemoveFile(path);
    }
}

bool RemoveTree(const std::string& folder)
{
    for (const auto& entry : Contents(folder)) RemoveEntry(folder + entry.first, entry.second);
    // A stand-in's mark goes last, once nothing else is left, so that a
    // folder it could not empty stays known as its own.
    if (Contents(folder).empty()) RemoveFile(folder + StandinMark);
    std::string bare = folder.substr(0, folder.size() - 1);
    return RemoveDirectoryA(bare.c_str()) != 0 ||
           GetFileAttributesA(bare.c_str()) == INVALID_FILE_ATTRIBUTES;
}

static bool MakeFolders(const std::string& folder)
{
    for (size_t at = folder.find('\\', 3); at != std::string::npos;
         at = folder.find('\\', at + 1)) {
        std::string part = folder.substr(0, at);
        if (!CreateDirectoryA(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            return false;
        }
    }
    return true;
}

static bool Marked(const std::string& folder)
{
    return ReadFileText(folder + StandinMark) == MarkText;
}

bool StandinMayEmpty(const std::string& folder)
{
    return Marked(folder) || (Contents(folder).empty() && !FileExists(folder + StandinMark));
}

bool StandinMakeOwnFolder(const std::string& folder)
{
    if (!StandinMayEmpty(folder) || !MakeFolders(folder)) return false;
    // The mark comes first, so that a folder left half made or half emptied
    // is still known as the stand-in's own. What cannot go (a file another
    // program holds open) stays under it.
    FILE* mark = fopen((folder + StandinMark).c_str(), "wb");
    if (mark == nullptr) return false;
    bool written = fwrite(MarkText, 1, sizeof MarkText - 1, mark) == sizeof MarkText - 1;
    if (fclose(mark) != 0 || !written) return false;
    for (const auto& entry : Contents(folder)) RemoveEntry(folder + entry.first, entry.second);
    return true;
}

std::string StandinRefusal(const std::string& folder)
{
    return folder + " is not empty and was not made by the stand-in (it holds no " + StandinMark +
           "): nothing in it is touched";
}

bool StandinPrepareRoot(const std::string& root, const std::string& dll)
{
    Standin.Root = root;
    if (!StandinMayEmpty(root)) {
        fprintf(stderr, "stand-in: %s\n", StandinRefusal(root).c_str());
        return false;
    }
    if (!StandinMakeOwnFolder(root) || !MakeFolders(root + "MODULES\\")) return false;
    return CopyFileA(dll.c_str(), (root + "MODULES\\Varnholt.dll").c_str(), FALSE) != 0;
}

const char* StandinTitle(StandinGeneration generation)
{
    return SimHosts[generation].Title;
}

bool StandinOpenWindow(const char* className, const char* title)
{
    StandinCloseWindow();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    MainWindow = CreateWindowExA(0, className, title, WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr,
                                 nullptr, wc.hInstance, nullptr);
    return MainWindow != nullptr;
}

bool StandinOpenWindow(StandinGeneration generation)
{
    Standin.Generation = generation;
    return StandinOpenWindow("FS98MAIN", StandinTitle(generation));
}

static DWORD WINAPI RunWindowThread(void*)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "FS98MAIN";
    RegisterClassA(&wc);
    MainWindow = CreateWindowExA(0, "FS98MAIN", StandinTitle(WindowGeneration), WS_OVERLAPPEDWINDOW,
                                 0, 0, 64, 64, nullptr, nullptr, wc.hInstance, nullptr);
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists now
    SetEvent(WindowReady);
    if (MainWindow == nullptr) return 1;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == BusyMessage) {
            SetEvent(WindowBusy);
            WaitForSingleObject(WindowRelease, INFINITE);
            continue;
        }
        DispatchMessageA(&message);
    }
    DestroyWindow(MainWindow);
    return 0;
}

bool StandinOpenWindowOnThread(StandinGeneration generation)
{
    StandinCloseWindow();
    Standin.Generation = generation;
    WindowGeneration = generation;
    WindowReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    WindowBusy = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    WindowRelease = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    WindowThread = CreateThread(nullptr, 0, RunWindowThread, nullptr, 0, &WindowThreadId);
    if (WindowThread == nullptr) return false;
    WaitForSingleObject(WindowReady, INFINITE);
    return MainWindow != nullptr;
}

bool StandinBusyWindowThread()
{
    if (WindowThread == nullptr) return false;
    ResetEvent(WindowRelease);
    ResetEvent(WindowBusy);
    if (!PostThreadMessageA(WindowThreadId, BusyMessage, 0, 0)) return false;
    return WaitForSingleObject(WindowBusy, 10000) == WAIT_OBJECT_0;
}

void StandinReleaseWindowThread()
{
    if (WindowRelease != nullptr) SetEvent(WindowRelease);
}

void StandinCloseWindow()
{
    if (WindowThread != nullptr) {
        StandinReleaseWindowThread();
        PostThreadMessageA(WindowThreadId, WM_QUIT, 0, 0);
        WaitForSingleObject(WindowThread, INFINITE);
        CloseHandle(WindowThread);
        for (HANDLE* event : {&WindowReady, &WindowBusy, &WindowRelease}) {
            CloseHandle(*event);
            *event = nullptr;
        }
        WindowThread = nullptr;
        MainWindow = nullptr;
        return;
    }
    if (MainWindow != nullptr) DestroyWindow(MainWindow);
    MainWindow = nullptr;
}

bool StandinLoad()
{
    Standin.Calls.clear();
    Standin.Handler = nullptr;
    Standin.Module = LoadLibraryA((Standin.Root + "MODULES\\Varnholt.dll").c_str());
    if (Standin.Module == nullptr) return false;
    Standin.Linkage = reinterpret_cast<HostLinkage*>(GetProcAddress(Standin.Module, "Linkage"));
    Standin.Imports =
        reinterpret_cast<HostImportRow*>(GetProcAddress(Standin.Module, "ImportTable"));
    if (Standin.Linkage == nullptr || Standin.Imports == nullptr) return false;
    Standin.ClockPatched = Standin.PatchClockOnLoad && PatchClock(Standin.Module);
    FillImportTable();
    if (Standin.WatchFolder) Standin.Listing = ListFolder(StandinFlightFolder());
    return true;
}

static DWORD WINAPI RunLoad(void* result)
{
    *static_cast<bool*>(result) = StandinLoad();
    return 0;
}

bool StandinLoadWithin(uint32_t waitMs, bool* hung)
{
    static bool loaded;
    loaded = false;
    *hung = false;
    HANDLE thread = CreateThread(nullptr, 0, RunLoad, &loaded, 0, nullptr);
    if (thread == nullptr) return false;
    if (WaitForSingleObject(thread, waitMs) != WAIT_OBJECT_0) {
        // Let the window thread answer, so that the load can finish and the
        // test end instead of hanging with it.
        *hung = true;
        StandinReleaseWindowThread();
        WaitForSingleObject(thread, INFINITE);
    }
    CloseHandle(thread);
    return loaded && !*hung;
}

void StandinInit()
{
    Standin.Linkage->InitEntry();
}

// The host's wall clock runs with its tick counter.
static void AdvanceLocalTime(int64_t ms)
{
    FILETIME file;
    SystemTimeToFileTime(&Standin.Time, &file);
    ULARGE_INTEGER value;
    value.LowPart = file.dwLowDateTime;
    value.HighPart = file.dwHighDateTime;
    value.QuadPart += static_cast<ULONGLONG>(ms * 10000);
    file.dwLowDateTime = value.LowPart;
    file.dwHighDateTime = value.HighPart;
    FileTimeToSystemTime(&file, &Standin.Time);
}

// What the module's own stack held is gone once its handler has returned:
// the host's next calls write over it.
__attribute__((noinline)) static void UseTheStack()
{
    volatile char scratch[16384];
    for (size_t i = 0; i < sizeof scratch; i++) scratch[i] = '#';
}

static void ReadKeptPointers()
{
    if (KeptTitle == nullptr) return;
    UseTheStack();
    StandinCall& call = Standin.Calls[KeptCall];
    call.TitleAfterReturn.assign(KeptTitle, strnlen(KeptTitle, 1024));
    call.DescriptionAfterReturn.assign(KeptDescription, strnlen(KeptDescription, 1024));
    KeptTitle = nullptr;
    KeptDescription = nullptr;
}

bool StandinTick(uint32_t ms)
{
    Standin.Tick += ms;
    AdvanceLocalTime(ms);
    if (Standin.Handler == nullptr) return false;
    bool watch = Standin.WatchStateReads && GuardedState != nullptr;
    if (watch) {
        memcpy(GuardedState, Standin.State, StandinStateSize);
        StateRead = false;
        GuardState(true);
    }
    size_t before = Standin.Calls.size();
    Standin.Handler(0, 0);
    if (watch) {
        GuardState(false);
        // The module looks at the state before it saves.
        if (StateRead) {
            Standin.Calls.insert(Standin.Calls.begin() + before,
                                 StandinCall{"state", 0, 0, 0, nullptr, "", "", Standin.Tick});
            if (KeptTitle != nullptr && KeptCall >= before) KeptCall++;
        }
    }
    ReadKeptPointers();
    return true;
}

void StandinStepLocalTimeBack(uint32_t ms)
{
    AdvanceLocalTime(-static_cast<int64_t>(ms));
}

void StandinDeinit()
{
    Standin.Linkage->DeinitEntry();
}

void StandinUnload()
{
    if (Standin.Module != nullptr) FreeLibrary(Standin.Module);
    Standin.Module = nullptr;
    Standin.Linkage = nullptr;
    Standin.Imports = nullptr;
    Standin.Handler = nullptr;
}

static std::string DocumentsFlightFolder()
{
    char documents[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, 0, documents) != S_OK) return "";
    std::string sub = "Flight Simulator Files";
    HMODULE language = LoadLibraryA((Standin.Root + "language.dll").c_str());
    if (language != nullptr) {
        char text[128] = {};
        if (LoadStringA(language, 0x9000, text, sizeof text) > 0) sub = text;
        FreeLibrary(language);
    }
    return std::string(documents) + "\\" + sub + "\\";
}

std::string StandinFlightFolder()
{
    const SimHostKind& host = SimHosts[Standin.Generation];
    std::string folder =
        host.FolderBelowRoot ? Standin.Root + host.FolderBelowRoot : DocumentsFlightFolder();
    if (!folder.empty()) MakeFolders(folder);
    return folder;
}

std::vector<std::string> StandinExtensions()
{
    std::vector<std::string> extensions;
    for (const char* const* ext = SimHosts[Standin.Generation].Extensions; *ext; ext++) {
        extensions.push_back(*ext);
    }
    return extensions;
}

void StandinSetWord16(uint32_t offset, uint16_t value)
{
    memcpy(Standin.State + offset, &value, sizeof value);
}

void StandinSetWord32(uint32_t offset, uint32_t value)
{
    memcpy(Standin.State + offset, &value, sizeof value);
}

std::vector<StandinCall> StandinCalls(const std::string& name)
{
    std::vector<StandinCall> out;
    for (const StandinCall& call : Standin.Calls) {
        if (call.Name == name) out.push_back(call);
    }
    return out;
}

std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFileText(const std::string& path)
{
    std::string text;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    fclose(file);
    return text;
}

bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The test programs and the stand-in run on Windows XP too (the Windows
// test kit), whose kernel32 has no GetTickCount64; the toolchain's threads
// library imports it for its timeouts, and a missing import stops a program
// before it starts. The import is served here instead: Windows' own where it
// has one, else the 32-bit count, which wraps only after 49 days.
static ULONGLONG WINAPI TickCount64()
{
    typedef ULONGLONG(WINAPI * TickCount64Call)();
    auto own = reinterpret_cast<TickCount64Call>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount64")));
    return own != nullptr ? own() : GetTickCount();
}
extern "C" __attribute__((used)) void* const TickCount64Import __asm__("__imp__GetTickCount64@0") =
    reinterpret_cast<void*>(&TickCount64);

// Wine opens its desktop window in a process of its own, which the first
// program that needs a window starts, handing it that program's error
// output; the process keeps it for the whole Wine session. When that output
// is a file, as the test kit's run-tests.cmd makes it, the file stays open,
// and the next program to read it meets a sharing violation. So the desktop
// is asked for here, before any window and with no error output to hand
// on. Windows' desktop is there before any program runs: this only reads
// its handle.
[[maybe_unused]] static const bool DesktopFirst = [] {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, nullptr);
    GetDesktopWindow();
    SetStdHandle(STD_ERROR_HANDLE, error);
    return true;
}();
