#include <gtest/gtest.h>

#include "saving/flight_folder.h"
#include "tests/unit/fixture.h"

namespace {

class FlightFolder : public ModuleTest {
protected:
    // Module started in generation, as the host would.
    std::string Resolve(bool* settled = nullptr)
    {
        char path[FlightPathSize];
        bool ok = ResolveFlightFolder(path);
        if (settled) *settled = ok;
        return ok ? path : "<none>";
    }

    void AddLanguage(const char* text)
    {
        FakeLibrary& language = AddLibrary("C:\\Sim\\language.dll");
        if (text) language.Strings[0x9000] = text;
    }
};

struct FolderCase : NamedCase {
    HostGeneration Generation;
    const char* Folder;
};

using FlightFolderUnderTheRoot = TableTest<FlightFolder, FolderCase>;

TEST_P(FlightFolderUnderTheRoot, ForTheEarlyGenerations)
{
    const FolderCase& c = GetParam();
    Start(c.Generation);
    EXPECT_EQ(c.Folder, Resolve());
    DeinitModule();
}

const FolderCase UnderTheRootCases[] = {
    {"98", Gen98, "C:\\Sim\\PILOTS\\"},
    {"2000", Gen2000, "C:\\Sim\\PILOTS\\"},
    {"2002", Gen2002, "C:\\Sim\\FLIGHTS\\MYFLTS\\"},
};
INSTANTIATE_TEST_SUITE_P(FlightFolder, FlightFolderUnderTheRoot,
                         testing::ValuesIn(UnderTheRootCases), NameOfCase());

TEST_F(FlightFolder, DocumentsFolderWithTheLanguageString)
{
    AddLanguage("Flights");
    Start(Gen2004);
    EXPECT_EQ("D:\\Docs\\Flights\\", Resolve());
    EXPECT_EQ("D:\\Docs\\Flights\\", Resolve());
    // Loaded and freed again on every call.
    EXPECT_EQ(2u, CallsStartingWith("LoadLibrary C:\\Sim\\language.dll").size());
    EXPECT_EQ(0, FindLibrary("C:\\Sim\\language.dll")->Loads);
    auto folderCalls = CallsStartingWith("SHGetFolderPathA");
    ASSERT_EQ(2u, folderCalls.size());
    EXPECT_EQ("SHGetFolderPathA 0 5 0 0", folderCalls[0]);
    DeinitModule();
}

// The documents folder and the subfolder the language library names; the
// host's usual name for it when the library or its string is missing.
struct DocumentsCase : NamedCase {
    std::string Documents;
    bool Library;        // the language library is there
    std::string String;  // its string; empty: it has none
    std::string Folder;
};

using FlightFolderInTheDocuments = TableTest<FlightFolder, DocumentsCase>;

TEST_P(FlightFolderInTheDocuments, AndTheLanguageString)
{
    const DocumentsCase& c = GetParam();
    Fake.Documents = c.Documents;
    if (c.Library) AddLanguage(c.String.empty() ? nullptr : c.String.c_str());
    Start(Gen2004);
    EXPECT_EQ(c.Folder, Resolve());
    DeinitModule();
}

const std::string LongestDocuments = "D:\\" + std::string(256, 'd');
const DocumentsCase DocumentsCases[] = {
    {"no library", "D:\\Docs", false, "", "D:\\Docs\\Flight Simulator Files\\"},
    {"no string", "D:\\Docs", true, "", "D:\\Docs\\Flight Simulator Files\\"},
    // The string is cut to its 127 characters.
    {"the longest folder and string", LongestDocuments, true, std::string(300, 's'),
     LongestDocuments + "\\" + std::string(127, 's') + "\\"},
};
INSTANTIATE_TEST_SUITE_P(FlightFolder, FlightFolderInTheDocuments,
                         testing::ValuesIn(DocumentsCases), NameOfCase());

TEST_F(FlightFolder, NoDocumentsFolderSettlesNoFolder)
{
    AddLanguage("Flights");
    Start(Gen2004);
    bool settled = true;
    Fake.DocumentsResult = static_cast<long>(0x80004005L);
    EXPECT_EQ("<none>", Resolve(&settled));
    EXPECT_FALSE(settled);
    Module.GetFolderPath = nullptr;
    EXPECT_EQ("<none>", Resolve(&settled));
    EXPECT_FALSE(settled);
    EXPECT_TRUE(CallsStartingWith("LoadLibrary C:\\Sim\\language.dll").empty());
    DeinitModule();
}

// Without a root folder the early generations have no flight folder. The
// 2004 documents folder does not depend on the root; the language library
// does, so it is not looked for, not even by its bare name, which Windows
// would look for along its search path.
using FlightFolderWithoutARoot = TableTest<FlightFolder, FolderCase>;

TEST_P(FlightFolderWithoutARoot, SettlesNoRootFolder)
{
    const FolderCase& c = GetParam();
    Fake.ModulePath = "C:\\" + std::string(300, 'x') + "\\MODULES\\Varnholt.dll";
    AddLanguage("Flights");
    AddLibrary("language.dll").Strings[0x9000] = "Flights";
    Start(c.Generation);
    Fake.Calls.clear();
    EXPECT_EQ(c.Folder, Resolve());
    EXPECT_TRUE(CallsStartingWith("LoadLibrary").empty());
    DeinitModule();
}

const FolderCase WithoutARootCases[] = {
    {"2002", Gen2002, "<none>"},
    {"2004", Gen2004, "D:\\Docs\\Flight Simulator Files\\"},
};
INSTANTIATE_TEST_SUITE_P(FlightFolder, FlightFolderWithoutARoot,
                         testing::ValuesIn(WithoutARootCases), NameOfCase());

}  // namespace

namespace {

// Whatever the pilot writes, the fixed-name save's title stays one file name
// in the flight folder on any Windows.
TEST(FileTitle, ForbiddenCharactersAndDeviceNames)
{
    struct Case {
        std::string Name;
        std::string Title;
    };
    const Case cases[] = {
        {"Leg 2: EGLL/LFPG?", "Leg 2_ EGLL_LFPG_"},
        {"..\\..\\victim", ".._.._victim"},
        {"a\\b/c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {std::string("tab\there\x01\x1f", 10), "tab_here__"},
        {"Jürgen's Flug, Étape 3", "Jürgen's Flug, Étape 3"},  // other letters stay
        {"nul", "_nul"},
        {"NUL", "_NUL"},
        {"con", "_con"},
        {"Prn", "_Prn"},
        {"aux", "_aux"},
        {"COM1", "_COM1"},
        {"com9", "_com9"},
        {"LPT1", "_LPT1"},
        {"lpt9", "_lpt9"},
        // The superscript digits of Windows-1252: one, two and three.
        {"COM\xB9", "_COM\xB9"},
        {"com\xB2", "_com\xB2"},
        {"COM\xB3", "_COM\xB3"},
        {"LPT\xB2", "_LPT\xB2"},
        {"lpt\xB3.leg", "_lpt\xB3.leg"},
        {"COM\xB4", "COM\xB4"},  // the acute accent beside them is no digit
        {"nul.txt", "_nul.txt"},
        {"con .x", "_con .x"},
        {"Con", "_Con"},
        {"COM0", "_COM0"},
        {"lpt0", "_lpt0"},
        {"CONIN$", "_CONIN$"},
        {"conout$", "_conout$"},
        {"CoNiN$.flt", "_CoNiN$.flt"},
        {"CONOUT$ ", "_CONOUT$ "},
        {"CONIN", "CONIN"},
        {"CONOUT", "CONOUT"},
        {"CONIN$$", "CONIN$$"},
        {"COM10", "COM10"},
        {"LPT", "LPT"},
        {"CONSOLE", "CONSOLE"},
        {"my nul", "my nul"},
        {"Varnholt Mine", "Varnholt Mine"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        char title[FileTitleSize];
        MakeFileTitle(title, FileTitleSize, c.Name.c_str());
        EXPECT_EQ(c.Title, title);
    }
}

TEST(FileTitle, TheLongestNameWithItsUnderscoreFits)
{
    // The longest name settings can hold is 127 characters.
    std::string name = "nul." + std::string(123, 'x');
    char title[FileTitleSize];
    memset(title, '#', sizeof title);
    MakeFileTitle(title, FileTitleSize, name.c_str());
    EXPECT_EQ("_" + name, title);
    // A smaller buffer cuts, and always ends the text.
    char small[6];
    MakeFileTitle(small, sizeof small, "nul.abcdef");
    EXPECT_STREQ("_nul.", small);
}

}  // namespace

namespace {

// Every name the pilot can set gives a title that fits the flight folder, as
// FitsFlightFolder judges it: the fixed-name save is never refused, and its
// path is judged by the same rule as the slots'.
TEST(FileTitle, EveryNameThatIsSetGivesATitleThatFits)
{
    std::vector<std::string> names = {"..\\..\\victim",
                                      "Leg 2: EGLL/LFPG?",
                                      "CONIN$",
                                      "conout$ ",
                                      "nul.txt",
                                      "con .x",
                                      "COM\xB9",
                                      "lpt\xB3.leg",
                                      ".",
                                      "nul." + std::string(123, 'x')};
    for (int b = 1; b < 256; b++) {
        const std::string c(1, static_cast<char>(b));
        for (const std::string& name :
             {c, "COM" + c, "lpt" + c, "nul" + c, c + "con", "CON" + c + ".x"})
            names.push_back(name);
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        char title[FileTitleSize];
        EXPECT_TRUE(MakeFileTitle(title, FileTitleSize, name.c_str()));
        EXPECT_TRUE(FitsFlightFolder(title)) << title;
    }
    char title[FileTitleSize];
    EXPECT_FALSE(MakeFileTitle(title, FileTitleSize, ""));
}

// Names compare as the file system of a code page 1252 machine takes them,
// each folded on its own: every letter with a capital in the code page in
// either case, a letter without one (ß, µ) only as itself.
TEST(FileTitle, NamesCompareAsTheFileSystemComparesThem)
{
    struct Case {
        const char* A;
        const char* B;
        bool Same;
    };
    const Case cases[] = {
        {"Varnholt Mine", "VARNHOLT mine", true},
        {"Varnholt \xC9t\xE9", "varnholt \xE9t\xE9", true},  // Été, été
        {"\xC0\xDE", "\xE0\xFE", true},                      // À Þ, à þ
        {"\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF", true},      // Š Œ Ž Ÿ, š œ ž ÿ
        {"Stra\xDF"
         "e",
         "STRA\xDF"
         "E",
         true},  // ß stays ß
        {"Stra\xDF"
         "e",
         "STRASSE", false},
        {"\xB5", "\xCC", false},  // µ has no capital of its own here
        {"\xD7", "\xF7", false},  // × and ÷ are no letters
        {"Mine", "Mine2", false},
        {"", "", true},
    };
    ResetFake();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.A) + " / " + c.B);
        char a[FileTitleSize];
        char b[FileTitleSize];
        snprintf(a, sizeof a, "%s", c.A);
        snprintf(b, sizeof b, "%s", c.B);
        FoldFileName(a, sizeof a);
        FoldFileName(b, sizeof b);
        EXPECT_EQ(c.Same, std::string(a) == b);
    }
}

// What FoldFileName gives: capitals as code page 1252 folds them, and the
// text exactly as it was where the fold cannot be trusted.
struct FoldCase : NamedCase {
    std::string Text;
    std::string Folded;
    unsigned char LoneLeadByte = 0;  // the code page takes it for a lead byte alone
    uint32_t FailAt = 0;             // CharUpperBuff fails at this call
    unsigned char UpperGivesNul = 0;
};

using FoldFileNameTest = TableTest<ModuleTest, FoldCase>;

TEST_P(FoldFileNameTest, FoldsOrLeavesTheTextAsItWas)
{
    const FoldCase& c = GetParam();
    Fake.LoneLeadByte = c.LoneLeadByte;
    Fake.FailAt = c.FailAt;
    Fake.UpperGivesNul = c.UpperGivesNul;
    char text[FileTitleSize + 8];
    memset(text, '#', sizeof text);
    memcpy(text, c.Text.c_str(), c.Text.size() + 1);
    FoldFileName(text, sizeof text);
    EXPECT_EQ(c.Folded, text);
    EXPECT_EQ('#', text[sizeof text - 1]);
}

const FoldCase FoldCases[] = {
    {"capitals of code page 1252", "Varnholt \xE9t\xE9 \xFF\x9A\xE0",
     "VARNHOLT \xC9T\xC9 \x9F\x8A\xC0"},
    {"letters without a capital stay",
     "stra\xDF"
     "e \xB5 \xD7",
     "STRA\xDF"
     "E \xB5 \xD7"},
    {"a lone lead byte at the end", "caf\x82", "caf\x82", 0x82},
    {"a lone lead byte inside",
     "a\x82"
     "bc",
     "a\x82"
     "bc",
     0x82},
    {"CharUpperBuff failing", "abc", "abc", 0, 1},
    {"a fold that changes the length", "abc", "abc", 0, 0, 'b'},
    {"the longest text folded", std::string(FileTitleSize - 1, 'a'),
     std::string(FileTitleSize - 1, 'A')},
    {"FileTitleSize characters stay", std::string(FileTitleSize, 'a'),
     std::string(FileTitleSize, 'a')},
    {"empty", "", ""},
};
INSTANTIATE_TEST_SUITE_P(FileTitle, FoldFileNameTest, testing::ValuesIn(FoldCases), NameOfCase());

}  // namespace
