/*
 * Builds slot names, file listings and a verdict by hand, and checks which slot the planner asks
 * for, under which kind of name, and whether the oldest save goes. In the main table the data runs
 * from names to view, from view and cursor to the newest and oldest slots, and from those with the
 * listings and verdict to a plan. The next cursor is then worked out from the plan's ask. A
 * second, smaller table covers planning without the flight folder, where the names and the cursor
 * alone decide.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "saving/save_plan.h"
#include "tests/unit/fixture.h"

namespace {

// The plan of a rotating save, asked directly: the slot names ("" for a slot
// that holds none), the cursor, what the two listings found and the check's
// verdict; no folder, no host.
enum Listed { Whole, ReadOnlyFile, ReadOnlyMain, MainFolder };

// Slots and cursors count from 0, and the number of names is the number of slots. In the rows
// where the newest counts as whole, WhileHeld falls back to the newest's slot under its own name;
// where it does not, WhileHeld equals Ask.
struct PlanCase : NamedCase {
    std::vector<const char*> Names;
    uint32_t Cursor;
    Listed Newest, Oldest;
    NewestVerdict Verdict;
    bool Deletes;
    SaveAsk Ask, WhileHeld;
    uint32_t Next;  // the cursor once Ask is made
};

// The listings differ only in the read-only and folder facts. A read-only main file sets the flag
// of the whole listing too, while ReadOnlyFile leaves the main file writable, so the planner can
// tell them apart.
SaveFiles FilesListed(Listed listed)
{
    SaveFiles files = NothingListed;
    files.Answer = OsFound;
    files.Found = files.Filled = 0x3F;
    files.ReadOnly = listed == ReadOnlyFile || listed == ReadOnlyMain;
    files.Main.ReadOnly = listed == ReadOnlyMain;
    files.MainIsFolder = listed == MainFolder;
    return files;
}

// The slot names of a case, and the view the rotation makes of them.
struct NamedSlots {
    // Zeroed, so slots past the names given read as empty.
    char Names[MaxFileCount][SlotNameSize] = {};
    SlotView View;
};

void NameSlots(NamedSlots* slots, const std::vector<const char*>& names)
{
    for (size_t i = 0; i < names.size(); i++) {
        snprintf(slots->Names[i], SlotNameSize, "%s", names[i]);
    }
    // The count is the case's own, not MaxFileCount, so that a cursor wraps after the last name
    // listed.
    ViewSlotNames(&slots->View, slots->Names, static_cast<uint32_t>(names.size()), "");
}

void ExpectAsk(const SaveAsk& expected, const SaveAsk& asked, const char* which)
{
    EXPECT_EQ(expected.Slot, asked.Slot) << which;
    EXPECT_EQ(expected.Fresh, asked.Fresh) << which;
}

using SavePlanTable = TableTest<ModuleTest, PlanCase>;

TEST_P(SavePlanTable, Case)
{
    const PlanCase& c = GetParam();
    NamedSlots named;
    NameSlots(&named, c.Names);
    // The newest is the first named slot going back from the cursor, round the end if need be:
    // cursor 2 with slot 1 empty finds slot 0, and cursor 0 with three names finds slot 2.
    SaveSlots slots = SlotsOfSave(named.View, named.Names, c.Cursor);
    SavePlan plan = PlanSave(named.View, named.Names, slots, FilesListed(c.Newest),
                             FilesListed(c.Oldest), c.Verdict);
    EXPECT_EQ(c.Deletes, plan.DeletesOldest);
    ExpectAsk(c.Ask, plan.Ask, "the ask");
    ExpectAsk(c.WhileHeld, plan.WhileHeld, "the ask while held");
    // One past the slot asked, wrapping at the count: slot 1 of 3 gives 2, slot 0 of 1 gives 0.
    // Asking the newest in slot 0 again therefore leaves a cursor of 1 where it was.
    EXPECT_EQ(c.Next, CursorAfter(plan.Ask, named.View.Count));
}

// Values for the Fresh field of an ask: a new name for the slot, or the name it already holds.
const bool Fresh = true, Again = false;

// Many rows share three names and cursor 1, which makes slot 0 the newest and slot 1 the oldest,
// so that one changed input explains the changed plan. "SUN 010101" in slot 2 matches slot 0
// because case is ignored, and the shared name is not asked again.
const PlanCase PlanCases[] = {
    {"the newest whole: the oldest goes, a fresh name in its slot",
     {"Sun 010101", "Mon 020202", "Tue 030303"},
     1,
     Whole,
     Whole,
     NewestWhole,
     true,
     {1, Fresh},
     {0, Again},
     2},
    {"the newest of the flight's new shape counts as whole",
     {"Sun 010101", "Mon 020202", "Tue 030303"},
     1,
     Whole,
     Whole,
     NewestOfANewShape,
     true,
     {1, Fresh},
     {0, Again},
     2},
    {"the newest not whole: asked again in place, nothing deleted",
     {"Sun 010101", "Mon 020202", "Tue 030303"},
     1,
     Whole,
     Whole,
     NewestNotWhole,
     false,
     {0, Again},
     {0, Again},
     1},
    {"the newest not whole, its main file read-only: a fresh name there",
     {"Sun 010101", "Mon 020202", "Tue 030303"},
     1,
     ReadOnlyMain,
     Whole,
     NewestNotWhole,
     false,
     {0, Fresh},
     {0, Fresh},
     1},
    {"the newest not whole, a folder of its name: a fresh name there",
     {"Sun 010101", "Mon 020202", "Tue 030303"},
     1,
     MainFolder,
     Whole,
     NewestNotWhole,
     false,
     {0, Fresh},
     {0, Fresh},
     1},
    {"the newest not whole, its name another slot's: a fresh name there",
     {"Sun 010101", "Mon 020202", "SUN 010101"},
     1,
     Whole,
     Whole,
     NewestNotWhole,
     false,
     {0, Fresh},
     {0, Fresh},
     1},
    {"the oldest with a read-only file: the pilot's, kept, its slot renamed",
     {"Sun 010101", "Mon 020202", "Tue 030303"},
     1,
     Whole,
     ReadOnlyFile,
     NewestWhole,
     false,
     {1, Fresh},
     {0, Again},
     2},
    {"one slot: held, its own save is asked again",
     {"Sun 010101"},
     0,
     Whole,
     Whole,
     NewestWhole,
     true,
     {0, Fresh},
     {0, Again},
     0},
    {"\"Files\" raised from 1: the cursor's save is the newest, the next slot the oldest",
     {"Sun 010101", "", ""},
     0,
     Whole,
     Whole,
     NewestWhole,
     true,
     {1, Fresh},
     {0, Again},
     2},
    {"the newest further back, past a slot cleared: \"Next\" moves back past it",
     {"Sun 010101", "", "Tue 030303"},
     2,
     Whole,
     Whole,
     NewestNotWhole,
     false,
     {0, Again},
     {0, Again},
     1},
    {"the wrap: the newest in the last slot",
     {"Sun 010101", "Mon 020202", "Tue 030303"},
     0,
     Whole,
     Whole,
     NewestWhole,
     true,
     {0, Fresh},
     {2, Again},
     1},
};
INSTANTIATE_TEST_SUITE_P(SavePlan, SavePlanTable, testing::ValuesIn(PlanCases), NameOfCase());

// Without the flight folder nothing is listed or deleted: a fresh name in
// the cursor's slot while it is empty, otherwise again under the newest's
// own name (the cursor's, when it is the only one named).
struct NoFolderCase : NamedCase {
    std::vector<const char*> Names;
    uint32_t Cursor;
    SaveAsk Ask;
};

using SavePlanWithoutFolder = TableTest<ModuleTest, NoFolderCase>;

TEST_P(SavePlanWithoutFolder, Case)
{
    const NoFolderCase& c = GetParam();
    NamedSlots named;
    NameSlots(&named, c.Names);
    SavePlan plan = PlanSaveWithoutFolder(named.View, named.Names, c.Cursor);
    EXPECT_FALSE(plan.DeletesOldest);
    ExpectAsk(c.Ask, plan.Ask, "the ask");
}

// In the second row the search back from cursor 1 stops at slot 0; in the third it passes the
// empty slots 0 and 2 and comes round to slot 1 itself.
const NoFolderCase NoFolderCases[] = {
    {"the cursor's slot empty", {"Sun 010101", "", ""}, 1, {1, Fresh}},
    {"the cursor's slot named", {"Sun 010101", "Mon 020202", ""}, 1, {0, Again}},
    {"only the cursor's slot named", {"", "Mon 020202", ""}, 1, {1, Again}},
};
INSTANTIATE_TEST_SUITE_P(SavePlan, SavePlanWithoutFolder, testing::ValuesIn(NoFolderCases),
                         NameOfCase());

}  // namespace
