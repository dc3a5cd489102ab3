/*
 * Sets a fake host's state words, the aircraft's position and the ground setting, then checks what
 * MaySaveNow answers. The tests choose the generation and connect the host first, then write the
 * words that this generation reads. Asking has an effect of its own: a save allowed on the ground
 * records the position, so a second call at the same spot is refused. The table tests therefore
 * ask once per case, while the parked-aircraft test asks repeatedly to follow that record.
 */
#include <gtest/gtest.h>

#include "saving/save_gate.h"
#include "settings/settings.h"
#include "tests/unit/fixture.h"

namespace {

// Own is the offset the generation reads, Other the one it must ignore; 0x366 and 0x34E change
// places between 98 and the later three.
struct GroundWordCase : NamedCase {
    HostGeneration Generation;
    uint32_t Own, Other;
};

// The host's offsets, written here apart from the module's table.
const GroundWordCase GroundWordCases[] = {{"98", Gen98, 0x366, 0x34E},
                                          {"2000", Gen2000, 0x34E, 0x366},
                                          {"2002", Gen2002, 0x34E, 0x366},
                                          {"2004", Gen2004, 0x34E, 0x366}};
// Set looks a row up by its generation, so the rows must also stand in the enum's order.
static_assert(sizeof GroundWordCases / sizeof GroundWordCases[0] == GenerationCount,
              "a case a generation");

struct GateCase : NamedCase {
    HostGeneration Generation;
    uint16_t Hold;
    uint32_t Ready;
    bool OnGround;
    bool SaveOnGround;
    bool Answer;
};

// Each refusing row has a single reason to refuse, so it proves that one rule. Hold value 0x8000
// shows that a bit other than the lowest holds as well.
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
        SetWord16(GroundWordCases[c.Generation].Own, c.OnGround ? 1 : 0);
        Settings.SaveOnGround = c.SaveOnGround;
        // Must differ from the all-zero record, or the rows allowed on the ground would be refused
        // as not moved.
        SetPosition(1, 2, 3, 4);
    }
};

using SaveGateRules = TableTest<SaveGate, GateCase>;

TEST_P(SaveGateRules, EachRuleInItsOrder)
{
    const GateCase& c = GetParam();
    Set(c);
    EXPECT_EQ(c.Answer, MaySaveNow());
}

INSTANTIATE_TEST_SUITE_P(, SaveGateRules, testing::ValuesIn(Cases), NameOfCase());

// Each case of the table, airborne and on the ground.
using SaveGateGroundWord = TableTest<SaveGate, std::tuple<GroundWordCase, bool>>;

// Combine yields each row twice, and gtest needs unique names, so the suffix tells the two apart.
std::string GroundWordCaseName(const testing::TestParamInfo<SaveGateGroundWord::ParamType>& info)
{
    bool onGround = std::get<1>(info.param);
    return CaseName(std::get<0>(info.param).Name) + (onGround ? "OnTheGround" : "Airborne");
}

// Each generation's own on-ground word is set, and the other one to the
// opposite value: only the generation's own word decides.
TEST_P(SaveGateGroundWord, OnGroundWordSitsWhereTheGenerationKeepsIt)
{
    const GroundWordCase& c = std::get<0>(GetParam());
    bool onGround = std::get<1>(GetParam());
    Module.Generation = c.Generation;
    ConnectFakeHost(c.Generation);
    SetWord16(c.Own, onGround ? 1 : 0);
    SetWord16(c.Other, onGround ? 0 : 1);
    SetPosition(1, 2, 3, 4);
    // Expecting a refusal on the ground needs SaveOnGround off, since the position has moved.
    EXPECT_EQ(!onGround, MaySaveNow());
}

INSTANTIATE_TEST_SUITE_P(, SaveGateGroundWord,
                         testing::Combine(testing::ValuesIn(GroundWordCases), testing::Bool()),
                         GroundWordCaseName);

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
    // Only the fourth value differs from the recorded 10, 20, 30, 40: a change in one of them is a
    // move.
    SetPosition(10, 20, 30, 41);
    EXPECT_TRUE(MaySaveNow());
    EXPECT_FALSE(MaySaveNow());
    EXPECT_EQ(41u, LastGroundPosition[3]);
}

}  // namespace
