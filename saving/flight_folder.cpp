#include "saving/flight_folder.h"

#include "host/module_state.h"
#include "platform/platform.h"
#include "text/text.h"

// The 2004 host's language library, from the root folder: never by its bare
// name, which Windows would look for along its search path. 0 when the root
// is not known or the library is not there.
static OsModule LoadLanguageLibrary()
{
    if (!RootKnown()) return 0;
    char libraryPath[RootFilePathSize];
    TextCopy(libraryPath, RootFilePathSize, Module.RootDir);
    TextAppend(libraryPath, RootFilePathSize, "language.dll");
    return OsLoadLibrary(libraryPath);
}

// The documents subfolder the language library names, in name
// (LanguageStringSize characters, so at most 127 of the string are kept);
// false when the library or its string is not to be had.
static bool LanguageFolderName(char* name)
{
    name[0] = 0;
    OsModule language = LoadLanguageLibrary();
    if (language == 0) return false;
    int got = OsLoadString(language, LanguageStringId, name, LanguageStringSize);
    name[LanguageStringSize - 1] = 0;
    OsFreeLibrary(language);
    return got > 0;
}

// The documents folder, then the 2004 host's subfolder, named by its language
// library when it can be had, and otherwise as the host names it itself.
static bool ResolveDocumentsFolder(char* path)
{
    if (Module.GetFolderPath == 0) return false;
    path[0] = 0;
    if (Module.GetFolderPath(0, DocumentsFolderId, 0, 0, path) != 0) return false;
    if (TextLength(path, DocumentsPathSize) >= DocumentsPathSize) return false;
    char folder[LanguageStringSize];
    if (!LanguageFolderName(folder)) {
        TextCopy(folder, LanguageStringSize, "Flight Simulator Files");
    }
    return TextAppend(path, FlightPathSize, "\\") && TextAppend(path, FlightPathSize, folder) &&
           TextAppend(path, FlightPathSize, "\\");
}

bool ResolveFlightFolder(char* path)
{
    path[0] = 0;
    const GenerationRow& generation = CurrentGeneration();
    if (generation.FolderKind == FolderInDocuments) {
        if (ResolveDocumentsFolder(path)) return true;
        path[0] = 0;
        return false;
    }
    return RootKnown() && TextCopy(path, FlightPathSize, Module.RootDir) &&
           TextAppend(path, FlightPathSize, generation.FolderBelowRoot);
}

static bool ForbiddenInFileName(unsigned char c)
{
    if (c < 0x20) return true;
    for (const char* bad = "\\/:*?\"<>|"; *bad != 0; bad++) {
        if (c == static_cast<unsigned char>(*bad)) return true;
    }
    return false;
}

// Windows takes the part before the first dot, less trailing spaces, as the
// device's name: "nul", "NUL.txt" and "Com1 .x" all name a device. The
// superscript digits of the Windows-1252 code page count as digits there.
static bool NamesDevice(const char* name)
{
    uint32_t stem = 0;
    while (name[stem] != 0 && name[stem] != '.') stem++;
    while (stem > 0 && name[stem - 1] == ' ') stem--;
    static const char* const Plain[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : Plain) {
        uint32_t length = TextLength(device, 8);
        if (stem == length && TextEqualsNoCaseWithin(name, device, length)) return true;
    }
    if (stem != 4) return false;
    if (!TextEqualsNoCaseWithin(name, "COM", 3) && !TextEqualsNoCaseWithin(name, "LPT", 3))
        return false;
    unsigned char digit = static_cast<unsigned char>(name[3]);
    return (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

bool MakeFileTitle(char* dest, uint32_t size, const char* name)
{
    if (size == 0) return false;
    uint32_t at = 0;
    if (NamesDevice(name) && size > 1) dest[at++] = '_';
    for (; *name != 0 && at + 1 < size; name++) {
        dest[at++] = ForbiddenInFileName(static_cast<unsigned char>(*name)) ? '_' : *name;
    }
    dest[at] = 0;
    return FitsFlightFolder(dest);
}

bool FitsFlightFolder(const char* title)
{
    if (title[0] == 0 || NamesDevice(title)) return false;
    for (; *title != 0; title++) {
        if (ForbiddenInFileName(static_cast<unsigned char>(*title))) return false;
    }
    return true;
}

void FoldFileName(char* text, uint32_t size)
{
    uint32_t length = TextLength(text, size);
    char kept[FileTitleSize];
    if (length == 0 || length >= FileTitleSize) return;
    TextCopy(kept, FileTitleSize, text);
    if (!OsCharUpper(text, length) || TextLength(text, size) != length) {
        TextCopy(text, size, kept);
    }
}
