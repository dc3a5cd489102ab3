// The check that decides whether the newest rotating save is whole, before
// the oldest one is deleted: what one listing finds of a save's files, what
// the module saw of a save just before it asked for it, and the rules.
#pragma once

#include <stdint.h>

#include "host/generations.h"
#include "platform/platform.h"
#include "settings/settings.h"

// What one listing of the flight folder found of a save's files. Bit i of a
// mask stands for the generation's extension i; bit 0 is the main file.
struct SaveFiles {
    OsLookup Answer;    // OsLookupFailed: the listing did not finish
    uint32_t Found;     // a file of that extension is there
    uint32_t Filled;    // and it is not empty
    bool ReadOnly;      // one of the files is read-only
    bool MainIsFolder;  // a folder has the main file's name: no save can be written
    uint64_t Bytes;     // of all the files together
    uint64_t Sizes[MaxSaveExtensions];
    OsFileFacts Main;  // when bit 0 of Found is set
};

enum { MainFileBit = 1 };

// No files: a save that is not there, or that is not the module's to look at.
extern const SaveFiles NothingListed;

// Lists, in one listing of folder, the files of the save whose title is
// title: title with each of the generation's extensions. title must be one
// that fits the flight folder (FitsFlightFolder).
void ListSave(const char* folder, const char* title, SaveFiles* files);

// What the module saw of a save just before it asked the host for it: of a
// save asked again under its own name, from the listing made for the check;
// of a freshly named one, from one lookup of its main file at mainPath.
void NoteAskAgain(const char* name, const SaveFiles& files);
void NoteAskFresh(const char* name, const char* mainPath);
// Nothing known of the ask: no folder could be worked out.
void ForgetAsk();

// What the check says of the newest save.
enum NewestVerdict {
    NewestNotWhole,
    NewestWhole,        // not short of the oldest: the flight's shape is its own again
    NewestOfANewShape,  // short of the oldest, written twice alike: the flight as it now is
    NewestAsTheShape,   // short of the oldest but of the shape taken, or no oldest to judge by
};

// The newest save, slot name newestName, counts as whole: its listing
// answered, its main file is there and not empty, the host wrote it since the
// ask, and measured against the oldest save about to be deleted (none:
// Found 0): every file the oldest has is there, filled where the oldest's is
// and at least half its size, unless the host wrote it twice running alike
// on a volume that answered (and so then the saves of that shape after it);
// and where it lacks bytes of the oldest, the volume has that much free, or
// the host wrote it again alike in every file with room left over. Asks the
// volume of folder its free space at most once, and only when the newest
// lacks something of the oldest. Only a question: the flight's shape changes
// by TakeFlightShape alone.
NewestVerdict JudgeNewestSave(const char* newestName, const SaveFiles& newest,
                              const SaveFiles& oldest, const char* folder);

// The rotation takes the verdict on a newest that counts: the flight's shape
// recorded from a save of a new shape, forgotten after one not short of the
// oldest, kept otherwise.
void TakeFlightShape(NewestVerdict verdict, const SaveFiles& newest);

// Puts the record of the last ask and of the flight's shape back as at
// library load.
void ResetSaveCheck();
