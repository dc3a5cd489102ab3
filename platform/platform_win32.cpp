// The Windows side of the platform seam, and the only file of the module that
// includes <windows.h>. Each call goes through the module's import table, so a
// host (or a test host) that patches an entry there sees the call.
#include <windows.h>

#include "platform/platform.h"

// Turns the module's plain handles and integers into Win32 types, makes the call, and brings the
// answer back as a number, a bool or a small enum. No state is kept between calls: callback
// contexts, find handles and wide text live only as long as the call that needs them. Deletions
// and lookups sort their failures by GetLastError, which has to be read before another Windows
// call can replace it. Two functions that some Windows versions lack are looked up at run time,
// because a static import of them would keep the library from loading there.
static_assert(sizeof(OsLocalTime) == sizeof(SYSTEMTIME), "same layout as SYSTEMTIME");

uint32_t OsGetModuleFileName(OsModule module, char* path, uint32_t size)
{
    return GetModuleFileNameA(static_cast<HMODULE>(module), path, size);
}

uint32_t OsGetTickCount()
{
    return GetTickCount();
}

void OsGetLocalTime(OsLocalTime* time)
{
    GetLocalTime(reinterpret_cast<SYSTEMTIME*>(time));
}

uint32_t OsGetCurrentProcessId()
{
    return GetCurrentProcessId();
}

uint32_t OsGetCurrentThreadId()
{
    return GetCurrentThreadId();
}

uint32_t OsSetErrorMode(uint32_t mode)
{
    return SetErrorMode(mode);
}

OsModule OsLoadLibrary(const char* name)
{
    return LoadLibraryA(name);
}

void* OsGetProcAddress(OsModule module, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void OsFreeLibrary(OsModule module)
{
    FreeLibrary(static_cast<HMODULE>(module));
}

uint32_t OsGetPrivateProfileString(const char* section, const char* key, const char* fallback,
                                   char* value, uint32_t size, const char* file)
{
    return GetPrivateProfileStringA(section, key, fallback, value, size, file);
}

bool OsWritePrivateProfileString(const char* section, const char* key, const char* value,
                                 const char* file)
{
    return WritePrivateProfileStringA(section, key, value, file) != 0;
}

// EnumWindows hands its callback a single LPARAM, so the visitor and its context travel together
// behind one pointer. The pair can sit on the stack of OsEnumWindows because EnumWindows makes its
// callbacks before it returns.
struct VisitContext {
    OsWindowVisitor Visit;
    void* Context;
};

static BOOL CALLBACK VisitTopLevel(HWND window, LPARAM param)
{
    VisitContext* visit = reinterpret_cast<VisitContext*>(param);
    return visit->Visit(window, visit->Context) ? TRUE : FALSE;
}

bool OsEnumWindows(OsWindowVisitor visit, void* context)
{
    VisitContext param = {visit, context};
    return EnumWindows(VisitTopLevel, reinterpret_cast<LPARAM>(&param)) != 0;
}

uint32_t OsGetWindowThreadProcessId(OsWindow window, uint32_t* process)
{
    // Starts at 0 so that *process gets a defined value even when Windows rejects the window and
    // writes no process id.
    DWORD owner = 0;
    DWORD thread = GetWindowThreadProcessId(static_cast<HWND>(window), &owner);
    *process = owner;
    return thread;
}

int OsGetClassName(OsWindow window, char* name, int size)
{
    return GetClassNameA(static_cast<HWND>(window), name, size);
}

int OsGetWindowText(OsWindow window, char* text, int size)
{
    return GetWindowTextA(static_cast<HWND>(window), text, size);
}

int OsGetWindowTextTimeout(OsWindow window, char* text, int size, uint32_t timeoutMs)
{
    if (size <= 0) return 0;
    // Emptied before the send, so the buffer already holds a valid string if the window's
    // procedure writes nothing into it.
    text[0] = 0;
    DWORD_PTR stored = 0;
    LRESULT sent = SendMessageTimeoutA(static_cast<HWND>(window), WM_GETTEXT, size,
                                       reinterpret_cast<LPARAM>(text),
                                       SMTO_BLOCK | SMTO_ABORTIFHUNG, timeoutMs, &stored);
    // sent is 0 on a timeout or failure, and stored then means nothing. The text is emptied again
    // because a partial title may have been left in it.
    if (sent == 0 || stored == 0) {
        text[0] = 0;
        return 0;
    }
    // The answer is the window's own; never trust it past the buffer.
    if (stored >= static_cast<DWORD_PTR>(size)) stored = size - 1;
    text[stored] = 0;
    return static_cast<int>(stored);
}

typedef int(WINAPI* InternalGetWindowTextFn)(HWND window, WCHAR* text, int size);

enum { StoredTitleLimit = 256 };  // characters read, with the NUL

bool OsGetStoredWindowText(OsWindow window, char* title, int size)
{
    HMODULE user = GetModuleHandleA("USER32.DLL");
    if (size <= 0 || user == nullptr) return false;
    void* found = reinterpret_cast<void*>(GetProcAddress(user, "InternalGetWindowText"));
    InternalGetWindowTextFn read = reinterpret_cast<InternalGetWindowTextFn>(found);
    if (read == nullptr) return false;
    WCHAR wide[StoredTitleLimit];
    // Bounded by both buffers, NUL included: a size of 64 gives room 64 and at most 63 characters,
    // a size of 1000 gives room 256 and at most 255.
    int room = size < StoredTitleLimit ? size : StoredTitleLimit;
    int got = read(static_cast<HWND>(window), wide, room);
    // Never trust the answer past the buffer.
    if (got < 0) got = 0;
    if (got > room - 1) got = room - 1;
    int i = 0;
    // Stops at got or at an earlier NUL, so i ends at room - 1 at most and the closing NUL still
    // fits in title. Each UTF-16 unit is judged alone, so a character stored as a surrogate pair
    // comes out as two question marks.
    for (; i < got && wide[i] != 0; i++) {
        title[i] = wide[i] < 0x80 ? static_cast<char>(wide[i]) : '?';
    }
    title[i] = 0;
    return true;
}

int OsLoadString(OsModule module, uint32_t id, char* text, int size)
{
    return LoadStringA(static_cast<HINSTANCE>(module), id, text, size);
}

OsDeletion OsDeleteFile(const char* path)
{
    if (DeleteFileA(path)) return OsFileGone;
    DWORD error = GetLastError();
    // A file that was already missing counts as gone, the same as one deleted just now.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return OsFileGone;
    return error == ERROR_ACCESS_DENIED ? OsFileRefused : OsFileHeld;
}

bool OsCharUpper(char* text, uint32_t length)
{
    // An empty text succeeds without a call. Otherwise the count CharUpperBuffA says it processed
    // must equal length.
    return length == 0 || CharUpperBuffA(text, length) == length;
}

static bool IsFolder(const WIN32_FIND_DATAA& found)
{
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

static void TakeFacts(const WIN32_FIND_DATAA& found, OsFileFacts* facts)
{
    facts->SizeLow = found.nFileSizeLow;
    facts->SizeHigh = found.nFileSizeHigh;
    facts->WrittenLow = found.ftLastWriteTime.dwLowDateTime;
    facts->WrittenHigh = found.ftLastWriteTime.dwHighDateTime;
    facts->ReadOnly = (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    facts->Folder = IsFolder(found);
}

// Why FindFirstFileA or FindNextFileA gave up: nothing (more) to find, or a
// failure that tells nothing of the folder.
static OsLookup NothingFound()
{
    // Meaningful only directly after the find call that failed, since a call in between could
    // replace the error.
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_NO_MORE_FILES) {
        return OsNotFound;
    }
    return OsLookupFailed;
}

OsLookup OsFindFile(const char* path, OsFileFacts* facts)
{
    *facts = OsFileFacts();
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(path, &found);
    if (find == INVALID_HANDLE_VALUE) return NothingFound();
    FindClose(find);
    // The facts stay zeroed for a folder. Only the first match is looked at, so a wildcard that
    // meets a folder first answers OsNotFound.
    if (IsFolder(found)) return OsNotFound;
    TakeFacts(found, facts);
    return OsFound;
}

OsLookup OsListFiles(const char* pattern, OsFileVisitor visit, void* context)
{
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern, &found);
    if (find == INVALID_HANDLE_VALUE) return NothingFound();
    OsLookup answer = OsNotFound;
    for (;;) {
        // The directory's name, never trusted past its buffer.
        found.cFileName[MAX_PATH - 1] = 0;
        const char* name = found.cFileName;
        // Matches exactly "." and "..", so a name such as ".cfg" or "..a" is still visited.
        bool dots = name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
        if (!dots) {
            OsFileFacts facts = {};
            TakeFacts(found, &facts);
            visit(name, facts, context);
            // Set only for a visited entry: a folder listing that yields nothing but the dot
            // entries stays OsNotFound.
            answer = OsFound;
        }
        if (!FindNextFileA(find, &found)) break;
    }
    // The loop ends only when FindNextFileA fails, and its error tells a finished listing from a
    // broken one. This has to come before FindClose, which may change that error.
    if (NothingFound() == OsLookupFailed) answer = OsLookupFailed;
    FindClose(find);
    return answer;
}

typedef BOOL(WINAPI* FreeSpaceExFn)(const char*, ULARGE_INTEGER*, ULARGE_INTEGER*, ULARGE_INTEGER*);

// The root of the volume that holds folder, as GetDiskFreeSpaceA wants it on
// the first Windows 95: "C:\" or "\\server\share\". False for a folder of
// another form, or too long for root.
static bool VolumeRoot(const char* folder, char* root, uint32_t size)
{
    uint32_t end = 0;
    if (folder[0] != 0 && folder[1] == ':' && folder[2] == '\\') {
        end = 3;
    } else if (folder[0] == '\\' && folder[1] == '\\') {
        uint32_t slashes = 0;
        // Takes in the server and share names, each with its closing backslash: for
        // "\\srv\share\x\" the backslashes at 5 and 11 are counted and end becomes 12, giving
        // "\\srv\share\". Without the backslash after the share only one is counted, and the
        // folder is refused.
        for (end = 2; folder[end] != 0 && slashes < 2; end++) {
            if (folder[end] == '\\') slashes++;
        }
        if (slashes < 2) return false;
    } else {
        return false;
    }
    // end characters and the NUL must fit, so end may be size - 1 at most.
    if (end >= size) return false;
    for (uint32_t i = 0; i < end; i++) root[i] = folder[i];
    root[end] = 0;
    return true;
}

bool OsGetFreeSpace(const char* folder, uint64_t* bytes)
{
    *bytes = 0;
    void* found = reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "GetDiskFreeSpaceExA"));
    FreeSpaceExFn spaceEx = reinterpret_cast<FreeSpaceExFn>(found);
    if (spaceEx != 0) {
        ULARGE_INTEGER available, total, free;
        // Where the newer call exists its failure is final; the older one is not tried.
        if (!spaceEx(folder, &available, &total, &free)) return false;
        *bytes = available.QuadPart;
        return true;
    }
    char root[MAX_PATH];
    // The product of these counts can pass 32 bits, so the first factor is widened before
    // multiplying: 300000 free clusters of 32 sectors of 512 bytes make 4915200000 bytes, more
    // than a uint32_t holds.
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, clusters;
    if (!VolumeRoot(folder, root, MAX_PATH) ||
        !GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)) {
        return false;
    }
    *bytes = static_cast<uint64_t>(freeClusters) * sectorsPerCluster * bytesPerSector;
    return true;
}

int32_t OsInterlockedExchange(volatile int32_t* target, int32_t value)
{
    return InterlockedExchange(reinterpret_cast<volatile LONG*>(target), value);
}
