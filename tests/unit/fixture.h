// Shared set-up for the unit tests: a fresh fake machine and fake host, and
// the module's records as at library load.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "module/module.h"
#include "tests/unit/fake_host.h"
#include "tests/unit/fake_platform.h"

// A main-window title of each generation.
const char* TitleOf(HostGeneration generation);

// Overwrites the stack below the caller, where a title or description kept
// in a dead stack frame would have stood.
void ScribbleOnTheStack();

// A case's name as a parameterised test's name: its words run together, each
// capitalised, and what is not a letter or a digit left out ("rotating, from
// the first tick" gives "RotatingFromTheFirstTick").
std::string CaseName(const std::string& words);

// A case of a table that a parameterised test walks: GoogleTest names the
// case, and prints it in a failure, by its Name.
struct NamedCase {
    const char* Name;
};
std::ostream& operator<<(std::ostream& out, const NamedCase& c);

// Names each case of a parameterised test by its Name.
struct NameOfCase {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const
    {
        return CaseName(info.param.Name);
    }
};

// The fixture of a parameterised test whose cases are a table of Case.
template <typename Fixture, typename Case>
class TableTest : public Fixture, public testing::WithParamInterface<Case> {
};

class ModuleTest : public ::testing::Test {
protected:
    // A table of cases is a parameterised test (TableTest), one test a case.
    // A sweep whose cases are known only as it runs (every platform call
    // failed in turn) calls SetUp again for each; each call after the first
    // ends the case before as TearDown ends the test.
    void SetUp() override;
    // Stops a module still started, then fails the test if a library load
    // was not freed.
    void TearDown() override;

    // The loader's attach (which detects the host from the window of the
    // given generation), then the host fills ImportTable.
    void Load(HostGeneration generation);
    // Load, then the host starts the module.
    void Start(HostGeneration generation);
    // Advances the fake clock and calls the tick handler as the host does.
    void TickAt(uint32_t tick);

    static constexpr const char* ConfigFile = "C:\\Sim\\Varnholt.cfg";

private:
    void StopAndCheckLibraries();
    bool Used = false;  // SetUp has run once in this test
};
