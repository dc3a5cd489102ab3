// The real Varnholt.dll, loaded by the stand-in host in a 32-bit Windows
// process.
#include <gtest/gtest.h>

#include <string.h>

#include "tests/wine/real_module.h"

namespace {

// Each suite here is an empty subclass of RealModule, kept for its name: SetUp builds the root
// folder from the suite and test names, so every test has a folder of its own. TearDown unloads
// the module and closes the window, so a failed ASSERT may leave a test early without cleaning up.
class Exports : public RealModule {};

// What the loaded image itself says it exports.
TEST_F(Exports, ExactlyTheTwoRecordsByNameAsData)
{
    // The window has to exist before the load, since the module settles its interface version from
    // the window while loading. StandinInit is left out because only the loaded image is examined.
    ASSERT_TRUE(StandinOpenWindow(Sim2004));
    ASSERT_TRUE(StandinLoad());
    // A module handle is the address the image is mapped at, so the relative addresses in its
    // headers become pointers by adding base, with no translation through the section table.
    BYTE* base = reinterpret_cast<BYTE*>(Standin.Module);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS32*>(
        base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    EXPECT_EQ(IMAGE_FILE_MACHINE_I386, nt->FileHeader.Machine);
    EXPECT_TRUE(nt->FileHeader.Characteristics & IMAGE_FILE_DLL);
    const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    auto* exports = reinterpret_cast<IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    // The first count covers exports by ordinal too, the second only those with names. An extra
    // export by ordinal alone would make the first 3 and leave the second at 2.
    ASSERT_EQ(2u, exports->NumberOfFunctions);
    ASSERT_EQ(2u, exports->NumberOfNames);
    auto* names = reinterpret_cast<DWORD*>(base + exports->AddressOfNames);
    // The linker sorts the name table for binary search, so the indices are fixed: "ImportTable"
    // comes before "Linkage" whatever their order in the source.
    EXPECT_STREQ("ImportTable", reinterpret_cast<char*>(base + names[0]));
    EXPECT_STREQ("Linkage", reinterpret_cast<char*>(base + names[1]));
    // Both live in writable, non-executable memory: data, not code.
    for (void* record :
         {static_cast<void*>(Standin.Linkage), static_cast<void*>(Standin.Imports)}) {
        MEMORY_BASIC_INFORMATION info = {};
        ASSERT_NE(0u, VirtualQuery(record, &info, sizeof info));
        // A data page of an image is reported as write-copy until it is first written, then as
        // read-write, so either passes. The executable protections are separate bits and fail this
        // mask.
        EXPECT_TRUE(info.Protect & (PAGE_READWRITE | PAGE_WRITECOPY)) << std::hex << info.Protect;
    }
}

TEST_F(Exports, LinkageAndImportTableAsTheHostReadsThem)
{
    ASSERT_TRUE(StandinOpenWindow(Sim2002));
    ASSERT_TRUE(StandinLoad());
    const HostLinkage& linkage = *Standin.Linkage;
    EXPECT_EQ(0x111u, linkage.Ident);
    EXPECT_TRUE(InModule(reinterpret_cast<void*>(linkage.InitEntry)));
    EXPECT_TRUE(InModule(reinterpret_cast<void*>(linkage.DeinitEntry)));
    EXPECT_NE(linkage.InitEntry, linkage.DeinitEntry);
    EXPECT_EQ(0u, linkage.Flags);
    EXPECT_EQ(0u, linkage.Priority);
    EXPECT_EQ(0u, linkage.Tail);
    // Six table ids and the zero id that ends the list; the closing row must also have a null
    // pointer.
    const uint32_t ids[] = {0x01, 0x02, 0x03, 0x0F, 0x2C, 0x04, 0};
    for (int i = 0; i < 7; i++) EXPECT_EQ(ids[i], Standin.Imports[i].Id) << "row " << i + 1;
    EXPECT_EQ(nullptr, Standin.Imports[6].Pointer);
    EXPECT_TRUE(Standin.ClockPatched);
}

// What Windows shows in the file's properties.
TEST_F(Exports, VersionResource)
{
    // The version is read from the DLL on disk, so this test needs neither a window nor a load.
    std::string dll = root_ + "MODULES\\Varnholt.dll";
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(dll.c_str(), &handle);
    ASSERT_NE(0u, size);
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoA(dll.c_str(), 0, size, data.data()));
    // VerQueryValueA returns a pointer into data, so the text is copied out. A missing string
    // comes back empty and fails its comparison instead of dereferencing null. The block name
    // 040904B0 is US English (0409) with the Unicode code page (04B0, 1200).
    auto text = [&](const char* name) {
        char* value = nullptr;
        UINT length = 0;
        std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueA(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &length))
            return std::string();
        return std::string(value);
    };
    EXPECT_EQ(VARNHOLT_VERSION, text("FileVersion"));
    EXPECT_EQ(VARNHOLT_VERSION, text("ProductVersion"));
    EXPECT_EQ("Varnholt", text("ProductName"));
    EXPECT_EQ("Varnholt autosave module for Microsoft Flight Simulator", text("FileDescription"));
    EXPECT_NE(std::string::npos, text("LegalCopyright").find("Varnholt developers"));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    char numbers[64];
    // Each DWORD packs two 16-bit parts: version 1.2.3 is 0x00010002 in MS and 0x00030000 in LS.
    // The fourth part, the low half of LS, is not compared.
    snprintf(numbers, sizeof numbers, "%u.%u.%u", HIWORD(fixed->dwFileVersionMS),
             LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(VARNHOLT_VERSION, std::string(numbers));
    EXPECT_EQ(static_cast<DWORD>(VFT_DLL), fixed->dwFileType);
}

class Detection : public RealModule {};

struct VersionCase {
    const char* ClassName;  // nullptr: no window
    const char* Title;
    uint32_t InterfaceVersion;
};

TEST_F(Detection, InterfaceVersionUnderEachTitle)
{
    // The class name must match whole: FSMAINX gives 0 even with a 2002 title. Under a known
    // class, a title that names no generation, such as "Flight", gives 0x0900, the same as 2004.
    const VersionCase cases[] = {
        {"FS98MAIN", "Microsoft Flight Simulator 2004 - A Century of Flight", 0x0900},
        {"FS98MAIN", "Microsoft Flight Simulator 2002", 0x0800},
        {"FS98MAIN", "Microsoft Flight Simulator 2000", 0},
        {"FS98MAIN", "Microsoft Flight Simulator 98", 0},
        {"FSMAIN", "Flight", 0x0900},
        {"FSMAINX", "Microsoft Flight Simulator 2002", 0},
        {nullptr, nullptr, 0},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.Title ? c.Title : "no window");
        // A window left from the row before would be detected again, which matters most for the
        // last row, where there must be none.
        StandinCloseWindow();
        if (c.ClassName) ASSERT_TRUE(StandinOpenWindow(c.ClassName, c.Title));
        ASSERT_TRUE(StandinLoad());
        EXPECT_EQ(c.InterfaceVersion, Standin.Linkage->InterfaceVersion);
        StandinUnload();
    }
}

typedef int(WINAPI* StoredTitleRead)(HWND window, wchar_t* text, int size);

// Returning TRUE continues the enumeration and FALSE ends it, so the caller's handle stays null
// when nothing matches. The process check passes over a window of the same class in another
// process.
BOOL CALLBACK FindHostWindow(HWND window, LPARAM found)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (process != GetCurrentProcessId() || strcmp(name, "FS98MAIN") != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The host's main window belongs to another thread, busy while the module
// loads, and its title holds letters outside ASCII. Read without a message,
// the title comes in UTF-16, where each of them is one character and no
// token's: the tokens after them are found, and a dagger (U+2020), whose
// UTF-16 ends in the byte of a space, is no space. Windows 98 cannot read a
// title so; there the busy thread's title is taken as empty.
TEST_F(Detection, AStoredTitleWithLettersOutsideAsciiNamesItsGeneration)
{
    struct Case {
        const wchar_t* Title;
        uint32_t InterfaceVersion;
    };
    const Case cases[] = {
        {L"Flugsimulator f\u00fcr J\u00fcrgen 2002", 0x0800},
        {L"Simulateur de vol \u00e9dition\u00a0 2002", 0x0800},
        {L"Flight Simulator\u2020"
         L"2002",
         0x0900},
    };
    // Looked up at run time because Windows 98 lacks it; a null result also selects the expected
    // version below.
    StoredTitleRead read = reinterpret_cast<StoredTitleRead>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("user32.dll"), "InternalGetWindowText")));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        ASSERT_TRUE(StandinOpenWindowOnThread(Sim2002));
        HWND window = nullptr;
        EnumWindows(FindHostWindow, reinterpret_cast<LPARAM>(&window));
        ASSERT_NE(nullptr, window);
        // Setting the title sends a message to the window's thread and waits for it, so it must
        // come before that thread is made busy.
        ASSERT_TRUE(SetWindowTextW(window, c.Title));
        if (read != nullptr) {
            wchar_t stored[256] = {};
            read(window, stored, 256);
            ASSERT_EQ(std::wstring(c.Title), stored);
        }
        ASSERT_TRUE(StandinBusyWindowThread());
        bool hung = false;
        ASSERT_TRUE(StandinLoadWithin(60000, &hung))
            << (hung ? "the load hung" : "the load failed");
        // Only the thread that created a window can destroy it, so it is released before the
        // window is closed.
        StandinReleaseWindowThread();
        EXPECT_EQ(read != nullptr ? c.InterfaceVersion : SimHosts[Sim2004].InterfaceVersion,
                  Standin.Linkage->InterfaceVersion);
        StandinUnload();
        StandinCloseWindow();
    }
}

class Startup : public RealModule {};

TEST_F(Startup, MissingSettingsFileIsCreatedWithTheDefaults)
{
    Start(Sim2004);
    ASSERT_TRUE(FileExists(Config()));
    EXPECT_EQ("60", Setting("User", "Interval"));
    EXPECT_EQ("10", Setting("User", "Files"));
    EXPECT_EQ("1", Setting("Files", "Next"));
    std::string text = ReadFileText(Config());
    EXPECT_NE(std::string::npos, text.find("[User]")) << text;
    EXPECT_NE(std::string::npos, text.find("[Files]")) << text;
    // AlsoInterval is written only when AlsoSave is set, as the next test shows.
    EXPECT_EQ(std::string::npos, text.find("AlsoInterval")) << text;
    StandinDeinit();
}

TEST_F(Startup, SettingsAreNormalisedOnDisk)
{
    WriteSetting("User", "Interval", "abc");
    WriteSetting("User", "Files", "250");
    WriteSetting("User", "AlsoSave", "Keep");
    // Next ends at 100, the limited value of Files, and not at the 1 a new file gets.
    WriteSetting("Files", "Next", "-3");
    Start(Sim2002);
    EXPECT_EQ("60", Setting("User", "Interval"));
    EXPECT_EQ("100", Setting("User", "Files"));
    EXPECT_EQ("60", Setting("User", "AlsoInterval"));
    EXPECT_EQ("100", Setting("Files", "Next"));
    StandinDeinit();
}

// The sample shipped to pilots reads as the defaults, and its notes survive
// the module's writes.
TEST_F(Startup, SampleSettingsFile)
{
    ASSERT_TRUE(CopyFileA((StandinProgramFolder() + "Varnholt-sample.cfg").c_str(),
                          Config().c_str(), FALSE));
    StandinSetWord32(StandinReadyWord, 1);
    Start(Sim2002);
    // The first tick starts the schedule, so with 60 seconds the saves fall on ticks 61 and 121; a
    // third would need tick 181.
    for (int i = 0; i < 130; i++) StandinTick(1000);
    auto saves = StandinCalls("save");
    ASSERT_EQ(2u, saves.size());
    EXPECT_EQ(0u, saves[0].Title.rfind("Varnholt ", 0));
    EXPECT_EQ(0u, saves[1].Title.rfind("Varnholt ", 0));
    EXPECT_EQ(saves[0].Tick + 60000, saves[1].Tick);
    StandinDeinit();
    std::string text = ReadFileText(Config());
    EXPECT_NE(std::string::npos, text.find("; Seconds between rotating saves. Default 60."))
        << text;
    EXPECT_NE(std::string::npos, text.find(";AlsoSave=Last flight")) << text;
    EXPECT_NE(std::string::npos, text.find("Interval=60")) << text;
    // The leading newline limits the search to a live key at the start of a line, so a note
    // holding ";AlsoInterval" does not count.
    EXPECT_EQ(std::string::npos, text.find("\nAlsoInterval")) << text;
}

struct Place {
    uint32_t Table;
    uint32_t Register;
    uint32_t Unregister;
};

TEST_F(Startup, RegistersAndUnregistersThroughTheGenerationsEntry)
{
    // Indexed by the StandinGeneration value, so the rows must keep that order; the assertion
    // below checks only their number.
    const Place places[] = {{0x04, 6, 7}, {0x04, 6, 7}, {0x04, 6, 7}, {0x01, 270, 271}};
    static_assert(sizeof places / sizeof places[0] == SimGenerationCount, "a place a generation");
    for (StandinGeneration generation : AllGenerations) {
        SCOPED_TRACE(StandinTitle(generation));
        Start(generation);
        StandinInit();  // a second start does not register again
        auto registered = StandinCalls("register");
        ASSERT_EQ(1u, registered.size());
        EXPECT_EQ(places[generation].Table, registered[0].Table);
        EXPECT_EQ(places[generation].Register, registered[0].Entry);
        EXPECT_EQ(2u, registered[0].Kind);
        EXPECT_TRUE(InModule(reinterpret_cast<void*>(registered[0].Handler)));
        // The handler runs on the host's tick and returns cleanly.
        EXPECT_TRUE(StandinTick(1000));
        EXPECT_TRUE(StandinTick(1000));
        StandinDeinit();
        auto unregistered = StandinCalls("unregister");
        ASSERT_EQ(1u, unregistered.size());
        EXPECT_EQ(places[generation].Table, unregistered[0].Table);
        EXPECT_EQ(places[generation].Unregister, unregistered[0].Entry);
        EXPECT_EQ(2u, unregistered[0].Kind);
        // Unregistering must pass the same handler address that was registered.
        EXPECT_EQ(registered[0].Handler, unregistered[0].Handler);
        EXPECT_TRUE(StandinCalls("unexpected").empty());
        EXPECT_EQ(nullptr, Standin.Handler);
        StandinUnload();
        StandinCloseWindow();
    }
}

TEST_F(Startup, AbsentTickTableLeavesTheModuleUnregistered)
{
    // The first import row is table 0x01, the one through which 2004 registers its tick; the other
    // generations use 0x04. It must be withheld before the load. Stopping must then make no call
    // either, as there is no registration to undo.
    Standin.FillTables[0] = false;
    Start(Sim2004);
    EXPECT_TRUE(Standin.Calls.empty());
    StandinDeinit();
    EXPECT_TRUE(Standin.Calls.empty());
}

}  // namespace
