// A stand-in for the flight simulator: it plays the host's part for the real
// Varnholt.dll in a 32-bit Windows process. It makes a simulator root with a
// MODULES folder, opens the host's main window, loads the module, fills its
// ImportTable with its own function tables and state block, starts it,
// drives its tick handler on a clock of its own and stops it again. Every
// call the module makes to it is recorded.
//
// It knows the module only as the host does: by the two exported records.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <string>
#include <vector>

enum StandinGeneration { Sim98 = 0, Sim2000 = 1, Sim2002 = 2, Sim2004 = 3, SimGenerationCount = 4 };

// What the stand-in knows of each host it plays, as that host is: kept apart
// from the module's own table, so that a wrong row there fails the tests.
struct SimHostKind {
    const char* Name;           // as --generation takes it
    const char* Title;          // of its main window
    uint32_t InterfaceVersion;  // what it takes from a module's Linkage
    uint32_t SaveTable, SaveIndex;
    uint32_t TickTable, RegisterIndex, UnregisterIndex;
    const char* FolderBelowRoot;    // where it saves; 0: the documents folder
    const char* const* Extensions;  // of one save's files
    uint32_t OnGroundOffset;        // in its state block
    bool HasReadyWord;
};

// One row a generation, in the order of StandinGeneration.
extern const SimHostKind SimHosts[];

// The host's view of Linkage: seven 32-bit words.
struct HostLinkage {
    uint32_t Ident;
    void(__stdcall* InitEntry)();
    void(__stdcall* DeinitEntry)();
    uint32_t Flags;
    uint32_t Priority;
    uint32_t InterfaceVersion;
    uint32_t Tail;
};

struct HostImportRow {
    uint32_t Id;
    void* Pointer;
};

typedef void(__stdcall* HostTickHandler)(uint32_t, uint32_t);

struct StandinCall {
    std::string Name;  // "register", "unregister", "save" or "unexpected"
    uint32_t Table;
    uint32_t Entry;
    uint32_t Kind;
    HostTickHandler Handler;
    std::string Title;
    std::string Description;
    uint32_t Tick;  // the host's clock when the call came
    // "state": the module read the host's state block during that tick.
    // A save: whether the host wrote its files.
    bool Wrote = false;
    // With ReadTitleLater: the title and description as the host read them
    // through the module's pointers once the tick had returned.
    std::string TitleAfterReturn;
    std::string DescriptionAfterReturn;
    // With TickInsideSaveMs: the title as the host read it through the
    // module's pointer once the tick it delivered from inside had returned.
    std::string TitleAfterInnerTick;
};

enum {
    StandinStateSize = 0x1200,
    StandinHoldWord = 0x268,
    StandinReadyWord = 0x11D4,
    StandinOnGround98 = 0x366,
    StandinOnGround = 0x34E,
    StandinPosition = 0x560,
};

struct StandinHost {
    StandinGeneration Generation = Sim2004;
    std::string Root;  // ends in a backslash
    HMODULE Module = nullptr;
    HostLinkage* Linkage = nullptr;
    HostImportRow* Imports = nullptr;
    HostTickHandler Handler = nullptr;  // as registered, 0 when not
    std::vector<StandinCall> Calls;
    unsigned char State[StandinStateSize] = {};
    bool FillTables[4] = {true, true, true, true};  // 0x01, 0x03, 0x2C, 0x04
    bool FillState = true;
    // The module's clock, served through its own import table.
    uint32_t Tick = 1000;
    SYSTEMTIME Time = {2026, 12, 1, 14, 14, 30, 5, 0};  // Monday 14:30:05
    bool ClockPatched = false;
    bool PatchClockOnLoad = true;  // false: the module reads the real clock
    // Files the host's saves write; false models a host whose saves write
    // nothing (a full disk, an unwritable folder, a host that refuses).
    bool WriteFlightFiles = true;
    // The files the saves write are left at 0 bytes, as a full disk leaves
    // them.
    bool EmptyFlightFiles = false;
    // When set, the next save, once its files are written, moves the clock on
    // by this many ms and calls the module's tick handler from inside the
    // save, as a host whose save runs its own message loop; then it is 0
    // again. The tick is recorded as "inner tick".
    uint32_t TickInsideSaveMs = 0;
    // Keeps the title and description pointers of each save and reads them
    // again after the module's tick handler has returned, as a host that
    // writes its files later would.
    bool ReadTitleLater = false;
    // Records a "state" call on each tick in which the module read the state
    // block (the host sees the read on a guard page).
    bool WatchStateReads = false;
    // When set, each save first records as "deleted" calls the files that
    // went from the flight folder since the last save.
    bool WatchFolder = false;
    std::vector<std::string> Listing;
    // Time spent inside the host's save handler, in QueryPerformanceCounter
    // counts: the host's own work, which a benchmark takes out of the tick.
    int64_t SaveCounts = 0;
};

extern StandinHost Standin;

// The folder this program runs from, ending in a backslash.
std::string StandinProgramFolder();
// root\MODULES\Varnholt.dll, copied from dll. root ends in a backslash.
// The root is the stand-in's own, made by StandinMakeOwnFolder: an earlier
// run's root is emptied, and any other folder that is not empty (a real
// simulator's, say) is refused with a line on stderr, nothing in it touched.
bool StandinPrepareRoot(const std::string& root, const std::string& dll);
// The file that marks a folder as the stand-in's own. Only the stand-in
// writes it, and it empties no folder without it.
extern const char* const StandinMark;
// Whether the stand-in may empty folder (ending in a backslash): it is
// absent, empty, or carries the stand-in's mark.
bool StandinMayEmpty(const std::string& folder);
// Makes folder, or empties it, and marks it as the stand-in's own. False,
// with nothing deleted, when StandinMayEmpty refuses it.
bool StandinMakeOwnFolder(const std::string& folder);
// Why a folder StandinMayEmpty refuses is left as it is, in one sentence.
std::string StandinRefusal(const std::string& folder);
bool RemoveTree(const std::string& folder);

// The host's main window, opened before the module is loaded.
bool StandinOpenWindow(const char* className, const char* title);
bool StandinOpenWindow(StandinGeneration generation);
// The main window, owned by a thread of its own that runs its messages, as in
// a host whose loading thread is not its window thread.
bool StandinOpenWindowOnThread(StandinGeneration generation);
// Makes that window's thread busy (it answers no message) until released.
bool StandinBusyWindowThread();
void StandinReleaseWindowThread();
void StandinCloseWindow();
const char* StandinTitle(StandinGeneration generation);

// Loads root\MODULES\Varnholt.dll and fills its ImportTable. The loader's
// attach runs inside this call, so the window must be open already.
bool StandinLoad();
// StandinLoad on a thread of its own, waited for at most waitMs. False when
// the load failed or did not return in time; *hung then tells which.
bool StandinLoadWithin(uint32_t waitMs, bool* hung);
void StandinInit();
// Moves the clock on by ms and calls the registered handler, as the host's
// tick does. Returns false when no handler is registered.
bool StandinTick(uint32_t ms);
// Sets the host's local clock back by ms, as a time sync does; its tick
// counter runs on.
void StandinStepLocalTimeBack(uint32_t ms);
void StandinDeinit();
void StandinUnload();

// The generation's flight folder, where its saves go (created on demand).
std::string StandinFlightFolder();
// Extensions of one save in this generation.
std::vector<std::string> StandinExtensions();

void StandinSetWord16(uint32_t offset, uint16_t value);
void StandinSetWord32(uint32_t offset, uint32_t value);

std::vector<StandinCall> StandinCalls(const std::string& name);

// Files in folder, by name, sorted.
std::vector<std::string> ListFolder(const std::string& folder);
std::string ReadFileText(const std::string& path);
bool FileExists(const std::string& path);
