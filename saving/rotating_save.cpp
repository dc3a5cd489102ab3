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

// What the module saw of the main file of the save it asked for last, just
// before it asked. Module-wide, so that the next save can tell a file the
// host wrote from one that was there already, as an older save of the same
// name is after the clock went back. A restart does not know it.
struct AskedSaveRecord {
    bool Known;
    bool Existed;
    char Name[SlotNameSize];
    OsFileFacts Facts;
};

static AskedSaveRecord AskedSave;

void ResetRotatingSave()
{
    RotatingTitle[0] = 0;
    AskedSave = AskedSaveRecord();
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

// When another slot in use holds the same name, compared as the file system
// compares names, the files are that slot's save too. Each name is folded on
// its own: folded in one call, a name that a double-byte code page cannot
// take as it stands would move the bytes of every name after it.
static bool NameHeldElsewhere(uint32_t slot)
{
    uint32_t count = Settings.FileCount;
    if (count > MaxFileCount) count = MaxFileCount;
    if (slot >= count) return false;
    char folded[MaxFileCount][SlotNameSize];
    for (uint32_t i = 0; i < count; i++) {
        TextCopyCut(folded[i], SlotNameSize, Settings.SlotNames[i]);
        FoldFileName(folded[i], SlotNameSize);
    }
    for (uint32_t i = 0; i < count; i++) {
        if (i != slot && TextEquals(folded[i], folded[slot], SlotNameSize)) return true;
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
    return SameFileName(title, fixed);
}

// The file system takes these as a pattern, which would find other files.
static bool HoldsWildcard(const char* name)
{
    for (; *name != 0; name++) {
        for (const char* wild = "*?<>\""; *wild != 0; wild++) {
            if (*name == *wild) return true;
        }
    }
    return false;
}

// The main file of the save a slot holds, when a path to it can be made.
static bool MainFilePath(uint32_t slot, const char* folder, char* path)
{
    if (HoldsWildcard(Settings.SlotNames[slot])) return false;
    return SlotSavePath(slot, folder, path) &&
           TextAppend(path, FlightPathSize, SaveExtensions()[0]);
}

static void NoteBeforeAsk(uint32_t slot, const char* folder)
{
    AskedSave = AskedSaveRecord();
    char path[FlightPathSize];
    if (folder == 0 || !MainFilePath(slot, folder, path)) return;
    AskedSave.Existed = OsFindFile(path, &AskedSave.Facts);
    TextCopyCut(AskedSave.Name, SlotNameSize, Settings.SlotNames[slot]);
    AskedSave.Known = true;
}

// The file was there before the ask and is as it was then: the host wrote
// nothing over it.
static bool UnchangedSinceAsked(uint32_t slot, const OsFileFacts& now)
{
    const OsFileFacts& then = AskedSave.Facts;
    return AskedSave.Known && AskedSave.Existed &&
           TextEquals(AskedSave.Name, Settings.SlotNames[slot], SlotNameSize) &&
           then.SizeLow == now.SizeLow && then.SizeHigh == now.SizeHigh &&
           then.WrittenLow == now.WrittenLow && then.WrittenHigh == now.WrittenHigh;
}

// The slot before the cursor holds the save asked for last, an interval ago.
static uint32_t NewestSlot(uint32_t slot)
{
    return slot == 0 ? Settings.FileCount - 1 : slot - 1;
}

// The newest save counts as on disk only when its main file is a file with
// something in it (a full disk leaves the host's files empty), that no other
// slot names, and that the host wrote since the ask where a file of that
// name was there before. An empty newest slot holds nothing to miss.
static bool NewestSaveMissing(uint32_t newest, const char* folder)
{
    if (newest >= MaxFileCount || Settings.SlotNames[newest][0] == 0) return false;
    char path[FlightPathSize];
    if (NameHeldElsewhere(newest) || !MainFilePath(newest, folder, path)) return true;
    OsFileFacts facts;
    if (!OsFindFile(path, &facts)) return true;
    if (facts.SizeLow == 0 && facts.SizeHigh == 0) return true;
    return UnchangedSinceAsked(newest, facts);
}

static void DeleteSavedFlight(uint32_t slot, const char* folder)
{
    if (NameHeldElsewhere(slot) || HoldsAlsoSave(slot)) return;
    char path[FlightPathSize];
    if (!SlotSavePath(slot, folder, path)) return;
    uint32_t stem = TextLength(path, FlightPathSize);
    for (const char* const* extension = SaveExtensions(); *extension != 0; extension++) {
        path[stem] = 0;
        if (TextAppend(path, FlightPathSize, *extension)) OsRemoveFile(path);
    }
}

// Names the slot afresh, records the name and asks the host to save there.
static void AskInSlot(uint32_t slot, const char* folder)
{
    char key[NumberTextSize];
    FormatInt(key, static_cast<int32_t>(slot + 1));
    Settings.SlotNames[slot][0] = 0;
    BuildTitle(RotatingTitle, slot);
    WriteFilesKey(Module.ConfigPath, key, Settings.SlotNames[slot]);
    NoteBeforeAsk(slot, folder);
    SaveFlight(RotatingTitle, AutoDescription);
}

void RotatingSave()
{
    uint32_t slot = Settings.SlotCursor;
    if (slot >= MaxFileCount) return;
    // Worked out once a save: in 2004 it loads the host's language library.
    char folderPath[FlightPathSize];
    const char* folder = ResolveFlightFolder(folderPath) ? folderPath : 0;
    uint32_t target = slot;
    // The old files go before the slot is renamed: once the name is gone, so
    // is the only record of what to delete. While the host's saves write
    // nothing, the rotation waits in the newest slot instead: nothing is
    // deleted, and the slot before the cursor stays the save asked last.
    if (Settings.SlotNames[slot][0] != 0 && folder != 0) {
        uint32_t newest = NewestSlot(slot);
        if (NewestSaveMissing(newest, folder)) {
            target = newest;
        } else {
            DeleteSavedFlight(slot, folder);
        }
    }
    AskInSlot(target, folder);
    // The cursor is written after the save, so a crash inside the host's save
    // leaves the file pointing at the slot asked, whose new name it already
    // holds, or, while the rotation waits, just past it.
    if (target == slot) Settings.SlotCursor = slot + 1 >= Settings.FileCount ? 0 : slot + 1;
    WriteSlotCursor(Module.ConfigPath);
}
