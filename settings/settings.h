// The settings file, "Varnholt.cfg" in the host's root folder, and the
// module-wide Settings record filled from it.
//
// The file is a Windows profile file. Section "User" holds what the pilot
// sets; section "Files" holds the rotation: "Next" and one key per slot.
#pragma once

#include <stdint.h>

// Buffer limits, each counting the NUL.
enum {
    MaxFileCount = 100,      // slots in the rotation
    SlotNameSize = 32,       // a slot name is at most 31 characters
    FixedNameSize = 128,     // the fixed-name save's title
    SettingValueSize = 127,  // a value is read up to 126 characters
};

#define VH_SECTION_USER "User"
#define VH_SECTION_FILES "Files"

// The keys of the settings file but the slots', in the order LoadSettings
// reads them and writes them back.
enum SettingId : uint32_t {
    SettingSaveOnGround,
    SettingInterval,
    SettingFixedName,
    SettingFixedNameInterval,
    SettingFiles,
    SettingNext,
    SettingCount,
};

struct SettingsRecord {
    uint32_t IntervalMs;            // between rotating saves
    uint32_t FixedNameIntervalMs;   // between fixed-name saves
    uint32_t FileCount;             // slots in use, 0 to 100; 0 turns rotating saves off
    bool SaveOnGround;              // rotating saves may run on the ground
    char FixedName[FixedNameSize];  // empty turns the fixed-name save off
    uint32_t SlotCursor;            // 0-based slot of the next rotating save
    char SlotNames[MaxFileCount][SlotNameSize];  // empty = the slot holds no save
};

extern SettingsRecord Settings;

// What a key's value is, which says how a load takes it and whether it
// writes it back.
enum SettingKind : uint32_t {
    // On when the value begins with "yes" in any case. No default: the flag
    // is off as the module loads, and only its key changes it, so a second
    // load from a file without the key keeps it. Not written back.
    SettingYesNo,
    // Taken times Scale; above Most it becomes Most, and below Least it is
    // not taken, so the default stays. Written back as the value over Scale.
    SettingNumber,
    // Cut to its field; empty by default. Not written back.
    SettingText,
    // The 0-based slot cursor; the file holds its slot's 1-based number.
    // Bounded by the slots in use ("Files", read before it: CursorFromNext).
    // Written back.
    SettingCursor,
};

// One key of the file: its kind, where it stands, its field in Settings and
// what its kind needs of default and limits.
struct SettingRow {
    SettingKind Kind;     // how a load takes the value and whether it writes it back
    const char* Section;  // VH_SECTION_USER: set by the pilot; VH_SECTION_FILES: the rotation's
    const char* Key;      // the slots' numbered keys are no rows: a slot has no default or limit
    // The row whose key must be in the file for this one to be read and
    // written back; SettingCount for none.
    SettingId Needs;
    // Its field: Flag for a yes/no, Text for a text, Number for a number and
    // for the cursor; the others are null.
    bool SettingsRecord::*Flag;
    char (SettingsRecord::*Text)[FixedNameSize];
    uint32_t SettingsRecord::*Number;
    // A number's and the cursor's, as the record holds it: milliseconds for
    // an interval, the 0-based slot for the cursor.
    uint32_t Default;
    // A number's alone.
    uint32_t Scale;  // the record's units in one of the file's: 1000 for seconds, 1 for a count
    uint32_t Least;  // in the record's units: a value below it is not taken
    uint32_t Most;   // in the record's units: a value above it becomes this
};

constexpr SettingRow YesNoRow(const char* section, const char* key, bool SettingsRecord::*field)
{
    return {SettingYesNo, section, key, SettingCount, field, nullptr, nullptr, 0, 0, 0, 0};
}

constexpr SettingRow TextRow(const char* section, const char* key,
                             char (SettingsRecord::*field)[FixedNameSize])
{
    return {SettingText, section, key, SettingCount, nullptr, field, nullptr, 0, 0, 0, 0};
}

constexpr SettingRow NumberRow(const char* section, const char* key,
                               uint32_t SettingsRecord::*field, uint32_t defaultValue,
                               uint32_t scale, uint32_t least, uint32_t most,
                               SettingId needs = SettingCount)
{
    SettingRow row = {SettingNumber, section, key, needs, nullptr, nullptr, field, 0, 0, 0, 0};
    row.Default = defaultValue;
    row.Scale = scale;
    row.Least = least;
    row.Most = most;
    return row;
}

constexpr SettingRow CursorRow(const char* section, const char* key,
                               uint32_t SettingsRecord::*field)
{
    return {SettingCursor, section, key, SettingCount, nullptr, nullptr, field, 0, 0, 0, 0};
}

// One row for each SettingId, in its order: every key, default and limit of
// the file. LoadSettings walks them in this order, each row loaded by its
// kind.
inline constexpr SettingRow SettingRows[] = {
    YesNoRow(VH_SECTION_USER, "SaveOnGround", &SettingsRecord::SaveOnGround),
    // Seconds in the file, milliseconds in the record. Less than a second
    // would save on every tick; no interval is too long.
    NumberRow(VH_SECTION_USER, "Interval", &SettingsRecord::IntervalMs, 60000, 1000, 1000,
              0xFFFFFFFFu),
    TextRow(VH_SECTION_USER, "AlsoSave", &SettingsRecord::FixedName),
    // Without a fixed-name save its interval means nothing, and the file
    // gets none.
    NumberRow(VH_SECTION_USER, "AlsoInterval", &SettingsRecord::FixedNameIntervalMs, 60000, 1000,
              1000, 0xFFFFFFFFu, SettingFixedName),
    NumberRow(VH_SECTION_USER, "Files", &SettingsRecord::FileCount, 10, 1, 0, MaxFileCount),
    CursorRow(VH_SECTION_FILES, "Next", &SettingsRecord::SlotCursor),
};
static_assert(sizeof SettingRows / sizeof SettingRows[0] == SettingCount,
              "one row for each SettingId");

// Whether a load reads the row, given which of the rows before it had their
// key in the file.
inline bool SettingIsRead(const SettingRow& row, const bool* inFile)
{
    return row.Needs == SettingCount || inFile[row.Needs];
}

// Whether a load writes the row's value back, so that the file shows the
// value in force.
constexpr bool SettingWrittenBack(SettingKind kind)
{
    return kind == SettingNumber || kind == SettingCursor;
}

// The number a load writes back for the row's value as the record holds it.
constexpr int32_t SettingFileNumber(const SettingRow& row, uint32_t value)
{
    return static_cast<int32_t>(row.Kind == SettingCursor ? value + 1 : value / row.Scale);
}

// The 0-based cursor of "Next" (1-based) with fileCount slots in use: the
// last slot at most. Next 0 is the first slot; a negative Next is huge as an
// unsigned number, so it gives the last slot too. With no slot in use there
// is no last slot, and the cursor is kept as the file has it.
uint32_t CursorFromNext(int32_t next, uint32_t fileCount);

// Fills Settings from the file at path and writes the normalised numbers
// back, which creates a missing file. An empty path means no file is known:
// the defaults are taken and nothing is written. Every value starts from its
// default but SaveOnGround, which only its key changes.
void LoadSettings(const char* path);

// Writes the name of slot (0-based) under its key in section "Files"; does
// nothing when path is empty.
void WriteSlotName(const char* path, uint32_t slot, const char* name);
// Writes "Next", the 1-based number of the cursor's slot (0-based), as
// WriteSlotName writes a name: each writer of "[Files]" is handed what it
// writes. Does nothing when path is empty.
void WriteSlotCursor(const char* path, uint32_t cursor);

// Puts Settings back as at library load (for tests).
void ResetSettings();
