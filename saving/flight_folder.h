// Where the host keeps saved flights, per generation, and the rules of the
// file names there: the module looks in that folder only at its own rotating
// saves (to tell whether the newest is whole, and to delete the oldest), and
// no name becomes a path in it unless FitsFlightFolder takes it.
#pragma once

#include <stdint.h>

enum {
    FlightPathSize = 1024,      // the working path buffer, with NUL
    LanguageStringId = 0x9000,  // names the 2004 host's documents subfolder
    LanguageStringSize = 128,   // at most 127 characters are stored
    DocumentsFolderId = 5,      // the user's personal documents folder
    DocumentsPathSize = 260,    // what SHGetFolderPathA may write, with NUL
    // A title made safe by MakeFileTitle: a name of up to 127 characters and
    // the underscore that may go in front of it, with NUL.
    FileTitleSize = 129,
};

// Writes the flight folder, ending in a backslash, at the start of path
// (FlightPathSize characters) and answers true. Answers false when no folder
// can be settled: the 2004 host's documents folder is not to be had, or no
// root folder is known. The caller then must not build a path from it.
// Worked out afresh on every call; the language library is loaded and freed
// each time.
bool ResolveFlightFolder(char* path);

// Writes into dest (size characters) the name as a title the host can save
// as files in the flight folder on any Windows: every character Windows
// forbids in a file name (\ / : * ? " < > | and control characters) becomes
// '_', and a name Windows keeps for a device (CON, PRN, AUX, NUL, CONIN$,
// CONOUT$, COM0 to COM9, LPT0 to LPT9, in any case, with or without an
// extension) gets a '_' in front. A name too long for dest is cut. Answers
// whether the title fits the flight folder (FitsFlightFolder): it does for
// every name that is not empty.
bool MakeFileTitle(char* dest, uint32_t size, const char* name);

// The title names a file of the flight folder as it reads, so that a path
// may be made from it: it is not empty, holds no character that Windows
// forbids in a file name (a separator would lead out of the folder, and a
// wildcard would make a lookup find other files) and names no device. A name
// that fails is never made into a path, looked up, deleted or asked for.
// This is the one place those rules are written: the rotation's slot names
// and the fixed-name save's title are judged by it alike.
bool FitsFlightFolder(const char* title);

// text (size characters) in capitals as the file system takes the letters of
// the ANSI code page, where é and É name one file. A text the code page
// cannot fold as it stands (a lead byte alone, in a double-byte code page),
// one whose length the fold would change, or one of FileTitleSize characters
// or more, stays as it is: folded, it might no longer be the same name.
void FoldFileName(char* text, uint32_t size);
