// The real DLL in the stand-in host, in a 32-bit Windows process: what an idle
// tick costs next to the least any tick handler can do, what a start with a
// hundred slots costs, and what one rotating save costs next to the file
// operations it makes. Ratios within one run; the machines are shared.
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/standin/standin.h"

#include <shlobj.h>

namespace {

volatile DWORD Sink;
const int Rounds = 11;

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

double TimeCalls(HostTickHandler volatile handler, int calls)
{
    double start = Seconds();
    for (int i = 0; i < calls; i++) handler(0, 0);
    return Seconds() - start;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool Start(const std::string& root, const std::vector<std::pair<std::string, std::string>>& user)
{
    if (!StandinPrepareRoot(root, StandinProgramFolder() + "Varnholt.dll")) return false;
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
    const int calls = 10000000;
    std::vector<double> ratios;
    double moduleTime = 0, baseTime = 0;
    for (int round = 0; round < Rounds; round++) {
        double base = TimeCalls(ClockOnlyHandler, calls);
        double idle = TimeCalls(module, calls);
        ratios.push_back(idle / base);
        moduleTime += idle;
        baseTime += base;
    }
    printf("Idle tick, 10^7 calls through the registered handler, %d rounds:\n", Rounds);
    printf("  the module's handler        %6.2f ns a call\n", moduleTime / Rounds / calls * 1e9);
    printf("  a handler that only reads GetTickCount %6.2f ns a call\n", baseTime / Rounds / calls * 1e9);
    printf("  ratio, median of the rounds %6.2f (goal: at most 1.25)\n\n", Median(ratios));
    Stop();
    return 0;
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
    const int starts = 20;
    double start = Seconds();
    for (int i = 0; i < starts; i++) StandinInit();
    double each = (Seconds() - start) / starts;
    printf("InitEntry with \"Files\" 100: %.2f ms a start (%d starts)\n\n", each * 1e3, starts);
    Stop();
    return 0;
}

// The host's save writes six files; that is the host's work, not the
// module's, so it is timed apart and taken out.
double HostSaveTime = 0;

int RotatingSaves(const std::string& root)
{
    Standin = StandinHost();
    if (!Start(root, {{"Interval", "1"}, {"Files", "10"}})) return 1;
    std::string folder = StandinFlightFolder();
    StandinSetWord32(StandinReadyWord, 1);
    StandinTick(1000);
    for (int i = 0; i < 20; i++) StandinTick(1000);  // fill the rotation
    const int saves = 200;
    double total = 0, host = 0;
    for (int i = 0; i < saves; i++) {
        size_t before = Standin.Calls.size();
        double start = Seconds();
        StandinTick(1000);
        total += Seconds() - start;
        if (Standin.Calls.size() == before) return 1;
        // The host's side of the same save, done again on its own.
        start = Seconds();
        for (const std::string& ext : StandinExtensions()) {
            FILE* file = fopen((folder + "host-side" + ext).c_str(), "wb");
            if (file) fclose(file);
        }
        host += Seconds() - start;
    }
    Stop();
    // The file operations of one save, done directly: six removals of a
    // save's files, two profile writes, the documents folder and the
    // language library.
    std::string config = root + "Varnholt.cfg";
    double direct = 0;
    for (int i = 0; i < saves; i++) {
        for (const std::string& ext : StandinExtensions()) {
            FILE* file = fopen((folder + "direct" + ext).c_str(), "wb");
            if (file) fclose(file);
        }
        double start = Seconds();
        for (const std::string& ext : StandinExtensions()) remove((folder + "direct" + ext).c_str());
        WritePrivateProfileStringA("Files", "1", "Mon 101010", config.c_str());
        WritePrivateProfileStringA("Files", "Next", "2", config.c_str());
        char documents[MAX_PATH];
        SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, 0, documents);
        HMODULE language = LoadLibraryA((root + "language.dll").c_str());
        if (language) FreeLibrary(language);
        direct += Seconds() - start;
    }
    double own = (total - host) / saves;
    printf("One rotating save (2004, \"Files\" 10, %d saves):\n", saves);
    printf("  the tick that saves, without the host's own save  %7.1f us\n", own * 1e6);
    printf("  its file operations, made directly                %7.1f us\n", direct / saves * 1e6);
    printf("  ratio                                             %7.2f\n", own / (direct / saves));
    return 0;
}

}  // namespace

int main()
{
    std::string base = StandinProgramFolder() + "bench\\";
    int failed = IdleTicks(base + "idle\\");
    failed |= StartWithAHundredSlots(base + "start\\");
    failed |= RotatingSaves(base + "save\\");
    if (failed) fprintf(stderr, "wine_bench: a run could not be made\n");
    return failed;
}
