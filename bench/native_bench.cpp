// The module's logic on the fake platform: what a tick, a refused tick, a
// rotating save and a settings load cost, as ratios to a bare read of the
// fake clock measured in the same run.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <map>
#include <string>

#include "module/module.h"
#include "saving/rotating_save.h"
#include "saving/save_gate.h"
#include "saving/scheduler.h"
#include "settings/settings.h"
#include "tests/unit/fake_host.h"
#include "tests/unit/fake_platform.h"

namespace {

const char* const Config = "C:\\Sim\\Varnholt.cfg";

void StartModule(const std::string& settings)
{
    ResetFake();
    ResetModule();
    SetProfileText(Config, settings);
    DllMain(nullptr, 1, nullptr);
    ConnectFakeHost(Module.Generation);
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

void OneRotatingSave(benchmark::State& state)
{
    StartModule("[User]\nFiles=10\n");
    for (auto _ : state) RotatingSave();
    DeinitModule();
}
BENCHMARK(OneRotatingSave);

void LoadSettingsWithAHundredSlots(benchmark::State& state)
{
    std::string file = "[User]\nFiles=100\n[Files]\nNext=50\n";
    for (int i = 1; i <= 100; i++) file += std::to_string(i) + "=Mon 1000" + std::to_string(i % 10) + "\n";
    StartModule(file);
    for (auto _ : state) LoadSettings(Config);
    DeinitModule();
}
BENCHMARK(LoadSettingsWithAHundredSlots);

// Keeps each benchmark's time per iteration, for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) Times[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Times;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double bare = reporter.Times["BareClockRead"];
    if (bare <= 0) return 0;
    printf("\nRatios to a bare read of the fake clock, this run:\n");
    for (const char* name : {"IdleTick", "DueTickRefusedByTheGate", "OneRotatingSave",
                             "LoadSettingsWithAHundredSlots"}) {
        auto found = reporter.Times.find(name);
        if (found != reporter.Times.end()) printf("  %-32s %10.1f x\n", name, found->second / bare);
    }
    return 0;
}
