#include "settings/settings.h"

#include <stdlib.h>

#include "platform/platform.h"
#include "text/text.h"

// The row whose field is the given number, or SettingCount.
constexpr uint32_t RowOf(uint32_t SettingsRecord::*field)
{
    for (uint32_t id = 0; id < SettingCount; id++) {
        if (SettingRows[id].Number == field) return id;
    }
    return SettingCount;
}

// The cursor is bounded by the slots in use, and a row that needs another's
// key asks whether this load found it: what a row needs is read before it.
// Read the other way round, "Next" would be bounded by the default "Files".
constexpr bool EachRowAfterWhatItNeeds()
{
    for (uint32_t id = 0; id < SettingCount; id++) {
        const SettingRow& row = SettingRows[id];
        if (row.Needs != SettingCount && row.Needs >= id) return false;
        if (row.Kind == SettingCursor && RowOf(&SettingsRecord::FileCount) >= id) return false;
    }
    return true;
}
static_assert(EachRowAfterWhatItNeeds(),
              "\"Files\" is read before \"Next\", and a needed key before the row that needs it");
static_assert(SettingRows[SettingNext].Kind == SettingCursor, "WriteSlotCursor writes \"Next\"");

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

static void WriteNumber(const char* path, const SettingRow& row, int32_t value)
{
    if (path[0] == 0) return;
    char text[NumberTextSize];
    FormatInt(text, value);
    OsWritePrivateProfileString(row.Section, row.Key, text, path);
}

// The key of a slot in section "Files": its 1-based number.
static void SlotKey(char* key, uint32_t slot)
{
    FormatInt(key, static_cast<int32_t>(slot + 1));
}

void WriteSlotName(const char* path, uint32_t slot, const char* name)
{
    if (path[0] == 0) return;
    char key[NumberTextSize];
    SlotKey(key, slot);
    OsWritePrivateProfileString(VH_SECTION_FILES, key, name, path);
}

static int32_t WrittenNumber(const SettingRow& row)
{
    return SettingFileNumber(row, Settings.*row.Number);
}

void WriteSlotCursor(const char* path, uint32_t cursor)
{
    const SettingRow& next = SettingRows[SettingNext];
    WriteNumber(path, next, SettingFileNumber(next, cursor));
}

uint32_t CursorFromNext(int32_t next, uint32_t fileCount)
{
    uint32_t number = static_cast<uint32_t>(next);
    uint32_t cursor = number == 0 ? 0 : number - 1;
    // With fileCount 0 the bound is 0xFFFFFFFF, so the cursor is kept.
    uint32_t last = fileCount - 1;
    return cursor >= last ? last : cursor;
}

// A number by the limits of its row. The product is taken modulo 2^32, so a
// count whose milliseconds wrap below a second is not taken either; negative
// counts are huge as unsigned numbers, so "Files" gives 100 for them.
static void TakeNumber(const SettingRow& row, const char* value)
{
    uint32_t read = static_cast<uint32_t>(atoi(value)) * row.Scale;
    if (read > row.Most) read = row.Most;
    if (read >= row.Least) Settings.*row.Number = read;
}

static void TakeDefault(const SettingRow& row)
{
    if (row.Kind == SettingText) (Settings.*row.Text)[0] = 0;
    if (row.Kind == SettingNumber || row.Kind == SettingCursor) Settings.*row.Number = row.Default;
}

static void TakeValue(const SettingRow& row, const char* value)
{
    switch (row.Kind) {
    case SettingYesNo:
        Settings.*row.Flag = TextEqualsNoCaseWithin(value, "YES", 3);
        break;
    case SettingNumber:
        TakeNumber(row, value);
        break;
    case SettingText:
        TextCopyCut(Settings.*row.Text, sizeof(Settings.*row.Text), value);
        break;
    case SettingCursor:
        Settings.*row.Number = CursorFromNext(atoi(value), Settings.FileCount);
        break;
    }
}

// Reads the row's key and takes its value, then writes it back as its kind
// has it. Answers whether the key was in the file.
static bool LoadRow(const char* path, const SettingRow& row)
{
    char value[SettingValueSize];
    bool inFile = ReadKey(path, row.Section, row.Key, value);
    if (inFile) TakeValue(row, value);
    if (SettingWrittenBack(row.Kind)) WriteNumber(path, row, WrittenNumber(row));
    return inFile;
}

// A name too long for its slot reads as an empty slot: cut, it would name
// another flight's files, and the rotation would delete those.
static void ReadSlotName(const char* path, uint32_t slot)
{
    char key[NumberTextSize];
    SlotKey(key, slot);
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
    for (const SettingRow& row : SettingRows) TakeDefault(row);
    if (path[0] != 0) {
        bool inFile[SettingCount] = {};
        for (uint32_t id = 0; id < SettingCount; id++) {
            if (SettingIsRead(SettingRows[id], inFile)) inFile[id] = LoadRow(path, SettingRows[id]);
        }
    }
    ReadSlotNames(path);
}
