// The module's one door to Windows.
//
// Every operating-system service the module uses is listed here, with plain
// types so that host/, settings/ and saving/ compile without <windows.h>.
// platform_win32.cpp implements it on Windows; the unit tests link a fake.
// Each call behaves as the Win32 or C runtime function of the same name,
// except where its comment says otherwise.
#pragma once

#include <stdint.h>

// Host-facing and host functions pop their own arguments. Only the 32-bit
// x86 build has a calling convention to choose; elsewhere it is the default.
#if defined(__i386__) || defined(_M_IX86)
#define VH_STDCALL __attribute__((stdcall))
#else
#define VH_STDCALL
#endif

// The DLL is compiled as one whole program: only what the loader and the
// host reach by name (the exports and the entry point) stays visible, so the
// compiler may call, inline and drop everything else as it sees fit.
#if defined(__GNUC__) && !defined(__clang__)
#define VH_VISIBLE __attribute__((externally_visible))
#else
#define VH_VISIBLE
#endif

typedef void* OsModule;  // instance handle of a loaded library; 0 = none
typedef void* OsWindow;  // top-level window handle

// Same layout as Win32 SYSTEMTIME. DayOfWeek is 0 for Sunday.
struct OsLocalTime {
    uint16_t Year;
    uint16_t Month;
    uint16_t DayOfWeek;
    uint16_t Day;
    uint16_t Hour;
    uint16_t Minute;
    uint16_t Second;
    uint16_t Milliseconds;
};

// Return true to go on to the next window, false to stop the enumeration.
typedef bool (*OsWindowVisitor)(OsWindow window, void* context);

// Kernel services.
uint32_t OsGetModuleFileName(OsModule module, char* path, uint32_t size);
uint32_t OsGetTickCount();
void OsGetLocalTime(OsLocalTime* time);
uint32_t OsGetCurrentProcessId();
uint32_t OsGetCurrentThreadId();
uint32_t OsSetErrorMode(uint32_t mode);  // returns the previous mode
OsModule OsLoadLibrary(const char* name);
void* OsGetProcAddress(OsModule module, const char* name);
void OsFreeLibrary(OsModule module);
// Same as GetPrivateProfileStringA with a non-null section and key: a value
// longer than size - 1 is cut to size - 1; the result is the number of
// characters stored, without the NUL.
uint32_t OsGetPrivateProfileString(const char* section, const char* key, const char* fallback,
                                   char* value, uint32_t size, const char* file);
bool OsWritePrivateProfileString(const char* section, const char* key, const char* value,
                                 const char* file);

// User-interface services. OsEnumWindows visits top-level windows in the
// system's order and answers as EnumWindows does: false also when the visitor
// stopped it.
bool OsEnumWindows(OsWindowVisitor visit, void* context);
// The thread that owns window; its process goes into *process.
uint32_t OsGetWindowThreadProcessId(OsWindow window, uint32_t* process);
int OsGetClassName(OsWindow window, char* name, int size);
// Sends the window's thread a message: call it only for a window of the
// calling thread, or that thread may wait for good.
int OsGetWindowText(OsWindow window, char* text, int size);
// The title by SendMessageTimeoutA with WM_GETTEXT: gives up after timeoutMs
// or at once when the window's thread is hung. Answers the characters stored,
// 0 when none were (text is then empty).
int OsGetWindowTextTimeout(OsWindow window, char* text, int size, uint32_t timeoutMs);
// The title Windows keeps for the window, read without a message: USER32's
// InternalGetWindowText, found at run time, which the NT family has and
// Windows 98 has not (false there, title untouched). Host detection runs
// inside the loader's notification, where a message to a window of a busy
// thread, or of one waiting on the loader, could wait for good. Windows
// gives the title in UTF-16; each character outside ASCII comes as '?'. Cut
// to size - 1 characters, and to 255, whatever Windows answers, and always
// ended by a NUL.
bool OsGetStoredWindowText(OsWindow window, char* title, int size);
int OsLoadString(OsModule module, uint32_t id, char* text, int size);

// USER32's CharUpperBuffA: the first length characters of text in capitals,
// as the ANSI code page has them (so also the accented letters of code page
// 1252), in place, never past length. Windows goes through UTF-16 and back,
// so in a double-byte code page a text that is not valid there (a lead byte
// alone) can come back with its bytes moved: false when Windows did not
// answer that it took all length characters; text is then not to be used.
bool OsCharUpper(char* text, uint32_t length);

// What became of a file DeleteFileA was asked to delete, by the reason
// GetLastError gives when it refused. Windows' "file not found" and "path
// not found" are OsFileGone; "access denied" (a read-only file, or one the
// user's rights protect) is OsFileRefused; anything else (a sharing
// violation: another program holds the file open) is OsFileHeld, a
// refusal that may clear.
enum OsDeletion { OsFileGone, OsFileRefused, OsFileHeld };
OsDeletion OsDeleteFile(const char* path);

// What the directory says of one file: its size and last-write time (UTC),
// each as Windows gives it in two 32-bit halves, whether it is read-only, and
// whether it is a folder.
struct OsFileFacts {
    uint32_t SizeLow;
    uint32_t SizeHigh;
    uint32_t WrittenLow;
    uint32_t WrittenHigh;
    bool ReadOnly;
    bool Folder;
};

// The two are the facts of one file as it was: the same size and the same
// last-write time, both halves of each. Read-only and folder do not count:
// they tell nothing of whether the file was written.
inline bool SameFacts(const OsFileFacts& a, const OsFileFacts& b)
{
    return a.SizeLow == b.SizeLow && a.SizeHigh == b.SizeHigh && a.WrittenLow == b.WrittenLow &&
           a.WrittenHigh == b.WrittenHigh;
}

// What a lookup or a listing learnt. Windows' "file not found", "path not
// found" and "no more files" are OsNotFound; any other failure (a network
// share that did not answer, a folder the user may not read) is
// OsLookupFailed, and tells nothing of what is on disk.
enum OsLookup { OsFound, OsNotFound, OsLookupFailed };

// FindFirstFileA and FindClose, which Windows 95 already has: OsFound when
// path names a file (a folder is OsNotFound), with its facts in *facts. As
// FindFirstFileA, it takes * and ? as wildcards, and the file system takes
// < > and " so too: a path holding any of them may find some other file.
OsLookup OsFindFile(const char* path, OsFileFacts* facts);

// Called once for each file a listing finds, with its name in the folder
// (no path) as the directory has it.
typedef void (*OsFileVisitor)(const char* name, const OsFileFacts& facts, void* context);
// FindFirstFileA, FindNextFileA and FindClose: visits every file and folder
// (Folder set) that pattern matches, in the directory's order, but "." and
// "..". Windows matches a pattern
// against each file's short name too. OsFound when the listing ran to its
// end, OsNotFound when nothing matched, OsLookupFailed when Windows failed
// on the way: what was visited until then is not the whole.
OsLookup OsListFiles(const char* pattern, OsFileVisitor visit, void* context);

// The bytes free on the volume of folder (ending in a backslash) that the
// caller may use, as GetDiskFreeSpaceExA has them where KERNEL32 exports it
// (found at run time: the first Windows 95 has only GetDiskFreeSpaceA, which
// is asked of the volume's root instead). False when the volume does not
// answer.
bool OsGetFreeSpace(const char* folder, uint64_t* bytes);

// InterlockedExchange: writes value into *target and answers what it held,
// as one step that no other thread can come between, and a full barrier.
int32_t OsInterlockedExchange(volatile int32_t* target, int32_t value);
