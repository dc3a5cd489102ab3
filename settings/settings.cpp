#include "settings/settings.h"

#include <stdlib.h>

#include "platform/platform.h"
#include "text/text.h"

SettingsRecord Settings = {};

void ResetSettings()
{
    Settings = SettingsRecord();
}

// A key that is missing or empty reads as 0 characters: absent.
static bool ReadValue(const char* path, const char* section, const char* key, char* value,
                      uint32_t size)
{
    value[0] = 0;
    uint32_t got = OsGetPrivateProfileString(section, key, "", value, size, path);
    value[size - 1] = 0;
    return got != 0 && value[0] != 0;
}

void WriteNumber(const char* path, const char* section, const char* key, int32_t value)
{
    if (path[0] == 0) return;
    char text[NumberTextSize];
    FormatInt(text, value);
    OsWritePrivateProfileString(section, key, text, path);
}

void WriteFilesKey(const char* path, const char* key, const char* value)
{
    if (path[0] == 0) return;
    OsWritePrivateProfileString(VH_SECTION_FILES, key, value, path);
}

// An interval in seconds, read into milliseconds. 0, text that does not
// parse, and a count whose milliseconds wrap below one second leave the
// value as it was: a sub-second interval would save on every tick.
static void ReadInterval(const char* path, const char* key, uint32_t* intervalMs)
{
    char value[SettingValueSize];
    if (ReadValue(path, VH_SECTION_USER, key, value, SettingValueSize)) {
        uint32_t ms = static_cast<uint32_t>(atoi(value)) * 1000u;
        if (ms >= 1000u) *intervalMs = ms;
    }
    WriteNumber(path, VH_SECTION_USER, key, static_cast<int32_t>(*intervalMs / 1000u));
}

static void ReadSaveOnGround(const char* path)
{
    char value[SettingValueSize];
    if (ReadValue(path, VH_SECTION_USER, "SaveOnGround", value, SettingValueSize)) {
        Settings.SaveOnGround = TextEqualsNoCase(value, "YES", 3);
    }
}

static void ReadAlsoSave(const char* path)
{
    char value[SettingValueSize];
    if (!ReadValue(path, VH_SECTION_USER, "AlsoSave", value, SettingValueSize)) return;
    TextCopyCut(Settings.AlsoSaveName, AlsoSaveNameSize, value);
    ReadInterval(path, "AlsoInterval", &Settings.AlsoIntervalMs);
}

static void ReadFileCount(const char* path)
{
    char value[SettingValueSize];
    if (ReadValue(path, VH_SECTION_USER, "Files", value, SettingValueSize)) {
        // Negative counts are huge as unsigned numbers, so they give 100 too.
        Settings.FileCount = static_cast<uint32_t>(atoi(value));
        if (Settings.FileCount >= MaxFileCount) Settings.FileCount = MaxFileCount;
    }
    WriteNumber(path, VH_SECTION_USER, "Files", static_cast<int32_t>(Settings.FileCount));
}

static void ReadCursor(const char* path)
{
    char value[SettingValueSize];
    Settings.SlotCursor = 0;
    if (ReadValue(path, VH_SECTION_FILES, "Next", value, SettingValueSize)) {
        uint32_t next = static_cast<uint32_t>(atoi(value));
        Settings.SlotCursor = next == 0 ? 0 : next - 1;
        // With FileCount 0 the bound is 0xFFFFFFFF, so the cursor is kept.
        uint32_t last = Settings.FileCount - 1;
        if (Settings.SlotCursor >= last) Settings.SlotCursor = last;
    }
    WriteNumber(path, VH_SECTION_FILES, "Next", static_cast<int32_t>(Settings.SlotCursor + 1));
}

// A name too long for its slot reads as an empty slot: cut, it would name
// another flight's files, and the rotation would delete those.
static void ReadSlotName(const char* path, uint32_t slot)
{
    char key[NumberTextSize];
    FormatInt(key, static_cast<int32_t>(slot + 1));
    char value[SettingValueSize];
    char* name = Settings.SlotNames[slot];
    name[0] = 0;
    if (!ReadValue(path, VH_SECTION_FILES, key, value, SettingValueSize)) return;
    if (TextLength(value, SettingValueSize) < SlotNameSize) TextCopy(name, SlotNameSize, value);
}

static void ReadSlotNames(const char* path)
{
    for (uint32_t i = 0; i < MaxFileCount; i++) Settings.SlotNames[i][0] = 0;
    if (path[0] == 0) return;
    for (uint32_t i = 0; i < Settings.FileCount; i++) ReadSlotName(path, i);
}

void LoadSettings(const char* path)
{
    Settings.IntervalMs = DefaultIntervalMs;
    Settings.AlsoIntervalMs = DefaultIntervalMs;
    Settings.AlsoSaveName[0] = 0;
    Settings.FileCount = DefaultFileCount;
    Settings.SlotCursor = 0;
    if (path[0] != 0) {
        ReadSaveOnGround(path);
        ReadInterval(path, "Interval", &Settings.IntervalMs);
        ReadAlsoSave(path);
        ReadFileCount(path);
        ReadCursor(path);
    }
    ReadSlotNames(path);
}
