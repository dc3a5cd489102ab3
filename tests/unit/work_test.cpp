// What one rotating save, one settings load and one idle tick cost in calls
// to the system, counted on the fake platform's record: at most these. A
// change that adds a file or profile operation to a save, or anything to an
// idle tick, fails here; one that saves a call does not, and its own test
// holds what the call was for.
#include <gtest/gtest.h>

#include <map>

#include "saving/rotating_save.h"
#include "saving/scheduler.h"
#include "settings/settings.h"
#include "tests/unit/fixture.h"

namespace {

// Calls by kind: the first word of each record.
std::map<std::string, int> Count(const std::vector<std::string>& calls)
{
    std::map<std::string, int> counts;
    for (const std::string& call : calls) counts[call.substr(0, call.find(' '))]++;
    return counts;
}

// The kinds of call that counts holds more often than limits allows, as
// "DeleteFile 7, at most 6"; empty when there is none. A kind that limits does
// not name is allowed none, unless othersFree.
std::string Over(const std::map<std::string, int>& counts, const std::map<std::string, int>& limits,
                 bool othersFree = false)
{
    std::string over;
    for (const auto& [kind, count] : counts) {
        auto limit = limits.find(kind);
        if (limit == limits.end() && othersFree) continue;
        int most = limit == limits.end() ? 0 : limit->second;
        if (count > most) {
            over += kind + " " + std::to_string(count) + ", at most " + std::to_string(most) + "; ";
        }
    }
    return over;
}

class CountedWork : public ModuleTest {};

// A save in the steady state: the newest save (in the slot before) and the
// oldest (at the cursor) are whole on disk, each read in one listing of the
// flight folder (a FindFirstFile, a FindNextFile for each further file, a
// FindClose); the newest lacks nothing of the oldest, so the volume is not
// asked its free space; the oldest's files are deleted; the new save's main file is looked up once before the ask
// (not there); the two slot names in use are folded to capitals once each,
// and the new name once; the folder is worked out once.
struct SaveCountCase {
    HostGeneration Generation;
    const char* Folder;
    std::map<std::string, int> Calls;
};

const SaveCountCase SaveCountCases[] = {
    {Gen98,
     "C:\\Sim\\PILOTS\\",
     {{"DeleteFile", 1},
      {"FindFirstFile", 3},
      {"FindClose", 2},
      {"CharUpperBuff", 3},
      {"WritePrivateProfileString", 2},
      {"GetLocalTime", 1},
      {"host", 1}}},
    {Gen2002,
     "C:\\Sim\\FLIGHTS\\MYFLTS\\",
     {{"DeleteFile", 6},
      {"FindFirstFile", 3},
      {"FindNextFile", 10},
      {"FindClose", 2},
      {"CharUpperBuff", 3},
      {"WritePrivateProfileString", 2},
      {"GetLocalTime", 1},
      {"host", 1}}},
    // The 2004 folder: the documents folder, and the language library
    // loaded, read and freed, once.
    {Gen2004,
     "D:\\Docs\\Flights\\",
     {{"DeleteFile", 6},
      {"FindFirstFile", 3},
      {"FindNextFile", 10},
      {"FindClose", 2},
      {"CharUpperBuff", 3},
      {"WritePrivateProfileString", 2},
      {"GetLocalTime", 1},
      {"host", 1},
      {"SHGetFolderPathA", 1},
      {"LoadLibrary", 1},
      {"LoadString", 1},
      {"FreeLibrary", 1}}},
};

void PrintTo(const SaveCountCase& c, std::ostream* out)
{
    *out << TitleOf(c.Generation);
}

// Names a case of a table over the generations by its generation.
template <typename Case>
std::string GenerationName(const testing::TestParamInfo<Case>& info)
{
    return CaseName(TitleOf(info.param.Generation));
}

using CountedSave = TableTest<CountedWork, SaveCountCase>;

TEST_P(CountedSave, OneRotatingSave)
{
    const SaveCountCase& c = GetParam();
    AddLibrary("C:\\Sim\\language.dll").Strings[0x9000] = "Flights";
    SetProfileText(ConfigFile, "[User]\nFiles=10\n[Files]\n1=Sun 101010\n10=Sun 101000\n");
    const std::vector<std::string> extensions = SaveExtensions(c.Generation);
    for (const char* name : {"Sun 101010", "Sun 101000"}) {
        for (const std::string& ext : extensions) {
            WriteFakeFile(std::string(c.Folder) + "Varnholt " + name + ext, 100);
        }
    }
    Start(c.Generation);
    Fake.Calls.clear();
    RotatingSave();
    EXPECT_EQ("", Over(Count(Fake.Calls), c.Calls));
    // The save was made, and made room.
    EXPECT_EQ(1u, HostCalls("save").size());
    EXPECT_EQ(extensions.size(), Fake.Removed.size());
    DeinitModule();
}

INSTANTIATE_TEST_SUITE_P(, CountedSave, testing::ValuesIn(SaveCountCases),
                         GenerationName<SaveCountCase>);

TEST_F(CountedWork, LoadingSettingsWithAHundredSlots)
{
    SetProfileText(ConfigFile, "[User]\nFiles=100\nAlsoSave=Keep\n");
    LoadSettings(ConfigFile);
    // Every key of the settings file once, AlsoInterval too since AlsoSave
    // is there, and the hundred slots; written back: the numbers and "Next".
    int writtenBack = 0;
    for (const SettingRow& row : SettingRows) {
        writtenBack += row.Kind == SettingNumber || row.Kind == SettingCursor;
    }
    const std::map<std::string, int> most = {
        {"GetPrivateProfileString", SettingCount + MaxFileCount},
        {"WritePrivateProfileString", writtenBack}};
    EXPECT_EQ("", Over(Count(Fake.Calls), most));
    // The load was made.
    EXPECT_EQ(100u, Settings.FileCount);
    EXPECT_STREQ("Keep", Settings.FixedName);
}

TEST_F(CountedWork, StartAndStop)
{
    Start(Gen2004);
    // The start was made; the fixture holds that every library loaded was freed.
    EXPECT_TRUE(Module.TickRegistered);
    DeinitModule();
    const std::map<std::string, int> most = {{"LoadLibrary", 1},
                                             {"FreeLibrary", 1},
                                             {"GetModuleFileName", 1},
                                             {"SetErrorMode", 2},
                                             {"GetProcAddress", 1}};
    EXPECT_EQ("", Over(Count(Fake.Calls), most, true));
}

struct IdleCase {
    HostGeneration Generation;
};

void PrintTo(const IdleCase& c, std::ostream* out)
{
    *out << TitleOf(c.Generation);
}

using CountedIdleTick = TableTest<CountedWork, IdleCase>;

TEST_P(CountedIdleTick, AnIdleTickReadsTheClockAndNothingElse)
{
    SetProfileText(ConfigFile, "[User]\nAlsoSave=Keep\n");
    Start(GetParam().Generation);
    TickAt(1000);
    Fake.Calls.clear();
    size_t hostCalls = Host.Calls.size();
    for (uint32_t t = 1100; t < 60000; t += 100) TickAt(t);
    EXPECT_EQ("", Over(Count(Fake.Calls), {{"GetTickCount", 589}}));
    EXPECT_EQ(hostCalls, Host.Calls.size());
    DeinitModule();
}

INSTANTIATE_TEST_SUITE_P(, CountedIdleTick, testing::Values(IdleCase{Gen2002}, IdleCase{Gen2004}),
                         GenerationName<IdleCase>);

}  // namespace
