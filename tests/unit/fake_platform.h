// A strict in-memory stand-in for Windows, linked into the native unit tests
// in place of platform_win32.cpp. All its state is in Fake, reset per test.
#pragma once

#include <stdint.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

struct FakeWindow {
    uint32_t Process;
    std::string Class;
    std::string Title;
    uint32_t Thread = 0;  // the thread that owns it; 0 = the loading thread
    bool Busy = false;    // its thread answers no message
};

struct FakeLibrary {
    std::string Name;  // as LoadLibrary must be asked for it, any case
    std::map<std::string, void*> Procs;
    std::map<uint32_t, std::string> Strings;
    int Loads = 0;  // loads not yet freed
};

// A profile file: sections and keys in the order they were first written.
struct FakeSection {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Keys;
};
typedef std::vector<FakeSection> FakeProfile;

// What the directory says of a file of Fake.Disk.
struct FakeFileFacts {
    uint64_t Size = 1;
    uint64_t Written = 0;  // last-write time
    bool Folder = false;
    bool ReadOnly = false;
    bool HeldOpen = false;   // by another program, which shares no deletion
    bool Protected = false;  // by the user's rights: its deletion is refused
    // Removed by another program after the module listed it: its deletion
    // finds nothing.
    bool GoneBeforeDeletion = false;
};

struct FakePlatformState {
    uint32_t Tick = 1000;
    OsLocalTime Time = {2026, 12, 1, 14, 14, 30, 5, 0};  // Monday 14:30:05
    uint32_t ProcessId = 42;
    uint32_t ThreadId = 1001;  // the thread that loads and runs the module
    uint32_t ErrorMode = 0;
    std::string ModulePath = "C:\\Sim\\MODULES\\Varnholt.dll";
    std::vector<FakeWindow> Windows;
    std::vector<FakeLibrary> Libraries;
    std::map<std::string, FakeProfile> Profiles;  // by lower-case path
    std::set<std::string> ReadOnlyProfiles;       // lower-case paths
    std::set<std::string> Disk;                   // other files, lower-case paths
    // Facts of the files of Disk; a file without an entry has the defaults.
    std::map<std::string, FakeFileFacts> DiskFacts;
    // Folders (lower case, ending in a backslash) whose lookups and listings
    // fail, as a network share's that does not answer.
    std::set<std::string> FailingFolders;
    // The next listings, this many, find everything, then fail instead of
    // answering "no more files", as a share that drops its connection.
    uint32_t ListingsFailingAtTheEnd = 0;
    // What the volume answers when asked its free space.
    bool FreeSpaceAnswers = true;
    uint64_t FreeSpace = 1ull << 40;
    uint64_t DiskClock = 1000;         // the last-write time the last write stamped
    std::vector<std::string> Removed;  // as the module named them, also in long runs
    std::vector<std::string> Calls;    // every call, with arguments
    bool RecordCalls = true;           // off for long runs
    // Fault injection: the call with this 1-based number fails; 0 = none.
    uint32_t FailAt = 0;
    uint32_t CallCount = 0;
    std::string FailedCall;  // the call that was made to fail
    // What the shell-folder library's SHGetFolderPathA gives.
    std::string Documents = "D:\\Docs";
    long DocumentsResult = 0;
    // Whether Windows keeps titles the module can read without a message
    // (USER32's InternalGetWindowText): the NT family does, Windows 98 not.
    bool StoredTitles = false;
    // Messages sent to a busy window's thread: each would have hung the caller.
    uint32_t HungCalls = 0;
    // A byte CharUpperBuff takes as the lead byte of a double-byte code page
    // with no second byte; 0 = none, as in code page 1252.
    unsigned char LoneLeadByte = 0;
    // A byte CharUpperBuff gives back as NUL though it answers that it took
    // every character: a fold that ends the text early; 0 = none.
    unsigned char UpperGivesNul = 0;
};

extern FakePlatformState Fake;

// A fresh machine: no window, SHFolder.DLL with its function, no language
// library, no files.
void ResetFake();

// In small letters as the file system of a code page 1252 machine takes
// them: A-Z and the accented capitals of 1252.
std::string Lower(const std::string& text);

// A file written now with size bytes: it is on Disk with a new last-write time.
void WriteFakeFile(const std::string& path, uint64_t size);

// The host's main window, in this process, owned by thread (the loading
// thread when 0).
void AddHostWindow(const std::string& className, const std::string& title, uint32_t thread = 0);

FakeLibrary& AddLibrary(const std::string& name);
FakeLibrary* FindLibrary(const std::string& name);
bool AllLibrariesFreed();

// A profile file from and to text of "[Section]" and "key=value" lines.
void SetProfileText(const std::string& path, const std::string& text);
std::string ProfileText(const std::string& path);
// One value, any bytes, as a write would leave it.
void SetProfileValue(const std::string& path, const std::string& section, const std::string& key,
                     const std::string& value);
bool ProfileExists(const std::string& path);
// A value, or "<absent>".
std::string ProfileValue(const std::string& path, const std::string& section,
                         const std::string& key);

// Calls recorded whose text starts with prefix.
std::vector<std::string> CallsStartingWith(const std::string& prefix);
