// The tick handler: it drives the rotating and the fixed-name schedules from
// the system tick counter.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

// Everything the schedules remember between ticks. Stamps are tick counts; a
// schedule is due when the time elapsed since its stamp, as an unsigned 32-bit
// difference, reaches its interval, so every interval below 2^32 ms keeps its
// length across the counter's wrap and after any jump of the clock.
struct ScheduleRecord {
    // Last rotating firing, less half a grain; 0 = not started.
    uint32_t LastAutoTick;
    // Last fixed-name firing, less half a grain, or its start up to 5000 ms
    // ahead of now; 0 = not started.
    uint32_t LastAlsoTick;
    // LastAlsoTick is the start, still ahead of the clock: not yet due. Set
    // while the start lies ahead, so that only then is a stamp just ahead of
    // now read as the future rather than as nearly 49.7 days past.
    bool AlsoStartAhead;
    // The tick of the last full check of both schedules.
    uint32_t CheckedAt;
    // Neither schedule is due before CheckedAt + CheckWaitMs, so a tick
    // earlier than that only reads the clock. 0 = check on the next tick.
    uint32_t CheckWaitMs;
};

extern ScheduleRecord Schedules;

const uint32_t TickGrainMs = 1000;
const uint32_t AlsoStartDelayMs = 5000;
// The longest gap between two full checks. The time since the last check is
// taken modulo 2^32, so a wait as long as the counter would be met only by a
// tick in its very last millisecond; with half the counter, a check is missed
// only when no tick comes for 24 days. A check also clears AlsoStartAhead
// once the clock has passed the start, so it must come long before the
// counter could come round to the start again.
const uint32_t LongestCheckWaitMs = 0x80000000u;

// Milliseconds from now until a schedule stamped at last is due, 0 when it is
// due. startAhead: the stamp is a start that may still lie ahead of now.
uint32_t ScheduleWait(uint32_t now, uint32_t last, uint32_t intervalMs, bool startAhead);

// The host calls this on every tick, stdcall, with two ignored arguments.
void VH_STDCALL OnTick(uint32_t, uint32_t);

// Settings may have changed: the next tick works both schedules out afresh.
// Called by InitModule after loading the settings.
void ForgetNextCheck();

// No run of the schedules is underway: InitModule and DeinitModule call it,
// so that a run the host never let return stops no later save.
void ClearRunMark();

void ResetScheduler();  // for tests
