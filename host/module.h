// The module's entry side: the Linkage record the host reads, the module-wide
// state, and the calls by which the Windows loader and the host start and stop
// the module.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

enum HostGeneration : uint32_t {
    Gen98 = 0,
    Gen2000 = 1,
    Gen2002 = 2,
    Gen2004 = 3,
};

typedef void(VH_STDCALL* EntryFn)();

// Read by the host right after the library loads. Seven 32-bit fields.
struct LinkageRecord {
    uint32_t Ident;             // always 0x111
    EntryFn InitEntry;          // InitModule
    EntryFn DeinitEntry;        // DeinitModule
    uint32_t Flags;             // 0
    uint32_t Priority;          // 0
    uint32_t InterfaceVersion;  // 0x0800 as built; DetectHost settles it
    void* Tail;                 // 0
};

extern "C" LinkageRecord Linkage;

#if defined(__i386__)
static_assert(sizeof(LinkageRecord) == 28, "the host reads seven 32-bit fields");
static_assert(__builtin_offsetof(LinkageRecord, InterfaceVersion) == 20, "field 6");
#endif

enum {
    LinkageIdent = 0x111,
    InterfaceVersionBuilt = 0x0800,
    InterfaceVersion2004 = 0x0900,
};

// Limits, each counting the NUL.
enum {
    ModulePathSize = 260,  // GetModuleFileNameA buffer; a full one is a cut path
    ClassNameSize = 256,   // window class names are read up to 255 characters
    WindowTitleSize = 255, // titles up to 254 characters
    TitleWaitMs = 1000,    // the longest wait for another thread's window title
};

#define VH_CONFIG_NAME "Varnholt.cfg"
#define VH_SHELL_FOLDER_LIB "SHFolder.DLL"

enum {
    // RootDir is cut from the module path, so at most 259 characters.
    RootDirSize = ModulePathSize,
    // RootDir plus a library or settings file name always fits.
    RootFilePathSize = RootDirSize + 16,
};

// Same as SHGetFolderPathA: 0 on success.
typedef long(VH_STDCALL* GetFolderPathFn)(void* owner, int folder, void* token,
                                          uint32_t flags, char* path);

struct ModuleStateRecord {
    OsModule Instance;            // this library, as the loader passed it
    HostGeneration Generation;    // Gen98 until DetectHost sets it
    char RootDir[RootDirSize];    // host root folder; may be empty
    uint32_t RootLen;             // characters in RootDir
    // RootDir + "Varnholt.cfg". Empty when the module's own path was cut or
    // unreadable: no root folder is known, and nothing is read or written
    // relative to it.
    char ConfigPath[RootFilePathSize];
    OsModule ShellFolderLib;      // loaded "SHFolder.DLL", or 0
    GetFolderPathFn GetFolderPath;  // its "SHGetFolderPathA", or 0
    bool TickRegistered;          // OnTick is registered with the host
};

extern ModuleStateRecord Module;

// True when RootDir was made from a whole module path.
bool RootKnown();

// Windows loader notification. Always answers 1.
extern "C" int VH_STDCALL DllMain(OsModule instance, uint32_t reason, void* reserved);

// Finds the host's main window in this process and settles Generation and
// Linkage.InterfaceVersion. Run once, at process attach.
void DetectHost();

// Settles RootDir, RootLen and ConfigPath from the module's own path.
void SettleRoot();

// Called by the host through Linkage, one at a time, never inside OnTick.
void VH_STDCALL InitModule();
void VH_STDCALL DeinitModule();

// Puts every module-wide record back as at library load (for tests).
void ResetModule();
