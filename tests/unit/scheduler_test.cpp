#include <gtest/gtest.h>
#include <setjmp.h>

#include "saving/fixed_name_save.h"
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

    // Ticks every step ms from first to last inclusive, the counter wrapping
    // past 2^32; returns the ticks on which the host was called.
    std::vector<uint32_t> Run(uint32_t first, uint64_t last, uint32_t step)
    {
        std::vector<uint32_t> at;
        for (uint64_t t = first; t <= last; t += step) {
            size_t before = Host.Calls.size();
            TickAt(static_cast<uint32_t>(t));
            if (Host.Calls.size() != before) at.push_back(static_cast<uint32_t>(t));
        }
        return at;
    }

    // The ticks of each schedule's saves, told apart by their descriptions.
    struct Firings {
        std::vector<uint32_t> Rotating, Fixed;
    };
    Firings RunBySchedule(uint32_t first, uint64_t last, uint32_t step)
    {
        Firings firings;
        for (uint64_t t = first; t <= last; t += step) {
            size_t before = Host.Calls.size();
            TickAt(static_cast<uint32_t>(t));
            for (size_t k = before; k < Host.Calls.size(); k++) {
                bool fixed = Host.Calls[k].Description == FixedNameDescription;
                (fixed ? firings.Fixed : firings.Rotating).push_back(static_cast<uint32_t>(t));
            }
        }
        return firings;
    }

    std::vector<std::string> SaveTitles()
    {
        std::vector<std::string> titles;
        for (const FakeHostCall& call : HostCalls("save")) titles.push_back(call.Title);
        return titles;
    }
};

struct FiringCase : NamedCase {
    const char* File;
    uint32_t First;
    uint32_t Span;
    uint32_t Step;
    std::vector<uint32_t> Rotating;
    std::vector<uint32_t> Fixed;
};

const uint32_t Top = 0xFFFFFFFFu;

const FiringCase FiringCases[] = {
    // The first tick starts the schedule and never saves; 1000 ms ticks
    // give 60 s gaps, not 61 s.
    {"rotating, from the first tick",
     "Interval=60\n",
     10000,
     185000,
     1000,
     {70000, 130000, 190000},
     {}},
    // Stamped 500 ms early, so the next comes 9.5 s after a firing.
    {"rotating, half a grain of slack",
     "Interval=10\n",
     1000,
     31000,
     100,
     {11000, 20500, 30000},
     {}},
    // The fixed-name schedule starts 5 s after the first tick.
    {"fixed-name, half a grain of slack",
     "Files=0\nAlsoSave=Keep\nAlsoInterval=10\n",
     1000,
     35000,
     100,
     {},
     {16000, 25500, 35000}},
    {"both switched off", "Files=0\n", 1000, 600000, 1000, {}, {}},
    // Tick 0 and the counter's top are times like any other: a schedule
    // started or fired there neither starts again nor slips, and the
    // fixed-name start 5 s on stays ahead while the counter wraps meanwhile.
    {"rotating, started at tick 0", "Interval=60\n", 0, 125000, 1000, {60000, 120000}, {}},
    {"rotating, fired at tick 500", "Interval=60\n", Top - 59499, 125000, 1000, {500, 60500}, {}},
    {"fixed-name, start due at tick 0",
     "Files=0\nAlsoSave=Keep\nAlsoInterval=60\n",
     Top - 4999,
     130000,
     1000,
     {},
     {60000, 120000}},
    {"fixed-name, fired at tick 500",
     "Files=0\nAlsoSave=Keep\nAlsoInterval=60\n",
     Top - 64499,
     130000,
     1000,
     {},
     {500, 60500}},
    {"both, started at tick 0",
     "Interval=60\nAlsoSave=Keep\nAlsoInterval=60\n",
     0,
     130000,
     1000,
     {60000, 120000},
     {65000, 125000}},
    {"both, started at the top of the counter",
     "Interval=60\nAlsoSave=Keep\nAlsoInterval=60\n",
     Top,
     130000,
     1000,
     {59999, 119999},
     {64999, 124999}},
};

using SchedulerFirings = TableTest<Scheduler, FiringCase>;

// Each case starts the module in 2002, airborne, with settings that run one
// schedule, both or none, and ticks it from First for Span ms.
TEST_P(SchedulerFirings, FiringTimesOfEachSchedule)
{
    const FiringCase& c = GetParam();
    StartWith(c.File);
    Firings firings = RunBySchedule(c.First, uint64_t(c.First) + c.Span, c.Step);
    EXPECT_EQ(c.Rotating, firings.Rotating);
    EXPECT_EQ(c.Fixed, firings.Fixed);
    DeinitModule();
}

INSTANTIATE_TEST_SUITE_P(, SchedulerFirings, testing::ValuesIn(FiringCases), NameOfCase());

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
    EXPECT_EQ(
        (std::vector<std::string>{"Varnholt Mon 143005", "Keep", "Varnholt Mon 143005", "Keep"}),
        SaveTitles());
    auto saves = HostCalls("save");
    ASSERT_EQ(4u, saves.size());
    EXPECT_EQ("This was saved automatically by Varnholt through the AlsoSave cfg file option",
              saves[1].Description);
    EXPECT_EQ(14u, saves[1].Entry);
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

TEST_F(Scheduler, NoSaveEntryNoSaveAndNoRotation)
{
    StartWith("Interval=60\nAlsoSave=Keep\n");
    ClearEntry(ServiceSaveTable, 14);
    Run(1000, 200000, 1000);
    ASSERT_EQ(1u, Host.Calls.size());  // the registration only
    EXPECT_EQ("register", Host.Calls[0].Name);
    EXPECT_EQ(0u, Settings.SlotCursor);
    EXPECT_STREQ("", Settings.SlotNames[0]);
    DeinitModule();
}

struct WrapCase : NamedCase {
    uint32_t Interval, AlsoInterval;
    uint32_t Start;
    uint64_t Span;
    uint64_t Step;
    bool Rotating = true;  // false: "Files=0", the fixed-name save alone
};

const uint32_t NearTheTop = 0xFFFFFFFFu - 3 * 60000;
const uint64_t Wrap = 4294967296ull;

const WrapCase WrapCases[] = {
    // Two intervals apart: forty minutes of one-second ticks, half of them
    // before the wrap.
    {"a minute and 45 s, second ticks", 60000, 45000, 0xFFFFFFFFu - 20 * 60 * 1000 + 1,
     40 * 60 * 1000, 1000},
    {"a second", 1000, 1000, NearTheTop, 3 * Wrap + 10000, 60000},
    {"a minute", 60000, 60000, NearTheTop, 3 * Wrap + 10000, 60000},
    {"half the counter", 0x80000000u, 0x80000000u, NearTheTop, 3 * Wrap + 10000, 60000},
    {"thirty days", 2592000000u, 2592000000u, NearTheTop, 3 * Wrap + 10000, 60000},
    {"the longest", 0xFFFFFFFFu - 999, 0xFFFFFFFFu - 999, NearTheTop, 2 * Wrap + 10000, 1000},
    // The longest a file can set, "Interval=4294967", with ticks a minute
    // apart: an elapsed time counted in 32 bits reaches it only on a tick in
    // the counter's last 296 ms, and the save would never come.
    {"the longest in whole seconds, minute ticks", 4294967000u, 4294967000u, NearTheTop,
     3 * Wrap + 10000, 60000},
    // Alone, the fixed-name save's first wait, its start and an interval, is
    // longer than the counter holds. A check is still due within
    // LongestCheckWaitMs, which ticks a second apart always reach; a wait as
    // long as the counter would be met only by a tick at exactly 2^32 - 1 ms,
    // and the save would never come.
    {"the longest fixed-name alone", 60000, 0xFFFFFFFFu - 999, NearTheTop, 2 * Wrap + 10000, 1000,
     false},
};

using SchedulerWrap = TableTest<Scheduler, WrapCase>;

uint64_t RoundUp(uint64_t value, uint64_t step)
{
    return (value + step - 1) / step * step;
}

// The tick counter wraps after 49.7 days. Each schedule keeps its interval
// across the wrap: neither fires on every tick, and neither stops. Each
// interval, up to the longest the counter can hold, from just before the wrap
// through two or three wraps of the counter: every gap between firings is the
// interval (to the next tick), the first comes one interval after the start,
// and firings never stop. Ticks come a minute apart, or a second apart where
// the interval leaves the counter less than a minute to spare.
TEST_P(SchedulerWrap, EveryIntervalKeepsItsLengthAcrossTheWrap)
{
    const WrapCase& c = GetParam();
    StartWith("AlsoSave=Keep\n");
    Settings.IntervalMs = c.Interval;
    Settings.FixedNameIntervalMs = c.AlsoInterval;
    if (!c.Rotating) Settings.FileCount = 0;
    Fake.RecordCalls = false;
    std::vector<uint64_t> rotating, fixed;
    for (uint64_t elapsed = 0; elapsed < c.Span; elapsed += c.Step) {
        size_t before = Host.Calls.size();
        TickAt(static_cast<uint32_t>(c.Start + elapsed));
        for (size_t k = before; k < Host.Calls.size(); k++) {
            (Host.Calls[k].Title == "Keep" ? fixed : rotating).push_back(elapsed);
        }
    }
    // Stamped half a second early: a firing comes on the first tick at
    // least the interval less 500 ms after the one before.
    struct Schedule {
        const std::vector<uint64_t>& Firings;
        uint64_t First, Gap;
    };
    std::vector<Schedule> schedules = {{fixed, RoundUp(uint64_t(c.AlsoInterval) + 5000, c.Step),
                                        RoundUp(c.AlsoInterval - 500, c.Step)}};
    if (c.Rotating) {
        schedules.push_back(
            {rotating, RoundUp(c.Interval, c.Step), RoundUp(c.Interval - 500, c.Step)});
    } else {
        EXPECT_TRUE(rotating.empty());
    }
    for (const Schedule& schedule : schedules) {
        const std::vector<uint64_t>& firings = schedule.Firings;
        ASSERT_EQ((c.Span - 1 - schedule.First) / schedule.Gap + 1, firings.size());
        EXPECT_EQ(schedule.First, firings[0]);
        for (size_t k = 1; k < firings.size(); k++) {
            EXPECT_EQ(schedule.Gap, firings[k] - firings[k - 1]) << "firing " << k;
        }
    }
    DeinitModule();
}

INSTANTIATE_TEST_SUITE_P(, SchedulerWrap, testing::ValuesIn(WrapCases), NameOfCase());

struct JumpCase : NamedCase {
    uint32_t Jump;
};

const JumpCase JumpCases[] = {
    {"seventy seconds", 70000},
    {"just below half the counter", 0x7FFFFFFFu},
    {"just above half the counter", 0x80000001u},
    {"three billion ms", 3000000000u},
    {"seventy seconds short of the counter", 0xFFFFFFFFu - 70000},
};

using SchedulerJump = TableTest<Scheduler, JumpCase>;

// A machine that slept or hibernated with the simulator open: the clock
// jumps, and a save that is due comes on the very next tick.
TEST_P(SchedulerJump, AJumpOfTheClockIsFollowedBySavesOnTheNextTick)
{
    const uint32_t jump = GetParam().Jump;
    StartWith("Interval=60\nAlsoSave=Keep\nAlsoInterval=60\n");
    TickAt(1000);
    TickAt(2000);
    ASSERT_TRUE(SaveTitles().empty());
    TickAt(2000 + jump);
    EXPECT_EQ((std::vector<std::string>{"Varnholt Mon 143005", "Keep"}), SaveTitles());
    // And the schedules go on from there.
    TickAt(2000 + jump + 60000);
    EXPECT_EQ(
        (std::vector<std::string>{"Varnholt Mon 143005", "Keep", "Varnholt Mon 143005", "Keep"}),
        SaveTitles());
    DeinitModule();
}

INSTANTIATE_TEST_SUITE_P(, SchedulerJump, testing::ValuesIn(JumpCases), NameOfCase());

// Times on the schedule clock, which runs on past the counter's 2^32 ms.
TEST_F(Scheduler, WaitTable)
{
    struct Case {
        uint64_t Now, Last;
        uint32_t Interval;
        uint64_t Wait;
    };
    const uint32_t top = 0xFFFFFFFFu;
    const uint64_t wrap = 4294967296ull;
    const Case cases[] = {
        {61000, 1000, 60000, 0},
        {60999, 1000, 60000, 1},
        {wrap + 59000, wrap - 1001, 60000, 0},  // across the wrap
        {wrap + 58000, wrap - 1001, 60000, 999},
        {1000, 6000, 60000, 65000},                // the fixed-name start, ahead of now
        {wrap + 1000, wrap + 6000, 60000, 65000},  // ahead, never nearly 49.7 days past
        {wrap + 1000, 1000, 60000, 0},             // a whole counter past, not just stamped
        {6000, 6000, 60000, 60000},                // the start reached
        {1000, 6000, top - 999, 5000 + uint64_t(top - 999)},  // longer than the counter holds
        {1000 + 12 * 86400000ull, 1000, 60000, 0},            // twelve days unticked: due
        {1499, 1000, 0, 501},                                 // sub-second intervals take a second
        {2000, 1000, 408, 0},
        {1000 + 0x80000000ull, 1000, 0x80000000u, 0},  // 2^31 ms
        {999 + 0x80000000ull, 1000, 0x80000000u, 1},
        {wrap, 1000, top - 999, 0},  // 2^32 - 1000 ms
        {top, 1000, top - 999, 1},
        {top, 1000, top, 1000},                        // 2^32 - 1 ms
        {3 * wrap + 500, 3 * wrap - 59500, 60000, 0},  // after three wraps
        {3 * wrap + 499, 3 * wrap - 59500, 60000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Now << " " << c.Last << " " << c.Interval);
        EXPECT_EQ(c.Wait, ScheduleWait(c.Now, c.Last, c.Interval));
    }
}

TEST_F(Scheduler, StateIsKeptAcrossARestartOfTheModule)
{
    StartWith("Interval=60\n");
    TickAt(1000);
    DeinitModule();
    InitModule();
    EXPECT_EQ(1000u, Schedules.LastRotatingTick);
    EXPECT_EQ(6000u, Schedules.LastFixedNameTick);
    DeinitModule();
}

struct RestartCase : NamedCase {
    const char* Before;
    const char* After;
    uint32_t Due;  // when the new settings have the first save due
    const char* Title;
};

const RestartCase RestartCases[] = {
    {"thirty days, then a minute", "Interval=2592000\n", "Interval=60\n", 61000,
     "Varnholt Mon 143005"},
    // No schedule at all: the longest wait between checks.
    {"no schedule, then the fixed-name save", "Files=0\n",
     "Files=0\nAlsoSave=Keep\nAlsoInterval=60\n", 66000, "Keep"},
};

using SchedulerRestart = TableTest<Scheduler, RestartCase>;

// A restart of the module with new settings must not wait out the old ones:
// before it, the next check lies weeks ahead.
TEST_P(SchedulerRestart, ARestartWorksTheSchedulesOutAfresh)
{
    const RestartCase& c = GetParam();
    StartWith(c.Before);
    TickAt(1000);
    DeinitModule();
    SetProfileText(ConfigFile, std::string("[User]\n") + c.After);
    InitModule();
    TickAt(c.Due);
    EXPECT_EQ((std::vector<std::string>{c.Title}), SaveTitles());
    DeinitModule();
}

INSTANTIATE_TEST_SUITE_P(, SchedulerRestart, testing::ValuesIn(RestartCases), NameOfCase());

// The fixed-name save is asked for under a title Windows can hold as a file
// in the flight folder; the settings file keeps the pilot's text.
TEST_F(Scheduler, TheFixedNameSaveIsAFileNameInTheFlightFolder)
{
    StartWith("Files=0\nAlsoSave=Leg 2: EGLL/LFPG?\nAlsoInterval=60\n");
    Run(1000, 66000, 1000);
    EXPECT_EQ((std::vector<std::string>{"Leg 2_ EGLL_LFPG_"}), SaveTitles());
    EXPECT_EQ("Leg 2: EGLL/LFPG?", ProfileValue(ConfigFile, "User", "AlsoSave"));
    DeinitModule();
}

// A host may read the title after its save call has returned: each title
// stays as it was asked for until the next save of its own kind.
TEST_F(Scheduler, TitlesOutliveTheCallUntilTheNextSave)
{
    StartWith("Interval=60\nAlsoSave=nul\nAlsoInterval=60\n");
    Run(1000, 66000, 1000);
    ScribbleOnTheStack();
    auto saves = HostCalls("save");
    ASSERT_EQ(2u, saves.size());
    EXPECT_STREQ("Varnholt Mon 143005", saves[0].TitlePointer);
    EXPECT_STREQ("_nul", saves[1].TitlePointer);
    EXPECT_STREQ(FixedNameDescription, saves[1].DescriptionPointer);
    DeinitModule();
}

// What a host whose save runs its own message loop sees: the tick it
// delivers from inside the save, an interval after the save began.
struct InsideSave {
    const char* Kind = "";  // how the title of the save the tick comes in starts
    uint32_t At = 0;        // the tick count of that tick
    bool Delivered = false;
    size_t HostCallsBefore = 0, HostCallsAfter = 0;
    size_t RemovedAfter = 0;
    std::string TitleAfter;  // through the pointer the host was given
    std::string SlotAfter;
};
InsideSave Inside;

void TickFromInsideTheSave()
{
    const FakeHostCall& save = Host.Calls.back();
    if (Inside.Delivered || save.Title.rfind(Inside.Kind, 0) != 0) return;
    Inside.Delivered = true;
    Inside.HostCallsBefore = Host.Calls.size();
    Fake.Tick = Inside.At;
    OnTick(0, 0);
    // Nor does a tick on another thread meanwhile.
    uint32_t thread = Fake.ThreadId;
    Fake.ThreadId = thread + 1;
    OnTick(0, 0);
    Fake.ThreadId = thread;
    Inside.HostCallsAfter = Host.Calls.size();
    Inside.RemovedAfter = Fake.Removed.size();
    Inside.TitleAfter = save.TitlePointer;
    Inside.SlotAfter = Settings.SlotNames[0];
}

struct InsideCase : NamedCase {
    const char* Kind;
    uint32_t SaveAt;  // the tick of the save the host runs its loop in
    const char* Title;
    size_t Files;  // on disk: the rotating save's, and the fixed-name one's
};

const InsideCase InsideCases[] = {
    {"a rotating save", "Varnholt ", 11000, "Varnholt Mon 143005", 6},
    {"a fixed-name save", "Keep", 16000, "Keep", 12},
};

using SchedulerInsideSave = TableTest<Scheduler, InsideCase>;

// A tick inside either kind of save starts nothing: the save being written
// keeps its files, its slot and its title, and no other save is asked for
// until the call has returned. The first tick after it saves what is due.
TEST_P(SchedulerInsideSave, ATickInsideASaveStartsNothing)
{
    const InsideCase& c = GetParam();
    StartWith("Interval=10\nFiles=1\nAlsoSave=Keep\nAlsoInterval=10\n");
    Host.FlightFolder = "C:\\Sim\\FLIGHTS\\MYFLTS\\";
    Inside = InsideSave();
    Inside.Kind = c.Kind;
    Inside.At = c.SaveAt + 10000;
    Host.DuringSave = TickFromInsideTheSave;
    for (uint32_t t = 1000; t <= c.SaveAt; t += 1000) TickAt(t);
    ASSERT_TRUE(Inside.Delivered);
    EXPECT_EQ(Inside.HostCallsBefore, Inside.HostCallsAfter);
    EXPECT_EQ(0u, Inside.RemovedAfter);
    EXPECT_EQ(c.Title, Inside.TitleAfter);
    EXPECT_EQ("Mon 143005", Inside.SlotAfter);
    EXPECT_EQ("Mon 143005", ProfileValue(ConfigFile, "Files", "1"));
    EXPECT_EQ(c.Files, Fake.Disk.size());
    // Both schedules are due at the time of the tick inside: the next tick
    // the host delivers saves both.
    size_t saves = HostCalls("save").size();
    Fake.Time.Second = 6;
    TickAt(Inside.At);
    EXPECT_EQ(saves + 2, HostCalls("save").size());
    DeinitModule();
}

INSTANTIATE_TEST_SUITE_P(, SchedulerInsideSave, testing::ValuesIn(InsideCases), NameOfCase());

// A host whose save call is left by a long jump (or by an exception its own
// loop catches) never comes back into the module.
jmp_buf BackToTheLoop;
int JumpsLeft = 0;

void LeaveByALongJump()
{
    if (JumpsLeft == 0) return;
    JumpsLeft--;
    longjmp(BackToTheLoop, 1);
}

struct LongJumpCase : NamedCase {
    uint32_t SaveAt;  // the save left by the jump: rotating at 11 s, fixed at 16 s
    bool Restart;     // DeinitModule and InitModule after it
};

const LongJumpCase LongJumpCases[] = {
    {"a rotating save, ticks go on", 11000, false},
    {"a fixed-name save, ticks go on", 16000, false},
    {"a rotating save, then a restart", 11000, true},
    {"a fixed-name save, then a restart", 16000, true},
};

using SchedulerLongJump = TableTest<Scheduler, LongJumpCase>;

// A save that never returns does not stop the schedules: a tick from the
// host's loop, on the thread that made that save and from a stack no deeper
// than its tick, takes the run as over, and so do InitModule and
// DeinitModule; a tick on another thread does not (it cannot tell a run
// still going from one that ended). Within one interval after the save that
// never returned, both schedules save again.
TEST_P(SchedulerLongJump, ASaveThatNeverReturnsStopsNoLaterSave)
{
    const LongJumpCase& c = GetParam();
    StartWith("Interval=10\nFiles=3\nAlsoSave=Keep\nAlsoInterval=10\n");
    Host.FlightFolder = "C:\\Sim\\FLIGHTS\\MYFLTS\\";
    Host.DuringSave = LeaveByALongJump;
    volatile uint32_t t = 1000;
    JumpsLeft = 0;
    for (; t < c.SaveAt; t += 1000) TickAt(t);
    JumpsLeft = 1;
    if (setjmp(BackToTheLoop) == 0) {
        TickAt(t);
        FAIL() << "the save returned";
    }
    ASSERT_EQ(0, JumpsLeft);
    size_t saves = HostCalls("save").size();
    const std::string jumped = HostCalls("save").back().Title;
    if (c.Restart) {
        DeinitModule();
        InitModule();
    } else {
        // Another thread's tick, at the same depth, starts nothing.
        Fake.ThreadId = 2002;
        TickAt(t + 10000);
        EXPECT_EQ(saves, HostCalls("save").size());
        Fake.ThreadId = 1001;
    }
    // From the test's own frame, as the host's loop ticks from its own.
    for (uint32_t u = t + 11000; u <= t + 20000; u += 1000) TickAt(u);
    int rotating = 0, fixed = 0;
    for (size_t k = saves; k < HostCalls("save").size(); k++) {
        (HostCalls("save")[k].Title == "Keep" ? fixed : rotating)++;
    }
    EXPECT_GE(rotating, 1);
    EXPECT_GE(fixed, 1);
    // The save that never returned is the newest, not the oldest: it stays,
    // and "Next" has moved past it.
    if (jumped != "Keep") {
        EXPECT_EQ(1u, Fake.Disk.count(Lower(Host.FlightFolder + jumped + ".FLT"))) << jumped;
        EXPECT_EQ(jumped, "Varnholt " + ProfileValue(ConfigFile, "Files", "1"));
        EXPECT_EQ("3", ProfileValue(ConfigFile, "Files", "Next"));
    }
    DeinitModule();
}

INSTANTIATE_TEST_SUITE_P(, SchedulerLongJump, testing::ValuesIn(LongJumpCases), NameOfCase());

}  // namespace
