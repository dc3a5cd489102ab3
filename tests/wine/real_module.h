// The fixture of the Windows integration tests: a fresh simulator root per
// test, and the host's order of opening its window, loading and starting.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/standin/standin.h"

inline const StandinGeneration AllGenerations[] = {Sim98, Sim2000, Sim2002, Sim2004};

class RealModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Standin = StandinHost();
        root_ = StandinProgramFolder() + "sim\\" + info->test_suite_name() + "." + info->name() + "\\";
        base_ = root_;
        ASSERT_TRUE(StandinPrepareRoot(root_, StandinProgramFolder() + "Varnholt.dll"));
    }

    void TearDown() override
    {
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
        CopyFileA((StandinProgramFolder() + "language.dll").c_str(), (root_ + "language.dll").c_str(),
                  FALSE);
        std::string folder = StandinFlightFolder();
        RemoveTree(folder);
        return StandinFlightFolder();
    }

    std::string Config() const { return root_ + "Varnholt.cfg"; }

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
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<const char*>(address), &owner);
        return owner == Standin.Module;
    }

    std::string base_;
    std::string root_;
};

