#include "saving/rotating_save.h"

#include "host/host_services.h"
#include "host/module_state.h"
#include "platform/platform.h"
#include "saving/flight_folder.h"
#include "saving/save_check.h"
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

enum { NoSlot = 0xFFFFFFFFu };

// The slot names in use, each folded as the file system compares names, and
// the fixed-name save's title so folded: worked out once a save. Each name is
// folded on its own: folded in one call, a name that a double-byte code page
// cannot take as it stands would move the bytes of every name after it.
struct SlotView {
    uint32_t Count;
    char Folded[MaxFileCount][SlotNameSize];
    char FixedTitle[FileTitleSize];  // empty: no fixed-name save
};

static void ViewSlotNames(SlotView* view)
{
    view->Count = Settings.FileCount;
    if (view->Count > MaxFileCount) view->Count = MaxFileCount;
    for (uint32_t i = 0; i < view->Count; i++) {
        TextCopyCut(view->Folded[i], SlotNameSize, Settings.SlotNames[i]);
        FoldFileName(view->Folded[i], SlotNameSize);
    }
    view->FixedTitle[0] = 0;
    if (Settings.AlsoSaveName[0] == 0) return;
    MakeFileTitle(view->FixedTitle, FileTitleSize, Settings.AlsoSaveName);
    FoldFileName(view->FixedTitle, FileTitleSize);
}

static const uint32_t PrefixLength = sizeof(VH_TITLE_PREFIX) - 1;

// folded, a slot name in capitals, is that of the fixed-name save's title.
static bool IsFixedTitle(const SlotView& view, const char* folded)
{
    return view.FixedTitle[0] != 0 &&
           TextEqualsNoCaseWithin(view.FixedTitle, VH_TITLE_PREFIX, PrefixLength) &&
           TextEqualsWithin(view.FixedTitle + PrefixLength, folded, SlotNameSize);
}

// A slot in use other than skip holds folded.
static bool HeldBySlot(const SlotView& view, const char* folded, uint32_t skip)
{
    for (uint32_t i = 0; i < view.Count; i++) {
        if (i != skip && view.Folded[i][0] != 0 &&
            TextEqualsWithin(view.Folded[i], folded, SlotNameSize)) {
            return true;
        }
    }
    return false;
}

static void SlotTitle(char* dest, uint32_t slot)
{
    char name[SlotNameSize];
    TextCopyCut(name, SlotNameSize, Settings.SlotNames[slot]);
    TextCopy(dest, TitleSize, VH_TITLE_PREFIX);
    TextAppend(dest, TitleSize, name);
}

// The save a named slot holds is the rotation's own to look at and delete:
// its title can be a file of the flight folder, no other slot names it, and
// it is not the fixed-name save.
static bool SlotOwnsSave(const SlotView& view, uint32_t slot)
{
    char title[TitleSize];
    SlotTitle(title, slot);
    return Settings.SlotNames[slot][0] != 0 && FitsFlightFolder(title) &&
           !HeldBySlot(view, view.Folded[slot], slot) && !IsFixedTitle(view, view.Folded[slot]);
}

// The folder and title of the save a slot holds, with extension.
static bool SlotFilePath(uint32_t slot, const char* folder, const char* extension, char* path)
{
    char title[TitleSize];
    SlotTitle(title, slot);
    return TextCopy(path, FlightPathSize, folder) && TextAppend(path, FlightPathSize, title) &&
           TextAppend(path, FlightPathSize, extension);
}

static const char* const* SaveExtensions()
{
    return CurrentGeneration().Extensions;
}

// What the flight folder holds of the save of slot, when it is the
// rotation's own; nothing otherwise.
static SaveFiles ListSlot(const SlotView& view, uint32_t slot, const char* folder)
{
    SaveFiles files = NoSaveFiles();
    if (!SlotOwnsSave(view, slot)) return files;
    char title[TitleSize];
    SlotTitle(title, slot);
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
        if (Settings.SlotNames[slot][0] != 0) return slot;
    }
    return NoSlot;
}

// Deletes the files the listing found of the save of slot. False when one of
// them did not go (another program holds it open) or the listing did not
// finish: the deletion is to be tried again.
// The main file goes first: where it stays, nothing else is deleted, so the
// oldest stays whole until it can go whole.
static bool DeleteSavedFlight(uint32_t slot, const char* folder, const SaveFiles& files)
{
    if (files.Answer == OsLookupFailed) return false;
    bool gone = true;
    const char* const* extensions = SaveExtensions();
    for (uint32_t i = 0; extensions[i] != 0; i++) {
        if ((files.Found & (1u << i)) == 0) continue;
        char path[FlightPathSize];
        if (!SlotFilePath(slot, folder, extensions[i], path) || !OsRemoveFile(path)) {
            if (i == 0) return false;
            gone = false;
        }
    }
    return gone;
}

static const char DayLetters[] = "SunMonTueWedThuFriSat";

struct DayTime {
    uint32_t Day, Hour, Minute, Second;
};

static void FormatDayTime(char* name, const DayTime& time)
{
    // Each field is kept in range, so the name is "Ddd hhmmss", 10 characters.
    const char* day = DayLetters + 3 * time.Day;
    char* at = name;
    for (int i = 0; i < 3; i++) *at++ = day[i];
    *at++ = ' ';
    at = AppendTwoDigits(at, time.Hour);
    at = AppendTwoDigits(at, time.Minute);
    AppendTwoDigits(at, time.Second);
}

static void NextSecond(DayTime* time)
{
    if (++time->Second < 60) return;
    time->Second = 0;
    if (++time->Minute < 60) return;
    time->Minute = 0;
    if (++time->Hour < 24) return;
    time->Hour = 0;
    time->Day = (time->Day + 1) % 7;
}

// name, a day-and-time name, is the name of a slot in use or, as a title,
// the fixed-name save's.
static bool NameInUse(const SlotView& view, const char* name)
{
    char folded[SlotNameSize];
    TextCopyCut(folded, SlotNameSize, name);
    FoldFileName(folded, SlotNameSize);
    return HeldBySlot(view, folded, NoSlot) || IsFixedTitle(view, folded);
}

// Names the slot from the local time. A name in use moves on a second at a
// time (the clock went back, daylight saving ended, or a week came round):
// the host is never asked to write over a save it still keeps. Of the
// MaxFileCount + 2 seconds tried, at most MaxFileCount + 1 are taken.
static void NameSlot(const SlotView& view, uint32_t slot)
{
    OsLocalTime now = {};
    OsGetLocalTime(&now);
    DayTime time = {now.DayOfWeek % 7u, now.Hour % 24u, now.Minute % 60u, now.Second % 60u};
    char* name = Settings.SlotNames[slot];
    FormatDayTime(name, time);
    for (uint32_t tried = 0; tried <= MaxFileCount && NameInUse(view, name); tried++) {
        NextSecond(&time);
        FormatDayTime(name, time);
    }
}

void BuildTitle(char* dest, uint32_t slot)
{
    if (Settings.SlotNames[slot][0] == 0) {
        SlotView view;
        ViewSlotNames(&view);
        NameSlot(view, slot);
    }
    SlotTitle(dest, slot);
}

// The cursor just past the slot asked last, so that the slot before "Next"
// is always the save asked last.
static void MoveCursorPast(uint32_t slot)
{
    Settings.SlotCursor = slot + 1 >= Settings.FileCount ? 0 : slot + 1;
}

void FinishUnreturnedSave()
{
    const UnreturnedSaveRecord& save = UnreturnedSave;
    bool moves = save.Set && save.Slot < MaxFileCount &&
                 TextEqualsWithin(save.Name, Settings.SlotNames[save.Slot], SlotNameSize);
    if (moves) {
        MoveCursorPast(save.Slot);
        WriteSlotCursor(Module.ConfigPath);
    }
    UnreturnedSave = UnreturnedSaveRecord();
}

// Records the slot's name and asks the host to save there.
static void AskInSlot(uint32_t slot)
{
    char key[NumberTextSize];
    FormatInt(key, static_cast<int32_t>(slot + 1));
    SlotTitle(RotatingTitle, slot);
    WriteFilesKey(Module.ConfigPath, key, Settings.SlotNames[slot]);
    UnreturnedSave.Set = true;
    UnreturnedSave.Slot = slot;
    TextCopyCut(UnreturnedSave.Name, SlotNameSize, Settings.SlotNames[slot]);
    SaveFlight(RotatingTitle, AutoDescription);
    UnreturnedSave.Set = false;
}

// A fresh name for the slot, recorded, and the save asked there.
static void AskFresh(const SlotView& view, uint32_t slot, const char* folder)
{
    NameSlot(view, slot);
    char path[FlightPathSize];
    if (folder != 0 && SlotFilePath(slot, folder, SaveExtensions()[0], path)) {
        NoteAskFresh(Settings.SlotNames[slot], path);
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
    if (!SlotOwnsSave(view, slot) || readOnlyMain || files.MainIsFolder) {
        AskFresh(view, slot, folder);
        return;
    }
    NoteAskAgain(Settings.SlotNames[slot], files);
    AskInSlot(slot);
}

// The cursor's slot is the only named one of several: "Files" was raised
// from 1, and its save is the one asked last, not the oldest.
static bool CursorHoldsTheOnlySave(const SlotView& view, uint32_t cursor, uint32_t newest)
{
    return view.Count > 1 && newest == NoSlot && Settings.SlotNames[cursor][0] != 0;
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
        cursor = cursor + 1 >= view.Count ? 0 : cursor + 1;
    }
    SaveFiles oldestFiles = ListSlot(view, cursor, folder);
    if (newest != NoSlot &&
        !NewestSaveWhole(Settings.SlotNames[newest], newestFiles, oldestFiles, folder)) {
        AskAgain(view, newest, newestFiles, folder);
        return newest;
    }
    if (!oldestFiles.ReadOnly && !DeleteSavedFlight(cursor, folder, oldestFiles)) {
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
    if (Settings.SlotNames[cursor][0] == 0) {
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
    ViewSlotNames(&view);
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
