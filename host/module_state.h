// The module-wide record of what the module knows of its host: which
// generation it runs in, where the host's root folder and the settings file
// are, and the shell-folder library it holds.
#pragma once

#include <stdint.h>

#include "host/generations.h"
#include "platform/platform.h"

// Limits, each counting the NUL.
enum {
    ModulePathSize = 260,  // GetModuleFileNameA buffer; a full one is a cut path
    // RootDir is cut from the module path, so at most 259 characters.
    RootDirSize = ModulePathSize,
    // RootDir plus a library or settings file name always fits.
    RootFilePathSize = RootDirSize + 16,
};

#define VH_CONFIG_NAME "Varnholt.cfg"

// Same as SHGetFolderPathA: 0 on success.
typedef long(VH_STDCALL* GetFolderPathFn)(void* owner, int folder, void* token, uint32_t flags,
                                          char* path);

struct ModuleStateRecord {
    OsModule Instance;          // this library, as the loader passed it
    HostGeneration Generation;  // Gen98 until DetectHost sets it
    char RootDir[RootDirSize];  // host root folder; may be empty
    // RootDir + "Varnholt.cfg". Empty when the module's own path was cut or
    // unreadable: no root folder is known, and nothing is read or written
    // relative to it.
    char ConfigPath[RootFilePathSize];
    OsModule ShellFolderLib;        // loaded "SHFolder.DLL", or 0
    GetFolderPathFn GetFolderPath;  // its "SHGetFolderPathA", or 0
    bool TickRegistered;            // OnTick is registered with the host
};

extern ModuleStateRecord Module;

// The table row of Module.Generation.
const GenerationRow& CurrentGeneration();

// True when RootDir was made from a whole module path.
bool RootKnown();

// Settles RootDir and ConfigPath from the module's own path.
void SettleRoot();

// Puts Module back as at library load.
void ResetModuleState();
