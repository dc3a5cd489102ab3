#include "saving/rotating_save.h"

#include "host/host_services.h"
#include "host/module_state.h"
#include "platform/platform.h"
#include "saving/flight_folder.h"
#include "saving/save_check.h"
#include "saving/slot_names.h"
#include "settings/settings.h"
#include "text/text.h"

#define VH_AUTO_DESCRIPTION \
    "This was saved automatically by Varnholt on the day and at the time indicated by the name"

// Filled before each ask, not at load: the text is in the code once, and the
// buffer takes no room in the DLL's file.
char AutoDescription[DescriptionSize];

// The title the host was last asked to save under. Module-wide, because a
// host may read the title after its save call has returned; it stays as it is
// until the next rotating save.
static char RotatingTitle[TitleSize];

void ResetRotatingSave()
{
    RotatingTitle[0] = 0;
    ResetSaveCheck();
    // The host is given a writable buffer and may have written into it.
    TextCopy(AutoDescription, DescriptionSize, VH_AUTO_DESCRIPTION);
}

static const char* const* SaveExtensions()
{
    return CurrentGeneration().Extensions;
}

// The name of a slot, as the rotation hands it down.
static const char* NameOf(uint32_t slot)
{
    return Settings.SlotNames[slot];
}

// What the flight folder holds of the save of slot, when it is the
// rotation's own; nothing otherwise.
static SaveFiles ListSlot(const SlotView& view, uint32_t slot, const char* folder)
{
    SaveFiles files = NoSaveFiles();
    if (!SlotOwnsSave(view, NameOf(slot), slot)) return files;
    char title[TitleSize];
    SlotTitle(title, NameOf(slot));
    ListSave(folder, title, &files);
    return files;
}

// The save asked for last: the nearest named slot before the cursor, going
// back round the slots in use and stopping before the cursor's own slot,
// which holds the oldest. NoSlot when no other slot is named.
static uint32_t NewestSlot(const SlotView& view, uint32_t cursor)
{
    for (uint32_t back = 1; back < view.Count; back++) {
        uint32_t slot = (cursor + view.Count - back) % view.Count;
        if (NameOf(slot)[0] != 0) return slot;
    }
    return NoSlot;
}

// Deletes one file of the save of name; what became of it.
static OsDeletion DeleteSaveFile(const char* name, const char* folder, uint32_t extension)
{
    char path[FlightPathSize];
    if (!SlotFilePath(path, folder, name, SaveExtensions()[extension])) return OsFileHeld;
    return OsDeleteFile(path);
}

// Deletes the files the listing found of the save of name, the main file
// first. False when one is held (another program has it open) or the
// listing did not finish: the slot keeps its name and the deletion is tried
// again at the next save. A main file that stays leaves the companions
// alone, so that the oldest stays whole until it can go whole (with two
// slots it is the one whole save while the newest is asked again); after
// it, every companion is tried, so that a hold that clears costs one save,
// not one a file. A file Windows refuses for good (access denied: read-only,
// or the pilot's rights protect it) is the pilot's, and its slot is free for
// the new save: a refused main file leaves the save whole, a refused
// companion is left while the others go.
static bool DeleteSavedFlight(const char* name, const char* folder, const SaveFiles& files)
{
    if (files.Answer == OsLookupFailed) return false;
    bool gone = true;
    for (uint32_t i = 0; SaveExtensions()[i] != 0; i++) {
        if ((files.Found & (1u << i)) == 0) continue;
        OsDeletion deletion = DeleteSaveFile(name, folder, i);
        if (i == 0 && deletion != OsFileGone) return deletion == OsFileRefused;
        if (deletion == OsFileHeld) gone = false;
    }
    return gone;
}

// The slot after slot, round the count slots in use.
static uint32_t SlotAfter(uint32_t slot, uint32_t count)
{
    return slot + 1 >= count ? 0 : slot + 1;
}

// Asks the host to save in the slot, whose name the settings file holds.
static void AskInSlot(uint32_t slot)
{
    SlotTitle(RotatingTitle, NameOf(slot));
    // The host is given a writable buffer and may have written into it.
    TextCopy(AutoDescription, DescriptionSize, VH_AUTO_DESCRIPTION);
    SaveFlight(RotatingTitle, AutoDescription);
}

// "Next" just past the slot, recorded, so that the slot before it is the
// save asked last.
static void MoveCursorPast(uint32_t slot)
{
    uint32_t cursor = SlotAfter(slot, Settings.FileCount);
    Settings.SlotCursor = cursor;
    WriteSlotCursor(Module.ConfigPath, cursor);
}

// A fresh name for the slot, recorded, and the save asked there.
static void AskFresh(const SlotView& view, uint32_t slot, const char* folder)
{
    NameSlot(view, Settings.SlotNames[slot], SlotNameSize);
    char path[FlightPathSize];
    if (folder != 0 && SlotFilePath(path, folder, NameOf(slot), SaveExtensions()[0])) {
        NoteAskFresh(NameOf(slot), path);
    } else {
        ForgetAsk();
    }
    // The name first, then "Next" past it, then the ask: wherever the host's
    // process dies (or its save is left by a long jump and never returns),
    // the slot before "Next" is the save asked last, and at the next save or
    // start it is the newest, kept when whole and asked again when not.
    WriteSlotName(Module.ConfigPath, slot, NameOf(slot));
    MoveCursorPast(slot);
    AskInSlot(slot);
}

// The newest save asked again under its own name, so that the host writes
// over whatever it left there. Only a name the host cannot write over, or
// that is not the rotation's own, gives way to a fresh one: one another slot
// or the fixed-name save holds, one that is no file of the flight folder, or
// a read-only save (restored from a disc) or a folder of the save's name,
// which would stop the rotation.
static void AskAgain(const SlotView& view, uint32_t slot, const SaveFiles& files,
                     const char* folder)
{
    bool readOnlyMain = (files.Found & MainFileBit) != 0 && files.Main.ReadOnly;
    if (!SlotOwnsSave(view, NameOf(slot), slot) || readOnlyMain || files.MainIsFolder) {
        AskFresh(view, slot, folder);
        return;
    }
    NoteAskAgain(NameOf(slot), files);
    WriteSlotName(Module.ConfigPath, slot, NameOf(slot));
    // "Next" stays, but for a newest further back than the slot before it
    // (after "Files" was raised or a slot was cleared): it then moves back
    // to just past it, onto an empty slot.
    if (SlotAfter(slot, Settings.FileCount) != Settings.SlotCursor) MoveCursorPast(slot);
    AskInSlot(slot);
}

// The cursor's slot is the only named one of several: "Files" was raised
// from 1, and its save is the one asked last, not the oldest.
static bool CursorHoldsTheOnlySave(const SlotView& view, uint32_t cursor, uint32_t newest)
{
    return view.Count > 1 && newest == NoSlot && NameOf(cursor)[0] != 0;
}

// One save in the rotation's turn; answers the slot asked. The oldest save
// goes only once the newest is whole, and where its main file stays (held
// open by another program), its slot keeps its name so that the deletion is
// tried again. A save with a read-only file is the pilot's: it stays, and
// the slot takes the new name.
static uint32_t SaveInTurn(const SlotView& view, uint32_t cursor, const char* folder)
{
    uint32_t newest = NewestSlot(view, cursor);
    SaveFiles newestFiles = newest != NoSlot ? ListSlot(view, newest, folder) : NoSaveFiles();
    if (CursorHoldsTheOnlySave(view, cursor, newest)) {
        newest = cursor;
        newestFiles = ListSlot(view, newest, folder);
        cursor = SlotAfter(cursor, view.Count);
    }
    SaveFiles oldestFiles = ListSlot(view, cursor, folder);
    if (newest != NoSlot) {
        NewestVerdict verdict = JudgeNewestSave(NameOf(newest), newestFiles, oldestFiles, folder);
        if (verdict == NewestNotWhole) {
            AskAgain(view, newest, newestFiles, folder);
            return newest;
        }
        TakeFlightShape(verdict, newestFiles);
    }
    if (!oldestFiles.ReadOnly && !DeleteSavedFlight(NameOf(cursor), folder, oldestFiles)) {
        if (newest == NoSlot) {
            newest = cursor;
            newestFiles = oldestFiles;
        }
        AskAgain(view, newest, newestFiles, folder);
        return newest;
    }
    AskFresh(view, cursor, folder);
    return cursor;
}

// Without the flight folder nothing can be checked or deleted: the save goes
// into the cursor's slot while it is empty, and otherwise again under the
// newest's own name, so that no name whose files may be on disk leaves the
// record, and no save is left outside the rotation.
static uint32_t SaveWithoutFolder(const SlotView& view, uint32_t cursor)
{
    if (NameOf(cursor)[0] == 0) {
        AskFresh(view, cursor, 0);
        return cursor;
    }
    uint32_t newest = NewestSlot(view, cursor);
    if (newest == NoSlot) newest = cursor;
    AskAgain(view, newest, NoSaveFiles(), 0);
    return newest;
}

void RotatingSave()
{
    uint32_t cursor = Settings.SlotCursor;
    SlotView view;
    ViewSlotNames(&view, Settings.SlotNames, Settings.FileCount, Settings.AlsoSaveName);
    if (cursor >= view.Count) return;
    // Worked out once a save: in 2004 it loads the host's language library.
    char folderPath[FlightPathSize];
    const char* folder = ResolveFlightFolder(folderPath) ? folderPath : 0;
    if (folder != 0) {
        SaveInTurn(view, cursor, folder);
    } else {
        SaveWithoutFolder(view, cursor);
    }
}
