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

#include <functional>
#include <map>
#include <string>
#include <vector>

enum StandinGeneration { Sim98 = 0, Sim2000 = 1, Sim2002 = 2, Sim2004 = 3, SimGenerationCount = 4 };

// The function tables the stand-in serves (0x01, 0x03, 0x2C, 0x04), each
// with its entries below 272.
enum { SimTableCount = 4 };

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

// How the host leaves one file of a save, as a full disk cuts it short or a
// host stops writing it.
enum StandinCut {
    CutNone,             // written whole
    CutToFewBytes,       // its first four bytes
    CutToThreeQuarters,  // three quarters of its bytes
    CutToEmpty,          // 0 bytes
    CutMissing,          // not written: a file of that name stays as it was
};

// What the volume answers when the module asks its free space, on a disk of
// limited room (StandinHost::DiskLimited).
enum StandinFreeAnswer {
    FreeAnswerHonest,  // the room it has
    FreeAnswerNone,    // no answer, as a volume that is not ready
    FreeAnswerWrong,   // far more room than it has, as a share that ignores a quota
};

// Where in its save the host's process is killed.
enum StandinKill {
    KillNone,
    KillBeforeWriting,
    KillAfterMain,            // the main file written
    KillAfterSomeCompanions,  // the main file and half the companions
    KillAfterAll,             // every file written, the call not yet returned
};

// The module's deletions of files whose path holds Of (in any case) are
// refused with Error: Times of them, then no more; 0: for good.
struct StandinDeletionRefusal {
    std::string Of;
    DWORD Error;
    uint32_t Times;
    uint32_t Refused;
};

// What the host last wrote under a title: every file of the save whole in
// the flight folder, or not; and when, as the count of writes up to it.
struct StandinWritten {
    bool Whole = false;
    uint32_t Order = 0;
    std::string Folder;              // where it went
    std::vector<std::string> Files;  // what a whole save of it is
};

// Another program at work in a folder once the host has written a save's
// files there: given the folder (ending in a backslash) and the save's title.
typedef std::function<void(const std::string& folder, const std::string& title)> StandinAfterWrite;

struct StandinCall {
    // "register", "unregister", "save" or "unexpected"; with WatchFolder also
    // "deleted" and "removed", whose Title is the file's name and
    // Description its path.
    std::string Name;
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
    // The title as the host read it through the module's pointer once its
    // save call had written what it writes there, at the end of the call.
    std::string TitleAtEnd;
    // A save: the main file of its title was in the folder it writes to
    // when the call came, so the host was asked to write over it.
    bool MainThere = false;
    // A save: the save of its title was whole on disk when the call came,
    // before any write of the host's landed.
    bool WholeThere = false;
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
    bool FillTables[SimTableCount] = {true, true, true, true};  // 0x01, 0x03, 0x2C, 0x04
    bool FillState = true;
    // The module's clock, served through its own import table.
    uint32_t Tick = 1000;
    SYSTEMTIME Time = {2026, 12, 1, 14, 14, 30, 5, 0};  // Monday 14:30:05
    bool ClockPatched = false;
    // false: the module reads the real clock, and its lookups and questions
    // of the volume go to Windows alone (the faults below do not reach it).
    bool PatchClockOnLoad = true;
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
    // When set, each file the module deletes is recorded as a "deleted" call
    // (the module's DeleteFileA goes through the host, which sees it in its
    // own process), and each save first records as "removed"
    // the files that left the flight folder otherwise since it was last
    // listed (StandinNoteRemovals): by hand, or by another program.
    bool WatchFolder = false;
    std::vector<std::string> Listing;
    // The host writes each save's files this many ms of its clock after the
    // ask, on its first tick at or past that time, as a host that queues its
    // writes behind a slow disk; 0: inside the save call.
    uint32_t WriteLateMs = 0;
    // The host writes each save's files only when its next save call comes
    // (rotating or fixed-name), before that call's own.
    bool WriteInNextSave = false;
    // The size of each save's main file: the flight the host has loaded, so
    // that a smaller number is a smaller flight loaded mid-session. 0: one
    // line, the title and extension, as each companion file holds.
    uint32_t FlightBytes = 0;
    // Saves a full disk cuts short: the main file (in 98 the .STN, the only
    // file) left as MainCut, and one companion, CutCompanion (empty: the
    // generation's first companion), as CompanionCut. CutMissing for the
    // companion, kept on, is a host that no longer writes it.
    StandinCut MainCut = CutNone;
    StandinCut CompanionCut = CutNone;
    std::string CutCompanion;
    // A companion the host no longer writes, as a host set up without it:
    // its saves are whole without that file.
    std::string DropsCompanion;
    // Where the host's saves land when not in the folder the module works
    // out (a host set up to save elsewhere); empty: the flight folder.
    std::string SavesLandIn;
    // Called once the host has written a save's files, inside the save call
    // or when a late write lands: a scanner that removes a new main file, a
    // program that opens one (StandinHoldOpen).
    StandinAfterWrite AfterFilesWritten;
    // What the host last wrote under each title, as asked.
    std::map<std::string, StandinWritten> Written;
    uint32_t Writes = 0;
    // The next save call, once its files are written, is left by a long jump
    // back to the host's tick (StandinTick), as a host whose loop catches an
    // exception thrown inside its save: the module's tick handler never
    // returns. Recorded as "long jump" after the save; then false again.
    bool LongJumpFromSave = false;
    // The module's lookups in the flight folder (FindFirstFileA and
    // FindNextFileA, served through its import table) fail with LookupError,
    // as on a network share that drops: the next FailFirstLookups calls of
    // FindFirstFileA, the next FailNextLookups of FindNextFileA, and every
    // one of both while LookupsFail is set. Only lookups whose pattern holds
    // FailLookupsOf (empty: every one) fail; each failure is counted.
    uint32_t FailFirstLookups = 0;
    uint32_t FailNextLookups = 0;
    bool LookupsFail = false;
    std::string FailLookupsOf;
    DWORD LookupError = ERROR_NETNAME_DELETED;
    uint32_t LookupsFailed = 0;
    uint32_t FirstLookups = 0;  // the module's FindFirstFileA calls
    // The volume's free space as the module asks it (GetDiskFreeSpaceExA,
    // which it finds through GetProcAddress, and GetDiskFreeSpaceA): with
    // FreeSpaceSet, FreeBytes free to the caller; with VolumeAnswers false,
    // neither call answers. Without FreeSpaceEx, GetProcAddress finds no
    // GetDiskFreeSpaceExA, as on the first Windows 95. Each question is
    // counted, with the path it named.
    bool FreeSpaceSet = false;
    uint64_t FreeBytes = 0;
    bool VolumeAnswers = true;
    bool FreeSpaceEx = true;
    uint32_t FreeSpaceAsks = 0;
    std::string FreeSpaceAskedOf;
    // A disk of limited room, DiskFreeBytes free: the host's writes take
    // from it in the order the host writes its files, each file cut where
    // the room ends (a file written over gives its old bytes back first),
    // and the module's deletions give theirs back. Another program fills it
    // by setting DiskFreeBytes. The module's questions of the volume are
    // answered as FreeAnswer says.
    bool DiskLimited = false;
    uint64_t DiskFreeBytes = 0;
    // Another program keeps the disk full: whenever the host saves, it has
    // taken all but FillingLeaves bytes of the room there is.
    bool DiskFilling = false;
    uint64_t FillingLeaves = 0;
    StandinFreeAnswer FreeAnswer = FreeAnswerHonest;
    // The host's process is killed inside its next save call of a title
    // that begins with KillSavesOf, at this point: the module's handler never
    // returns and none of its code runs again, until StandinStartAfterKill
    // loads it afresh on the same root. Recorded as "killed" after the save;
    // then KillNone again.
    StandinKill KillInNextSave = KillNone;
    std::string KillSavesOf = "Varnholt ";
    // The module's deletions (its DeleteFileA calls, served through its
    // import table), by the path it named, and the refusals Windows gives
    // them: access denied for a file the user's rights protect, a sharing
    // violation for one another program holds open.
    std::vector<std::string> ModuleDeletions;
    std::vector<StandinDeletionRefusal> Refusals;
    // Companions whose sizes vary from save to save by up to this many
    // bytes, as text companions do.
    uint32_t CompanionJitter = 0;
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
// t moved on by ms (back, for a negative number).
SYSTEMTIME StandinTimeAfter(SYSTEMTIME t, int64_t ms);
// count times: the clock moves on by ms, then two threads call the
// registered handler together, each let go at the same moment, as a host
// (outside what hosts do) that ticks its modules from two threads.
void StandinTickOnTwoThreads(uint32_t count, uint32_t ms);
void StandinDeinit();
void StandinUnload();
// After a kill inside a save (KillInNextSave): the host starts again and
// loads the module afresh on the same root, which it starts. Nothing of the
// module's own stop ran.
bool StandinStartAfterKill();
// A refusal of the module's deletions set up with Refusals that refuses for
// good a file of path.
bool StandinRefusesForGood(const std::string& path);

// The generation's flight folder, where its saves go (created on demand).
std::string StandinFlightFolder();
// Extensions of one save in this generation.
std::vector<std::string> StandinExtensions();

void StandinSetWord16(uint32_t offset, uint16_t value);
void StandinSetWord32(uint32_t offset, uint32_t value);

std::vector<StandinCall> StandinCalls(const std::string& name);

// With WatchFolder: records as "removed" each file that left the flight
// folder since it was last listed and that the module did not delete.
void StandinNoteRemovals();
// Writes the host has queued (WriteLateMs, WriteInNextSave) that have not
// landed yet.
size_t StandinWritesPending();
// The files the host would write for title, in folder, that are there.
std::vector<std::string> StandinSaveFiles(const std::string& folder, const std::string& title);
// The save of title in the flight folder is as the host last wrote it
// whole: every file it wrote is there, and no write since left it partial.
bool StandinWholeOnDisk(const std::string& title);
// Makes every file of the save of title in the flight folder read-only, as
// saves restored from a disc are.
void StandinMakeReadOnly(const std::string& title);
// Opens path as another program does that shares reading and writing but
// not deletion, until StandinReleaseHeld closes every file so held.
bool StandinHoldOpen(const std::string& path);
void StandinReleaseHeld();

// Files in folder, by name, sorted.
std::vector<std::string> ListFolder(const std::string& folder);
std::string ReadFileText(const std::string& path);
bool FileExists(const std::string& path);
