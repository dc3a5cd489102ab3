// The real DLL in the stand-in host, in a 32-bit Windows process. Each figure
// is the module's own cost beside the least that the same work can cost,
// measured in the same rounds of the same run, and judged against its goal:
//   - an idle tick, beside a handler that only reads the clock;
//   - a start with "Files" 100, beside its profile reads and writes made
//     directly;
//   - a rotating save, without the host's own save handler (timed inside the
//     stand-in and taken out), beside the file operations a save needs: the
//     deletion of the old save's six files and two profile writes. What else
//     the module does on a save is then timed on its own, to say where any
//     excess goes.
// The machines are shared and noisy: every figure is a median of rounds, and
// nothing here fails on a time. The exit status says only whether the runs
// could be made.
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/standin/standin.h"

namespace {

volatile DWORD Sink;
const int Rounds = 11;

struct Verdicts {
    int Within = 0;
    std::vector<std::string> Over;
};
Verdicts Judged;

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

// One measured line: what, how much, in what unit, and a note.
void Line(const char* what, double value, const char* unit, const char* note = "")
{
    printf("  %-48s %9.2f %-2s%s%s\n", what, value, unit, note[0] ? "  " : "", note);
}

void Judge(const char* figure, double ratio, double goal)
{
    bool within = ratio <= goal;
    char what[64];
    snprintf(what, sizeof what, "ratio, median of %d rounds", Rounds);
    char verdict[64];
    snprintf(verdict, sizeof verdict, "goal: at most %.2f   %s", goal,
             within ? "within the goal" : "OVER THE GOAL");
    Line(what, ratio, "", verdict);
    if (within) {
        Judged.Within++;
    } else {
        Judged.Over.push_back(figure);
    }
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
    printf("Idle tick, 10^7 calls through the registered handler a round:\n");
    Line("the module's handler, a call", moduleTime / Rounds / calls * 1e9, "ns");
    Line("a handler that only reads the clock, a call", baseTime / Rounds / calls * 1e9, "ns");
    Judge("idle tick", Median(ratios), 1.25);
    printf("\n");
    Stop();
    return 0;
}

// The profile calls of a start with "Files" 100, made directly on a copy of
// the module's settings file: the five [User] and [Files] keys and the 100
// slot names read, and "Interval", "Files" and "Next" written back.
void StartCalls(const std::string& config)
{
    char value[256];
    for (const char* key : {"SaveOnGround", "Interval", "AlsoSave", "Files"}) {
        GetPrivateProfileStringA("User", key, "", value, sizeof value, config.c_str());
    }
    WritePrivateProfileStringA("User", "Interval", "60", config.c_str());
    WritePrivateProfileStringA("User", "Files", "100", config.c_str());
    GetPrivateProfileStringA("Files", "Next", "", value, sizeof value, config.c_str());
    WritePrivateProfileStringA("Files", "Next", "1", config.c_str());
    for (int i = 1; i <= 100; i++) {
        GetPrivateProfileStringA("Files", std::to_string(i).c_str(), "", value, 32, config.c_str());
    }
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
    const int starts = 5;
    std::vector<double> ratios;
    double moduleTime = 0, directTime = 0;
    for (int round = 0; round < Rounds; round++) {
        double start = Seconds();
        for (int i = 0; i < starts; i++) StandinInit();
        double module = Seconds() - start;
        start = Seconds();
        for (int i = 0; i < starts; i++) StartCalls(copy);
        double direct = Seconds() - start;
        ratios.push_back(module / direct);
        moduleTime += module;
        directTime += direct;
    }
    printf("A start (InitEntry) with \"Files\" 100, %d starts a round:\n", starts);
    Line("the module's start", moduleTime / Rounds / starts * 1e3, "ms");
    Line("its 105 profile reads and 3 writes, made directly", directTime / Rounds / starts * 1e3,
         "ms");
    Judge("start", Median(ratios), 1.25);
    printf("\n");
    Stop();
    return 0;
}

// What the module does on a save beyond the necessary, made directly.
struct Extras {
    double Documents = 0;  // the documents folder, through SHFolder.DLL
    double Language = 0;   // the language library: load, one string, free
    // The newest save's main file looked up, and the new one's before the
    // ask; the slot names in capitals, once for each of the two saves checked.
    double Checks = 0;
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

// The file operations a rotating save needs: the old save's six files
// deleted (as the module deletes them, with remove) and two profile writes,
// the slot's new name and the cursor. Each write changes its value, as the
// module's do: Wine leaves the file alone when a write changes nothing.
double NecessaryOperations(const std::string& stem, const std::string& config, int saves)
{
    static int written = 0;
    double total = 0;
    for (int i = 0; i < saves; i++) {
        WriteSaveFiles(stem);
        written++;
        char name[32], next[16];
        snprintf(name, sizeof name, "Mon 1%05d", written % 100000);
        snprintf(next, sizeof next, "%d", written % 10 + 1);
        double start = Seconds();
        for (const std::string& ext : StandinExtensions()) remove((stem + ext).c_str());
        WritePrivateProfileStringA("Files", "4", name, config.c_str());
        WritePrivateProfileStringA("Files", "Next", next, config.c_str());
        total += Seconds() - start;
    }
    return total;
}

typedef HRESULT(WINAPI* GetFolderPathFn)(HWND, int, HANDLE, DWORD, char*);

void LookUp(const std::string& path)
{
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(path.c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

Extras ExtraOperations(const std::string& root, const std::string& stem, int saves)
{
    Extras extras;
    WriteSaveFiles(stem);
    static char slots[10][32];
    HMODULE shell = LoadLibraryA("SHFolder.DLL");
    auto getFolderPath = reinterpret_cast<GetFolderPathFn>(
        reinterpret_cast<void*>(shell ? GetProcAddress(shell, "SHGetFolderPathA") : nullptr));
    for (int i = 0; i < saves; i++) {
        char path[MAX_PATH];
        double start = Seconds();
        if (getFolderPath) getFolderPath(nullptr, 5, nullptr, 0, path);
        extras.Documents += Seconds() - start;
        start = Seconds();
        HMODULE language = LoadLibraryA((root + "language.dll").c_str());
        if (language) {
            LoadStringA(language, 0x9000, path, 64);
            FreeLibrary(language);
        }
        extras.Language += Seconds() - start;
        start = Seconds();
        LookUp(stem + ".FLT");
        LookUp(stem + "new.FLT");
        for (int k = 0; k < 2; k++) {
            for (auto& slot : slots) snprintf(slot, sizeof slot, "Mon 1%05d", i);
            CharUpperBuffA(slots[0], sizeof slots);
        }
        extras.Checks += Seconds() - start;
    }
    for (const std::string& ext : StandinExtensions()) remove((stem + ext).c_str());
    if (shell) FreeLibrary(shell);
    return extras;
}

int RotatingSaves(const std::string& root)
{
    Standin = StandinHost();
    if (!Start(root, {{"Interval", "1"}, {"Files", "10"}})) return 1;
    std::string folder = StandinFlightFolder();
    std::string config = root + "direct.cfg";
    StandinSetWord32(StandinReadyWord, 1);
    StandinTick(1000);
    for (int i = 0; i < 20; i++) StandinTick(1000);  // fill the rotation
    CopyFileA((root + "Varnholt.cfg").c_str(), config.c_str(), FALSE);
    const int saves = 20;
    std::vector<double> ratios;
    double own = 0, host = 0, necessary = 0;
    Extras extras;
    for (int round = 0; round < Rounds; round++) {
        double tick = 0;
        int64_t hostBefore = Standin.SaveCounts;
        for (int i = 0; i < saves; i++) {
            size_t before = Standin.Calls.size();
            double start = Seconds();
            StandinTick(1000);
            tick += Seconds() - start;
            if (Standin.Calls.size() == before) return 1;
        }
        double inHost = CountsToSeconds(Standin.SaveCounts - hostBefore);
        double direct = NecessaryOperations(folder + "direct", config, saves);
        Extras more = ExtraOperations(root, folder + "extra", saves);
        ratios.push_back((tick - inHost) / direct);
        own += tick - inHost;
        host += inHost;
        necessary += direct;
        extras.Documents += more.Documents;
        extras.Language += more.Language;
        extras.Checks += more.Checks;
    }
    Stop();
    const double each = 1e6 / (Rounds * saves);
    printf("One rotating save (2004, \"Files\" 10, %d saves a round), without the host's save:\n",
           saves);
    Line("the host's save handler, taken out", host * each, "us");
    Line("the module's own part of the saving tick", own * each, "us");
    Line("its necessary file operations, made directly", necessary * each, "us",
         "six deletions, two profile writes");
    Judge("rotating save", Median(ratios), 1.25);
    printf("  what else it does on every save, made directly:\n");
    Line("  the documents folder (SHGetFolderPathA)", extras.Documents * each, "us");
    Line("  the language library (load, string, free)", extras.Language * each, "us");
    Line("  the on-disk check (two lookups, two case foldings)", extras.Checks * each, "us");
    double all = necessary + extras.Documents + extras.Language + extras.Checks;
    char note[64];
    snprintf(note, sizeof note, "the module's own part is %.2f of it", own / all);
    Line("  these and the necessary operations", all * each, "us", note);
    printf("\n");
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
    printf("wine_bench: %d of %d figures within their goals", Judged.Within,
           Judged.Within + static_cast<int>(Judged.Over.size()));
    for (size_t i = 0; i < Judged.Over.size(); i++) {
        printf("%s%s", i == 0 ? "; over: " : ", ", Judged.Over[i].c_str());
    }
    printf("\n");
    return 0;
}
