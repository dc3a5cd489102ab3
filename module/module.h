// The module as the Windows loader and the host see it: the Linkage record
// the host reads, and the calls by which the loader and the host start and
// stop the module. This is the top of the module: it wires the host binding,
// the settings and the saving together.
#pragma once

#include <stdint.h>

#include "host/module_state.h"
#include "platform/platform.h"

typedef void(VH_STDCALL* EntryFn)();

// Read by the host right after the library loads. Seven 32-bit fields.
struct LinkageRecord {
    uint32_t Ident;             // always 0x111
    EntryFn InitEntry;          // InitModule
    EntryFn DeinitEntry;        // DeinitModule
    uint32_t Flags;             // 0
    uint32_t Priority;          // 0
    uint32_t InterfaceVersion;  // 0x0800 as built; settled at process attach
    void* Tail;                 // 0
};

extern "C" VH_VISIBLE LinkageRecord Linkage;

#if defined(__i386__)
static_assert(sizeof(LinkageRecord) == 28, "the host reads seven 32-bit fields");
static_assert(__builtin_offsetof(LinkageRecord, InterfaceVersion) == 20, "field 6");
#endif

enum {
    LinkageIdent = 0x111,
    LoaderProcessAttach = 1,  // DllMain's reason when the library is loaded
    // SetErrorMode while the shell-folder library loads: no critical-error
    // box and no box for a file that cannot be opened.
    QuietErrorMode = 0x8001,
};

#define VH_SHELL_FOLDER_LIB "SHFolder.DLL"

// Windows loader notification. Always answers 1.
extern "C" VH_VISIBLE int VH_STDCALL DllMain(OsModule instance, uint32_t reason, void* reserved);

// Called by the host through Linkage, one at a time, never inside OnTick.
void VH_STDCALL InitModule();
void VH_STDCALL DeinitModule();

// Puts every module-wide record back as at library load: the one reset that
// tests, the fuzz target and the benchmarks use between runs.
void ResetModule();
