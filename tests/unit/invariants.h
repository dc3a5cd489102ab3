// What must hold of the module's records whatever the settings file, the host
// or Windows did: checked after every fault-injection run, fuzz input and soak.
#pragma once

#include <string.h>

#include <string>

#include "module/module.h"
#include "settings/settings.h"
#include "tests/unit/fake_platform.h"

// Empty when all holds; otherwise what does not.
inline std::string BrokenInvariant(bool afterStop)
{
    if (Settings.FileCount > MaxFileCount) return "FileCount over 100";
    // With no slots the cursor is never used, and is kept as the file says.
    if (Settings.FileCount != 0 && Settings.SlotCursor >= Settings.FileCount) {
        return "cursor " + std::to_string(Settings.SlotCursor) + " not below FileCount";
    }
    for (uint32_t i = 0; i < MaxFileCount; i++) {
        if (memchr(Settings.SlotNames[i], 0, SlotNameSize) == nullptr) {
            return "slot name " + std::to_string(i + 1) + " not ended within 31 characters";
        }
    }
    if (memchr(Settings.FixedName, 0, FixedNameSize) == nullptr) return "AlsoSave name not ended";
    if (memchr(Module.RootDir, 0, RootDirSize) == nullptr) return "RootDir not ended";
    if (memchr(Module.ConfigPath, 0, RootFilePathSize) == nullptr) return "ConfigPath not ended";
    if (Settings.IntervalMs < 1000 || Settings.FixedNameIntervalMs < 1000)
        return "sub-second interval";
    if (Fake.HungCalls != 0) return "the load waited on a busy window's thread";
    if (afterStop && !AllLibrariesFreed()) return "a library was not freed";
    if (afterStop && Module.TickRegistered) return "still registered after the stop";
    return "";
}
