// The tick handler: it drives the rotating and the fixed-name schedules from
// the system tick counter.
#pragma once

#include <stdint.h>

#include "platform/platform.h"
#include "saving/rotating_save.h"

// Tick count of the last rotating firing (less half a grain); 0 = not started.
extern uint32_t LastAutoTick;
// Tick count of the last fixed-name firing (less half a grain), or its start
// 5000 ms ahead; 0 = not started.
extern uint32_t LastAlsoTick;

const uint32_t TickGrainMs = 1000;
const uint32_t AlsoStartDelayMs = 5000;
// The tick counter is 32 bits wide: an interval is kept exactly up to about
// 24.8 days, and a longer one is taken as that.
const uint32_t LongestIntervalMs = 0x7FFF0000;

extern char AlsoDescription[DescriptionSize];

// True when a schedule last stamped at last, with the given interval, is due at
// now. Correct across the counter's wrap.
bool ScheduleDue(uint32_t now, uint32_t last, uint32_t intervalMs);

// The host calls this on every tick, stdcall, with two ignored arguments.
void VH_STDCALL OnTick(uint32_t, uint32_t);

// Settings may have changed: the next tick works both schedules out afresh.
// Called by InitModule after loading the settings.
void ForgetNextCheck();

void ResetScheduler();  // for tests
