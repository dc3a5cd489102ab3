/*
 * Answers the module's operating system calls from the shared Fake state instead of Windows, so
 * tests can script files, windows, libraries and profiles and then check what was asked. ResetFake
 * starts a test from defaults, and helpers such as WriteFakeFile, AddHostWindow and SetProfileText
 * fill the state that the Os functions read. Calls that can fail pass through Failing, which logs
 * and counts them and fails the one numbered FailAt, so a test can break a chosen step. Paths of
 * files and profiles are stored in lower case, so a lookup has to go through Lower first.
 */
#include "tests/unit/fake_platform.h"

#include <string.h>

#include <algorithm>
#include <sstream>

FakePlatformState Fake;

// Code page 1252 as Windows cases it: A-Z, the accented capitals from 0xC0
// (but the multiplication sign 0xD7), and Š Œ Ž Ÿ, which sit at 0x8A, 0x8C,
// 0x8E and 0x9F. Letters with no single capital, as ß (0xDF) and µ (0xB5),
// stay as they are.
static unsigned char Lower1252(unsigned char c)
{
    // The accented letters keep the ASCII distance: 0xC4 becomes 0xE4. 0xD7 is left out because
    // 0x20 above it sits the division sign, not a small letter.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if (c == 0x8A || c == 0x8C || c == 0x8E) return c + 0x10;
    if (c == 0x9F) return 0xFF;
    return c;
}

static unsigned char Upper1252(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    if (c == 0x9A || c == 0x9C || c == 0x9E) return c - 0x10;
    if (c == 0xFF) return 0x9F;
    return c;
}

std::string Lower(const std::string& text)
{
    std::string out = text;
    for (char& c : out) c = static_cast<char>(Lower1252(static_cast<unsigned char>(c)));
    return out;
}

void WriteFakeFile(const std::string& path, uint64_t size)
{
    std::string key = Lower(path);
    Fake.Disk.insert(key);
    // An existing file keeps its other facts, such as ReadOnly, and only gets a new size and time.
    // The clock goes up with each write, so a later write has the greater time even when the
    // test's tick stands still.
    FakeFileFacts& facts = Fake.DiskFacts[key];
    facts.Size = size;
    facts.Written = ++Fake.DiskClock;
}

static long VH_STDCALL FakeGetFolderPath(void* owner, int folder, void* token, uint32_t flags,
                                         char* path)
{
    std::ostringstream call;
    call << "SHGetFolderPathA " << owner << " " << folder << " " << token << " " << flags;
    if (Fake.RecordCalls) Fake.Calls.push_back(call.str());
    // Counted by hand in the way Failing does, so FailAt also reaches this call, which is found
    // through OsGetProcAddress and is not an Os function itself.
    if (++Fake.CallCount == Fake.FailAt) {
        Fake.FailedCall = call.str();
        return static_cast<long>(0x80004005L);
    }
    if (Fake.DocumentsResult != 0) return Fake.DocumentsResult;
    if (folder != 5) return static_cast<long>(0x80070057L);
    // strncpy adds no end to a text of 259 bytes or more, so the last byte is set by hand. The
    // caller's buffer must hold 260 bytes.
    strncpy(path, Fake.Documents.c_str(), 259);
    path[259] = 0;
    return 0;
}

void ResetFake()
{
    // The whole state is replaced before the library is added; the other order would lose it.
    // Pointers taken earlier from AddLibrary or FindLibrary must not be used after this.
    Fake = FakePlatformState();
    AddLibrary("SHFolder.DLL").Procs["SHGetFolderPathA"] =
        reinterpret_cast<void*>(FakeGetFolderPath);
}

void AddHostWindow(const std::string& className, const std::string& title, uint32_t thread)
{
    Fake.Windows.push_back({Fake.ProcessId, className, title, thread});
}

// The position in the list gives the handle OsLoadLibrary returns, so libraries may be added later
// but not removed or reordered while a handle is in use.
FakeLibrary& AddLibrary(const std::string& name)
{
    FakeLibrary library;
    library.Name = name;
    Fake.Libraries.push_back(library);
    return Fake.Libraries.back();
}

FakeLibrary* FindLibrary(const std::string& name)
{
    for (FakeLibrary& library : Fake.Libraries) {
        if (Lower(library.Name) == Lower(name)) return &library;
    }
    return nullptr;
}

bool AllLibrariesFreed()
{
    for (const FakeLibrary& library : Fake.Libraries) {
        if (library.Loads != 0) return false;
    }
    return true;
}

static std::string Trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// Replaces the whole profile. Only the first '=' divides a line, so "a=b=c" stores "b=c" under
// "a"; lines without one, and keys ahead of the first section, are dropped. Repeated keys are all
// kept, and lookups find the first.
void SetProfileText(const std::string& path, const std::string& text)
{
    FakeProfile profile;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = Trim(line);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            profile.push_back({line.substr(1, line.size() - 2), {}});
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string::npos || profile.empty()) continue;
        profile.back().Keys.push_back(
            {Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))});
    }
    Fake.Profiles[Lower(path)] = profile;
}

std::string ProfileText(const std::string& path)
{
    std::string text;
    auto found = Fake.Profiles.find(Lower(path));
    if (found == Fake.Profiles.end()) return text;
    for (const FakeSection& section : found->second) {
        text += "[" + section.Name + "]\n";
        for (const auto& key : section.Keys) text += key.first + "=" + key.second + "\n";
    }
    return text;
}

bool ProfileExists(const std::string& path)
{
    return Fake.Profiles.count(Lower(path)) != 0;
}

static FakeSection* FindSection(FakeProfile& profile, const std::string& name)
{
    for (FakeSection& section : profile) {
        if (Lower(section.Name) == Lower(name)) return &section;
    }
    return nullptr;
}

static std::pair<std::string, std::string>* FindKey(FakeSection& section, const std::string& key)
{
    for (auto& entry : section.Keys) {
        if (Lower(entry.first) == Lower(key)) return &entry;
    }
    return nullptr;
}

std::string ProfileValue(const std::string& path, const std::string& section,
                         const std::string& key)
{
    // Uses find rather than [], so that asking never creates a profile. The marker "<absent>"
    // keeps a missing key apart from one that is there with an empty value.
    auto found = Fake.Profiles.find(Lower(path));
    if (found == Fake.Profiles.end()) return "<absent>";
    FakeSection* s = FindSection(found->second, section);
    auto* entry = s ? FindKey(*s, key) : nullptr;
    return entry ? entry->second : "<absent>";
}

std::vector<std::string> CallsStartingWith(const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& call : Fake.Calls) {
        if (call.compare(0, prefix.size(), prefix) == 0) out.push_back(call);
    }
    return out;
}

static void Record(const std::string& call)
{
    if (Fake.RecordCalls) Fake.Calls.push_back(call);
}

// A call without arguments makes its name only when it is recorded: the
// benchmarks time the module's work on the fake with the record off, and a
// name too long for a string's own buffer would be allocated on every call.
static void Record(const char* call)
{
    if (Fake.RecordCalls) Fake.Calls.push_back(call);
}

// Records a call that can fail, and answers whether this one is to fail.
static bool Failing(const std::string& call)
{
    Record(call);
    // Counting goes on with the record off, and only an exact match fails: with the count starting
    // at 0 and FailAt 3, the third call fails and the fourth works again.
    if (++Fake.CallCount != Fake.FailAt) return false;
    Fake.FailedCall = call;
    return true;
}

// Windows' way with a short buffer: cut to size - 1, answer what was stored.
static uint32_t CopyOut(const std::string& value, char* out, uint32_t size)
{
    // Without this, size - 1 would wrap to a huge count. Otherwise "Flight" into 4 bytes stores
    // "Fli" and its end, and answers 3.
    if (size == 0) return 0;
    uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(value.size()), size - 1);
    memcpy(out, value.data(), n);
    out[n] = 0;
    return n;
}

static uintptr_t HandleIndex(void* handle)
{
    return reinterpret_cast<uintptr_t>(handle) >> 4;
}

static void* IndexHandle(size_t index)
{
    // One is added so that index 0 gives 0x10 and no handle is null. HandleIndex turns 0x10 back
    // into 1, which LibraryOf and WindowOf lower by one after checking it against the list.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(index + 1) << 4);
}

static FakeLibrary* LibraryOf(OsModule module)
{
    uintptr_t index = HandleIndex(module);
    if (index == 0 || index > Fake.Libraries.size()) return nullptr;
    return &Fake.Libraries[index - 1];
}

static FakeWindow* WindowOf(OsWindow window)
{
    uintptr_t index = HandleIndex(window);
    if (index == 0 || index > Fake.Windows.size()) return nullptr;
    return &Fake.Windows[index - 1];
}

uint32_t OsGetModuleFileName(OsModule, char* path, uint32_t size)
{
    if (Failing("GetModuleFileName")) return 0;
    // Windows cuts to the buffer and answers its size; it may not end it.
    uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(Fake.ModulePath.size()), size);
    memcpy(path, Fake.ModulePath.data(), n);
    // A path of 10 bytes in a buffer of 10 is answered as 10 with no end written, so a caller must
    // take an answer equal to size as cut.
    if (n < size) path[n] = 0;
    return n;
}

uint32_t OsGetTickCount()
{
    Record("GetTickCount");
    return Fake.Tick;
}

void OsGetLocalTime(OsLocalTime* time)
{
    Record("GetLocalTime");
    *time = Fake.Time;
}

uint32_t OsGetCurrentProcessId()
{
    Record("GetCurrentProcessId");
    return Fake.ProcessId;
}

uint32_t OsGetCurrentThreadId()
{
    Record("GetCurrentThreadId");
    return Fake.ThreadId;
}

uint32_t OsSetErrorMode(uint32_t mode)
{
    Record("SetErrorMode " + std::to_string(mode));
    uint32_t previous = Fake.ErrorMode;
    Fake.ErrorMode = mode;
    return previous;
}

OsModule OsLoadLibrary(const char* name)
{
    if (Failing(std::string("LoadLibrary ") + name)) return 0;
    for (size_t i = 0; i < Fake.Libraries.size(); i++) {
        // Names must agree in full apart from case; no ".dll" is added to a name without it.
        // Loading again gives the same handle and raises the count, so each load needs its own
        // free.
        if (Lower(Fake.Libraries[i].Name) == Lower(name)) {
            Fake.Libraries[i].Loads++;
            return IndexHandle(i);
        }
    }
    return 0;
}

void* OsGetProcAddress(OsModule module, const char* name)
{
    FakeLibrary* library = LibraryOf(module);
    std::string call =
        std::string("GetProcAddress ") + (library ? library->Name : "?") + " " + name;
    if (Failing(call) || library == nullptr || library->Loads == 0) return 0;
    auto found = library->Procs.find(name);
    return found == library->Procs.end() ? 0 : found->second;
}

void OsFreeLibrary(OsModule module)
{
    FakeLibrary* library = LibraryOf(module);
    Record("FreeLibrary " + (library ? library->Name : std::string("?")));
    if (library != nullptr && library->Loads > 0) library->Loads--;
}

uint32_t OsGetPrivateProfileString(const char* section, const char* key, const char* fallback,
                                   char* value, uint32_t size, const char* file)
{
    std::string call = std::string("GetPrivateProfileString ") + section + " " + key + " " + file;
    std::string result = fallback;
    if (!Failing(call)) {
        std::string found = ProfileValue(file, section, key);
        if (found != "<absent>") result = found;
    } else {
        // A read made to fail gives an empty value, while a key that is not there gives the
        // fallback.
        result = "";
    }
    return CopyOut(result, value, size);
}

bool OsWritePrivateProfileString(const char* section, const char* key, const char* value,
                                 const char* file)
{
    std::string call =
        std::string("WritePrivateProfileString ") + section + " " + key + "=" + value + " " + file;
    if (Failing(call) || Fake.ReadOnlyProfiles.count(Lower(file)) != 0) return false;
    SetProfileValue(file, section, key, value);
    return true;
}

void SetProfileValue(const std::string& path, const std::string& section, const std::string& key,
                     const std::string& value)
{
    // Creates the profile and the section if needed. A key found in another case keeps its
    // spelling and place, and only its value changes.
    FakeProfile& profile = Fake.Profiles[Lower(path)];
    FakeSection* s = FindSection(profile, section);
    if (s == nullptr) {
        profile.push_back({section, {}});
        s = &profile.back();
    }
    auto* entry = FindKey(*s, key);
    if (entry != nullptr) {
        entry->second = value;
    } else {
        s->Keys.push_back({key, value});
    }
}

bool OsEnumWindows(OsWindowVisitor visit, void* context)
{
    if (Failing("EnumWindows")) return false;
    for (size_t i = 0; i < Fake.Windows.size(); i++) {
        if (!visit(IndexHandle(i), context)) return false;
    }
    return true;
}

uint32_t OsGetWindowThreadProcessId(OsWindow window, uint32_t* process)
{
    FakeWindow* w = WindowOf(window);
    *process = 0;
    if (Failing("GetWindowThreadProcessId") || w == nullptr) return 0;
    *process = w->Process;
    return w->Thread != 0 ? w->Thread : Fake.ThreadId;
}

int OsGetClassName(OsWindow window, char* name, int size)
{
    FakeWindow* w = WindowOf(window);
    if (Failing("GetClassName") || w == nullptr) return 0;
    return static_cast<int>(CopyOut(w->Class, name, static_cast<uint32_t>(size)));
}

// GetWindowTextA sends WM_GETTEXT to a window of another thread and waits
// for as long as that thread takes.
int OsGetWindowText(OsWindow window, char* text, int size)
{
    FakeWindow* w = WindowOf(window);
    // The wait is counted instead of played, so a test sees it in HungCalls and does not hang. It
    // counts only for a busy window of a thread other than the caller's.
    if (w != nullptr && w->Thread != 0 && w->Thread != Fake.ThreadId && w->Busy) Fake.HungCalls++;
    if (Failing("GetWindowText") || w == nullptr) {
        if (size > 0) text[0] = 0;
        return 0;
    }
    return static_cast<int>(CopyOut(w->Title, text, static_cast<uint32_t>(size)));
}

int OsGetWindowTextTimeout(OsWindow window, char* text, int size, uint32_t timeoutMs)
{
    FakeWindow* w = WindowOf(window);
    bool failed = Failing("SendMessageTimeout WM_GETTEXT " + std::to_string(timeoutMs));
    if (size > 0) text[0] = 0;
    // Busy alone means no answer here, whichever thread owns the window, and HungCalls stays as it
    // is because the timeout ends the wait.
    if (failed || w == nullptr || w->Busy) return 0;
    return static_cast<int>(CopyOut(w->Title, text, static_cast<uint32_t>(size)));
}

// The title's bytes are letters of code page 1252: Windows keeps them in
// UTF-16, where every byte from 0x80 is a character outside ASCII.
bool OsGetStoredWindowText(OsWindow window, char* title, int size)
{
    if (!Fake.StoredTitles || size <= 0) return false;
    FakeWindow* w = WindowOf(window);
    bool failed = Failing("InternalGetWindowText");
    title[0] = 0;
    // True with an empty title: false is kept for when StoredTitles is off or there is no room,
    // and then nothing is recorded or counted.
    if (failed || w == nullptr) return true;
    int n = std::min<int>(static_cast<int>(w->Title.size()), size - 1);
    for (int i = 0; i < n; i++) {
        title[i] = static_cast<unsigned char>(w->Title[i]) < 0x80 ? w->Title[i] : '?';
    }
    title[n] = 0;
    return true;
}

int OsLoadString(OsModule module, uint32_t id, char* text, int size)
{
    FakeLibrary* library = LibraryOf(module);
    if (Failing("LoadString " + std::to_string(id)) || library == nullptr) return 0;
    auto found = library->Strings.find(id);
    if (found == library->Strings.end()) return 0;
    return static_cast<int>(CopyOut(found->second, text, static_cast<uint32_t>(size)));
}

bool OsCharUpper(char* text, uint32_t length)
{
    bool failed = Failing("CharUpperBuff " + std::to_string(length));
    for (uint32_t i = 0; i < length; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // UpperGivesNul is compared with the byte before it is raised, and puts a 0 in its place,
        // even in the middle of the text. Set to 0, it switches this off.
        text[i] = c == Fake.UpperGivesNul && c != 0 ? 0 : static_cast<char>(Upper1252(c));
    }
    uint32_t at = 0;
    while (at < length &&
           (Fake.LoneLeadByte == 0 || static_cast<unsigned char>(text[at]) != Fake.LoneLeadByte)) {
        at++;
    }
    if (!failed && at == length) return true;
    // What Wine's code page 932 gives for a lead byte alone: two bytes, the
    // rest moved on by one, and nothing written past length.
    if (at == length) at = 0;
    // With length 5 and at 1, bytes 2 and 3 move to 3 and 4, the old byte 4 is lost, and 0x81 0x45
    // goes in at 1 and 2. Moving first keeps byte 2 from being overwritten. The length checks
    // handle a lead byte in the last place, where only 0x81 fits.
    if (length - at >= 2) memmove(text + at + 2, text + at + 1, length - at - 2);
    if (length > at) text[at] = '\x81';
    if (length - at >= 2) text[at + 1] = '\x45';
    return false;
}

OsDeletion OsDeleteFile(const char* path)
{
    // Noted before any refusal, so Removed lists attempts, not files that are gone.
    Fake.Removed.push_back(path);
    // A failing call answers as Windows does for a refusal it gives no
    // common reason for: held, to be tried again.
    if (Failing(std::string("DeleteFile ") + path)) return OsFileHeld;
    std::string file = Lower(path);
    // A file without facts, or one that is not on the disk, skips the checks and is answered as
    // gone.
    auto facts = Fake.DiskFacts.find(file);
    if (facts != Fake.DiskFacts.end()) {
        // Windows deletes neither a read-only file nor one the user's rights
        // protect (access denied), nor one another program holds open
        // without sharing its deletion (a sharing violation).
        if (facts->second.ReadOnly || facts->second.Protected) return OsFileRefused;
        if (facts->second.HeldOpen) return OsFileHeld;
        // Windows' "file not found": gone all the same.
        if (facts->second.GoneBeforeDeletion) {
            Fake.DiskFacts.erase(facts);
            Fake.Disk.erase(file);
            return OsFileGone;
        }
    }
    Fake.DiskFacts.erase(file);
    Fake.Disk.erase(file);
    return OsFileGone;
}

static bool Matches(const char* name, const char* pattern)
{
    if (*pattern == 0) return *name == 0;
    // A star either ends here or takes one character and stays: "a*c" is tried on "abbc" with the
    // star taking nothing, then "b", then "bb". '<' and '>' are treated as '*' and '?'.
    if (*pattern == '*' || *pattern == '<') {
        return Matches(name, pattern + 1) || (*name != 0 && Matches(name + 1, pattern));
    }
    if (*name == 0) return false;
    bool one = *pattern == '?' || *pattern == '>';
    return (one || *pattern == *name) && Matches(name + 1, pattern + 1);
}

// Windows takes "name.*" to match "name" too: an extension left off matches.
static bool MatchesInFolder(const std::string& file, const std::string& pattern, size_t slash)
{
    if (Matches(file.c_str() + slash, pattern.c_str() + slash)) return true;
    size_t length = pattern.size();
    // The length check keeps ".*" within the file name part. For "c:\f\name.*" the last two
    // characters are cut and "name" is matched against a file without a dot; a file with one has
    // had its chance above.
    return length >= slash + 2 && pattern.compare(length - 2, 2, ".*") == 0 &&
           file.find('.', slash) == file.npos &&
           Matches(file.c_str() + slash, pattern.substr(slash, length - slash - 2).c_str());
}

// Every file of Disk that pattern (lower case) names, in the folder's order.
static std::vector<std::string> FindOnDisk(const std::string& pattern)
{
    std::vector<std::string> found;
    size_t slash = pattern.rfind('\\') + 1;
    if (pattern.find_first_of("*?<>\"", slash) == std::string::npos) {
        if (Fake.Disk.count(pattern) != 0) found.push_back(pattern);
        return found;
    }
    for (const std::string& file : Fake.Disk) {
        if (file.compare(0, slash, pattern, 0, slash) != 0 || file.find('\\', slash) != file.npos)
            continue;
        if (MatchesInFolder(file, pattern, slash)) found.push_back(file);
    }
    return found;
}

static OsFileFacts FactsOf(const std::string& file, bool* folder)
{
    // A file on the disk without facts gets the defaults. The 64-bit values are split into halves,
    // so 0x100000002 gives low 2 and high 1.
    FakeFileFacts found;
    auto known = Fake.DiskFacts.find(file);
    if (known != Fake.DiskFacts.end()) found = known->second;
    *folder = found.Folder;
    OsFileFacts facts = {};
    facts.SizeLow = static_cast<uint32_t>(found.Size);
    facts.SizeHigh = static_cast<uint32_t>(found.Size >> 32);
    facts.WrittenLow = static_cast<uint32_t>(found.Written);
    facts.WrittenHigh = static_cast<uint32_t>(found.Written >> 32);
    facts.ReadOnly = found.ReadOnly;
    facts.Folder = found.Folder;
    return facts;
}

// A folder in FailingFolders does not answer, as a network share may not.
static bool FolderFails(const std::string& pattern)
{
    // The last backslash stays, so FailingFolders must hold names in lower case that end in one,
    // such as "c:\flights\".
    std::string folder = pattern.substr(0, pattern.rfind('\\') + 1);
    return Fake.FailingFolders.count(folder) != 0;
}

OsLookup OsFindFile(const char* path, OsFileFacts* facts)
{
    *facts = OsFileFacts();
    std::string pattern = Lower(path);
    if (Failing(std::string("FindFirstFile ") + path) || FolderFails(pattern)) {
        return OsLookupFailed;
    }
    std::vector<std::string> found = FindOnDisk(pattern);
    if (found.empty()) return OsNotFound;
    // Recorded only after a find, since a search that finds nothing opens no handle to close.
    Record("FindClose");
    bool folder = false;
    OsFileFacts first = FactsOf(found[0], &folder);
    if (folder) return OsNotFound;
    *facts = first;
    return OsFound;
}

OsLookup OsListFiles(const char* pattern, OsFileVisitor visit, void* context)
{
    std::string lower = Lower(pattern);
    if (Failing(std::string("FindFirstFile ") + pattern) || FolderFails(lower)) {
        return OsLookupFailed;
    }
    // The names are collected before the first visit, so a visitor may delete files without
    // upsetting the walk; facts are read only when a file's turn comes.
    std::vector<std::string> found = FindOnDisk(lower);
    if (found.empty()) return OsNotFound;
    OsLookup answer = OsNotFound;
    for (size_t i = 0; i < found.size(); i++) {
        // The first file came with FindFirstFile, so three files make two FindNextFile calls.
        // After a failure here the visitor has already been given the earlier files.
        if (i > 0 && Failing("FindNextFile")) {
            Record("FindClose");
            return OsLookupFailed;
        }
        bool folder = false;
        OsFileFacts facts = FactsOf(found[i], &folder);
        visit(found[i].c_str() + found[i].rfind('\\') + 1, facts, context);
        answer = OsFound;
    }
    Record("FindClose");
    // Each unit spoils one listing that found something: the visitor has seen every file, yet the
    // answer is a failure.
    if (Fake.ListingsFailingAtTheEnd == 0) return answer;
    Fake.ListingsFailingAtTheEnd--;
    return OsLookupFailed;
}

bool OsGetFreeSpace(const char* folder, uint64_t* bytes)
{
    *bytes = 0;
    // The byte count is 0 on failure, so a caller must go by the answer to tell this from a full
    // disk.
    if (Failing(std::string("GetDiskFreeSpaceEx ") + folder) || !Fake.FreeSpaceAnswers) {
        return false;
    }
    *bytes = Fake.FreeSpace;
    return true;
}

int32_t OsInterlockedExchange(volatile int32_t* target, int32_t value)
{
    // Not recorded: it touches no file and no window, and the counts of a
    // tick's work are of those.
    int32_t before = *target;
    *target = value;
    return before;
}
