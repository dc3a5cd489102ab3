#include "tests/standin/standin.h"

#include <shlobj.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <set>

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
static std::string FlightFolderPath();
static bool MakeFolders(const std::string& folder);

// The files StandinHoldOpen holds.
static std::vector<HANDLE> Held;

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
void* Tables[SimTableCount][TableSize];
const uint32_t TableIds[SimTableCount] = {0x01, 0x03, 0x2C, 0x04};

DWORD WINAPI HostGetTickCount()
{
    return Standin.Tick;
}

void WINAPI HostGetLocalTime(SYSTEMTIME* time)
{
    *time = Standin.Time;
}

// The host's records, kept whole while two threads tick (StandinTickOnTwoThreads).
struct HostLock {
    CRITICAL_SECTION Section;
    HostLock() { InitializeCriticalSection(&Section); }
};
HostLock Lock;

struct Locked {
    Locked() { EnterCriticalSection(&Lock.Section); }
    ~Locked() { LeaveCriticalSection(&Lock.Section); }
};

// Returns the call's place in Standin.Calls.
size_t Record(const char* name, uint32_t table, uint32_t entry, uint32_t kind,
              HostTickHandler handler, const char* title, const char* description)
{
    Locked locked;
    Standin.Calls.push_back({name, table, entry, kind, handler, title ? title : "",
                             description ? description : "", Standin.Tick});
    return Standin.Calls.size() - 1;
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

// What one save of the host writes, as the host was when it was asked.
struct SaveShape {
    std::string Folder;
    bool InFlightFolder;
    std::string Title;
    bool Empty;
    uint32_t FlightBytes;
    StandinCut MainCut;
    StandinCut CompanionCut;
    std::string CutCompanion;
    std::string DropsCompanion;
    uint32_t CompanionPadding;  // bytes of CompanionJitter this save adds
    uint32_t FilesWritten;      // before the host's process is killed; all: ~0
};

// Up to CompanionJitter bytes, and not the same from one save to the next.
uint32_t CompanionPadding()
{
    if (Standin.CompanionJitter == 0) return 0;
    return (Standin.Writes * 7u + static_cast<uint32_t>(Standin.Calls.size()) * 3u) %
           (Standin.CompanionJitter + 1);
}

SaveShape ShapeOfSave(const char* title, const std::string& folder)
{
    std::vector<std::string> extensions = StandinExtensions();
    std::string companion = Standin.CutCompanion;
    if (companion.empty() && extensions.size() > 1) companion = extensions[1];
    return {folder,
            Standin.SavesLandIn.empty(),
            title,
            Standin.EmptyFlightFiles,
            Standin.FlightBytes,
            Standin.MainCut,
            Standin.CompanionCut,
            companion,
            Standin.DropsCompanion,
            CompanionPadding(),
            ~0u};
}

// A save's writes that have not landed yet: WriteLateMs, or WriteInNextSave
// (Due unused).
struct PendingWrite {
    SaveShape Shape;
    bool InNextSave;
    uint32_t Due;
};
std::vector<PendingWrite> Pending;

std::string WholeText(const SaveShape& save, const std::string& ext, bool main)
{
    std::string text = save.Title + ext + "\n";
    if (main && text.size() < save.FlightBytes) text.resize(save.FlightBytes, '.');
    if (!main) text.append(save.CompanionPadding, '.');
    return text;
}

uint64_t FileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// On a disk of limited room, the file written over at path gives its bytes
// back, and text is cut to the room there is.
void TakeRoom(const std::string& path, std::string* text)
{
    Locked locked;
    if (!Standin.DiskLimited) return;
    Standin.DiskFreeBytes += FileSize(path);
    if (text->size() > Standin.DiskFreeBytes) text->resize(Standin.DiskFreeBytes);
    Standin.DiskFreeBytes -= text->size();
}

// False when the file is left short of its whole text, or not written.
bool WriteOneFile(const std::string& path, std::string text, StandinCut cut)
{
    if (cut == CutMissing) return false;
    // Windows refuses to write over a read-only file (Wine run as root might
    // not): the host's save of it fails.
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        return false;
    }
    size_t whole = text.size();
    if (cut == CutToFewBytes) text.resize(4);
    if (cut == CutToThreeQuarters) text.resize(whole * 3 / 4);
    if (cut == CutToEmpty) text.clear();
    TakeRoom(path, &text);
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    written = fclose(file) == 0 && written;
    return written && text.size() == whole;
}

void WriteFlightFiles(const SaveShape& save)
{
    MakeFolders(save.Folder);
    bool whole = true;
    std::vector<std::string> files;
    uint32_t written = 0;
    for (const std::string& ext : StandinExtensions()) {
        if (ext == save.DropsCompanion) continue;
        files.push_back(save.Title + ext);
        if (written++ >= save.FilesWritten) {
            whole = false;
            continue;
        }
        bool main = ext == StandinExtensions()[0];
        StandinCut cut = main                       ? save.MainCut
                         : ext == save.CutCompanion ? save.CompanionCut
                                                    : CutNone;
        if (save.Empty) cut = CutToEmpty;
        whole =
            WriteOneFile(save.Folder + save.Title + ext, WholeText(save, ext, main), cut) && whole;
    }
    {
        Locked locked;
        StandinWritten& written = Standin.Written[save.Title];
        written.Whole = whole && save.InFlightFolder;
        written.Order = ++Standin.Writes;
        written.Folder = save.Folder;
        written.Files = files;
    }
    if (Standin.AfterFilesWritten) Standin.AfterFilesWritten(save.Folder, save.Title);
}

// The late writes that are due: at a tick, those whose time has come; at a
// save call, those waiting for it.
void LandPendingWrites(bool atSave)
{
    std::vector<SaveShape> due;
    {
        Locked locked;
        for (size_t i = 0; i < Pending.size();) {
            const PendingWrite& write = Pending[i];
            bool now = write.InNextSave
                           ? atSave
                           : !atSave && static_cast<int32_t>(Standin.Tick - write.Due) >= 0;
            if (!now) {
                i++;
                continue;
            }
            due.push_back(write.Shape);
            Pending.erase(Pending.begin() + i);
        }
    }
    for (const SaveShape& save : due) WriteFlightFiles(save);
}

// The save's files now, or queued as the host queues them.
void WriteOrQueue(const char* title, const std::string& folder)
{
    SaveShape save = ShapeOfSave(title, folder);
    if (Standin.WriteLateMs == 0 && !Standin.WriteInNextSave) {
        WriteFlightFiles(save);
        return;
    }
    Locked locked;
    Pending.push_back({save, Standin.WriteInNextSave, Standin.Tick + Standin.WriteLateMs});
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

// The paths the module deleted since the flight folder was last listed, in
// capitals: Windows takes a name in any case for the same file.
std::set<std::string> ModuleDeleted;
// The flight folder as listed at the load, worked out once: in 2004 it takes
// a look into the language library.
std::string WatchedFolder;

std::string Capitals(std::string path)
{
    CharUpperBuffA(&path[0], static_cast<DWORD>(path.size()));
    return path;
}

// A deletion the module made through Windows, recorded as it returns; the
// record is the file's name, and its whole path as the module gave it.
void NoteModuleDeletion(const char* path, bool deleted)
{
    if (!Standin.WatchFolder || path == nullptr || !deleted) return;
    const char* name = strrchr(path, '\\');
    Record("deleted", 0, 0, 0, nullptr, name != nullptr ? name + 1 : path, path);
    Locked locked;
    ModuleDeleted.insert(Capitals(path));
}

// The host's tick, while StandinTick is in the module's handler: where a save
// left by a long jump lands (__builtin_setjmp's five words).
void* TickJump[5];
bool TickJumpArmed = false;

// Out of line, so that no frame with anything to clean up is left behind.
__attribute__((noinline)) void LeaveSaveByLongJump()
{
    Standin.LongJumpFromSave = false;
    TickJumpArmed = false;
    __builtin_longjmp(TickJump, 1);
}

// The other program that keeps the disk full takes what the module's
// deletions gave back: the save of title finds FillingLeaves bytes of room,
// its own files' there already counted (a save written in place gives them
// back as it writes).
void FillTheDisk(const std::string& folder, const char* title)
{
    Locked locked;
    if (!Standin.DiskLimited || !Standin.DiskFilling) return;
    uint64_t own = 0;
    for (const std::string& ext : StandinExtensions()) own += FileSize(folder + title + ext);
    uint64_t room = Standin.FillingLeaves > own ? Standin.FillingLeaves - own : 0;
    if (Standin.DiskFreeBytes > room) Standin.DiskFreeBytes = room;
}

// The files a save writes before its host is killed at kill; ~0: all.
uint32_t FilesBeforeKill(StandinKill kill)
{
    uint32_t companions = static_cast<uint32_t>(StandinExtensions().size()) - 1;
    if (kill == KillBeforeWriting) return 0;
    if (kill == KillAfterMain) return 1;
    if (kill == KillAfterSomeCompanions) return 1 + (companions + 1) / 2;
    return ~0u;
}

// The host's process dies inside its save: what it wrote stays, and nothing
// after it runs, of the host or of the module.
__attribute__((noinline)) void KilledInSave(const char* title, const std::string& folder,
                                            StandinKill kill)
{
    Standin.KillInNextSave = KillNone;
    SaveShape save = ShapeOfSave(title, folder);
    save.FilesWritten = FilesBeforeKill(kill);
    if (save.FilesWritten != 0) WriteFlightFiles(save);
    Record("killed", 0, 0, 0, nullptr, title, nullptr);
    // No tick reaches a module whose process is gone.
    Standin.Handler = nullptr;
    TickJumpArmed = false;
    __builtin_longjmp(TickJump, 1);
}

void __stdcall Save(const char* title, const char* description)
{
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    if (Standin.WatchFolder) StandinNoteRemovals();
    bool wholeThere = StandinWholeOnDisk(title);
    LandPendingWrites(true);
    const SimHostKind& host = SimHosts[Standin.Generation];
    size_t call = Record("save", host.SaveTable, host.SaveIndex, 0, nullptr, title, description);
    Standin.Calls[call].WholeThere = wholeThere;
    // The host makes its folder only when it writes there.
    std::string folder = Standin.SavesLandIn.empty() ? FlightFolderPath() : Standin.SavesLandIn;
    FillTheDisk(folder, title);
    bool mainThere = FileExists(folder + title + StandinExtensions()[0]);
    bool writes = Standin.WriteFlightFiles;
    if (Standin.KillInNextSave != KillNone && TickJumpArmed &&
        std::string(title).rfind(Standin.KillSavesOf, 0) == 0) {
        Standin.Calls[call].Wrote = writes;
        Standin.Calls[call].MainThere = mainThere;
        KilledInSave(title, folder, Standin.KillInNextSave);
    }
    if (writes) WriteOrQueue(title, folder);
    {
        Locked locked;
        Standin.Calls[call].Wrote = writes;
        Standin.Calls[call].MainThere = mainThere;
        Standin.Calls[call].TitleAtEnd.assign(title, strnlen(title, 1024));
    }
    if (Standin.TickInsideSaveMs != 0) TickInsideSave(title);
    if (Standin.ReadTitleLater) {
        KeptTitle = title;
        KeptDescription = description;
        KeptCall = call;
    }
    if (Standin.WatchFolder) Standin.Listing = ListFolder(WatchedFolder);
    QueryPerformanceCounter(&end);
    Standin.SaveCounts += end.QuadPart - start.QuadPart;
    if (Standin.LongJumpFromSave && TickJumpArmed) LeaveSaveByLongJump();
}

void __stdcall Unexpected(uint32_t, uint32_t)
{
    Record("unexpected", 0, 0, 0, nullptr, nullptr, nullptr);
}

void** TableOf(uint32_t id)
{
    for (int t = 0; t < SimTableCount; t++) {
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
    // A generation's row past the tables would write over the stand-in's
    // own memory and pass or fail by chance.
    if (TableOf(host.SaveTable) == nullptr || TableOf(host.TickTable) == nullptr ||
        host.SaveIndex >= TableSize || host.RegisterIndex >= TableSize ||
        host.UnregisterIndex >= TableSize) {
        fprintf(stderr, "standin: the %s host's entries are not within its tables\n", host.Name);
        abort();
    }
    TableOf(host.SaveTable)[host.SaveIndex] = reinterpret_cast<void*>(Save);
    TableOf(host.TickTable)[host.RegisterIndex] = reinterpret_cast<void*>(Register);
    TableOf(host.TickTable)[host.UnregisterIndex] = reinterpret_cast<void*>(Unregister);
}

// The module's lookups in the flight folder, each FindFirstFileA's pattern
// kept by its handle for the FindNextFileA calls that go on with it.
std::map<HANDLE, std::string> LookupPatterns;

bool LookupFails(const std::string& pattern, uint32_t* countdown)
{
    Locked locked;
    if (!Standin.FailLookupsOf.empty() &&
        pattern.find(Standin.FailLookupsOf) == std::string::npos) {
        return false;
    }
    if (!Standin.LookupsFail && *countdown == 0) return false;
    if (!Standin.LookupsFail) --*countdown;
    Standin.LookupsFailed++;
    return true;
}

// Without a fault set, a lookup goes straight to Windows, so that what a
// benchmark times of the module's saves is Windows' work, not the host's.
bool LookupFaultsSet()
{
    return Standin.LookupsFail || Standin.FailFirstLookups != 0 || Standin.FailNextLookups != 0;
}

HANDLE WINAPI HostFindFirstFileA(const char* pattern, WIN32_FIND_DATAA* found)
{
    InterlockedIncrement(reinterpret_cast<volatile LONG*>(&Standin.FirstLookups));
    if (!LookupFaultsSet()) return FindFirstFileA(pattern, found);
    if (LookupFails(pattern, &Standin.FailFirstLookups)) {
        SetLastError(Standin.LookupError);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE find = FindFirstFileA(pattern, found);
    DWORD error = GetLastError();
    if (find != INVALID_HANDLE_VALUE) {
        Locked locked;
        LookupPatterns[find] = pattern;
    }
    SetLastError(error);
    return find;
}

BOOL WINAPI HostFindNextFileA(HANDLE find, WIN32_FIND_DATAA* found)
{
    if (!LookupFaultsSet()) return FindNextFileA(find, found);
    std::string pattern;
    {
        Locked locked;
        pattern = LookupPatterns[find];
    }
    if (LookupFails(pattern, &Standin.FailNextLookups)) {
        SetLastError(Standin.LookupError);
        return FALSE;
    }
    return FindNextFileA(find, found);
}

void NoteFreeSpaceAsk(const char* path)
{
    Locked locked;
    Standin.FreeSpaceAsks++;
    Standin.FreeSpaceAskedOf = path != nullptr ? path : "";
}

// What the volume answers the module: VolumeFails, VolumeAsWindows (the
// real volume's answer), or VolumeGives with the bytes free in *bytes.
enum VolumeAnswer { VolumeFails, VolumeAsWindows, VolumeGives };

VolumeAnswer AnswerOfVolume(uint64_t* bytes)
{
    Locked locked;
    if (!Standin.VolumeAnswers) return VolumeFails;
    if (Standin.DiskLimited) {
        if (Standin.FreeAnswer == FreeAnswerNone) return VolumeFails;
        *bytes = Standin.FreeAnswer == FreeAnswerWrong ? 1ull << 30 : Standin.DiskFreeBytes;
        return VolumeGives;
    }
    if (!Standin.FreeSpaceSet) return VolumeAsWindows;
    *bytes = Standin.FreeBytes;
    return VolumeGives;
}

BOOL WINAPI HostFreeSpaceEx(const char* folder, ULARGE_INTEGER* available, ULARGE_INTEGER* total,
                            ULARGE_INTEGER* free)
{
    NoteFreeSpaceAsk(folder);
    uint64_t bytes = 0;
    VolumeAnswer answer = AnswerOfVolume(&bytes);
    if (answer == VolumeFails) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    if (answer == VolumeAsWindows) return GetDiskFreeSpaceExA(folder, available, total, free);
    if (available != nullptr) available->QuadPart = bytes;
    if (total != nullptr) total->QuadPart = bytes + (1ull << 30);
    if (free != nullptr) free->QuadPart = bytes;
    return TRUE;
}

// As Windows 95 answers: 512-byte sectors, eight a cluster, counts that
// stop at 2 GB.
BOOL WINAPI HostFreeSpace(const char* root, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                          DWORD* freeClusters, DWORD* clusters)
{
    NoteFreeSpaceAsk(root);
    uint64_t bytes = 0;
    VolumeAnswer answer = AnswerOfVolume(&bytes);
    if (answer == VolumeFails) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    if (answer == VolumeAsWindows) {
        return GetDiskFreeSpaceA(root, sectorsPerCluster, bytesPerSector, freeClusters, clusters);
    }
    uint64_t free = bytes / 4096;
    *sectorsPerCluster = 8;
    *bytesPerSector = 512;
    *freeClusters = free > 0x7FFFF ? 0x7FFFF : static_cast<DWORD>(free);
    *clusters = 0x7FFFF;
    return TRUE;
}

bool HoldsNoCase(const std::string& text, const std::string& part)
{
    std::string a = text, b = part;
    for (char& c : a) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    for (char& c : b) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return a.find(b) != std::string::npos;
}

// The refusal Windows gives the module's deletion of path; 0: none.
DWORD RefusalOf(const std::string& path)
{
    Locked locked;
    for (StandinDeletionRefusal& refusal : Standin.Refusals) {
        if (!HoldsNoCase(path, refusal.Of)) continue;
        if (refusal.Times != 0 && refusal.Refused >= refusal.Times) continue;
        refusal.Refused++;
        return refusal.Error;
    }
    return 0;
}

BOOL WINAPI HostDeleteFileA(const char* path)
{
    {
        Locked locked;
        Standin.ModuleDeletions.push_back(path);
    }
    DWORD refusal = RefusalOf(path);
    if (refusal != 0) {
        SetLastError(refusal);
        return FALSE;
    }
    uint64_t size = FileSize(path);
    BOOL deleted = DeleteFileA(path);
    DWORD error = GetLastError();
    if (deleted) {
        Locked locked;
        if (Standin.DiskLimited) Standin.DiskFreeBytes += size;
    }
    NoteModuleDeletion(path, deleted != 0);
    SetLastError(error);
    return deleted;
}

FARPROC WINAPI HostGetProcAddress(HMODULE module, const char* name)
{
    if (reinterpret_cast<uintptr_t>(name) > 0xFFFF && strcmp(name, "GetDiskFreeSpaceExA") == 0) {
        return Standin.FreeSpaceEx ? reinterpret_cast<FARPROC>(HostFreeSpaceEx) : nullptr;
    }
    return GetProcAddress(module, name);
}

// The host's hold on the module's clock, its lookups in the flight folder,
// its questions of the volume and its deletions: its import table entries
// for these calls are pointed at the host's own.
struct ImportServed {
    const char* Name;
    void* Host;
    bool Clock;
};
const ImportServed Served[] = {
    {"GetTickCount", reinterpret_cast<void*>(HostGetTickCount), true},
    {"GetLocalTime", reinterpret_cast<void*>(HostGetLocalTime), true},
    {"FindFirstFileA", reinterpret_cast<void*>(HostFindFirstFileA), false},
    {"FindNextFileA", reinterpret_cast<void*>(HostFindNextFileA), false},
    {"GetDiskFreeSpaceA", reinterpret_cast<void*>(HostFreeSpace), false},
    {"DeleteFileA", reinterpret_cast<void*>(HostDeleteFileA), false},
    {"GetProcAddress", reinterpret_cast<void*>(HostGetProcAddress), false},
};

// Answers whether both clock entries were patched.
bool PatchImports(HMODULE module)
{
    BYTE* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
    int clocks = 0;
    for (; desc->Name != 0; desc++) {
        if (_stricmp(reinterpret_cast<char*>(base + desc->Name), "KERNEL32.dll") != 0) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + desc->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + desc->FirstThunk);
        for (; names->u1.AddressOfData != 0; names++, slots++) {
            if (IMAGE_SNAP_BY_ORDINAL32(names->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            const char* name = reinterpret_cast<const char*>(byName->Name);
            const ImportServed* served = nullptr;
            for (const ImportServed& row : Served) {
                if (strcmp(name, row.Name) == 0) served = &row;
            }
            if (served == nullptr) continue;
            DWORD old = 0;
            VirtualProtect(&slots->u1.Function, sizeof(DWORD), PAGE_READWRITE, &old);
            slots->u1.Function = reinterpret_cast<DWORD>(served->Host);
            VirtualProtect(&slots->u1.Function, sizeof(DWORD), old, &old);
            if (served->Clock) clocks++;
        }
    }
    return clocks == 2;
}

void FillImportTable()
{
    Serve();
    for (HostImportRow* row = Standin.Imports; row->Id != 0; row++) {
        row->Pointer = nullptr;
        for (int t = 0; t < SimTableCount; t++) {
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
    // Nothing of an earlier root's host lands in this one.
    StandinReleaseHeld();
    Pending.clear();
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
    Standin.ClockPatched = Standin.PatchClockOnLoad && PatchImports(Standin.Module);
    FillImportTable();
    if (Standin.WatchFolder) {
        WatchedFolder = StandinFlightFolder();
        Standin.Listing = ListFolder(WatchedFolder);
    }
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

// Without a loaded module (the window or the load failed, and a test's
// ASSERT in a helper returned only from the helper) there is nothing to
// start or stop: the test fails on its own assertion, and the program goes
// on to the next test and writes its log, instead of ending in a page fault
// that loses both.
void StandinInit()
{
    if (Standin.Linkage != nullptr) Standin.Linkage->InitEntry();
}

SYSTEMTIME StandinTimeAfter(SYSTEMTIME t, int64_t ms)
{
    FILETIME file;
    SystemTimeToFileTime(&t, &file);
    ULARGE_INTEGER value;
    value.LowPart = file.dwLowDateTime;
    value.HighPart = file.dwHighDateTime;
    value.QuadPart += static_cast<ULONGLONG>(ms * 10000);
    file.dwLowDateTime = value.LowPart;
    file.dwHighDateTime = value.HighPart;
    FileTimeToSystemTime(&file, &t);
    return t;
}

// The host's wall clock runs with its tick counter.
static void AdvanceLocalTime(int64_t ms)
{
    Standin.Time = StandinTimeAfter(Standin.Time, ms);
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

// The module's tick handler, called from the host's tick; false when a save
// inside it was left by a long jump, so that the handler never returned.
__attribute__((noinline)) static bool CallHandlerFromTick()
{
    if (__builtin_setjmp(TickJump) != 0) return false;
    TickJumpArmed = true;
    Standin.Handler(0, 0);
    TickJumpArmed = false;
    return true;
}

bool StandinTick(uint32_t ms)
{
    Standin.Tick += ms;
    AdvanceLocalTime(ms);
    LandPendingWrites(false);
    if (Standin.Handler == nullptr) return false;
    bool watch = Standin.WatchStateReads && GuardedState != nullptr;
    if (watch) {
        memcpy(GuardedState, Standin.State, StandinStateSize);
        StateRead = false;
        GuardState(true);
    }
    size_t before = Standin.Calls.size();
    if (!CallHandlerFromTick()) Record("long jump", 0, 0, 0, nullptr, nullptr, nullptr);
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

namespace {

// The two threads of StandinTickOnTwoThreads: each waits for its round to be
// let go, calls the handler, and counts itself done.
struct TwoThreadTicks {
    uint32_t Count;
    volatile LONG Round;
    volatile LONG Done;
};

DWORD WINAPI TickThread(void* context)
{
    auto* ticks = static_cast<TwoThreadTicks*>(context);
    for (uint32_t round = 1; round <= ticks->Count; round++) {
        while (ticks->Round < static_cast<LONG>(round)) YieldProcessor();
        if (Standin.Handler != nullptr) Standin.Handler(0, 0);
        InterlockedIncrement(&ticks->Done);
    }
    return 0;
}

}  // namespace

void StandinTickOnTwoThreads(uint32_t count, uint32_t ms)
{
    TwoThreadTicks ticks = {count, 0, 0};
    HANDLE threads[2];
    for (HANDLE& thread : threads)
        thread = CreateThread(nullptr, 0, TickThread, &ticks, 0, nullptr);
    for (uint32_t round = 1; round <= count; round++) {
        Standin.Tick += ms;
        AdvanceLocalTime(ms);
        LandPendingWrites(false);
        // Both threads spin on the round, so both are let go by this one write.
        InterlockedExchange(&ticks.Round, static_cast<LONG>(round));
        while (ticks.Done < static_cast<LONG>(2 * round)) Sleep(0);
    }
    for (HANDLE thread : threads) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
}

void StandinDeinit()
{
    if (Standin.Linkage != nullptr) Standin.Linkage->DeinitEntry();
}

bool StandinStartAfterKill()
{
    // A killed process runs no code of the module: its stop, its unload
    // notice, its handler's return. Unloading here runs the loader's notice
    // only, which the module leaves alone but for the load.
    StandinUnload();
    if (!StandinLoad()) return false;
    StandinInit();
    return true;
}

bool StandinRefusesForGood(const std::string& path)
{
    for (const StandinDeletionRefusal& refusal : Standin.Refusals) {
        if (refusal.Times == 0 && HoldsNoCase(path, refusal.Of)) return true;
    }
    return false;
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

// Where the generation's saves go, made or not.
static std::string FlightFolderPath()
{
    const SimHostKind& host = SimHosts[Standin.Generation];
    return host.FolderBelowRoot ? Standin.Root + host.FolderBelowRoot : DocumentsFlightFolder();
}

std::string StandinFlightFolder()
{
    std::string folder = FlightFolderPath();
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

void StandinNoteRemovals()
{
    // Watched from the load on: before it, nothing was listed.
    if (!Standin.WatchFolder || WatchedFolder.empty()) return;
    const std::string& folder = WatchedFolder;
    std::vector<std::string> now = ListFolder(folder);
    std::set<std::string> byModule;
    {
        Locked locked;
        byModule.swap(ModuleDeleted);
    }
    for (const std::string& name : Standin.Listing) {
        if (std::binary_search(now.begin(), now.end(), name)) continue;
        if (byModule.count(Capitals(folder + name)) != 0) continue;
        Record("removed", 0, 0, 0, nullptr, name.c_str(), (folder + name).c_str());
    }
    Standin.Listing = now;
}

size_t StandinWritesPending()
{
    Locked locked;
    return Pending.size();
}

std::vector<std::string> StandinSaveFiles(const std::string& folder, const std::string& title)
{
    std::vector<std::string> files;
    for (const std::string& ext : StandinExtensions()) {
        if (FileExists(folder + title + ext)) files.push_back(title + ext);
    }
    return files;
}

bool StandinWholeOnDisk(const std::string& title)
{
    auto written = Standin.Written.find(title);
    if (written == Standin.Written.end() || !written->second.Whole) return false;
    for (const std::string& file : written->second.Files) {
        if (!FileExists(written->second.Folder + file)) return false;
    }
    return true;
}

void StandinMakeReadOnly(const std::string& title)
{
    const std::string folder = StandinFlightFolder();
    for (const std::string& file : StandinSaveFiles(folder, title)) {
        SetFileAttributesA((folder + file).c_str(), FILE_ATTRIBUTE_READONLY);
    }
}

bool StandinHoldOpen(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    Held.push_back(file);
    return true;
}

void StandinReleaseHeld()
{
    for (HANDLE file : Held) CloseHandle(file);
    Held.clear();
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
