// The tick handler: it drives the rotating and the fixed-name schedules from
// the system tick counter.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

// Everything the schedules remember between ticks. The schedules keep their
// time in a 64-bit clock of milliseconds, carried forward from the 32-bit tick
// counter at each full check, so that neither the counter's wrap every 49.7
// days nor a start that lies ahead of now needs a special case: a schedule is
// due once the clock has reached its stamp plus its interval. Before the first
// full check there is no clock, which the one flag Started says.
struct ScheduleRecord {
    // The schedule clock at the last full check. Its low 32 bits are the tick
    // counter's reading then, so each check can add the unsigned 32-bit
    // difference since, which stays right across the wrap.
    uint64_t Clock;
    // Last rotating firing on the clock, less half a grain.
    uint64_t LastRotatingTick;
    // Last fixed-name firing on the clock, less half a grain, or its start,
    // 5000 ms after the schedules started: ahead of the clock until then.
    uint64_t LastFixedNameTick;
    // The first full check has started the clock and both schedules. A flag
    // and not a stamp of 0, so that every reading of the counter, 0 too, is a
    // time like any other.
    bool Started;
    // The tick of the last full check of both schedules.
    uint32_t CheckedAt;
    // Neither schedule is due before CheckedAt + CheckWaitMs, so a tick
    // earlier than that only reads the clock. 0 = check on the next tick.
    uint32_t CheckWaitMs;
};

extern ScheduleRecord Schedules;

const uint32_t TickGrainMs = 1000;
const uint32_t FixedNameStartDelayMs = 5000;
// The longest gap between two full checks. The idle check and the clock take
// the time since the last check modulo 2^32, so a wait as long as the counter
// would be met only by a tick in its very last millisecond, and a later one
// would carry the clock short by 49.7 days; with half the counter, a check is
// missed, or the clock carried short, only when no tick comes for 24 days.
const uint32_t LongestCheckWaitMs = 0x80000000u;

// Milliseconds on the schedule clock from now until a schedule stamped at
// last is due, 0 when it is due. A stamp ahead of now (the fixed-name save's
// start) adds its distance: the wait may be longer than the counter holds.
uint64_t ScheduleWait(uint64_t now, uint64_t last, uint32_t intervalMs);

// The host calls this on every tick, stdcall, with two ignored arguments.
void VH_STDCALL OnTick(uint32_t, uint32_t);

// Settings may have changed: the next tick works both schedules out afresh.
// Called by InitModule after loading the settings.
void ForgetNextCheck();

// No run of the schedules is underway: InitModule and DeinitModule call it,
// so that a run the host never let return stops no later save.
void ClearRunMark();

void ResetScheduler();  // for tests
