// What one rotating save does, worked out apart from doing it: from the slot
// names, the cursor, what the listings found and the check's verdict, which
// slot the host is asked to save in, under a fresh name or again under its
// own, whether the oldest save is deleted first, and what is asked instead
// while a file of it is held. Nothing here lists, deletes, writes or asks:
// the rotation (rotating_save) does what the plan says.
#pragma once

#include <stdint.h>

#include "saving/save_check.h"
#include "saving/slot_names.h"

// The two saves a rotating save weighs: the newest, the one asked last
// (NoSlot: no other slot is named), and the oldest, whose slot the save
// takes when the newest is whole.
struct SaveSlots {
    uint32_t Newest;
    uint32_t Oldest;
};

// The save asked of the host: in Slot, under a fresh name or again under
// the name it holds.
struct SaveAsk {
    uint32_t Slot;
    bool Fresh;
};

struct SavePlan {
    bool DeletesOldest;  // the oldest's files go before Ask
    SaveAsk Ask;
    // Asked instead when a file of the oldest is held by another program:
    // its slot keeps its name, and the deletion is tried at the next save.
    SaveAsk WhileHeld;
};

// The newest is the nearest named slot before the cursor, going back round
// the view's slots; the oldest is the cursor's slot. When the cursor's slot
// is the only named one of several ("Files" raised from 1), its save is the
// newest and the turn starts at the slot after it.
SaveSlots SlotsOfSave(const SlotView& view, const char (*names)[SlotNameSize], uint32_t cursor);

// The plan for saves whose files the listings found, the newest judged
// (verdict; any when there is no newest). Not whole: asked again in the
// newest slot, nothing deleted. Whole: the oldest deleted, unless one of its
// files is read-only (the pilot's), and a fresh name in its slot.
SavePlan PlanSave(const SlotView& view, const char (*names)[SlotNameSize], const SaveSlots& slots,
                  const SaveFiles& newest, const SaveFiles& oldest, NewestVerdict verdict);

// The plan without the flight folder, where nothing can be listed or
// deleted: a fresh name in the cursor's slot while it is empty, otherwise
// again under the newest's own name, so that no name whose files may be on
// disk leaves the record.
SavePlan PlanSaveWithoutFolder(const SlotView& view, const char (*names)[SlotNameSize],
                               uint32_t cursor);

// The cursor once ask is made: just past its slot, so that the slot before
// "Next" is the save asked last.
uint32_t CursorAfter(const SaveAsk& ask, uint32_t count);
