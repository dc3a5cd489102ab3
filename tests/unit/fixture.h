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

class ModuleTest : public ::testing::Test {
protected:
    // A test that walks a table calls SetUp again for each case; each call
    // after the first ends the case before as TearDown ends the test.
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
