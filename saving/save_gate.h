// The save gate: whether the host's state allows a rotating save now.
#pragma once

#include <stdint.h>

// The position block at the last save the gate allowed on the ground; all zero
// at load, never reset while the module is loaded.
extern uint32_t LastGroundPosition[4];

// No while the host holds or is not ready, and on the ground unless saving on
// the ground is allowed and the aircraft has moved since the last such save.
// A yes on the ground records the position.
bool MaySaveNow();

void ResetSaveGate();  // for tests
