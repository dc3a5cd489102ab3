/*
 * Exercises the module from the loader's notification to its stop, against a fake Windows and a
 * fake host. The tests set up windows, module paths, libraries or import tables first, because
 * DllMain detects the host generation at once and InitModule settles paths, loads the shell folder
 * library and registers the tick handler. They then compare the module's global records and the
 * recorded calls with what each case expects. Most run as tables of named cases, so a new
 * situation is usually a new row. Module, Linkage, Fake and Host are globals, so a test relies on
 * the fixture for a known starting state.
 */
#include <gtest/gtest.h>

#include "host/host_services.h"
#include "module/module.h"
#include "saving/fixed_name_save.h"
#include "saving/rotating_save.h"
#include "saving/scheduler.h"
#include "tests/unit/fixture.h"

namespace {

// One set of windows and what detection must make of it. Rows are filled by position, the case
// name first, so the order of these fields matters.
struct DetectCase : NamedCase {
    std::vector<FakeWindow> Windows;
    HostGeneration Generation;
    uint32_t InterfaceVersion;
};

// Has to equal the process id the fake reports for the module's own process: windows with this id
// are considered, those with the other id are passed over.
const uint32_t Me = 42;
const uint32_t Other = 7;

// Two fallbacks differ here: with no matching window the result is Gen98, while a matching window
// whose title holds no known token gives Gen2004. A token is a space and the number, so "FS2002"
// does not count. Tokens are tried in a fixed order, not by their place in the title: "Sim 98 and
// 2000" gives 2000 and "Sim 2002 98" gives 98. At most 254 title characters are read: 249 letters
// and the five of " 2002" just fit, 300 letters push the token out.
const DetectCase DetectCases[] = {
    {"no window", {}, Gen98, 0},
    {"2004 title", {{Me, "FS98MAIN", "Microsoft Flight Simulator 2004"}}, Gen2004, 0x0900},
    {"no token gives 2004", {{Me, "FSMAIN", "Flight"}}, Gen2004, 0x0900},
    {"2002 title", {{Me, "FS98MAIN", "Microsoft Flight Simulator 2002"}}, Gen2002, 0x0800},
    {"2000 title", {{Me, "FS98MAIN", "Flight Simulator 2000"}}, Gen2000, 0},
    {"98 title", {{Me, "FS98MAIN", "Flight Simulator 98"}}, Gen98, 0},
    {"2000 wins over 98", {{Me, "FS98MAIN", "Sim 98 and 2000"}}, Gen2000, 0},
    {"98 wins over 2002", {{Me, "FS98MAIN", "Sim 2002 98"}}, Gen98, 0},
    {"token needs its space", {{Me, "FS98MAIN", "FS2002"}}, Gen2004, 0x0900},
    {"FS12MAIN matches", {{Me, "FS12MAIN", "x 2002"}}, Gen2002, 0x0800},
    {"FS too short", {{Me, "FS", "x 2002"}}, Gen98, 0},
    {"FSMAINX", {{Me, "FSMAINX", "x 2002"}}, Gen98, 0},
    {"XFSMAIN", {{Me, "XFSMAIN", "x 2002"}}, Gen98, 0},
    {"case-sensitive", {{Me, "fs98main", "x 2002"}}, Gen98, 0},
    {"empty title", {{Me, "FS98MAIN", ""}}, Gen2004, 0x0900},
    {"other process ignored",
     {{Other, "FS98MAIN", "x 2002"}, {Me, "FS98MAIN", "x 2000"}},
     Gen2000,
     0},
    {"first match wins",
     {{Me, "Other", "x 2002"}, {Me, "FS98MAIN", "x 98"}, {Me, "FS98MAIN", "x 2002"}},
     Gen98,
     0},
    {"only the other process", {{Other, "FS98MAIN", "x 2004"}}, Gen98, 0},
    {"long title is cut, not overrun",
     {{Me, "FS98MAIN", std::string(300, 'a') + " 2002"}},
     Gen2004,
     0x0900},
    {"token inside the 254 characters",
     {{Me, "FS98MAIN", std::string(249, 'a') + " 2002"}},
     Gen2002,
     0x0800},
    {"class longer than 255", {{Me, "FS" + std::string(300, 'x') + "MAIN", "x 2002"}}, Gen98, 0},
};

// Adds nothing to the fixture; it gives these tests a suite name of their own and a base for the
// tables below.
class Detection : public ModuleTest {};

using DetectionByWindow = TableTest<Detection, DetectCase>;

TEST_P(DetectionByWindow, GenerationAndInterfaceVersionFromTheHostWindow)
{
    // The windows must be in place before DllMain, since reason 1, process attach, runs the
    // detection inside that call.
    const DetectCase& c = GetParam();
    Fake.Windows = c.Windows;
    DllMain(nullptr, 1, nullptr);
    EXPECT_EQ(c.Generation, Module.Generation);
    EXPECT_EQ(c.InterfaceVersion, Linkage.InterfaceVersion);
}

// The empty first argument leaves the suite name without a prefix. GoogleTest refuses duplicate
// test names, so the case names within a table must stay distinct.
INSTANTIATE_TEST_SUITE_P(, DetectionByWindow, testing::ValuesIn(DetectCases), NameOfCase());

// A host window owned by a thread other than the loading one, with the one way its title may be
// read.
struct OtherThreadCase : NamedCase {
    bool NtFamily;  // USER32 has InternalGetWindowText
    bool Busy;
    std::string Title;
    HostGeneration Generation;
    const char* ReadBy;
};

// The last row shows the price of the time limit: the title says 98, but the busy window does not
// answer, the title counts as empty, and a matching window without a token gives Gen2004. "\xC9"
// stands in a literal of its own because the "d" after it would otherwise be read as another hex
// digit.
const OtherThreadCase OtherThreadCases[] = {
    {"NT, busy", true, true, "Microsoft Flight Simulator 2002", Gen2002, "InternalGetWindowText"},
    {"NT, idle", true, false, "Flight Simulator 98", Gen98, "InternalGetWindowText"},
    {"NT, other letters", true, true, "Flugsimulator f\xFCr J\xFCrgen 2000", Gen2000,
     "InternalGetWindowText"},
    {"NT, token right after them", true, true,
     "\xC9"
     "dition\xA0 98",
     Gen98, "InternalGetWindowText"},
    {"NT, long title cut", true, true, std::string(300, 'a') + " 2002", Gen2004,
     "InternalGetWindowText"},
    {"NT, token in the 254", true, true, std::string(249, 'a') + " 2002", Gen2002,
     "InternalGetWindowText"},
    {"98, idle", false, false, "Flight Simulator 98", Gen98, "SendMessageTimeout WM_GETTEXT 1000"},
    {"98, busy: taken as empty", false, true, "Flight Simulator 98", Gen2004,
     "SendMessageTimeout WM_GETTEXT 1000"},
};

using DetectionOtherThread = TableTest<Detection, OtherThreadCase>;

// Detection runs inside the loader's notification: the title of a window of
// another thread is read without a message where Windows can, and otherwise
// with a wait of a second at most, so a busy window thread never hangs the
// load. The generation is the title's whenever the title can be read.
TEST_P(DetectionOtherThread, AWindowOfAnotherThreadNeverHangsTheLoad)
{
    const OtherThreadCase& c = GetParam();
    Fake.StoredTitles = c.NtFamily;
    // 555 is the owning thread, different from the loading one; without that argument the window
    // belongs to the loading thread, as in the next test.
    AddHostWindow("FS98MAIN", c.Title, 555);
    Fake.Windows.back().Busy = c.Busy;
    DllMain(nullptr, 1, nullptr);
    EXPECT_EQ(c.Generation, Module.Generation);
    EXPECT_EQ(0u, Fake.HungCalls);
    // The match is on the start of the recorded call, so "InternalGetWindowText" is not caught by
    // this check.
    EXPECT_TRUE(CallsStartingWith("GetWindowText").empty());
    // For the 98 rows the expected text includes the 1000 ms limit, so a longer wait fails here
    // too.
    EXPECT_EQ(1u, CallsStartingWith(c.ReadBy).size());
}

INSTANTIATE_TEST_SUITE_P(, DetectionOtherThread, testing::ValuesIn(OtherThreadCases), NameOfCase());

// The loading thread's own window answers at once: it is read as ever.
TEST_F(Detection, TheLoadingThreadsOwnWindowIsReadDirectly)
{
    // The messageless read is available here and must still go unused: the owning thread decides
    // how the title is read, not merely what Windows offers.
    Fake.StoredTitles = true;
    AddHostWindow("FS98MAIN", "Microsoft Flight Simulator 2000");
    DllMain(nullptr, 1, nullptr);
    EXPECT_EQ(Gen2000, Module.Generation);
    EXPECT_EQ(1u, CallsStartingWith("GetWindowText").size());
    EXPECT_TRUE(CallsStartingWith("InternalGetWindowText").empty());
}

TEST_F(Detection, OnlyProcessAttachDetects)
{
    AddHostWindow("FS98MAIN", "x 2002");
    OsModule instance = reinterpret_cast<OsModule>(0x4000);
    // Process detach, thread attach and thread detach: each stores the instance and returns 1, but
    // must not look for windows.
    for (uint32_t reason : {0u, 2u, 3u}) {
        EXPECT_EQ(1, DllMain(instance, reason, nullptr));
        EXPECT_EQ(instance, Module.Instance);
    }
    // A detection of this "x 2002" window would give 0x0800 as well, the value Linkage is built
    // with, so the absent EnumWindows call is what shows that none ran.
    EXPECT_TRUE(CallsStartingWith("EnumWindows").empty());
    EXPECT_EQ(0x0800u, Linkage.InterfaceVersion);
    EXPECT_EQ(1, DllMain(instance, 1, nullptr));
    EXPECT_EQ(Gen2002, Module.Generation);
}

// Looks at the linkage before any DllMain call in the test, so these are the values the host finds
// when detection changes nothing.
TEST_F(Detection, LinkageAsBuilt)
{
    EXPECT_EQ(0x111u, Linkage.Ident);
    EXPECT_EQ(reinterpret_cast<EntryFn>(InitModule), Linkage.InitEntry);
    EXPECT_EQ(reinterpret_cast<EntryFn>(DeinitModule), Linkage.DeinitEntry);
    EXPECT_EQ(0u, Linkage.Flags);
    EXPECT_EQ(0u, Linkage.Priority);
    EXPECT_EQ(0x0800u, Linkage.InterfaceVersion);
    EXPECT_EQ(nullptr, Linkage.Tail);
    // Seven ids, the closing 0 included; ImportRowCount must not grow past them without a new
    // entry here, or the loop reads beyond the array.
    const uint32_t ids[] = {0x01, 0x02, 0x03, 0x0F, 0x2C, 0x04, 0};
    for (int i = 0; i < ImportRowCount; i++) {
        EXPECT_EQ(ids[i], ImportTable[i].Id);
        EXPECT_EQ(nullptr, ImportTable[i].Pointer);
    }
}

// A null RootDir or ConfigPath means that the test builds the expected text itself, for a path too
// long to write out.
struct RootCase : NamedCase {
    std::string ModulePath;
    const char* RootDir;
    const char* ConfigPath;
};

// The file name goes first, then a trailing "MODULES" in either case, even where it only ends a
// longer name: "C:\SIMMODULES\m.dll" leaves "C:\SIM". It stays when nothing stands before it, so
// "MODULES\m.dll" keeps "MODULES\". The 259 are 3 for the drive, 242 letters, 9 for "\MODULES\"
// and 5 for "m.dll".
const RootCase RootCases[] = {
    {"MODULES", "C:\\Sim\\MODULES\\m.dll", "C:\\Sim\\", "C:\\Sim\\Varnholt.cfg"},
    {"Modules", "C:\\Sim\\Modules\\m.dll", "C:\\Sim\\", "C:\\Sim\\Varnholt.cfg"},
    {"no modules folder", "C:\\Sim\\m.dll", "C:\\Sim\\", "C:\\Sim\\Varnholt.cfg"},
    {"MODULES ending a name", "C:\\SIMMODULES\\m.dll", "C:\\SIM", "C:\\SIMVarnholt.cfg"},
    {"relative", "MODULES\\m.dll", "MODULES\\", "MODULES\\Varnholt.cfg"},
    {"relative, MODULES ending a name", "AMODULES\\m.dll", "A", "AVarnholt.cfg"},
    {"a file name alone", "m.dll", "", "Varnholt.cfg"},
    {"no file name", "C:\\MODULES\\", "C:\\", "C:\\Varnholt.cfg"},
    // 259 characters is a whole path; 260 fills the buffer and is cut.
    {"259 characters", "C:\\" + std::string(242, 'a') + "\\MODULES\\m.dll", nullptr, nullptr},
    {"260 characters", "C:\\" + std::string(243, 'a') + "\\MODULES\\m.dll", "", ""},
    {"400 characters", "C:\\" + std::string(400, 'a') + "\\MODULES\\m.dll", "", ""},
};

class Root : public ModuleTest {};

using RootByModulePath = TableTest<Root, RootCase>;

TEST_P(RootByModulePath, RootDirAndConfigPathFromTheModulePath)
{
    const RootCase& c = GetParam();
    Fake.ModulePath = c.ModulePath;
    SettleRoot();
    std::string root = c.RootDir ? c.RootDir : "C:\\" + std::string(242, 'a') + "\\";
    std::string config = c.ConfigPath ? c.ConfigPath : root + "Varnholt.cfg";
    EXPECT_EQ(root, Module.RootDir);
    EXPECT_EQ(config, Module.ConfigPath);
    // Whether the root is known hangs on ConfigPath, not RootDir: "m.dll" alone gives an empty
    // root that is still known, while a cut path leaves both empty.
    EXPECT_EQ(!config.empty(), RootKnown());
}

INSTANTIATE_TEST_SUITE_P(, RootByModulePath, testing::ValuesIn(RootCases), NameOfCase());

TEST_F(Root, UnreadableModulePathKnowsNoRoot)
{
    // Makes the read of the module path fail; the outcome must be the same as for a cut path.
    Fake.FailAt = 1;
    SettleRoot();
    EXPECT_FALSE(RootKnown());
    EXPECT_STREQ("", Module.RootDir);
}

TEST_F(Root, CutModulePathReadsAndWritesNoSettingsFile)
{
    // Well over the 259 characters that can be read whole, so the start runs with no known root.
    Fake.ModulePath = "C:\\" + std::string(300, 'a') + "\\MODULES\\m.dll";
    Start(Gen2002);
    EXPECT_TRUE(CallsStartingWith("GetPrivateProfileString").empty());
    EXPECT_TRUE(CallsStartingWith("WritePrivateProfileString").empty());
    EXPECT_TRUE(Fake.Profiles.empty());
    // The rest of the module still starts.
    EXPECT_TRUE(Module.TickRegistered);
    // The shell folder library is still found by its bare name, which needs no root.
    EXPECT_NE(nullptr, Module.GetFolderPath);
    DeinitModule();
}

class Lifecycle : public ModuleTest {};

struct RegistrationPlace : NamedCase {
    HostGeneration Generation;
    uint32_t Table;
    uint32_t Register;
    uint32_t Unregister;
};

// The 2004 generation registers through another table and other entries than the three before it,
// which share theirs.
const RegistrationPlace RegistrationPlaces[] = {{"98", Gen98, 0x04, 6, 7},
                                                {"2000", Gen2000, 0x04, 6, 7},
                                                {"2002", Gen2002, 0x04, 6, 7},
                                                {"2004", Gen2004, 0x01, 270, 271}};
// Adding a generation without a row here stops the build.
static_assert(sizeof RegistrationPlaces / sizeof RegistrationPlaces[0] == GenerationCount,
              "a place a generation");

using LifecycleRegistration = TableTest<Lifecycle, RegistrationPlace>;

TEST_P(LifecycleRegistration, RegistersOnceThroughTheGenerationsEntry)
{
    const RegistrationPlace& p = GetParam();
    Start(p.Generation);
    InitModule();  // a second start while registered
    auto registered = HostCalls("register");
    ASSERT_EQ(1u, registered.size());
    EXPECT_EQ(p.Table, registered[0].Table);
    EXPECT_EQ(p.Register, registered[0].Entry);
    EXPECT_EQ(2u, registered[0].Kind);
    EXPECT_EQ(reinterpret_cast<TickHandler>(OnTick), registered[0].Handler);
    DeinitModule();
    // The second stop finds nothing registered and must not call the host again.
    DeinitModule();
    auto unregistered = HostCalls("unregister");
    ASSERT_EQ(1u, unregistered.size());
    EXPECT_EQ(p.Unregister, unregistered[0].Entry);
    EXPECT_EQ(2u, unregistered[0].Kind);
    EXPECT_EQ(reinterpret_cast<TickHandler>(OnTick), unregistered[0].Handler);
    EXPECT_TRUE(HostCalls("unexpected").empty());
    EXPECT_FALSE(Module.TickRegistered);
    // Holds after two starts as well: the repeated start must leave no extra library load behind.
    EXPECT_TRUE(AllLibrariesFreed());
}

INSTANTIATE_TEST_SUITE_P(, LifecycleRegistration, testing::ValuesIn(RegistrationPlaces),
                         NameOfCase());

struct AbsentRegistrationCase : NamedCase {
    HostGeneration Generation;
    uint32_t Row;           // row left at 0, or 0 for none
    uint32_t Table, Entry;  // entry left at 0, or 0 for none
};

// The first row takes away only the register entry, 6. The unregister entry, 7, stays, so silence
// at the stop has to come from never having registered.
const AbsentRegistrationCase AbsentRegistrationCases[] = {
    {"2002, no register entry", Gen2002, 0, ServiceTickTable, 6},
    {"2004, no tick table", Gen2004, ServiceTickTable2004, 0, 0},
};

using LifecycleAbsentRegistration = TableTest<Lifecycle, AbsentRegistrationCase>;

// Without its registration entry the module starts unregistered, and never
// calls the host to unregister.
TEST_P(LifecycleAbsentRegistration, AbsentRegistrationIsSkipped)
{
    const AbsentRegistrationCase& c = GetParam();
    // Load stops short of starting the module, which leaves room to clear the row or entry before
    // InitModule looks for it.
    Load(c.Generation);
    if (c.Row != 0) ClearRow(c.Row);
    if (c.Entry != 0) ClearEntry(c.Table, c.Entry);
    InitModule();
    EXPECT_FALSE(Module.TickRegistered);
    DeinitModule();
    EXPECT_TRUE(Host.Calls.empty());
}

INSTANTIATE_TEST_SUITE_P(, LifecycleAbsentRegistration, testing::ValuesIn(AbsentRegistrationCases),
                         NameOfCase());

struct ShellFolderCase : NamedCase {
    const char* Present;  // the one library there, or none
    std::vector<std::string> Loads;
};

// Loads lists the attempts in order: the second is made only when the first fails, and both
// failing is not an error.
const ShellFolderCase ShellFolderCases[] = {
    {"by name", "SHFolder.DLL", {"LoadLibrary SHFolder.DLL"}},
    {"from the root folder",
     "C:\\Sim\\SHFolder.DLL",
     {"LoadLibrary SHFolder.DLL", "LoadLibrary C:\\Sim\\SHFolder.DLL"}},
    {"no library", nullptr, {"LoadLibrary SHFolder.DLL", "LoadLibrary C:\\Sim\\SHFolder.DLL"}},
};

using LifecycleShellFolder = TableTest<Lifecycle, ShellFolderCase>;

// "SHFolder.DLL" by name, then from the root folder, with the error boxes
// off while it loads; freed at the stop.
TEST_P(LifecycleShellFolder, ShellFolderLibraryLoadedQuietlyAndFreedAtStop)
{
    const ShellFolderCase& c = GetParam();
    void* const function = reinterpret_cast<void*>(0x1234);
    // Drops the libraries the fixture provides, so that the case's own is the only one that can be
    // found.
    Fake.Libraries.clear();
    if (c.Present) AddLibrary(c.Present).Procs["SHGetFolderPathA"] = function;
    // A mode other than 0, so that putting the old one back can be told from merely clearing it.
    Fake.ErrorMode = 5;
    Start(Gen2004);
    EXPECT_EQ(5u, Fake.ErrorMode);
    // 32769 is 0x8001, SEM_FAILCRITICALERRORS with SEM_NOOPENFILEERRORBOX. One pair of calls spans
    // both load attempts.
    EXPECT_EQ((std::vector<std::string>{"SetErrorMode 32769", "SetErrorMode 5"}),
              CallsStartingWith("SetErrorMode"));
    EXPECT_EQ(c.Loads, CallsStartingWith("LoadLibrary"));
    if (c.Present) {
        EXPECT_EQ(1, FindLibrary(c.Present)->Loads);
    }
    // Without the library the pointer stays null, and the checks below show that the start goes on
    // regardless.
    EXPECT_EQ(c.Present ? function : nullptr, reinterpret_cast<void*>(Module.GetFolderPath));
    EXPECT_STREQ("C:\\Sim\\Varnholt.cfg", Module.ConfigPath);
    EXPECT_TRUE(Module.TickRegistered);
    DeinitModule();
    EXPECT_EQ(nullptr, Module.ShellFolderLib);
    EXPECT_EQ(nullptr, Module.GetFolderPath);
    EXPECT_EQ(c.Present ? 1u : 0u, CallsStartingWith("FreeLibrary").size());
    EXPECT_TRUE(AllLibrariesFreed());
}

INSTANTIATE_TEST_SUITE_P(, LifecycleShellFolder, testing::ValuesIn(ShellFolderCases), NameOfCase());

TEST_F(Lifecycle, StartWritesTheDefaultSettingsFile)
{
    // No settings file exists beforehand. The whole text is compared, so a new default key or
    // another order of writing changes this expectation.
    Start(Gen2004);
    EXPECT_EQ("[User]\nInterval=60\nFiles=10\n[Files]\nNext=1\n", ProfileText(ConfigFile));
    DeinitModule();
}

// The descriptions are writable buffers the host is given; a host that
// writes into them must not change what the next run of the module passes.
TEST_F(Lifecycle, TheResetPutsTheDescriptionsBack)
{
    // Copies, not pointers: the buffers are overwritten next, and a pointer would only compare a
    // buffer with itself.
    const std::string autoText = RotatingDescription;
    const std::string alsoText = FixedNameDescription;
    // Needs ten bytes in each buffer, the terminating zero included.
    strcpy(RotatingDescription, "scribbled");
    strcpy(FixedNameDescription, "scribbled");
    ResetModule();
    EXPECT_EQ(autoText, RotatingDescription);
    EXPECT_EQ(alsoText, FixedNameDescription);
}

}  // namespace
