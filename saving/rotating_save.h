// The rotating save: the flight is saved under a day-and-time name into the
// slot at SlotCursor, after the files of the save that slot held are deleted;
// while the newest save is not on disk, into the newest slot instead, with
// nothing deleted.
#pragma once

#include <stdint.h>

#include "host/host_services.h"

// Passed to the host with every rotating save. Writable: the host's save call
// takes a plain character pointer.
extern char AutoDescription[DescriptionSize];

// Makes one rotating save. Call only when FileCount is non-zero and the
// host's flight-save entry is present.
void RotatingSave();

// A rotating save whose host call never returned (left by a long jump, or by
// an exception the host's loop caught) did not move "Next" past the slot it
// asked: this does, and writes it, so that the slot before "Next" is the
// save asked last again. Nothing when no such save is known.
void FinishUnreturnedSave();

// Puts the module-wide title, description and record of the last ask back
// as at library load.
void ResetRotatingSave();
