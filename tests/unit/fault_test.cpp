// Every platform call of a whole life failed in turn, and every piece of the
// host left out in turn: nothing crashes, the records stay sound, and only
// the features that the fault removes are lost.
#include <gtest/gtest.h>

#include "saving/scheduler.h"
#include "settings/settings.h"
#include "tests/unit/fixture.h"
#include "tests/unit/invariants.h"

namespace {

const char* const LifeSettings =
    "[User]\nInterval=10\nFiles=3\nAlsoSave=Keep\nAlsoInterval=15\nSaveOnGround=yes\n"
    "[Files]\nNext=2\n1=Sun 101010\n2=Sun 101020\n3=Sun 101030\n";

struct LifeResult {
    int Rotating = 0;
    int Fixed = 0;
    int Misdirected = 0;  // host calls through an entry the generation does not serve
    bool Registered = false;
};

class FaultInjection : public ModuleTest {
protected:
    // Load, start, two minutes of one-second ticks with several rotating
    // and fixed-name saves, stop. failAt 0 fails nothing.
    LifeResult Life(HostGeneration generation, uint32_t failAt)
    {
        SetUp();
        AddLibrary("C:\\Sim\\language.dll").Strings[0x9000] = "Flights";
        SetProfileText(ConfigFile, LifeSettings);
        Fake.FailAt = failAt;
        Load(generation);
        // The host writes its files, so the rotation checks and deletes.
        const char* const folders[] = {"C:\\Sim\\PILOTS\\", "C:\\Sim\\PILOTS\\",
                                       "C:\\Sim\\FLIGHTS\\MYFLTS\\", "D:\\Docs\\Flights\\"};
        static_assert(sizeof folders / sizeof folders[0] == GenerationCount,
                      "a folder a generation");
        Host.FlightFolder = folders[generation];
        InitModule();
        LifeResult result;
        result.Registered = Module.TickRegistered;
        // The local clock runs with the ticks, so each save has a name of its own.
        for (uint32_t t = 1000; t <= 121000; t += 1000) {
            Fake.Time.Minute = static_cast<uint16_t>(30 + t / 60000);
            Fake.Time.Second = static_cast<uint16_t>(t / 1000 % 60);
            TickAt(t);
        }
        DeinitModule();
        for (const FakeHostCall& call : Host.Calls) {
            if (call.Name == "save") (call.Title == "Keep" ? result.Fixed : result.Rotating)++;
            if (call.Name == "unexpected") result.Misdirected++;
        }
        return result;
    }

    // The failed call was the read of this key, and of no longer key that
    // begins with its name.
    static bool ReadOf(const std::string& call, SettingId id)
    {
        const SettingRow& row = SettingRows[id];
        return call == std::string("GetPrivateProfileString ") + row.Section + " " + row.Key + " " +
                           ConfigFile;
    }
};

bool Starts(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

TEST_F(FaultInjection, EveryPlatformCallFailedInTurn)
{
    for (HostGeneration generation : {Gen98, Gen2002, Gen2004}) {
        SCOPED_TRACE(TitleOf(generation));
        LifeResult clean = Life(generation, 0);
        const uint32_t calls = Fake.CallCount;

        ASSERT_GT(calls, 30u);
        RecordProperty(std::string("calls_") + std::to_string(generation), static_cast<int>(calls));
        ASSERT_EQ(12, clean.Rotating);
        // The files of the three newest rotating saves and the fixed-name
        // save at the end: the oldest were deleted in turn.
        ASSERT_EQ(4u * SaveExtensions(generation).size(), Fake.Disk.size());
        ASSERT_EQ(7, clean.Fixed);
        for (uint32_t k = 1; k <= calls; k++) {
            LifeResult life = Life(generation, k);
            const std::string failed = Fake.FailedCall;
            SCOPED_TRACE(testing::Message() << "call " << k << " failed: " << failed);
            ASSERT_FALSE(failed.empty());
            EXPECT_EQ("", BrokenInvariant(true));
            // No window found is the 98 generation; a title that cannot be
            // read names no generation, which is 2004.
            bool title = Starts(failed, "GetWindowText");
            bool window = Starts(failed, "EnumWindows") || Starts(failed, "GetWindowThread") ||
                          Starts(failed, "GetClassName");
            if (title || window) {
                HostGeneration taken = title ? Gen2004 : Gen98;
                EXPECT_EQ(taken, Module.Generation);
                // Another generation's entries: the host sees the calls
                // come in where it does not serve them.
                if (taken != generation) continue;
            }
            EXPECT_TRUE(life.Registered);
            EXPECT_EQ(0, life.Misdirected);
            // Without its own path the module knows no settings file and
            // runs on the defaults: a rotating save a minute, no fixed one.
            bool noRoot = Starts(failed, "GetModuleFileName");
            // A lost "Interval" falls back to 60 s: two saves in the two
            // minutes. Every other fault leaves the rotating saves as they were.
            bool interval = ReadOf(failed, SettingInterval);
            EXPECT_EQ(interval || noRoot ? 2 : clean.Rotating, life.Rotating);
            bool alsoSave = noRoot || ReadOf(failed, SettingFixedName);
            bool alsoInterval = ReadOf(failed, SettingFixedNameInterval);
            EXPECT_EQ(alsoSave ? 0 : alsoInterval ? 1 : clean.Fixed, life.Fixed);
        }
    }
}

TEST_F(FaultInjection, WindowsThatGiveNothingBack)
{
    // A module path that Windows cannot give: no root, no settings file,
    // saves in memory all the same.
    Fake.ModulePath = std::string(400, 'x');
    Start(Gen2002);
    for (uint32_t t = 1000; t <= 181000; t += 1000) TickAt(t);
    DeinitModule();
    EXPECT_EQ("", BrokenInvariant(true));
    EXPECT_EQ(3u, HostCalls("save").size());
    EXPECT_TRUE(Fake.Profiles.empty());
    EXPECT_TRUE(Fake.Removed.empty());
}

struct AbsentPiece {
    HostGeneration Generation;
    const char* Name;
    uint32_t Row;    // the row of ImportTable left at 0, or 0 for none
    uint32_t Table;  // the table of the entry left at 0
    uint32_t Entry;
    // What is left of the module's work.
    bool Registers;
    bool Rotating;
    bool Fixed;
};

const AbsentPiece AbsentPieces[] = {
    {Gen98, "state block", 0x02, 0, 0, true, false, true},
    {Gen98, "save table", 0x03, 0, 0, true, false, false},
    {Gen98, "save entry", 0, 0x03, 16, true, false, false},
    {Gen98, "tick table", 0x04, 0, 0, false, true, true},
    {Gen98, "register entry", 0, 0x04, 6, false, true, true},
    {Gen98, "unregister entry", 0, 0x04, 7, true, true, true},
    {Gen98, "2004 tick table, not used", 0x01, 0, 0, true, true, true},
    {Gen98, "later save table, not used", 0x2C, 0, 0, true, true, true},
    {Gen2002, "state block", 0x02, 0, 0, true, false, true},
    {Gen2002, "save table", 0x2C, 0, 0, true, false, false},
    {Gen2002, "save entry", 0, 0x2C, 14, true, false, false},
    {Gen2002, "tick table", 0x04, 0, 0, false, true, true},
    {Gen2002, "unregister entry", 0, 0x04, 7, true, true, true},
    {Gen2002, "98 save table, not used", 0x03, 0, 0, true, true, true},
    {Gen2004, "state block", 0x02, 0, 0, true, false, true},
    {Gen2004, "save table", 0x2C, 0, 0, true, false, false},
    {Gen2004, "save entry", 0, 0x2C, 12, true, false, false},
    {Gen2004, "tick table", 0x01, 0, 0, false, true, true},
    {Gen2004, "register entry", 0, 0x01, 270, false, true, true},
    {Gen2004, "unregister entry", 0, 0x01, 271, true, true, true},
    {Gen2004, "early tick table, not used", 0x04, 0, 0, true, true, true},
};

void PrintTo(const AbsentPiece& piece, std::ostream* out)
{
    *out << TitleOf(piece.Generation) << ", no " << piece.Name;
}

std::string PieceName(const testing::TestParamInfo<AbsentPiece>& info)
{
    const char* const generations[] = {"Gen98", "Gen2000", "Gen2002", "Gen2004"};
    static_assert(sizeof generations / sizeof generations[0] == GenerationCount,
                  "a name a generation");
    return std::string(generations[info.param.Generation]) + "No" + CaseName(info.param.Name);
}

using FaultInjectionPieces = TableTest<FaultInjection, AbsentPiece>;

TEST_P(FaultInjectionPieces, EveryHostPieceLeftOutInTurn)
{
    const AbsentPiece& piece = GetParam();
    SetProfileText(ConfigFile, LifeSettings);
    Load(piece.Generation);
    if (piece.Row != 0) ClearRow(piece.Row);
    if (piece.Entry != 0) ClearEntry(piece.Table, piece.Entry);
    InitModule();
    EXPECT_EQ(piece.Registers, Module.TickRegistered);
    for (uint32_t t = 1000; t <= 121000; t += 1000) TickAt(t);
    DeinitModule();
    EXPECT_EQ("", BrokenInvariant(true));
    int rotating = 0, fixed = 0;
    for (const FakeHostCall& call : HostCalls("save")) (call.Title == "Keep" ? fixed : rotating)++;
    EXPECT_EQ(piece.Rotating ? 12 : 0, rotating);
    EXPECT_EQ(piece.Fixed ? 7 : 0, fixed);
    EXPECT_TRUE(HostCalls("unexpected").empty());
    // No save means no slot was used up.
    if (!piece.Rotating) {
        EXPECT_EQ(1u, Settings.SlotCursor);
    }
}

INSTANTIATE_TEST_SUITE_P(, FaultInjectionPieces, testing::ValuesIn(AbsentPieces), PieceName);

}  // namespace
