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

char AutoDescription[DescriptionSize] = VH_AUTO_DESCRIPTION;

// The title the host was last asked to save under. Module-wide, because a
// host may read the title after its save call has returned; it stays as it is
// until the next rotating save.
static char RotatingTitle[TitleSize];

// A save whose host call has not returned. A host whose save is left by a
// long jump, or by an exception its own loop catches, never returns into the
// module, and "Next" is never moved past the slot asked: the next save moves
// it on as that one would have, rather than take the save asked last for the
// oldest and delete it.
struct UnreturnedSaveRecord {
    bool Set;
    uint32_t Slot;
    char Name[SlotNameSize];
};

static UnreturnedSaveRecord UnreturnedSave;

void ResetRotatingSave()
{
    RotatingTitle[0] = 0;
    UnreturnedSave = UnreturnedSaveRecord();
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

// Deletes the files the listing found of the save of name. False when one of
// them did not go (another program holds it open) or the listing did not
// finish: the deletion is to be tried again.
// The main file goes first: where it stays, nothing else is deleted, so the
// oldest stays whole until it can go whole.
static bool DeleteSavedFlight(const char* name, const char* folder, const SaveFiles& files)
{
    if (files.Answer == OsLookupFailed) return false;
    bool gone = true;
    const char* const* extensions = SaveExtensions();
    for (uint32_t i = 0; extensions[i] != 0; i++) {
        if ((files.Found & (1u << i)) == 0) continue;
        char path[FlightPathSize];
        if (!SlotFilePath(path, folder, name, extensions[i]) || !OsRemoveFile(path)) {
            if (i == 0) return false;
            gone = false;
        }
    }
    return gone;
}

// The slot after slot, round the count slots in use.
static uint32_t SlotAfter(uint32_t slot, uint32_t count)
{
    return slot + 1 >= count ? 0 : slot + 1;
}

// The cursor just past the slot asked last, so that the slot before "Next"
// is always the save asked last.
static void MoveCursorPast(uint32_t slot)
{
    Settings.SlotCursor = SlotAfter(slot, Settings.FileCount);
}

void FinishUnreturnedSave()
{
    const UnreturnedSaveRecord& save = UnreturnedSave;
    bool moves = save.Set && save.Slot < MaxFileCount &&
                 TextEqualsWithin(save.Name, NameOf(save.Slot), SlotNameSize);
    if (moves) {
        MoveCursorPast(save.Slot);
        WriteSlotCursor(Module.ConfigPath);
    }
    UnreturnedSave = UnreturnedSaveRecord();
}

// Records the slot's name and asks the host to save there.
static void AskInSlot(uint32_t slot)
{
    SlotTitle(RotatingTitle, NameOf(slot));
    WriteSlotName(Module.ConfigPath, slot, NameOf(slot));
    UnreturnedSave.Set = true;
    UnreturnedSave.Slot = slot;
    TextCopyCut(UnreturnedSave.Name, SlotNameSize, NameOf(slot));
    SaveFlight(RotatingTitle, AutoDescription);
    UnreturnedSave.Set = false;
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
    if (newest != NoSlot && !NewestSaveWhole(NameOf(newest), newestFiles, oldestFiles, folder)) {
        AskAgain(view, newest, newestFiles, folder);
        return newest;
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
    FinishUnreturnedSave();
    uint32_t cursor = Settings.SlotCursor;
    SlotView view;
    ViewSlotNames(&view, Settings.SlotNames, Settings.FileCount, Settings.AlsoSaveName);
    if (cursor >= view.Count) return;
    // Worked out once a save: in 2004 it loads the host's language library.
    char folderPath[FlightPathSize];
    const char* folder = ResolveFlightFolder(folderPath) ? folderPath : 0;
    uint32_t asked =
        folder != 0 ? SaveInTurn(view, cursor, folder) : SaveWithoutFolder(view, cursor);
    // The cursor is written after the save, so a crash inside the host's save
    // leaves the file pointing at the slot asked, whose name it already
    // holds. Past a save asked again in the newest slot, the cursor stays
    // where it was, unless that slot was further back (after "Files" was
    // raised or a slot was cleared): then it moves back to just past it,
    // onto an empty slot.
    MoveCursorPast(asked);
    WriteSlotCursor(Module.ConfigPath);
}
