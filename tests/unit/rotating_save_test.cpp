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

    // The save's main file, the one the host writes first, is on disk.
    void OnDisk(const std::string& folder, const std::string& name, HostGeneration generation)
    {
        Fake.Disk.insert(Lower(FilesOf(folder, name, generation)[0]));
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
    EXPECT_EQ(
        "This was saved automatically by Varnholt on the day and at the time indicated by "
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
        {0, 0, 0, 0, "Sun 000000"},
        {6, 23, 59, 59, "Sat 235959"},
        {3, 9, 5, 7, "Wed 090507"},
        {1, 14, 30, 5, "Mon 143005"},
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
        OnDisk(c.second, "Sun 010101", c.first);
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
        if (call.rfind("remove", 0) == 0 || call.rfind("Write", 0) == 0 ||
            call.rfind("host", 0) == 0) {
            work.push_back(call.substr(0, call.find(' ', call.find(' ') + 1)));
        }
    }
    const std::vector<std::string> expected = {
        "remove C:\\Sim\\FLIGHTS\\MYFLTS\\Varnholt", "remove C:\\Sim\\FLIGHTS\\MYFLTS\\Varnholt",
        "remove C:\\Sim\\FLIGHTS\\MYFLTS\\Varnholt", "remove C:\\Sim\\FLIGHTS\\MYFLTS\\Varnholt",
        "remove C:\\Sim\\FLIGHTS\\MYFLTS\\Varnholt", "remove C:\\Sim\\FLIGHTS\\MYFLTS\\Varnholt",
        "WritePrivateProfileString Files",           "host save",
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

// A save whose name another slot in use holds is that slot's save now, named
// in any case the file system takes for the same. The newest save is on
// disk, so only the name keeps the oldest's files.
TEST_F(RotatingSaveTest, SaveHeldByAnotherSlotIsKept)
{
    struct Case {
        const char* Name;
        const char* File;  // the cursor is at slot 1; slot 3 is the newest, on disk
        const char* Oldest;
        bool Deleted;
    };
    const Case cases[] = {
        {"slot 2 holds it", "Files=3\n[Files]\n1=Sun 143005\n2=sun 143005\n3=Sun 000000\n",
         "Sun 143005", false},
        {"slot 2 holds it in capitals of code page 1252",
         "Files=3\n[Files]\n1=Sun \xE9t\xE9\n2=SUN \xC9T\xC9\n3=Sun 000000\n", "Sun \xE9t\xE9",
         false},
        {"a letter with no capital is no other letter's",
         "Files=3\n[Files]\n1=Sun Stra\xDF"
         "e\n2=SUN STRASSE\n3=Sun 000000\n",
         "Sun Stra\xDF"
         "e",
         true},
        {"slot 4 is beyond the slots in use",
         "Files=3\n[Files]\n1=Sun 143005\n2=Sun 000001\n3=Sun 000000\n4=Sun 143005\n", "Sun 143005",
         true},
    };
    const std::string folder = "C:\\Sim\\FLIGHTS\\MYFLTS\\";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        StartWith(Gen2002, std::string("[User]\n") + c.File);
        OnDisk(folder, "Sun 000000", Gen2002);
        RotatingSave();
        EXPECT_EQ(c.Deleted ? FilesOf(folder, c.Oldest, Gen2002) : std::vector<std::string>{},
                  Fake.Removed);
        EXPECT_EQ("Mon 143005", ProfileValue(ConfigFile, "Files", "1"));
        EXPECT_EQ(1u, HostCalls("save").size());
        DeinitModule();
    }
}

// A name the code page cannot fold as it stands (in a double-byte code page,
// a lead byte alone at its end, as a name typed in another code page leaves)
// stays as it is, and moves no byte of the names after it: the newest save
// is not taken for one that another slot holds, and the oldest goes.
TEST_F(RotatingSaveTest, ANameTheCodePageCannotFoldMovesNoOther)
{
    StartWith(Gen2002,
              "[User]\nFiles=4\n[Files]\nNext=3\n1=Caf\x82\n2=Sun 000000\n3=Sun 143005\n"
              "4=Sun 000001\n");
    Fake.LoneLeadByte = 0x82;
    const std::string folder = "C:\\Sim\\FLIGHTS\\MYFLTS\\";
    OnDisk(folder, "Sun 000000", Gen2002);
    RotatingSave();
    EXPECT_EQ(FilesOf(folder, "Sun 143005", Gen2002), Fake.Removed);
    EXPECT_EQ("Sun 000000", ProfileValue(ConfigFile, "Files", "2"));
    EXPECT_EQ("Mon 143005", ProfileValue(ConfigFile, "Files", "3"));
    EXPECT_EQ("4", ProfileValue(ConfigFile, "Files", "Next"));
    DeinitModule();
}

// The 2004 flight folder is under the documents folder: without it nothing
// is deleted, and the save goes on.
TEST_F(RotatingSaveTest, NoDocumentsFolderNoDeletionButTheSaveGoesOn)
{
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "the documents folder refused" : "no shell-folder library at all");
        SetUp();
        if (refused) {
            Fake.DocumentsResult = static_cast<long>(0x80004005L);
        } else {
            Fake.Libraries.clear();
        }
        StartWith(Gen2004, "[User]\nFiles=3\n[Files]\n1=Sun 010101\n");
        RotatingSave();
        EXPECT_TRUE(Fake.Removed.empty());
        EXPECT_EQ(1u, HostCalls("save").size());
        EXPECT_EQ("Mon 143005", ProfileValue(ConfigFile, "Files", "1"));
        EXPECT_EQ("2", ProfileValue(ConfigFile, "Files", "Next"));
        DeinitModule();
    }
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
        for (const std::string& path :
             FilesOf(Host.FlightFolder, "Mon 14300" + std::to_string(i), Gen2002)) {
            expected.insert(Lower(path));
        }
    }
    EXPECT_EQ(expected, Fake.Disk);
    EXPECT_EQ("2", ProfileValue(ConfigFile, "Files", "Next"));
    DeinitModule();
}

// Before the oldest save goes, the newest (the slot before the cursor, the
// one asked last) must be on disk: its main file there, a file, not empty,
// and its name held by no other slot. While it is missing, nothing is
// deleted: the newest slot takes the new name and the save is asked there,
// with "Next" unchanged, so the slot before "Next" is the save asked last.
TEST_F(RotatingSaveTest, TheOldestGoesOnlyWhenTheNewestIsOnDisk)
{
    struct Case {
        const char* Name;
        HostGeneration Generation;
        const char* File;    // the settings file; the cursor is at slot 2
        const char* OnDisk;  // a file in the flight folder, or null
        uint64_t Size;       // of that file
        bool Folder;         // it is a folder
        bool Waits;
    };
    const char* const Usual = "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n";
    const Case cases[] = {
        {"newest on disk", Gen2002, Usual, "Varnholt Sun 010101.FLT", 1, false, false},
        {"newest missing", Gen2002, Usual, nullptr, 0, false, true},
        {"newest's main file empty", Gen2002, Usual, "Varnholt Sun 010101.FLT", 0, false, true},
        {"newest's main file a folder", Gen2002, Usual, "Varnholt Sun 010101.FLT", 1, true, true},
        {"only a companion of the newest", Gen2002, Usual, "Varnholt Sun 010101.WX", 1, false,
         true},
        {"newest on disk in another case", Gen2002, Usual, "VARNHOLT SUN 010101.flt", 1, false,
         false},
        {"no newest: its slot is empty", Gen2002, "Files=3\n[Files]\nNext=2\n2=Tue 101010\n",
         nullptr, 0, false, false},
        {"98 looks for the .STN", Gen98, Usual, "Varnholt Sun 010101.STN", 1, false, false},
        {"98 without it", Gen98, Usual, "Varnholt Sun 010101.FLT", 1, false, true},
        {"98 with it empty", Gen98, Usual, "Varnholt Sun 010101.STN", 0, false, true},
        {"newest named out of the folder", Gen2002,
         "Files=3\n[Files]\nNext=2\n1=..\\x\n2=Tue 101010\n", "..\\x.FLT", 1, false, true},
        // FindFirstFile would take these as patterns and find that file.
        {"newest named with a wildcard", Gen2002,
         "Files=3\n[Files]\nNext=2\n1=Sun*\n2=Tue 101010\n", "Varnholt Sun 010101.FLT", 1, false,
         true},
        {"newest named with a DOS wildcard", Gen2002,
         "Files=3\n[Files]\nNext=2\n1=Sun 01010<\n2=Tue 101010\n", "Varnholt Sun 010101.FLT", 1,
         false, true},
        {"newest's name held by another slot", Gen2002,
         "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n3=SUN 010101\n",
         "Varnholt Sun 010101.FLT", 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        StartWith(c.Generation, std::string("[User]\n") + c.File);
        std::string folder =
            c.Generation == Gen98 ? "C:\\Sim\\PILOTS\\" : "C:\\Sim\\FLIGHTS\\MYFLTS\\";
        if (c.OnDisk != nullptr) {
            WriteFakeFile(folder + c.OnDisk, c.Size);
            Fake.DiskFacts[Lower(folder + c.OnDisk)].Folder = c.Folder;
        }
        const std::string newest = ProfileValue(ConfigFile, "Files", "1");
        RotatingSave();
        EXPECT_EQ(
            c.Waits ? std::vector<std::string>{} : FilesOf(folder, "Tue 101010", c.Generation),
            Fake.Removed);
        EXPECT_EQ(c.Waits ? "Mon 143005" : newest, ProfileValue(ConfigFile, "Files", "1"));
        EXPECT_EQ(c.Waits ? "Tue 101010" : "Mon 143005", ProfileValue(ConfigFile, "Files", "2"));
        EXPECT_EQ(c.Waits ? "2" : "3", ProfileValue(ConfigFile, "Files", "Next"));
        ASSERT_EQ(1u, HostCalls("save").size());
        EXPECT_EQ("Varnholt Mon 143005", HostCalls("save")[0].Title);
        DeinitModule();
    }
}

// A file of the new save's name was on disk already when the module asked
// (an older save, after the clock went back): the save counts as on disk at
// the next save only when the file changed since, in size or in time. After
// a restart the module does not know what was there, and the other rules
// hold alone.
TEST_F(RotatingSaveTest, AFileThereBeforeTheAskCountsOnlyOnceChanged)
{
    enum Change { Nothing, SizeOnly, TimeOnly, Both };
    struct Case {
        const char* Name;
        Change HostChanges;
        bool Restart;  // between the ask and the next save
        bool Waits;
    };
    const Case cases[] = {
        {"unchanged", Nothing, false, true},
        {"changed only in size", SizeOnly, false, false},
        {"changed only in time", TimeOnly, false, false},
        {"written anew", Both, false, false},
        {"unchanged, but the module restarted", Nothing, true, false},
    };
    static Change changes;
    const std::string folder = "C:\\Sim\\FLIGHTS\\MYFLTS\\";
    static std::string file;
    file = Lower(folder + "Varnholt Mon 143005.FLT");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        StartWith(Gen2002, "[User]\nFiles=3\n[Files]\nNext=1\n1=Old\n2=Sun 000000\n3=Sun 010101\n");
        OnDisk(folder, "Sun 010101", Gen2002);
        WriteFakeFile(file, 100);
        changes = c.HostChanges;
        Host.DuringSave = [] {
            FakeFileFacts& facts = Fake.DiskFacts[file];
            if (changes == SizeOnly || changes == Both) facts.Size++;
            if (changes == TimeOnly || changes == Both) facts.Written++;
        };
        RotatingSave();  // deletes Old, asks Mon 143005 in slot 1
        ASSERT_EQ(FilesOf(folder, "Old", Gen2002), Fake.Removed);
        Host.DuringSave = nullptr;
        if (c.Restart) {
            DeinitModule();
            ResetModule();
            Fake.Windows.clear();
            Start(Gen2002);
        }
        Fake.Removed.clear();
        Fake.Time.Second = 6;
        RotatingSave();
        EXPECT_EQ(c.Waits ? std::vector<std::string>{} : FilesOf(folder, "Sun 000000", Gen2002),
                  Fake.Removed);
        EXPECT_EQ(c.Waits ? "Mon 143006" : "Mon 143005", ProfileValue(ConfigFile, "Files", "1"));
        EXPECT_EQ(c.Waits ? "2" : "3", ProfileValue(ConfigFile, "Files", "Next"));
        DeinitModule();
    }
}

// With one slot, the newest save and the oldest are the same: it is replaced
// while it is on disk, and kept (with nothing deleted) once a save failed.
TEST_F(RotatingSaveTest, OneSlotIsReplacedWhileItsSaveIsOnDisk)
{
    StartWith(Gen2002, "[User]\nFiles=1\n[Files]\n1=Sun 010101\n");
    OnDisk("C:\\Sim\\FLIGHTS\\MYFLTS\\", "Sun 010101", Gen2002);
    RotatingSave();
    EXPECT_EQ(FilesOf("C:\\Sim\\FLIGHTS\\MYFLTS\\", "Sun 010101", Gen2002), Fake.Removed);
    // The host wrote nothing for Mon 143005.
    Fake.Removed.clear();
    Fake.Time.Second = 6;
    RotatingSave();
    EXPECT_TRUE(Fake.Removed.empty());
    EXPECT_EQ("Mon 143006", ProfileValue(ConfigFile, "Files", "1"));
    EXPECT_EQ("1", ProfileValue(ConfigFile, "Files", "Next"));
    EXPECT_EQ(2u, HostCalls("save").size());
    DeinitModule();
}

// A host whose saves stop writing, or leave empty files as a full disk does:
// of the saves on disk then, only the one whose turn came with the first
// failed save goes. While the saves fail the rotation waits in the newest
// slot, so "Files" names the saves kept and the one asked last; once the
// host writes again, the folder ends with exactly the last "Files" saves,
// and nothing the failing host left is deleted.
TEST_F(RotatingSaveTest, SavesThatWriteNothingCostAtMostOneGoodSave)
{
    for (uint32_t files : {2u, 3u}) {
        for (bool empty : {false, true}) {
            SCOPED_TRACE(testing::Message() << "Files " << files << (empty ? ", empty files" : ""));
            SetUp();
            StartWith(Gen2002, "[User]\nFiles=" + std::to_string(files) + "\n");
            const std::string folder = "C:\\Sim\\FLIGHTS\\MYFLTS\\";
            uint16_t second = 0;
            auto name = [](int s) {
                char text[16];
                snprintf(text, sizeof text, "Mon 1430%02d", s);
                return std::string(text);
            };
            auto save = [&](bool writes) {
                Host.FlightFolder = writes || empty ? folder : "";
                Host.EmptyFiles = !writes;
                Fake.Time.Second = second++;
                RotatingSave();
            };
            auto onDisk = [&](int s) {
                return Fake.Disk.count(Lower(folder + "Varnholt " + name(s) + ".FLT")) != 0;
            };
            const int good = static_cast<int>(files);
            for (int i = 0; i < good; i++) save(true);
            for (int i = 0; i < 6; i++) save(false);
            // The first of the good saves went; "Files" names the others and
            // the save asked last, which the slot before "Next" holds.
            int last = good + 5;
            for (int s = 0; s < good; s++) EXPECT_EQ(s != 0, onDisk(s)) << s;
            EXPECT_EQ(name(last), ProfileValue(ConfigFile, "Files", "1"));
            for (int s = 1; s < good; s++) {
                EXPECT_EQ(name(s), ProfileValue(ConfigFile, "Files", std::to_string(s + 1)));
            }
            EXPECT_EQ("2", ProfileValue(ConfigFile, "Files", "Next"));
            std::set<std::string> failed = Fake.Disk;  // empty files stay
            for (int i = 0; i < good + 1; i++) save(true);
            std::set<std::string> expected;
            for (int s = second - good; s < second; s++) {
                for (const std::string& path : FilesOf(folder, name(s), Gen2002))
                    expected.insert(Lower(path));
            }
            for (const std::string& path : failed) {
                if (Fake.DiskFacts[path].Size == 0) expected.insert(path);
            }
            EXPECT_EQ(expected, Fake.Disk);
            DeinitModule();
        }
    }
}

// The fixed-name save is never deleted by the rotation, even when a slot in
// the settings file names it, compared as the file system does.
TEST_F(RotatingSaveTest, TheFixedNameSaveIsNeverDeleted)
{
    struct Case {
        const char* AlsoSave;
        const char* Slot;
        bool Deleted;
    };
    const Case cases[] = {
        {"Varnholt Mine", "Mine", false},
        {"varnholt MINE", "Mine", false},
        {"Varnholt Mine:", "Mine_", false},  // saved as "Varnholt Mine_"
        {"Varnholt Mine", "Mine2", true},
        {"Mine", "Mine", true},
        {"Varnholt \xC9t\xE9", "\xE9t\xE9", false},  // Été, été: one file
        {"Varnholt Stra\xDF"
         "e",
         "STRA\xDF"
         "E",
         false},
        {"Varnholt Stra\xDF"
         "e",
         "STRASSE", true},  // ß has no capital of its own
    };
    const std::string folder = "C:\\Sim\\FLIGHTS\\MYFLTS\\";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.AlsoSave) + " / " + c.Slot);
        SetUp();
        StartWith(Gen2002, std::string("[User]\nFiles=2\nAlsoSave=") + c.AlsoSave +
                               "\n[Files]\n1=" + c.Slot + "\n2=Sun 010101\n");
        OnDisk(folder, "Sun 010101", Gen2002);
        RotatingSave();
        EXPECT_EQ(c.Deleted ? FilesOf(folder, c.Slot, Gen2002) : std::vector<std::string>{},
                  Fake.Removed);
        EXPECT_EQ("Mon 143005", ProfileValue(ConfigFile, "Files", "1"));
        EXPECT_EQ(1u, HostCalls("save").size());
        DeinitModule();
    }
}

// A slot name cut to fit its slot would name another flight: nothing is
// deleted for it, the slot gets its new name and the save goes on.
TEST_F(RotatingSaveTest, ASlotNameTooLongForItsSlotDeletesNothing)
{
    const std::string folder = "C:\\Sim\\FLIGHTS\\MYFLTS\\";
    for (size_t length : {31u, 32u, 33u}) {
        SCOPED_TRACE(length);
        SetUp();
        StartWith(Gen2002,
                  "[User]\nFiles=2\n[Files]\n1=" + std::string(length, 'n') + "\n2=Sun 010101\n");
        OnDisk(folder, "Sun 010101", Gen2002);
        RotatingSave();
        EXPECT_EQ(length <= 31 ? FilesOf(folder, std::string(31, 'n'), Gen2002)
                               : std::vector<std::string>{},
                  Fake.Removed);
        EXPECT_EQ("Mon 143005", ProfileValue(ConfigFile, "Files", "1"));
        EXPECT_EQ(1u, HostCalls("save").size());
        DeinitModule();
    }
}

// A host may keep the title and description pointers and read them after
// its save call has returned.
TEST_F(RotatingSaveTest, TheTitleOutlivesTheCall)
{
    StartWith(Gen2002, "[User]\nFiles=2\n");
    RotatingSave();
    ScribbleOnTheStack();
    auto saves = HostCalls("save");
    ASSERT_EQ(1u, saves.size());
    EXPECT_STREQ("Varnholt Mon 143005", saves[0].TitlePointer);
    EXPECT_STREQ(AutoDescription, saves[0].DescriptionPointer);
    DeinitModule();
}

}  // namespace
