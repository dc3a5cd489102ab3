// The Windows each run plays, and the module on a pilot's machine whose
// folders and host texts hold letters outside ASCII.
//
// Each ctest entry names the Windows version its prefix plays
// (VARNHOLT_WINDOWS) and the generations flown on it; before any test runs,
// the run checks that Windows reports that version and that the ANSI code
// page is 1252, so that no entry can run under a version it does not name.
// The Windows test kit's run (VARNHOLT_WINDOWS=this) takes the Windows it
// finds, and tells it in its log.
//
// Wine plays a version by what it reports and by a few behaviours; inside it
// stays one NT-like system, with Unicode underneath and every function
// exported whatever version it plays. So these runs show the module under
// the version its host reports, not that Windows 98 has each function the
// module imports: check-dll.sh holds the imports to a short allow-list, and
// the DLL to Windows 4.0.
#include <shlobj.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tests/wine/real_module.h"

namespace {

struct WindowsCase {
    const char* Name;  // Wine's name for it, as VARNHOLT_WINDOWS gives it
    DWORD Platform;
    DWORD Major;  // as GetVersionEx tells a program without a manifest
    DWORD Minor;
    DWORD KernelMajor;  // as the kernel knows it, when that differs; else 0
    DWORD KernelMinor;
};

const WindowsCase WindowsCases[] = {
    {"win98", VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0, 0},
    {"win2k", VER_PLATFORM_WIN32_NT, 5, 0, 0, 0},
    {"winxp", VER_PLATFORM_WIN32_NT, 5, 1, 0, 0},
    // Windows 10 tells a program whose manifest does not name it that it
    // runs on Windows 8 (6.2); the hosts carry no such manifest, nor do the
    // test programs. Wine does the same.
    {"win10", VER_PLATFORM_WIN32_NT, 6, 2, 10, 0},
};

typedef LONG(WINAPI* RtlGetVersionCall)(OSVERSIONINFOW*);

// The documents subfolder the tests' language library names.
std::string LanguageFolder()
{
    std::string folder = "Varnholt Test Flights";
    HMODULE language = LoadLibraryA((StandinProgramFolder() + "language.dll").c_str());
    if (language != nullptr) {
        char text[128] = {};
        if (LoadStringA(language, 0x9000, text, sizeof text) > 0) folder = text;
        FreeLibrary(language);
    }
    return folder;
}

// The 2004 generation's tests empty its flight folders in the documents
// folder, which on a machine of its own is the pilot's: "Flight Simulator
// Files" may hold his saved flights, and the tests' own folder may be left
// by a run that did not end. Empty when there is no documents folder.
std::vector<std::string> FoldersTheTestsEmpty()
{
    char documents[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, 0, documents) != S_OK) return {};
    return {std::string(documents) + "\\Flight Simulator Files",
            std::string(documents) + "\\" + LanguageFolder()};
}

// listed: the folders an earlier program of the same run made, one a line.
bool Listed(const std::string& listed, const std::string& folder)
{
    return ("\n" + listed).find("\n" + folder + "\n") != std::string::npos;
}

// The first of those folders that is there and not listed; empty when none.
std::string FolderInTheWay(const std::string& listed)
{
    for (const std::string& folder : FoldersTheTestsEmpty()) {
        if (!Listed(listed, folder) && FileExists(folder)) return folder;
    }
    return "";
}

std::string WhyNoTestRuns(const std::string& folder)
{
    return folder +
           " is there already, and the tests of the 2004 generation would empty it, so no "
           "test runs. Move it elsewhere for the run, and back after it.";
}

class IntendedWindows : public ::testing::Environment {
public:
    // A run whose Windows or generations are not as it names them proves
    // nothing: the program ends before any test, rather than let GoogleTest
    // report its tests as skipped, which ctest would not count as failed.
    void SetUp() override
    {
        Check();
        if (::testing::Test::HasFatalFailure()) {
            fprintf(stderr, "This run is not on the Windows it names; no test runs.\n");
            fflush(stdout);
            _Exit(1);
        }
        if (!OnThisWindows()) return;
        KeepThePilotsFlights();
        if (::testing::Test::HasFatalFailure()) {
            fprintf(stderr, "A folder of this machine's own is in the way; no test runs.\n");
            fflush(stdout);
            _Exit(1);
        }
    }

private:
    // On a machine of its own, what Windows it is goes into the kit's log:
    // what a program without a manifest is told, and what the kernel knows.
    static void TellThisWindows()
    {
        OSVERSIONINFOA info = {};
        info.dwOSVersionInfoSize = sizeof info;
        ASSERT_TRUE(GetVersionExA(&info));
        OSVERSIONINFOW real = {};
        real.dwOSVersionInfoSize = sizeof real;
        auto kernel = reinterpret_cast<RtlGetVersionCall>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetVersion")));
        if (kernel == nullptr || kernel(&real) != 0) real = {};
        // The service pack, where there is one ("Service Pack 3").
        std::string pack = info.szCSDVersion[0] ? std::string(", ") + info.szCSDVersion : "";
        printf(
            "This Windows: GetVersionEx %lu.%lu build %lu (%s), kernel %lu.%lu build %lu%s, "
            "ANSI code page %u\n",
            info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber & 0xFFFF,
            info.dwPlatformId == VER_PLATFORM_WIN32_NT ? "NT" : "9x", real.dwMajorVersion,
            real.dwMinorVersion, real.dwBuildNumber, pack.c_str(), GetACP());
    }

    // The kit's run goes on only where the folders the tests empty are
    // absent, or made by an earlier program of the same run, which lists
    // them in VARNHOLT_KIT_FOLDERS; run-tests.cmd removes them at the end.
    // It asks first (--documents-free, below), so this stops a run only
    // when such a folder comes while it runs.
    static void KeepThePilotsFlights()
    {
        const char* made = getenv("VARNHOLT_KIT_FOLDERS");
        ASSERT_NE(nullptr, made) << "VARNHOLT_KIT_FOLDERS, the file of the folders the run made";
        ASSERT_FALSE(FoldersTheTestsEmpty().empty()) << "no documents folder";
        std::string listed = FileExists(made) ? ReadFileText(made) : "";
        std::string inTheWay = FolderInTheWay(listed);
        ASSERT_EQ("", inTheWay) << WhyNoTestRuns(inTheWay);
        FILE* file = fopen(made, "ab");
        ASSERT_NE(nullptr, file) << made;
        for (const std::string& folder : FoldersTheTestsEmpty()) {
            if (!Listed(listed, folder)) fprintf(file, "%s\n", folder.c_str());
        }
        fclose(file);
    }

    void Check()
    {
        // The tests give text outside ASCII as bytes of code page 1252, as
        // a German or French Windows has it.
        ASSERT_EQ(1252u, GetACP()) << "the ANSI code page";
        const char* generations = getenv("VARNHOLT_GENERATIONS");
        if (generations != nullptr) {
            std::vector<StandinGeneration> named;
            ASSERT_TRUE(ParseGenerations(generations, &named))
                << "VARNHOLT_GENERATIONS=" << generations;
        }
        const char* intended = getenv("VARNHOLT_WINDOWS");
        if (intended == nullptr) return;  // run by hand: whatever the prefix plays
        if (OnThisWindows()) {
            TellThisWindows();
            return;
        }
        const WindowsCase* expected = nullptr;
        for (const WindowsCase& c : WindowsCases) {
            if (strcmp(c.Name, intended) == 0) expected = &c;
        }
        ASSERT_NE(nullptr, expected)
            << "VARNHOLT_WINDOWS=" << intended << " is no version the tests know";
        OSVERSIONINFOA info = {};
        info.dwOSVersionInfoSize = sizeof info;
        ASSERT_TRUE(GetVersionExA(&info));
        ASSERT_EQ(expected->Platform, info.dwPlatformId) << intended;
        ASSERT_EQ(expected->Major, info.dwMajorVersion) << intended;
        ASSERT_EQ(expected->Minor, info.dwMinorVersion) << intended;
        // The older call packs the same, with the top bit set on Windows 95,
        // 98 and Me.
        DWORD packed = GetVersion();
        ASSERT_EQ(expected->Platform == VER_PLATFORM_WIN32_WINDOWS, (packed & 0x80000000u) != 0)
            << intended;
        ASSERT_EQ(expected->Major, LOBYTE(LOWORD(packed))) << intended;
        ASSERT_EQ(expected->Minor, HIBYTE(LOWORD(packed))) << intended;
        if (expected->KernelMajor != 0) {
            auto kernel = reinterpret_cast<RtlGetVersionCall>(reinterpret_cast<void*>(
                GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetVersion")));
            ASSERT_NE(nullptr, kernel);
            OSVERSIONINFOW real = {};
            real.dwOSVersionInfoSize = sizeof real;
            ASSERT_EQ(0, kernel(&real));
            ASSERT_EQ(expected->KernelMajor, real.dwMajorVersion) << intended;
            ASSERT_EQ(expected->KernelMinor, real.dwMinorVersion) << intended;
        }
        printf("Windows %s: GetVersionEx %lu.%lu build %lu, ANSI code page %u\n", intended,
               info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber & 0xFFFF, GetACP());
    }
};

[[maybe_unused]] ::testing::Environment* const Intended =
    ::testing::AddGlobalTestEnvironment(new IntendedWindows);

}  // namespace

// Given --documents-free alone, the program runs no test: it only answers
// whether the documents folder is free for the kit's run (status 0) or, in
// one line, why not (status 3). run-tests.cmd asks before it copies or runs
// anything, so that a folder in the way changes nothing.
int main(int argc, char** argv)
{
    if (argc == 2 && strcmp(argv[1], "--documents-free") == 0) {
        std::string inTheWay = FolderInTheWay("");
        if (inTheWay.empty()) return 0;
        printf("%s\n", WhyNoTestRuns(inTheWay).c_str());
        return 3;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

// A German pilot's machine (the prefix wineprefix-winxp-1252): the host in a
// folder named for him, his documents folder as Windows 2000 and XP name it
// in German, and a language library whose subfolder has an en dash, umlauts
// and an accent. The module's text is ANSI, here code page 1252; the same
// names in UTF-16 below are the letters Windows keeps on disk.
const char* const PilotRoot = "C:\\Spiele\\Flugsimulatoren\\J\xFCrgen\\";
const char* const PilotDocuments = "C:\\Dokumente und Einstellungen\\J\xFCrgen\\Eigene Dateien";
const char* const PilotFlights =
    "C:\\Dokumente und Einstellungen\\J\xFCrgen\\Eigene Dateien\\"
    "Flugsimulator-Dateien \x96 Fl\xFCge f\xFCr Ren\xE9\\";
const char* const PilotTitle =
    "Rundflug \xFC"
    "ber Z\xFCrich \x96 Gen\xE8ve";
const wchar_t* const PilotRootW = L"C:\\Spiele\\Flugsimulatoren\\J\u00fcrgen\\";
const wchar_t* const PilotFlightsW =
    L"C:\\Dokumente und Einstellungen\\J\u00fcrgen\\Eigene Dateien\\"
    L"Flugsimulator-Dateien \u2013 Fl\u00fcge f\u00fcr Ren\u00e9\\";
const wchar_t* const PilotTitleW = L"Rundflug \u00fcber Z\u00fcrich \u2013 Gen\u00e8ve";

std::wstring Widen(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

class CodePage1252 : public RealModule {
protected:
    void SetUp() override
    {
        const char* folders = getenv("VARNHOLT_FOLDERS");
        if (folders == nullptr || strcmp(folders, "1252") != 0) {
            GTEST_SKIP() << "runs in the prefix with a pilot's folders, wineprefix-winxp-1252";
        }
        char documents[MAX_PATH] = {};
        ASSERT_EQ(S_OK, SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, 0, documents));
        ASSERT_STREQ(PilotDocuments, documents) << "the prefix's documents folder";
        RealModule::SetUp();
        base_ = PilotRoot;
    }

    // The pilot's language library in the root, and an empty flight folder.
    std::string PrepareFolder(StandinGeneration generation)
    {
        Standin.Generation = generation;
        EXPECT_TRUE(CopyFileA((StandinProgramFolder() + "language-1252.dll").c_str(),
                              (root_ + "language.dll").c_str(), FALSE));
        RemoveTree(StandinFlightFolder());
        return StandinFlightFolder();
    }
};

TEST_F(CodePage1252, SavesDeletionsAndTheSettingsFileInEachGeneration)
{
    const char* const within[] = {"PILOTS\\", "PILOTS\\", "FLIGHTS\\MYFLTS\\", nullptr};
    const wchar_t* const withinW[] = {L"PILOTS\\", L"PILOTS\\", L"FLIGHTS\\MYFLTS\\", nullptr};
    static_assert(sizeof within / sizeof within[0] == SimGenerationCount, "a folder a generation");
    static_assert(sizeof withinW / sizeof withinW[0] == SimGenerationCount,
                  "a folder a generation");
    for (StandinGeneration generation : AllGenerations) {
        SCOPED_TRACE(StandinTitle(generation));
        NewRoot(StandinTitle(generation));
        std::string folder = PrepareFolder(generation);
        EXPECT_EQ(within[generation] ? root_ + within[generation] : PilotFlights, folder);
        WriteSetting("User", "Files", "3");
        WriteSetting("User", "AlsoSave", PilotTitle);
        WriteSetting("User", "AlsoInterval", "120");
        StandinSetWord32(StandinReadyWord, 1);
        Start(generation);
        StandinTick(1000);
        for (int i = 0; i < 5 * 60; i++) StandinTick(1000);
        StandinDeinit();

        std::vector<std::string> rotating;
        size_t fixed = 0;
        for (const StandinCall& call : StandinCalls("save")) {
            if (call.Title == PilotTitle) {
                fixed++;
            } else {
                rotating.push_back(call.Title);
            }
        }
        ASSERT_EQ(5u, rotating.size());
        EXPECT_EQ(2u, fixed);
        // The two oldest rotating saves went; the newest three and the
        // fixed-name save stay.
        std::vector<std::string> expected;
        for (const std::string& title :
             {rotating[2], rotating[3], rotating[4], std::string(PilotTitle)}) {
            for (const std::string& ext : StandinExtensions()) expected.push_back(title + ext);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, ListFolder(folder));

        // The settings file in the pilot's root, read and written by the
        // module, holds the title in the ANSI code page, as Windows keeps
        // an ANSI profile file.
        EXPECT_EQ(rotating[3].substr(9), Setting("Files", "1"));
        EXPECT_EQ(rotating[4].substr(9), Setting("Files", "2"));
        EXPECT_EQ(rotating[2].substr(9), Setting("Files", "3"));
        EXPECT_EQ("3", Setting("Files", "Next"));
        EXPECT_NE(std::string::npos,
                  ReadFileText(Config()).find(std::string("AlsoSave=") + PilotTitle));

        // The same files by their UTF-16 names: the ANSI text went through
        // code page 1252 into the letters the pilot reads.
        std::wstring rootW = std::wstring(PilotRootW) + Widen(StandinTitle(generation)) + L"\\";
        std::wstring folderW = withinW[generation] ? rootW + withinW[generation] : PilotFlightsW;
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((rootW + L"Varnholt.cfg").c_str()));
        for (const std::string& ext : StandinExtensions()) {
            std::wstring file = folderW + PilotTitleW + Widen(ext);
            EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(file.c_str())) << ext;
            file = folderW + Widen(rotating[4] + ext);
            EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(file.c_str())) << ext;
        }
        StandinUnload();
        StandinCloseWindow();
    }
}

}  // namespace
