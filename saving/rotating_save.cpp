#include "saving/rotating_save.h"

#include "host/host_services.h"
#include "host/module.h"
#include "host/text.h"
#include "platform/platform.h"
#include "saving/flight_folder.h"
#include "settings/settings.h"

char AutoDescription[DescriptionSize] =
    "This was saved automatically by Varnholt on the day and at the time indicated by the name";

static const char DayLetters[] = "SunMonTueWedThuFriSat";

static const char* const ExtensionsStn[] = {".STN", 0};
static const char* const ExtensionsFlt[] = {".FLT", ".WX", ".PSS", ".FMC", ".ABL", ".RCD", 0};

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

void BuildTitle(char* dest, uint32_t slot)
{
    char* name = Settings.SlotNames[slot];
    if (name[0] == 0) NameSlot(name);
    name[SlotNameSize - 1] = 0;
    TextCopy(dest, TitleSize, VH_TITLE_PREFIX);
    TextAppend(dest, TitleSize, name);
}

// A name that could lead out of the flight folder is never made into a path.
static bool NameStaysInFolder(const char* name)
{
    for (; *name != 0; name++) {
        if (*name == '\\' || *name == '/' || *name == ':') return false;
    }
    return true;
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

static void DeleteSavedFlight(uint32_t slot)
{
    if (!NameStaysInFolder(Settings.SlotNames[slot]) || NameHeldElsewhere(slot)) return;
    char path[FlightPathSize];
    if (!ResolveFlightFolder(path)) return;
    char title[TitleSize];
    BuildTitle(title, slot);
    if (!TextAppend(path, FlightPathSize, title)) return;
    uint32_t stem = TextLength(path, FlightPathSize);
    const char* const* extensions = Module.Generation == Gen98 ? ExtensionsStn : ExtensionsFlt;
    for (; *extensions != 0; extensions++) {
        path[stem] = 0;
        if (TextAppend(path, FlightPathSize, *extensions)) OsRemoveFile(path);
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
    char title[TitleSize];
    BuildTitle(title, slot);
    WriteFilesKey(Module.ConfigPath, key, Settings.SlotNames[slot]);
    SaveFlight(title, AutoDescription);
    // The cursor is written after the save, so a crash inside the host's save
    // leaves the file pointing at this slot, whose new name it already holds.
    Settings.SlotCursor = slot + 1 >= Settings.FileCount ? 0 : slot + 1;
    WriteNumber(Module.ConfigPath, VH_SECTION_FILES, "Next",
                static_cast<int32_t>(Settings.SlotCursor + 1));
}
