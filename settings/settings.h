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
    AlsoSaveNameSize = 128,  // the fixed-name save's title
    SettingValueSize = 127,  // a value is read up to 126 characters
};

#define VH_SECTION_USER "User"
#define VH_SECTION_FILES "Files"

// The keys of the settings file but the slots', in the order LoadSettings
// reads them and writes them back.
enum SettingId : uint32_t {
    SettingSaveOnGround,
    SettingInterval,
    SettingAlsoSave,
    SettingAlsoInterval,
    SettingFiles,
    SettingNext,
    SettingCount,
};

// A key with its default and limits. A number read from the file is taken
// times Scale; above Most it becomes Most, and below Least it is not taken,
// so the default stays. The written-back number is the value over Scale.
struct SettingRow {
    const char* Section;
    const char* Key;
    // As the record holds it: milliseconds for an interval, 0 for the flag
    // (off) and for the text (empty).
    uint32_t Default;
    uint32_t Scale;
    uint32_t Least;
    uint32_t Most;
};

// One row for each SettingId, in its order: every key, default and limit of
// the file.
extern const SettingRow SettingRows[];

struct SettingsRecord {
    uint32_t IntervalMs;                  // between rotating saves
    uint32_t AlsoIntervalMs;              // between fixed-name saves
    uint32_t FileCount;                   // slots in use, 0 to 100; 0 turns rotating saves off
    bool SaveOnGround;                    // rotating saves may run on the ground
    char AlsoSaveName[AlsoSaveNameSize];  // empty turns the fixed-name save off
    uint32_t SlotCursor;                  // 0-based slot of the next rotating save
    char SlotNames[MaxFileCount][SlotNameSize];  // empty = the slot holds no save
};

extern SettingsRecord Settings;

// Fills Settings from the file at path and writes the normalised numbers
// back, which creates a missing file. An empty path means no file is known:
// the defaults are taken and nothing is written. Every value starts from its
// default but SaveOnGround, which only its key changes.
void LoadSettings(const char* path);

// Writes one value of section "Files"; does nothing when path is empty.
void WriteFilesKey(const char* path, const char* key, const char* value);
// Writes "Next", the 1-based number of Settings.SlotCursor's slot.
void WriteSlotCursor(const char* path);

// Puts Settings back as at library load (for tests).
void ResetSettings();
