// The profile calls of a settings load, made directly, for the bases of both
// benchmark programs. They come from the rows the module loads by
// (settings/settings.h), so a key added there comes into the bases by
// itself: each row's key read (a row that needs another's key only when that
// key was in the file), each value the load writes back written as the file
// holds it (the benchmarks' files hold the values in force, as the module
// wrote them) or by its default where the file has none, then the name of
// each slot in use.
#ifndef VARNHOLT_BENCH_LOAD_CALLS_H
#define VARNHOLT_BENCH_LOAD_CALLS_H

#include <stdio.h>

#include "settings/settings.h"

struct LoadCalls {
    int Reads = 0, Writes = 0;
};

// read(section, key, value) reads into value's SettingValueSize characters
// and answers how many it read; write(section, key, value) writes one value.
// The slot keys are made once, beforehand, so that only the calls are timed.
template <typename Read, typename Write>
LoadCalls MakeLoadCalls(Read read, Write write, uint32_t slots)
{
    static char slotKeys[MaxFileCount][16];
    if (slotKeys[0][0] == 0) {
        for (uint32_t i = 0; i < MaxFileCount; i++) snprintf(slotKeys[i], 16, "%u", i + 1);
    }
    LoadCalls made;
    bool inFile[SettingCount] = {};
    char value[SettingValueSize];
    for (uint32_t id = 0; id < SettingCount; id++) {
        const SettingRow& row = SettingRows[id];
        if (!SettingIsRead(row, inFile)) continue;
        value[0] = 0;
        inFile[id] = read(row.Section, row.Key, value) != 0 && value[0] != 0;
        made.Reads++;
        if (!SettingWrittenBack(row.Kind)) continue;
        if (!inFile[id]) snprintf(value, sizeof value, "%d", SettingFileNumber(row, row.Default));
        write(row.Section, row.Key, value);
        made.Writes++;
    }
    for (uint32_t slot = 0; slot < slots && slot < MaxFileCount; slot++) {
        read(VH_SECTION_FILES, slotKeys[slot], value);
        made.Reads++;
    }
    return made;
}

#endif
