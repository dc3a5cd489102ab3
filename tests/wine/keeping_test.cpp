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
};

// The host saves for a while, then its saves write nothing. Of the saves on
// disk then, only the one whose turn came with the first failed save goes
// (the module checks the save asked for an interval earlier); the others stay
// for as long as the host writes nothing, and the rotation deletes again once
// it writes again. The saves kept have left the rotation.
TEST_F(Keeping, TheLastGoodSavesStayWhileTheHostsSavesWriteNothing)
{
    for (StandinGeneration generation : AllGenerations) {
        SCOPED_TRACE(StandinTitle(generation));
        std::string folder = FreshRootFor(generation);
        WriteSetting("User", "Files", "3");
        WriteSetting("User", "Interval", "10");
        Airborne();
        Start(generation);
        StandinTick(1000);
        std::vector<std::string> good = {NextSave(), NextSave(), NextSave()};
        ASSERT_EQ(FilesOf(good), ListFolder(folder));

        Standin.WriteFlightFiles = false;
        for (int i = 0; i < 7; i++) {
            ASSERT_NE("", NextSave());
            EXPECT_EQ(FilesOf({good[1], good[2]}), ListFolder(folder)) << "failed save " << i + 1;
        }
        Standin.WriteFlightFiles = true;
        std::vector<std::string> again;
        for (int i = 0; i < 4; i++) again.push_back(NextSave());
        // The newest three are the rotation's; the two kept are the pilot's.
        EXPECT_EQ(FilesOf({good[1], good[2], again[1], again[2], again[3]}), ListFolder(folder));
        auto saves = StandinCalls("save");
        ASSERT_EQ(14u, saves.size());
        for (size_t k = 0; k < saves.size(); k++) EXPECT_EQ(k < 3 || k >= 10, saves[k].Wrote) << k;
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
    PrepareFlightFolder(Sim2002);
    WriteSetting("User", "AlsoSave", "Keep");
    WriteSetting("User", "AlsoInterval", "60");
    Airborne();
    Start(Sim2002);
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
