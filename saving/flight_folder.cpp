#include "saving/flight_folder.h"

#include "host/module_state.h"
#include "platform/platform.h"
#include "text/text.h"

// The documents folder, then the 2004 host's subfolder, named by its language
// library when it can be had.
static bool ResolveDocumentsFolder(char* path)
{
    if (Module.GetFolderPath == 0) return false;
    path[0] = 0;
    if (Module.GetFolderPath(0, DocumentsFolderId, 0, 0, path) != 0) return false;
    uint32_t documents = TextLength(path, DocumentsPathSize);
    if (documents >= DocumentsPathSize) return false;
    OsModule language = 0;
    if (RootKnown()) {
        char libraryPath[RootFilePathSize];
        TextCopy(libraryPath, RootFilePathSize, Module.RootDir);
        TextAppend(libraryPath, RootFilePathSize, "language.dll");
        language = OsLoadLibrary(libraryPath);
    }
    int got = 0;
    if (language != 0) {
        got = OsLoadString(language, LanguageStringId, path + documents + 1, LanguageStringSize);
        path[documents + LanguageStringSize] = 0;
    }
    if (got > 0) {
        uint32_t end = documents + 1 + TextLength(path + documents + 1, LanguageStringSize);
        path[documents] = '\\';
        path[end] = '\\';
        path[end + 1] = 0;
    } else {
        path[documents] = 0;
        TextAppend(path, FlightPathSize, "\\Flight Simulator Files\\");
    }
    if (language != 0) OsFreeLibrary(language);
    return true;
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

void MakeFileTitle(char* dest, uint32_t size, const char* name)
{
    if (size == 0) return;
    uint32_t at = 0;
    if (NamesDevice(name) && size > 1) dest[at++] = '_';
    for (; *name != 0 && at + 1 < size; name++) {
        dest[at++] = ForbiddenInFileName(static_cast<unsigned char>(*name)) ? '_' : *name;
    }
    dest[at] = 0;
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

bool SameFileName(const char* a, const char* b)
{
    char foldedA[FileTitleSize];
    char foldedB[FileTitleSize];
    TextCopyCut(foldedA, FileTitleSize, a);
    TextCopyCut(foldedB, FileTitleSize, b);
    FoldFileName(foldedA, FileTitleSize);
    FoldFileName(foldedB, FileTitleSize);
    return TextEqualsWithin(foldedA, foldedB, FileTitleSize);
}
