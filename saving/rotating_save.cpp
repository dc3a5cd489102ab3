#include "saving/rotating_save.h"

#include "host/host_services.h"
#include "host/module_state.h"
#include "platform/platform.h"
#include "saving/flight_folder.h"
#include "settings/settings.h"
#include "text/text.h"

#define VH_AUTO_DESCRIPTION \
    "This was saved automatically by Varnholt on the day and at the time indicated by the name"

char AutoDescription[DescriptionSize] = VH_AUTO_DESCRIPTION;

// The title the host was last asked to save under. Module-wide, because a
// host may read the title after its save call has returned; it stays as it is
// until the next rotating save.
static char RotatingTitle[TitleSize];

void ResetRotatingSave()
{
    RotatingTitle[0] = 0;
    // The host is given a writable buffer and may have written into it.
    TextCopy(AutoDescription, DescriptionSize, VH_AUTO_DESCRIPTION);
}

static const char DayLetters[] = "SunMonTueWedThuFriSat";

static void NameSlot(char* name)
{
    OsLocalTime time = {};
    OsGetLocalTime(&time);
    const char* day = DayLetters + 3 * (time.DayOfWeek % 7);
    char* at = name;
    for (int i = 0; i < 3; i++) *at++ = day[i];
    *at++ = ' ';
    // Windows keeps these in range, so the name is "Ddd hhmmss"; even five
    // digits each would still fit a slot.
    at = AppendTwoDigits(at, time.Hour);
    at = AppendTwoDigits(at, time.Minute);
    AppendTwoDigits(at, time.Second);
}

static void SlotTitle(char* dest, uint32_t slot)
{
    char* name = Settings.SlotNames[slot];
    name[SlotNameSize - 1] = 0;
    TextCopy(dest, TitleSize, VH_TITLE_PREFIX);
    TextAppend(dest, TitleSize, name);
}

void BuildTitle(char* dest, uint32_t slot)
{
    if (Settings.SlotNames[slot][0] == 0) NameSlot(Settings.SlotNames[slot]);
    SlotTitle(dest, slot);
}

// The generation's extensions of one save's files, the main one first.
static const char* const* SaveExtensions()
{
    return CurrentGeneration().Extensions;
}

// A name that could lead out of the flight folder is never made into a path.
static bool NameStaysInFolder(const char* name)
{
    for (; *name != 0; name++) {
        if (*name == '\\' || *name == '/' || *name == ':') return false;
    }
    return true;
}

// The folder and title of the save a named slot holds, without an extension.
// False when no such path can be made safely.
static bool SlotSavePath(uint32_t slot, const char* folder, char* path)
{
    if (!NameStaysInFolder(Settings.SlotNames[slot])) return false;
    char title[TitleSize];
    SlotTitle(title, slot);
    return TextCopy(path, FlightPathSize, folder) && TextAppend(path, FlightPathSize, title);
}

// When another slot holds the same name, the files are that slot's save now.
static bool NameHeldElsewhere(uint32_t slot)
{
    const char* name = Settings.SlotNames[slot];
    for (uint32_t i = 0; i < Settings.FileCount && i < MaxFileCount; i++) {
        if (i != slot && TextEqualsNoCase(Settings.SlotNames[i], name, SlotNameSize)) {
            return true;
        }
    }
    return false;
}

// A slot named so that its title is the fixed-name save's holds that save.
static bool HoldsAlsoSave(uint32_t slot)
{
    if (Settings.AlsoSaveName[0] == 0) return false;
    char fixed[FileTitleSize];
    MakeFileTitle(fixed, FileTitleSize, Settings.AlsoSaveName);
    char title[TitleSize];
    SlotTitle(title, slot);
    return TextEqualsNoCase(title, fixed, TitleSize);
}

// The newest rotating save, asked for an interval ago into the slot before
// this one, must be on disk before the oldest goes: while the host's saves
// write nothing, the last good saves stay. The save asked for last is never
// the one checked, so a host that writes its files late is not taken for one
// that failed.
static bool NewestSaveMissing(uint32_t slot, const char* folder)
{
    uint32_t newest = slot == 0 ? Settings.FileCount - 1 : slot - 1;
    if (newest >= MaxFileCount || Settings.SlotNames[newest][0] == 0) return false;
    char path[FlightPathSize];
    if (!SlotSavePath(newest, folder, path)) return true;
    return !TextAppend(path, FlightPathSize, SaveExtensions()[0]) || !OsFileExists(path);
}

static void DeleteSavedFlight(uint32_t slot)
{
    if (NameHeldElsewhere(slot) || HoldsAlsoSave(slot)) return;
    // Worked out once a save: in 2004 it loads the host's language library.
    char folder[FlightPathSize];
    if (!ResolveFlightFolder(folder) || NewestSaveMissing(slot, folder)) return;
    char path[FlightPathSize];
    if (!SlotSavePath(slot, folder, path)) return;
    uint32_t stem = TextLength(path, FlightPathSize);
    for (const char* const* extension = SaveExtensions(); *extension != 0; extension++) {
        path[stem] = 0;
        if (TextAppend(path, FlightPathSize, *extension)) OsRemoveFile(path);
    }
}

void RotatingSave()
{
    uint32_t slot = Settings.SlotCursor;
    if (slot >= MaxFileCount) return;
    char key[NumberTextSize];
    FormatInt(key, static_cast<int32_t>(slot + 1));
    // The old files go before the slot is renamed: once the name is gone, so is
    // the only record of what to delete.
    if (Settings.SlotNames[slot][0] != 0) {
        DeleteSavedFlight(slot);
        Settings.SlotNames[slot][0] = 0;
    }
    BuildTitle(RotatingTitle, slot);
    WriteFilesKey(Module.ConfigPath, key, Settings.SlotNames[slot]);
    SaveFlight(RotatingTitle, AutoDescription);
    // The cursor is written after the save, so a crash inside the host's save
    // leaves the file pointing at this slot, whose new name it already holds.
    Settings.SlotCursor = slot + 1 >= Settings.FileCount ? 0 : slot + 1;
    WriteSlotCursor(Module.ConfigPath);
}
