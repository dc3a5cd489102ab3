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

TEST_F(FlightFolder, UnderTheRootFolderForTheEarlyGenerations)
{
    const std::pair<HostGeneration, const char*> cases[] = {
        {Gen98, "C:\\Sim\\PILOTS\\"},
        {Gen2000, "C:\\Sim\\PILOTS\\"},
        {Gen2002, "C:\\Sim\\FLIGHTS\\MYFLTS\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        SetUp();
        Start(c.first);
        EXPECT_EQ(c.second, Resolve());
        DeinitModule();
    }
}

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
TEST_F(FlightFolder, DocumentsFolderAndTheLanguageString)
{
    struct Case {
        const char* Name;
        std::string Documents;
        bool Library;        // the language library is there
        std::string String;  // its string; empty: it has none
        std::string Folder;
    };
    const std::string longest = "D:\\" + std::string(256, 'd');
    const Case cases[] = {
        {"no library", "D:\\Docs", false, "", "D:\\Docs\\Flight Simulator Files\\"},
        {"no string", "D:\\Docs", true, "", "D:\\Docs\\Flight Simulator Files\\"},
        // The string is cut to its 127 characters.
        {"the longest folder and string", longest, true, std::string(300, 's'),
         longest + "\\" + std::string(127, 's') + "\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        Fake.Documents = c.Documents;
        if (c.Library) AddLanguage(c.String.empty() ? nullptr : c.String.c_str());
        Start(Gen2004);
        EXPECT_EQ(c.Folder, Resolve());
        DeinitModule();
    }
}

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
TEST_F(FlightFolder, UnknownRootSettlesNoRootFolder)
{
    const std::pair<HostGeneration, const char*> cases[] = {
        {Gen2002, "<none>"},
        {Gen2004, "D:\\Docs\\Flight Simulator Files\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TitleOf(c.first));
        SetUp();
        Fake.ModulePath = "C:\\" + std::string(300, 'x') + "\\MODULES\\Varnholt.dll";
        AddLanguage("Flights");
        AddLibrary("language.dll").Strings[0x9000] = "Flights";
        Start(c.first);
        Fake.Calls.clear();
        EXPECT_EQ(c.second, Resolve());
        EXPECT_TRUE(CallsStartingWith("LoadLibrary").empty());
        DeinitModule();
    }
}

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
        {"COM0", "COM0"},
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
