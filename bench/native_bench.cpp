// The module's logic on the fake platform: what a tick, a refused tick, a
// rotating save and a settings load cost, each as a ratio to the least the
// same work can cost on the fake, measured side by side in every round and
// judged against its goal (bench/ratios.h). The ticks are set beside a bare
// read of the fake clock; the save and the load beside the platform and
// host calls they need, made directly: what is left over is the module's
// own logic. Times are the thread's own processor time, which a busy
// machine's other processes do not add to. Nothing here fails on a time.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "bench/load_calls.h"
#include "bench/ratios.h"
#include "host/module_state.h"
#include "module/module.h"
#include "saving/flight_folder.h"
#include "saving/rotating_save.h"
#include "saving/save_gate.h"
#include "saving/scheduler.h"
#include "settings/settings.h"
#include "tests/unit/fake_host.h"
#include "tests/unit/fake_platform.h"

namespace {

const char* const Config = "C:\\Sim\\Varnholt.cfg";
const std::string FlightFolder = "D:\\Docs\\Flight Simulator Files\\";

void StartModule(const std::string& settings)
{
    ResetFake();
    AddHostWindow("FS98MAIN", "Microsoft Flight Simulator 2004");
    ResetModule();
    SetProfileText(Config, settings);
    DllMain(nullptr, 1, nullptr);
    ConnectFakeHost(Module.Generation);
    // The host writes its files, so that the newest save is on disk and each
    // rotating save deletes the oldest, as in flight: a host that writes
    // nothing would have the rotation wait, deleting nothing.
    Host.FlightFolder = FlightFolder;
    InitModule();
    Fake.RecordCalls = false;
}

// --- The work timed: each made ready untimed, then one step timed many times.

void BareClockReadStep()
{
    benchmark::DoNotOptimize(OsGetTickCount());
}

void IdleTickReady()
{
    StartModule("[User]\nAlsoSave=Keep\n");
    OnTick(0, 0);
}

void IdleTickStep()
{
    OnTick(0, 0);
}

void RefusedTickReady()
{
    StartModule("[User]\nInterval=1\n");
    SetWord16(StateHoldWord, 1);
    OnTick(0, 0);
}

void RefusedTickStep()
{
    Fake.Tick += 1000;
    OnTick(0, 0);
}

// The fake's clock moves on a second between saves, so that each slot gets a
// name of its own and each save deletes the old one's files, as in flight.
void NextSecond()
{
    OsLocalTime& time = Fake.Time;
    if (++time.Second < 60) return;
    time.Second = 0;
    if (++time.Minute < 60) return;
    time.Minute = 0;
    time.Hour = static_cast<uint16_t>((time.Hour + 1) % 24);
}

// The fakes record every removal and every host call. Both save steps clear
// those records now and then, alike, so that a long run does not time their
// growth.
uint32_t Steps;
void TrimRecords()
{
    if ((++Steps & 1023) != 0) return;
    Host.Calls.clear();
    Fake.Removed.clear();
}

void SaveReady()
{
    StartModule("[User]\nFiles=10\n");
    Steps = 0;
}

void RotatingSaveStep()
{
    NextSecond();
    RotatingSave();
    TrimRecords();
}

// What a rotating save in the 2004 generation is meant to do, on the fake,
// in the steady state, where the newest save and the oldest are both whole
// on disk: the flight folder worked out afresh (the documents folder, and
// the host's language library loaded, read and freed); the ten slot names
// folded to capitals once; the newest save and the oldest each read in one
// listing of the folder (the newest lacks nothing of the oldest: the volume
// is not asked its free space); the oldest's six files deleted; the clock
// read and the new name folded once; the new save's main file looked up
// (not there yet); the slot's new name and the cursor written; and the host
// asked to save. The paths,
// names and values are made beforehand, so that only the calls are timed.
// The host's save writes the six files the next step lists and deletes, and
// the newest save stays on disk, as in flight.
const char* const Extensions[] = {".FLT", ".WX", ".PSS", ".FMC", ".ABL", ".RCD"};
std::vector<std::string> OldSaveFiles;
std::string LanguageLibrary, NewestPattern, OldestPattern, AskedMainFile;
char SlotTable[10][SlotNameSize];
int Turn;

void SaveCallsReady()
{
    SaveReady();
    OldSaveFiles.clear();
    memset(SlotTable, 0, sizeof SlotTable);
    // The ten saves of a full rotation on disk, as the module's saves leave
    // them: the fake's disk costs more the more files it holds.
    for (int i = 0; i < 10; i++) {
        snprintf(SlotTable[i], SlotNameSize, "Mon 14300%d", i);
        for (const char* ext : Extensions) {
            std::string path = FlightFolder + "Varnholt " + SlotTable[i] + ext;
            WriteFakeFile(path, 100);
            if (i == 5) OldSaveFiles.push_back(path);
        }
    }
    NewestPattern = FlightFolder + "Varnholt Mon 143004.*";
    OldestPattern = FlightFolder + "Varnholt Mon 143005.*";
    AskedMainFile = FlightFolder + "Varnholt Mon 143105.FLT";
    LanguageLibrary = std::string(Module.RootDir) + "language.dll";
}

// The ten slot names in capitals, each on its own and over its own length,
// as the module folds them, from a copy: the names themselves stay.
void FoldSlotNames()
{
    char folded[10][SlotNameSize];
    memcpy(folded, SlotTable, sizeof folded);
    for (auto& name : folded) OsCharUpper(name, static_cast<uint32_t>(strlen(name)));
    benchmark::DoNotOptimize(folded);
}

// A listing's least use of each file it finds: its size taken.
void TakeSize(const char*, const OsFileFacts& facts, void* context)
{
    *static_cast<uint64_t*>(context) += facts.SizeLow;
}

uint64_t ListedBytes(const std::string& pattern)
{
    uint64_t bytes = 0;
    benchmark::DoNotOptimize(OsListFiles(pattern.c_str(), TakeSize, &bytes));
    return bytes;
}

void SaveCallsStep()
{
    static const char* const names[] = {"Mon 143005", "Mon 143105"};
    static const char* const nexts[] = {"4", "5"};
    TrimRecords();
    char folder[FlightPathSize];
    Module.GetFolderPath(0, DocumentsFolderId, 0, 0, folder);
    OsModule language = OsLoadLibrary(LanguageLibrary.c_str());
    if (language != 0) {
        OsLoadString(language, LanguageStringId, folder, LanguageStringSize);
        OsFreeLibrary(language);
    }
    FoldSlotNames();
    benchmark::DoNotOptimize(ListedBytes(NewestPattern));
    benchmark::DoNotOptimize(ListedBytes(OldestPattern));
    for (const std::string& path : OldSaveFiles) OsDeleteFile(path.c_str());
    OsLocalTime time;
    OsGetLocalTime(&time);
    Turn ^= 1;
    char name[SlotNameSize];
    memcpy(name, names[Turn], sizeof "Mon 143005");
    OsCharUpper(name, static_cast<uint32_t>(strlen(name)));
    OsFileFacts facts;
    benchmark::DoNotOptimize(OsFindFile(AskedMainFile.c_str(), &facts));
    OsWritePrivateProfileString(VH_SECTION_FILES, "4", names[Turn], Config);
    const SettingRow& next = SettingRows[SettingNext];
    OsWritePrivateProfileString(next.Section, next.Key, nexts[Turn], Config);
    SaveFlight("Varnholt Mon 143005", RotatingDescription);
}

void HundredSlotsReady()
{
    std::string file = "[User]\nFiles=100\n[Files]\nNext=50\n";
    for (int i = 1; i <= 100; i++)
        file += std::to_string(i) + "=Mon 1000" + std::to_string(i % 10) + "\n";
    StartModule(file);
}

void LoadSettingsStep()
{
    LoadSettings(Config);
}

// What that load needs, on the fake: its profile calls (bench/load_calls.h),
// the hundred slot names read.
void LoadSettingsCallsStep()
{
    MakeLoadCalls(
        [](const char* section, const char* key, char* value) {
            return OsGetPrivateProfileString(section, key, "", value, SettingValueSize, Config);
        },
        [](const char* section, const char* key, const char* value) {
            OsWritePrivateProfileString(section, key, value, Config);
        },
        MaxFileCount);
}

struct Work {
    const char* Name;
    void (*Ready)();
    void (*Step)();
};

const Work BareClockRead = {"BareClockRead", IdleTickReady, BareClockReadStep};
const Work IdleTick = {"IdleTick", IdleTickReady, IdleTickStep};
const Work RefusedTick = {"DueTickRefusedByTheGate", RefusedTickReady, RefusedTickStep};
const Work OneRotatingSave = {"OneRotatingSave", SaveReady, RotatingSaveStep};
const Work RotatingSaveCalls = {"RotatingSaveCalls", SaveCallsReady, SaveCallsStep};
const Work LoadHundredSlots = {"LoadSettingsWithAHundredSlots", HundredSlotsReady,
                               LoadSettingsStep};
const Work LoadSettingsCalls = {"LoadSettingsCalls", HundredSlotsReady, LoadSettingsCallsStep};

struct Figure {
    const Work& Measured;
    const Work& Base;  // what it is set beside
    double Goal;       // the ratio it should stay within
};

// The goals: an idle tick is the clock read and a comparison; a refused due
// tick adds the schedules and the gate's few reads of the host's state; a
// save and a load should cost little beyond the calls they must make.
const Figure Figures[] = {
    {IdleTick, BareClockRead, 2.0},
    {RefusedTick, BareClockRead, 8.0},
    {OneRotatingSave, RotatingSaveCalls, 1.5},
    {LoadHundredSlots, LoadSettingsCalls, 1.25},
};

double ThreadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// Seconds a step of the work takes, over `steps` steps.
double TimeSteps(const Work& work, uint32_t steps)
{
    work.Ready();
    double start = ThreadSeconds();
    for (uint32_t i = 0; i < steps; i++) work.Step();
    double taken = ThreadSeconds() - start;
    DeinitModule();
    return taken / steps;
}

// Steps enough for about 20 ms, so that the clock's grain does not count.
uint32_t StepsFor(const Work& work)
{
    uint32_t steps = 64;
    while (steps < (1u << 26) && TimeSteps(work, steps) * steps < 0.005) steps *= 2;
    double each = TimeSteps(work, steps);
    return static_cast<uint32_t>(std::min(0.02 / each, double(1u << 28))) + 1;
}

void Measure(const Figure& figure, VerdictCount* count)
{
    uint32_t measuredSteps = StepsFor(figure.Measured);
    uint32_t baseSteps = StepsFor(figure.Base);
    std::vector<double> ratios, measured, base;
    for (int round = 0; round < RatioRounds; round++) {
        double a, b;
        if (round % 2 == 0) {
            a = TimeSteps(figure.Measured, measuredSteps);
            b = TimeSteps(figure.Base, baseSteps);
        } else {
            b = TimeSteps(figure.Base, baseSteps);
            a = TimeSteps(figure.Measured, measuredSteps);
        }
        ratios.push_back(a / b);
        measured.push_back(a);
        base.push_back(b);
    }
    printf("%s beside %s, %u and %u steps a round:\n", figure.Measured.Name, figure.Base.Name,
           measuredSteps, baseSteps);
    printf("  %-28s %9.1f ns a step (median)\n", figure.Measured.Name,
           Summarise(measured).Median * 1e9);
    printf("  %-28s %9.1f ns a step (median)\n", figure.Base.Name, Summarise(base).Median * 1e9);
    PrintRatio("ratio", ratios, figure.Goal, count);
    printf("\n");
}

// The save's figures are those of saves that check the newest and delete
// their oldest, both whole on disk. With ten slots the fake's disk then
// holds ten saves' files and no more, and each save past the first ten
// removes six files; while the rotation waited, it would hold one more save
// at each save and remove nothing.
bool SavesDeleteTheirOldest()
{
    SaveReady();
    for (int i = 0; i < 10; i++) RotatingSaveStep();
    Fake.Removed.clear();
    for (int i = 0; i < 20; i++) RotatingSaveStep();
    bool deleted = Fake.Disk.size() == 10 * 6 && Fake.Removed.size() == 20 * 6;
    DeinitModule();
    return deleted;
}

// The base finds the same: both saves whole, six files of 100 bytes each,
// listed, and the oldest's six removed at every step.
bool BaseListsAndDeletes()
{
    SaveCallsReady();
    bool whole = true;
    for (int i = 0; i < 5; i++) {
        whole = whole && ListedBytes(NewestPattern) == 600 && ListedBytes(OldestPattern) == 600;
        SaveCallsStep();
    }
    whole = whole && Fake.Disk.size() == 10 * 6 && Fake.Removed.size() == 5 * 6;
    DeinitModule();
    return whole;
}

// The base makes the load's own calls, call for call and value for value,
// so that the load's figure is its logic alone.
bool BaseLoadsAsTheModule()
{
    HundredSlotsReady();
    Fake.RecordCalls = true;
    Fake.Calls.clear();
    LoadSettingsStep();
    const std::vector<std::string> module = Fake.Calls;
    Fake.Calls.clear();
    LoadSettingsCallsStep();
    bool same = !module.empty() && module == Fake.Calls;
    Fake.RecordCalls = false;
    DeinitModule();
    return same;
}

}  // namespace

int main()
{
    if (!SavesDeleteTheirOldest()) {
        fprintf(stderr, "native_bench: the rotating saves did not delete their oldest\n");
        return 1;
    }
    if (!BaseListsAndDeletes()) {
        fprintf(stderr, "native_bench: the save's base did not find both saves whole\n");
        return 1;
    }
    if (!BaseLoadsAsTheModule()) {
        fprintf(stderr, "native_bench: the load's base did not make the load's calls\n");
        return 1;
    }
    printf(
        "The module's logic on the fake platform, each figure beside the least the same\n"
        "work costs there, side by side in %d rounds (docs/performance.md):\n\n",
        RatioRounds);
    VerdictCount count;
    for (const Figure& figure : Figures) Measure(figure, &count);
    PrintVerdictCount("native_bench", count);
    return 0;
}
