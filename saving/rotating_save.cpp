#include "saving/rotating_save.h"

#include "host/host_services.h"
#include "host/module_state.h"
#include "platform/platform.h"
#include "saving/flight_folder.h"
#include "saving/save_check.h"
#include "saving/save_plan.h"
#include "saving/slot_names.h"
#include "settings/settings.h"
#include "text/text.h"

#define VH_ROTATING_DESCRIPTION \
    "This was saved automatically by Varnholt on the day and at the time indicated by the name"

// Filled before each ask, not at load: the text is in the code once, and the
// buffer takes no room in the DLL's file.
char RotatingDescription[DescriptionSize];

// The title the host was last asked to save under. Module-wide, because a
// host may read the title after its save call has returned; it stays as it is
// until the next rotating save.
static char RotatingTitle[TitleSize];

void ResetRotatingSave()
{
    RotatingTitle[0] = 0;
    ResetSaveCheck();
    // The host is given a writable buffer and may have written into it.
    TextCopy(RotatingDescription, DescriptionSize, VH_ROTATING_DESCRIPTION);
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
// rotation's own; nothing otherwise, and nothing of NoSlot.
static SaveFiles ListSlot(const SlotView& view, uint32_t slot, const char* folder)
{
    SaveFiles files = NothingListed;
    if (slot == NoSlot || !SlotOwnsSave(view, NameOf(slot), slot)) return files;
    char title[TitleSize];
    SlotTitle(title, NameOf(slot));
    ListSave(folder, title, &files);
    return files;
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

// Asks the host to save in the slot, whose name the settings file holds.
static void AskInSlot(uint32_t slot)
{
    SlotTitle(RotatingTitle, NameOf(slot));
    // The host is given a writable buffer and may have written into it.
    TextCopy(RotatingDescription, DescriptionSize, VH_ROTATING_DESCRIPTION);
    SaveFlight(RotatingTitle, RotatingDescription);
}

// "Next" just past the slot, recorded, so that the slot before it is the
// save asked last.
static void MoveCursorPast(const SaveAsk& ask)
{
    uint32_t cursor = CursorAfter(ask, Settings.FileCount);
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
    MoveCursorPast({slot, true});
    AskInSlot(slot);
}

// The save of slot asked again under its own name, so that the host writes
// over whatever it left there; files is what its listing found.
static void AskAgainInPlace(uint32_t slot, const SaveFiles& files)
{
    NoteAskAgain(NameOf(slot), files);
    WriteSlotName(Module.ConfigPath, slot, NameOf(slot));
    // "Next" stays, but for a newest further back than the slot before it
    // (after "Files" was raised or a slot was cleared): it then moves back
    // to just past it, onto an empty slot.
    SaveAsk ask = {slot, false};
    if (CursorAfter(ask, Settings.FileCount) != Settings.SlotCursor) MoveCursorPast(ask);
    AskInSlot(slot);
}

static void Ask(const SlotView& view, const SaveAsk& ask, const SaveFiles& files,
                const char* folder)
{
    if (ask.Fresh) {
        AskFresh(view, ask.Slot, folder);
    } else {
        AskAgainInPlace(ask.Slot, files);
    }
}

// One save in the rotation's turn: the two saves listed, the newest judged,
// the plan asked for and carried out. The oldest is deleted only where the
// plan says, and where a file of it is held, what the plan asks instead.
static void SaveInTurn(const SlotView& view, uint32_t cursor, const char* folder)
{
    SaveSlots slots = SlotsOfSave(view, Settings.SlotNames, cursor);
    SaveFiles newest = ListSlot(view, slots.Newest, folder);
    SaveFiles oldest = ListSlot(view, slots.Oldest, folder);
    bool hasNewest = slots.Newest != NoSlot;
    NewestVerdict verdict =
        hasNewest ? JudgeNewestSave(NameOf(slots.Newest), newest, oldest, folder) : NewestWhole;
    SavePlan plan = PlanSave(view, Settings.SlotNames, slots, newest, oldest, verdict);
    if (hasNewest && verdict != NewestNotWhole) TakeFlightShape(verdict, newest);
    SaveAsk ask = plan.Ask;
    if (plan.DeletesOldest && !DeleteSavedFlight(NameOf(slots.Oldest), folder, oldest)) {
        ask = plan.WhileHeld;
    }
    Ask(view, ask, ask.Slot == slots.Newest ? newest : oldest, folder);
}

void RotatingSave()
{
    uint32_t cursor = Settings.SlotCursor;
    SlotView view;
    ViewSlotNames(&view, Settings.SlotNames, Settings.FileCount, Settings.FixedName);
    if (cursor >= view.Count) return;
    // Worked out once a save: in 2004 it loads the host's language library.
    char folderPath[FlightPathSize];
    const char* folder = ResolveFlightFolder(folderPath) ? folderPath : 0;
    if (folder != 0) {
        SaveInTurn(view, cursor, folder);
    } else {
        Ask(view, PlanSaveWithoutFolder(view, Settings.SlotNames, cursor).Ask, NothingListed, 0);
    }
}
