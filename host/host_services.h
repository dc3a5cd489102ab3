// The host's side of the module: the ImportTable it fills in at load, and one
// wrapper for each host service the module calls.
//
// A service whose table or entry the host left at 0 is absent; its wrapper
// then does nothing and answers false, which turns the feature off.
#pragma once

#include <stdint.h>

#include "host/host_layout.h"
#include "platform/platform.h"

// One row: an identifier, then the pointer the host writes (0 as built).
struct ImportRow {
    uint32_t Id;    // a ServiceId: which service the host is asked for
    void* Pointer;  // the service's table or block, as the host gave it; 0 = absent
};

enum { ImportRowCount = 7 };

extern "C" VH_VISIBLE ImportRow ImportTable[ImportRowCount];

#if defined(__i386__)
static_assert(sizeof(void*) == 4, "the host passes 32-bit pointers");
static_assert(sizeof(ImportRow) == 8, "a row is two 32-bit words");
static_assert(sizeof(ImportTable) == 56, "seven rows");
#endif

// The module's tick handler type: two 32-bit arguments, both ignored.
typedef void(VH_STDCALL* TickHandler)(uint32_t, uint32_t);

// Passed as the first argument of the tick registration calls.
enum { TickRegistrationKind = 2 };

// Registration of the tick handler, through the current generation's entry.
bool RegisterTick(TickHandler handler);
bool UnregisterTick(TickHandler handler);

// A description the host is given with a save, with NUL. Writable: the host's
// save call takes a plain character pointer.
enum { DescriptionSize = 256 };

// True when the current generation's flight-save entry is present.
bool SaveFlightPresent();
// Asks the host to save the current flight under title, with description.
// The host's answer is not read.
bool SaveFlight(const char* title, const char* description);

// The host's state block, or 0 when the host gave none.
const unsigned char* HostStateBlock();

// Puts ImportTable back as built: identifiers in place, every pointer 0.
void ResetImportTable();
