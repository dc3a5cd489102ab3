// The real DLL in the stand-in host, in a 32-bit Windows process. Each figure
// is the module's own cost beside the least that the same work can cost,
// measured in the same rounds of the same run, and judged against its goal:
//   - an idle tick, beside a handler that only reads the clock;
//   - a start with "Files" 100, beside its profile reads and writes made
//     directly;
//   - a rotating save, without the host's own save handler (timed inside the
//     stand-in and taken out), beside what a saving tick in the 2004
//     generation is meant to do: read the clock and take the run mark, work
//     the flight folder out afresh (the documents folder, the host's
//     language library), read the newest save and the oldest in one listing
//     each (the newest lacks nothing of the oldest, so the volume is not
//     asked its free space), delete the oldest's six files, fold the slot
//     names and the new name, look the new save's main file up and make two
//     profile writes.
// The machines are shared and noisy: in every round the module's work and
// its base run side by side, in turns first, and the verdict comes from the
// rounds' ratios as bench/ratios.h tells. Nothing here fails on a time; the
// exit status says only whether the runs could be made.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "bench/load_calls.h"
#include "bench/ratios.h"
#include "tests/standin/standin.h"

namespace {

volatile DWORD Sink;
VerdictCount Judged;

// The least a tick handler can do: read the clock.
void __stdcall ClockOnlyHandler(uint32_t, uint32_t)
{
    Sink = GetTickCount();
}

double Seconds()
{
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / frequency.QuadPart;
}

double CountsToSeconds(int64_t counts)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counts) / frequency.QuadPart;
}

// One loop for both halves, so that where the compiler puts it counts the
// same for each, and a call through a pointer read afresh each time, as the
// host calls its handlers: inlined with a handler it knows, the compiler
// would turn the base's call into a direct one, cheaper than the host's.
__attribute__((noipa)) double TimeCalls(HostTickHandler handler, int calls)
{
    HostTickHandler volatile target = handler;
    double start = Seconds();
    for (int i = 0; i < calls; i++) target(0, 0);
    return Seconds() - start;
}

// One measured line: what, how much, in what unit, and a note.
void Line(const char* what, double value, const char* unit, const char* note = "")
{
    printf("  %-48s %9.2f %-2s%s%s\n", what, value, unit, note[0] ? "  " : "", note);
}

// Under Wine the times are the wall clock's, and a busy machine only ever
// adds to them: each half of a round is the least of a few bursts, the
// module's work and its base in turns first. A burst of idle ticks lasts
// about a millisecond, well under the time slice of a crowded processor,
// so that some of them run without a break. A save's two halves both wait
// on the disk and on the wineserver, whose other clients come and go: five
// bursts give the least of them more chances to meet a quiet stretch.
const int Bursts = 3;
const int IdleBursts = 9;
const int SaveBursts = 5;

struct Round {
    double Measured = 1e30, Base = 1e30;  // seconds a unit of work, the least of the bursts
};

template <typename Measured, typename Base>
Round SideBySide(int round, int bursts, Measured runMeasured, Base runBase)
{
    Round least;
    for (int burst = 0; burst < bursts; burst++) {
        double measured, base;
        if ((round + burst) % 2 == 0) {
            measured = runMeasured();
            base = runBase();
        } else {
            base = runBase();
            measured = runMeasured();
        }
        least.Measured = std::min(least.Measured, measured);
        least.Base = std::min(least.Base, base);
    }
    return least;
}

// The rounds of one figure: their ratios, and the median of each half.
struct Rounds {
    std::vector<double> Ratios, Measured, Base;
    void Add(const Round& round)
    {
        Ratios.push_back(round.Measured / round.Base);
        Measured.push_back(round.Measured);
        Base.push_back(round.Base);
    }
    double MedianMeasured() const { return Summarise(Measured).Median; }
    double MedianBase() const { return Summarise(Base).Median; }
};

// The goal of every figure here.
const double Goal = 1.25;

// A figure's lines: the median time of each half (in units of scale), any
// lines of its own about the base, then the rounds' ratios and the verdict.
template <typename BaseLines>
void Report(const Rounds& rounds, const char* measured, const char* base, double scale,
            const char* unit, BaseLines baseLines)
{
    Line(measured, rounds.MedianMeasured() * scale, unit);
    Line(base, rounds.MedianBase() * scale, unit);
    baseLines();
    PrintRatio("ratio", rounds.Ratios, Goal, &Judged);
    printf("\n");
}

void Report(const Rounds& rounds, const char* measured, const char* base, double scale,
            const char* unit)
{
    Report(rounds, measured, base, scale, unit, [] {});
}

bool Start(const std::string& root, const std::vector<std::pair<std::string, std::string>>& user)
{
    if (!StandinPrepareRoot(root, StandinProgramFolder() + "Varnholt.dll")) return false;
    // The 2004 host ships its language library in the root.
    CopyFileA((StandinProgramFolder() + "language.dll").c_str(), (root + "language.dll").c_str(),
              FALSE);
    for (const auto& setting : user) {
        WritePrivateProfileStringA("User", setting.first.c_str(), setting.second.c_str(),
                                   (root + "Varnholt.cfg").c_str());
    }
    if (!StandinOpenWindow(Sim2004) || !StandinLoad()) return false;
    StandinInit();
    return Standin.Handler != nullptr;
}

void Stop()
{
    StandinDeinit();
    StandinUnload();
    StandinCloseWindow();
}

int IdleTicks(const std::string& root)
{
    Standin = StandinHost();
    Standin.PatchClockOnLoad = false;
    if (!Start(root, {})) return 1;
    StandinSetWord16(StandinHoldWord, 1);
    HostTickHandler module = Standin.Handler;
    module(0, 0);  // starts both schedules
    const int calls = 300000;
    Rounds rounds;
    for (int round = 0; round < RatioRounds; round++) {
        rounds.Add(SideBySide(
            round, IdleBursts, [&] { return TimeCalls(module, calls) / calls; },
            [&] { return TimeCalls(ClockOnlyHandler, calls) / calls; }));
    }
    printf("Idle tick, bursts of %d calls through the registered handler:\n", calls);
    Report(rounds, "the module's handler, a call", "a handler that only reads the clock, a call",
           1e9, "ns");
    Stop();
    return 0;
}
// The profile calls of a start with "Files" 100, made directly on a copy of
// the module's settings file (bench/load_calls.h): its keys and the 100 slot
// names read, and its numbers and "Next" written back.
LoadCalls StartCalls(const std::string& config)
{
    return MakeLoadCalls(
        [&](const char* section, const char* key, char* value) {
            return GetPrivateProfileStringA(section, key, "", value, SettingValueSize,
                                            config.c_str());
        },
        [&](const char* section, const char* key, const char* value) {
            WritePrivateProfileStringA(section, key, value, config.c_str());
        },
        100);
}

int StartWithAHundredSlots(const std::string& root)
{
    Standin = StandinHost();
    if (!Start(root, {{"Files", "100"}})) return 1;
    std::string config = root + "Varnholt.cfg";
    for (int i = 1; i <= 100; i++) {
        char name[32];
        snprintf(name, sizeof name, "Mon 1%05d", i);
        WritePrivateProfileStringA("Files", std::to_string(i).c_str(), name, config.c_str());
    }
    std::string copy = root + "direct.cfg";
    CopyFileA(config.c_str(), copy.c_str(), FALSE);
    const int starts = 2;
    auto moduleStarts = [&] {
        double start = Seconds();
        for (int i = 0; i < starts; i++) StandinInit();
        return (Seconds() - start) / starts;
    };
    auto directCalls = [&] {
        double start = Seconds();
        for (int i = 0; i < starts; i++) StartCalls(copy);
        return (Seconds() - start) / starts;
    };
    Rounds rounds;
    for (int round = 0; round < RatioRounds; round++) {
        rounds.Add(SideBySide(round, Bursts, moduleStarts, directCalls));
    }
    LoadCalls made = StartCalls(copy);
    char base[64];
    snprintf(base, sizeof base, "its %d profile reads and %d writes, made directly", made.Reads,
             made.Writes);
    printf("A start (InitEntry) with \"Files\" 100, bursts of %d starts:\n", starts);
    Report(rounds, "the module's start", base, 1e3, "ms");
    Stop();
    return 0;
}
// What a 2004 saving tick is meant to do, made directly, in its parts: it
// works the flight folder out afresh on every save, on purpose, and reads
// the newest save and the oldest, both whole on disk, before it deletes the
// oldest (docs/performance.md).
struct SaveWork {
    double Documents = 0;  // the documents folder, through SHFolder.DLL
    double Language = 0;   // the language library: load, one string, free
    double Check = 0;      // two listings, one lookup, the foldings
    double Files = 0;      // six deletions, two profile writes, the clocks and the run mark
    void Add(const SaveWork& more)
    {
        Documents += more.Documents;
        Language += more.Language;
        Check += more.Check;
        Files += more.Files;
    }
    double Total() const { return Documents + Language + Check + Files; }
};

void WriteSaveFiles(const std::string& stem)
{
    for (const std::string& ext : StandinExtensions()) {
        FILE* file = fopen((stem + ext).c_str(), "wb");
        if (file == nullptr) continue;
        fprintf(file, "%s%s\n", stem.c_str(), ext.c_str());
        fclose(file);
    }
}

// The base's saves, beside the module's in the same folder: the newest on
// disk throughout, the oldest written afresh before each save (as the
// host's save writes the module's), and the new save's main file, which is
// not there yet, as in flight.
struct DirectFiles {
    std::string Folder, Newest, Oldest, Asked;
};

// One save's files read in one listing, as the module reads them: its title
// with any extension, FindNextFileA until it answers that none is left, the
// last error asked to tell that from a failure, and FindClose. Answers the
// files found, 0 when none were.
int ListSave(const std::string& stem)
{
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((stem + ".*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        Sink = GetLastError();
        return 0;
    }
    int files = 0;
    DWORD bytes = 0;
    do {
        files++;
        bytes += found.nFileSizeLow;
    } while (FindNextFileA(find, &found));
    Sink = GetLastError() + bytes;
    FindClose(find);
    return files;
}

void LookUp(const std::string& path)
{
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(path.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        Sink = GetLastError();
        return;
    }
    FindClose(find);
}

// The ten slot names of "Files" 10 in capitals, each on its own and over
// its own length as the module folds them, from a copy: the names
// themselves stay.
void FoldSlotNames()
{
    static char names[10][32];
    if (names[0][0] == 0) {
        for (int i = 0; i < 10; i++) snprintf(names[i], sizeof names[i], "Mon 1%05d", i);
    }
    char folded[10][32];
    memcpy(folded, names, sizeof folded);
    for (auto& name : folded) CharUpperBuffA(name, static_cast<DWORD>(strlen(name)));
    Sink = static_cast<unsigned char>(folded[9][0]);
}

void FoldNewName(const char* name)
{
    char folded[32];
    snprintf(folded, sizeof folded, "%s", name);
    CharUpperBuffA(folded, static_cast<DWORD>(strlen(folded)));
    Sink = static_cast<unsigned char>(folded[0]);
}

typedef HRESULT(WINAPI* GetFolderPathFn)(HWND, int, HANDLE, DWORD, char*);

// The tick's clock, read on the idle check and again inside the run mark,
// which is taken and given back by one atomic exchange each, with the
// thread that holds it.
void TickClockAndMark()
{
    static volatile LONG mark = 0;
    Sink = GetTickCount();
    if (InterlockedExchange(&mark, 1) == 0) Sink = GetCurrentThreadId();
    Sink = GetTickCount();
    InterlockedExchange(&mark, 0);
}

// `saves` saves made directly: every call of a saving tick but the host's
// save, each part timed on its own. The oldest's files are written, untimed,
// before each save. Each profile write changes its value, as the module's
// do: Wine leaves the file alone when a write changes nothing. whole stays
// true while each save found both saves whole and deleted the oldest.
SaveWork DirectSaves(const std::string& root, const DirectFiles& files, const std::string& config,
                     int saves, bool* whole)
{
    static int written = 0;
    SaveWork work;
    HMODULE shell = LoadLibraryA("SHFolder.DLL");
    auto getFolderPath = reinterpret_cast<GetFolderPathFn>(
        reinterpret_cast<void*>(shell ? GetProcAddress(shell, "SHGetFolderPathA") : nullptr));
    const size_t extensions = StandinExtensions().size();
    for (int i = 0; i < saves; i++) {
        WriteSaveFiles(files.Oldest);
        written++;
        char name[32], next[16];
        snprintf(name, sizeof name, "Mon 1%05d", written % 100000);
        snprintf(next, sizeof next, "%d", written % 10 + 1);
        double start = Seconds();
        TickClockAndMark();
        work.Files += Seconds() - start;
        char path[MAX_PATH];
        start = Seconds();
        if (getFolderPath) getFolderPath(nullptr, 5, nullptr, 0, path);
        work.Documents += Seconds() - start;
        start = Seconds();
        HMODULE language = LoadLibraryA((root + "language.dll").c_str());
        if (language) {
            LoadStringA(language, 0x9000, path, 64);
            FreeLibrary(language);
        }
        work.Language += Seconds() - start;
        start = Seconds();
        FoldSlotNames();
        int newest = ListSave(files.Newest);
        int oldest = ListSave(files.Oldest);
        work.Check += Seconds() - start;
        start = Seconds();
        int deleted = 0;
        for (const std::string& ext : StandinExtensions()) {
            deleted += DeleteFileA((files.Oldest + ext).c_str()) != 0;
        }
        SYSTEMTIME time;
        GetLocalTime(&time);
        work.Files += Seconds() - start;
        start = Seconds();
        FoldNewName(name);
        LookUp(files.Asked);
        work.Check += Seconds() - start;
        start = Seconds();
        WritePrivateProfileStringA(VH_SECTION_FILES, "4", name, config.c_str());
        WritePrivateProfileStringA(SettingRows[SettingNext].Section, SettingRows[SettingNext].Key,
                                   next, config.c_str());
        work.Files += Seconds() - start;
        *whole = *whole && newest == static_cast<int>(extensions) &&
                 oldest == static_cast<int>(extensions) && deleted == static_cast<int>(extensions);
    }
    if (shell) FreeLibrary(shell);
    return work;
}

// The files of a folder that a pattern finds: their count, and with remove
// set, none of them left.
int CountFiles(const std::string& folder, const std::string& pattern, bool remove = false)
{
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + pattern).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do {
        count++;
        if (remove) DeleteFileA((folder + found.cFileName).c_str());
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return count;
}

// The module's own part of `saves` saving ticks: the ticks' time without
// the host's save handler's. Fails (below zero) when a tick did not save.
double ModuleSaves(int saves)
{
    double tick = 0;
    int64_t hostBefore = Standin.SaveCounts;
    for (int i = 0; i < saves; i++) {
        size_t before = Standin.Calls.size();
        double start = Seconds();
        StandinTick(1000);
        tick += Seconds() - start;
        if (Standin.Calls.size() == before) return -1;
    }
    return tick - CountsToSeconds(Standin.SaveCounts - hostBefore);
}

int RotatingSaves(const std::string& root)
{
    Standin = StandinHost();
    if (!Start(root, {{"Interval", "1"}, {"Files", "10"}})) return 1;
    std::string folder = StandinFlightFolder();
    std::string config = root + "direct.cfg";
    // The 2004 folder is the prefix's documents folder, which outlives a
    // run: the saves of earlier runs go first, so that the count below is
    // this run's.
    CountFiles(folder, "Varnholt *", true);
    StandinSetWord32(StandinReadyWord, 1);
    StandinTick(1000);
    for (int i = 0; i < 20; i++) StandinTick(1000);  // fill the rotation
    CopyFileA((root + "Varnholt.cfg").c_str(), config.c_str(), FALSE);
    DirectFiles direct = {folder, folder + "direct newest", folder + "direct oldest",
                          folder + "direct asked.FLT"};
    WriteSaveFiles(direct.Newest);
    const int saves = 5;
    int bursts = 0;
    double host = 0;
    SaveWork parts;
    bool saved = true, whole = true;
    size_t firstSave = Standin.Calls.size();
    auto moduleSaves = [&] {
        int64_t hostBefore = Standin.SaveCounts;
        double part = ModuleSaves(saves);
        saved = saved && part >= 0;
        host += CountsToSeconds(Standin.SaveCounts - hostBefore);
        bursts++;
        return part / saves;
    };
    auto directWork = [&] {
        SaveWork more = DirectSaves(root, direct, config, saves, &whole);
        parts.Add(more);
        return more.Total() / saves;
    };
    Rounds rounds;
    for (int round = 0; round < RatioRounds; round++) {
        rounds.Add(SideBySide(round, SaveBursts, moduleSaves, directWork));
    }
    Stop();
    if (!saved) return 1;
    if (!whole) {
        fprintf(stderr, "wine_bench: the direct saves did not find both saves whole\n");
        return 1;
    }
    // Each save found the newest whole and deleted its oldest, as in flight:
    // each took a name of its own, and the rotation holds ten. A rotation
    // that waited would ask the same name again and delete nothing.
    std::set<std::string> titles;
    for (size_t i = firstSave; i < Standin.Calls.size(); i++) {
        if (Standin.Calls[i].Name == "save") titles.insert(Standin.Calls[i].Title);
    }
    if (titles.size() != static_cast<size_t>(bursts * saves)) {
        fprintf(stderr, "wine_bench: %zu names for %d saves: the rotation waited\n", titles.size(),
                bursts * saves);
        return 1;
    }
    int kept = CountFiles(folder, "Varnholt *" + StandinExtensions()[0]);
    if (kept != 10) {
        fprintf(stderr, "wine_bench: %d saves in the folder after the saves, not 10\n", kept);
        return 1;
    }
    const double each = 1e6 / (bursts * saves);
    printf("One rotating save (2004, \"Files\" 10, bursts of %d saves), without the host's save:\n",
           saves);
    Line("the host's save handler, taken out (mean)", host * each, "us");
    Report(rounds, "the module's own part of the saving tick",
           "what a save in 2004 is meant to do, made directly", 1e6, "us", [&] {
               printf("  of which, on average:\n");
               Line("  the documents folder (SHGetFolderPathA)", parts.Documents * each, "us");
               Line("  the language library (load, string, free)", parts.Language * each, "us");
               Line("  two listings, a lookup, foldings", parts.Check * each, "us");
               Line("  six deletions, two profile writes, the clocks", parts.Files * each, "us");
           });
    return 0;
}
}  // namespace

int main()
{
    std::string base = StandinProgramFolder() + "bench\\";
    int failed = IdleTicks(base + "idle\\");
    failed |= StartWithAHundredSlots(base + "start\\");
    failed |= RotatingSaves(base + "save\\");
    if (failed) {
        fprintf(stderr, "wine_bench: a run could not be made\n");
        return failed;
    }
    PrintVerdictCount("wine_bench", Judged);
    return 0;
}
