#include <gtest/gtest.h>

#include <string.h>

#include "saving/slot_names.h"
#include "tests/unit/fixture.h"

namespace {

class SlotNames : public ModuleTest {
protected:
    // The view of the given slot names, and of the fixed-name save of
    // alsoSave.
    void View(const std::vector<std::string>& names, const char* alsoSave = "")
    {
        memset(Names, 0, sizeof Names);
        for (size_t i = 0; i < names.size(); i++) {
            snprintf(Names[i], SlotNameSize, "%s", names[i].c_str());
        }
        ViewSlotNames(&Viewed, Names, static_cast<uint32_t>(names.size()), alsoSave);
    }

    const SlotView& ViewOf() const { return Viewed; }

    char Names[MaxFileCount][SlotNameSize];

private:
    SlotView Viewed;
};

TEST_F(SlotNames, NamesFromTheLocalTime)
{
    struct Case {
        uint16_t Day, Hour, Minute, Second;
        const char* Name;
    };
    const Case cases[] = {
        {0, 0, 0, 0, "Sun 000000"},
        {6, 23, 59, 59, "Sat 235959"},
        {3, 9, 5, 7, "Wed 090507"},
        {1, 14, 30, 5, "Mon 143005"},
        // Out of range from the clock: still a day-and-time name.
        {9, 65535, 65535, 65535, "Tue 151515"},
    };
    View({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Fake.Time.DayOfWeek = c.Day;
        Fake.Time.Hour = c.Hour;
        Fake.Time.Minute = c.Minute;
        Fake.Time.Second = c.Second;
        char name[SlotNameSize];
        NameSlot(ViewOf(), name, SlotNameSize);
        EXPECT_STREQ(c.Name, name);
        char title[TitleSize];
        SlotTitle(title, name);
        EXPECT_EQ(std::string("Varnholt ") + c.Name, title);
        // A title the folder refuses would never be the rotation's own: its
        // save would be asked for and never deleted.
        EXPECT_TRUE(FitsFlightFolder(title));
    }
}

// The name is written within the buffer it is handed, whole or not at all.
TEST_F(SlotNames, ANameIsWrittenWithinItsBuffer)
{
    View({});
    for (uint32_t size : {11u, 10u, 1u}) {
        SCOPED_TRACE(size);
        char name[SlotNameSize];
        memset(name, '#', sizeof name);
        NameSlot(ViewOf(), name, size);
        EXPECT_STREQ(size >= 11 ? "Mon 143005" : "", name);
        for (uint32_t i = size; i < sizeof name; i++) EXPECT_EQ('#', name[i]) << i;
    }
}

// A slot's title is its name as it reads, cut to a slot name's 31
// characters; making it names nothing and reads no clock.
TEST_F(SlotNames, TheTitleKeepsTheName)
{
    char title[TitleSize];
    SlotTitle(title, std::string(31, 'n').c_str());
    EXPECT_EQ("Varnholt " + std::string(31, 'n'), title);
    SlotTitle(title, std::string(40, 'n').c_str());
    EXPECT_EQ("Varnholt " + std::string(31, 'n'), title);
    EXPECT_TRUE(CallsStartingWith("GetLocalTime").empty());
}

// Whose save a name names: the rotation's own only where its title fits the
// flight folder, no slot in use but its own holds it (as the file system
// compares names), and it is not the fixed-name save's title.
TEST_F(SlotNames, TheRotationOwnsOnlyItsOwnSaves)
{
    struct Case {
        const char* Name;
        std::vector<std::string> Slots;
        uint32_t Own;  // the place of the name judged
        const char* AlsoSave;
        bool Owns;
    };
    const Case cases[] = {
        {"a name of its own", {"Sun 010101", "Mon 143005"}, 0, "", true},
        {"held by another slot in another case", {"Sun 010101", "SUN 010101"}, 0, "", false},
        {"held by the slot before", {"Sun 010101", "sun 010101"}, 1, "", false},
        {"the fixed-name save's title", {"Mine", "Sun 010101"}, 0, "varnholt MINE", false},
        {"a fixed-name title without the prefix", {"Mine", "Sun 010101"}, 0, "Mine", true},
        {"out of the folder", {"..\\x", "Sun 010101"}, 0, "", false},
        {"a wildcard", {"Sun*", "Sun 010101"}, 0, "", false},
        {"an empty slot", {"", "Sun 010101"}, 0, "", false},
        {"beyond the slots in use", {"Sun 010101"}, 1, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        View(c.Slots, c.AlsoSave);
        const char* name = c.Own < c.Slots.size() ? Names[c.Own] : "Sun 010101";
        EXPECT_EQ(c.Owns, SlotOwnsSave(ViewOf(), name, c.Own));
    }
}

}  // namespace
