#include <gtest/gtest.h>

#include "saving/rotating_save.h"
#include "settings/settings.h"
#include "tests/unit/fixture.h"

namespace {

const char* const Flt[] = {".FLT", ".WX", ".PSS", ".FMC", ".ABL", ".RCD"};

class RotatingSaveTest : public ModuleTest {
protected:
    void StartWith(HostGeneration generation, const std::string& file)
    {
        SetProfileText(ConfigFile, file);
        Start(generation);
    }

    std::vector<std::string> FilesOf(const std::string& folder, const std::string& name,
                                     HostGeneration generation)
    {
        std::vector<std::string> paths;
        if (generation == Gen98) return {folder + "Varnholt " + name + ".STN"};
        for (const char* ext : Flt) paths.push_back(folder + "Varnholt " + name + ext);
        return paths;
    }
};

TEST_F(RotatingSaveTest, FirstSaveIntoAnEmptySlot)
{
    Start(Gen2004);
    RotatingSave();
    EXPECT_TRUE(Fake.Removed.empty());
    EXPECT_STREQ("Mon 143005", Settings.SlotNames[0]);
    auto saves = HostCalls("save");
    ASSERT_EQ(1u, saves.size());
    EXPECT_EQ("Varnholt Mon 143005", saves[0].Title);
    EXPECT_EQ("This was saved automatically by Varnholt on the day and at the time indicated by "
              "the name",
              saves[0].Description);
    EXPECT_EQ("Mon 143005", ProfileValue(ConfigFile, "Files", "1"));
    EXPECT_EQ("2", ProfileValue(ConfigFile, "Files", "Next"));
    EXPECT_EQ(1u, Settings.SlotCursor);
    DeinitModule();
}

TEST_F(RotatingSaveTest, NamesFromTheLocalTime)
{
    struct Case {
        uint16_t Day, Hour, Minute, Second;
        const char* Name;
    };
    const Case cases[] = {
        {0, 0, 0, 0, "Sun 000000"},   {6, 23, 59, 59, "Sat 235959"},
        {3, 9, 5, 7, "Wed 090507"},   {1, 14, 30, 5, "Mon 143005"},
        // Out of range from the clock: still a bounded name.
        {9, 65535, 65535, 65535, "Tue 655356553565535"},
    };
    Start(Gen2004);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Fake.Time.DayOfWeek = c.Day;
        Fake.Time.Hour = c.Hour;
        Fake.Time.Minute = c.Minute;
        Fake.Time.Second = c.Second;
        Settings.SlotNames[5][0] = 0;
        char title[TitleSize];
        BuildTitle(title, 5);
        EXPECT_STREQ(c.Name, Settings.SlotNames[5]);
        EXPECT_EQ(std::string("Varnholt ") + c.Name, title);
    }
    DeinitModule();
}

TEST_F(RotatingSaveTest, BuildTitleKeepsANamedSlot)
{
    Start(Gen2004);
    strcpy(Settings.SlotNames[2], std::string(31, 'n').c_str());
    char title[TitleSize];
    BuildTitle(title, 2);
    EXPECT_EQ("Varnholt " + std::string(31, 'n'), title);
    EXPECT_TRUE(CallsStartingWith("GetLocalTime").empty());
    DeinitModule();
}

TEST_F(RotatingSaveTest, OldSaveFilesDeletedInOrderPerGeneration)
{
    const std::pair<HostGeneration, std::string> cases[] = {
        {Gen98, "C:\\Sim\\PILOTS\\"},
        {Gen2000, "C:\\Sim\\PILOTS\\"},
        {Gen2002, "C:\\Sim\\FLIGHTS\\MYFLTS\\"},
        {Gen2004, "D:\\Docs\\Flight Simulator Files\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        SetUp();
        StartWith(c.first, "[User]\nFiles=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n");
        RotatingSave();
        EXPECT_EQ(FilesOf(c.second, "Tue 101010", c.first), Fake.Removed);
        EXPECT_EQ("Mon 143005", ProfileValue(ConfigFile, "Files", "2"));
        EXPECT_EQ("Sun 010101", ProfileValue(ConfigFile, "Files", "1"));
        EXPECT_EQ("3", ProfileValue(ConfigFile, "Files", "Next"));
        DeinitModule();
    }
}

TEST_F(RotatingSaveTest, OrderOfTheWork)
{
    StartWith(Gen2002, "[User]\nFiles=3\n[Files]\n1=Sun 010101\n");
    Fake.Calls.clear();
    RotatingSave();
    std::vector<std::string> work;
    for (const std::string& call : Fake.Calls) {
        if (call.rfind("remove", 0) == 0 || call.rfind("Write", 0) == 0 || call.rfind("host", 0) == 0) {
            work.push_back(call.substr(0, call.find(' ', call.find(' ') + 1)));
        }
    }
    const std::vector<std::string> expected = {
        "remove C:\\Sim\\FLIGHTS\\MYFLTS\\Varnholt", "remove C:\\Sim\\FLIGHTS\\MYFLTS\\Varnholt",
        "remove C:\\Sim\\FLIGHTS\\MYFLTS\\Varnholt", "remove C:\\Sim\\FLIGHTS\\MYFLTS\\Varnholt",
        "remove C:\\Sim\\FLIGHTS\\MYFLTS\\Varnholt", "remove C:\\Sim\\FLIGHTS\\MYFLTS\\Varnholt",
        "WritePrivateProfileString Files",         "host save",
        "WritePrivateProfileString Files",
    };
    EXPECT_EQ(expected, work);
    auto writes = CallsStartingWith("WritePrivateProfileString");
    ASSERT_EQ(2u, writes.size());
    EXPECT_EQ("WritePrivateProfileString Files 1=Mon 143005 C:\\Sim\\Varnholt.cfg", writes[0]);
    EXPECT_EQ("WritePrivateProfileString Files Next=2 C:\\Sim\\Varnholt.cfg", writes[1]);
    DeinitModule();
}

TEST_F(RotatingSaveTest, CursorWrapsAtFileCount)
{
    StartWith(Gen2004, "[User]\nFiles=3\n[Files]\nNext=3\n");
    RotatingSave();
    EXPECT_EQ(0u, Settings.SlotCursor);
    EXPECT_EQ("1", ProfileValue(ConfigFile, "Files", "Next"));
    EXPECT_EQ("Mon 143005", ProfileValue(ConfigFile, "Files", "3"));
    DeinitModule();
}

TEST_F(RotatingSaveTest, HandEditedNameIsDeletedAsItReads)
{
    StartWith(Gen2000, "[User]\nFiles=2\n[Files]\n1=my best landing\n");
    RotatingSave();
    EXPECT_EQ(FilesOf("C:\\Sim\\PILOTS\\", "my best landing", Gen2000), Fake.Removed);
    DeinitModule();
}

// A slot name comes from a file anyone can edit: it never leads a deletion
// out of the flight folder, and the save itself goes on.
TEST_F(RotatingSaveTest, NameThatLeavesTheFolderDeletesNothing)
{
    for (const char* name : {"..\\..\\victim", "../../victim", "C:victim", "D:\\x", "a/b"}) {
        SCOPED_TRACE(name);
        SetUp();
        StartWith(Gen2002, std::string("[User]\nFiles=3\n[Files]\n1=") + name + "\n");
        RotatingSave();
        EXPECT_TRUE(Fake.Removed.empty());
        EXPECT_STREQ("Mon 143005", Settings.SlotNames[0]);
        EXPECT_EQ(1u, HostCalls("save").size());
        EXPECT_EQ("2", ProfileValue(ConfigFile, "Files", "Next"));
        DeinitModule();
    }
}

TEST_F(RotatingSaveTest, SaveHeldByAnotherSlotIsKept)
{
    StartWith(Gen2002, "[User]\nFiles=3\n[Files]\n1=Mon 143005\n2=Sun 000000\n3=mon 143005\n");
    RotatingSave();
    EXPECT_TRUE(Fake.Removed.empty());
    EXPECT_EQ(1u, HostCalls("save").size());
    // Slot 3 holds the same name, beyond FileCount it would not count.
    SetUp();
    StartWith(Gen2002, "[User]\nFiles=2\n[Files]\n1=Mon 143005\n2=Sun 000000\n3=Mon 143005\n");
    RotatingSave();
    EXPECT_EQ(6u, Fake.Removed.size());
    DeinitModule();
}

TEST_F(RotatingSaveTest, NoDocumentsFolderNoDeletionButTheSaveGoesOn)
{
    StartWith(Gen2004, "[User]\nFiles=3\n[Files]\n1=Sun 010101\n");
    Fake.DocumentsResult = static_cast<long>(0x80004005L);
    RotatingSave();
    EXPECT_TRUE(Fake.Removed.empty());
    EXPECT_EQ(1u, HostCalls("save").size());
    EXPECT_EQ("Mon 143005", ProfileValue(ConfigFile, "Files", "1"));
    EXPECT_EQ("2", ProfileValue(ConfigFile, "Files", "Next"));
    DeinitModule();

    SetUp();
    Fake.Libraries.clear();  // no shell-folder library at all
    StartWith(Gen2004, "[User]\nFiles=3\n[Files]\n1=Sun 010101\n");
    RotatingSave();
    EXPECT_TRUE(Fake.Removed.empty());
    EXPECT_EQ(1u, HostCalls("save").size());
    DeinitModule();
}

TEST_F(RotatingSaveTest, FailuresAreIgnoredAndTheCursorMovesOn)
{
    StartWith(Gen2002, "[User]\nFiles=3\n[Files]\n1=Sun 010101\n");
    Fake.ReadOnlyProfiles.insert(Lower(ConfigFile));
    RotatingSave();  // removals find no files, writes fail
    EXPECT_EQ(6u, Fake.Removed.size());
    EXPECT_EQ(1u, HostCalls("save").size());
    EXPECT_EQ(1u, Settings.SlotCursor);
    EXPECT_STREQ("Mon 143005", Settings.SlotNames[0]);
    DeinitModule();
}

TEST_F(RotatingSaveTest, FlightFolderKeepsTheLastFileCountSaves)
{
    StartWith(Gen2002, "[User]\nFiles=3\n");
    Host.FlightFolder = "C:\\Sim\\FLIGHTS\\MYFLTS\\";
    for (int i = 0; i < 7; i++) {
        Fake.Time.Second = static_cast<uint16_t>(i);
        RotatingSave();
    }
    std::set<std::string> expected;
    for (int i = 4; i < 7; i++) {
        for (const std::string& path : FilesOf(Host.FlightFolder, "Mon 14300" + std::to_string(i), Gen2002)) {
            expected.insert(Lower(path));
        }
    }
    EXPECT_EQ(expected, Fake.Disk);
    EXPECT_EQ("2", ProfileValue(ConfigFile, "Files", "Next"));
    DeinitModule();
}

}  // namespace
