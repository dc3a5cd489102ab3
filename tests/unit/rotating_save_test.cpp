#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "saving/rotating_save.h"
#include "settings/settings.h"
#include "tests/unit/fixture.h"

namespace {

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
        for (const std::string& ext : SaveExtensions(generation))
            paths.push_back(folder + "Varnholt " + name + ext);
        return paths;
    }

    // A whole save is on disk: each of its files, 100 bytes.
    void OnDisk(const std::string& folder, const std::string& name, HostGeneration generation)
    {
        for (const std::string& path : FilesOf(folder, name, generation)) WriteFakeFile(path, 100);
    }
};

// A table of cases, one test each: the fixture of every table below.
template <typename Case>
using RotatingSaveCases = TableTest<RotatingSaveTest, Case>;

const std::string Folder2002 = "C:\\Sim\\FLIGHTS\\MYFLTS\\";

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

struct OldSaveFilesDeletedInOrderPerGenerationCase : NamedCase {
    HostGeneration Generation;
    std::string Folder;
};

using OldSaveFilesDeletedInOrderPerGeneration =
    RotatingSaveCases<OldSaveFilesDeletedInOrderPerGenerationCase>;

TEST_P(OldSaveFilesDeletedInOrderPerGeneration, Case)
{
    const OldSaveFilesDeletedInOrderPerGenerationCase& c = GetParam();
    StartWith(c.Generation, "[User]\nFiles=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n");
    OnDisk(c.Folder, "Sun 010101", c.Generation);
    OnDisk(c.Folder, "Tue 101010", c.Generation);
    RotatingSave();
    EXPECT_EQ(FilesOf(c.Folder, "Tue 101010", c.Generation), Fake.Removed);
    EXPECT_EQ("Mon 143005", ProfileValue(ConfigFile, "Files", "2"));
    EXPECT_EQ("Sun 010101", ProfileValue(ConfigFile, "Files", "1"));
    EXPECT_EQ("3", ProfileValue(ConfigFile, "Files", "Next"));
    DeinitModule();
}

// Beside the oldest save's files, files of its name with the extensions
// that only other generations' saves have: they are no file of this
// generation's save, and stay.
TEST_P(OldSaveFilesDeletedInOrderPerGeneration, OnlyTheGenerationsOwnExtensionsGo)
{
    const OldSaveFilesDeletedInOrderPerGenerationCase& c = GetParam();
    StartWith(c.Generation, "[User]\nFiles=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n");
    OnDisk(c.Folder, "Sun 010101", c.Generation);
    OnDisk(c.Folder, "Tue 101010", c.Generation);
    const std::vector<std::string> own = SaveExtensions(c.Generation);
    std::vector<std::string> others;
    for (uint32_t g = 0; g < GenerationCount; g++) {
        for (const std::string& ext : SaveExtensions(static_cast<HostGeneration>(g))) {
            std::string path = c.Folder + "Varnholt Tue 101010" + ext;
            if (std::find(own.begin(), own.end(), ext) == own.end() &&
                std::find(others.begin(), others.end(), path) == others.end()) {
                others.push_back(path);
                WriteFakeFile(path, 100);
            }
        }
    }
    ASSERT_FALSE(others.empty());
    RotatingSave();
    EXPECT_EQ(FilesOf(c.Folder, "Tue 101010", c.Generation), Fake.Removed);
    for (const std::string& path : others) EXPECT_EQ(1u, Fake.Disk.count(Lower(path))) << path;
    DeinitModule();
}

const OldSaveFilesDeletedInOrderPerGenerationCase OldSaveFilesDeletedInOrderPerGenerationCases[] = {
    {"98", Gen98, "C:\\Sim\\PILOTS\\"},
    {"2000", Gen2000, "C:\\Sim\\PILOTS\\"},
    {"2002", Gen2002, "C:\\Sim\\FLIGHTS\\MYFLTS\\"},
    {"2004", Gen2004, "D:\\Docs\\Flight Simulator Files\\"},
};
static_assert(sizeof OldSaveFilesDeletedInOrderPerGenerationCases /
                      sizeof OldSaveFilesDeletedInOrderPerGenerationCases[0] ==
                  GenerationCount,
              "a row a generation");
INSTANTIATE_TEST_SUITE_P(RotatingSaveTest, OldSaveFilesDeletedInOrderPerGeneration,
                         testing::ValuesIn(OldSaveFilesDeletedInOrderPerGenerationCases),
                         NameOfCase());

TEST_F(RotatingSaveTest, OrderOfTheWork)
{
    StartWith(Gen2002, "[User]\nFiles=3\n[Files]\n1=Sun 010101\n3=Sun 030303\n");
    OnDisk(Folder2002, "Sun 010101", Gen2002);
    OnDisk(Folder2002, "Sun 030303", Gen2002);
    Fake.Calls.clear();
    RotatingSave();
    std::vector<std::string> work;
    for (const std::string& call : Fake.Calls) {
        if (call.rfind("DeleteFile", 0) == 0 || call.rfind("Write", 0) == 0 ||
            call.rfind("host", 0) == 0) {
            work.push_back(call.substr(0, call.find(' ', call.find(' ') + 1)));
        }
    }
    // "Next" is written ahead of the ask: a host killed inside its save
    // leaves the slot before "Next" naming the save it was asked for.
    const std::string deletion = "DeleteFile C:\\Sim\\FLIGHTS\\MYFLTS\\Varnholt";
    const std::vector<std::string> expected = {
        deletion,
        deletion,
        deletion,
        deletion,
        deletion,
        deletion,
        "WritePrivateProfileString Files",
        "WritePrivateProfileString Files",
        "host save",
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
    StartWith(Gen2000, "[User]\nFiles=2\n[Files]\n1=my best landing\n2=Sun 020202\n");
    OnDisk("C:\\Sim\\PILOTS\\", "my best landing", Gen2000);
    OnDisk("C:\\Sim\\PILOTS\\", "Sun 020202", Gen2000);
    RotatingSave();
    EXPECT_EQ(FilesOf("C:\\Sim\\PILOTS\\", "my best landing", Gen2000), Fake.Removed);
    DeinitModule();
}

// A slot name comes from a file anyone can edit: it never leads a deletion
// out of the flight folder, and the save itself goes on.
struct NameThatLeavesTheFolderDeletesNothingCase : NamedCase {
    const char* SlotName;
};

using NameThatLeavesTheFolderDeletesNothing =
    RotatingSaveCases<NameThatLeavesTheFolderDeletesNothingCase>;

TEST_P(NameThatLeavesTheFolderDeletesNothing, Case)
{
    const NameThatLeavesTheFolderDeletesNothingCase& c = GetParam();
    StartWith(Gen2002, std::string("[User]\nFiles=3\n[Files]\n1=") + c.SlotName + "\n");
    RotatingSave();
    EXPECT_TRUE(Fake.Removed.empty());
    EXPECT_STREQ("Mon 143005", Settings.SlotNames[0]);
    EXPECT_EQ(1u, HostCalls("save").size());
    EXPECT_EQ("2", ProfileValue(ConfigFile, "Files", "Next"));
    DeinitModule();
}

const NameThatLeavesTheFolderDeletesNothingCase NameThatLeavesTheFolderDeletesNothingCases[] = {
    {"up by backslashes", "..\\..\\victim"},
    {"up by slashes", "../../victim"},
    {"a drive's folder", "C:victim"},
    {"another drive", "D:\\x"},
    {"a subfolder", "a/b"},
};
INSTANTIATE_TEST_SUITE_P(RotatingSaveTest, NameThatLeavesTheFolderDeletesNothing,
                         testing::ValuesIn(NameThatLeavesTheFolderDeletesNothingCases),
                         NameOfCase());

// A save whose name another slot in use holds is that slot's save now, named
// in any case the file system takes for the same. The newest save is on
// disk, so only the name keeps the oldest's files.
struct SaveHeldByAnotherSlotIsKeptCase : NamedCase {
    const char* File;  // the cursor is at slot 1; slot 3 is the newest, on disk
    const char* Oldest;
    bool Deleted;
};

using SaveHeldByAnotherSlotIsKept = RotatingSaveCases<SaveHeldByAnotherSlotIsKeptCase>;

TEST_P(SaveHeldByAnotherSlotIsKept, Case)
{
    const SaveHeldByAnotherSlotIsKeptCase& c = GetParam();
    const std::string folder = "C:\\Sim\\FLIGHTS\\MYFLTS\\";
    StartWith(Gen2002, std::string("[User]\n") + c.File);
    OnDisk(folder, "Sun 000000", Gen2002);
    OnDisk(folder, c.Oldest, Gen2002);
    RotatingSave();
    EXPECT_EQ(c.Deleted ? FilesOf(folder, c.Oldest, Gen2002) : std::vector<std::string>{},
              Fake.Removed);
    EXPECT_EQ("Mon 143005", ProfileValue(ConfigFile, "Files", "1"));
    EXPECT_EQ(1u, HostCalls("save").size());
    DeinitModule();
}

const SaveHeldByAnotherSlotIsKeptCase SaveHeldByAnotherSlotIsKeptCases[] = {
    {"slot 2 holds it", "Files=3\n[Files]\n1=Sun 143005\n2=sun 143005\n3=Sun 000000\n",
     "Sun 143005", false},
    {"slot 2 holds it in capitals of code page 1252",
     "Files=3\n[Files]\n1=Sun \xE9t\xE9\n2=SUN \xC9T\xC9\n3=Sun 000000\n", "Sun \xE9t\xE9", false},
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
INSTANTIATE_TEST_SUITE_P(RotatingSaveTest, SaveHeldByAnotherSlotIsKept,
                         testing::ValuesIn(SaveHeldByAnotherSlotIsKeptCases), NameOfCase());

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
    OnDisk(folder, "Sun 143005", Gen2002);
    RotatingSave();
    EXPECT_EQ(FilesOf(folder, "Sun 143005", Gen2002), Fake.Removed);
    EXPECT_EQ("Sun 000000", ProfileValue(ConfigFile, "Files", "2"));
    EXPECT_EQ("Mon 143005", ProfileValue(ConfigFile, "Files", "3"));
    EXPECT_EQ("4", ProfileValue(ConfigFile, "Files", "Next"));
    DeinitModule();
}

// The 2004 flight folder is under the documents folder: without it nothing
// is checked or deleted, and the save goes on, into the cursor's slot while
// it is empty, and otherwise again under the newest save's own name, so that
// no name whose files may be on disk leaves "[Files]".
struct NoDocumentsCase : NamedCase {
    const char* Files;  // section [Files]
    const char* Asked;
    const char* Slot;  // the key it is recorded under
    const char* Next;
};

const NoDocumentsCase NoDocumentsCases[] = {
    {"the newest before the cursor", "Next=2\n1=Sun 010101\n2=Tue 101010\n", "Sun 010101", "1",
     "2"},
    {"the cursor's slot empty", "Next=2\n1=Sun 010101\n", "Mon 143005", "2", "3"},
    {"the only save, at the cursor", "1=Sun 010101\n", "Sun 010101", "1", "2"},
};

// Whether the documents folder is refused (else the shell-folder library is
// missing), and the slots.
typedef std::tuple<bool, NoDocumentsCase> NoDocumentsParam;

using NoDocumentsFolderNoDeletionButTheSaveGoesOn = RotatingSaveCases<NoDocumentsParam>;

TEST_P(NoDocumentsFolderNoDeletionButTheSaveGoesOn, Case)
{
    const bool refused = std::get<0>(GetParam());
    const NoDocumentsCase& c = std::get<1>(GetParam());
    if (refused) {
        Fake.DocumentsResult = static_cast<long>(0x80004005L);
    } else {
        Fake.Libraries.clear();
    }
    StartWith(Gen2004, std::string("[User]\nFiles=3\n[Files]\n") + c.Files);
    RotatingSave();
    EXPECT_TRUE(Fake.Removed.empty());
    ASSERT_EQ(1u, HostCalls("save").size());
    EXPECT_EQ(std::string("Varnholt ") + c.Asked, HostCalls("save")[0].Title);
    EXPECT_EQ(c.Asked, ProfileValue(ConfigFile, "Files", c.Slot));
    EXPECT_EQ(c.Next, ProfileValue(ConfigFile, "Files", "Next"));
    DeinitModule();
}

INSTANTIATE_TEST_SUITE_P(RotatingSaveTest, NoDocumentsFolderNoDeletionButTheSaveGoesOn,
                         testing::Combine(testing::Bool(), testing::ValuesIn(NoDocumentsCases)),
                         [](const testing::TestParamInfo<NoDocumentsParam>& info) {
                             return CaseName(std::string(std::get<0>(info.param)
                                                             ? "the documents folder refused, "
                                                             : "no shell-folder library, ") +
                                             std::get<1>(info.param).Name);
                         });

// "Files" raised from 1: the one save, at the cursor, is the newest, not the
// oldest. It stays, and the rotation goes on into the slot after it.
struct FilesRaisedFromOneKeepsTheOnlySaveCase : NamedCase {
    bool Whole;
};

using FilesRaisedFromOneKeepsTheOnlySave =
    RotatingSaveCases<FilesRaisedFromOneKeepsTheOnlySaveCase>;

TEST_P(FilesRaisedFromOneKeepsTheOnlySave, Case)
{
    const FilesRaisedFromOneKeepsTheOnlySaveCase& c = GetParam();
    const bool whole = c.Whole;
    StartWith(Gen2002, "[User]\nFiles=3\n[Files]\nNext=1\n1=Sun 010101\n");
    if (whole) OnDisk(Folder2002, "Sun 010101", Gen2002);
    RotatingSave();
    EXPECT_TRUE(Fake.Removed.empty());
    EXPECT_EQ(whole ? "Varnholt Mon 143005" : "Varnholt Sun 010101", HostCalls("save")[0].Title);
    EXPECT_EQ("Sun 010101", ProfileValue(ConfigFile, "Files", "1"));
    EXPECT_EQ(whole ? "3" : "2", ProfileValue(ConfigFile, "Files", "Next"));
    DeinitModule();
}

const FilesRaisedFromOneKeepsTheOnlySaveCase FilesRaisedFromOneKeepsTheOnlySaveCases[] = {
    {"the only save whole", true}, {"the only save missing", false}};
INSTANTIATE_TEST_SUITE_P(RotatingSaveTest, FilesRaisedFromOneKeepsTheOnlySave,
                         testing::ValuesIn(FilesRaisedFromOneKeepsTheOnlySaveCases), NameOfCase());

TEST_F(RotatingSaveTest, FailuresAreIgnoredAndTheCursorMovesOn)
{
    StartWith(Gen2002, "[User]\nFiles=3\n[Files]\n1=Sun 010101\n3=Sun 030303\n");
    OnDisk(Folder2002, "Sun 010101", Gen2002);
    OnDisk(Folder2002, "Sun 030303", Gen2002);
    Fake.ReadOnlyProfiles.insert(Lower(ConfigFile));
    RotatingSave();  // the settings writes fail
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

// Files of one save in a flight folder, from a list of "EXTENSION=SIZE"
// words; "EXTENSION=dir" is a folder of that name.
void WriteSave(const std::string& folder, const std::string& title, const std::string& words)
{
    size_t at = 0;
    while (at < words.size()) {
        size_t end = words.find(' ', at);
        if (end == std::string::npos) end = words.size();
        std::string word = words.substr(at, end - at);
        at = end + 1;
        size_t equals = word.find('=');
        std::string path = folder + title + word.substr(0, equals);
        std::string size = word.substr(equals + 1);
        WriteFakeFile(path, size == "dir" ? 1 : std::stoull(size));
        Fake.DiskFacts[Lower(path)].Folder = size == "dir";
    }
}

const char* const Whole2002 = ".FLT=100 .WX=100 .PSS=100 .FMC=100 .ABL=100 .RCD=100";

// Before the oldest save goes, the newest (the slot before the cursor, the
// one asked last) must be whole: its listing answered, its main file there,
// a file and not empty, every file the oldest has there and filled where
// the oldest's is, each file at least half the oldest's, and, where it lacks
// bytes of the oldest, as much free space on the volume as it lacks (or a
// volume that does not answer). While it is not whole nothing is deleted and the
// host is asked to save again in the newest slot under its own name, with
// "Next" unchanged, so the slot before "Next" is the save asked last. Only a
// name the host cannot write over, or that is not the rotation's own, takes
// a fresh name there.
enum Outcome { Deletes, AsksAgain, AsksFreshInNewest };
struct TheOldestGoesOnlyWhenTheNewestIsWholeCase : NamedCase {
    HostGeneration Generation;
    std::string Newest;  // its files, as WriteSave takes them
    Outcome Then;
    const char* File = "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n";
    uint64_t FreeSpace = 1ull << 40;
    bool VolumeAnswers = true;
    bool FolderFails = false;
    uint32_t ListingsFailingAtTheEnd = 0;
    std::string Oldest = "";  // its files, as WriteSave takes them; "": whole, 100 bytes each
};

const std::string Others = ".WX=100 .PSS=100 .FMC=100 .ABL=100 .RCD=100";

using TheOldestGoesOnlyWhenTheNewestIsWhole =
    RotatingSaveCases<TheOldestGoesOnlyWhenTheNewestIsWholeCase>;

TEST_P(TheOldestGoesOnlyWhenTheNewestIsWhole, Case)
{
    const TheOldestGoesOnlyWhenTheNewestIsWholeCase& c = GetParam();
    StartWith(c.Generation, std::string("[User]\n") + c.File);
    std::string folder = c.Generation == Gen98 ? "C:\\Sim\\PILOTS\\" : Folder2002;
    const std::string newest = ProfileValue(ConfigFile, "Files", "1");
    if (c.Oldest.empty()) {
        OnDisk(folder, "Tue 101010", c.Generation);
    } else {
        WriteSave(folder, "Varnholt Tue 101010", c.Oldest);
    }
    WriteSave(folder, "Varnholt " + newest, c.Newest);
    if (std::string(c.Name) == "newest's main file read-only") {
        // Restored from a disc: the host cannot write over it.
        WriteSave(folder, "Varnholt " + newest, ".FLT=100");
        Fake.DiskFacts[Lower(folder + "Varnholt " + newest + ".FLT")].ReadOnly = true;
        WriteSave(folder, "Varnholt " + newest, Others);
        Fake.DiskFacts[Lower(folder + "Varnholt " + newest + ".WX")].Size = 0;
    }
    Fake.FreeSpace = c.FreeSpace;
    Fake.FreeSpaceAnswers = c.VolumeAnswers;
    if (c.FolderFails) Fake.FailingFolders.insert(Lower(folder));
    Fake.ListingsFailingAtTheEnd = c.ListingsFailingAtTheEnd;
    RotatingSave();
    bool deletes = c.Then == Deletes;
    EXPECT_EQ(deletes ? FilesOf(folder, "Tue 101010", c.Generation) : std::vector<std::string>{},
              Fake.Removed);
    EXPECT_EQ(c.Then == AsksFreshInNewest ? "Mon 143005" : newest,
              ProfileValue(ConfigFile, "Files", "1"));
    EXPECT_EQ(deletes ? "Mon 143005" : "Tue 101010", ProfileValue(ConfigFile, "Files", "2"));
    EXPECT_EQ(deletes ? "3" : "2", ProfileValue(ConfigFile, "Files", "Next"));
    ASSERT_EQ(1u, HostCalls("save").size());
    EXPECT_EQ(c.Then == AsksAgain ? "Varnholt " + newest : "Varnholt Mon 143005",
              HostCalls("save")[0].Title);
    DeinitModule();
}

const TheOldestGoesOnlyWhenTheNewestIsWholeCase TheOldestGoesOnlyWhenTheNewestIsWholeCases[] = {
    {"newest whole", Gen2002, Whole2002, Deletes},
    {"newest missing", Gen2002, "", AsksAgain},
    {"newest's main file empty", Gen2002, ".FLT=0 " + Others, AsksAgain},
    // The host could never write a save there.
    {"newest's main file a folder", Gen2002, ".FLT=dir " + Others, AsksFreshInNewest},
    {"only the companions of the newest", Gen2002, Others, AsksAgain},
    {"newest whole, named in another case", Gen2002,
     ".flt=100 .wx=100 .pss=100 .fmc=100 .abl=100 .rcd=100", Deletes},
    {"a companion missing", Gen2002, ".FLT=100 .PSS=100 .FMC=100 .ABL=100 .RCD=100", AsksAgain},
    {"a companion empty", Gen2002, ".FLT=100 .WX=0 .PSS=100 .FMC=100 .ABL=100 .RCD=100", AsksAgain},
    {"main file just under half the oldest's", Gen2002, ".FLT=49 " + Others, AsksAgain},
    {"main file at half the oldest's", Gen2002, ".FLT=50 " + Others, Deletes},
    {"other files beside the save's are no part of it", Gen2002,
     std::string(Whole2002) + " .FLT.bak=1 .TXT=0", Deletes},
    {"98: the .STN", Gen98, ".STN=100", Deletes},
    {"98: without it", Gen98, ".FLT=100", AsksAgain},
    {"98: the .STN empty", Gen98, ".STN=0", AsksAgain},
    {"98: the .STN cut at three quarters, with room", Gen98, ".STN=75", Deletes},
    // A full disk cuts a save by at most the room it lacked: the shortfall
    // (25 bytes here) is what the volume must have free.
    {"98: the .STN cut at three quarters, free space just under the shortfall", Gen98, ".STN=75",
     AsksAgain, "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n", 24},
    {"98: the .STN cut at three quarters, free space at the shortfall", Gen98, ".STN=75", Deletes,
     "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n", 25},
    // No shortfall: the disk may have filled since; the newest is whole.
    {"newest whole, the disk full since", Gen2002, Whole2002, Deletes,
     "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n", 0},
    {"a companion a byte short, no free space", Gen2002,
     ".FLT=100 .WX=99 .PSS=100 .FMC=100 .ABL=100 .RCD=100", AsksAgain,
     "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n", 0},
    {"a companion a byte short, a byte free", Gen2002,
     ".FLT=100 .WX=99 .PSS=100 .FMC=100 .ABL=100 .RCD=100", Deletes,
     "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n", 1},
    {"a companion missing, free space just under its size", Gen2002,
     ".FLT=100 .PSS=100 .FMC=100 .ABL=100 .RCD=100", AsksAgain,
     "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n", 99},
    // Every file counts at half its size, rounded up.
    {"a companion just under half the oldest's", Gen2002,
     ".FLT=100 .WX=49 .PSS=100 .FMC=100 .ABL=100 .RCD=100", AsksAgain},
    {"a companion at half the oldest's", Gen2002,
     ".FLT=100 .WX=50 .PSS=100 .FMC=100 .ABL=100 .RCD=100", Deletes},
    {"a companion just under half an odd size", Gen2002,
     ".FLT=100 .WX=50 .PSS=100 .FMC=100 .ABL=100 .RCD=100", AsksAgain,
     "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n", 1ull << 40, true, false, 0,
     ".FLT=100 .WX=101 .PSS=100 .FMC=100 .ABL=100 .RCD=100"},
    {"a companion at half an odd size", Gen2002,
     ".FLT=100 .WX=51 .PSS=100 .FMC=100 .ABL=100 .RCD=100", Deletes,
     "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n", 1ull << 40, true, false, 0,
     ".FLT=100 .WX=101 .PSS=100 .FMC=100 .ABL=100 .RCD=100"},
    {"a main file just under half an odd size", Gen2002, ".FLT=50 " + Others, AsksAgain,
     "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n", 1ull << 40, true, false, 0,
     ".FLT=101 " + Others},
    {"a volume that does not answer", Gen2002, Whole2002, Deletes,
     "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n", 0, false},
    // Without an answer the room rule is left out: a cut at half or more
    // cannot be told from a smaller flight.
    {"a companion cut at three quarters, a volume that does not answer", Gen2002,
     ".FLT=100 .WX=75 .PSS=100 .FMC=100 .ABL=100 .RCD=100", Deletes,
     "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n", 0, false},
    {"a companion under half, a volume that does not answer", Gen2002,
     ".FLT=100 .WX=40 .PSS=100 .FMC=100 .ABL=100 .RCD=100", AsksAgain,
     "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n", 0, false},
    {"a folder that does not answer", Gen2002, Whole2002, AsksAgain,
     "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n", 1ull << 40, true, true},
    // The newest is listed first.
    {"the newest's listing finds it all, then fails", Gen2002, Whole2002, AsksAgain,
     "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n", 1ull << 40, true, false, 1},
    {"both listings find it all, then fail", Gen2002, Whole2002, AsksAgain,
     "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n", 1ull << 40, true, false, 2},
    {"newest named out of the folder", Gen2002, "", AsksFreshInNewest,
     "Files=3\n[Files]\nNext=2\n1=..\\x\n2=Tue 101010\n"},
    // FindFirstFile would take these as patterns and find other files.
    {"newest named with a wildcard", Gen2002, "", AsksFreshInNewest,
     "Files=3\n[Files]\nNext=2\n1=Sun*\n2=Tue 101010\n"},
    {"newest named with a DOS wildcard", Gen2002, "", AsksFreshInNewest,
     "Files=3\n[Files]\nNext=2\n1=Sun 01010<\n2=Tue 101010\n"},
    {"newest named with a control character", Gen2002, "", AsksFreshInNewest,
     "Files=3\n[Files]\nNext=2\n1=Sun\x01\n2=Tue 101010\n"},
    {"newest's name held by another slot", Gen2002, Whole2002, AsksFreshInNewest,
     "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n3=SUN 010101\n"},
    {"newest's main file read-only", Gen2002, "", AsksFreshInNewest},
};
INSTANTIATE_TEST_SUITE_P(RotatingSaveTest, TheOldestGoesOnlyWhenTheNewestIsWhole,
                         testing::ValuesIn(TheOldestGoesOnlyWhenTheNewestIsWholeCases),
                         NameOfCase());

// The newest save is the nearest named slot before the cursor, going back
// round the slots in use: a slot cleared by hand, or one not yet used after
// "Files" was raised, does not hide it; asked again there, "Next" moves to
// just past it, so that the slot before "Next" is the save asked last.
struct TheNewestIsTheNearestNamedSlotBeforeTheCursorCase : NamedCase {
    const char* File;    // the cursor is at slot 3
    const char* Newest;  // not on disk, so asked again; null: none
    const char* Next;    // after the save
};

using TheNewestIsTheNearestNamedSlotBeforeTheCursor =
    RotatingSaveCases<TheNewestIsTheNearestNamedSlotBeforeTheCursorCase>;

TEST_P(TheNewestIsTheNearestNamedSlotBeforeTheCursor, Case)
{
    const TheNewestIsTheNearestNamedSlotBeforeTheCursorCase& c = GetParam();
    StartWith(Gen2002, std::string("[User]\n") + c.File);
    OnDisk(Folder2002, "Tue 101010", Gen2002);
    RotatingSave();
    EXPECT_TRUE(Fake.Removed.empty());
    ASSERT_EQ(1u, HostCalls("save").size());
    EXPECT_EQ(std::string("Varnholt ") + (c.Newest ? c.Newest : "Mon 143005"),
              HostCalls("save")[0].Title);
    EXPECT_EQ(c.Next, ProfileValue(ConfigFile, "Files", "Next"));
    DeinitModule();
}

const TheNewestIsTheNearestNamedSlotBeforeTheCursorCase
    TheNewestIsTheNearestNamedSlotBeforeTheCursorCases[] = {
        {"the slot before", "Files=5\n[Files]\nNext=3\n2=Sun 000002\n3=Tue 101010\n", "Sun 000002",
         "3"},
        {"two slots back", "Files=5\n[Files]\nNext=3\n1=Sun 000001\n3=Tue 101010\n", "Sun 000001",
         "2"},
        {"round past the first slot", "Files=5\n[Files]\nNext=3\n3=Tue 101010\n5=Sun 000005\n",
         "Sun 000005", "1"},
        // None named but the cursor's slot: its save is the newest, whole,
        // and the save goes into the slot after it.
        {"beyond the slots in use is no slot",
         "Files=3\n[Files]\nNext=3\n3=Tue 101010\n5=Sun 000005\n", nullptr, "2"},
        {"none named", "Files=5\n[Files]\nNext=3\n3=Tue 101010\n", nullptr, "5"},
};
INSTANTIATE_TEST_SUITE_P(RotatingSaveTest, TheNewestIsTheNearestNamedSlotBeforeTheCursor,
                         testing::ValuesIn(TheNewestIsTheNearestNamedSlotBeforeTheCursorCases),
                         NameOfCase());

// A file of the new save's name was on disk already when the module asked
// (an older save, after the clock went back, or the save asked again in
// place): the save counts as written at the next save only when its main
// file changed since, in size or in time. After a restart the module does
// not know what was there, and the other rules hold alone.
enum Change { Nothing, SizeOnly, TimeOnly, Both };
struct AFileThereBeforeTheAskCountsOnlyOnceChangedCase : NamedCase {
    Change HostChanges;
    bool Restart;  // between the ask and the next save
    bool Waits;
};

using AFileThereBeforeTheAskCountsOnlyOnceChanged =
    RotatingSaveCases<AFileThereBeforeTheAskCountsOnlyOnceChangedCase>;

TEST_P(AFileThereBeforeTheAskCountsOnlyOnceChanged, Case)
{
    const AFileThereBeforeTheAskCountsOnlyOnceChangedCase& c = GetParam();
    static Change changes;
    static std::string file;
    file = Lower(Folder2002 + "Varnholt Mon 143005.FLT");
    StartWith(Gen2002, "[User]\nFiles=3\n[Files]\nNext=1\n1=Old\n2=Sun 000000\n3=Sun 010101\n");
    OnDisk(Folder2002, "Old", Gen2002);
    OnDisk(Folder2002, "Sun 000000", Gen2002);
    OnDisk(Folder2002, "Sun 010101", Gen2002);
    OnDisk(Folder2002, "Mon 143005", Gen2002);
    changes = c.HostChanges;
    Host.DuringSave = [] {
        FakeFileFacts& facts = Fake.DiskFacts[file];
        if (changes == SizeOnly || changes == Both) facts.Size++;
        if (changes == TimeOnly || changes == Both) facts.Written++;
    };
    RotatingSave();  // deletes Old, asks Mon 143005 in slot 1
    ASSERT_EQ(FilesOf(Folder2002, "Old", Gen2002), Fake.Removed);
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
    EXPECT_EQ(c.Waits ? std::vector<std::string>{} : FilesOf(Folder2002, "Sun 000000", Gen2002),
              Fake.Removed);
    EXPECT_EQ("Mon 143005", ProfileValue(ConfigFile, "Files", "1"));
    EXPECT_EQ(c.Waits ? "Sun 000000" : "Mon 143006", ProfileValue(ConfigFile, "Files", "2"));
    EXPECT_EQ(c.Waits ? "2" : "3", ProfileValue(ConfigFile, "Files", "Next"));
    EXPECT_EQ(c.Waits ? "Varnholt Mon 143005" : "Varnholt Mon 143006",
              HostCalls("save").back().Title);
    DeinitModule();
}

const AFileThereBeforeTheAskCountsOnlyOnceChangedCase
    AFileThereBeforeTheAskCountsOnlyOnceChangedCases[] = {
        {"unchanged", Nothing, false, true},
        {"changed only in size", SizeOnly, false, false},
        {"changed only in time", TimeOnly, false, false},
        {"written anew", Both, false, false},
        {"unchanged, but the module restarted", Nothing, true, false},
};
INSTANTIATE_TEST_SUITE_P(RotatingSaveTest, AFileThereBeforeTheAskCountsOnlyOnceChanged,
                         testing::ValuesIn(AFileThereBeforeTheAskCountsOnlyOnceChangedCases),
                         NameOfCase());

// A newest save short of the oldest counts all the same once the host has
// written it twice running alike: the same files as just before the ask,
// none empty, the main file of the size it had then; and the saves of that
// shape after it count too, though the older saves are bigger. A pilot who
// loads a smaller flight, or whose host stops writing a companion, costs the
// rotation one interval; a save cut short anew each time holds it.
struct AShortSaveWrittenTwiceAlikeCountsCase : NamedCase {
    uint64_t MainSizes[5];  // of the five saves the host writes
    bool Companions;
    const char* Asked[5];  // the names of the five saves
};

using AShortSaveWrittenTwiceAlikeCounts = RotatingSaveCases<AShortSaveWrittenTwiceAlikeCountsCase>;

TEST_P(AShortSaveWrittenTwiceAlikeCounts, Case)
{
    const AShortSaveWrittenTwiceAlikeCountsCase& c = GetParam();
    StartWith(Gen2002,
              "[User]\nFiles=4\n[Files]\nNext=1\n1=Old\n2=Older\n3=Oldest\n4=Sun 010101\n");
    for (const char* name : {"Old", "Older", "Oldest", "Sun 010101"}) {
        OnDisk(Folder2002, name, Gen2002);
    }
    Host.FlightFolder = Folder2002;
    Host.WritesCompanions = c.Companions;
    for (int i = 0; i < 5; i++) {
        Host.MainSize = c.MainSizes[i];
        Fake.Time.Second = static_cast<uint16_t>(10 + i);
        RotatingSave();
    }
    auto saves = HostCalls("save");
    ASSERT_EQ(5u, saves.size());
    for (int i = 0; i < 5; i++) EXPECT_EQ(std::string("Varnholt ") + c.Asked[i], saves[i].Title);
    DeinitModule();
}

// The flight's shape taken from a smaller flight holds only while the
// flight stays so: after a full-size save it is forgotten, and a smaller
// flight loaded again is asked again once, as the first time, rather than
// taken at once for the shape of before.
TEST_F(RotatingSaveTest, AShapeIsForgottenAfterAFullSizeSave)
{
    StartWith(Gen2002,
              "[User]\nFiles=4\n[Files]\nNext=1\n1=Old\n2=Older\n3=Oldest\n4=Sun 010101\n");
    for (const char* name : {"Old", "Older", "Oldest", "Sun 010101"}) {
        OnDisk(Folder2002, name, Gen2002);
    }
    Host.FlightFolder = Folder2002;
    const uint64_t sizes[] = {40, 40, 40, 100, 100, 100, 100, 100, 40, 40, 40};
    for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; i++) {
        Host.MainSize = sizes[i];
        Fake.Time.Second = static_cast<uint16_t>(10 + i);
        RotatingSave();
    }
    std::vector<std::string> titles;
    for (const auto& save : HostCalls("save")) titles.push_back(save.Title.substr(9));
    const std::vector<std::string> expected = {
        "Mon 143010", "Mon 143010", "Mon 143012",  // short: asked again once
        "Mon 143013", "Mon 143014", "Mon 143015", "Mon 143016", "Mon 143017",  // full
        "Mon 143018", "Mon 143018", "Mon 143020",  // short again: asked again once
    };
    EXPECT_EQ(expected, titles);
    DeinitModule();
}

const AShortSaveWrittenTwiceAlikeCountsCase AShortSaveWrittenTwiceAlikeCountsCases[] = {
    {"a smaller flight",
     {40, 40, 40, 40, 40},
     true,
     {"Mon 143010", "Mon 143010", "Mon 143012", "Mon 143013", "Mon 143014"}},
    {"a companion no longer written",
     {100, 100, 100, 100, 100},
     false,
     {"Mon 143010", "Mon 143010", "Mon 143012", "Mon 143013", "Mon 143014"}},
    {"cut shorter each time",
     {40, 30, 20, 15, 10},
     true,
     {"Mon 143010", "Mon 143010", "Mon 143010", "Mon 143010", "Mon 143010"}},
    {"a smaller flight, then one cut short of it",
     {40, 40, 40, 19, 19},
     true,
     {"Mon 143010", "Mon 143010", "Mon 143012", "Mon 143013", "Mon 143013"}},
    {"a whole save",
     {100, 100, 100, 100, 100},
     true,
     {"Mon 143010", "Mon 143011", "Mon 143012", "Mon 143013", "Mon 143014"}},
};
INSTANTIATE_TEST_SUITE_P(RotatingSaveTest, AShortSaveWrittenTwiceAlikeCounts,
                         testing::ValuesIn(AShortSaveWrittenTwiceAlikeCountsCases), NameOfCase());

// With one slot there is no newer save to keep: its only save is replaced at
// every save, also while the host's saves fail.
TEST_F(RotatingSaveTest, OneSlotIsReplacedWhileItsSaveIsOnDisk)
{
    StartWith(Gen2002, "[User]\nFiles=1\n[Files]\n1=Sun 010101\n");
    OnDisk("C:\\Sim\\FLIGHTS\\MYFLTS\\", "Sun 010101", Gen2002);
    RotatingSave();
    EXPECT_EQ(FilesOf("C:\\Sim\\FLIGHTS\\MYFLTS\\", "Sun 010101", Gen2002), Fake.Removed);
    // The host wrote only the main file of Mon 143005, and empty.
    WriteFakeFile(Folder2002 + "Varnholt Mon 143005.FLT", 0);
    Fake.Removed.clear();
    Fake.Time.Second = 6;
    RotatingSave();
    EXPECT_EQ(std::vector<std::string>{Folder2002 + "Varnholt Mon 143005.FLT"}, Fake.Removed);
    EXPECT_EQ("Mon 143006", ProfileValue(ConfigFile, "Files", "1"));
    EXPECT_EQ("1", ProfileValue(ConfigFile, "Files", "Next"));
    EXPECT_EQ(2u, HostCalls("save").size());
    DeinitModule();
}

// A host whose saves stop writing, or leave empty files as a full disk does:
// of the saves on disk then, only the one whose turn came with the first
// failed save goes. While the saves fail the host is asked again in the
// newest slot under the name of the first failed save, so "Files" names the
// saves kept and the one asked last; once the host writes again it writes
// over what it left there, and the folder ends with exactly the saves that
// "Files" names.
struct SavesThatWriteNothingCostAtMostOneGoodSaveCase : NamedCase {
    uint32_t Files;
    bool Empty;
};

using SavesThatWriteNothingCostAtMostOneGoodSave =
    RotatingSaveCases<SavesThatWriteNothingCostAtMostOneGoodSaveCase>;

TEST_P(SavesThatWriteNothingCostAtMostOneGoodSave, Case)
{
    const SavesThatWriteNothingCostAtMostOneGoodSaveCase& c = GetParam();
    const uint32_t files = c.Files;
    const bool empty = c.Empty;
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
    for (int s = 0; s < good; s++) EXPECT_EQ(s != 0, onDisk(s)) << s;
    EXPECT_EQ(name(good), ProfileValue(ConfigFile, "Files", "1"));
    for (int s = good + 1; s < second; s++) {
        EXPECT_EQ("Varnholt " + name(good), Host.Calls[Host.Calls.size() - second + s].Title);
    }
    for (int s = 1; s < good; s++) {
        EXPECT_EQ(name(s), ProfileValue(ConfigFile, "Files", std::to_string(s + 1)));
    }
    EXPECT_EQ("2", ProfileValue(ConfigFile, "Files", "Next"));
    for (int i = 0; i < good + 1; i++) save(true);
    std::set<std::string> expected;
    for (uint32_t slot = 1; slot <= files; slot++) {
        std::string named = ProfileValue(ConfigFile, "Files", std::to_string(slot));
        for (const std::string& path : FilesOf(folder, named, Gen2002))
            expected.insert(Lower(path));
    }
    EXPECT_EQ(expected, Fake.Disk);
    DeinitModule();
}

const SavesThatWriteNothingCostAtMostOneGoodSaveCase
    SavesThatWriteNothingCostAtMostOneGoodSaveCases[] = {{"Files 2", 2, false},
                                                         {"Files 2, empty files", 2, true},
                                                         {"Files 3", 3, false},
                                                         {"Files 3, empty files", 3, true}};
INSTANTIATE_TEST_SUITE_P(RotatingSaveTest, SavesThatWriteNothingCostAtMostOneGoodSave,
                         testing::ValuesIn(SavesThatWriteNothingCostAtMostOneGoodSaveCases),
                         NameOfCase());

// The fixed-name save is never deleted by the rotation, even when a slot in
// the settings file names it, compared as the file system does.
struct TheFixedNameSaveIsNeverDeletedCase : NamedCase {
    const char* AlsoSave;
    const char* Slot;
    bool Deleted;
};

using TheFixedNameSaveIsNeverDeleted = RotatingSaveCases<TheFixedNameSaveIsNeverDeletedCase>;

TEST_P(TheFixedNameSaveIsNeverDeleted, Case)
{
    const TheFixedNameSaveIsNeverDeletedCase& c = GetParam();
    const std::string folder = "C:\\Sim\\FLIGHTS\\MYFLTS\\";
    StartWith(Gen2002, std::string("[User]\nFiles=2\nAlsoSave=") + c.AlsoSave +
                           "\n[Files]\n1=" + c.Slot + "\n2=Sun 010101\n");
    OnDisk(folder, "Sun 010101", Gen2002);
    OnDisk(folder, c.Slot, Gen2002);
    RotatingSave();
    EXPECT_EQ(c.Deleted ? FilesOf(folder, c.Slot, Gen2002) : std::vector<std::string>{},
              Fake.Removed);
    EXPECT_EQ("Mon 143005", ProfileValue(ConfigFile, "Files", "1"));
    EXPECT_EQ(1u, HostCalls("save").size());
    DeinitModule();
}

const TheFixedNameSaveIsNeverDeletedCase TheFixedNameSaveIsNeverDeletedCases[] = {
    {"the title", "Varnholt Mine", "Mine", false},
    {"the title in another case", "varnholt MINE", "Mine", false},
    {"the title made safe", "Varnholt Mine:", "Mine_", false},  // saved as "Varnholt Mine_"
    {"another name", "Varnholt Mine", "Mine2", true},
    {"without the prefix", "Mine", "Mine", true},
    {"capitals of code page 1252", "Varnholt \xC9t\xE9", "\xE9t\xE9", false},  // Été, été
    {"a letter without a capital as itself",
     "Varnholt Stra\xDF"
     "e",
     "STRA\xDF"
     "E",
     false},
    {"a letter without a capital is no other",
     "Varnholt Stra\xDF"
     "e",
     "STRASSE", true},  // ß has no capital of its own
};
INSTANTIATE_TEST_SUITE_P(RotatingSaveTest, TheFixedNameSaveIsNeverDeleted,
                         testing::ValuesIn(TheFixedNameSaveIsNeverDeletedCases), NameOfCase());

// A slot name cut to fit its slot would name another flight: nothing is
// deleted for it, the slot gets its new name and the save goes on.
struct ASlotNameTooLongForItsSlotDeletesNothingCase : NamedCase {
    size_t Length;
};

using ASlotNameTooLongForItsSlotDeletesNothing =
    RotatingSaveCases<ASlotNameTooLongForItsSlotDeletesNothingCase>;

TEST_P(ASlotNameTooLongForItsSlotDeletesNothing, Case)
{
    const ASlotNameTooLongForItsSlotDeletesNothingCase& c = GetParam();
    const std::string folder = "C:\\Sim\\FLIGHTS\\MYFLTS\\";
    const size_t length = c.Length;
    StartWith(Gen2002,
              "[User]\nFiles=2\n[Files]\n1=" + std::string(length, 'n') + "\n2=Sun 010101\n");
    OnDisk(folder, "Sun 010101", Gen2002);
    OnDisk(folder, std::string(31, 'n'), Gen2002);
    RotatingSave();
    EXPECT_EQ(
        length <= 31 ? FilesOf(folder, std::string(31, 'n'), Gen2002) : std::vector<std::string>{},
        Fake.Removed);
    EXPECT_EQ("Mon 143005", ProfileValue(ConfigFile, "Files", "1"));
    EXPECT_EQ(1u, HostCalls("save").size());
    DeinitModule();
}

const ASlotNameTooLongForItsSlotDeletesNothingCase ASlotNameTooLongForItsSlotDeletesNothingCases[] =
    {{"31 characters", 31}, {"32 characters", 32}, {"33 characters", 33}};
INSTANTIATE_TEST_SUITE_P(RotatingSaveTest, ASlotNameTooLongForItsSlotDeletesNothing,
                         testing::ValuesIn(ASlotNameTooLongForItsSlotDeletesNothingCases),
                         NameOfCase());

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
    EXPECT_STREQ(RotatingDescription, saves[0].DescriptionPointer);
    DeinitModule();
}

// A fresh name that a slot in use holds, or whose title is the fixed-name
// save's, compared as the file system compares names, moves on a second at
// a time, carrying into minutes, hours and the day, until none holds it: the
// host is never asked to write over a save the module still keeps (the
// clock went back, daylight saving ended, or a week came round).
struct AFreshNameInUseMovesOnBySecondsCase : NamedCase {
    uint16_t Day, Hour, Minute, Second;  // the local time
    const char* Slots;                   // slots 1 and 2; the cursor is at 3
    const char* AlsoSave;
    const char* Asked;
};

using AFreshNameInUseMovesOnBySeconds = RotatingSaveCases<AFreshNameInUseMovesOnBySecondsCase>;

TEST_P(AFreshNameInUseMovesOnBySeconds, Case)
{
    const AFreshNameInUseMovesOnBySecondsCase& c = GetParam();
    StartWith(Gen2002, std::string("[User]\nFiles=3\nAlsoSave=") + c.AlsoSave +
                           "\n[Files]\nNext=3\n" + c.Slots);
    Fake.Time.DayOfWeek = c.Day;
    Fake.Time.Hour = c.Hour;
    Fake.Time.Minute = c.Minute;
    Fake.Time.Second = c.Second;
    // The newest, slot 2, is whole, so the save goes into the cursor's slot.
    OnDisk(Folder2002, ProfileValue(ConfigFile, "Files", "2"), Gen2002);
    RotatingSave();
    EXPECT_EQ(c.Asked, ProfileValue(ConfigFile, "Files", "3"));
    ASSERT_EQ(1u, HostCalls("save").size());
    EXPECT_EQ(std::string("Varnholt ") + c.Asked, HostCalls("save")[0].Title);
    DeinitModule();
}

const AFreshNameInUseMovesOnBySecondsCase AFreshNameInUseMovesOnBySecondsCases[] = {
    {"free", 1, 14, 30, 5, "1=Mon 143004\n2=Mon 143006\n", "", "Mon 143005"},
    {"held by a slot", 1, 14, 30, 5, "1=Mon 143005\n2=Sun 000000\n", "", "Mon 143006"},
    {"held in another case", 1, 14, 30, 5, "1=MON 143005\n2=Sun 000000\n", "", "Mon 143006"},
    {"two in a row held", 1, 14, 30, 5, "1=Mon 143006\n2=Mon 143005\n", "", "Mon 143007"},
    {"across a minute", 1, 14, 30, 59, "1=Mon 143059\n2=Sun 000000\n", "", "Mon 143100"},
    {"across an hour", 1, 14, 59, 59, "1=Mon 145959\n2=Sun 000000\n", "", "Mon 150000"},
    {"across a day", 6, 23, 59, 59, "1=Sat 235959\n2=Sun 000000\n", "", "Sun 000001"},
    {"the fixed-name save's title", 1, 14, 30, 5, "1=Sun 000000\n2=Sun 000001\n",
     "varnholt mon 143005", "Mon 143006"},
    {"the fixed-name save's title once made safe", 1, 14, 30, 5, "1=Sun 000000\n2=Sun 000001\n",
     "Varnholt Mon 143005", "Mon 143006"},
    {"a slot beyond the slots in use holds nothing", 1, 14, 30, 5,
     "1=Sun 000000\n2=Sun 000001\n4=Mon 143005\n", "", "Mon 143005"},
};
INSTANTIATE_TEST_SUITE_P(RotatingSaveTest, AFreshNameInUseMovesOnBySeconds,
                         testing::ValuesIn(AFreshNameInUseMovesOnBySecondsCases), NameOfCase());

// The hundred slot names, the cursor's own among them, and the fixed-name
// title hold the hundred and one seconds ahead, the most a fresh name can
// meet: the name moves on past them all, and stays a day-and-time name.
TEST_F(RotatingSaveTest, AHundredNamesInUseAreAllPassed)
{
    std::string file = "[User]\nFiles=100\nAlsoSave=Varnholt Mon 143145\n[Files]\nNext=100\n";
    for (int i = 0; i < 100; i++) {
        char line[32];
        snprintf(line, sizeof line, "%d=Mon 14%02d%02d\n", i + 1, 30 + (5 + i) / 60, (5 + i) % 60);
        file += line;
    }
    StartWith(Gen2002, file);
    OnDisk(Folder2002, "Mon 143143", Gen2002);  // the newest, slot 99
    RotatingSave();
    EXPECT_EQ("Mon 143146", ProfileValue(ConfigFile, "Files", "100"));
    EXPECT_EQ("Varnholt Mon 143146", HostCalls("save")[0].Title);
    DeinitModule();
}

// The oldest save's file stays on disk after its deletion: held open by
// another program, its slot keeps its name and the newest is asked again in
// place, so the deletion is tried again at the next save (a held main file
// keeps the whole save, as nothing after it is deleted); made read-only by
// the pilot (to keep it, or restored from a disc), the pilot keeps the whole
// save, none of it is deleted, and the rotation goes on.
struct AnOldestThatStaysIsTriedAgainUnlessThePilotKeepsItCase : NamedCase {
    const char* File;  // of the oldest
    bool ReadOnly;     // else held open
    const char* Slots;
};

using AnOldestThatStaysIsTriedAgainUnlessThePilotKeepsIt =
    RotatingSaveCases<AnOldestThatStaysIsTriedAgainUnlessThePilotKeepsItCase>;

TEST_P(AnOldestThatStaysIsTriedAgainUnlessThePilotKeepsIt, Case)
{
    const AnOldestThatStaysIsTriedAgainUnlessThePilotKeepsItCase& c = GetParam();
    StartWith(Gen2002, std::string("[User]\n") + c.Slots);
    const bool oneSlot = Settings.FileCount == 1;
    const std::string oldestKey = oneSlot ? "1" : "2";
    OnDisk(Folder2002, "Sun 010101", Gen2002);
    OnDisk(Folder2002, "Tue 101010", Gen2002);
    FakeFileFacts& facts = Fake.DiskFacts[Lower(Folder2002 + "Varnholt Tue 101010" + c.File)];
    (c.ReadOnly ? facts.ReadOnly : facts.HeldOpen) = true;
    Host.FlightFolder = Folder2002;
    RotatingSave();
    auto saves = HostCalls("save");
    ASSERT_EQ(1u, saves.size());
    if (c.ReadOnly) {
        EXPECT_TRUE(Fake.Removed.empty());
        EXPECT_EQ("Varnholt Mon 143005", saves[0].Title);
        EXPECT_EQ("Mon 143005", ProfileValue(ConfigFile, "Files", oldestKey));
        EXPECT_EQ("3", ProfileValue(ConfigFile, "Files", "Next"));
        for (const std::string& path : FilesOf(Folder2002, "Tue 101010", Gen2002)) {
            EXPECT_EQ(1u, Fake.Disk.count(Lower(path))) << path;
        }
        DeinitModule();
        return;
    }
    // The main file goes first: held, the rest stays, and the oldest
    // stays whole.
    const std::vector<std::string> all = FilesOf(Folder2002, "Tue 101010", Gen2002);
    EXPECT_EQ(std::string(c.File) == ".FLT" ? std::vector<std::string>{all[0]} : all, Fake.Removed);
    EXPECT_EQ("Tue 101010", ProfileValue(ConfigFile, "Files", oldestKey));
    EXPECT_EQ(oneSlot ? "Varnholt Tue 101010" : "Varnholt Sun 010101", saves[0].Title);
    EXPECT_EQ(oneSlot ? "1" : "2", ProfileValue(ConfigFile, "Files", "Next"));
    // The program lets go: the next save deletes what stayed, and the
    // rotation goes on.
    facts.HeldOpen = false;
    Fake.Removed.clear();
    Fake.Time.Second = 6;
    RotatingSave();
    const std::string held = Folder2002 + "Varnholt Tue 101010" + c.File;
    EXPECT_NE(Fake.Removed.end(), std::find(Fake.Removed.begin(), Fake.Removed.end(), held));
    EXPECT_EQ(0u, Fake.Disk.count(Lower(held)));
    EXPECT_EQ("Mon 143006", ProfileValue(ConfigFile, "Files", oldestKey));
    EXPECT_EQ(oneSlot ? "1" : "3", ProfileValue(ConfigFile, "Files", "Next"));
    DeinitModule();
}

const AnOldestThatStaysIsTriedAgainUnlessThePilotKeepsItCase
    AnOldestThatStaysIsTriedAgainUnlessThePilotKeepsItCases[] = {
        {"main file held open", ".FLT", false,
         "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n"},
        {"a companion held open", ".WX", false,
         "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n"},
        {"held open, with one slot", ".FLT", false, "Files=1\n[Files]\n1=Tue 101010\n"},
        {"main file read-only", ".FLT", true,
         "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n"},
        {"a companion read-only", ".RCD", true,
         "Files=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n"},
};
INSTANTIATE_TEST_SUITE_P(RotatingSaveTest, AnOldestThatStaysIsTriedAgainUnlessThePilotKeepsIt,
                         testing::ValuesIn(AnOldestThatStaysIsTriedAgainUnlessThePilotKeepsItCases),
                         NameOfCase());

// Each file of the oldest that does not go is read for Windows' reason. The
// pilot's rights protect it (access denied): the save is the pilot's, the
// slot takes the new save and the rotation goes on; a refused main file
// leaves every companion, a refused companion is left while the others go.
// Another program holds it (a sharing violation): the slot keeps its name
// and the newest is asked again in place; a held main file leaves the
// companions, a held companion the others still go. A file already gone
// (not found) is gone.
struct ADeletionIsReadForItsReasonCase : NamedCase {
    const char* Refused;            // the pilot's rights protect it; "" none
    const char* Held;               // another program holds it open; "" none
    const char* Gone;               // removed by someone else after the listing; "" none
    std::vector<std::string> Left;  // of the oldest's files, in the order of FilesOf
    bool SlotFreed;
};

using ADeletionIsReadForItsReason = RotatingSaveCases<ADeletionIsReadForItsReasonCase>;

TEST_P(ADeletionIsReadForItsReason, Case)
{
    const ADeletionIsReadForItsReasonCase& c = GetParam();
    StartWith(Gen2002, "[User]\nFiles=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n");
    OnDisk(Folder2002, "Sun 010101", Gen2002);
    OnDisk(Folder2002, "Tue 101010", Gen2002);
    const std::string oldest = Folder2002 + "Varnholt Tue 101010";
    if (*c.Refused != 0) Fake.DiskFacts[Lower(oldest + c.Refused)].Protected = true;
    if (*c.Held != 0) Fake.DiskFacts[Lower(oldest + c.Held)].HeldOpen = true;
    if (*c.Gone != 0) Fake.DiskFacts[Lower(oldest + c.Gone)].GoneBeforeDeletion = true;
    RotatingSave();
    std::vector<std::string> left;
    for (const std::string& path : FilesOf(Folder2002, "Tue 101010", Gen2002)) {
        if (Fake.Disk.count(Lower(path)) != 0) left.push_back(path.substr(oldest.size()));
    }
    EXPECT_EQ(c.Left, left);
    EXPECT_EQ(oldest + ".FLT", Fake.Removed.at(0)) << "the main file first";
    EXPECT_EQ(c.SlotFreed ? "Mon 143005" : "Tue 101010", ProfileValue(ConfigFile, "Files", "2"));
    EXPECT_EQ(c.SlotFreed ? "3" : "2", ProfileValue(ConfigFile, "Files", "Next"));
    EXPECT_EQ(c.SlotFreed ? "Varnholt Mon 143005" : "Varnholt Sun 010101",
              HostCalls("save").at(0).Title);
    DeinitModule();
}

const std::vector<std::string> AllSix = {".FLT", ".WX", ".PSS", ".FMC", ".ABL", ".RCD"};

const ADeletionIsReadForItsReasonCase ADeletionIsReadForItsReasonCases[] = {
    {"the main file refused", ".FLT", "", "", AllSix, true},
    {"a companion refused", ".PSS", "", "", {".PSS"}, true},
    {"the main file held", "", ".FLT", "", AllSix, false},
    {"a companion held", "", ".WX", "", {".WX"}, false},
    {"a companion refused, another held", ".PSS", ".WX", "", {".WX", ".PSS"}, false},
    {"the main file gone already", "", "", ".FLT", {}, true},
    {"a companion gone already", "", "", ".ABL", {}, true},
};
INSTANTIATE_TEST_SUITE_P(RotatingSaveTest, ADeletionIsReadForItsReason,
                         testing::ValuesIn(ADeletionIsReadForItsReasonCases), NameOfCase());

// A refusal that clears costs one save: once the other program lets go, the
// next save deletes every file that stayed, and a file the pilot's rights
// protect is left for good while the rotation goes on past it.
TEST_F(RotatingSaveTest, AHoldThatClearsCostsOneSave)
{
    StartWith(Gen2002, "[User]\nFiles=3\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n");
    OnDisk(Folder2002, "Sun 010101", Gen2002);
    OnDisk(Folder2002, "Tue 101010", Gen2002);
    const std::string oldest = Lower(Folder2002 + "Varnholt Tue 101010");
    Fake.DiskFacts[oldest + ".wx"].HeldOpen = true;
    Fake.DiskFacts[oldest + ".pss"].HeldOpen = true;
    Fake.DiskFacts[oldest + ".rcd"].Protected = true;
    Host.FlightFolder = Folder2002;
    RotatingSave();
    EXPECT_EQ("Tue 101010", ProfileValue(ConfigFile, "Files", "2"));
    Fake.DiskFacts[oldest + ".wx"].HeldOpen = false;
    Fake.DiskFacts[oldest + ".pss"].HeldOpen = false;
    Fake.Time.Second = 6;
    RotatingSave();
    EXPECT_EQ("Mon 143006", ProfileValue(ConfigFile, "Files", "2"));
    EXPECT_EQ("3", ProfileValue(ConfigFile, "Files", "Next"));
    EXPECT_EQ(0u, Fake.Disk.count(oldest + ".wx"));
    EXPECT_EQ(0u, Fake.Disk.count(oldest + ".pss"));
    EXPECT_EQ(1u, Fake.Disk.count(oldest + ".rcd"));
    DeinitModule();
}

// The host's process killed inside a fresh save, at each point of it, after
// the oldest went: "Next" is written before the ask, so when the host starts
// again the save asked is the newest. Whole, it is kept and the rotation goes
// on; written in part or not at all, it is asked again in place, and nothing
// of it is left outside the rotation. Killed before "Next" was written, the
// slot names a save never asked: it has no file, and takes a fresh one.
// "Files" 3, the rotation full: slot 3 holds the oldest.
struct AKilledHostLosesNoSaveCase : NamedCase {
    const char* Next;     // as the kill left it; slot 2 names "Mon 143005"
    std::string Written;  // of "Mon 143005", as WriteSave takes them
    const char* Asked;    // at the first save after the start
    const char* NextAfter;
};

using AKilledHostLosesNoSave = RotatingSaveCases<AKilledHostLosesNoSaveCase>;

TEST_P(AKilledHostLosesNoSave, Case)
{
    const AKilledHostLosesNoSaveCase& c = GetParam();
    StartWith(Gen2002, std::string("[User]\nFiles=3\n[Files]\nNext=") + c.Next +
                           "\n1=Sun 010101\n2=Mon 143005\n3=Sat 000000\n");
    OnDisk(Folder2002, "Sat 000000", Gen2002);
    OnDisk(Folder2002, "Sun 010101", Gen2002);
    WriteSave(Folder2002, "Varnholt Mon 143005", c.Written);
    Host.FlightFolder = Folder2002;
    Fake.Time.Second = 6;
    RotatingSave();
    EXPECT_EQ(c.Asked, HostCalls("save").at(0).Title);
    EXPECT_EQ(c.NextAfter, ProfileValue(ConfigFile, "Files", "Next"));
    const bool asksAgain = std::string(c.Asked) == "Varnholt Mon 143005";
    EXPECT_EQ(asksAgain || *c.Next == '2', Fake.Removed.empty());
    // The saves after it go on, and the save asked before the kill is not
    // the oldest until two more have come.
    Fake.Time.Second = 7;
    RotatingSave();
    for (const std::string& removed : Fake.Removed) {
        EXPECT_EQ(std::string::npos, removed.find("Mon 143005")) << removed;
    }
    DeinitModule();
}

const AKilledHostLosesNoSaveCase AKilledHostLosesNoSaveCases[] = {
    {"before \"Next\" was written", "2", "", "Varnholt Mon 143006", "3"},
    {"before the host wrote anything", "3", "", "Varnholt Mon 143005", "3"},
    {"after the main file", "3", ".FLT=100", "Varnholt Mon 143005", "3"},
    {"after some companions", "3", ".FLT=100 .WX=100 .PSS=100", "Varnholt Mon 143005", "3"},
    {"after every file", "3", Whole2002, "Varnholt Mon 143006", "1"},
};
INSTANTIATE_TEST_SUITE_P(RotatingSaveTest, AKilledHostLosesNoSave,
                         testing::ValuesIn(AKilledHostLosesNoSaveCases), NameOfCase());

// A save of a Varnholt name restored from a disc is read-only. When a fresh
// name is that save's, the host cannot write over it: the newest is then not
// asked for again under that name but takes a fresh one, the pilot's save
// stays, and the rotation goes on.
TEST_F(RotatingSaveTest, AReadOnlyNewestDoesNotStopTheRotation)
{
    StartWith(Gen2002, "[User]\nFiles=3\n[Files]\nNext=3\n1=Sun 000000\n2=Sun 010101\n");
    OnDisk(Folder2002, "Sun 000000", Gen2002);
    OnDisk(Folder2002, "Sun 010101", Gen2002);
    OnDisk(Folder2002, "Mon 143005", Gen2002);
    const std::vector<std::string> restored = FilesOf(Folder2002, "Mon 143005", Gen2002);
    for (const std::string& path : restored) Fake.DiskFacts[Lower(path)].ReadOnly = true;
    RotatingSave();  // into slot 3, as Mon 143005; the host cannot write there
    EXPECT_EQ("Mon 143005", ProfileValue(ConfigFile, "Files", "3"));
    Fake.Time.Second = 10;
    RotatingSave();  // unchanged since the ask, and read-only: a fresh name
    EXPECT_EQ("Mon 143010", ProfileValue(ConfigFile, "Files", "3"));
    EXPECT_EQ("1", ProfileValue(ConfigFile, "Files", "Next"));
    EXPECT_EQ("Varnholt Mon 143010", HostCalls("save").back().Title);
    Host.FlightFolder = Folder2002;
    RotatingSave();  // written again
    Fake.Time.Second = 20;
    RotatingSave();
    EXPECT_EQ("Mon 143020", ProfileValue(ConfigFile, "Files", "1"));
    EXPECT_EQ("2", ProfileValue(ConfigFile, "Files", "Next"));
    for (const std::string& path : restored) EXPECT_EQ(1u, Fake.Disk.count(Lower(path))) << path;
    DeinitModule();
}

// While saves fail from the start of a rotation (a fresh install, or after
// "Files" was raised), the check runs on every save, also into an empty
// slot: after each save, "[Files]" names only saves on disk and the one
// asked last, and the slot before "Next" is the one asked last.
struct WhileTheRotationFillsFilesNamesOnlySavesOnDiskCase : NamedCase {
    const char* File;
    std::vector<const char*> OnDisk;
};

using WhileTheRotationFillsFilesNamesOnlySavesOnDisk =
    RotatingSaveCases<WhileTheRotationFillsFilesNamesOnlySavesOnDiskCase>;

TEST_P(WhileTheRotationFillsFilesNamesOnlySavesOnDisk, Case)
{
    const WhileTheRotationFillsFilesNamesOnlySavesOnDiskCase& c = GetParam();
    StartWith(Gen2002, c.File);
    for (const char* name : c.OnDisk) OnDisk(Folder2002, name, Gen2002);
    for (int i = 0; i < 10; i++) {
        Fake.Time.Second = static_cast<uint16_t>(10 + i);
        RotatingSave();  // the host writes nothing
        const std::string asked = HostCalls("save").back().Title.substr(9);
        uint32_t named = 0;
        for (uint32_t slot = 1; slot <= 8; slot++) {
            std::string name = ProfileValue(ConfigFile, "Files", std::to_string(slot));
            if (name == "<absent>" || name.empty()) return;
            named++;
            EXPECT_TRUE(name == asked ||
                        Fake.Disk.count(Lower(Folder2002 + "Varnholt " + name + ".FLT")) != 0)
                << "save " << i << ": slot " << slot << " names " << name;
        }
        EXPECT_LE(named, c.OnDisk.size() + 1) << "save " << i;
        uint32_t next = std::stoul(ProfileValue(ConfigFile, "Files", "Next"));
        EXPECT_EQ(asked,
                  ProfileValue(ConfigFile, "Files", std::to_string(next == 1 ? 8 : next - 1)))
            << "save " << i;
    }
    DeinitModule();
}

const WhileTheRotationFillsFilesNamesOnlySavesOnDiskCase
    WhileTheRotationFillsFilesNamesOnlySavesOnDiskCases[] = {
        {"a fresh install", "[User]\nFiles=8\n", {}},
        {"Files raised from 3 to 8",
         "[User]\nFiles=8\n[Files]\nNext=3\n1=Sun 000001\n2=Sun 000002\n3=Sun 000003\n",
         {"Sun 000001", "Sun 000002", "Sun 000003"}},
};
INSTANTIATE_TEST_SUITE_P(RotatingSaveTest, WhileTheRotationFillsFilesNamesOnlySavesOnDisk,
                         testing::ValuesIn(WhileTheRotationFillsFilesNamesOnlySavesOnDiskCases),
                         NameOfCase());

// With "Files" 2 and the oldest's main file held open, the whole newest is
// asked again in place; the disk fills during that save and cuts it. The
// oldest lost nothing, since nothing after its held main file went: a whole
// save is still on disk.
TEST_F(RotatingSaveTest, AHeldOldestWithTwoSlotsKeepsAWholeSave)
{
    StartWith(Gen2002, "[User]\nFiles=2\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n");
    OnDisk(Folder2002, "Sun 010101", Gen2002);
    OnDisk(Folder2002, "Tue 101010", Gen2002);
    Fake.DiskFacts[Lower(Folder2002 + "Varnholt Tue 101010.FLT")].HeldOpen = true;
    Host.FlightFolder = Folder2002;
    Host.MainSize = 30;
    RotatingSave();
    EXPECT_EQ("Varnholt Sun 010101", HostCalls("save").back().Title);
    for (const std::string& path : FilesOf(Folder2002, "Tue 101010", Gen2002)) {
        EXPECT_EQ(1u, Fake.Disk.count(Lower(path))) << path;
    }
    DeinitModule();
}

// One save while the documents folder cannot be had, then saves as usual:
// no save is left in the flight folder that "[Files]" does not name.
TEST_F(RotatingSaveTest, AFolderMissingOnceLeavesNoSaveOutside)
{
    const std::string docs = "D:\\Docs\\Flight Simulator Files\\";
    StartWith(Gen2004, "[User]\nFiles=2\n[Files]\nNext=2\n1=Sun 010101\n2=Tue 101010\n");
    OnDisk(docs, "Sun 010101", Gen2004);
    OnDisk(docs, "Tue 101010", Gen2004);
    Host.FlightFolder = docs;
    Fake.DocumentsResult = static_cast<long>(0x80004005L);
    RotatingSave();
    Fake.DocumentsResult = 0;
    for (uint16_t second = 10; second < 50; second += 10) {
        Fake.Time.Second = second;
        RotatingSave();
    }
    std::set<std::string> named;
    for (const char* key : {"1", "2"}) {
        named.insert(Lower(docs + "Varnholt " + ProfileValue(ConfigFile, "Files", key)));
    }
    for (const std::string& path : Fake.Disk) {
        EXPECT_EQ(1u, named.count(path.substr(0, path.rfind('.')))) << path;
    }
    DeinitModule();
}

}  // namespace
