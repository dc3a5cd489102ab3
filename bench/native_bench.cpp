// The module's logic on the fake platform: what a tick, a refused tick, a
// rotating save and a settings load cost, each as a ratio to the least the
// same work can cost on the fake, measured in the same run, and judged
// against its goal. The ticks are set beside a bare read of the fake clock;
// the save and the load beside the platform and host calls they need, made
// directly: what is left over is the module's own logic. Nothing here fails
// on a time.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "module/module.h"
#include "saving/flight_folder.h"
#include "saving/rotating_save.h"
#include "saving/save_gate.h"
#include "saving/scheduler.h"
#include "settings/settings.h"
#include "tests/unit/fake_host.h"
#include "tests/unit/fake_platform.h"
#include "text/text.h"

namespace {

const char* const Config = "C:\\Sim\\Varnholt.cfg";

void StartModule(const std::string& settings)
{
    ResetFake();
    ResetModule();
    SetProfileText(Config, settings);
    DllMain(nullptr, 1, nullptr);
    ConnectFakeHost(Module.Generation);
    // The host writes its files, so that the newest save is on disk and each
    // rotating save deletes the oldest, as in flight.
    Host.FlightFolder = "D:\\Docs\\Flight Simulator Files\\";
    InitModule();
    Fake.RecordCalls = false;
}

void BareClockRead(benchmark::State& state)
{
    StartModule("[User]\n");
    for (auto _ : state) benchmark::DoNotOptimize(OsGetTickCount());
    DeinitModule();
}
BENCHMARK(BareClockRead);

void IdleTick(benchmark::State& state)
{
    StartModule("[User]\nAlsoSave=Keep\n");
    OnTick(0, 0);
    for (auto _ : state) OnTick(0, 0);
    DeinitModule();
}
BENCHMARK(IdleTick);

void DueTickRefusedByTheGate(benchmark::State& state)
{
    StartModule("[User]\nInterval=1\n");
    SetWord16(StateHoldWord, 1);
    OnTick(0, 0);
    for (auto _ : state) {
        Fake.Tick += 1000;
        OnTick(0, 0);
    }
    DeinitModule();
}
BENCHMARK(DueTickRefusedByTheGate);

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

// The fakes record every removal and every host call. Both save benchmarks
// clear those records now and then, alike, so that a long run does not time
// their growth.
void TrimRecords(uint32_t* count)
{
    if ((++*count & 1023) != 0) return;
    Host.Calls.clear();
    Fake.Removed.clear();
}

void OneRotatingSave(benchmark::State& state)
{
    StartModule("[User]\nFiles=10\n");
    uint32_t count = 0;
    for (auto _ : state) {
        NextSecond();
        RotatingSave();
        TrimRecords(&count);
    }
    DeinitModule();
}
BENCHMARK(OneRotatingSave);

// What a rotating save needs, on the fake: the old save's six files removed,
// the slot's new name and the cursor written, and the host asked to save.
void RotatingSaveCalls(benchmark::State& state)
{
    StartModule("[User]\nFiles=10\n");
    // The paths and values made beforehand, so that only the calls are timed.
    std::vector<std::string> paths;
    for (const char* ext : {".FLT", ".WX", ".PSS", ".FMC", ".ABL", ".RCD"}) {
        paths.push_back(std::string("D:\\Docs\\Flight Simulator Files\\Varnholt Mon 143005") + ext);
    }
    const char* const names[] = {"Mon 143005", "Mon 143105"};
    const char* const nexts[] = {"4", "5"};
    int turn = 0;
    uint32_t count = 0;
    for (auto _ : state) {
        TrimRecords(&count);
        for (const std::string& path : paths) OsRemoveFile(path.c_str());
        turn ^= 1;
        OsWritePrivateProfileString("Files", "4", names[turn], Config);
        SaveFlight("Varnholt Mon 143005", AutoDescription);
        OsWritePrivateProfileString("Files", "Next", nexts[turn], Config);
    }
    DeinitModule();
}
BENCHMARK(RotatingSaveCalls);

// What a save does beyond those calls, on its own: the flight folder found
// again (on the fake, its documents folder and its search for the host's
// language library).
void FlightFolderOfASave(benchmark::State& state)
{
    StartModule("[User]\nFiles=10\n");
    char path[FlightPathSize];
    for (auto _ : state) {
        ResolveFlightFolder(path);
        benchmark::DoNotOptimize(path[0]);
    }
    DeinitModule();
}
BENCHMARK(FlightFolderOfASave);

// And the check that the newest save is on disk, made directly: its main
// file looked up, the new save's looked up before the ask, and the ten slot
// names folded to capitals once for each of the two saves checked.
void CheckOfASave(benchmark::State& state)
{
    StartModule("[User]\nFiles=10\n");
    const std::string folder = "D:\\Docs\\Flight Simulator Files\\";
    WriteFakeFile(folder + "Varnholt Mon 143004.FLT", 100);
    const std::string newest = folder + "Varnholt Mon 143004.FLT";
    const std::string next = folder + "Varnholt Mon 143005.FLT";
    char slots[10][SlotNameSize] = {};
    OsFileFacts facts;
    for (auto _ : state) {
        benchmark::DoNotOptimize(OsFindFile(newest.c_str(), &facts));
        for (int k = 0; k < 2; k++) {
            memset(slots, 0, sizeof slots);
            for (auto& slot : slots) TextCopyCut(slot, SlotNameSize, "Mon 143005");
            OsCharUpper(slots[0], sizeof slots);
        }
        benchmark::DoNotOptimize(OsFindFile(next.c_str(), &facts));
    }
    DeinitModule();
}
BENCHMARK(CheckOfASave);

void LoadSettingsWithAHundredSlots(benchmark::State& state)
{
    std::string file = "[User]\nFiles=100\n[Files]\nNext=50\n";
    for (int i = 1; i <= 100; i++)
        file += std::to_string(i) + "=Mon 1000" + std::to_string(i % 10) + "\n";
    StartModule(file);
    for (auto _ : state) LoadSettings(Config);
    DeinitModule();
}
BENCHMARK(LoadSettingsWithAHundredSlots);

// What that load needs, on the fake: 105 profile reads (four [User] keys,
// "Next" and the hundred slot names) and three writes back.
void LoadSettingsCalls(benchmark::State& state)
{
    std::string file = "[User]\nFiles=100\n[Files]\nNext=50\n";
    for (int i = 1; i <= 100; i++)
        file += std::to_string(i) + "=Mon 1000" + std::to_string(i % 10) + "\n";
    StartModule(file);
    char value[256];
    const std::string keys[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    for (auto _ : state) {
        for (const char* key : {"SaveOnGround", "Interval", "AlsoSave", "Files"}) {
            OsGetPrivateProfileString("User", key, "", value, sizeof value, Config);
        }
        OsWritePrivateProfileString("User", "Interval", "60", Config);
        OsWritePrivateProfileString("User", "Files", "100", Config);
        OsGetPrivateProfileString("Files", "Next", "", value, sizeof value, Config);
        OsWritePrivateProfileString("Files", "Next", "50", Config);
        for (int i = 1; i <= 100; i++) {
            OsGetPrivateProfileString("Files", std::to_string(i).c_str(), "", value, 32, Config);
        }
    }
    DeinitModule();
}
BENCHMARK(LoadSettingsCalls);

// Keeps each benchmark's time per iteration, for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            Times[run.run_name.function_name] = run.GetAdjustedCPUTime();
            shown.push_back(run);
        }
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    }
    std::map<std::string, double> Times;
};

struct Figure {
    const char* Name;
    const char* Base;  // what it is set beside
    double Goal;       // the ratio it should stay within
};

// The goals: an idle tick is the clock read and a comparison; a refused due
// tick adds the schedules and the gate's few reads of the host's state; a
// save and a load should cost little beyond the calls they must make.
const Figure Figures[] = {
    {"IdleTick", "BareClockRead", 2.0},
    {"DueTickRefusedByTheGate", "BareClockRead", 8.0},
    {"OneRotatingSave", "RotatingSaveCalls", 1.5},
    {"LoadSettingsWithAHundredSlots", "LoadSettingsCalls", 1.25},
};

}  // namespace

// By default each benchmark runs in seven short repetitions, shuffled among
// the others', and the median counts: a figure and its base are then
// measured across the same stretch of a noisy machine. Flags given on the
// command line come after these, and win.
int main(int argc, char** argv)
{
    std::vector<char*> args = {argv[0]};
    char repetitions[] = "--benchmark_repetitions=7";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    char minTime[] = "--benchmark_min_time=0.05";
    for (char* flag : {repetitions, interleave, aggregates, minTime}) args.push_back(flag);
    for (int i = 1; i < argc; i++) args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\nEach figure beside the least the same work costs on the fake, this run:\n");
    int within = 0, judged = 0;
    for (const Figure& figure : Figures) {
        auto found = reporter.Times.find(figure.Name);
        auto base = reporter.Times.find(figure.Base);
        if (found == reporter.Times.end() || base == reporter.Times.end() || base->second <= 0)
            continue;
        double ratio = found->second / base->second;
        bool ok = ratio <= figure.Goal;
        printf("  %-30s %8.2f x %-18s goal: at most %5.2f   %s\n", figure.Name, ratio, figure.Base,
               figure.Goal, ok ? "within the goal" : "OVER THE GOAL");
        judged++;
        within += ok;
    }
    auto save = reporter.Times.find("OneRotatingSave");
    auto calls = reporter.Times.find("RotatingSaveCalls");
    auto folder = reporter.Times.find("FlightFolderOfASave");
    auto check = reporter.Times.find("CheckOfASave");
    if (save != reporter.Times.end() && calls != reporter.Times.end() &&
        folder != reporter.Times.end() && check != reporter.Times.end()) {
        printf(
            "  OneRotatingSave beside RotatingSaveCalls, FlightFolderOfASave and CheckOfASave "
            "together: %.2f x\n",
            save->second / (calls->second + folder->second + check->second));
    }
    printf("native_bench: %d of %d figures within their goals\n", within, judged);
    return 0;
}
