#include "saving/save_plan.h"

// The slot after slot, round the count slots in use.
static uint32_t SlotAfter(uint32_t slot, uint32_t count)
{
    return slot + 1 >= count ? 0 : slot + 1;
}

uint32_t CursorAfter(const SaveAsk& ask, uint32_t count)
{
    return SlotAfter(ask.Slot, count);
}

// The save asked for last: the nearest named slot before the cursor, going
// back round the slots in use and stopping before the cursor's own slot,
// which holds the oldest. NoSlot when no other slot is named.
static uint32_t NewestSlot(const SlotView& view, const char (*names)[SlotNameSize], uint32_t cursor)
{
    for (uint32_t back = 1; back < view.Count; back++) {
        uint32_t slot = (cursor + view.Count - back) % view.Count;
        if (names[slot][0] != 0) return slot;
    }
    return NoSlot;
}

SaveSlots SlotsOfSave(const SlotView& view, const char (*names)[SlotNameSize], uint32_t cursor)
{
    SaveSlots slots = {NewestSlot(view, names, cursor), cursor};
    // "Files" was raised from 1: the cursor's save is the one asked last.
    if (view.Count > 1 && slots.Newest == NoSlot && names[cursor][0] != 0) {
        slots.Newest = cursor;
        slots.Oldest = SlotAfter(cursor, view.Count);
    }
    return slots;
}

// The save of slot asked again under its own name, so that the host writes
// over whatever it left there. Only a name the host cannot write over, or
// that is not the rotation's own, gives way to a fresh one: one another slot
// or the fixed-name save holds, one that is no file of the flight folder, or
// a read-only save (restored from a disc) or a folder of the save's name,
// which would stop the rotation.
static SaveAsk AgainOrFresh(const SlotView& view, const char (*names)[SlotNameSize], uint32_t slot,
                            const SaveFiles& files)
{
    bool readOnlyMain = (files.Found & MainFileBit) != 0 && files.Main.ReadOnly;
    bool fresh = !SlotOwnsSave(view, names[slot], slot) || readOnlyMain || files.MainIsFolder;
    return {slot, fresh};
}

SavePlan PlanSave(const SlotView& view, const char (*names)[SlotNameSize], const SaveSlots& slots,
                  const SaveFiles& newest, const SaveFiles& oldest, NewestVerdict verdict)
{
    bool hasNewest = slots.Newest != NoSlot;
    SaveAsk again = hasNewest ? AgainOrFresh(view, names, slots.Newest, newest)
                              : AgainOrFresh(view, names, slots.Oldest, oldest);
    if (hasNewest && verdict == NewestNotWhole) return {false, again, again};
    // A save with a read-only file is the pilot's: it stays, and the slot
    // takes the new name.
    return {!oldest.ReadOnly, {slots.Oldest, true}, again};
}

SavePlan PlanSaveWithoutFolder(const SlotView& view, const char (*names)[SlotNameSize],
                               uint32_t cursor)
{
    SaveAsk fresh = {cursor, true};
    if (names[cursor][0] == 0) return {false, fresh, fresh};
    uint32_t newest = SlotsOfSave(view, names, cursor).Newest;
    SaveAsk again = AgainOrFresh(view, names, newest == NoSlot ? cursor : newest, NothingListed);
    return {false, again, again};
}
