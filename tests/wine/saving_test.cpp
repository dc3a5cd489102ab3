// The real module doing its job under the stand-in host: rotating saves on
// disk, the gate over the host's state, the fixed-name save, and the rotation
// carried over a restart of the host.
#include <stdio.h>

#include <algorithm>
#include <set>

#include "tests/wine/real_module.h"

namespace {

const char* const FixedNameText =
    "This was saved automatically by Varnholt through the AlsoSave cfg file option";

class SavingBase : public RealModule {
protected:
    // Ticks a second apart for seconds; the names of the rotating saves made,
    // from the host's clock at each.
    std::vector<std::string> Fly(int seconds)
    {
        std::vector<std::string> names;
        for (int i = 0; i < seconds; i++) {
            size_t before = Standin.Calls.size();
            StandinTick(1000);
            for (size_t k = before; k < Standin.Calls.size(); k++) {
                const StandinCall& call = Standin.Calls[k];
                if (call.Name == "save" && call.Description == RotatingText) {
                    EXPECT_EQ("Varnholt " + NameAt(Standin.Time), call.Title);
                    names.push_back(NameAt(Standin.Time));
                }
            }
        }
        return names;
    }
};

class Saving : public SavingBase {};

TEST_F(Saving, SessionPerGenerationKeepsTheLastThreeAndCarriesOnAfterARestart)
{
    for (StandinGeneration generation : AllGenerations) {
        SCOPED_TRACE(StandinTitle(generation));
        std::string folder = FreshRootFor(generation);
        if (SimHosts[generation].FolderBelowRoot) {
            EXPECT_EQ(root_ + SimHosts[generation].FolderBelowRoot, folder);
        } else {
            EXPECT_EQ("\\Varnholt Test Flights\\",
                      folder.substr(folder.rfind('\\', folder.size() - 2)));
            // Inside the test prefix; the kit's run has the machine's own.
            if (!OnThisWindows()) EXPECT_EQ(0, folder.rfind("C:\\users\\", 0)) << folder;
        }
        WriteSetting("User", "Files", "3");
        Airborne();
        Start(generation);
        StandinTick(1000);  // the first tick starts the schedules
        uint32_t first = Standin.Tick;
        std::vector<std::string> names = Fly(7 * 60);
        ASSERT_EQ(7u, names.size());
        auto saves = StandinCalls("save");
        EXPECT_EQ(first + 60000, saves[0].Tick);
        EXPECT_EQ(SimHosts[generation].SaveTable, saves[0].Table);
        EXPECT_EQ(SimHosts[generation].SaveIndex, saves[0].Entry);
        std::vector<std::string> kept(names.end() - 3, names.end());
        EXPECT_EQ(FilesOf(kept), ListFolder(folder));
        EXPECT_EQ(names[6], Setting("Files", "1"));  // saves 1, 4, 7 went to slot 1
        EXPECT_EQ(names[4], Setting("Files", "2"));
        EXPECT_EQ(names[5], Setting("Files", "3"));
        EXPECT_EQ("2", Setting("Files", "Next"));
        StandinDeinit();
        StandinUnload();

        // The host starts again: the rotation goes on from "Next", and the
        // old save in that slot goes.
        ASSERT_TRUE(StandinLoad());
        StandinInit();
        StandinTick(1000);
        std::vector<std::string> more = Fly(61);
        ASSERT_EQ(1u, more.size());
        EXPECT_EQ(more[0], Setting("Files", "2"));
        EXPECT_EQ("3", Setting("Files", "Next"));
        EXPECT_EQ(FilesOf({names[5], names[6], more[0]}), ListFolder(folder));
        EXPECT_TRUE(StandinCalls("unexpected").empty());
        StandinDeinit();
    }
}

// Ticks cross the counter's 2^32 wrap: both schedules keep their interval.
TEST_F(Saving, TheTickCountersWrap)
{
    Standin.Tick = 0xFFFFFFFFu - 150000;
    StartKeeping("45");
    Fly(400);
    std::vector<uint32_t> rotating, fixed;
    for (const StandinCall& call : StandinCalls("save")) {
        (call.Title == "Keep" ? fixed : rotating).push_back(call.Tick);
    }
    ASSERT_EQ(6u, rotating.size());
    ASSERT_EQ(8u, fixed.size());
    for (size_t k = 1; k < rotating.size(); k++) EXPECT_EQ(60000u, rotating[k] - rotating[k - 1]);
    for (size_t k = 1; k < fixed.size(); k++) EXPECT_EQ(45000u, fixed[k] - fixed[k - 1]);
    EXPECT_LT(Standin.Tick, 0x80000000u);  // the counter did wrap
    StandinDeinit();
}

class Gate : public SavingBase {
protected:
    // One due tick: does it save?
    bool SavesNow()
    {
        size_t before = StandinCalls("save").size();
        StandinTick(10000);
        return StandinCalls("save").size() != before;
    }
};

TEST_F(Gate, HostStateDecidesTheRotatingSave)
{
    for (StandinGeneration generation : AllGenerations) {
        SCOPED_TRACE(StandinTitle(generation));
        FreshRootFor(generation);
        WriteSetting("User", "Interval", "10");
        WriteSetting("User", "SaveOnGround", "Yes");
        Airborne();
        Start(generation);
        StandinTick(1000);
        EXPECT_TRUE(SavesNow());
        StandinSetWord16(StandinHoldWord, 1);
        EXPECT_FALSE(SavesNow());
        StandinSetWord16(StandinHoldWord, 0);
        StandinSetWord32(StandinReadyWord, 0);
        EXPECT_EQ(!SimHosts[generation].HasReadyWord, SavesNow());
        StandinSetWord32(StandinReadyWord, 1);
        // Parked: saved once, then not until it moves.
        uint32_t ground = SimHosts[generation].OnGroundOffset;
        StandinSetWord16(ground, 1);
        StandinSetWord32(StandinPosition, 1234);
        EXPECT_TRUE(SavesNow());
        EXPECT_FALSE(SavesNow());
        StandinSetWord32(StandinPosition + 12, 99);
        EXPECT_TRUE(SavesNow());
        EXPECT_FALSE(SavesNow());
        StandinDeinit();
        StandinUnload();
        // Without "SaveOnGround" the ground is never saved.
        WriteSetting("User", "SaveOnGround", "no");
        ASSERT_TRUE(StandinLoad());
        StandinInit();
        StandinTick(1000);
        StandinSetWord32(StandinPosition, 777);
        EXPECT_FALSE(SavesNow());
        StandinSetWord16(ground, 0);
        EXPECT_TRUE(SavesNow());
        StandinDeinit();
    }
}

class FixedName : public SavingBase {};

TEST_F(FixedName, RunsOnItsOwnIntervalWhateverTheHostsState)
{
    for (StandinGeneration generation : AllGenerations) {
        SCOPED_TRACE(StandinTitle(generation));
        std::string folder = FreshRootFor(generation);
        WriteSetting("User", "AlsoSave", "Keep this flight");
        WriteSetting("User", "AlsoInterval", "30");
        WriteSetting("User", "Files", "2");
        // Paused and parked, and in the generations with a ready word not
        // ready: the gate refuses every rotating save.
        StandinSetWord16(StandinHoldWord, 1);
        StandinSetWord16(SimHosts[generation].OnGroundOffset, 1);
        Start(generation);
        StandinTick(1000);
        uint32_t first = Standin.Tick;
        Fly(100);
        auto saves = StandinCalls("save");
        ASSERT_EQ(3u, saves.size());
        for (size_t k = 0; k < saves.size(); k++) {
            EXPECT_EQ(first + 5000 + 30000 * (k + 1), saves[k].Tick);
            EXPECT_EQ("Keep this flight", saves[k].Title);
            EXPECT_EQ(FixedNameText, saves[k].Description);
            EXPECT_EQ(SimHosts[generation].SaveIndex, saves[k].Entry);
        }
        std::vector<std::string> expected;
        for (const std::string& ext : StandinExtensions())
            expected.push_back("Keep this flight" + ext);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, ListFolder(folder));
        EXPECT_EQ("1", Setting("Files", "Next"));
        StandinDeinit();
    }
}

class Rotation : public SavingBase {
protected:
    // Two slots: slot 1, next to come round, named slot, and slot 2 the
    // save "Sun 101010". The files of that save and of each title in titles
    // are in the folder. The 2002 host flies to its first rotating save;
    // answers the names of the saves made in that minute.
    std::vector<std::string> FlyOverSlotOne(const std::string& folder, const std::string& slot,
                                            const std::vector<std::string>& titles)
    {
        WriteSetting("User", "Files", "2");
        WriteSetting("Files", "1", slot.c_str());
        WriteSetting("Files", "2", "Sun 101010");
        WriteSetting("Files", "Next", "1");
        for (const std::string& ext : StandinExtensions()) {
            for (const std::string& title : titles) Touch(folder + title + ext, "kept");
            Touch(folder + "Varnholt Sun 101010" + ext, "kept");
        }
        Airborne();
        Start(Sim2002);
        StandinTick(1000);
        return Fly(60);
    }
};

// Slot names come from a file anyone can edit; none of these may lead a
// deletion out of the flight folder. On Windows, ".." in a path is folded
// before the file system sees it, so "Varnholt ..\..\victim" would reach
// the folders above.
TEST_F(Rotation, SlotNamesThatLeaveTheFlightFolderDeleteNothing)
{
    std::string folder = PrepareFlightFolder(Sim2002);
    WriteSetting("User", "Files", "3");
    WriteSetting("Files", "1", "..\\..\\victim");
    WriteSetting("Files", "2", "..\\..\\..\\victim");
    WriteSetting("Files", "3", "..\\..\\..\\..\\victim");
    std::vector<std::string> victims;
    for (const std::string& place : {folder, root_ + "FLIGHTS\\", root_, base_}) {
        for (const std::string& ext : StandinExtensions()) {
            std::string path = place + "victim" + ext;
            Touch(path, "kept");
            victims.push_back(path);
        }
    }
    Airborne();
    Start(Sim2002);
    StandinTick(1000);
    std::vector<std::string> names = Fly(3 * 60);
    ASSERT_EQ(3u, names.size());
    for (const std::string& victim : victims) EXPECT_TRUE(FileExists(victim)) << victim;
    // The newest slot, 3, names no save in the flight folder, so the first
    // save waits there; the two after it take slots 1 and 2.
    EXPECT_EQ(names[0], Setting("Files", "3"));
    EXPECT_EQ(names[1], Setting("Files", "1"));
    EXPECT_EQ(names[2], Setting("Files", "2"));
    EXPECT_EQ("3", Setting("Files", "Next"));
    StandinDeinit();
    for (const std::string& victim : victims) DeleteFileA(victim.c_str());
}

TEST_F(Rotation, ASaveThatAnotherSlotHoldsIsKept)
{
    std::string folder = PrepareFlightFolder(Sim2000);
    WriteSetting("User", "Files", "2");
    WriteSetting("Files", "1", "Sun 101010");
    WriteSetting("Files", "2", "Sun 101010");
    for (const std::string& ext : StandinExtensions())
        Touch(folder + "Varnholt Sun 101010" + ext, "kept");
    Airborne();
    Start(Sim2000);
    StandinTick(1000);
    std::vector<std::string> names = Fly(60);
    ASSERT_EQ(1u, names.size());
    // Slot 2 still names the old save, so its files stay.
    EXPECT_EQ(FilesOf({names[0], "Sun 101010"}), ListFolder(folder));
    std::vector<std::string> next = Fly(60);
    ASSERT_EQ(1u, next.size());
    EXPECT_EQ(FilesOf({names[0], next[0]}), ListFolder(folder));
    StandinDeinit();
}

// A slot in the settings file that names the fixed-name save: when the slot
// comes round, the fixed-name save stays. The file system takes letters of
// the ANSI code page in either case for one: "Varnholt Été" is the file of
// slot "été".
TEST_F(Rotation, TheFixedNameSaveSurvivesItsSlotComingRound)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Varnholt Mine", "Mine"},
        {"Varnholt \xC9t\xE9", "\xE9t\xE9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        NewRoot(c.second[0] == 'M' ? "mine" : "ete");
        std::string folder = PrepareFlightFolder(Sim2002);
        WriteSetting("User", "AlsoSave", c.first);
        WriteSetting("User", "AlsoInterval", "3600");
        std::vector<std::string> names = FlyOverSlotOne(folder, c.second, {c.first});
        ASSERT_EQ(1u, names.size());
        std::vector<std::string> expected = FilesOf({"Sun 101010", names[0]});
        for (const std::string& ext : StandinExtensions()) expected.push_back(c.first + ext);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, ListFolder(folder));
        EXPECT_EQ(names[0], Setting("Files", "1"));
        StandinDeinit();
    }
}

// A hand-edited slot name of 33 characters would be cut to 31 and name
// another flight: nothing of either is deleted, and the slot gets its name.
TEST_F(Rotation, ASlotNameTooLongForItsSlotDeletesNothing)
{
    std::string folder = PrepareFlightFolder(Sim2002);
    const std::string name(33, 'n');
    std::vector<std::string> names =
        FlyOverSlotOne(folder, name, {"Varnholt " + name, "Varnholt " + name.substr(0, 31)});
    ASSERT_EQ(1u, names.size());
    EXPECT_EQ(FilesOf({name, name.substr(0, 31), "Sun 101010", names[0]}), ListFolder(folder));
    EXPECT_EQ(names[0], Setting("Files", "1"));
    StandinDeinit();
}

// The stand-in's log of deletions (WatchFolder, as its command prints it)
// tells the module's own from files that left the flight folder otherwise:
// the module's calls go through the host's process, a pilot's Explorer or a
// scanner's do not. Here the test deletes by hand a companion of the oldest
// save and a flight of the pilot's, outside the module; the module then
// deletes the rest of the oldest save in its turn.
TEST_F(Rotation, TheHostTellsTheModulesDeletionsFromFilesRemovedOtherwise)
{
    std::string folder = PrepareFlightFolder(Sim2002);
    WriteSetting("User", "Files", "2");
    Touch(folder + "My own flight.FLT", "mine");
    Standin.WatchFolder = true;
    Airborne();
    Start(Sim2002);
    StandinTick(1000);
    std::vector<std::string> names = Fly(2 * 60);
    ASSERT_EQ(2u, names.size());
    const std::string byHand = "Varnholt " + names[0] + ".WX";
    ASSERT_TRUE(DeleteFileA((folder + byHand).c_str()));
    ASSERT_TRUE(DeleteFileA((folder + "My own flight.FLT").c_str()));
    ASSERT_EQ(1u, Fly(60).size());
    std::vector<std::string> deleted, removed;
    for (const StandinCall& call : Standin.Calls) {
        if (call.Name == "deleted") deleted.push_back(call.Title);
        if (call.Name == "removed") removed.push_back(call.Title);
    }
    std::sort(deleted.begin(), deleted.end());
    std::vector<std::string> oldest = FilesOf({names[0]});
    oldest.erase(std::remove(oldest.begin(), oldest.end(), byHand), oldest.end());
    EXPECT_EQ(oldest, deleted);
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ((std::vector<std::string>{"My own flight.FLT", byHand}), removed);
    StandinDeinit();
}

}  // namespace
