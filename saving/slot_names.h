// The names of the rotation's slots: a fresh name from the local time, the
// title and path of a slot's save, the names in use as the file system
// compares them, and whether a name's save is the rotation's own. Everything
// here is handed the names it works on; nothing reads or writes the settings
// record.
#pragma once

#include <stdint.h>

#include "saving/flight_folder.h"
#include "settings/settings.h"

enum {
    TitleSize = 41,  // "Varnholt " and a slot name of up to 31 characters
    NoSlot = 0xFFFFFFFFu,
};

#define VH_TITLE_PREFIX "Varnholt "

// The longest name NameSlot makes, "Ddd hhmmss", fits a slot with its NUL.
static_assert(sizeof("Ddd hhmmss") <= SlotNameSize, "a day-and-time name fits its slot");

// The slot names in use, each folded as the file system compares names, and
// the fixed-name save's title so folded: worked out once a save. Each name is
// folded on its own: folded in one call, a name that a double-byte code page
// cannot take as it stands would move the bytes of every name after it.
struct SlotView {
    uint32_t Count;                           // slots in use, at most MaxFileCount
    char Folded[MaxFileCount][SlotNameSize];  // empty: the slot holds no save
    char FixedTitle[FileTitleSize];           // empty: no fixed-name save
};

// Folds the first count of names (MaxFileCount at most) into view, and the
// title the fixed-name save takes for fixedName (empty: none).
void ViewSlotNames(SlotView* view, const char (*names)[SlotNameSize], uint32_t count,
                   const char* fixedName);

// Writes a fresh name into name (size characters, SlotNameSize for a slot)
// from the local time, "Mon 143005", moved on a second at a time while a slot
// in use or the fixed-name title holds it. A buffer too small for the whole
// name is left empty.
void NameSlot(const SlotView& view, char* name, uint32_t size);

// Writes "Varnholt " and name, cut to a slot name's 31 characters, into dest
// (TitleSize characters).
void SlotTitle(char* dest, const char* name);

// Writes the path of the file of name's save with extension in folder (ending
// in a backslash) into path (FlightPathSize characters). False, and no path,
// when it does not fit.
bool SlotFilePath(char* path, const char* folder, const char* name, const char* extension);

// The save of name, the name of the slot at place own of the view, is the
// rotation's own to look at and delete: its title fits the flight folder
// (FitsFlightFolder), no slot in use other than own holds the name, and it is
// not the fixed-name save. own picks the folded name out of the view and is
// the one slot that may hold it.
bool SlotOwnsSave(const SlotView& view, const char* name, uint32_t own);
