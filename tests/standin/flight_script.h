// A flight for the stand-in host to replay: timed changes of the host's
// state, one a line, as "m:ss phase key=value ...".
//
//   # comments and blank lines are ignored
//   0:00  parked    ground=1 moving=0
//   0:50  taxi      moving=1
//   1:10  take-off  ground=0
//   1:50  pause     hold=1
//   4:10  end
//
// Keys: ground (on-ground word), hold (hold word), ready (ready word),
// moving (the position block changes on every tick) and writes (the host's
// saves write their files; 0 models a full disk or a host that refuses),
// each 0 or 1. A key not given keeps its value; the flight starts parked,
// ready, not held, with saves that write. The line whose phase is "end" ends
// the flight.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct ScriptStep {
    uint32_t AtMs;
    std::string Phase;
    int Ground = -1;  // -1: unchanged
    int Hold = -1;
    int Ready = -1;
    int Moving = -1;
    int Writes = -1;
};

struct FlightScript {
    std::vector<ScriptStep> Steps;
    uint32_t EndMs = 0;
};

// The demo's own flight: parked, taxi, take-off, cruise with a pause,
// landing, parked again. With the module's default settings (a save every
// 60 s, none on the ground) it is airborne and not paused at the second and
// third due times, 2:00 and 3:00, so even the defaults show rotating saves.
extern const char* const DemoScript;

// A flight time, "m:ss" (up to four digits of minutes), in ms.
bool ParseFlightTime(const std::string& text, uint32_t* ms);

// Parses text; on failure returns false with a message naming the line.
bool ParseFlightScript(const std::string& text, FlightScript* script, std::string* error);
