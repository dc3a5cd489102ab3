// A stand-in simulator for the native unit tests: it fills ImportTable with
// its own function tables and state block, and records every call made to it.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "host/host_services.h"
#include "module/module.h"

struct FakeHostCall {
    std::string Name;  // "register", "unregister", "save" or "unexpected"
    uint32_t Table;    // identifier of the table the entry was found in
    uint32_t Entry;    // entry index
    uint32_t Kind;     // the registration's first argument
    TickHandler Handler;
    std::string Title;
    std::string Description;
    // The pointers as the host got them, for a host that reads them later.
    const char* TitlePointer = nullptr;
    const char* DescriptionPointer = nullptr;
};

enum { FakeStateSize = 0x1200 };

struct FakeHostState {
    HostGeneration Generation = Gen98;  // the host it plays, as ConnectFakeHost was given
    std::vector<FakeHostCall> Calls;
    unsigned char State[FakeStateSize];
    // Where the host writes saved flights; empty = it writes nothing.
    std::string FlightFolder;
    // Its saves leave every file at 0 bytes, as on a full disk.
    bool EmptyFiles = false;
    // The sizes of the files its saves write, and whether they write the
    // companions of the main file at all: a partial save, or a smaller flight.
    uint64_t MainSize = 100;
    uint64_t CompanionSize = 100;
    bool WritesCompanions = true;
    // Its saves' files are written only at the next save call, before that
    // save's own: a host that writes an interval late.
    bool Late = false;
    std::string LateTitle;  // the save still to be written
    // The save writes only its first files, this many (the main file
    // first), as a host whose process is killed while it writes; 0: all.
    uint32_t WritesFiles = 0;
    // Called from inside each save before it writes anything, with the call
    // recorded: what was on disk when the host was asked.
    void (*BeforeWrite)() = nullptr;
    // Called from inside each save once its files are written, as a host
    // whose save runs its own message loop (and so the module's tick).
    void (*DuringSave)() = nullptr;
};

extern FakeHostState Host;

// Fills every row of ImportTable: all four function tables (entries that the
// generation does not serve record "unexpected") and the state block, with
// the host flying, ready and airborne.
void ConnectFakeHost(HostGeneration generation);
void ClearRow(uint32_t id);  // the host leaves that row at 0
void ClearEntry(uint32_t id, uint32_t index);

void SetWord16(uint32_t offset, uint16_t value);
void SetWord32(uint32_t offset, uint32_t value);
void SetPosition(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

std::vector<FakeHostCall> HostCalls(const std::string& name);

// The extensions of one save's files as the generation's host writes them,
// the main file's first.
std::vector<std::string> SaveExtensions(HostGeneration generation);
