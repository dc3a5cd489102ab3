// Whole saves, asked again in place: the real module under hosts whose saves
// come out partial on a full disk, shrink or lose a companion, are read-only,
// land late or elsewhere, lose their main file to a scanner, or whose
// lookups fail on a network share. No good save is lost to a partial one,
// none is left outside the rotation, and the settings file names only saves
// on disk and the one asked last.
#include <functional>

#include "tests/wine/faulty_host.h"

namespace {

class WholeSaves : public FaultyHost {};

// How a full disk cuts the saves short. Where the host leaves every file
// non-empty and the main file at least half the size of the oldest save's
// (three quarters of it, as the 98 host's only file, the .STN, comes out),
// only the volume's free space tells: the disk reports less room than the
// save lacks of the oldest, through GetDiskFreeSpaceExA or, on a Windows
// without it, GetDiskFreeSpaceA.
struct FullDisk {
    const char* What;
    StandinCut Main;
    StandinCut Companion;
    bool FreeSpaceEx;
    bool VolumeAnswers;
};

const FullDisk FullDisks[] = {
    {"the main file cut to a few bytes", CutToFewBytes, CutNone, true, true},
    {"the main file cut at three quarters", CutToThreeQuarters, CutNone, true, true},
    {"the main file cut at three quarters, no GetDiskFreeSpaceExA", CutToThreeQuarters, CutNone,
     false, true},
    {"a companion empty", CutNone, CutToEmpty, true, true},
    {"a companion cut to a few bytes", CutNone, CutToFewBytes, true, true},
    {"a companion missing", CutNone, CutMissing, true, true},
    {"a companion empty, a volume that does not answer", CutNone, CutToEmpty, true, false},
};

// "Files" 3, three whole saves, then six saves that a full disk cuts short:
// the first save cut goes into the oldest's slot, and fills the disk; every
// one after it is asked again in place, and the two whole saves left stay.
// Once the disk has room the rotation goes on, and four saves later nothing
// of the partial saves is left.
TEST_F(WholeSaves, PartialSavesOnAFullDiskDeleteNoWholeSave)
{
    for (const FullDisk& disk : FullDisks) {
        for (StandinGeneration generation : AllGenerations) {
            if (disk.Companion != CutNone && SimHosts[generation].Extensions[1] == nullptr)
                continue;
            SCOPED_TRACE(std::string(StandinTitle(generation)) + ", " + disk.What);
            Flying(generation, 3, 10);
            Standin.FlightBytes = 4000;
            AuditState audit;
            std::vector<std::string> good = AuditedSaves(&audit, 3);
            Standin.MainCut = disk.Main;
            Standin.CompanionCut = disk.Companion;
            Standin.FreeSpaceEx = disk.FreeSpaceEx;
            audit.CauseLasts = true;
            const std::string partial = AuditedSave(&audit);
            // Honest: less room than any of the cut saves lacks.
            Standin.FreeSpaceSet = true;
            Standin.FreeBytes = 3;
            Standin.VolumeAnswers = disk.VolumeAnswers;
            for (int i = 0; i < 5; i++) {
                SCOPED_TRACE("partial save " + std::to_string(i + 2));
                EXPECT_EQ(partial, AuditedSave(&audit));
                EXPECT_TRUE(StandinWholeOnDisk("Varnholt " + good[1]));
                EXPECT_TRUE(StandinWholeOnDisk("Varnholt " + good[2]));
                EXPECT_EQ("2", Setting("Files", "Next"));
            }
            if (disk.Main == CutToThreeQuarters) {
                EXPECT_NE(0u, Standin.FreeSpaceAsks);
                // Without the Ex call, the volume's root is asked.
                if (!disk.FreeSpaceEx) EXPECT_EQ("C:\\", Standin.FreeSpaceAskedOf);
            }
            Standin.MainCut = CutNone;
            Standin.CompanionCut = CutNone;
            Standin.FreeSpaceSet = false;
            Standin.VolumeAnswers = true;
            audit.CauseLasts = false;
            std::vector<std::string> again = AuditedSaves(&audit, 4);
            EXPECT_EQ(FilesOf({again[1], again[2], again[3]}), ListFolder(folder_));
            StandinDeinit();
        }
    }
}

// A pilot loads a smaller flight mid-session (the main file down to a
// quarter), or the host stops writing a companion: the host's saves are
// whole as it now writes them, only short of the older saves. Such a save is
// asked again once, then, written twice alike, counts as whole: the rotation
// is held for one interval at most, and goes on over the older saves.
struct MidFlightChange {
    const char* What;
    uint32_t FlightBytes;
    bool DropsCompanion;
};

const MidFlightChange MidFlightChanges[] = {
    {"a smaller flight loaded", 1000, false},
    {"a companion no longer written", 4000, true},
};

TEST_F(WholeSaves, ASmallerFlightOrALostCompanionHoldsTheRotationOneIntervalAtMost)
{
    for (const MidFlightChange& change : MidFlightChanges) {
        for (uint32_t files : {3u, 5u}) {
            for (StandinGeneration generation : AllGenerations) {
                if (change.DropsCompanion && SimHosts[generation].Extensions[1] == nullptr)
                    continue;
                SCOPED_TRACE(std::string(StandinTitle(generation)) + ", " + change.What +
                             ", \"Files\" " + std::to_string(files));
                Flying(generation, files, 10);
                Standin.FlightBytes = 4000;
                AuditState audit;
                AuditedSaves(&audit, files);
                Standin.FlightBytes = change.FlightBytes;
                if (change.DropsCompanion) Standin.DropsCompanion = StandinExtensions()[1];
                std::vector<std::string> after;
                uint32_t held = 0;
                for (uint32_t i = 0; i < 2 * files + 2; i++) {
                    // The first save of the new shape is asked again once.
                    audit.MayAskOverWhole = i < 2;
                    after.push_back(AuditedSave(&audit));
                    if (i > 0 && after[i] == after[i - 1]) held++;
                }
                EXPECT_LE(held, 1u) << "saves asked again in place";
                // Every save of the old flight has gone by now.
                std::vector<std::string> last(after.end() - files, after.end());
                std::vector<std::string> expected;
                for (const std::string& name : last) {
                    for (const std::string& ext : StandinExtensions()) {
                        if (ext != Standin.DropsCompanion)
                            expected.push_back("Varnholt " + name + ext);
                    }
                }
                std::sort(expected.begin(), expected.end());
                EXPECT_EQ(expected, ListFolder(folder_));
                StandinDeinit();
            }
        }
    }
}

// Saves restored from a disc are read-only. An oldest save so restored is
// the pilot's: nothing of it is deleted, its slot takes the new save, and the
// rotation goes on without it.
TEST_F(WholeSaves, AReadOnlyOldestLeavesTheRotation)
{
    for (StandinGeneration generation : AllGenerations) {
        SCOPED_TRACE(StandinTitle(generation));
        Flying(generation, 3, 10);
        AuditState audit;
        std::vector<std::string> good = AuditedSaves(&audit, 3);
        StandinMakeReadOnly("Varnholt " + good[0]);
        const std::vector<std::string> restored = StandinSaveFiles(folder_, "Varnholt " + good[0]);
        std::vector<std::string> next;
        for (int i = 0; i < 5; i++) {
            SCOPED_TRACE("save " + std::to_string(i + 1) + " after the restore");
            next.push_back(AuditedSave(&audit));
            EXPECT_NE(good[0], next.back());
            EXPECT_EQ(restored, StandinSaveFiles(folder_, "Varnholt " + good[0]));
            EXPECT_EQ(std::to_string((i + 1) % 3 + 1), Setting("Files", "Next"));
        }
        std::vector<std::string> kept = FilesOf({next[2], next[3], next[4]});
        kept.insert(kept.end(), restored.begin(), restored.end());
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, ListFolder(folder_));
        StandinDeinit();
    }
}

// The pilot restores the flight folder from a disc, read-only, with the host
// closed: the newest save on it is one a full disk had cut short. The host
// could not write over it, so asking again in its name would stop the
// rotation for good; the newest slot takes a fresh name instead, and the
// rotation goes on, leaving the restored saves to the pilot.
TEST_F(WholeSaves, AReadOnlyNewestDoesNotStopTheRotation)
{
    for (StandinGeneration generation : AllGenerations) {
        SCOPED_TRACE(StandinTitle(generation));
        Flying(generation, 3, 10);
        Standin.FlightBytes = 4000;
        AuditState audit;
        std::vector<std::string> disc = {NextSave(), NextSave()};
        Standin.MainCut = CutToFewBytes;
        disc.push_back(NextSave());
        Standin.MainCut = CutNone;
        for (const std::string& name : disc) StandinMakeReadOnly("Varnholt " + name);
        std::vector<std::string> restored = ListFolder(folder_);
        Restart();
        audit.JustStarted = true;
        std::vector<std::string> next;
        for (int i = 0; i < 6; i++) {
            SCOPED_TRACE("save " + std::to_string(i + 1) + " after the restore");
            next.push_back(AuditedSave(&audit));
            for (const std::string& name : disc) EXPECT_NE(name, next.back());
            EXPECT_TRUE(StandinWholeOnDisk("Varnholt " + next.back()));
            if (i == 0) {
                EXPECT_EQ(next[0], Slot(3)) << "the newest slot, named afresh";
                EXPECT_EQ("1", Setting("Files", "Next"));
            }
        }
        std::vector<std::string> kept = FilesOf({next[3], next[4], next[5]});
        kept.insert(kept.end(), restored.begin(), restored.end());
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, ListFolder(folder_));
        StandinDeinit();
    }
}

// On a network share that answers each call slowly, every look at the
// folder blocks the host: beside its deletions, a rotating save makes at most
// two listings and two lookups (a FindFirstFileA each), and asks the volume
// nothing while the newest lacks nothing of the oldest.
TEST_F(WholeSaves, ASaveLooksAtTheFlightFolderAFewTimesAtMost)
{
    for (StandinGeneration generation : AllGenerations) {
        SCOPED_TRACE(StandinTitle(generation));
        Flying(generation, 3, 10);
        AuditState audit;
        AuditedSaves(&audit, 3);
        for (int i = 0; i < 4; i++) {
            const uint32_t lookups = Standin.FirstLookups;
            const uint32_t asks = Standin.FreeSpaceAsks;
            AuditedSave(&audit);
            EXPECT_LE(Standin.FirstLookups - lookups, 4u);
            EXPECT_EQ(0u, Standin.FreeSpaceAsks - asks);
        }
        StandinDeinit();
    }
}

class Leftovers : public FaultyHost {
protected:
    // "Files" 3, three whole saves, then saves under the fault started by
    // start, then saves once end has taken it away: the audit after every
    // one, with a cause lasting while the fault does and while the host has
    // writes queued. At the end the folder holds exactly the last three
    // saves. A fault that holds the oldest or fails a listing may have the
    // newest asked again in place though whole (mayAskOverWhole).
    void Run(StandinGeneration generation, const std::function<void()>& start,
             const std::function<void()>& end, int faulty = 10, bool mayAskOverWhole = false)
    {
        Flying(generation, 3, 10);
        AuditState audit;
        AuditedSaves(&audit, 3);
        start();
        audit.CauseLasts = true;
        audit.MayAskOverWhole = mayAskOverWhole;
        for (int i = 0; i < faulty; i++) {
            SCOPED_TRACE("save " + std::to_string(i + 1) + " under the fault");
            AuditedSave(&audit);
        }
        end();
        std::vector<std::string> after;
        for (int i = 0; i < 5; i++) {
            SCOPED_TRACE("save " + std::to_string(i + 1) + " after the fault");
            audit.CauseLasts = StandinWritesPending() != 0;
            after.push_back(AuditedSave(&audit));
        }
        EXPECT_EQ(FilesOf({after[2], after[3], after[4]}), ListFolder(folder_));
        StandinDeinit();
    }
};

// A host that writes its files an interval or more after the ask, or only
// when its next save call comes: the save asked is not there yet at the next
// save, which asks it again in place, and the files that land are those of
// a slot's save.
TEST_F(Leftovers, ALateHostLeavesNoFileOutsideTheRotation)
{
    struct Late {
        const char* What;
        uint32_t Ms;
        bool InNextSave;
    };
    const Late lates[] = {
        {"an interval late", 10000, false},
        {"an interval and a half late", 15000, false},
        {"written inside the next save call", 0, true},
    };
    for (const Late& late : lates) {
        for (StandinGeneration generation : AllGenerations) {
            SCOPED_TRACE(std::string(StandinTitle(generation)) + ", " + late.What);
            Run(
                generation,
                [&] {
                    Standin.WriteLateMs = late.Ms;
                    Standin.WriteInNextSave = late.InNextSave;
                },
                [] {
                    Standin.WriteLateMs = 0;
                    Standin.WriteInNextSave = false;
                });
        }
    }
}

// A scanner that removes each new main file once the host has written it:
// the save, never whole, is asked again in place, and its companions are
// written over each time instead of piling up.
TEST_F(Leftovers, AScannerThatRemovesMainFilesLeavesNoFileOutsideTheRotation)
{
    for (StandinGeneration generation : AllGenerations) {
        SCOPED_TRACE(StandinTitle(generation));
        uint32_t removed = 0;
        Run(
            generation,
            [&] {
                Standin.AfterFilesWritten = [&](const std::string& folder,
                                                const std::string& title) {
                    if (DeleteFileA((folder + title + StandinExtensions()[0]).c_str())) removed++;
                };
            },
            [] { Standin.AfterFilesWritten = nullptr; });
        EXPECT_EQ(10u, removed);
    }
}

// The host saves in another folder than the one the module works out. No
// save ever appears where the module looks, so the rotation waits on the
// save asked first: the host writes over that one save elsewhere instead of
// piling up a save an interval, and the settings file names only the saves
// on disk and that one.
TEST_F(Leftovers, AHostThatSavesElsewhereLeavesOneSaveThere)
{
    for (bool fresh : {true, false}) {
        for (StandinGeneration generation : AllGenerations) {
            SCOPED_TRACE(std::string(StandinTitle(generation)) +
                         (fresh ? ", from a fresh install" : ", after three whole saves"));
            Flying(generation, 3, 10);
            const std::string elsewhere = ElsewhereFolder();
            AuditState audit;
            if (!fresh) AuditedSaves(&audit, 3);
            Standin.SavesLandIn = elsewhere;
            audit.CauseLasts = true;
            std::vector<std::string> asked;
            for (int i = 0; i < 12; i++) {
                asked.push_back(AuditedSave(&audit));
                EXPECT_EQ(asked[0], asked.back());
            }
            EXPECT_EQ(FilesOf({asked[0]}), ListFolder(elsewhere));
            Standin.SavesLandIn.clear();
            audit.CauseLasts = false;
            std::vector<std::string> after = AuditedSaves(&audit, 5);
            EXPECT_EQ(asked[0], after[0]);  // written at last where the module looks
            EXPECT_EQ(FilesOf({after[2], after[3], after[4]}), ListFolder(folder_));
            StandinDeinit();
        }
    }
}

// A lookup of the newest save that fails on a network share (the share
// dropped, or the path went away), at its first call or midway through the
// listing, and a share that fails every lookup for a while. A failed lookup
// tells nothing of the save: it is not counted whole, and it is asked again
// in its own name, so nothing of it leaves the record.
TEST_F(Leftovers, AFailedLookupLeavesNoFileOutsideTheRotation)
{
    struct Lookup {
        const char* What;
        bool First;
        bool WhileSet;
        DWORD Error;
    };
    const Lookup lookups[] = {
        {"the listing's first call, the share dropped", true, false, ERROR_NETNAME_DELETED},
        {"midway through the listing, the path gone", false, false, ERROR_BAD_NETPATH},
        {"every lookup, for three saves", true, true, ERROR_BAD_NETPATH},
    };
    for (const Lookup& lookup : lookups) {
        for (StandinGeneration generation : AllGenerations) {
            SCOPED_TRACE(std::string(StandinTitle(generation)) + ", " + lookup.What);
            Run(
                generation,
                [&] {
                    Standin.LookupError = lookup.Error;
                    Standin.LookupsFail = lookup.WhileSet;
                    if (lookup.WhileSet) return;
                    Standin.FailLookupsOf = "Varnholt " + Slot(SlotBeforeNext()) + ".";
                    (lookup.First ? Standin.FailFirstLookups : Standin.FailNextLookups) = 1;
                },
                [] {
                    EXPECT_NE(0u, Standin.LookupsFailed);
                    Standin.LookupsFail = false;
                    Standin.FailFirstLookups = 0;
                    Standin.FailNextLookups = 0;
                },
                lookup.WhileSet ? 3 : 1, true);
            auto saves = RotatingSaves();
            // The save after the failed lookup went into the newest's slot,
            // under its own name.
            EXPECT_EQ(saves[2].Title, saves[3].Title);
        }
    }
}

// Another program holds the oldest save's main file open, without sharing
// deletion, while the rotation deletes it. The main file stays: its slot
// keeps the name, so that the deletion is tried again at the next save, and
// the newest is asked again in place. Once the program lets go, the
// deletion goes through and the rotation goes on.
TEST_F(Leftovers, AFileHeldOpenIsDeletedOnceLetGo)
{
    for (StandinGeneration generation : AllGenerations) {
        SCOPED_TRACE(StandinTitle(generation));
        std::string oldest;
        Run(
            generation,
            [&] {
                oldest = Slot(NextSlot());
                ASSERT_TRUE(StandinHoldOpen(folder_ + "Varnholt " + oldest + MainExtension()));
            },
            [&] {
                EXPECT_TRUE(MainOnDisk(oldest));
                EXPECT_EQ(oldest, Slot(NextSlot()));
                StandinReleaseHeld();
            },
            3, true);
        EXPECT_FALSE(MainOnDisk(oldest));
    }
}

class FilesRecord : public FaultyHost {};

// A fresh install whose host's saves write nothing from the start: the first
// save is asked again in place at every interval, and "[Files]" names it
// alone, so that the slot before "Next" leads to it.
TEST_F(FilesRecord, AFreshInstallWhoseSavesFailNamesOnlyTheSaveAskedLast)
{
    for (StandinGeneration generation : AllGenerations) {
        SCOPED_TRACE(StandinTitle(generation));
        Flying(generation, 8, 10);
        Standin.WriteFlightFiles = false;
        AuditState audit;
        audit.CauseLasts = true;
        std::vector<std::string> asked;
        for (int i = 0; i < 10; i++) {
            asked.push_back(AuditedSave(&audit));
            EXPECT_EQ(asked[0], asked.back());
        }
        EXPECT_EQ(asked[0], Slot(1));
        for (uint32_t slot = 2; slot <= 8; slot++) EXPECT_EQ("", Slot(slot)) << "slot " << slot;
        EXPECT_EQ("2", Setting("Files", "Next"));
        Standin.WriteFlightFiles = true;
        audit.CauseLasts = false;
        AuditedSaves(&audit, 3);
        EXPECT_EQ("4", Setting("Files", "Next"));
        StandinDeinit();
    }
}

// "Files" raised from 3 to 8 while the host's saves write nothing: the
// rotation, now filling its new slots, waits on the save asked last as it
// did before, instead of naming a slot a save.
TEST_F(FilesRecord, FilesRaisedWhileSavesFailNamesOnlyTheSaveAskedLast)
{
    for (StandinGeneration generation : AllGenerations) {
        SCOPED_TRACE(StandinTitle(generation));
        Flying(generation, 3, 10);
        AuditState audit;
        std::vector<std::string> good = AuditedSaves(&audit, 2);
        Standin.WriteFlightFiles = false;
        audit.CauseLasts = true;
        std::vector<std::string> failed = AuditedSaves(&audit, 2);
        Restart(8);
        audit.JustStarted = true;
        for (int i = 0; i < 10; i++) {
            SCOPED_TRACE("save " + std::to_string(i + 1) + " with \"Files\" 8");
            EXPECT_EQ(failed[0], AuditedSave(&audit));
        }
        EXPECT_EQ(good[0], Slot(1));
        EXPECT_EQ(good[1], Slot(2));
        EXPECT_EQ(failed[0], Slot(3));
        for (uint32_t slot = 4; slot <= 8; slot++) EXPECT_EQ("", Slot(slot)) << "slot " << slot;
        StandinDeinit();
    }
}

// One whole save, then the host's saves write nothing; the pilot clears the
// slot before "Next" by hand (the save asked last, which never came) and
// restarts the host. The newest save is then the nearest named slot before
// it, the one whole save: it stays, whatever the rotation's turn, while
// every save fails.
TEST_F(FilesRecord, TheSlotBeforeNextClearedByHandWhileSavesFail)
{
    for (StandinGeneration generation : AllGenerations) {
        SCOPED_TRACE(StandinTitle(generation));
        Flying(generation, 3, 10);
        AuditState audit;
        const std::string good = AuditedSave(&audit);
        Standin.WriteFlightFiles = false;
        audit.CauseLasts = true;
        AuditedSaves(&audit, 3);
        WriteSetting("Files", std::to_string(SlotBeforeNext()).c_str(), "");
        Restart();
        audit.JustStarted = true;
        for (int i = 0; i < 6; i++) {
            SCOPED_TRACE("save " + std::to_string(i + 1) + " after the slot was cleared");
            AuditedSave(&audit);
            EXPECT_TRUE(StandinWholeOnDisk("Varnholt " + good));
        }
        StandinDeinit();
    }
}

}  // namespace
