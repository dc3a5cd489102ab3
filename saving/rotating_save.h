// The rotating save: the flight is saved under a day-and-time name into the
// slot at SlotCursor, after the files of the save that slot held are deleted;
// while the newest save is not whole, or the oldest is held by another
// program, into the newest slot instead, with nothing deleted. "Next" is
// written before the host is asked.
#pragma once

#include <stdint.h>

#include "host/host_services.h"

// Passed to the host with every rotating save. Writable: the host's save call
// takes a plain character pointer.
extern char RotatingDescription[DescriptionSize];

// Makes one rotating save. Call only when FileCount is non-zero and the
// host's flight-save entry is present.
void RotatingSave();

// Puts the module-wide title, description and record of the last ask back
// as at library load.
void ResetRotatingSave();
