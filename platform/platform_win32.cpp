// The Windows side of the platform seam, and the only file of the module that
// includes <windows.h>. Each call goes through the module's import table, so a
// host (or a test host) that patches an entry there sees the call.
#include <stdio.h>
#include <windows.h>

#include "platform/platform.h"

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

uint32_t OsGetPrivateProfileString(const char* section, const char* key,
                                   const char* fallback, char* value,
                                   uint32_t size, const char* file)
{
    return GetPrivateProfileStringA(section, key, fallback, value, size, file);
}

bool OsWritePrivateProfileString(const char* section, const char* key,
                                 const char* value, const char* file)
{
    return WritePrivateProfileStringA(section, key, value, file) != 0;
}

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

uint32_t OsGetWindowThreadProcessId(OsWindow window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(static_cast<HWND>(window), &process);
    return process;
}

int OsGetClassName(OsWindow window, char* name, int size)
{
    return GetClassNameA(static_cast<HWND>(window), name, size);
}

int OsGetWindowText(OsWindow window, char* text, int size)
{
    return GetWindowTextA(static_cast<HWND>(window), text, size);
}

int OsLoadString(OsModule module, uint32_t id, char* text, int size)
{
    return LoadStringA(static_cast<HINSTANCE>(module), id, text, size);
}

bool OsRemoveFile(const char* path)
{
    return remove(path) == 0;
}
