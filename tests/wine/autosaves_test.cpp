// Autosaves that never stop, and fresh names that never repeat one in use:
// the real module under a host whose save call never returns, a host that
// ticks from two threads at once, the clock at daylight saving's end and a
// week's wrap, and a fixed-name save titled as a coming save. Last, a long
// flight through every fault the stand-in host knows, with the audit after
// every save.
#include <functional>

#include "tests/wine/faulty_host.h"

namespace {

class Autosaves : public FaultyHost {
protected:
    // Ticks of a second until the stand-in records a save left by a long
    // jump, for an interval at most; the title of that save, or "".
    std::string UntilLongJump()
    {
        size_t from = Standin.Calls.size();
        for (uint32_t ms = 0; ms <= intervalMs_; ms += 1000) {
            StandinTick(1000);
            for (; from < Standin.Calls.size(); from++) {
                if (Standin.Calls[from].Name == "long jump") return Standin.Calls[from - 1].Title;
            }
        }
        return "";
    }
};

// The host's save call is left by a long jump back to the host's own loop, as
// when an exception thrown inside it is caught there: the module's tick
// handler never returns. Within one interval of it come a rotating and a
// fixed-name save again, whichever save was left, also when the host stops
// and starts the module (DeinitEntry, InitEntry) in between.
TEST_F(Autosaves, ASaveLeftByALongJumpIsFollowedBySavesWithinAnInterval)
{
    for (bool fixed : {false, true}) {
        for (bool restart : {false, true}) {
            for (StandinGeneration generation : AllGenerations) {
                SCOPED_TRACE(std::string(StandinTitle(generation)) +
                             (fixed ? ", the fixed-name save left" : ", the rotating save left") +
                             (restart ? ", DeinitEntry and InitEntry after" : ""));
                Flying(generation, 3, 10, "Keep");
                AuditState audit;
                AuditedSaves(&audit, 3);
                // The fixed-name save comes five seconds after the rotating one.
                if (!fixed) {
                    for (int i = 0; i < 5; i++) StandinTick(1000);
                }
                Standin.LongJumpFromSave = true;
                const std::string left = UntilLongJump();
                ASSERT_EQ(fixed ? std::string("Keep") : "Varnholt " + LastAsked(), left);
                // The host's loop goes on with its next tick.
                StandinTick(1000);
                if (!fixed) Audit(&audit, LastAsked());
                if (restart) {
                    StandinDeinit();
                    StandinInit();
                }
                const uint32_t at = Standin.Tick;
                const size_t from = Standin.Calls.size();
                bool rotating = false, keep = false;
                while (!(rotating && keep) && Standin.Tick - at <= intervalMs_) {
                    StandinTick(1000);
                    for (size_t k = from; k < Standin.Calls.size(); k++) {
                        const StandinCall& call = Standin.Calls[k];
                        if (call.Name != "save") continue;
                        (call.Title == "Keep" ? keep : rotating) = true;
                    }
                }
                EXPECT_TRUE(rotating) << "no rotating save within an interval";
                EXPECT_TRUE(keep) << "no fixed-name save within an interval";
                // And the rotation, with its record, goes on from there.
                Audit(&audit, LastAsked());
                AuditedSaves(&audit, 4);
                StandinDeinit();
            }
        }
    }
}

// Two threads tick the module at once, a second apart, two hundred times
// (outside what a host does). Each due time gets one rotating save and at
// most one fixed-name save, each with its own whole title, and the folder
// holds the last "Files" saves.
TEST_F(Autosaves, TwoThreadsTickingNeverAskTwoSavesForOneDueTime)
{
    for (StandinGeneration generation : AllGenerations) {
        SCOPED_TRACE(StandinTitle(generation));
        Flying(generation, 5, 1, "Keep");
        const size_t from = Standin.Calls.size();
        const SYSTEMTIME start = Standin.Time;
        const uint32_t first = Standin.Tick;
        StandinTickOnTwoThreads(200, 1000);
        std::map<uint32_t, int> rotating, keep;
        std::vector<std::string> names;
        for (size_t k = from; k < Standin.Calls.size(); k++) {
            const StandinCall& call = Standin.Calls[k];
            if (call.Name != "save") continue;
            EXPECT_EQ(call.Title, call.TitleAtEnd) << "a title torn while the host saved";
            if (call.Title == "Keep") {
                keep[call.Tick]++;
                continue;
            }
            rotating[call.Tick]++;
            const SYSTEMTIME at = Later(start, (call.Tick - first) / 1000);
            EXPECT_EQ("Varnholt " + NameAt(at), call.Title);
            names.push_back(call.Title.substr(9));
        }
        EXPECT_EQ(200u, rotating.size());
        for (const auto& due : rotating) EXPECT_EQ(1, due.second) << "at " << due.first;
        EXPECT_LE(190u, keep.size());
        for (const auto& due : keep) EXPECT_EQ(1, due.second) << "at " << due.first;
        ASSERT_LE(5u, names.size());
        std::vector<std::string> last(names.end() - 5, names.end());
        std::vector<std::string> files = FilesOf(last);
        for (const std::string& ext : StandinExtensions()) files.push_back("Keep" + ext);
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, ListFolder(folder_));
        StandinDeinit();
    }
}

class FreshNames : public FaultyHost {
protected:
    static bool AllDifferent(std::vector<std::string> names)
    {
        std::sort(names.begin(), names.end());
        return std::adjacent_find(names.begin(), names.end()) == names.end();
    }

    // The host was asked to write over a save of the flight folder.
    static bool WroteOver(const std::string& name)
    {
        for (const StandinCall& call : Standin.Calls) {
            if (call.Name == "save" && call.Title == "Varnholt " + name) return call.MainThere;
        }
        return false;
    }

    // After save, made when count saves had gone since "Next" was 1, with
    // "Files" 100: the audit holds, the host was asked to write over no save,
    // and the cursor moved on.
    void SavedAfresh(AuditState* audit, const std::string& save, int count)
    {
        Audit(audit, save);
        EXPECT_FALSE(WroteOver(save));
        EXPECT_EQ(std::to_string((count + 1) % 100 + 1), Setting("Files", "Next"));
    }
};

// Daylight saving ends with "Files" 100 and "Interval" 60: the clock goes
// back an hour, and the names it gives are those of saves of an hour before,
// all still in the rotation. Each moves on a second instead, so the host is
// asked to write over none of them, and the cursor goes on.
TEST_F(FreshNames, AtDaylightSavingsEndNoSaveOfAnotherTimeIsWrittenOver)
{
    for (StandinGeneration generation : AllGenerations) {
        SCOPED_TRACE(StandinTitle(generation));
        Flying(generation, 100, 60);
        for (int i = 0; i < 100; i++) ASSERT_NE("", NextSave());
        StandinStepLocalTimeBack(3600 * 1000);
        AuditState audit;
        audit.JustStarted = false;
        for (int i = 0; i < 70; i++) {
            SCOPED_TRACE("save " + std::to_string(i + 1) + " after the clock went back");
            const std::string name = NextSave();
            const SYSTEMTIME now = Standin.Time;
            SavedAfresh(&audit, name, i);
            if (i < 60) EXPECT_EQ(NameAt(Later(now, 1)), name) << "an hour-old save's name came";
        }
        EXPECT_TRUE(AllDifferent(Slots()));
        StandinDeinit();
    }
}

// "Interval" 7200 with "Files" 100: a week holds 84 saves, so after a week
// the day-and-time names come round while the saves of a week before are
// still in the rotation. Each name in use moves on a second: the host writes
// over no week-old save, and the cursor moves on at every save.
TEST_F(FreshNames, AfterAWeeksWrapTheCursorMovesOn)
{
    for (StandinGeneration generation : AllGenerations) {
        SCOPED_TRACE(StandinTitle(generation));
        Flying(generation, 100, 7200);
        AuditState audit;
        for (int i = 0; i < 130; i++) {
            SCOPED_TRACE("save " + std::to_string(i + 1));
            SavedAfresh(&audit, NextSaveAfterAWhile(), i);
        }
        EXPECT_TRUE(AllDifferent(Slots()));
        StandinDeinit();
    }
}

// The pilot's fixed-name save is titled as a rotating save to come, in other
// capitals ("varnholt mon 143026"), which the file system takes for the
// same name. The rotating save at that time moves on a second: the rotation
// never asks the fixed-name save's title, and never deletes its files.
TEST_F(FreshNames, AFixedNameTitleThatEqualsAComingNameIsNeverAskedByTheRotation)
{
    for (StandinGeneration generation : AllGenerations) {
        SCOPED_TRACE(StandinTitle(generation));
        // The rotation starts at the first tick, at 14:30:06, and saves every
        // ten seconds: its second save comes at 14:30:26.
        std::string keep = "Varnholt " + NameAt(Later(StandinHost().Time, 21));
        for (char& c : keep) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        Flying(generation, 3, 10, keep);
        AuditState audit;
        std::vector<std::string> names;
        for (int i = 0; i < 8; i++) {
            names.push_back(AuditedSave(&audit));
            EXPECT_NE(Folded(keep), Folded("Varnholt " + names.back()));
        }
        EXPECT_EQ("Mon 143027", names[1]);
        EXPECT_EQ(StandinExtensions().size(), StandinSaveFiles(folder_, keep).size());
        StandinDeinit();
    }
}

class LongFlight : public FaultyHost {};

// One fault of the long flight: what it does to the host, the disk or the
// folder, and how it ends.
struct FlightFault {
    const char* What;
    int Saves;  // made while it lasts
    std::function<void()> Start;
    std::function<void()> AfterFirstSave;  // a full disk, full once it cut one save
    std::function<void()> End;
    // The host may be asked over a whole save while it lasts (the oldest
    // held, a listing failing, the flight changing shape).
    bool MayAskOverWhole = false;
};

// A long flight in every generation, through every fault the stand-in host
// knows, each lasting one to three saves, twice over in two orders; with the
// audit after every save.
TEST_F(LongFlight, EveryFaultInTurnKeepsEveryInvariant)
{
    for (StandinGeneration generation : AllGenerations) {
        SCOPED_TRACE(StandinTitle(generation));
        Flying(generation, 4, 10, "Keep");
        Standin.FlightBytes = 4000;
        const std::string elsewhere = ElsewhereFolder();
        auto none = [] {};
        // An honest full disk: less room than any cut save lacks.
        auto fullDisk = [] {
            Standin.FreeSpaceSet = true;
            Standin.FreeBytes = 3;
        };
        auto roomAgain = [] {
            Standin.MainCut = CutNone;
            Standin.CompanionCut = CutNone;
            Standin.FreeSpaceSet = false;
            Standin.FreeSpaceEx = true;
            Standin.VolumeAnswers = true;
        };
        auto newest = [this] { return "Varnholt " + Slot(SlotBeforeNext()) + "."; };
        auto oldest = [this] { return Slot(NextSlot()); };
        const std::vector<FlightFault> faults = {
            {"saves that write nothing", 3, [] { Standin.WriteFlightFiles = false; }, none,
             [] { Standin.WriteFlightFiles = true; }},
            {"empty files", 2, [] { Standin.EmptyFlightFiles = true; }, none,
             [] { Standin.EmptyFlightFiles = false; }},
            {"the main file cut to a few bytes on a full disk", 3,
             [] { Standin.MainCut = CutToFewBytes; }, fullDisk, roomAgain},
            {"the main file cut at three quarters on a full disk", 3,
             [] { Standin.MainCut = CutToThreeQuarters; }, fullDisk, roomAgain},
            {"the same, without GetDiskFreeSpaceExA", 2,
             [] {
                 Standin.MainCut = CutToThreeQuarters;
                 Standin.FreeSpaceEx = false;
             },
             fullDisk, roomAgain},
            {"a companion empty on a full disk", 2, [] { Standin.CompanionCut = CutToEmpty; },
             fullDisk, roomAgain},
            {"a companion missing on a full disk", 3, [] { Standin.CompanionCut = CutMissing; },
             fullDisk, roomAgain},
            {"a companion empty on a volume that does not answer", 2,
             [] {
                 Standin.CompanionCut = CutToEmpty;
                 Standin.VolumeAnswers = false;
             },
             none, roomAgain},
            {"files written an interval and a half late", 3, [] { Standin.WriteLateMs = 15000; },
             none, [] { Standin.WriteLateMs = 0; }},
            {"files written in the next save call", 2, [] { Standin.WriteInNextSave = true; }, none,
             [] { Standin.WriteInNextSave = false; }},
            {"a scanner that removes new main files", 3,
             [] {
                 Standin.AfterFilesWritten = [](const std::string& folder,
                                                const std::string& title) {
                     if (title.rfind("Varnholt ", 0) == 0) {
                         DeleteFileA((folder + title + StandinExtensions()[0]).c_str());
                     }
                 };
             },
             none, [] { Standin.AfterFilesWritten = nullptr; }},
            {"the oldest's main file held open", 2,
             [&] {
                 if (!oldest().empty())
                     StandinHoldOpen(folder_ + "Varnholt " + oldest() + MainExtension());
             },
             none, [] { StandinReleaseHeld(); }, true},
            {"one lookup of the newest failing", 1,
             [&] {
                 Standin.FailLookupsOf = newest();
                 Standin.FailFirstLookups = 1;
                 Standin.LookupError = ERROR_NETNAME_DELETED;
             },
             none, [] { Standin.FailFirstLookups = 0; }, true},
            {"the newest's listing failing midway", 1,
             [&] {
                 Standin.FailLookupsOf = newest();
                 Standin.FailNextLookups = 1;
                 Standin.LookupError = ERROR_BAD_NETPATH;
             },
             none, [] { Standin.FailNextLookups = 0; }, true},
            {"a share that fails every lookup", 2,
             [] {
                 Standin.FailLookupsOf.clear();
                 Standin.LookupsFail = true;
             },
             none, [] { Standin.LookupsFail = false; }, true},
            // Windows answers access denied for a file the user's rights
            // protect, which Wine run as root would delete: the stand-in
            // refuses it as Windows does.
            {"the oldest's main file refused for good", 2,
             [&] {
                 if (!oldest().empty())
                     Standin.Refusals.push_back(
                         {"Varnholt " + oldest() + MainExtension(), ERROR_ACCESS_DENIED, 0, 0});
             },
             none, none},
            {"a companion of the oldest refused for good", 2,
             [&] {
                 if (!oldest().empty() && StandinExtensions().size() > 1)
                     Standin.Refusals.push_back(
                         {"Varnholt " + oldest() + StandinExtensions().back(), ERROR_ACCESS_DENIED,
                          0, 0});
             },
             none, none},
            {"the oldest's main file held once", 1,
             [&] {
                 if (!oldest().empty())
                     Standin.Refusals.push_back(
                         {"Varnholt " + oldest() + MainExtension(), ERROR_SHARING_VIOLATION, 1, 0});
             },
             none, none, true},
            {"a disk another program keeps full", 3,
             [] {
                 Standin.DiskLimited = true;
                 Standin.DiskFreeBytes = 0;
                 Standin.DiskFilling = true;
                 Standin.FillingLeaves = 0;
             },
             none,
             [] {
                 Standin.DiskLimited = false;
                 Standin.DiskFilling = false;
             }},
            {"companions of a few bytes more or less", 3,
             [] {
                 Standin.DiskLimited = true;
                 Standin.DiskFreeBytes = 2000;
                 Standin.CompanionJitter = 4;
             },
             none,
             [] {
                 Standin.DiskLimited = false;
                 Standin.CompanionJitter = 0;
             }},
            {"the host killed inside its save", 1, [] { Standin.KillInNextSave = KillAfterMain; },
             [] { ASSERT_TRUE(StandinStartAfterKill()); }, none},
            {"saves landing elsewhere", 3, [&] { Standin.SavesLandIn = elsewhere; }, none,
             [] { Standin.SavesLandIn.clear(); }},
            {"a save left by a long jump", 2, [] { Standin.LongJumpFromSave = true; }, none,
             [] { Standin.LongJumpFromSave = false; }},
            {"a tick from inside the save", 1, [] { Standin.TickInsideSaveMs = 10000; }, none,
             [] { Standin.TickInsideSaveMs = 0; }},
            {"a smaller or larger flight loaded", 3,
             [] { Standin.FlightBytes = Standin.FlightBytes == 4000 ? 1000 : 4000; }, none, none,
             true},
            {"a companion no longer written, or written again", 3,
             [] {
                 Standin.DropsCompanion =
                     Standin.DropsCompanion.empty() && StandinExtensions().size() > 1
                         ? StandinExtensions()[1]
                         : "";
             },
             none, none, true},
            {"the oldest restored read-only from a disc", 2,
             [&] {
                 if (!oldest().empty()) StandinMakeReadOnly("Varnholt " + oldest());
             },
             none, none},
            {"the host restarted", 1, [&] { Restart(); }, none, none},
        };
        AuditState audit;
        AuditedSaves(&audit, 4);
        for (int pass = 0; pass < 2; pass++) {
            for (size_t f = 0; f < faults.size(); f++) {
                const FlightFault& fault = faults[pass == 0 ? f : (f * 7 + 3) % faults.size()];
                SCOPED_TRACE(std::string("pass ") + std::to_string(pass + 1) + ", " + fault.What);
                fault.Start();
                if (std::string(fault.What) == "the host restarted") audit.JustStarted = true;
                audit.CauseLasts = true;
                audit.MayAskOverWhole = fault.MayAskOverWhole;
                for (int i = 0; i < fault.Saves; i++) {
                    SCOPED_TRACE("save " + std::to_string(i + 1) + " of the fault");
                    AuditedSave(&audit);
                    if (i == 0) fault.AfterFirstSave();
                    // The fixed-name save starts again later with the host.
                    if (std::string(fault.What) == "the host killed inside its save")
                        audit.JustStarted = true;
                }
                fault.End();
                // Asked again once more, after the cause is gone.
                audit.MayAskOverWhole = fault.MayAskOverWhole;
                for (int i = 0; i < 2; i++) {
                    SCOPED_TRACE("save " + std::to_string(i + 1) + " after the fault");
                    audit.CauseLasts = StandinWritesPending() != 0;
                    AuditedSave(&audit);
                    audit.MayAskOverWhole = false;
                }
            }
        }
        // Each fault was at work: the lookups failed, and the volume was asked.
        EXPECT_LE(6u, Standin.LookupsFailed);
        EXPECT_NE(0u, Standin.FreeSpaceAsks);
        StandinDeinit();
    }
}

}  // namespace
