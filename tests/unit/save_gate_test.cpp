#include <gtest/gtest.h>

#include "saving/save_gate.h"
#include "settings/settings.h"
#include "tests/unit/fixture.h"

namespace {

struct GateCase {
    const char* Name;
    HostGeneration Generation;
    uint16_t Hold;
    uint32_t Ready;
    bool OnGround;
    bool SaveOnGround;
    bool Answer;
};

const GateCase Cases[] = {
    {"airborne", Gen2004, 0, 0, false, false, true},
    {"airborne, 98 ready", Gen98, 0, 1, false, false, true},
    {"hold", Gen2004, 1, 1, false, true, false},
    {"hold, 98", Gen98, 0x8000, 1, false, true, false},
    {"not ready, 98", Gen98, 0, 0, false, true, false},
    {"not ready, 2000", Gen2000, 0, 0, false, true, false},
    {"ready word not read, 2002", Gen2002, 0, 0, false, false, true},
    {"ready word not read, 2004", Gen2004, 0, 0, false, false, true},
    {"ground, not allowed", Gen2002, 0, 1, true, false, false},
    {"ground, allowed, moved", Gen2002, 0, 1, true, true, true},
    {"ground, allowed, 98", Gen98, 0, 1, true, true, true},
    {"hold beats ground", Gen2002, 1, 1, true, true, false},
};

class SaveGate : public ModuleTest {
protected:
    void Set(const GateCase& c)
    {
        Module.Generation = c.Generation;
        ConnectFakeHost(c.Generation);
        SetWord16(StateHoldWord, c.Hold);
        SetWord32(StateReadyWord, c.Ready);
        uint32_t ground = c.Generation == Gen98 ? StateOnGroundWord98 : StateOnGroundWord;
        SetWord16(ground, c.OnGround ? 1 : 0);
        Settings.SaveOnGround = c.SaveOnGround;
        SetPosition(1, 2, 3, 4);
    }
};

TEST_F(SaveGate, EachRuleInItsOrder)
{
    for (const GateCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        Set(c);
        EXPECT_EQ(c.Answer, MaySaveNow());
    }
}

// Each generation's own on-ground word is set, and the other one to the
// opposite value: only the generation's own word decides. The offsets are
// the host's, written here apart from the module's table.
TEST_F(SaveGate, OnGroundWordSitsWhereTheGenerationKeepsIt)
{
    struct Case {
        HostGeneration Generation;
        uint32_t Own, Other;
    };
    const Case cases[] = {{Gen98, 0x366, 0x34E},
                          {Gen2000, 0x34E, 0x366},
                          {Gen2002, 0x34E, 0x366},
                          {Gen2004, 0x34E, 0x366}};
    for (const Case& c : cases) {
        for (bool onGround : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << TitleOf(c.Generation) << (onGround ? ", on the ground" : ", airborne"));
            SetUp();
            Module.Generation = c.Generation;
            ConnectFakeHost(c.Generation);
            SetWord16(c.Own, onGround ? 1 : 0);
            SetWord16(c.Other, onGround ? 0 : 1);
            SetPosition(1, 2, 3, 4);
            EXPECT_EQ(!onGround, MaySaveNow());
        }
    }
}

TEST_F(SaveGate, NoStateBlockNoSave)
{
    Module.Generation = Gen2004;
    ConnectFakeHost(Gen2004);
    ClearRow(ServiceStateBlock);
    EXPECT_FALSE(MaySaveNow());
}

TEST_F(SaveGate, ParkedAircraftIsSavedOnceUntilItMoves)
{
    Module.Generation = Gen2002;
    ConnectFakeHost(Gen2002);
    Settings.SaveOnGround = true;
    SetWord16(StateOnGroundWord, 1);
    // All zero is where the record starts, so it does not count as a move.
    EXPECT_FALSE(MaySaveNow());
    SetPosition(10, 20, 30, 40);
    EXPECT_TRUE(MaySaveNow());
    EXPECT_FALSE(MaySaveNow());
    EXPECT_FALSE(MaySaveNow());
    // Airborne saves leave the record alone.
    SetWord16(StateOnGroundWord, 0);
    SetPosition(99, 20, 30, 40);
    EXPECT_TRUE(MaySaveNow());
    EXPECT_EQ(10u, LastGroundPosition[0]);
    // Landed elsewhere: saved once more.
    SetWord16(StateOnGroundWord, 1);
    SetPosition(10, 20, 30, 41);
    EXPECT_TRUE(MaySaveNow());
    EXPECT_FALSE(MaySaveNow());
    EXPECT_EQ(41u, LastGroundPosition[3]);
}

}  // namespace
