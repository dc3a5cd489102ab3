#include <gtest/gtest.h>

#include "saving/scheduler.h"
#include "settings/settings.h"
#include "tests/unit/fixture.h"

namespace {

class Scheduler : public ModuleTest {
protected:
    // Started in 2002, airborne, with the given settings.
    void StartWith(const std::string& file)
    {
        SetProfileText(ConfigFile, "[User]\n" + file);
        Start(Gen2002);
    }

    // Ticks every step ms from first to last inclusive; returns the tick
    // times of the saves named as title (or of every rotating save).
    std::vector<uint32_t> Run(uint32_t first, uint32_t last, uint32_t step)
    {
        std::vector<uint32_t> at;
        for (uint64_t t = first; t <= last; t += step) {
            size_t before = Host.Calls.size();
            TickAt(static_cast<uint32_t>(t));
            if (Host.Calls.size() != before) at.push_back(static_cast<uint32_t>(t));
        }
        return at;
    }

    std::vector<std::string> SaveTitles()
    {
        std::vector<std::string> titles;
        for (const FakeHostCall& call : HostCalls("save")) titles.push_back(call.Title);
        return titles;
    }
};

TEST_F(Scheduler, RotatingSavesEveryIntervalFromTheFirstTick)
{
    StartWith("Interval=60\n");
    auto at = Run(10000, 10000 + 185000, 1000);
    // The first tick starts the schedule and never saves; 1000 ms ticks give
    // 60 s gaps, not 61 s.
    EXPECT_EQ((std::vector<uint32_t>{70000, 130000, 190000}), at);
    DeinitModule();
}

TEST_F(Scheduler, HalfAGrainOfSlack)
{
    StartWith("Interval=10\n");
    auto at = Run(1000, 1000 + 31000, 100);
    // Stamped 500 ms early, so the next comes 9.5 s after a firing.
    EXPECT_EQ((std::vector<uint32_t>{11000, 20500, 30000}), at);
    DeinitModule();
}

TEST_F(Scheduler, ARefusalWaitsAWholeInterval)
{
    StartWith("Interval=60\n");
    TickAt(1000);
    SetWord16(StateHoldWord, 1);
    TickAt(61000);  // due, refused
    SetWord16(StateHoldWord, 0);
    auto at = Run(62000, 125000, 1000);
    EXPECT_EQ((std::vector<uint32_t>{121000}), at);
    DeinitModule();
}

TEST_F(Scheduler, FixedNameSaveFiveSecondsAfterTheRotatingOne)
{
    StartWith("Interval=60\nAlsoSave=Keep\nAlsoInterval=60\n");
    auto at = Run(1000, 1000 + 130000, 1000);
    EXPECT_EQ((std::vector<uint32_t>{61000, 66000, 121000, 126000}), at);
    auto titles = SaveTitles();
    EXPECT_EQ("Keep", titles[1]);
    EXPECT_EQ("Keep", titles[3]);
    EXPECT_EQ("This was saved automatically by Varnholt through the AlsoSave cfg file option",
              HostCalls("save")[1].Description);
    EXPECT_EQ(14u, HostCalls("save")[1].Entry);
    DeinitModule();
}

TEST_F(Scheduler, FixedNameSaveIgnoresTheGateAndDeletesNothing)
{
    StartWith("Files=0\nAlsoSave=Keep\nAlsoInterval=30\n");
    SetWord16(StateHoldWord, 1);
    SetWord16(StateOnGroundWord, 1);
    SetWord32(StateReadyWord, 0);
    auto at = Run(1000, 1000 + 100000, 1000);
    EXPECT_EQ((std::vector<uint32_t>{36000, 66000, 96000}), at);
    EXPECT_TRUE(Fake.Removed.empty());
    EXPECT_EQ("1", ProfileValue(ConfigFile, "Files", "Next"));
    DeinitModule();
}

TEST_F(Scheduler, BothInOneTickRotatingFirst)
{
    StartWith("Interval=60\nAlsoSave=Keep\nAlsoInterval=55\n");
    TickAt(1000);
    TickAt(61000);
    EXPECT_EQ((std::vector<std::string>{"Varnholt Mon 143005", "Keep"}), SaveTitles());
    DeinitModule();
}

TEST_F(Scheduler, SwitchedOffSchedules)
{
    StartWith("Files=0\n");  // and no AlsoSave
    EXPECT_TRUE(Run(1000, 1000 + 600000, 1000).empty());
    DeinitModule();
}

TEST_F(Scheduler, NoSaveEntryNoSaveAndNoRotation)
{
    StartWith("Interval=60\nAlsoSave=Keep\n");
    ClearEntry(ServiceSaveTable, 14);
    Run(1000, 200000, 1000);
    EXPECT_TRUE(Host.Calls.size() == 1);  // the registration only
    EXPECT_EQ(0u, Settings.SlotCursor);
    EXPECT_STREQ("", Settings.SlotNames[0]);
    DeinitModule();
}

TEST_F(Scheduler, AnIdleTickOnlyReadsTheClock)
{
    StartWith("AlsoSave=Keep\n");
    TickAt(1000);
    Fake.Calls.clear();
    TickAt(2000);
    TickAt(30000);
    EXPECT_EQ((std::vector<std::string>{"GetTickCount", "GetTickCount"}), Fake.Calls);
    DeinitModule();
}

// The tick counter wraps after 49.7 days. Each schedule keeps its interval
// across the wrap: neither fires on every tick, and neither stops.
TEST_F(Scheduler, BothSchedulesKeepTheirIntervalAcrossTheWrap)
{
    StartWith("Interval=60\nAlsoSave=Keep\nAlsoInterval=45\n");
    Fake.RecordCalls = false;
    const uint32_t start = 0xFFFFFFFFu - 20 * 60 * 1000 + 1;  // twenty minutes before
    std::vector<uint32_t> rotating, fixed;
    uint32_t t = start;
    for (int i = 0; i < 40 * 60; i++, t += 1000) {
        size_t before = Host.Calls.size();
        TickAt(t);
        for (size_t k = before; k < Host.Calls.size(); k++) {
            (Host.Calls[k].Title == "Keep" ? fixed : rotating).push_back(t);
        }
    }
    ASSERT_EQ(39u, rotating.size());
    ASSERT_EQ(53u, fixed.size());
    for (size_t k = 1; k < rotating.size(); k++) EXPECT_EQ(60000u, rotating[k] - rotating[k - 1]);
    for (size_t k = 1; k < fixed.size(); k++) EXPECT_EQ(45000u, fixed[k] - fixed[k - 1]);
    EXPECT_EQ(start + 60000u, rotating[0]);
    EXPECT_EQ(start + 50000u, fixed[0]);
    DeinitModule();
}

// Every interval the settings can produce, with either schedule's start, on
// ticks a minute apart through two wraps of the counter: the gaps between
// firings stay the interval (to the tick), and firings never stop.
TEST_F(Scheduler, DueTestAcrossTheWrapForEveryIntervalSize)
{
    const uint32_t intervals[] = {1000,       60000,      3600000,     86400000,   0x7FFF0000,
                                  0x80000000, 4294966296u, 4294967000u, 0xFFFFFFFFu};
    const uint64_t step = 60000;
    const uint64_t span = 2 * 4294967296ull + 7 * step;
    for (uint32_t interval : intervals) {
        for (uint32_t delay : {0u, 5000u}) {
            SCOPED_TRACE(testing::Message() << interval << " ms, start +" << delay);
            // Longer intervals than the counter can keep apart are taken as
            // the longest it can.
            const uint64_t kept = std::min<uint32_t>(interval, 0x7FFF0000);
            uint32_t now = 0xFFFFFFFFu - 3 * 60000;
            uint32_t last = now + delay;
            std::vector<uint64_t> firings;
            for (uint64_t elapsed = step; elapsed < span; elapsed += step) {
                now = static_cast<uint32_t>(now + step);
                if (!ScheduleDue(now, last, interval)) continue;
                last = now - 500;
                firings.push_back(elapsed);
            }
            ASSERT_GE(firings.size(), 3u);
            EXPECT_LE(firings[0], delay + kept + step);
            for (size_t k = 1; k < firings.size(); k++) {
                uint64_t gap = firings[k] - firings[k - 1];
                EXPECT_GE(gap + 500, std::max<uint64_t>(kept, step));
                EXPECT_LE(gap, kept + step);
            }
            EXPECT_GE(span - firings.back(), 0u);
            EXPECT_LE(span - firings.back(), kept + step);
        }
    }
}

TEST_F(Scheduler, DueTestTable)
{
    struct Case {
        uint32_t Now, Last, Interval;
        bool Due;
    };
    const Case cases[] = {
        {61000, 1000, 60000, true},
        {60999, 1000, 60000, false},
        {59000, 0xFFFFFFFFu - 1000, 60000, true},   // across the wrap
        {58000, 0xFFFFFFFFu - 1000, 60000, false},
        {1000, 4000, 60000, false},                 // the fixed-name start, ahead of now
        {1000 + 12 * 86400000u, 1000, 60000, true},  // twelve days unticked: still due
        {1499, 1000, 0, false},                     // sub-second intervals take a second
        {2000, 1000, 408, true},
        {0x7FFF0000u + 1000, 1000, 0xFFFFFFFFu, true},  // the longest interval kept
        {0x7FFF0000u + 999, 1000, 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Now << " " << c.Last << " " << c.Interval);
        EXPECT_EQ(c.Due, ScheduleDue(c.Now, c.Last, c.Interval));
    }
}

TEST_F(Scheduler, StateIsKeptAcrossARestartOfTheModule)
{
    StartWith("Interval=60\n");
    TickAt(1000);
    DeinitModule();
    InitModule();
    EXPECT_EQ(1000u, LastAutoTick);
    EXPECT_EQ(6000u, LastAlsoTick);
    DeinitModule();
}

}  // namespace
