// Settings files as pilots and installers leave them, and hosts whose files
// and folders are not as expected: the host keeps running, saves go on where
// they can, and nothing outside the simulator root and the flight folder
// changes.
#include <stdio.h>

#include "tests/wine/real_module.h"

namespace {

class Hostile : public RealModule {
protected:
    void SetUp() override
    {
        RealModule::SetUp();
        NewRoot("root");
        // Files beside the root that the module has no business touching.
        CreateDirectoryA((base_ + "beside").c_str(), nullptr);
        for (const char* name : {"victim.FLT", "Varnholt.cfg", "victim.STN"}) {
            Touch(base_ + "beside\\" + name, "keep");
        }
        Snapshot(base_ + "beside\\", "", &outside_);
        Snapshot(StandinProgramFolder(), StandinProgramFolder() + "sim\\", &program_);
    }

    void TearDown() override
    {
        std::map<std::string, std::string> outside, program;
        Snapshot(base_ + "beside\\", "", &outside);
        EXPECT_EQ(outside_, outside) << "files outside the simulator root changed";
        Snapshot(StandinProgramFolder(), StandinProgramFolder() + "sim\\", &program);
        for (const auto& file : program_) {
            if (file.first.find("\\wineprefix\\") != std::string::npos) continue;
            if (file.first.find("\\dist-test\\") != std::string::npos) continue;
            if (file.first.find("\\Testing\\") != std::string::npos) continue;
            EXPECT_EQ(file.second, program[file.first]) << file.first;
        }
        RealModule::TearDown();
    }

    void WriteRaw(const std::string& text) { Touch(Config(), text); }

    // Airborne in 2002, then seconds of one-second ticks; the titles saved.
    std::vector<std::string> Fly(int seconds, StandinGeneration generation = Sim2002)
    {
        StandinSetWord32(StandinReadyWord, 1);
        Start(generation);
        for (int i = 0; i <= seconds; i++) StandinTick(1000);
        std::vector<std::string> titles;
        for (const StandinCall& call : StandinCalls("save")) titles.push_back(call.Title);
        StandinDeinit();
        StandinUnload();
        return titles;
    }

    size_t Count(const std::vector<std::string>& titles, const std::string& prefix)
    {
        size_t n = 0;
        for (const std::string& title : titles) n += title.rfind(prefix, 0) == 0;
        return n;
    }

    std::map<std::string, std::string> outside_, program_;
};

TEST_F(Hostile, ValuesThousandsOfCharactersLong)
{
    const std::string tail(5000, 'x');
    std::string text = "[User]\r\nInterval=20" + tail + "\r\nFiles=3" + tail +
                       "\r\nAlsoSave=" + std::string(5000, 'A') + "\r\nAlsoInterval=30" + tail +
                       "\r\nSaveOnGround=yes" + tail + "\r\n[Files]\r\nNext=2" + tail + "\r\n";
    for (int i = 1; i <= 3; i++) text += std::to_string(i) + "=" + std::string(5000, 'n') + "\r\n";
    WriteRaw(text);
    auto titles = Fly(125);
    // Every value is read up to 126 characters, names up to 31.
    EXPECT_EQ(6u, Count(titles, "Varnholt "));
    EXPECT_EQ(4u, Count(titles, std::string(126, 'A')));
    EXPECT_EQ(std::string(126, 'A'), titles[1]);
    EXPECT_EQ("20", Setting("User", "Interval"));
    EXPECT_EQ("3", Setting("User", "Files"));
    EXPECT_EQ("30", Setting("User", "AlsoInterval"));
    EXPECT_EQ("2", Setting("Files", "Next"));  // from slot 2, six saves on
}

// A settings file whose slot name and fixed-name save's title hold bytes
// outside ASCII. The odd-named save is the oldest, with a whole newest save
// in the slot before it: its file is deleted as its name reads.
TEST_F(Hostile, BytesOutsideAscii)
{
    std::string folder = PrepareFlightFolder(Sim2002);
    const std::string old = "Mo\xE9 \xFF\xFE 1";  // a slot name edited with odd bytes
    const std::string newest = "Sun 101010";
    Touch(folder + "Varnholt " + old + ".FLT");
    for (const std::string& ext : StandinExtensions()) {
        Touch(folder + "Varnholt " + newest + ext, "a whole save");
    }
    WriteRaw(
        "[User]\r\nFiles=2\r\nAlsoSave=Flug \xFC"
        "ber die Alpen \xE9\r\nAlsoInterval=60\r\n"
        "[Files]\r\n1=" +
        old + "\r\n2=" + newest + "\r\n");
    auto titles = Fly(70);
    EXPECT_EQ(1u, Count(titles, "Varnholt "));
    EXPECT_EQ(0u, Count(titles, "Varnholt " + old));
    EXPECT_EQ(1u, Count(titles,
                        "Flug \xFC"
                        "ber die Alpen \xE9"));
    EXPECT_FALSE(FileExists(folder + "Varnholt " + old + ".FLT"));
    EXPECT_TRUE(FileExists(folder + "Varnholt " + newest + ".FLT"));
}

TEST_F(Hostile, RepeatedKeysAndSectionsMissing)
{
    // The profile calls take the first of repeated keys and sections.
    WriteRaw(
        "junk before any section\r\n=\r\n[\r\n[User]\r\nInterval=20\r\nInterval=90\r\nFiles=2\r\n"
        "[User]\r\nFiles=7\r\nInterval=5\r\n");
    auto titles = Fly(61);
    EXPECT_EQ(3u, Count(titles, "Varnholt "));
    EXPECT_EQ("20", Setting("User", "Interval"));
    EXPECT_EQ("2", Setting("User", "Files"));

    NewRoot("no-sections");
    WriteRaw("Interval=5\r\nthis is not a settings file\r\n\xFF\xFE\x00\x01");
    titles = Fly(130);
    EXPECT_EQ(2u, Count(titles, "Varnholt "));  // the defaults: a save a minute
    EXPECT_EQ("60", Setting("User", "Interval"));
}

// A settings file that cannot be written: the module keeps its rotation in
// memory and goes on saving. Windows refuses the writes of a read-only file;
// Wine run as root may not, so the test also holds the file open against
// writers, which Windows and Wine both refuse.
TEST_F(Hostile, ReadOnlySettingsFile)
{
    std::string folder = PrepareFlightFolder(Sim2002);
    WriteRaw("[User]\r\nInterval=10\r\nFiles=3\r\n[Files]\r\nNext=1\r\n");
    std::string before = ReadFileText(Config());
    SetFileAttributesA(Config().c_str(), FILE_ATTRIBUTE_READONLY);
    HANDLE hold = CreateFileA(Config().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hold);
    auto titles = Fly(100);
    CloseHandle(hold);
    SetFileAttributesA(Config().c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_EQ(10u, Count(titles, "Varnholt "));
    EXPECT_EQ(before, ReadFileText(Config()));
    // In memory the rotation went on: the folder holds the newest three.
    std::vector<std::string> expected;
    for (size_t k = titles.size() - 3; k < titles.size(); k++) {
        for (const std::string& ext : StandinExtensions()) expected.push_back(titles[k] + ext);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, ListFolder(folder));
}

TEST_F(Hostile, SettingsFileThatIsAFolder)
{
    ASSERT_TRUE(CreateDirectoryA(Config().c_str(), nullptr));
    auto titles = Fly(185);
    EXPECT_EQ(3u, Count(titles, "Varnholt "));
    EXPECT_TRUE(GetFileAttributesA(Config().c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    RemoveDirectoryA(Config().c_str());
}

// The module's own path at 259 characters, the longest Windows gives whole.
// The 2002 host's saves below it have paths past 260 characters, which
// Windows takes from no one: the host writes nothing (Wine writes the files
// all the same), and a lookup of them fails with a path too long, which
// tells nothing of the save. The newest is never whole, so the rotation asks
// again in place each interval, with "Next" where the first save left it.
TEST_F(Hostile, RootFolderPathNearTheLimit)
{
    std::string name = "long-";
    size_t length = base_.size() + name.size() + 1 + std::string("MODULES\\Varnholt.dll").size();
    ASSERT_LT(length, 259u);
    name += std::string(259 - length, 'r');
    NewRoot(name);
    ASSERT_EQ(259u, (root_ + "MODULES\\Varnholt.dll").size());
    WriteSetting("User", "Interval", "10");
    auto titles = Fly(35);
    ASSERT_EQ(3u, Count(titles, "Varnholt "));
    EXPECT_EQ(titles[0], titles[2]);
    EXPECT_EQ("10", Setting("User", "Interval"));
    EXPECT_EQ(titles[0].substr(9), Setting("Files", "1"));
    EXPECT_EQ("2", Setting("Files", "Next"));
}

TEST_F(Hostile, FlightFolderThatDoesNotExist)
{
    WriteRaw("[User]\r\nInterval=10\r\nFiles=2\r\n[Files]\r\n1=Sun 101010\r\n2=Sun 101020\r\n");
    Standin.WriteFlightFiles = false;
    auto titles = Fly(45);
    EXPECT_EQ(4u, Count(titles, "Varnholt "));
    EXPECT_FALSE(FileExists(root_ + "FLIGHTS"));
    EXPECT_EQ("1", Setting("Files", "Next"));
    EXPECT_EQ(titles[3].substr(9), Setting("Files", "2"));
}

// "AlsoSave" is the pilot's text, but the fixed-name save stays one save in
// the flight folder: whatever the name, its files appear there and nowhere
// else. Windows folds ".." before the file system sees the path, refuses the
// forbidden characters, and takes "nul" with any extension for the null
// device, so the host would write outside the folder, or nothing at all.
TEST_F(Hostile, FixedNameSavesStayInTheFlightFolder)
{
    struct Case {
        const char* AlsoSave;
        const char* Title;
    };
    const Case cases[] = {
        {"Leg 2: EGLL/LFPG?", "Leg 2_ EGLL_LFPG_"},
        {"a\\b/c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {"..\\..\\victim", ".._.._victim"},
        {"nul", "_nul"},
        {"COM1", "_COM1"},
        {"lpt9.leg", "_lpt9.leg"},
        // Devices too, as Windows documents them; Wine may make plain files
        // of some of these names, Windows opens the device.
        {"CONIN$", "_CONIN$"},
        {"conout$", "_conout$"},
        {"COM0", "_COM0"},
        {"Lpt0", "_Lpt0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.AlsoSave);
        NewRoot("also");
        std::string folder = PrepareFlightFolder(Sim2002);
        WriteSetting("User", "Files", "0");
        WriteSetting("User", "AlsoSave", c.AlsoSave);
        WriteSetting("User", "AlsoInterval", "60");
        auto titles = Fly(70);
        ASSERT_EQ(1u, titles.size());
        EXPECT_EQ(c.Title, titles[0]);
        std::vector<std::string> expected;
        for (const std::string& ext : StandinExtensions())
            expected.push_back(std::string(c.Title) + ext);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, ListFolder(folder));
        // Nothing else anywhere in the simulator's root.
        std::map<std::string, std::string> everything;
        Snapshot(root_, folder, &everything);
        std::vector<std::string> names;
        for (const auto& file : everything) names.push_back(file.first.substr(root_.size()));
        EXPECT_EQ((std::vector<std::string>{"MODULES\\Varnholt.dll", "Varnholt.cfg", "language.dll",
                                            StandinMark}),
                  names);
        EXPECT_EQ(c.AlsoSave, Setting("User", "AlsoSave"));
    }
}

class Soak : public RealModule {};

TEST_F(Soak, AThousandRotationsInARealFolder)
{
    std::string folder = PrepareFlightFolder(Sim2000);
    WriteSetting("User", "Interval", "1");
    WriteSetting("User", "Files", "5");
    StandinSetWord32(StandinReadyWord, 1);
    Start(Sim2000);
    StandinTick(1000);
    for (int i = 0; i < 1000; i++) StandinTick(1000);
    auto saves = StandinCalls("save");
    ASSERT_EQ(1000u, saves.size());
    StandinDeinit();
    std::vector<std::string> expected;
    std::set<std::string> names;
    for (size_t k = saves.size() - 5; k < saves.size(); k++) {
        names.insert(saves[k].Title.substr(9));
        for (const std::string& ext : StandinExtensions()) expected.push_back(saves[k].Title + ext);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, ListFolder(folder));
    std::set<std::string> named;
    for (const char* key : {"1", "2", "3", "4", "5"}) named.insert(Setting("Files", key));
    EXPECT_EQ(names, named);
    EXPECT_EQ("1", Setting("Files", "Next"));
}

}  // namespace
