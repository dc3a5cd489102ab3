// Everything that differs between the host's generations, in one table. The
// rest of the module asks the table and never tests a generation by name:
// a new generation is a new row.
#pragma once

#include <stdint.h>

enum HostGeneration : uint32_t {
    Gen98 = 0,
    Gen2000 = 1,
    Gen2002 = 2,
    Gen2004 = 3,
    GenerationCount = 4,
};

enum {
    InterfaceVersionBuilt = 0x0800,  // what Linkage declares as built
};

// Where a host entry is: the identifier of its function table in ImportTable,
// and its index in that table.
struct EntryPlace {
    uint32_t TableId;
    uint32_t Index;
};

enum FlightFolderKind : uint32_t {
    FolderUnderRoot,    // RootDir + FolderBelowRoot
    FolderInDocuments,  // the user's documents folder and the host's subfolder
};

enum { MaxSaveExtensions = 6 };

struct GenerationRow {
    // Found in the main window's title, this names the generation. Tokens are
    // tried in the order of TitleOrder; the row without a token is the host
    // whose title holds none of them.
    const char* TitleToken;
    // What the module declares in Linkage.InterfaceVersion.
    uint32_t InterfaceVersion;
    EntryPlace RegisterTick;    // InitModule's, so that the host calls OnTick on its ticks
    EntryPlace UnregisterTick;  // DeinitModule's, handed the handler it registered
    EntryPlace SaveFlight;  // the host's own save, asked by both the rotating and fixed-name saves
    // Where the host writes a save's files, which the rotation lists and
    // deletes.
    FlightFolderKind FolderKind;
    const char* FolderBelowRoot;  // with FolderUnderRoot; ends in a backslash
    // The extensions of one save's files, the main one (written first) first,
    // ended by 0.
    const char* Extensions[MaxSaveExtensions + 1];
    // State block: whether the ready word gates a save, and where the
    // on-ground word is.
    bool ReadyWordGates;
    uint32_t OnGroundOffset;
};

// Indexed by HostGeneration; GenerationCount rows.
extern const GenerationRow Generations[];

// Every generation once, in the order their title tokens are tried; the one
// without a token last.
extern const HostGeneration TitleOrder[];
