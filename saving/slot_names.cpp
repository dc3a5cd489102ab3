#include "saving/slot_names.h"

#include "platform/platform.h"
#include "text/text.h"

void ViewSlotNames(SlotView* view, const char (*names)[SlotNameSize], uint32_t count,
                   const char* fixedName)
{
    view->Count = count;
    if (view->Count > MaxFileCount) view->Count = MaxFileCount;
    for (uint32_t i = 0; i < view->Count; i++) {
        TextCopyCut(view->Folded[i], SlotNameSize, names[i]);
        FoldFileName(view->Folded[i], SlotNameSize);
    }
    view->FixedTitle[0] = 0;
    if (fixedName[0] == 0) return;
    MakeFileTitle(view->FixedTitle, FileTitleSize, fixedName);
    FoldFileName(view->FixedTitle, FileTitleSize);
}

static const uint32_t PrefixLength = sizeof(VH_TITLE_PREFIX) - 1;

// folded, a slot name in capitals, is that of the fixed-name save's title.
static bool IsFixedTitle(const SlotView& view, const char* folded)
{
    return view.FixedTitle[0] != 0 &&
           TextEqualsNoCaseWithin(view.FixedTitle, VH_TITLE_PREFIX, PrefixLength) &&
           TextEqualsWithin(view.FixedTitle + PrefixLength, folded, SlotNameSize);
}

// A slot in use other than skip (NoSlot: any) holds folded.
static bool HeldBySlot(const SlotView& view, const char* folded, uint32_t skip)
{
    for (uint32_t i = 0; i < view.Count; i++) {
        if (i != skip && view.Folded[i][0] != 0 &&
            TextEqualsWithin(view.Folded[i], folded, SlotNameSize)) {
            return true;
        }
    }
    return false;
}

void SlotTitle(char* dest, const char* name)
{
    char cut[SlotNameSize];
    TextCopyCut(cut, SlotNameSize, name);
    TextCopy(dest, TitleSize, VH_TITLE_PREFIX);
    TextAppend(dest, TitleSize, cut);
}

bool SlotFilePath(char* path, const char* folder, const char* name, const char* extension)
{
    char title[TitleSize];
    SlotTitle(title, name);
    return TextCopy(path, FlightPathSize, folder) && TextAppend(path, FlightPathSize, title) &&
           TextAppend(path, FlightPathSize, extension);
}

bool SlotOwnsSave(const SlotView& view, const char* name, uint32_t own)
{
    if (name[0] == 0 || own >= view.Count) return false;
    char title[TitleSize];
    SlotTitle(title, name);
    const char* folded = view.Folded[own];
    return FitsFlightFolder(title) && !HeldBySlot(view, folded, own) && !IsFixedTitle(view, folded);
}

static const char DayLetters[] = "SunMonTueWedThuFriSat";

struct DayTime {
    uint32_t Day, Hour, Minute, Second;
};

// "Ddd hhmmss": each field is kept in range, so the name is 10 characters,
// which SlotNameSize holds (see the static_assert beside it). The name is
// made whole or not at all.
static void FormatDayTime(char* name, uint32_t size, const DayTime& time)
{
    char made[SlotNameSize];
    char day[4];
    TextCopyCut(day, sizeof day, DayLetters + 3 * time.Day);
    bool whole = TextCopy(made, SlotNameSize, day) && TextAppend(made, SlotNameSize, " ") &&
                 AppendTwoDigits(made, SlotNameSize, time.Hour) &&
                 AppendTwoDigits(made, SlotNameSize, time.Minute) &&
                 AppendTwoDigits(made, SlotNameSize, time.Second);
    if (!whole) made[0] = 0;
    TextCopy(name, size, made);
}

static void NextSecond(DayTime* time)
{
    if (++time->Second < 60) return;
    time->Second = 0;
    if (++time->Minute < 60) return;
    time->Minute = 0;
    if (++time->Hour < 24) return;
    time->Hour = 0;
    time->Day = (time->Day + 1) % 7;
}

// name, a day-and-time name, is the name of a slot in use or, as a title,
// the fixed-name save's.
static bool NameInUse(const SlotView& view, const char* name)
{
    char folded[SlotNameSize];
    TextCopyCut(folded, SlotNameSize, name);
    FoldFileName(folded, SlotNameSize);
    return HeldBySlot(view, folded, NoSlot) || IsFixedTitle(view, folded);
}

// A name in use moves on a second at a time (the clock went back, daylight
// saving ended, or a week came round): the host is never asked to write over
// a save it still keeps. Of the MaxFileCount + 2 seconds tried, at most
// MaxFileCount + 1 are taken.
void NameSlot(const SlotView& view, char* name, uint32_t size)
{
    OsLocalTime now = {};
    OsGetLocalTime(&now);
    DayTime time = {now.DayOfWeek % 7u, now.Hour % 24u, now.Minute % 60u, now.Second % 60u};
    FormatDayTime(name, size, time);
    for (uint32_t tried = 0; tried <= MaxFileCount && NameInUse(view, name); tried++) {
        NextSecond(&time);
        FormatDayTime(name, size, time);
    }
}
