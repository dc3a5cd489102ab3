/*
 * Takes the module through a host's life for the tests: clean records, window and attach, host
 * entries, start, ticks, stop. The steps share the globals Fake and Module, so one case must be
 * stopped before the next resets them.
 */
#include "tests/unit/fixture.h"

#include <ctype.h>

#include "saving/save_gate.h"
#include "saving/scheduler.h"
#include "settings/settings.h"

// The host's own titles, one a generation.
const char* const Titles[] = {
    "Microsoft Flight Simulator 98",
    "Microsoft Flight Simulator 2000",
    "Microsoft Flight Simulator 2002",
    "Microsoft Flight Simulator 2004 - A Century of Flight",
};
// Catches a missing title but not a wrong order: TitleOf indexes by the generation's value.
static_assert(sizeof Titles / sizeof Titles[0] == GenerationCount, "one title a generation");

const char* TitleOf(HostGeneration generation)
{
    return Titles[generation];
}

__attribute__((noinline)) void ScribbleOnTheStack()
{
    // Volatile, or the writes to an array never read could be optimised away.
    volatile char scratch[8192];
    for (size_t i = 0; i < sizeof scratch; i++) scratch[i] = 'x';
}

std::string CaseName(const std::string& words)
{
    // A word starts after a space or a mark that parts words, not after an
    // apostrophe: "newest's main file" is "NewestsMainFile".
    std::string name;
    bool wordStarts = true;
    for (char c : words) {
        if (isalnum(static_cast<unsigned char>(c)) == 0) {
            // A start stays pending across several marks: "table, not" gives "TableNot".
            wordStarts = wordStarts || c == ' ' || c == ',' || c == '-' || c == '/' || c == ':';
            continue;
        }
        name += wordStarts ? static_cast<char>(toupper(static_cast<unsigned char>(c))) : c;
        wordStarts = false;
    }
    return name;
}

std::ostream& operator<<(std::ostream& out, const NamedCase& c)
{
    return out << c.Name;
}

void ModuleTest::SetUp()
{
    // Before the resets, which would wipe the load counts that it checks.
    if (Used) StopAndCheckLibraries();
    Used = true;
    ResetFake();
    ResetModule();
}

void ModuleTest::TearDown()
{
    StopAndCheckLibraries();
}

void ModuleTest::StopAndCheckLibraries()
{
    if (Module.ShellFolderLib != 0 || Module.TickRegistered) DeinitModule();
    std::string held;
    for (const FakeLibrary& library : Fake.Libraries) {
        if (library.Loads != 0) held += " " + library.Name;
    }
    EXPECT_TRUE(AllLibrariesFreed()) << "still loaded:" << held;
}

void ModuleTest::Load(HostGeneration generation)
{
    AddHostWindow("FS98MAIN", TitleOf(generation));
    // Reason 1 is DLL_PROCESS_ATTACH; the window must already exist for the host to be detected.
    DllMain(reinterpret_cast<OsModule>(0x10000000), 1, nullptr);
    ConnectFakeHost(generation);
}

void ModuleTest::Start(HostGeneration generation)
{
    Load(generation);
    InitModule();
}

void ModuleTest::TickAt(uint32_t tick)
{
    // Fake.Time stays put; a test that needs a moving local clock sets it itself.
    Fake.Tick = tick;
    OnTick(0, 0);
}
