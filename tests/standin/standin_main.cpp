// standin: plays the flight simulator for Varnholt.dll in a 32-bit Windows
// process, and tells what the module did.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <string>

#include "tests/standin/flight_script.h"
#include "tests/standin/standin.h"

namespace {

// ParseOptions prints this for --help. The ranges and defaults quoted here are written a second
// time in Options and in ParseOptions, so a change to one of them has to be made in both places.
const char* const Usage =
    "Usage: standin [options]\n"
    "Plays the flight simulator for Varnholt.dll: makes a simulator root, installs\n"
    "the module in its MODULES folder, loads and starts it, and replays a flight\n"
    "in accelerated time, printing each save the module asks for and each file\n"
    "it deletes.\n"
    "\n"
    "  --generation G   simulator generation: 98, 2000, 2002 or 2004 (default 2004)\n"
    "  --root DIR       simulator root to make (default: sim-root beside this\n"
    "                   program). The stand-in marks each root it makes with a\n"
    "                   file only it writes, standin-made.txt, and empties a folder\n"
    "                   only when it holds that mark. Any other folder that is not\n"
    "                   empty, such as a real simulator's, is refused with exit\n"
    "                   status 2, and nothing in it is touched.\n"
    "  --settings FILE  settings file to start from, copied to DIR\\Varnholt.cfg\n"
    "                   (default: none, so the module writes its defaults)\n"
    "  --script FILE    flight script (default: the built-in demo flight)\n"
    "  --factor N       simulated seconds per real second, 1 to 10000, or 0 for\n"
    "                   no waiting (default 20)\n"
    "  --tick MS        simulated milliseconds between ticks, 10 to 5000 (default 100)\n"
    "  --module FILE    the module to install (default: Varnholt.dll beside this\n"
    "                   program)\n"
    "  --clear-flights  empty the generation's flight folder first, and mark it; a\n"
    "                   folder that is not empty and has no mark (in 2004 it is in\n"
    "                   the documents folder, and may hold a pilot's flights) is\n"
    "                   refused in the same way\n"
    "  --fail HOW       the simulator's saves fail while the flight time is from\n"
    "                   --fail-from to --fail-until, in one of the ways the\n"
    "                   pilot's guide tells (\"When the simulator's saves fail\"):\n"
    "                     nothing       no file written, as on a full disk\n"
    "                     empty         every file left at 0 bytes\n"
    "                     cut=P         the main file cut to P percent of its\n"
    "                                   bytes, 0 to 99\n"
    "                     no-companion  the first companion file (.WX) not\n"
    "                                   written; not in 98, whose save is one file\n"
    "                     late=S        the files written S seconds of flight\n"
    "                                   time after the ask, 1 to 3600\n"
    "  --fail-from M:SS flight time the failing saves start (default 0:00)\n"
    "  --fail-until M:SS  flight time they end (default: the end of the flight)\n"
    "  --print-script   print the built-in demo flight and stop\n"
    "  --help           this text\n"
    "\n"
    "Paths may be Windows paths or, under Wine, absolute Unix paths.\n"
    "\n"
    "A flight script has one line per change of the simulator's state:\n"
    "  m:ss  phase  [ground=0|1] [hold=0|1] [ready=0|1] [moving=0|1] [writes=0|1]\n"
    "A key not given keeps its value; the flight starts parked (ground=1,\n"
    "moving=0), ready and not paused, with saves that write their files\n"
    "(writes=0: the simulator's saves write nothing, as on a full disk).\n"
    "The phase 'end' ends the flight.\n"
    "\n"
    "Example: the demo's flight (a save every 20 s, 3 kept) with saves that come\n"
    "out empty from 1:30 to 2:50; the module keeps its last whole saves meanwhile.\n"
    "Beside this program, as in the Windows test kit's folder:\n"
    "  standin --settings flight.cfg --clear-flights --fail empty --fail-from 1:30 --fail-until "
    "2:50\n"
    "In Varnholt's source folder, with make demo's set-up:\n"
    "  make demo DEMO_ARGS='--fail empty --fail-from 1:30 --fail-until 2:50'\n";

// How the host's saves fail, and while when (--fail).
enum FailKind { FailNone, FailNothing, FailEmpty, FailCut, FailNoCompanion, FailLate };

// The failing window is half open: ApplyFailing counts a tick at FromMs as failing and one at
// UntilMs as whole again. The defaults make it cover the whole flight.
struct FailingSaves {
    FailKind Kind = FailNone;
    uint32_t Value = 0;  // cut=P: the percent; late=S: the seconds
    uint32_t FromMs = 0;
    // The largest value stands for "no end given"; Run prints it as "the end" instead of as a
    // time.
    uint32_t UntilMs = UINT32_MAX;
    std::string Given;  // as --fail had it
};

// An empty path means that the option was not given. Run fills in Root and Module beside the
// program, while an empty Settings means that no file is copied and an empty Script means the
// built-in flight.
struct Options {
    StandinGeneration Generation = Sim2004;
    std::string Root;
    std::string Settings;
    std::string Script;
    std::string Module;
    uint32_t Factor = 20;
    uint32_t TickMs = 100;
    bool ClearFlights = false;
    FailingSaves Fail;
};

// Hands back exit status 2, so that a caller can report and leave in one statement, as in return
// Fail("...").
int Fail(const std::string& message)
{
    fprintf(stderr, "standin: %s\nTry 'standin --help'.\n", message.c_str());
    return 2;
}

// Under Wine, "/x/y" is "Z:\x\y".
std::string WindowsPath(std::string path)
{
    // This test looks for a forward slash, so it has to come before the loop that turns them
    // round: "/home/a" becomes "Z:/home/a" here and "Z:\home\a" below. A path that already has a
    // drive letter gets no prefix.
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// Leaves *value alone when it returns false. Both bounds are allowed values.
bool ParseNumber(const char* text, uint32_t low, uint32_t high, uint32_t* value)
{
    char* end = nullptr;
    // strtoul stops at the first character that is not a digit, so end == text means no number at
    // all and *end != 0 means something after it, as in "20x". A number too large comes back as
    // the largest unsigned long, which the upper bound then refuses.
    unsigned long n = strtoul(text, &end, 10);
    if (end == text || *end != 0 || n < low || n > high) return false;
    *value = static_cast<uint32_t>(n);
    return true;
}

// The value of --fail: a way of failing, with its number where it has one.
bool ParseFailKind(const std::string& text, FailingSaves* fail)
{
    // A name that ends in "=" is a prefix with a number after it; the others have to match the
    // whole text.
    const struct {
        const char* Name;
        FailKind Kind;
        uint32_t Low, High;  // of its number; 0, 0: none
    } kinds[] = {
        {"nothing", FailNothing, 0, 0}, {"empty", FailEmpty, 0, 0},
        {"cut=", FailCut, 0, 99},       {"no-companion", FailNoCompanion, 0, 0},
        {"late=", FailLate, 1, 3600},
    };
    for (const auto& kind : kinds) {
        const size_t length = strlen(kind.Name);
        // High tells whether a number is expected, since Low is 0 for cut= too. A new kind with a
        // number therefore needs a High above 0.
        const bool numbered = kind.High != 0;
        // For "cut=50" the first four characters are compared and "50" goes on to ParseNumber.
        // Without a number the whole text must be equal, so "emptyish" is not taken for "empty".
        if (numbered ? text.compare(0, length, kind.Name) != 0 : text != kind.Name) continue;
        fail->Kind = kind.Kind;
        // A bare "cut=" fails here, because ParseNumber finds no digits. Kind is already set by
        // then, but ParseOptions gives up on false, so the half-filled value goes no further.
        return !numbered || ParseNumber(text.c_str() + length, kind.Low, kind.High, &fail->Value);
    }
    return false;
}

// Returns 0 to go on, or the exit code.
int ParseOptions(int argc, char** argv, Options* options, bool* done)
{
    // The options that take no value are dealt with first; whatever gets past them is taken to be
    // a name followed by its value. When an option is repeated, the later value replaces the
    // earlier one.
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            fputs(Usage, stdout);
            *done = true;
            return 0;
        }
        if (arg == "--print-script") {
            fputs(DemoScript, stdout);
            *done = true;
            return 0;
        }
        if (arg == "--clear-flights") {
            options->ClearFlights = true;
            continue;
        }
        // The name has not been checked yet at this point, so a misspelt option in last place also
        // ends here; the message covers both cases.
        if (i + 1 >= argc) return Fail("'" + arg + "' needs a value, or is not an option");
        const char* value = argv[++i];
        uint32_t n = 0;
        if (arg == "--generation") {
            const std::string name = value;
            // The index into SimHosts is also the generation's enum value, which is what makes the
            // cast below work. The table and StandinGeneration must keep the same order.
            int found = -1;
            for (int g = 0; g < SimGenerationCount; g++) {
                if (name == SimHosts[g].Name) found = g;
            }
            if (found < 0)
                return Fail("the generation is 98, 2000, 2002 or 2004, not '" + name + "'");
            options->Generation = static_cast<StandinGeneration>(found);
        } else if (arg == "--root") {
            options->Root = WindowsPath(value);
        } else if (arg == "--settings") {
            options->Settings = WindowsPath(value);
        } else if (arg == "--script") {
            options->Script = WindowsPath(value);
        } else if (arg == "--module") {
            options->Module = WindowsPath(value);
        } else if (arg == "--factor") {
            if (!ParseNumber(value, 0, 10000, &n)) return Fail("the factor is 0 to 10000");
            options->Factor = n;
        } else if (arg == "--fail") {
            // Kept as typed, for the line about failing saves that Run prints before the flight.
            options->Fail.Given = value;
            if (!ParseFailKind(value, &options->Fail))
                return Fail(
                    "--fail is nothing, empty, cut=0 to 99, no-companion or late=1 to "
                    "3600, not '" +
                    std::string(value) + "'");
        } else if (arg == "--fail-from" || arg == "--fail-until") {
            // Both options share one parser; this picks the field that it fills.
            uint32_t* ms = arg == "--fail-from" ? &options->Fail.FromMs : &options->Fail.UntilMs;
            if (!ParseFlightTime(value, ms)) return Fail(arg + " is a flight time, m:ss");
        } else if (arg == "--tick") {
            if (!ParseNumber(value, 10, 5000, &n)) return Fail("the tick is 10 to 5000 ms");
            options->TickMs = n;
        } else {
            return Fail("unknown option '" + arg + "'");
        }
    }
    // These two checks wait until all arguments are read, because --fail, --generation and the two
    // times may come in any order.
    if (options->Fail.Kind == FailNoCompanion && options->Generation == Sim98)
        return Fail("a save of 98 is one file, with no companion to leave out");
    // Equal times are refused as well, since the window would hold no tick. That includes
    // --fail-until 0:00 with the default start of 0.
    if (options->Fail.FromMs >= options->Fail.UntilMs)
        return Fail("--fail-until comes after --fail-from");
    return 0;
}

// The flight folder's files, without the stand-in's mark.
std::vector<std::string> FlightFiles(const std::string& folder)
{
    // PrintEnd searches this list with binary_search, so it depends on the files being in sorted
    // order. Taking out the mark with std::remove keeps the order of the rest.
    std::vector<std::string> files = ListFolder(folder);
    files.erase(std::remove(files.begin(), files.end(), StandinMark), files.end());
    return files;
}

// Whole seconds, rounded down, with the minutes padded to three places so that the event lines
// stay in columns: 90500 ms gives 1 minute and 90 % 60 = 30 seconds, "  1:30".
std::string Clock(uint32_t ms)
{
    char text[32];
    snprintf(text, sizeof text, "%3u:%02u", ms / 60000, ms / 1000 % 60);
    return text;
}

// Under Wine, where a Windows path is on this machine; on Windows, empty.
// Wine's kernel32 exports the mapping; its result is on the process heap.
std::string UnixPath(const std::string& windows)
{
    typedef char*(__cdecl * ToUnix)(const wchar_t*);
    FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
    // Windows itself has no such export, so there the function ends here with an empty path and
    // PrintPlace leaves out its second line.
    if (found == nullptr) return "";
    ToUnix toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(found));
    wchar_t wide[2 * MAX_PATH] = {};
    // The length -1 makes the call convert the closing null too. It returns 0 when the path does
    // not fit in the buffer, and the path is then treated as having no mapping.
    if (MultiByteToWideChar(CP_ACP, 0, windows.c_str(), -1, wide, 2 * MAX_PATH) == 0) return "";
    char* mapped = toUnix(wide);
    if (mapped == nullptr) return "";
    std::string path = mapped;
    // The text is copied into path first, because mapped may not be read after this.
    HeapFree(GetProcessHeap(), 0, mapped);
    return path;
}

// A path as the module sees it, and under Wine also where it is here.
void PrintPlace(const char* label, const std::string& windows)
{
    printf("%-16s%s\n", label, windows.c_str());
    std::string here = UnixPath(windows);
    if (!here.empty()) printf("%-16s(on this machine: %s)\n", "", here.c_str());
}

// What the run is, for someone who has not read the code: what the stand-in
// is, and how its flight time relates to the real time the run takes.
void PrintIntroduction(const Options& options)
{
    printf(
        "The stand-in simulator is a small Windows program that plays Flight Simulator\n"
        "%s for the real Varnholt.dll: it loads the DLL from a simulator folder of\n"
        "its own, answers the module's calls as the simulator would, writes the\n"
        "flight files of each save the module asks for, and replays a scripted flight.\n"
        "It empties no folder but those it made, which hold its mark, %s.\n",
        SimHosts[options.Generation].Name, StandinMark);
    printf("Its clock: each tick moves the flight on by %u ms and calls the module's tick\n",
           options.TickMs);
    // Factor 0 has to leave before the text below, which divides by it.
    if (options.Factor == 0) {
        printf(
            "handler once; with no waiting, the ticks follow each other as fast as the\n"
            "module answers, and every time shown is flight time.\n\n");
        return;
    }
    // With the defaults, 100 ms of flight at x20 gives a tick every 5 ms. The division is done in
    // double so that 100 ms at x30 shows as 3.33333 and not as 3.
    printf(
        "handler once; at time x%u, %u seconds of flight pass in each real second,\n"
        "so a tick comes every %g ms of real time. Every time shown is flight time.\n\n",
        options.Factor, options.Factor, static_cast<double>(options.TickMs) / options.Factor);
}

// Returns an empty string when the key or the section is not there; a value longer than 255
// characters is cut.
std::string Setting(const std::string& config, const char* section, const char* key)
{
    char value[256] = {};
    GetPrivateProfileStringA(section, key, "", value, sizeof value, config.c_str());
    return value;
}

// The simulator's state as the script has it, carried from tick to tick by Replay. The starting
// values are the parked aircraft that the usage text describes.
struct Flight {
    int Ground = 1, Hold = 0, Ready = 1, Moving = 0, Writes = 1;
    // Starts at 1 and goes up by one for each tick in motion, so it does not equal the 0 that
    // means "no ground save yet". Otherwise Refusal would call a fresh flight unmoved since a save
    // that was not made.
    uint32_t Position = 1;
    // Where the aircraft stood at the last save made on the ground; 0: none.
    uint32_t GroundSavePosition = 0;
};

// Standin.Generation must be set before this is called, since it picks the offset of the on-ground
// word. Replay calls this ahead of each tick, so that the module's handler finds the state of that
// moment.
void ApplyState(const Flight& flight)
{
    StandinSetWord16(StandinHoldWord, static_cast<uint16_t>(flight.Hold));
    StandinSetWord32(StandinReadyWord, static_cast<uint32_t>(flight.Ready));
    StandinSetWord16(SimHosts[Standin.Generation].OnGroundOffset,
                     static_cast<uint16_t>(flight.Ground));
    StandinSetWord32(StandinPosition, flight.Position);
    // Set afresh from the script each time. ApplyFailing may then turn it off for the same tick,
    // so it has to run after this.
    Standin.WriteFlightFiles = flight.Writes != 0;
}

// Why the host's state may have kept a save from coming: only what the host
// itself set and saw, never the module's rules.
std::string Refusal(const Flight& flight)
{
    std::string why;
    // Joins the reasons with "; ", so a paused aircraft on the ground gives "paused; on the
    // ground".
    auto add = [&](const char* reason) { why += (why.empty() ? "" : "; ") + std::string(reason); };
    if (flight.Hold) add("paused");
    if (!flight.Ready && SimHosts[Standin.Generation].HasReadyWord) add("not ready");
    // The two are equal when no tick in motion has passed since Describe noted a rotating save on
    // the ground.
    if (flight.Ground && flight.Position == flight.GroundSavePosition) {
        add("on the ground, not moved since the last save there");
    } else if (flight.Ground) {
        add("on the ground");
    }
    return why.empty() ? "nothing in the host's state explains it" : why;
}

// One line per save whose files went, by the module ("deleted") or otherwise
// ("removed"): its title and the extensions of its files.
void DescribeGone(const std::vector<std::string>& files, const char* how, uint32_t at)
{
    std::vector<std::pair<std::string, std::string>> saves;
    for (const std::string& file : files) {
        size_t dot = file.rfind('.');
        // Without a dot, substr takes the whole name as the stem and the extension stays empty.
        // The last dot is the one that counts, so dots inside a title stay in it.
        std::string stem = file.substr(0, dot);
        std::string ext = dot == std::string::npos ? "" : file.substr(dot);
        // Compares with the latest save alone, so the files of one save must follow each other in
        // the list: Trip.one and Trip.two become one line, "Trip" with ".one .two".
        if (saves.empty() || saves.back().first != stem) saves.push_back({stem, ""});
        saves.back().second += (saves.back().second.empty() ? "" : " ") + ext;
    }
    // The word in how is both printed and used to choose the note at the end of the line, so the
    // callers must spell "deleted" in just this way.
    const bool byModule = strcmp(how, "deleted") == 0;
    for (const auto& save : saves) {
        printf("%s   %-9s %-28s %s%s\n", Clock(at).c_str(), how, save.first.c_str(),
               save.second.c_str(), byModule ? "" : "   (not by the module)");
    }
}

// What the host's failing saves leave, said on each save they make; empty
// while they do not fail, or when they write nothing at all.
std::string FailingNow;

// The main file cut short as the host writes it (--fail cut=P).
uint32_t CutPercentNow = 100;

// Run hangs this on Standin.AfterFilesWritten. The folder must end in a backslash, because the
// title is put straight after it. A file that cannot be opened is left as it is, without a
// message.
void CutMainFile(const std::string& folder, const std::string& title)
{
    // 100 means that no cut is in force; ApplyFailing sets it so outside the failing window and
    // for the other kinds of failure.
    if (CutPercentNow >= 100) return;
    std::string path = folder + title + StandinExtensions()[0];
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD size = GetFileSize(file, nullptr);
    // The product is taken in 64 bits, as 50,000,000 bytes times 99 would not fit in 32. A file of
    // 1000 bytes at 30 percent is cut at byte 300.
    SetFilePointer(file, static_cast<LONG>(static_cast<uint64_t>(size) * CutPercentNow / 100),
                   nullptr, FILE_BEGIN);
    // Ends the file at the current file pointer, so the pointer must have been moved first.
    SetEndOfFile(file);
    CloseHandle(file);
}

// What the host's saves leave while they fail as --fail says.
std::string FailingText(const FailingSaves& fail)
{
    // The text has a second use: ApplyFailing compares it with the text of the tick before to find
    // out whether anything changed.
    const std::vector<std::string> ext = StandinExtensions();
    char text[96];
    switch (fail.Kind) {
    case FailNothing:
        return "no files written";
    case FailEmpty:
        return "files written empty";
    case FailCut:
        snprintf(text, sizeof text, "%s cut to %u%%", ext[0].c_str(), fail.Value);
        return text;
    case FailNoCompanion:
        return "no " + (ext.size() > 1 ? ext[1] : std::string("companion")) + " written";
    case FailLate:
        snprintf(text, sizeof text, "files to come %u s late", fail.Value);
        return text;
    default:
        return "";
    }
}

// The host's saves as --fail has them at flight time at; the first tick of
// each change says so.
void ApplyFailing(const FailingSaves& fail, uint32_t at)
{
    const bool failing = fail.Kind != FailNone && at >= fail.FromMs && at < fail.UntilMs;
    // This can turn the writing off but never on, so a script's writes=0 still holds outside the
    // window. Nothing has to restore it afterwards, since ApplyState sets it again on the next
    // tick.
    if (failing && fail.Kind == FailNothing) Standin.WriteFlightFiles = false;
    // This and the three settings below are assigned on each call, whether failing or not, so they
    // fall back to whole saves by themselves when the window ends.
    Standin.EmptyFlightFiles = failing && fail.Kind == FailEmpty;
    CutPercentNow = failing && fail.Kind == FailCut ? fail.Value : 100;
    Standin.CompanionCut = failing && fail.Kind == FailNoCompanion ? CutMissing : CutNone;
    Standin.WriteLateMs = failing && fail.Kind == FailLate ? fail.Value * 1000 : 0;
    const std::string now = failing ? FailingText(fail) : "";
    // Both texts are empty at the start of a run that does not fail yet, so nothing is announced
    // until the first change.
    if (now == FailingNow) return;
    if (now.empty()) {
        printf("%s   saves     the simulator's saves are whole again\n", Clock(at).c_str());
    } else {
        printf("%s   saves     from now on the simulator's saves fail: %s\n", Clock(at).c_str(),
               now.c_str());
    }
    FailingNow = now;
}

// Prints the line for one host call and, for a rotating save, tells Replay through rotatingSaved.
// FailingNow already describes this tick, because ApplyFailing runs before the module's handler.
void Describe(const StandinCall& call, uint32_t at, Flight* flight, bool* rotatingSaved)
{
    if (call.Name == "save") {
        // rfind with position 0 can match at the very start only, which makes it a test for a
        // prefix. A title with that prefix still counts as a fixed name when its description
        // speaks of AlsoSave.
        bool rotating = call.Title.rfind("Varnholt ", 0) == 0 &&
                        call.Description.find("AlsoSave") == std::string::npos;
        const char* kind = rotating ? "(rotating)" : "(fixed name)";
        if (call.Wrote && !FailingNow.empty()) {
            printf("%s   asked; %s: %s %s\n", Clock(at).c_str(), FailingNow.c_str(),
                   call.Title.c_str(), kind);
        } else if (call.Wrote) {
            printf("%s   saved     %-28s %s\n", Clock(at).c_str(), call.Title.c_str(), kind);
        } else {
            printf("%s   asked; no files written: %s %s\n", Clock(at).c_str(), call.Title.c_str(),
                   kind);
        }
        // A rotating save counts once it is asked for, even when no files were written, so Replay
        // prints no "refused" line for it. Where the aircraft stood is noted for Refusal.
        if (rotating) {
            *rotatingSaved = true;
            if (flight->Ground) flight->GroundSavePosition = flight->Position;
        }
    } else if (call.Name == "unexpected") {
        printf("%s   the module called a host entry that this generation does not serve\n",
               Clock(at).c_str());
    }
}

// Each pass brings the script up to date, sets the host's state, waits for the real time, runs the
// module's handler and then prints what the handler did. The state must be in place before
// StandinTick, or the handler would see that of the tick before.
void Replay(const FlightScript& script, const Options& options)
{
    Flight flight;
    size_t next = 0;
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (uint32_t at = 0; at <= script.EndMs; at += options.TickMs) {
        // Several steps may fall due in one tick. A step between two ticks takes effect at the
        // later one but is printed with its own time: with ticks of 3000 ms, a step at 0:05 is
        // applied at 0:06. The steps have to be in order of time, since the loop stops at the
        // first one still to come.
        for (; next < script.Steps.size() && script.Steps[next].AtMs <= at; next++) {
            const ScriptStep& step = script.Steps[next];
            // A negative value means that the line did not give this key, so the flight keeps what
            // it had.
            if (step.Ground >= 0) flight.Ground = step.Ground;
            if (step.Hold >= 0) flight.Hold = step.Hold;
            if (step.Ready >= 0) flight.Ready = step.Ready;
            if (step.Moving >= 0) flight.Moving = step.Moving;
            if (step.Writes >= 0) flight.Writes = step.Writes;
            printf("%s   phase     %s\n", Clock(step.AtMs).c_str(), step.Phase.c_str());
        }
        if (flight.Moving) flight.Position++;
        ApplyState(flight);
        ApplyFailing(options.Fail, at);
        if (options.Factor != 0) {
            // Counted from the start of the replay and not from the last tick, so that a Sleep
            // that runs long does not add up over the flight. At x20, flight time 60000 ms is due
            // after 3 real seconds.
            double due = static_cast<double>(at) / options.Factor / 1000.0;
            for (;;) {
                QueryPerformanceCounter(&now);
                if (static_cast<double>(now.QuadPart - start.QuadPart) / frequency.QuadPart >= due)
                    break;
                Sleep(1);
            }
        }
        // The call log keeps growing through the run; what lies beyond this mark was added by this
        // tick's handler and the check for removals after it.
        size_t before = Standin.Calls.size();
        // The first tick passes 0, as no flight time has gone by yet. After that, the sum of the
        // steps equals at.
        StandinTick(at == 0 ? 0 : options.TickMs);
        // A file removed by hand between saves shows within a second of
        // flight time, not only at the next save.
        if (at % 1000 < options.TickMs) StandinNoteRemovals();
        bool looked = false;
        bool rotatingSaved = false;
        std::vector<std::string> deleted, removed;
        // Prints the files gathered so far as groups and empties both lists, so that the next
        // group starts afresh.
        auto describeGone = [&] {
            DescribeGone(deleted, "deleted", at);
            DescribeGone(removed, "removed", at);
            deleted.clear();
            removed.clear();
        };
        // Lost files are gathered and not printed one by one, which lets DescribeGone put the
        // files of one save on one line.
        for (size_t k = before; k < Standin.Calls.size(); k++) {
            const StandinCall& call = Standin.Calls[k];
            if (call.Name == "deleted" || call.Name == "removed") {
                (call.Name == "deleted" ? deleted : removed).push_back(call.Title);
                continue;
            }
            // Such an entry prints nothing itself; it is remembered for the "refused" line at the
            // end of the tick.
            if (call.Name == "state") {
                looked = true;
                continue;
            }
            // Whatever was gathered is printed before this call's own line, which keeps deletions
            // and saves in the order in which they came.
            describeGone();
            Describe(call, at, &flight, &rotatingSaved);
        }
        // For files that went after the last other call of the tick, or in a tick without one.
        describeGone();
        // The module looked at the host's state, and no rotating save came.
        if (looked && !rotatingSaved) {
            // A save under a fixed name does not prevent this line, since Describe sets
            // rotatingSaved for rotating ones alone.
            printf("%s   refused   %s\n", Clock(at).c_str(), Refusal(flight).c_str());
        }
    }
}

// The files the host's saves wrote in this run, by name.
std::set<std::string> WrittenThisRun()
{
    // Pairs each title with each of the generation's extensions. Being a set, it holds a name once
    // however often a title was saved over.
    std::set<std::string> written;
    for (const StandinCall& call : StandinCalls("save")) {
        for (const std::string& ext : StandinExtensions()) written.insert(call.Title + ext);
    }
    return written;
}

// before: the flight folder's files when the stand-in started. Those that
// this run did not write again are marked, so that an earlier run's
// leftovers do not pass for this run's saves.
void PrintEnd(const std::string& folder, const std::string& config,
              const std::vector<std::string>& before)
{
    // Run calls this after the module is unloaded, so the folder and the settings are shown as
    // they stand once the module has finished.
    std::set<std::string> written = WrittenThisRun();
    printf("\nAt the end:\n");
    PrintPlace("Flight folder:", folder);
    for (const std::string& name : FlightFiles(folder)) {
        bool leftover =
            std::binary_search(before.begin(), before.end(), name) && written.count(name) == 0;
        if (leftover) {
            printf("  %-30s  (there before this run)\n", name.c_str());
        } else {
            printf("  %s\n", name.c_str());
        }
    }
    printf("\n");
    PrintPlace("Settings file:", config);
    printf("  as the module left it:\n");
    std::string text = ReadFileText(config);
    size_t at = 0;
    // The last line may lack its newline; end is then the size of the text and at moves one past
    // it, which ends the loop. A newline at the very end adds no blank line.
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        printf("    %s\n", line.c_str());
        at = end + 1;
    }
}

// Checks what it can before it touches the disk, then makes the root, sets up the host, loads and
// starts the module, replays the flight and takes it all down. An early return reports through
// Fail, with status 2.
int Run(const Options& given)
{
    Options options = given;
    std::string here = StandinProgramFolder();
    if (options.Root.empty()) options.Root = here + "sim-root";
    // File names are put straight after Root from here on, so it must end in a backslash. The
    // default above has made sure that it is not empty, which back() requires.
    if (options.Root.back() != '\\') options.Root += '\\';
    if (options.Module.empty()) options.Module = here + "Varnholt.dll";
    if (!FileExists(options.Module)) return Fail("no module at " + options.Module);

    FlightScript script;
    std::string text = DemoScript, error;
    if (!options.Script.empty()) {
        if (!FileExists(options.Script)) return Fail("no flight script at " + options.Script);
        text = ReadFileText(options.Script);
    }
    // Parsed before any folder is made, so a mistake in the script leaves the root as it was.
    if (!ParseFlightScript(text, &script, &error)) return Fail("flight script: " + error);

    // Asked before StandinPrepareRoot so that a refused folder gets a message of its own, apart
    // from a root that could not be made.
    if (!StandinMayEmpty(options.Root)) return Fail(StandinRefusal(options.Root));
    if (!StandinPrepareRoot(options.Root, options.Module))
        return Fail("cannot make " + options.Root);
    std::string config = options.Root + "Varnholt.cfg";
    // Comes after the root is prepared, since the copy goes into it, and before the module is
    // loaded, so that the module starts from these settings. FALSE lets the copy replace a file of
    // the same name.
    if (!options.Settings.empty() && !CopyFileA(options.Settings.c_str(), config.c_str(), FALSE)) {
        return Fail("cannot copy the settings file " + options.Settings);
    }

    Standin.WatchFolder = true;
    Standin.WatchStateReads = true;
    Standin.AfterFilesWritten = CutMainFile;
    // Has to be set before ApplyState, which looks up the on-ground offset by it.
    Standin.Generation = options.Generation;
    GetLocalTime(&Standin.Time);
    std::string folder = StandinFlightFolder();
    // One false result covers both a folder that may not be emptied and a failure while emptying
    // it; asking StandinMayEmpty afterwards picks the right message.
    if (options.ClearFlights && !StandinMakeOwnFolder(folder)) {
        if (!StandinMayEmpty(folder)) return Fail(StandinRefusal(folder));
        return Fail("cannot empty " + folder);
    }
    // Taken after any clearing and before the module is loaded, so it holds what earlier runs left
    // and nothing from this one.
    const std::vector<std::string> before = FlightFiles(folder);
    if (!StandinOpenWindow(options.Generation)) return Fail("cannot open the main window");
    if (!StandinLoad()) return Fail("cannot load " + options.Root + "MODULES\\Varnholt.dll");
    Flight parked;
    // The parked state is in place before StandinInit, so the module does not start on words that
    // were not set.
    ApplyState(parked);
    StandinInit();

    // The settings are read after StandinInit, because without --settings it is the module that
    // writes them. Three letters are compared, in either case, so "Yes" followed by other text
    // still counts as yes.
    const bool onGround = _strnicmp(Setting(config, "User", "SaveOnGround").c_str(), "yes", 3) == 0;
    std::string also = Setting(config, "User", "AlsoSave");
    PrintIntroduction(options);
    std::string pace =
        options.Factor == 0 ? "no waiting" : "time x" + std::to_string(options.Factor);
    printf("Stand-in %s, %s, a tick every %u ms\n", StandinTitle(options.Generation), pace.c_str(),
           options.TickMs);
    PrintPlace("Simulator root:", options.Root);
    PrintPlace("Flight folder:", folder);
    if (!before.empty()) {
        printf("%-16s(it holds %u files from before this run)\n", "",
               static_cast<unsigned>(before.size()));
    }
    PrintPlace("Settings file:", config);
    printf("Settings: Interval %s s, Files %s, SaveOnGround %s",
           Setting(config, "User", "Interval").c_str(), Setting(config, "User", "Files").c_str(),
           onGround ? "yes" : "no");
    if (!also.empty())
        printf(", AlsoSave \"%s\" every %s s", also.c_str(),
               Setting(config, "User", "AlsoInterval").c_str());
    printf("\n");
    const FailingSaves& fail = options.Fail;
    if (fail.Kind != FailNone) {
        std::string from = Clock(fail.FromMs), until = Clock(fail.UntilMs);
        // Clock pads with spaces for the event columns; inside a sentence "  1:30" has to become
        // "1:30".
        from.erase(0, from.find_first_not_of(' '));
        until.erase(0, until.find_first_not_of(' '));
        printf("Failing saves: %s from %s to %s of flight time\n", fail.Given.c_str(), from.c_str(),
               fail.UntilMs == UINT32_MAX ? "the end" : until.c_str());
    }
    printf("\n  time   event\n");

    Replay(script, options);
    // The module is stopped before it is unloaded, and the window it was given closes last, in the
    // reverse of the order above.
    StandinDeinit();
    StandinUnload();
    StandinCloseWindow();
    PrintEnd(folder, config, before);
    // Status 0 says that the replay ran to its end, not that the module did well; saves that were
    // refused or failed do not change it.
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    // Needed beside the exit code, because --help and --print-script return 0 as well, yet must
    // stop the program before Run.
    bool done = false;
    int code = ParseOptions(argc, argv, &options, &done);
    if (code != 0 || done) return code;
    return Run(options);
}
