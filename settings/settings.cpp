#include "settings/settings.h"

#include <stdlib.h>

#include "platform/platform.h"
#include "text/text.h"

const SettingRow SettingRows[] = {
    {VH_SECTION_USER, "SaveOnGround", 0, 1, 0, 0xFFFFFFFFu},
    // Seconds in the file, milliseconds in the record. Less than a second
    // would save on every tick.
    {VH_SECTION_USER, "Interval", 60000, 1000, 1000, 0xFFFFFFFFu},
    {VH_SECTION_USER, "AlsoSave", 0, 1, 0, 0xFFFFFFFFu},
    {VH_SECTION_USER, "AlsoInterval", 60000, 1000, 1000, 0xFFFFFFFFu},
    {VH_SECTION_USER, "Files", 10, 1, 0, MaxFileCount},
    // The record holds the 0-based cursor, the file its slot's 1-based
    // number; bounded by the slots in use, in a step of its own.
    {VH_SECTION_FILES, "Next", 0, 1, 0, 0xFFFFFFFFu},
};
static_assert(sizeof SettingRows / sizeof SettingRows[0] == SettingCount,
              "one row for each SettingId");

SettingsRecord Settings = {};

void ResetSettings()
{
    Settings = SettingsRecord();
}

// A key that is missing or empty reads as 0 characters: absent. value holds
// SettingValueSize characters.
static bool ReadKey(const char* path, const char* section, const char* key, char* value)
{
    value[0] = 0;
    uint32_t got = OsGetPrivateProfileString(section, key, "", value, SettingValueSize, path);
    value[SettingValueSize - 1] = 0;
    return got != 0 && value[0] != 0;
}

static bool ReadValue(const char* path, SettingId id, char* value)
{
    return ReadKey(path, SettingRows[id].Section, SettingRows[id].Key, value);
}

static void WriteNumber(const char* path, SettingId id, int32_t value)
{
    if (path[0] == 0) return;
    char text[NumberTextSize];
    FormatInt(text, value);
    OsWritePrivateProfileString(SettingRows[id].Section, SettingRows[id].Key, text, path);
}

void WriteFilesKey(const char* path, const char* key, const char* value)
{
    if (path[0] == 0) return;
    OsWritePrivateProfileString(VH_SECTION_FILES, key, value, path);
}

void WriteSlotCursor(const char* path)
{
    WriteNumber(path, SettingNext, static_cast<int32_t>(Settings.SlotCursor + 1));
}

// A number by the limits of its row, then written back. The product is taken
// modulo 2^32, so a count whose milliseconds wrap below a second is not
// taken either; negative counts are huge as unsigned numbers, so "Files"
// gives 100 for them.
static void ReadNumber(const char* path, SettingId id, uint32_t* number)
{
    const SettingRow& row = SettingRows[id];
    char value[SettingValueSize];
    if (ReadValue(path, id, value)) {
        uint32_t read = static_cast<uint32_t>(atoi(value)) * row.Scale;
        if (read > row.Most) read = row.Most;
        if (read >= row.Least) *number = read;
    }
    WriteNumber(path, id, static_cast<int32_t>(*number / row.Scale));
}

static void ReadSaveOnGround(const char* path)
{
    char value[SettingValueSize];
    if (ReadValue(path, SettingSaveOnGround, value)) {
        Settings.SaveOnGround = TextEqualsNoCaseWithin(value, "YES", 3);
    }
}

static void ReadAlsoSave(const char* path)
{
    char value[SettingValueSize];
    if (!ReadValue(path, SettingAlsoSave, value)) return;
    TextCopyCut(Settings.AlsoSaveName, AlsoSaveNameSize, value);
    ReadNumber(path, SettingAlsoInterval, &Settings.AlsoIntervalMs);
}

static void ReadCursor(const char* path)
{
    char value[SettingValueSize];
    Settings.SlotCursor = SettingRows[SettingNext].Default;
    if (ReadValue(path, SettingNext, value)) {
        uint32_t next = static_cast<uint32_t>(atoi(value));
        Settings.SlotCursor = next == 0 ? 0 : next - 1;
        // With FileCount 0 the bound is 0xFFFFFFFF, so the cursor is kept.
        uint32_t last = Settings.FileCount - 1;
        if (Settings.SlotCursor >= last) Settings.SlotCursor = last;
    }
    WriteSlotCursor(path);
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
    if (!ReadKey(path, VH_SECTION_FILES, key, value)) return;
    if (TextLength(value, SettingValueSize) < SlotNameSize) TextCopy(name, SlotNameSize, value);
}

static void ReadSlotNames(const char* path)
{
    for (uint32_t i = 0; i < MaxFileCount; i++) Settings.SlotNames[i][0] = 0;
    if (path[0] == 0) return;
    for (uint32_t i = 0; i < Settings.FileCount; i++) ReadSlotName(path, i);
}

// Every value but the ground flag starts from its default: the flag is off
// as the module loads, and only a "SaveOnGround" in the file changes it, so
// a second load from a file without the key keeps it as it was.
void LoadSettings(const char* path)
{
    Settings.IntervalMs = SettingRows[SettingInterval].Default;
    Settings.AlsoIntervalMs = SettingRows[SettingAlsoInterval].Default;
    Settings.AlsoSaveName[0] = 0;
    Settings.FileCount = SettingRows[SettingFiles].Default;
    Settings.SlotCursor = SettingRows[SettingNext].Default;
    if (path[0] != 0) {
        ReadSaveOnGround(path);
        ReadNumber(path, SettingInterval, &Settings.IntervalMs);
        ReadAlsoSave(path);
        ReadNumber(path, SettingFiles, &Settings.FileCount);
        ReadCursor(path);
    }
    ReadSlotNames(path);
}
