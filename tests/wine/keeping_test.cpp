// What a pilot keeps is not lost: the real module under hosts whose saves
// stop writing, that read the title late, whose clock jumps, and whose main
// window's thread is busy while the module loads.
#include <stdio.h>

#include "tests/wine/real_module.h"

namespace {

class Keeping : public RealModule {
protected:
    // One-second ticks until the next rotating save; its title without the
    // "Varnholt " in front.
    std::string NextSave()
    {
        size_t before = StandinCalls("save").size();
        for (int i = 0; i < 120 && StandinCalls("save").size() == before; i++) StandinTick(1000);
        auto saves = StandinCalls("save");
        return saves.size() == before ? "" : saves.back().Title.substr(9);
    }

    // A fresh root for generation, airborne, with "Files" and "Interval" as
    // given, started and ticked once; the flight folder.
    std::string Flying(StandinGeneration generation, const char* files, const char* interval)
    {
        std::string folder = FreshRootFor(generation);
        WriteSetting("User", "Files", files);
        WriteSetting("User", "Interval", interval);
        Airborne();
        Start(generation);
        StandinTick(1000);
        return folder;
    }
};

// The host saves for a while, then its saves write nothing, or leave every
// file at 0 bytes as a full disk does. Of the saves on disk then, only the one
// whose turn came with the first failed save goes. While the saves fail the
// rotation waits in the newest slot, asking again under the newest's own
// name, so that the host writes over what it left there: "Files" names the
// saves kept and the one asked last, and "Next" does not move. Once the host
// writes again, the save asked again is whole and the rotation goes on: the
// folder ends with exactly the last "Files" saves, and nothing of the failed
// saves is left, empty files or not.
TEST_F(Keeping, TheLastGoodSavesStayWhileTheHostsSavesWriteNothing)
{
    for (bool empty : {false, true}) {
        for (StandinGeneration generation : AllGenerations) {
            SCOPED_TRACE(std::string(StandinTitle(generation)) +
                         (empty ? ", empty files" : ", no files"));
            std::string folder = Flying(generation, "3", "10");
            std::vector<std::string> good = {NextSave(), NextSave(), NextSave()};
            ASSERT_EQ(FilesOf(good), ListFolder(folder));
            ASSERT_EQ("1", Setting("Files", "Next"));

            Standin.WriteFlightFiles = empty;
            Standin.EmptyFlightFiles = empty;
            std::vector<std::string> failed;
            for (int i = 0; i < 7; i++) {
                failed.push_back(NextSave());
                ASSERT_NE("", failed.back());
                EXPECT_EQ(failed[0], failed.back()) << "failed save " << i + 1;
                std::vector<std::string> kept = {good[1], good[2]};
                if (empty) kept.push_back(failed[0]);
                EXPECT_EQ(FilesOf(kept), ListFolder(folder)) << "failed save " << i + 1;
                EXPECT_EQ(failed[0], Setting("Files", "1"));
                EXPECT_EQ(good[1], Setting("Files", "2"));
                EXPECT_EQ(good[2], Setting("Files", "3"));
                EXPECT_EQ("2", Setting("Files", "Next"));
            }
            Standin.WriteFlightFiles = true;
            Standin.EmptyFlightFiles = false;
            // The first save asked again writes the newest whole; from the
            // next the rotation goes on.
            std::vector<std::string> again = {NextSave()};
            EXPECT_EQ(failed[0], again[0]);
            EXPECT_EQ(FilesOf({good[1], good[2], failed[0]}), ListFolder(folder));
            EXPECT_EQ("2", Setting("Files", "Next"));
            for (int i = 0; i < 3; i++) again.push_back(NextSave());
            EXPECT_EQ(FilesOf({again[1], again[2], again[3]}), ListFolder(folder));
            auto saves = StandinCalls("save");
            ASSERT_EQ(14u, saves.size());
            StandinDeinit();
        }
    }
}

// A time sync sets the local clock back two minutes while the host's saves
// write nothing: the next save's name from the clock is that of an older save
// still on disk, so it moves on a second. At most one good save goes (the one
// whose turn came with the first failed save); the failed saves are asked
// again under the first one's name, and "Files" names the kept saves and the
// one asked last, with "Next" unchanged.
TEST_F(Keeping, AClockSetBackWhileSavesFailCostsAtMostOneGoodSave)
{
    for (StandinGeneration generation : AllGenerations) {
        SCOPED_TRACE(StandinTitle(generation));
        std::string folder = Flying(generation, "4", "60");
        std::vector<std::string> good = {NextSave(), NextSave(), NextSave(), NextSave()};
        ASSERT_EQ(FilesOf(good), ListFolder(folder));

        Standin.WriteFlightFiles = false;
        StandinStepLocalTimeBack(120000);
        std::vector<std::string> failed = {NextSave()};
        ASSERT_EQ(good[2], NameAt(Standin.Time));  // the clock gave an older save's name
        EXPECT_EQ(NameAt(Later(Standin.Time, 1)), failed[0]);
        for (int i = 0; i < 3; i++) failed.push_back(NextSave());
        for (const std::string& name : failed) EXPECT_EQ(failed[0], name);
        EXPECT_EQ(FilesOf({good[1], good[2], good[3]}), ListFolder(folder));
        EXPECT_EQ(failed[0], Setting("Files", "1"));
        EXPECT_EQ(good[1], Setting("Files", "2"));
        EXPECT_EQ(good[2], Setting("Files", "3"));
        EXPECT_EQ(good[3], Setting("Files", "4"));
        EXPECT_EQ("2", Setting("Files", "Next"));
        StandinDeinit();
    }
}

// A save of the same name from a week before (the same day and time) is in
// the folder, outside the rotation, when the host's saves begin to write
// nothing. The file the module finds under the new save's name is the one
// that was there when it asked: no new save, so the rotation waits.
TEST_F(Keeping, AnOlderFileOfTheNewSavesNameIsNoNewSave)
{
    for (StandinGeneration generation : AllGenerations) {
        SCOPED_TRACE(StandinTitle(generation));
        std::string folder = Flying(generation, "3", "10");
        std::vector<std::string> good = {NextSave(), NextSave(), NextSave()};
        // The next save comes ten seconds after the last.
        const std::string week = NameAt(Later(Standin.Time, 10));
        for (const std::string& file : FilesOf({week})) {
            Touch(folder + file, "a week ago");
        }
        Standin.WriteFlightFiles = false;
        std::vector<std::string> failed = {NextSave(), NextSave(), NextSave()};
        ASSERT_EQ(week, failed[0]);
        EXPECT_EQ(week, failed[2]);  // asked again in place
        EXPECT_EQ(FilesOf({good[1], good[2], week}), ListFolder(folder));
        EXPECT_EQ(failed[2], Setting("Files", "1"));
        EXPECT_EQ("2", Setting("Files", "Next"));
        StandinDeinit();
    }
}

// A host whose save runs its own message loop delivers the module's tick
// from inside the save, an interval after it began, in the rotating and in
// the fixed-name save. The tick starts nothing: the save being written keeps
// its files, its slot and its title, and nothing else is asked for; the
// first tick after the save saves what is due.
TEST_F(Keeping, ATickInsideASaveStartsNothing)
{
    for (bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "inside the fixed-name save" : "inside the rotating save");
        NewRoot(fixed ? "fixed" : "rotating");
        std::string folder = PrepareFlightFolder(Sim2002);
        WriteSetting("User", "Files", "1");
        WriteSetting("User", "Interval", "10");
        WriteSetting("User", "AlsoSave", "Keep");
        WriteSetting("User", "AlsoInterval", "10");
        Airborne();
        Start(Sim2002);
        StandinTick(1000);
        if (fixed) {
            for (int i = 0; i < 10; i++) StandinTick(1000);  // the rotating save
            ASSERT_EQ(1u, StandinCalls("save").size());
        }
        Standin.TickInsideSaveMs = 10000;
        for (int i = 0; i < 15 && Standin.TickInsideSaveMs != 0; i++) StandinTick(1000);
        ASSERT_EQ(0u, Standin.TickInsideSaveMs) << "no save came";
        auto saves = StandinCalls("save");
        const StandinCall& save = saves.back();
        EXPECT_EQ(fixed ? "Keep" : "Varnholt ", save.Title.substr(0, fixed ? 4 : 9));
        // The tick inside was the last thing the host saw of that tick.
        EXPECT_EQ("inner tick", Standin.Calls.back().Name);
        EXPECT_EQ(save.Title, save.TitleAfterInnerTick);
        std::vector<std::string> files;
        for (const StandinCall& call : saves) {
            for (const std::string& ext : StandinExtensions()) files.push_back(call.Title + ext);
        }
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, ListFolder(folder));
        EXPECT_EQ(saves[0].Title.substr(9), Setting("Files", "1"));
        // Both schedules were due at the tick inside: the next tick saves both.
        StandinTick(1000);
        EXPECT_EQ(saves.size() + 2, StandinCalls("save").size());
        StandinDeinit();
    }
}

// A host that keeps the title and description pointers and reads them after
// the tick has returned reads what the module asked for.
TEST_F(Keeping, ATitleReadAfterTheCallIsTheTitleAskedFor)
{
    PrepareFlightFolder(Sim2002);
    WriteSetting("User", "Interval", "10");
    WriteSetting("User", "AlsoSave", "Leg 2: EGLL/LFPG?");
    WriteSetting("User", "AlsoInterval", "10");
    Standin.ReadTitleLater = true;
    Airborne();
    Start(Sim2002);
    for (int i = 0; i < 40; i++) StandinTick(1000);
    auto saves = StandinCalls("save");
    ASSERT_EQ(6u, saves.size());
    for (const StandinCall& call : saves) {
        EXPECT_EQ(call.Title, call.TitleAfterReturn);
        EXPECT_EQ(call.Description, call.DescriptionAfterReturn);
    }
    EXPECT_EQ("Leg 2_ EGLL_LFPG_", saves[1].Title);
    StandinDeinit();
}

// "Interval=2592000": thirty days, longer than half the counter. The save
// comes at thirty days, not before, and across the counter's wrap.
TEST_F(Keeping, AThirtyDayIntervalSavesAtThirtyDays)
{
    PrepareFlightFolder(Sim2002);
    WriteSetting("User", "Interval", "2592000");
    Airborne();
    Standin.Tick = 0xF0000000u;
    Start(Sim2002);
    StandinTick(1000);  // starts the schedule
    const uint32_t start = Standin.Tick;
    StandinTick(0x7FFF0000u + 1000);  // past 24.8 days
    StandinTick(2592000000u - 0x7FFF0000u - 2000);
    EXPECT_EQ(2592000000u - 1000, Standin.Tick - start);
    EXPECT_TRUE(StandinCalls("save").empty());
    StandinTick(1000);
    auto saves = StandinCalls("save");
    ASSERT_EQ(1u, saves.size());
    EXPECT_EQ(2592000000u, saves[0].Tick - start);
    EXPECT_LT(Standin.Tick, start);  // the counter did wrap
    StandinDeinit();
}

// A machine that slept with the simulator open: the tick count jumps by
// three billion milliseconds, and both saves come on the very next tick.
TEST_F(Keeping, AJumpOfTheClockIsFollowedByASave)
{
    StartKeeping("60");
    for (int i = 0; i < 30; i++) StandinTick(1000);
    ASSERT_TRUE(StandinCalls("save").empty());
    StandinTick(3000000000u);
    auto saves = StandinCalls("save");
    ASSERT_EQ(2u, saves.size());
    EXPECT_EQ("Keep", saves[1].Title);
    // And the schedules keep their interval from there.
    for (int i = 0; i < 60; i++) StandinTick(1000);
    EXPECT_EQ(4u, StandinCalls("save").size());
    StandinDeinit();
}

// The host's main window belongs to another thread, which is busy while the
// module loads. The load returns: the test allows it a minute, to catch a
// hang, not to time it. Windows of the NT family (and Wine) have
// InternalGetWindowText, which reads the stored title without a message: the
// generation is the title's. Windows 98 has not; there the module waits a
// second at most for the busy thread and takes the title as empty.
TEST_F(Keeping, ABusyWindowThreadNeverHangsTheLoad)
{
    HMODULE user = GetModuleHandleA("user32.dll");
    bool storedTitle = user != nullptr && GetProcAddress(user, "InternalGetWindowText") != nullptr;
    for (StandinGeneration generation : AllGenerations) {
        SCOPED_TRACE(StandinTitle(generation));
        FreshRootFor(generation);
        ASSERT_TRUE(StandinOpenWindowOnThread(generation));
        ASSERT_TRUE(StandinBusyWindowThread());
        bool hung = false;
        ASSERT_TRUE(StandinLoadWithin(60000, &hung))
            << (hung ? "the load hung" : "the load failed");
        StandinReleaseWindowThread();
        if (!storedTitle) {
            EXPECT_EQ(SimHosts[Sim2004].InterfaceVersion, Standin.Linkage->InterfaceVersion);
            StandinUnload();
            StandinCloseWindow();
            continue;
        }
        EXPECT_EQ(SimHosts[generation].InterfaceVersion, Standin.Linkage->InterfaceVersion);
        Airborne();
        StandinInit();
        for (int i = 0; i < 62; i++) StandinTick(1000);
        auto saves = StandinCalls("save");
        ASSERT_EQ(1u, saves.size());
        EXPECT_EQ(SimHosts[generation].SaveTable, saves[0].Table);
        EXPECT_EQ(SimHosts[generation].SaveIndex, saves[0].Entry);
        StandinDeinit();
        StandinUnload();
        StandinCloseWindow();
    }
}

}  // namespace
