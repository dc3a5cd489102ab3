// Where the host keeps saved flights, per generation. The module needs it only
// to delete the files of its own older rotating saves.
#pragma once

#include <stdint.h>

enum {
    FlightPathSize = 1024,       // the working path buffer, with NUL
    LanguageStringId = 0x9000,   // names the 2004 host's documents subfolder
    LanguageStringSize = 128,    // at most 127 characters are stored
    DocumentsFolderId = 5,       // the user's personal documents folder
    DocumentsPathSize = 260,     // what SHGetFolderPathA may write, with NUL
};

// Writes the flight folder, ending in a backslash, at the start of path
// (FlightPathSize characters) and answers true. Answers false when no folder
// can be settled: the 2004 host's documents folder is not to be had, or no
// root folder is known. The caller then must not build a path from it.
// Worked out afresh on every call; the language library is loaded and freed
// each time.
bool ResolveFlightFolder(char* path);
