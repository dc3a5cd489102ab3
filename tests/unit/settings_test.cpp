/*
 * Loads settings text from a fake profile file and checks two results: the normalised values in
 * the global Settings and the text the load writes back. A test puts its text under Path with
 * SetProfileText, calls LoadSettings on that path, then compares fields of Settings or the stored
 * text. Settings is shared by successive loads, so tests that load twice show what a second load
 * resets and what it keeps. Most cases are table rows run through TableTest; CursorFromNext is
 * also tested directly, without a file.
 */
#include <ctype.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "tests/unit/fixture.h"

namespace {

const char* const Path = "C:\\Sim\\Varnholt.cfg";

// One load: the text before it, the values expected in Settings, and the whole text expected after
// it.
struct SettingsCase : NamedCase {
    const char* File;  // nullptr: no file
    // In milliseconds, where the file counts whole seconds: Interval=90 gives 90000.
    uint32_t IntervalMs;
    uint32_t FixedNameIntervalMs;
    // From 0, which turns rotation off, to 100.
    uint32_t FileCount;
    bool SaveOnGround;
    const char* FixedName;
    // 0-based, where the file's "Next" is 1-based: Next=4 gives 3.
    uint32_t SlotCursor;
    // A key already in the file is rewritten in its place and a missing one goes to the end of its
    // section, so the order here depends on the input. Numbers are written as normalised, so
    // Files=250 comes back as Files=100; the text and yes/no keys stay as they were.
    const char* Written;
};

// The intervals are multiplied by 1000 in 32 bits, and a product under 1000 ms falls back to the
// default. Interval=-1 is 4294967295 unsigned, its product wraps to 4294966296 ms, and dividing by
// 1000 writes back 4294966.
const SettingsCase Cases[] = {
    {"no file", nullptr, 60000, 60000, 10, false, "", 0,
     "[User]\nInterval=60\nFiles=10\n[Files]\nNext=1\n"},
    {"interval 90", "[User]\nInterval=90\n", 90000, 60000, 10, false, "", 0,
     "[User]\nInterval=90\nFiles=10\n[Files]\nNext=1\n"},
    // One second is the shortest interval; only less would save on every tick.
    {"interval 1", "[User]\nInterval=1\n", 1000, 60000, 10, false, "", 0,
     "[User]\nInterval=1\nFiles=10\n[Files]\nNext=1\n"},
    {"also interval 1", "[User]\nAlsoSave=K\nAlsoInterval=1\n", 60000, 1000, 10, false, "K", 0,
     "[User]\nAlsoSave=K\nAlsoInterval=1\nInterval=60\nFiles=10\n[Files]\nNext=1\n"},
    {"interval 0 keeps the default", "[User]\nInterval=0\n", 60000, 60000, 10, false, "", 0,
     "[User]\nInterval=60\nFiles=10\n[Files]\nNext=1\n"},
    {"interval abc keeps the default", "[User]\nInterval=abc\n", 60000, 60000, 10, false, "", 0,
     "[User]\nInterval=60\nFiles=10\n[Files]\nNext=1\n"},
    {"interval empty is absent", "[User]\nInterval=\n", 60000, 60000, 10, false, "", 0,
     "[User]\nInterval=60\nFiles=10\n[Files]\nNext=1\n"},
    // 536870912 s is 2^32 ms exactly, 8589935 s wraps to 408 ms: either would
    // save on every tick, so the default stays.
    {"interval wrapping to 0", "[User]\nInterval=536870912\n", 60000, 60000, 10, false, "", 0,
     "[User]\nInterval=60\nFiles=10\n[Files]\nNext=1\n"},
    {"interval wrapping below a second", "[User]\nInterval=8589935\n", 60000, 60000, 10, false, "",
     0, "[User]\nInterval=60\nFiles=10\n[Files]\nNext=1\n"},
    {"a negative interval wraps modulo 2^32", "[User]\nInterval=-1\n", 4294966296u, 60000, 10,
     false, "", 0, "[User]\nInterval=4294966\nFiles=10\n[Files]\nNext=1\n"},
    {"also interval without AlsoSave is left alone", "[User]\nAlsoInterval=30\n", 60000, 60000, 10,
     false, "", 0, "[User]\nAlsoInterval=30\nInterval=60\nFiles=10\n[Files]\nNext=1\n"},
    {"also save with its interval", "[User]\nAlsoSave=Last flight\nAlsoInterval=30\n", 60000, 30000,
     10, false, "Last flight", 0,
     "[User]\nAlsoSave=Last flight\nAlsoInterval=30\nInterval=60\nFiles=10\n[Files]\nNext=1\n"},
    {"also save writes its default interval", "[User]\nAlsoSave=Keep\n", 60000, 60000, 10, false,
     "Keep", 0, "[User]\nAlsoSave=Keep\nInterval=60\nAlsoInterval=60\nFiles=10\n[Files]\nNext=1\n"},
    {"also interval wrapping to 0", "[User]\nAlsoSave=K\nAlsoInterval=536870912\n", 60000, 60000,
     10, false, "K", 0,
     "[User]\nAlsoSave=K\nAlsoInterval=60\nInterval=60\nFiles=10\n[Files]\nNext=1\n"},
    {"files 0 turns rotation off", "[User]\nFiles=0\n", 60000, 60000, 0, false, "", 0,
     "[User]\nFiles=0\nInterval=60\n[Files]\nNext=1\n"},
    {"files 250 gives 100", "[User]\nFiles=250\n", 60000, 60000, 100, false, "", 0,
     "[User]\nFiles=100\nInterval=60\n[Files]\nNext=1\n"},
    {"files -1 gives 100", "[User]\nFiles=-1\n", 60000, 60000, 100, false, "", 0,
     "[User]\nFiles=100\nInterval=60\n[Files]\nNext=1\n"},
    {"files 100 stays", "[User]\nFiles=100\n", 60000, 60000, 100, false, "", 0,
     "[User]\nFiles=100\nInterval=60\n[Files]\nNext=1\n"},
    {"next 0 gives cursor 0", "[Files]\nNext=0\n", 60000, 60000, 10, false, "", 0,
     "[Files]\nNext=1\n[User]\nInterval=60\nFiles=10\n"},
    {"next 4", "[Files]\nNext=4\n", 60000, 60000, 10, false, "", 3,
     "[Files]\nNext=4\n[User]\nInterval=60\nFiles=10\n"},
    {"next 11 clamps to the last slot", "[Files]\nNext=11\n", 60000, 60000, 10, false, "", 9,
     "[Files]\nNext=10\n[User]\nInterval=60\nFiles=10\n"},
    {"next -3 clamps to the last slot", "[Files]\nNext=-3\n", 60000, 60000, 10, false, "", 9,
     "[Files]\nNext=10\n[User]\nInterval=60\nFiles=10\n"},
    {"files 0 does not clamp next", "[User]\nFiles=0\n[Files]\nNext=5\n", 60000, 60000, 0, false,
     "", 4, "[User]\nFiles=0\nInterval=60\n[Files]\nNext=5\n"},
    // Bounded by the default 10 slots, as it would be if "Next" were read
    // before "Files", the cursor would be 9.
    {"next 50 of files 100", "[User]\nFiles=100\n[Files]\nNext=50\n", 60000, 60000, 100, false, "",
     49, "[User]\nFiles=100\nInterval=60\n[Files]\nNext=50\n"},
    {"save on ground yes", "[User]\nSaveOnGround=yes\n", 60000, 60000, 10, true, "", 0,
     "[User]\nSaveOnGround=yes\nInterval=60\nFiles=10\n[Files]\nNext=1\n"},
    {"save on ground Yesterday", "[User]\nSaveOnGround=Yesterday\n", 60000, 60000, 10, true, "", 0,
     "[User]\nSaveOnGround=Yesterday\nInterval=60\nFiles=10\n[Files]\nNext=1\n"},
    {"save on ground no", "[User]\nSaveOnGround=no\n", 60000, 60000, 10, false, "", 0,
     "[User]\nSaveOnGround=no\nInterval=60\nFiles=10\n[Files]\nNext=1\n"},
    {"save on ground ye", "[User]\nSaveOnGround=ye\n", 60000, 60000, 10, false, "", 0,
     "[User]\nSaveOnGround=ye\nInterval=60\nFiles=10\n[Files]\nNext=1\n"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type. Without it, a failure would print the case as raw bytes.
void PrintTo(const SettingsCase& c, std::ostream* out)
{
    *out << c.Name;
}

class SettingsFile : public ModuleTest {};

using SettingsFileCase = TableTest<ModuleTest, SettingsCase>;

// The values are compared before the text, so a failure shows whether the reading or only the
// writing back went wrong.
TEST_P(SettingsFileCase, NormalisedValuesAndTheFileWrittenBack)
{
    const SettingsCase& c = GetParam();
    // With no file set, the load has to create one holding the defaults, as the first case
    // expects.
    if (c.File) SetProfileText(Path, c.File);
    LoadSettings(Path);
    EXPECT_EQ(c.IntervalMs, Settings.IntervalMs);
    EXPECT_EQ(c.FixedNameIntervalMs, Settings.FixedNameIntervalMs);
    EXPECT_EQ(c.FileCount, Settings.FileCount);
    EXPECT_EQ(c.SaveOnGround, Settings.SaveOnGround);
    EXPECT_STREQ(c.FixedName, Settings.FixedName);
    EXPECT_EQ(c.SlotCursor, Settings.SlotCursor);
    // Comparing the whole text also catches a key written that should not be, such as AlsoInterval
    // without AlsoSave.
    EXPECT_EQ(c.Written, ProfileText(Path));
}

// GoogleTest needs every generated name to be unique within the suite, so a new case needs a Name
// of its own.
INSTANTIATE_TEST_SUITE_P(SettingsFile, SettingsFileCase, testing::ValuesIn(Cases), NameOfCase());

// "Next" is 1-based in the file, the cursor 0-based, and no further than the
// last slot in use.
TEST(SettingsCursor, FromNextAndTheSlotsInUse)
{
    struct Case {
        int32_t Next;
        uint32_t FileCount;
        uint32_t Cursor;
    };
    // Next 7 would be cursor 6, but three slots end at 2. A negative Next ends at the last slot
    // and not the first, while 0 gives the first.
    const Case cases[] = {
        {7, 3, 2},
        {3, 3, 2},
        {2, 3, 1},
        {1, 3, 0},
        {0, 3, 0},
        {1, 1, 0},
        {2, 1, 0},
        {50, 100, 49},
        {100, 100, 99},
        {101, 100, 99},
        {2147483647, 10, 9},
        {-1, 10, 9},
        {-3, 100, 99},
        // No slot in use: nothing to bound it by, and the cursor is kept.
        {5, 0, 4},
        {0, 0, 0},
        {1000, 0, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Next " << c.Next << ", Files " << c.FileCount);
        EXPECT_EQ(c.Cursor, CursorFromNext(c.Next, c.FileCount));
    }
}

// One load with its expected slot names and the number of profile reads it may cost.
struct SlotsCase : NamedCase {
    // An owning string, because a case may build its text at run time; a pointer into that
    // temporary would dangle.
    std::string File;
    std::vector<std::string> Slots;  // the first four slot names
    size_t Reads;                    // of section "Files": "Next" and the slots in use
};

void PrintTo(const SlotsCase& c, std::ostream* out)
{
    *out << c.Name;
}

using SlotNamesInUse = TableTest<ModuleTest, SlotsCase>;

// Only the slots in use are read, each up to its 31 characters.
TEST_P(SlotNamesInUse, SlotNamesOfTheSlotsInUse)
{
    const SlotsCase& c = GetParam();
    SetProfileText(Path, c.File);
    LoadSettings(Path);
    // Always four slots, so that a name which the file holds beyond the slots in use must show up
    // as empty: with Files=3, the text of key 4 is not loaded.
    EXPECT_EQ(c.Slots, (std::vector<std::string>(Settings.SlotNames, Settings.SlotNames + 4)));
    // The section name is part of the prefix, so reads of "User" are not counted. Three slots in
    // use make four reads, and none in use leaves just "Next".
    EXPECT_EQ(c.Reads, CallsStartingWith("GetPrivateProfileString Files ").size());
}

INSTANTIATE_TEST_SUITE_P(
    SettingsFile, SlotNamesInUse,
    testing::Values(
        SlotsCase{"three in use",
                  "[User]\nFiles=3\n[Files]\n1=Mon 100000\n2=" + std::string(31, 'x') +
                      "\n3=Tue 080910\n4=Wed 000000\n",
                  {"Mon 100000", std::string(31, 'x'), "Tue 080910", ""},
                  4},
        SlotsCase{"none in use", "[User]\nFiles=0\n[Files]\n1=Mon 100000\n", {"", "", "", ""}, 1}),
    NameOfCase());

using TooLongSlotName = TableTest<ModuleTest, size_t>;

// Cut to fit its slot, a longer name would name another flight's files.
TEST_P(TooLongSlotName, ASlotNameTooLongForItsSlotReadsAsEmpty)
{
    // The shortest length tried is 32, the first that does not fit beside the terminating null.
    const size_t length = GetParam();
    SetProfileText(Path,
                   "[User]\nFiles=2\n[Files]\n1=" + std::string(length, 'x') + "\n2=Tue 080910\n");
    LoadSettings(Path);
    EXPECT_STREQ("", Settings.SlotNames[0]);
    // The slot after the long name must still read whole, so one bad name costs only its own slot.
    EXPECT_STREQ("Tue 080910", Settings.SlotNames[1]);
    // The pilot's text stays in the file until the slot is used again.
    EXPECT_EQ(std::string(length, 'x'), ProfileValue(Path, "Files", "1"));
}

INSTANTIATE_TEST_SUITE_P(SettingsFile, TooLongSlotName, testing::Values(32u, 33u, 126u, 400u),
                         [](const testing::TestParamInfo<size_t>& info) {
                             // The default names would be bare indexes; this puts the length in
                             // the test's name.
                             return "length" + std::to_string(info.param);
                         });

// Unlike a slot name, which reads as empty when too long, the text of AlsoSave is kept up to its
// first 126 characters.
TEST_F(SettingsFile, LongValuesAreCut)
{
    SetProfileText(Path, "[User]\nAlsoSave=" + std::string(500, 'n') + "\n");
    LoadSettings(Path);
    EXPECT_EQ(std::string(126, 'n'), Settings.FixedName);
}

TEST_F(SettingsFile, LoadingAgainStartsFromTheDefaults)
{
    // Every value here differs from its default, so any that survived the second load would show.
    SetProfileText(Path,
                   "[User]\nInterval=90\nAlsoSave=K\nAlsoInterval=30\nFiles=3\n[Files]\nNext=3\n");
    LoadSettings(Path);
    // This has to replace the whole text, since the first load wrote its numbers back to the file.
    SetProfileText(Path, "[User]\n");
    LoadSettings(Path);
    EXPECT_EQ(60000u, Settings.IntervalMs);
    EXPECT_EQ(60000u, Settings.FixedNameIntervalMs);
    EXPECT_STREQ("", Settings.FixedName);
    EXPECT_EQ(10u, Settings.FileCount);
    EXPECT_EQ(0u, Settings.SlotCursor);
}

// The sample shipped to pilots, docs/Varnholt-sample.cfg, holds every
// default: each number's key stands once in its section with its default, as
// a line or, for a key that means nothing alone ("AlsoInterval"), as a note;
// and the sample, loaded, gives the defaults.
TEST_F(SettingsFile, TheSampleHoldsEveryDefault)
{
    std::ifstream file(VARNHOLT_SAMPLE_SETTINGS);
    // Stops the test here, as an unreadable sample would otherwise fail once for every number
    // below.
    ASSERT_TRUE(file) << VARNHOLT_SAMPLE_SETTINGS;
    std::stringstream text;
    text << file.rdbuf();
    std::vector<std::string> lines;  // each line with its section before it, "[User]Files=10"
    std::string section, line;
    while (std::getline(text, line)) {
        if (!line.empty() && line[0] == '[')
            section = line;
        else
            lines.push_back(section + line);
    }
    // Reading by lines does not consume what str() returns, so this is still the whole sample. The
    // lines were collected before the load, so a default that the load writes back cannot stand in
    // for one the sample lacks.
    SetProfileText(Path, text.str());
    LoadSettings(Path);
    // Walks the table of settings itself, so a new row of these three kinds is checked without a
    // change here. Rows of another kind, such as SettingCursor, are passed over.
    for (const SettingRow& row : SettingRows) {
        SCOPED_TRACE(row.Key);
        if (row.Kind == SettingYesNo) {
            EXPECT_FALSE(Settings.*row.Flag);
        } else if (row.Kind == SettingText) {
            EXPECT_STREQ("", Settings.*row.Text);
        } else if (row.Kind == SettingNumber) {
            // The default is held in the unit of Settings and the file's number is that divided by
            // Scale: 60000 ms stands as Interval=60.
            const std::string expected =
                std::string(row.Key) + "=" + std::to_string(row.Default / row.Scale);
            const std::string lead = std::string("[") + row.Section + "]";
            // The two counts are added, so a key that stands both as a line and as a note fails
            // just as a missing one does.
            EXPECT_EQ(1, std::count(lines.begin(), lines.end(), lead + expected) +
                             std::count(lines.begin(), lines.end(), lead + ";" + expected))
                << "the sample's line " << expected << ", once in " << lead;
            EXPECT_EQ(row.Default, Settings.*row.Number);
        }
    }
}

// The text of the second load and the flag expected after it; the first load always sets the flag.
struct GroundCase : NamedCase {
    const char* Again;
    bool SaveOnGround;
};

void PrintTo(const GroundCase& c, std::ostream* out)
{
    *out << c.Name;
}

using GroundFlagAgain = TableTest<ModuleTest, GroundCase>;

// The ground flag is off as the module loads, and a load changes it only
// where the file has the key: loaded again without it, the flag stays.
TEST_P(GroundFlagAgain, OnlyItsKeyChangesTheGroundFlag)
{
    const GroundCase& c = GetParam();
    // The flag must be on first, or a second load that wrongly reset it would look the same as one
    // that left it.
    SetProfileText(Path, "[User]\nSaveOnGround=yes\n");
    LoadSettings(Path);
    SetProfileText(Path, c.Again);
    LoadSettings(Path);
    EXPECT_EQ(c.SaveOnGround, Settings.SaveOnGround);
}

INSTANTIATE_TEST_SUITE_P(SettingsFile, GroundFlagAgain,
                         testing::Values(GroundCase{"without the key", "[User]\n", true},
                                         // empty is absent
                                         GroundCase{"with the key empty", "[User]\nSaveOnGround=\n",
                                                    true},
                                         GroundCase{"with no", "[User]\nSaveOnGround=no\n", false}),
                         NameOfCase());

TEST_F(SettingsFile, NoPathTouchesNoFile)
{
    // The interval differs from the default, so a load that fell back to this file would show
    // 90000.
    SetProfileText(Path, "[User]\nInterval=90\n");
    LoadSettings("");
    EXPECT_EQ(60000u, Settings.IntervalMs);
    EXPECT_EQ(10u, Settings.FileCount);
    // No call at all also means that the defaults were not written back anywhere.
    EXPECT_TRUE(Fake.Calls.empty());
}

}  // namespace
