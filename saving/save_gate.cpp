/*
 * Tests the host's state block in steps and refuses at the first that fails. The position is
 * compared last and copied only on a yes on the ground, so a second call there without movement
 * gets a no.
 */
#include "saving/save_gate.h"

#include <string.h>

#include "host/host_services.h"
#include "host/module_state.h"
#include "settings/settings.h"

uint32_t LastGroundPosition[4] = {};
static_assert(sizeof LastGroundPosition == StatePositionSize,
              "the copy holds the host's whole position block");

void ResetSaveGate()
{
    memset(LastGroundPosition, 0, sizeof LastGroundPosition);
}

// The host's words need not be aligned; read them byte-wise.
static uint32_t ReadWord16(const unsigned char* block, uint32_t offset)
{
    uint16_t word;
    memcpy(&word, block + offset, sizeof word);
    return word;
}

static uint32_t ReadWord32(const unsigned char* block, uint32_t offset)
{
    uint32_t word;
    memcpy(&word, block + offset, sizeof word);
    return word;
}

bool MaySaveNow()
{
    const unsigned char* block = HostStateBlock();
    if (block == 0) return false;
    if (ReadWord16(block, StateHoldWord) != 0) return false;
    const GenerationRow& generation = CurrentGeneration();
    if (generation.ReadyWordGates && ReadWord32(block, StateReadyWord) == 0) return false;
    // A yes in the air leaves the recorded position alone, so after landing the comparison is
    // still with the last ground save.
    if (ReadWord16(block, generation.OnGroundOffset) == 0) return true;
    if (!Settings.SaveOnGround) return false;
    uint32_t position[4];
    memcpy(position, block + StatePositionBlock, sizeof position);
    // Bitwise over all 16 bytes: one changed bit counts as moved, while an all-zero position just
    // after load counts as unmoved.
    if (memcmp(position, LastGroundPosition, sizeof position) == 0) return false;
    memcpy(LastGroundPosition, position, sizeof position);
    return true;
}
