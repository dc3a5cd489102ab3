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

// True while a start stamped ahead of the clock has not been reached.
static bool StillAhead(uint32_t now, uint32_t start)
{
    return start - now - 1 < AlsoStartDelayMs;
}

uint32_t ScheduleWait(uint32_t now, uint32_t last, uint32_t intervalMs, bool startAhead)
{
    uint32_t span = ScheduleSpan(intervalMs);
    if (startAhead && StillAhead(now, last)) {
        uint32_t ahead = last - now;
        return ahead > 0xFFFFFFFFu - span ? 0xFFFFFFFFu : ahead + span;
    }
    uint32_t elapsed = now - last;
    return elapsed >= span ? 0 : span - elapsed;
}

// 0 marks a schedule that has not started, so a stamp never takes it.
static uint32_t Stamp(uint32_t tick)
{
    return tick == 0 ? 0xFFFFFFFFu : tick;
}

static void RunRotating(uint32_t now)
{
    if (Schedules.LastAutoTick == 0) {
        Schedules.LastAutoTick = Stamp(now);
        return;
    }
    if (Settings.FileCount == 0) return;
    if (ScheduleWait(now, Schedules.LastAutoTick, Settings.IntervalMs, false) != 0) return;
    // Stamped before the gate is asked: a refusal waits a whole interval.
    Schedules.LastAutoTick = Stamp(now - TickGrainMs / 2);
    if (MaySaveNow() && SaveFlightPresent()) RotatingSave();
}

static void RunAlsoSave(uint32_t now)
{
    if (Schedules.LastAlsoTick == 0) {
        Schedules.LastAlsoTick = Stamp(now + AlsoStartDelayMs);
        Schedules.AlsoStartAhead = true;
        return;
    }
    if (Schedules.AlsoStartAhead && !StillAhead(now, Schedules.LastAlsoTick)) {
        Schedules.AlsoStartAhead = false;
    }
    if (Settings.AlsoSaveName[0] == 0) return;
    if (ScheduleWait(now, Schedules.LastAlsoTick, Settings.AlsoIntervalMs,
                     Schedules.AlsoStartAhead) != 0) {
        return;
    }
    Schedules.LastAlsoTick = Stamp(now - TickGrainMs / 2);
    AlsoSave();
}

static void SettleNextCheck(uint32_t now)
{
    uint32_t wait = LongestCheckWaitMs;
    if (Settings.FileCount != 0) {
        uint32_t left = ScheduleWait(now, Schedules.LastAutoTick, Settings.IntervalMs, false);
        if (left < wait) wait = left;
    }
    if (Settings.AlsoSaveName[0] != 0) {
        uint32_t left = ScheduleWait(now, Schedules.LastAlsoTick, Settings.AlsoIntervalMs,
                                     Schedules.AlsoStartAhead);
        if (left < wait) wait = left;
    }
    Schedules.CheckedAt = now;
    Schedules.CheckWaitMs = wait;
}

// The mark of a run of the schedules: taken by one atomic exchange, so that
// a tick that comes while the schedules run (from inside the host's save,
// whose message loop may tick, or on another thread) starts nothing. The
// thread and the stack depth of the run that holds it tell a tick that comes
// later from the same loop: a host's save left by a long jump or by an
// exception its loop catches never returns here, and would hold the mark for
// good.
struct RunMarkRecord {
    volatile int32_t Held;
    uint32_t Thread;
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
        if (thread != RunMark.Thread || depth < RunMark.Depth) return false;
        // The run that held it ended inside the host's save.
        FinishUnreturnedSave();
    }
    RunMark.Thread = thread;
    RunMark.Depth = depth;
    return true;
}

// Kept out of line, so that the idle path of OnTick needs no stack frame.
__attribute__((noinline)) static void RunSchedules()
{
    if (!TakeRunMark(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)))) return;
    // Read again inside the mark: a tick that waited for it must not work
    // with a time older than the stamps the run before it left.
    uint32_t now = OsGetTickCount();
    RunRotating(now);
    RunAlsoSave(now);
    SettleNextCheck(now);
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
