#include "host/module_state.h"

#include "text/text.h"

ModuleStateRecord Module = {};

void ResetModuleState()
{
    Module = ModuleStateRecord();
}

const GenerationRow& CurrentGeneration()
{
    uint32_t generation = Module.Generation;
    return Generations[generation < GenerationCount ? generation : Gen98];
}

bool RootKnown()
{
    return Module.ConfigPath[0] != 0;
}

// Index of the last backslash in path, or -1.
static int LastBackslash(const char* path, uint32_t length)
{
    for (int i = static_cast<int>(length) - 1; i >= 0; i--) {
        if (path[i] == '\\') return i;
    }
    return -1;
}

void SettleRoot()
{
    Module.RootDir[0] = 0;
    Module.ConfigPath[0] = 0;
    char path[ModulePathSize];
    uint32_t length = OsGetModuleFileName(Module.Instance, path, ModulePathSize);
    // A full buffer means Windows cut the path (and may not have ended it).
    if (length == 0 || length >= ModulePathSize) return;
    path[length] = 0;
    length = TextLength(path, length);
    int slash = LastBackslash(path, length);
    uint32_t rootLen = slash < 0 ? 0 : static_cast<uint32_t>(slash) + 1;
    // Only the seven characters before the backslash are compared, so
    // X:\SIMMODULES\ gives X:\SIM with no backslash of its own.
    if (slash >= 8 && TextEqualsNoCaseWithin(path + slash - 7, "MODULES", 7)) rootLen = slash - 7;
    path[rootLen] = 0;
    TextCopy(Module.RootDir, RootDirSize, path);
    TextCopy(Module.ConfigPath, RootFilePathSize, Module.RootDir);
    TextAppend(Module.ConfigPath, RootFilePathSize, VH_CONFIG_NAME);
}
