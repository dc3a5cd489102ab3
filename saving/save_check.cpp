#include "saving/save_check.h"

#include "host/module_state.h"
#include "saving/flight_folder.h"
#include "text/text.h"

// What the module saw of the save it asked for last, just before it asked.
// Module-wide, so that the next save can tell files the host wrote from ones
// that were there already (an older save of the same name after the clock
// went back, or the save asked again in place). A restart does not know it.
struct AskedSaveRecord {
    bool Known;               // a save has been asked since the load
    bool Failed;              // the lookup did not answer: nothing is known of the files
    char Name[SlotNameSize];  // the slot name asked, as the settings file has it
    uint32_t Found;           // the files there, as a mask of SaveFiles
    uint64_t MainSize;        // of the main file, when there
    // Every file's size, of a save asked again in place (a fresh name's one
    // lookup knows the main file alone).
    uint64_t Sizes[MaxSaveExtensions];
    OsFileFacts Main;  // the main file's facts, when bit 0 of Found is set
};

static AskedSaveRecord AskedSave;

// The files and their sizes of a save that counted though short of the
// oldest, written twice alike: the flight as it now is. The fresh saves after
// it are measured against it, not only against the older, bigger saves the
// rotation still holds, so that a smaller flight costs one interval, not one
// for each of those.
struct ShapeRecord {
    bool Set;                           // a shape is taken; none after a full-size save
    uint32_t Found;                     // each of its files is there and filled
    uint64_t Sizes[MaxSaveExtensions];  // each file's size, by extension
};

static ShapeRecord FlightShape;

void ResetSaveCheck()
{
    AskedSave = AskedSaveRecord();
    FlightShape = ShapeRecord();
}

void ForgetAsk()
{
    AskedSave = AskedSaveRecord();
}

// Constant, so that it is data and not code that makes it.
const SaveFiles NothingListed = {OsNotFound, 0, 0, false, false, 0, {}, {}};

static uint64_t SizeOf(const OsFileFacts& facts)
{
    return (static_cast<uint64_t>(facts.SizeHigh) << 32) | facts.SizeLow;
}

struct ListingContext {
    const char* const* Extensions;
    uint32_t TitleLength;
    SaveFiles* Files;
};

// The listing matched "title.*" as the file system does, so a name of the
// title's length and one of the extensions after it is that extension's
// file. A title of nine characters or more never matches a short 8.3 name.
static void TakeListedFile(const char* name, const OsFileFacts& facts, void* context)
{
    const ListingContext& listing = *static_cast<const ListingContext*>(context);
    uint32_t length = TextLength(name, FlightPathSize);
    for (uint32_t i = 0; listing.Extensions[i] != 0; i++) {
        uint32_t extension = TextLength(listing.Extensions[i], 8);
        if (length != listing.TitleLength + extension ||
            !TextEqualsNoCaseWithin(name + listing.TitleLength, listing.Extensions[i], extension)) {
            continue;
        }
        SaveFiles& files = *listing.Files;
        if (facts.Folder) {
            files.MainIsFolder = files.MainIsFolder || i == 0;
            return;
        }
        uint32_t bit = 1u << i;
        uint64_t size = SizeOf(facts);
        files.Found |= bit;
        if (size != 0) files.Filled |= bit;
        files.ReadOnly = files.ReadOnly || facts.ReadOnly;
        files.Sizes[i] = size;
        files.Bytes += size;
        if (i == 0) files.Main = facts;
        return;
    }
}

void ListSave(const char* folder, const char* title, SaveFiles* files)
{
    *files = NothingListed;
    char pattern[FlightPathSize];
    if (!TextCopy(pattern, FlightPathSize, folder) || !TextAppend(pattern, FlightPathSize, title) ||
        !TextAppend(pattern, FlightPathSize, ".*")) {
        return;
    }
    ListingContext listing = {CurrentGeneration().Extensions, TextLength(title, FlightPathSize),
                              files};
    files->Answer = OsListFiles(pattern, TakeListedFile, &listing);
}

static void StartRecord(const char* name)
{
    AskedSave = AskedSaveRecord();
    AskedSave.Known = true;
    TextCopyCut(AskedSave.Name, SlotNameSize, name);
}

void NoteAskAgain(const char* name, const SaveFiles& files)
{
    StartRecord(name);
    AskedSave.Failed = files.Answer == OsLookupFailed;
    AskedSave.Found = files.Found;
    AskedSave.MainSize = files.Sizes[0];
    for (uint32_t i = 0; i < MaxSaveExtensions; i++) AskedSave.Sizes[i] = files.Sizes[i];
    AskedSave.Main = files.Main;
}

void NoteAskFresh(const char* name, const char* mainPath)
{
    StartRecord(name);
    OsLookup answer = OsFindFile(mainPath, &AskedSave.Main);
    AskedSave.Failed = answer == OsLookupFailed;
    if (answer == OsFound) {
        AskedSave.Found = MainFileBit;
        AskedSave.MainSize = SizeOf(AskedSave.Main);
    }
}

// The record of the ask, when it is of the save of name and its lookup
// answered; 0 otherwise. Both rules that read the record take it only from
// here: a record of another save says nothing of this one, though its files
// may have the same facts. A record whose lookup failed knows nothing of
// what was there, as after a restart: the other rules hold alone.
static const AskedSaveRecord* RecordOf(const char* name)
{
    bool ofName = AskedSave.Known && TextEqualsWithin(AskedSave.Name, name, SlotNameSize);
    return ofName && !AskedSave.Failed ? &AskedSave : 0;
}

// The record is of this save, and its main file is as it was then: the host
// wrote nothing over it.
static bool UnwrittenSinceAsked(const char* name, const SaveFiles& newest)
{
    const AskedSaveRecord* asked = RecordOf(name);
    if (asked == 0) return false;
    return (asked->Found & MainFileBit) != 0 && SameFacts(asked->Main, newest.Main);
}

// Short of a save with files found and filled and of sizes: a file it has
// that the newest lacks, one empty that is filled there, or one under half
// its size (rounded up, so that a file of an odd size is held to the larger
// half). Every file counts: a full disk cuts companions as well.
static bool ShortOf(const SaveFiles& newest, uint32_t found, uint32_t filled, const uint64_t* sizes)
{
    if ((found & ~newest.Found) != 0 || (filled & ~newest.Filled) != 0) return true;
    for (uint32_t i = 0; i < MaxSaveExtensions; i++) {
        if ((found & (1u << i)) != 0 && newest.Sizes[i] < sizes[i] - sizes[i] / 2) return true;
    }
    return false;
}

// What the newest lacks of the oldest: over the oldest's files, the bytes by
// which the newest's file is smaller, a missing one at its whole size. A
// full disk cuts a save by at most the room it lacked, so the shortfall is
// what the volume must have free for the newest to be whole as it is.
static uint64_t Shortfall(const SaveFiles& newest, const SaveFiles& oldest)
{
    uint64_t lacks = 0;
    for (uint32_t i = 0; i < MaxSaveExtensions; i++) {
        uint32_t bit = 1u << i;
        if ((oldest.Found & bit) == 0) continue;
        uint64_t has = (newest.Found & bit) != 0 ? newest.Sizes[i] : 0;
        if (has < oldest.Sizes[i]) lacks += oldest.Sizes[i] - has;
    }
    return lacks;
}

// The record is of this save, and the host wrote it twice running alike: the
// same files as just before this ask, none empty, the main file of the size
// it had then. A smaller flight, or a companion the host no longer writes,
// is then taken as the flight as it now is.
static bool WrittenTwiceAlike(const char* name, const SaveFiles& newest)
{
    const AskedSaveRecord* asked = RecordOf(name);
    if (asked == 0) return false;
    return asked->Found == newest.Found && newest.Filled == newest.Found &&
           newest.Sizes[0] == asked->MainSize;
}

// The record is of this save, asked again in place, and the host wrote every
// file of it again at the size it had: it wrote what the flight is, not what
// the room let it.
static bool RewrittenAlikeInEveryFile(const char* name, const SaveFiles& newest)
{
    const AskedSaveRecord* asked = RecordOf(name);
    if (asked == 0 || asked->Found != newest.Found || newest.Filled != newest.Found) return false;
    for (uint32_t i = 0; i < MaxSaveExtensions; i++) {
        if ((newest.Found & (1u << i)) != 0 && newest.Sizes[i] != asked->Sizes[i]) return false;
    }
    return true;
}

// A newest with every file at half the oldest's or more, which lacks more
// bytes of it than the volume has free: a save the full disk cut, or a whole
// one of a smaller flight on a disk that filled since. Asked again in place,
// it counts once the host wrote it alike in every file with room left over
// on the volume: a full disk cuts a save only by running out of room. On a
// volume with no room at all it cannot be told from a cut save.
static bool WholeThoughShortOfRoom(const char* name, const SaveFiles& newest, uint64_t free)
{
    return free != 0 && RewrittenAlikeInEveryFile(name, newest);
}

// What the volume says of the room the newest lacked: false when it answers
// less free space than the shortfall, for a full disk may have cut the save
// short; a volume that does not answer leaves the rule out. *answered tells
// which, and *free what it answered.
static bool RoomForShortfall(const char* folder, uint64_t shortfall, bool* answered, uint64_t* free)
{
    *answered = OsGetFreeSpace(folder, free);
    return !*answered || *free >= shortfall;
}

void TakeFlightShape(NewestVerdict verdict, const SaveFiles& newest)
{
    if (verdict == NewestWhole) FlightShape.Set = false;
    if (verdict != NewestOfANewShape) return;
    FlightShape.Set = true;
    FlightShape.Found = newest.Found;
    for (uint32_t i = 0; i < MaxSaveExtensions; i++) FlightShape.Sizes[i] = newest.Sizes[i];
}

NewestVerdict JudgeNewestSave(const char* newestName, const SaveFiles& newest,
                              const SaveFiles& oldest, const char* folder)
{
    if (newest.Answer != OsFound || (newest.Filled & MainFileBit) == 0) return NewestNotWhole;
    if (UnwrittenSinceAsked(newestName, newest)) return NewestNotWhole;
    if (oldest.Answer == OsLookupFailed) return NewestNotWhole;
    if (oldest.Found == 0) return NewestAsTheShape;
    bool isShort = ShortOf(newest, oldest.Found, oldest.Filled, oldest.Sizes);
    uint64_t shortfall = Shortfall(newest, oldest);
    bool answered = false;
    uint64_t free = 0;
    // A newest at least the oldest's size in every file needs no question.
    if ((isShort || shortfall != 0) && !RoomForShortfall(folder, shortfall, &answered, &free)) {
        if (isShort || !WholeThoughShortOfRoom(newestName, newest, free)) return NewestNotWhole;
    }
    if (!isShort) return NewestWhole;
    // Without an answer, a save cut the same way twice running by a disk
    // that stays full would look like a smaller flight.
    if (answered && WrittenTwiceAlike(newestName, newest)) return NewestOfANewShape;
    bool ofTheShape = FlightShape.Set &&
                      !ShortOf(newest, FlightShape.Found, FlightShape.Found, FlightShape.Sizes);
    return ofTheShape ? NewestAsTheShape : NewestNotWhole;
}
