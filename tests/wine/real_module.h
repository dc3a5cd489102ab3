// The fixture of the Windows integration tests: a fresh simulator root per
// test, and the host's order of opening its window, loading and starting.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "tests/standin/standin.h"

// The generations named in text ("98,2000"); false when a name is not one.
inline bool ParseGenerations(const char* text, std::vector<StandinGeneration>* generations)
{
    generations->clear();
    std::string list = text;
    for (size_t at = 0; at <= list.size();) {
        size_t end = list.find(',', at);
        if (end == std::string::npos) end = list.size();
        std::string name = list.substr(at, end - at);
        int found = SimGenerationCount;
        for (int g = 0; g < SimGenerationCount; g++) {
            if (name == SimHosts[g].Name) found = g;
        }
        if (found == SimGenerationCount) return false;
        generations->push_back(static_cast<StandinGeneration>(found));
        at = end + 1;
    }
    return true;
}

// The generations this run is for. The ctest entry for one Windows version
// names the generations flown on it in VARNHOLT_GENERATIONS; run by hand,
// every one. A list that does not parse leaves this empty, and the run's own
// check fails it (windows_versions_test.cpp).
inline const std::vector<StandinGeneration> AllGenerations = [] {
    std::vector<StandinGeneration> generations;
    for (int g = 0; g < SimGenerationCount; g++)
        generations.push_back(static_cast<StandinGeneration>(g));
    const char* named = getenv("VARNHOLT_GENERATIONS");
    if (named != nullptr && !ParseGenerations(named, &generations)) generations.clear();
    return generations;
}();

// The Windows test kit's run (run-tests.cmd) on whatever Windows it is
// unpacked on, a pilot's own machine with its own folders, rather than a
// Wine prefix that plays the Windows a ctest entry names.
inline bool OnThisWindows()
{
    const char* windows = getenv("VARNHOLT_WINDOWS");
    return windows != nullptr && std::string(windows) == "this";
}

// The description of every rotating save.
inline const char* const RotatingText =
    "This was saved automatically by Varnholt on the day and at the time indicated by the name";

// A name of the local day and time: what the module names a save at t.
inline std::string NameAt(const SYSTEMTIME& t)
{
    static const char days[] = "SunMonTueWedThuFriSat";
    char name[32];
    snprintf(name, sizeof name, "%.3s %02u%02u%02u", days + 3 * t.wDayOfWeek, t.wHour, t.wMinute,
             t.wSecond);
    return name;
}

// t moved on by seconds.
inline SYSTEMTIME Later(const SYSTEMTIME& t, int64_t seconds)
{
    return StandinTimeAfter(t, seconds * 1000);
}

class RealModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Standin = StandinHost();
        // On the prefix's own drive C:, so that runs in other prefixes at
        // the same time keep to roots of their own; the kit's run keeps to
        // its own folder (VARNHOLT_SIM, ending in a backslash).
        const char* sim = getenv("VARNHOLT_SIM");
        root_ = std::string(sim != nullptr ? sim : "C:\\sim\\") + info->test_suite_name() + "." +
                info->name() + "\\";
        base_ = root_;
        ASSERT_TRUE(StandinPrepareRoot(root_, StandinProgramFolder() + "Varnholt.dll"));
    }

    void TearDown() override
    {
        StandinReleaseHeld();
        StandinUnload();
        StandinCloseWindow();
    }

    // Window, load, start: the host's order.
    void Start(StandinGeneration generation)
    {
        ASSERT_TRUE(StandinOpenWindow(generation));
        ASSERT_TRUE(StandinLoad());
        StandinInit();
    }

    // A fresh root of its own, for tests that run several hosts in turn.
    void NewRoot(const std::string& name)
    {
        StandinUnload();
        StandinCloseWindow();
        Standin = StandinHost();
        root_ = base_ + name + "\\";
        ASSERT_TRUE(StandinPrepareRoot(root_, StandinProgramFolder() + "Varnholt.dll"));
    }

    // The 2004 host's language library in the root, and an empty flight
    // folder for the generation.
    std::string PrepareFlightFolder(StandinGeneration generation)
    {
        Standin.Generation = generation;
        CopyFileA((StandinProgramFolder() + "language.dll").c_str(),
                  (root_ + "language.dll").c_str(), FALSE);
        std::string folder = StandinFlightFolder();
        RemoveTree(folder);
        return StandinFlightFolder();
    }

    // A root of its own for one generation of a test that flies each in
    // turn, with that generation's empty flight folder, which it returns.
    std::string FreshRootFor(StandinGeneration generation)
    {
        NewRoot("gen" + std::to_string(generation));
        return PrepareFlightFolder(generation);
    }

    // The host flying: ready, not held, off the ground in every generation.
    void Airborne()
    {
        StandinSetWord32(StandinReadyWord, 1);
        StandinSetWord16(StandinHoldWord, 0);
        for (int g = 0; g < SimGenerationCount; g++)
            StandinSetWord16(SimHosts[g].OnGroundOffset, 0);
    }

    // The 2002 host started in flight, with the fixed-name save "Keep" every
    // alsoInterval seconds beside the rotating save.
    void StartKeeping(const char* alsoInterval)
    {
        PrepareFlightFolder(Sim2002);
        WriteSetting("User", "AlsoSave", "Keep");
        WriteSetting("User", "AlsoInterval", alsoInterval);
        Airborne();
        Start(Sim2002);
    }

    // The files of the rotating saves of these names, sorted as ListFolder
    // gives them.
    std::vector<std::string> FilesOf(const std::vector<std::string>& names)
    {
        std::vector<std::string> files;
        for (const std::string& name : names) {
            for (const std::string& ext : StandinExtensions())
                files.push_back("Varnholt " + name + ext);
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    std::string Config() const { return root_ + "Varnholt.cfg"; }

    // A file of the given bytes, as the pilot or another program left it.
    static void Touch(const std::string& path, const std::string& bytes = "")
    {
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, file) << path;
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }

    void WriteSetting(const char* section, const char* key, const char* value)
    {
        WritePrivateProfileStringA(section, key, value, Config().c_str());
    }

    std::string Setting(const char* section, const char* key) const
    {
        char value[256] = {};
        GetPrivateProfileStringA(section, key, "<absent>", value, sizeof value, Config().c_str());
        return value;
    }

    // Every file below folder, but not below except, with its size and
    // last write time: what must not change.
    static void Snapshot(const std::string& folder, const std::string& except,
                         std::map<std::string, std::string>* files)
    {
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA((folder + "*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return;
        do {
            std::string name = found.cFileName;
            std::string path = folder + name;
            if (name == "." || name == "..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // Not into a Wine prefix: Wine's own files, which change as
                // the tests run in it, and drive links that Wine hides only
                // in its own prefix (z: in another leads round the whole
                // Unix tree).
                if (FileExists(path + "\\system.reg")) continue;
                if (path + "\\" != except) Snapshot(path + "\\", except, files);
                continue;
            }
            (*files)[path] = std::to_string(found.nFileSizeLow) + "@" +
                             std::to_string(found.ftLastWriteTime.dwLowDateTime) + "." +
                             std::to_string(found.ftLastWriteTime.dwHighDateTime);
        } while (FindNextFileA(find, &found));
        FindClose(find);
    }

    bool InModule(const void* address) const
    {
        HMODULE owner = nullptr;
        GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<const char*>(address), &owner);
        return owner == Standin.Module;
    }

    std::string base_;
    std::string root_;
};
