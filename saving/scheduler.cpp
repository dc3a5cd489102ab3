#include "saving/scheduler.h"

#include "host/host_services.h"
#include "saving/fixed_name_save.h"
#include "saving/rotating_save.h"
#include "saving/save_gate.h"
#include "settings/settings.h"

ScheduleRecord Schedules = {};

void ResetScheduler()
{
    Schedules = ScheduleRecord();
    ClearRunMark();
}

void ForgetNextCheck()
{
    Schedules.CheckWaitMs = 0;
}

static uint32_t ScheduleSpan(uint32_t intervalMs)
{
    return intervalMs < TickGrainMs ? TickGrainMs : intervalMs;
}

uint64_t ScheduleWait(uint64_t now, uint64_t last, uint32_t intervalMs)
{
    uint64_t due = last + ScheduleSpan(intervalMs);
    return now >= due ? 0 : due - now;
}

// Carries the schedule clock to the tick counter's reading. The first full
// check starts the clock at the reading and both schedules with it, and
// returns false: nothing is due on it.
static bool AdvanceClock(uint32_t tick)
{
    if (!Schedules.Started) {
        Schedules.Started = true;
        Schedules.Clock = tick;
        Schedules.LastRotatingTick = tick;
        Schedules.LastFixedNameTick = uint64_t(tick) + FixedNameStartDelayMs;
        return false;
    }
    // Unsigned, so that the counter's wrap carries into the high word.
    Schedules.Clock += uint32_t(tick - uint32_t(Schedules.Clock));
    return true;
}

// Neither schedule's wait is this long: a schedule that is off.
static const uint64_t NeverDue = ~uint64_t(0);

// The wait of each schedule on the clock, NeverDue while it is off: the one
// place that says whether a schedule runs.
static uint64_t RotatingWait(uint64_t now)
{
    if (Settings.FileCount == 0) return NeverDue;
    return ScheduleWait(now, Schedules.LastRotatingTick, Settings.IntervalMs);
}

static uint64_t FixedNameWait(uint64_t now)
{
    if (Settings.FixedName[0] == 0) return NeverDue;
    return ScheduleWait(now, Schedules.LastFixedNameTick, Settings.FixedNameIntervalMs);
}

// A firing is stamped half a grain early, so that the tick that comes an
// interval later, a little early or late as the host's ticks are, finds
// the schedule due rather than waiting a whole grain more.
static uint64_t FiringStamp(uint64_t now)
{
    return now - TickGrainMs / 2;
}

static void RunRotating(uint64_t now)
{
    if (RotatingWait(now) != 0) return;
    // Stamped before the gate is asked: a refusal waits a whole interval.
    Schedules.LastRotatingTick = FiringStamp(now);
    if (MaySaveNow() && SaveFlightPresent()) RotatingSave();
}

static void RunFixedNameSave(uint64_t now)
{
    if (FixedNameWait(now) != 0) return;
    Schedules.LastFixedNameTick = FiringStamp(now);
    FixedNameSave();
}

// The idle check counts in 32 bits: the nearest due time is handed to it
// bounded by LongestCheckWaitMs here, and nowhere else.
static void SettleNextCheck(uint32_t tick)
{
    uint64_t now = Schedules.Clock;
    uint64_t wait = LongestCheckWaitMs;
    uint64_t rotating = RotatingWait(now);
    uint64_t fixedName = FixedNameWait(now);
    if (rotating < wait) wait = rotating;
    if (fixedName < wait) wait = fixedName;
    Schedules.CheckedAt = tick;
    Schedules.CheckWaitMs = uint32_t(wait);
}

// The mark of a run of the schedules: taken by one atomic exchange, so that
// a tick that comes while the schedules run (from inside the host's save,
// whose message loop may tick, or on another thread) starts nothing. The
// thread and the stack depth of the run that holds it tell a tick that comes
// later from the same loop: a host's save left by a long jump or by an
// exception its loop catches never returns here, and would hold the mark for
// good.
struct RunMarkRecord {
    // 1 while a run holds the mark. Only exchanged, so that two ticks on two
    // threads cannot both see it free.
    volatile int32_t Held;
    uint32_t Thread;  // the thread of the run that took it last; 0 once let go
    // The frame address of that run: a tick on its thread from no deeper is
    // not nested in it, so that run has left without letting go.
    uintptr_t Depth;
};

static RunMarkRecord RunMark = {};

void ClearRunMark()
{
    RunMark.Thread = 0;
    RunMark.Depth = 0;
    OsInterlockedExchange(&RunMark.Held, 0);
}

// A stack grows down: a frame at the held run's address or above it is not
// nested in that run, whose save has then ended without returning.
static bool TakeRunMark(uintptr_t depth)
{
    uint32_t thread = OsGetCurrentThreadId();
    if (OsInterlockedExchange(&RunMark.Held, 1) != 0) {
        // Otherwise the run that held it ended inside the host's save, and
        // never came back to let go.
        if (thread != RunMark.Thread || depth < RunMark.Depth) return false;
    }
    RunMark.Thread = thread;
    RunMark.Depth = depth;
    return true;
}

// Kept out of line, so that the idle path of OnTick saves none of the
// registers and reserves none of the stack that a run of the schedules needs.
__attribute__((noinline)) static void RunSchedules()
{
    if (!TakeRunMark(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)))) return;
    // Read again inside the mark: a tick that waited for it must not work
    // with a time older than the clock the run before it left, which the
    // clock would take for nearly 49.7 days on.
    uint32_t tick = OsGetTickCount();
    if (AdvanceClock(tick)) {
        RunRotating(Schedules.Clock);
        RunFixedNameSave(Schedules.Clock);
    }
    SettleNextCheck(tick);
    ClearRunMark();
}

// Aligned so that the idle path's compare and branch never straddle a
// 32-byte boundary, where some processors run them slower; where the linker
// happens to place the handler must not cost the host's every tick.
__attribute__((aligned(32))) void VH_STDCALL OnTick(uint32_t, uint32_t)
{
    uint32_t now = OsGetTickCount();
    // Unsigned, so that a clock that jumps far ahead (a machine that slept)
    // is checked on its next tick rather than taken for the past.
    if (now - Schedules.CheckedAt < Schedules.CheckWaitMs) return;
    RunSchedules();
}
