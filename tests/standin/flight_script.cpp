/*
 * Turns the text of a flight into timed steps. ParseFlightScript cuts the comment off each line,
 * has ParseFlightTime read the first word, takes the second as the phase and gives the rest to
 * ParseSetting. It stops at the first bad line and leaves the steps read so far in the script, so
 * a caller must go by the result.
 */
#include "tests/standin/flight_script.h"

#include <sstream>

const char* const DemoScript =
    "# time  phase      state\n"
    "0:00    parked     ground=1 moving=0\n"
    "0:50    taxi       moving=1\n"
    "1:10    take-off   ground=0\n"
    "1:30    cruise\n"
    "2:10    pause      hold=1\n"
    "2:50    cruise     hold=0\n"
    "3:30    landing    ground=1\n"
    "4:05    parked     moving=0\n"
    "4:50    end\n";

bool ParseFlightTime(const std::string& text, uint32_t* ms)
{
    size_t colon = text.find(':');
    // Exactly two digits must follow the colon: "1:10" has size 4 and its colon at 1, which leaves
    // 3.
    if (colon == std::string::npos || colon == 0 || text.size() - colon != 3) return false;
    for (size_t i = 0; i < text.size(); i++) {
        // A second colon is refused here too. With digits alone left, stoul below cannot throw.
        if (i != colon && (text[i] < '0' || text[i] > '9')) return false;
    }
    // Four digits of minutes keep the result within 32 bits: 9999:59 gives 599999000 ms.
    if (colon > 4) return false;
    uint32_t minutes = static_cast<uint32_t>(std::stoul(text.substr(0, colon)));
    uint32_t seconds = static_cast<uint32_t>(std::stoul(text.substr(colon + 1)));
    if (seconds > 59) return false;
    *ms = (minutes * 60 + seconds) * 1000;
    return true;
}

// Sets only the field its key names; when a line repeats a key, the last value stands.
static bool ParseSetting(const std::string& word, ScriptStep* step)
{
    size_t equals = word.find('=');
    if (equals == std::string::npos) return false;
    std::string key = word.substr(0, equals);
    std::string value = word.substr(equals + 1);
    if (value != "0" && value != "1") return false;
    int flag = value == "1";
    if (key == "ground") {
        step->Ground = flag;
    } else if (key == "hold") {
        step->Hold = flag;
    } else if (key == "ready") {
        step->Ready = flag;
    } else if (key == "moving") {
        step->Moving = flag;
    } else if (key == "writes") {
        step->Writes = flag;
    } else {
        return false;
    }
    return true;
}

bool ParseFlightScript(const std::string& text, FlightScript* script, std::string* error)
{
    script->Steps.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool ended = false;
    while (std::getline(lines, line)) {
        number++;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string time, word;
        if (!(words >> time)) continue;
        auto fail = [&](const std::string& why) {
            *error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        // Blank and comment lines were skipped above, so they may still follow the end.
        if (ended) return fail("nothing may follow the end");
        ScriptStep step;
        if (!ParseFlightTime(time, &step.AtMs)) return fail("'" + time + "' is not a time as m:ss");
        // Equal times pass, so several steps may fall due together.
        if (!script->Steps.empty() && step.AtMs < script->Steps.back().AtMs) {
            return fail("times must not go back");
        }
        if (!(words >> step.Phase)) return fail("a phase name must follow the time");
        while (words >> word) {
            if (!ParseSetting(word, &step)) {
                return fail("'" + word +
                            "' is not ground=, hold=, ready=, moving= or writes= with 0 or 1");
            }
        }
        // The end line is stored as a step as well, with any settings it carries.
        ended = step.Phase == "end";
        if (ended) script->EndMs = step.AtMs;
        script->Steps.push_back(step);
    }
    if (!ended) {
        *error = "the script has no 'end' line";
        return false;
    }
    return true;
}
