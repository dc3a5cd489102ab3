#include "saving/flight_folder.h"

#include "host/module.h"
#include "host/text.h"
#include "platform/platform.h"

// The documents folder, then the 2004 host's subfolder, named by its language
// library when it can be had.
static bool ResolveDocumentsFolder(char* path)
{
    if (Module.GetFolderPath == 0) return false;
    path[0] = 0;
    if (Module.GetFolderPath(0, DocumentsFolderId, 0, 0, path) != 0) return false;
    uint32_t d = TextLength(path, DocumentsPathSize);
    if (d >= DocumentsPathSize) return false;
    OsModule language = 0;
    if (RootKnown()) {
        char libraryPath[RootFilePathSize];
        TextCopy(libraryPath, RootFilePathSize, Module.RootDir);
        TextAppend(libraryPath, RootFilePathSize, "language.dll");
        language = OsLoadLibrary(libraryPath);
    }
    int got = 0;
    if (language != 0) {
        got = OsLoadString(language, LanguageStringId, path + d + 1, LanguageStringSize);
        path[d + LanguageStringSize] = 0;
    }
    if (got > 0) {
        uint32_t end = d + 1 + TextLength(path + d + 1, LanguageStringSize);
        path[d] = '\\';
        path[end] = '\\';
        path[end + 1] = 0;
    } else {
        path[d] = 0;
        TextAppend(path, FlightPathSize, "\\Flight Simulator Files\\");
    }
    if (language != 0) OsFreeLibrary(language);
    return true;
}

bool ResolveFlightFolder(char* path)
{
    path[0] = 0;
    switch (Module.Generation) {
    case Gen98:
    case Gen2000:
        return RootKnown() && TextCopy(path, FlightPathSize, Module.RootDir) &&
               TextAppend(path, FlightPathSize, "PILOTS\\");
    case Gen2002:
        return RootKnown() && TextCopy(path, FlightPathSize, Module.RootDir) &&
               TextAppend(path, FlightPathSize, "FLIGHTS\\MYFLTS\\");
    case Gen2004:
        if (ResolveDocumentsFolder(path)) return true;
        path[0] = 0;
        return false;
    }
    return false;
}
