#include "saving/scheduler.h"

#include "host/host_services.h"
#include "saving/save_gate.h"
#include "settings/settings.h"

uint32_t LastAutoTick = 0;
uint32_t LastAlsoTick = 0;

// No schedule can fire before NextCheckTick, so an idle tick reads the clock
// and makes one comparison. Worked out again after every tick that passes it.
static uint32_t NextCheckTick = 0;
static bool NextCheckKnown = false;

char AlsoDescription[DescriptionSize] =
    "This was saved automatically by Varnholt through the AlsoSave cfg file option";

void ResetScheduler()
{
    LastAutoTick = 0;
    LastAlsoTick = 0;
    ForgetNextCheck();
}

void ForgetNextCheck()
{
    NextCheckKnown = false;
}

static uint32_t ScheduleSpan(uint32_t intervalMs)
{
    if (intervalMs < TickGrainMs) return TickGrainMs;
    return intervalMs > LongestIntervalMs ? LongestIntervalMs : intervalMs;
}

// Milliseconds from now until a schedule is due, 0 when it is due already.
// The distance is signed: the fixed-name start lies ahead of now, and a span
// under 2^31 keeps both sides of the counter's wrap apart.
static uint32_t Until(uint32_t now, uint32_t last, uint32_t intervalMs)
{
    int32_t left = static_cast<int32_t>(last + ScheduleSpan(intervalMs) - now);
    return left <= 0 ? 0 : static_cast<uint32_t>(left);
}

bool ScheduleDue(uint32_t now, uint32_t last, uint32_t intervalMs)
{
    return Until(now, last, intervalMs) == 0;
}

// 0 marks a schedule that has not started, so a stamp never takes it.
static uint32_t Stamp(uint32_t tick)
{
    return tick == 0 ? 0xFFFFFFFFu : tick;
}

static void RunRotating(uint32_t now)
{
    if (LastAutoTick == 0) {
        LastAutoTick = Stamp(now);
        return;
    }
    if (Settings.FileCount == 0 || !ScheduleDue(now, LastAutoTick, Settings.IntervalMs)) return;
    // Stamped before the gate is asked: a refusal waits a whole interval.
    LastAutoTick = Stamp(now - TickGrainMs / 2);
    if (MaySaveNow() && SaveFlightPresent()) RotatingSave();
}

static void RunFixedName(uint32_t now)
{
    if (LastAlsoTick == 0) {
        LastAlsoTick = Stamp(now + AlsoStartDelayMs);
        return;
    }
    if (Settings.AlsoSaveName[0] == 0) return;
    if (!ScheduleDue(now, LastAlsoTick, Settings.AlsoIntervalMs)) return;
    LastAlsoTick = Stamp(now - TickGrainMs / 2);
    SaveFlight(Settings.AlsoSaveName, AlsoDescription);
}

static void SettleNextCheck(uint32_t now)
{
    uint32_t wait = LongestIntervalMs;
    if (Settings.FileCount != 0) {
        uint32_t left = Until(now, LastAutoTick, Settings.IntervalMs);
        if (left < wait) wait = left;
    }
    if (Settings.AlsoSaveName[0] != 0) {
        uint32_t left = Until(now, LastAlsoTick, Settings.AlsoIntervalMs);
        if (left < wait) wait = left;
    }
    NextCheckTick = now + wait;
    NextCheckKnown = true;
}

// Kept out of line, so that the idle path of OnTick needs no stack frame.
__attribute__((noinline)) static void RunSchedules(uint32_t now)
{
    RunRotating(now);
    RunFixedName(now);
    SettleNextCheck(now);
}

void VH_STDCALL OnTick(uint32_t, uint32_t)
{
    uint32_t now = OsGetTickCount();
    if (NextCheckKnown && static_cast<int32_t>(now - NextCheckTick) < 0) return;
    RunSchedules(now);
}
