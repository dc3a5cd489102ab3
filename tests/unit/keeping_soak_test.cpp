// Days of one-second ticks while the host and the machine fail in turn, as
// a pilot's machine does: full disks that cut saves short, hosts that write
// late, elsewhere or nothing, a scanner that removes new files, a program
// that holds an old one open, files the pilot's rights protect, a folder
// that stops answering, a save that never returns, a host process killed
// while it writes, a clock set back an hour. After every tick the audit
// holds what the rotation promises, whatever the fault of the moment.
#include <gtest/gtest.h>
#include <setjmp.h>

#include <map>
#include <set>

#include "saving/scheduler.h"
#include "settings/settings.h"
#include "tests/unit/fixture.h"
#include "tests/unit/invariants.h"

namespace {

enum Fault {
    Clean,
    WritesNothing,
    EmptyFiles,
    MainCutOnAFullDisk,
    CompanionsMissingOnAFullDisk,
    CompanionsCutOnAFullDisk,
    Late,
    ScannerRemovesTheMainFile,
    OldestHeldOpen,
    FolderDoesNotAnswer,
    SavesElsewhere,
    SmallerFlight,
    ClockSetBackAnHour,
    SaveNeverReturns,
    OldestMainRefused,
    OldestCompanionRefused,
    KilledInSave,
    FaultCount,
};

const char* const FaultNames[] = {
    "clean",
    "writes nothing",
    "empty files",
    "main cut on a full disk",
    "companions missing on a full disk",
    "companions cut on a full disk",
    "late",
    "a scanner removes the main file",
    "oldest held open",
    "folder does not answer",
    "saves elsewhere",
    "a smaller flight",
    "clock set back an hour",
    "a save never returns",
    "the oldest's main file refused for good",
    "a companion of the oldest refused for good",
    "the host killed while it writes",
};
static_assert(sizeof FaultNames / sizeof FaultNames[0] == FaultCount, "a name a fault");

const std::string Folder = "C:\\Sim\\FLIGHTS\\MYFLTS\\";
const std::string Elsewhere = "C:\\Sim\\FLIGHTS\\OTHER\\";
const char* const Extensions[] = {".FLT", ".WX", ".PSS", ".FMC", ".ABL", ".RCD"};
const uint64_t CutSize = 30;  // a main file cut short; a whole one is 100, a smaller flight 40
const uint64_t CompanionCutSize = 20;  // companions cut short; whole ones are 100
const uint32_t Files = 4;

jmp_buf BackToTheLoop;
bool JumpOnce = false;
bool ScannerOn = false;
// The next rotating save writes this many of its files, then the host's
// process is killed; -1: none is.
int KillAfterFiles = -1;
bool Killing = false;
// The oldest is held by another program or a listing fails: the newest may
// be asked again in place though whole.
bool NewestMayBeAskedAgain = false;
// The first whole save the host was asked to write over when it had no
// cause to be; empty while none.
std::string AskedOverWhole;

// What the host left in the flight folder, by title.
std::map<std::string, std::vector<FakeFileFacts>> SavesOnDisk(const std::string& folder)
{
    std::map<std::string, std::vector<FakeFileFacts>> saves;
    for (const std::string& path : Fake.Disk) {
        if (path.compare(0, folder.size(), Lower(folder)) != 0) continue;
        std::string name = path.substr(folder.size());
        if (name.find('\\') != std::string::npos) continue;
        size_t dot = name.rfind('.');
        saves[name.substr(0, dot)].push_back(Fake.DiskFacts[path]);
    }
    return saves;
}

// Whole: every file there, none empty, the main file not cut.
bool IsWhole(const std::string& title)
{
    for (const char* ext : Extensions) {
        std::string path = Lower(Folder + title + ext);
        uint64_t size = Fake.Disk.count(path) != 0 ? Fake.DiskFacts[path].Size : 0;
        if (size == 0 || size == CompanionCutSize) return false;
    }
    return Fake.DiskFacts[Lower(Folder + title + ".FLT")].Size != CutSize;
}

// The host is asked to write over a whole save only where the oldest is held
// or a listing failed; or where the save is a smaller flight's, under half
// the size of the saves before it, which the module cannot tell from one
// cut short until the host has written it twice alike.
void BeforeEachWrite()
{
    const std::string& title = Host.Calls.back().Title;
    if (title == "Keep") return;
    auto main = Fake.DiskFacts.find(Lower(Folder + title + ".FLT"));
    bool smaller = main != Fake.DiskFacts.end() && main->second.Size < 50;
    if (AskedOverWhole.empty() && IsWhole(title) && !NewestMayBeAskedAgain && !smaller) {
        AskedOverWhole = title;
    }
    if (KillAfterFiles < 0) return;
    Killing = true;
    if (KillAfterFiles == 0) Host.FlightFolder.clear();
    Host.WritesFiles = static_cast<uint32_t>(KillAfterFiles);
}

// Holds no object with a destructor when it jumps: the jump skips them.
void AfterEachSave()
{
    if (Host.Calls.back().Title == "Keep") return;
    if (Killing) {
        Killing = false;
        longjmp(BackToTheLoop, 2);
    }
    if (JumpOnce) {
        JumpOnce = false;
        longjmp(BackToTheLoop, 1);
    }
    if (!ScannerOn) return;
    const std::string& title = Host.Calls.back().Title;
    std::string main = Lower(Host.FlightFolder + title + ".FLT");
    Fake.Disk.erase(main);
    Fake.DiskFacts.erase(main);
}

class KeepingSoak : public ModuleTest {
protected:
    struct Run {
        Fault Now = Clean;
        uint32_t SavesLeft = 0;   // in this phase
        uint32_t CleanSaves = 0;  // since the last fault ended
        uint64_t Seconds = 0;     // local time, from Monday 00:00:00
        uint32_t Tick = 1000;
        uint32_t LastRotating = 0, LastFixed = 0;  // ticks of the last asks
        uint32_t Saves = 0;
        std::string HeldOpen;  // a file held open
        uint32_t ElsewherePhases = 0;
        size_t Removed = 0;                       // deletions audited
        std::map<std::string, uint32_t> AskedAt;  // title: the last ask
        std::string LastAsked;
        uint32_t Seed = 12345;
    };
    Run R;

    uint32_t Random(uint32_t below)
    {
        R.Seed = R.Seed * 1103515245u + 12345u;
        return (R.Seed >> 16) % below;
    }

    void SetClock()
    {
        uint64_t s = R.Seconds;
        Fake.Time.DayOfWeek = static_cast<uint16_t>((1 + s / 86400) % 7);
        Fake.Time.Hour = static_cast<uint16_t>(s / 3600 % 24);
        Fake.Time.Minute = static_cast<uint16_t>(s / 60 % 60);
        Fake.Time.Second = static_cast<uint16_t>(s % 60);
    }

    void EndFault()
    {
        Host.FlightFolder = Folder;
        Host.EmptyFiles = false;
        Host.MainSize = 100;
        Host.WritesCompanions = true;
        Host.Late = false;
        Host.CompanionSize = 100;
        Host.WritesFiles = 0;
        Host.DuringSave = AfterEachSave;
        Host.BeforeWrite = BeforeEachWrite;
        Fake.FreeSpace = 1ull << 40;
        Fake.FailingFolders.clear();
        if (!R.HeldOpen.empty()) Fake.DiskFacts[R.HeldOpen].HeldOpen = false;
        R.HeldOpen.clear();
        JumpOnce = false;
        ScannerOn = false;
        KillAfterFiles = -1;
        NewestMayBeAskedAgain = false;
    }

    void StartFault(Fault fault)
    {
        EndFault();
        R.Now = fault;
        R.SavesLeft = 1 + Random(8);
        if (fault == WritesNothing) Host.FlightFolder.clear();
        if (fault == EmptyFiles) Host.EmptyFiles = true;
        // A full disk answers, honestly, less room than the cut save lacked.
        if (fault == MainCutOnAFullDisk || fault == CompanionsMissingOnAFullDisk ||
            fault == CompanionsCutOnAFullDisk) {
            Fake.FreeSpace = 10;
            if (fault == MainCutOnAFullDisk) Host.MainSize = CutSize;
            if (fault == CompanionsMissingOnAFullDisk) Host.WritesCompanions = false;
            if (fault == CompanionsCutOnAFullDisk) Host.CompanionSize = CompanionCutSize;
        }
        if (fault == Late) Host.Late = true;
        if (fault == ScannerRemovesTheMainFile) ScannerOn = true;
        if (fault == OldestHeldOpen) HoldTheOldest();
        if (fault == OldestMainRefused) ProtectTheOldest(".FLT");
        if (fault == OldestCompanionRefused) ProtectTheOldest(".WX");
        if (fault == KilledInSave) KillAfterFiles = static_cast<int>(Random(7));
        if (fault == FolderDoesNotAnswer) Fake.FailingFolders.insert(Lower(Folder));
        NewestMayBeAskedAgain = fault == OldestHeldOpen || fault == FolderDoesNotAnswer;
        if (fault == SavesElsewhere) {
            Host.FlightFolder = Elsewhere;
            R.ElsewherePhases++;
        }
        if (fault == SmallerFlight) Host.MainSize = 40;
        if (fault == ClockSetBackAnHour && R.Seconds > 3600) R.Seconds -= 3600;
        if (fault == SaveNeverReturns) JumpOnce = true;
    }

    void HoldTheOldest()
    {
        std::string oldest = Settings.SlotNames[Settings.SlotCursor];
        if (oldest.empty()) return;
        R.HeldOpen = Lower(Folder + "Varnholt " + oldest + ".FLT");
        if (Fake.Disk.count(R.HeldOpen) == 0) R.HeldOpen.clear();
        if (!R.HeldOpen.empty()) Fake.DiskFacts[R.HeldOpen].HeldOpen = true;
    }

    // A file of the oldest save the pilot's rights protect, for good.
    void ProtectTheOldest(const char* extension)
    {
        std::string oldest = Settings.SlotNames[Settings.SlotCursor];
        std::string path = Lower(Folder + "Varnholt " + oldest + extension);
        if (!oldest.empty() && Fake.Disk.count(path) != 0) Fake.DiskFacts[path].Protected = true;
    }

    // The host's process was killed inside its save: the host is started
    // again, and loads the module afresh on the same folder, with nothing of
    // the module's memory and the libraries it had loaded gone with the
    // process.
    void StartAgainAfterTheKill()
    {
        for (FakeLibrary& library : Fake.Libraries) library.Loads = 0;
        ResetModule();
        DllMain(reinterpret_cast<OsModule>(0x10000000), 1, nullptr);
        ConnectFakeHost(Gen2002);
        Host.FlightFolder = Folder;
        Host.DuringSave = AfterEachSave;
        Host.BeforeWrite = BeforeEachWrite;
        InitModule();
        KillAfterFiles = static_cast<int>(Random(7));
        // Autosaving starts again with the host.
        R.LastRotating = R.LastFixed = R.Tick + 5000;
    }

    // One second of the flight.
    void Tick()
    {
        R.Tick += 1000;
        R.Seconds++;
        SetClock();
        TickAt(R.Tick);
    }

    // Notes the saves asked in this tick; a phase ends after its saves.
    void NoteAsks(size_t before)
    {
        for (size_t k = before; k < Host.Calls.size(); k++) {
            if (Host.Calls[k].Name != "save") continue;
            if (Host.Calls[k].Title == "Keep") {
                R.LastFixed = R.Tick;
                continue;
            }
            R.LastRotating = R.Tick;
            R.LastAsked = Host.Calls[k].Title;
            R.AskedAt[Lower(R.LastAsked)] = ++R.Saves;
            R.CleanSaves = R.Now == Clean ? R.CleanSaves + 1 : 0;
            if (R.SavesLeft > 0 && --R.SavesLeft == 0) {
                if (R.Now != Clean) {
                    EndFault();
                    R.Now = Clean;
                    R.SavesLeft = 1 + Random(2 * Files);
                } else {
                    StartFault(static_cast<Fault>(1 + Random(FaultCount - 1)));
                }
            }
        }
    }

    // The saves named in "[Files]", as the settings file has them.
    std::set<std::string> NamedTitles()
    {
        std::set<std::string> titles;
        for (uint32_t i = 1; i <= Files; i++) {
            std::string name = ProfileValue(ConfigFile, "Files", std::to_string(i));
            if (name != "<absent>" && !name.empty()) titles.insert(Lower("Varnholt " + name));
        }
        return titles;
    }

    std::string Audit(const std::set<std::string>& wholeBefore)
    {
        std::set<std::string> named = NamedTitles();
        auto onDisk = SavesOnDisk(Folder);
        // "[Files]" names only saves on disk and the one asked last.
        for (const std::string& title : named) {
            if (title != Lower(R.LastAsked) && Fake.Disk.count(Lower(Folder) + title + ".flt") == 0)
                return "[Files] names " + title + ", which is not on disk";
        }
        // The slot before "Next" is the save asked last.
        uint32_t next =
            static_cast<uint32_t>(std::stoul(ProfileValue(ConfigFile, "Files", "Next")));
        uint32_t before = next == 1 ? Files : next - 1;
        std::string newest =
            "Varnholt " + ProfileValue(ConfigFile, "Files", std::to_string(before));
        // Also inside a save the host never returned from, or whose process
        // was killed: "Next" is written before the ask.
        if (!R.LastAsked.empty() && newest != R.LastAsked)
            return "the slot before Next is " + newest + ", asked last " + R.LastAsked;
        // No whole save is deleted while no newer whole save is on disk.
        for (; R.Removed < Fake.Removed.size(); R.Removed++) {
            std::string path = Lower(Fake.Removed[R.Removed]);
            std::string title = path.substr(Folder.size(), path.rfind('.') - Folder.size());
            if (wholeBefore.count(title) == 0) continue;
            bool newer = false;
            for (const auto& save : onDisk) {
                newer = newer || (IsWhole(save.first) && R.AskedAt[save.first] > R.AskedAt[title]);
            }
            if (!newer) return title + " deleted with no newer whole save on disk";
        }
        if (!AskedOverWhole.empty()) return "asked to write over the whole " + AskedOverWhole;
        // Nothing outside the rotation: at most one save's files while a
        // fault lasts, and none once the rotation has gone round clean. A
        // save with a file the pilot's rights protect is the pilot's.
        size_t strays = 0;
        for (const auto& save : onDisk) {
            if (save.first == "keep" || named.count(save.first) != 0) continue;
            bool pilots = false;
            for (const FakeFileFacts& facts : save.second) pilots = pilots || facts.Protected;
            if (!pilots) strays += save.second.size();
        }
        if (strays > 6) return std::to_string(strays) + " files outside the rotation";
        if (strays > 0 && R.CleanSaves > Files + 1)
            return "files outside the rotation after it went round clean";
        // A host saving elsewhere leaves one save there, not one an interval.
        size_t elsewhere = 0;
        for (const auto& save : SavesOnDisk(Elsewhere)) {
            if (save.first != "keep") elsewhere += save.second.size();
        }
        if (elsewhere > 6 * R.ElsewherePhases)
            return std::to_string(elsewhere) + " files piled up in the other folder";
        // Autosaving goes on.
        if (static_cast<int32_t>(R.Tick - R.LastRotating) > 62000)
            return "no rotating save for over an interval";
        if (static_cast<int32_t>(R.Tick - R.LastFixed) > 62000)
            return "no fixed-name save for over an interval";
        return BrokenInvariant(false);
    }
};

// Lower-case titles of the whole saves on disk.
std::set<std::string> WholeSaves()
{
    std::set<std::string> whole;
    for (const auto& save : SavesOnDisk(Folder)) {
        if (save.first != "keep" && IsWhole(save.first)) whole.insert(save.first);
    }
    return whole;
}

TEST_F(KeepingSoak, TwoDaysOfFaultsKeepTheRecordTrue)
{
    SetProfileText(ConfigFile, "[User]\nInterval=60\nFiles=4\nAlsoSave=Keep\nAlsoInterval=60\n");
    Start(Gen2002);
    EndFault();
    Fake.RecordCalls = false;
    R.LastRotating = R.LastFixed = R.Tick + 5000;
    R.SavesLeft = 2 * Files;
    std::vector<int> seen(FaultCount, 0);
    // Files change only inside the saves: the audit runs after each tick
    // that asked the host for one, and the clock's part after every tick.
    std::set<std::string> wholeBefore = WholeSaves();
    while (R.Seconds < 2 * 86400) {
        size_t before = Host.Calls.size();
        int jumped = setjmp(BackToTheLoop);
        if (jumped == 0) Tick();
        NoteAsks(before);
        if (jumped == 2) StartAgainAfterTheKill();
        seen[R.Now]++;
        if (Host.Calls.size() == before && jumped == 0) {
            ASSERT_LE(static_cast<int32_t>(R.Tick - R.LastRotating), 62000) << R.Seconds << " s";
            ASSERT_LE(static_cast<int32_t>(R.Tick - R.LastFixed), 62000) << R.Seconds << " s";
            continue;
        }
        std::string broken = Audit(wholeBefore);
        ASSERT_EQ("", broken) << "at " << R.Seconds << " s, " << FaultNames[R.Now];
        wholeBefore = WholeSaves();
    }
    for (int f = 0; f < FaultCount; f++) EXPECT_GT(seen[f], 0) << FaultNames[f];
    DeinitModule();
}

}  // namespace
