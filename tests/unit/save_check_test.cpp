#include <gtest/gtest.h>

#include "saving/save_check.h"
#include "tests/unit/fixture.h"

namespace {

const std::string Folder = "C:\\Sim\\FLIGHTS\\MYFLTS\\";
const char* const Companions[] = {".WX", ".PSS", ".FMC", ".ABL", ".RCD"};

// The record of the ask is of one save; another save whose files have the
// same facts (copied with their size and time, or written alike) is judged
// without it. Each case holds one rule that reads the record: under the
// record's own name the same listing is judged the other way.
struct RecordCase : NamedCase {
    uint64_t MainSize;  // of the save asked and of the other save alike
    bool SameTime;      // the other save's files carry the asked save's times
    bool Oldest;        // a whole oldest save of 100-byte files is measured against
    bool OtherWhole;    // the other save counts as whole
};

class SaveCheck : public ModuleTest {
protected:
    void WriteSave(const std::string& name, uint64_t mainSize, uint64_t companionSize = 100)
    {
        WriteFakeFile(Folder + "Varnholt " + name + ".FLT", mainSize);
        for (const char* ext : Companions) {
            WriteFakeFile(Folder + "Varnholt " + name + ext, companionSize);
        }
    }

    SaveFiles List(const std::string& name)
    {
        SaveFiles files;
        ListSave(Folder.c_str(), ("Varnholt " + name).c_str(), &files);
        return files;
    }

    // The check's verdict counts the newest as whole.
    bool Whole(const char* name, const SaveFiles& newest, const SaveFiles& oldest)
    {
        return JudgeNewestSave(name, newest, oldest, Folder.c_str()) != NewestNotWhole;
    }

    // The newest, "Sun 010101" with its main file of mainSize, against the
    // oldest of 100 bytes a file; when rewritten, asked again in place and
    // written again with mainAfter and companionsAfter first.
    bool WholeAfter(uint64_t mainSize, bool rewritten, uint64_t mainAfter, uint64_t companionsAfter)
    {
        Start(Gen2002);
        WriteSave("Tue 101010", 100);
        const SaveFiles oldest = List("Tue 101010");
        WriteSave("Sun 010101", mainSize);
        if (rewritten) {
            NoteAskAgain("Sun 010101", List("Sun 010101"));
            WriteSave("Sun 010101", mainAfter, companionsAfter);
        }
        bool whole = Whole("Sun 010101", List("Sun 010101"), oldest);
        DeinitModule();
        return whole;
    }
};

using SaveCheckRecord = TableTest<SaveCheck, RecordCase>;

TEST_P(SaveCheckRecord, IsOfItsOwnNameOnly)
{
    const RecordCase& c = GetParam();
    Start(Gen2002);
    WriteSave("Sun 010101", c.MainSize);
    NoteAskAgain("Sun 010101", List("Sun 010101"));
    WriteSave("Mon 143005", c.MainSize);
    if (c.SameTime) {
        for (const char* ext : {".FLT", ".WX", ".PSS", ".FMC", ".ABL", ".RCD"}) {
            Fake.DiskFacts[Lower(Folder + "Varnholt Mon 143005" + ext)].Written =
                Fake.DiskFacts[Lower(Folder + "Varnholt Sun 010101" + ext)].Written;
        }
    }
    SaveFiles oldest = NothingListed;
    if (c.Oldest) {
        WriteSave("Tue 101010", 100);
        oldest = List("Tue 101010");
    }
    const SaveFiles other = List("Mon 143005");
    ASSERT_EQ(OsFound, other.Answer);
    EXPECT_EQ(c.OtherWhole, Whole("Mon 143005", other, oldest));
    EXPECT_EQ(!c.OtherWhole, Whole("Sun 010101", other, oldest));
    DeinitModule();
}

const RecordCase RecordCases[] = {
    // Unwritten since the ask: the facts are the record's, the name is not.
    {"unwritten since asked", 100, true, false, true},
    // Written twice alike: short of the oldest, the shape the record's.
    {"written twice alike", 40, false, true, false},
};
INSTANTIATE_TEST_SUITE_P(SaveCheck, SaveCheckRecord, testing::ValuesIn(RecordCases), NameOfCase());

// A short save written twice alike is the flight as it now is only with
// every file filled, and only where the volume answered its free space:
// without an answer, a disk that stays full cuts each save alike, and the
// oldest whole save stays.
struct TwiceAlikeCase : NamedCase {
    bool VolumeAnswers;
    uint64_t CompanionSize;  // the second time
    bool Whole;
};

using SaveCheckTwiceAlike = TableTest<SaveCheck, TwiceAlikeCase>;

TEST_P(SaveCheckTwiceAlike, Case)
{
    const TwiceAlikeCase& c = GetParam();
    Fake.FreeSpaceAnswers = c.VolumeAnswers;
    EXPECT_EQ(c.Whole, WholeAfter(40, true, 40, c.CompanionSize));
}

const TwiceAlikeCase TwiceAlikeCases[] = {
    {"with an answer", true, 100, true},
    {"with an answer, a companion left empty", true, 0, false},
    {"without an answer", false, 100, false},
    {"without an answer, a companion left empty", false, 0, false},
};
INSTANTIATE_TEST_SUITE_P(SaveCheck, SaveCheckTwiceAlike, testing::ValuesIn(TwiceAlikeCases),
                         NameOfCase());

// A newest smaller than the oldest on a volume with less room than it lacks:
// a save the full disk cut, or a whole one on a disk that filled since.
// Asked again in place, it counts once the host wrote it alike in every file
// with room left over; with no room at all, it cannot be told from a cut
// save. The oldest: 100 bytes a file; the newest's main file 90.
struct ShortOfRoomCase : NamedCase {
    uint64_t Free;
    bool AskedAgain;
    uint64_t MainAfter, CompanionsAfter;  // as the host rewrote it
    bool Whole;
};

using SaveCheckShortOfRoom = TableTest<SaveCheck, ShortOfRoomCase>;

TEST_P(SaveCheckShortOfRoom, Case)
{
    const ShortOfRoomCase& c = GetParam();
    Fake.FreeSpace = c.Free;
    EXPECT_EQ(c.Whole, WholeAfter(90, c.AskedAgain, c.MainAfter, c.CompanionsAfter));
}

const ShortOfRoomCase ShortOfRoomCases[] = {
    {"free space at the shortfall", 10, false, 0, 0, true},
    {"free space under the shortfall, not asked again", 9, false, 0, 0, false},
    {"rewritten alike, room left over", 9, true, 90, 100, true},
    {"rewritten alike, a byte left over", 1, true, 90, 100, true},
    {"rewritten alike, no room left", 0, true, 90, 100, false},
    {"the main file rewritten larger", 5, true, 93, 100, false},
    {"a companion rewritten smaller", 5, true, 90, 99, false},
};
INSTANTIATE_TEST_SUITE_P(SaveCheck, SaveCheckShortOfRoom, testing::ValuesIn(ShortOfRoomCases),
                         NameOfCase());

// A file is as it was only where every half of its size and of its write
// time is: a save rewritten a whole number of 2^32 ticks of the write time
// later differs in the high word alone. Read-only and folder tell nothing of
// a write.
TEST(SaveCheckFacts, EveryHalfOfTheSizeAndTheTimeCounts)
{
    const OsFileFacts asked = {100, 1, 200, 2, false, false};
    uint32_t OsFileFacts::*const halves[] = {&OsFileFacts::SizeLow, &OsFileFacts::SizeHigh,
                                             &OsFileFacts::WrittenLow, &OsFileFacts::WrittenHigh};
    for (size_t i = 0; i < sizeof halves / sizeof halves[0]; i++) {
        SCOPED_TRACE(testing::Message() << "half " << i);
        OsFileFacts now = asked;
        now.*halves[i] += 1;
        EXPECT_FALSE(SameFacts(asked, now));
    }
    OsFileFacts now = asked;
    now.ReadOnly = true;
    now.Folder = true;
    EXPECT_TRUE(SameFacts(asked, now));
}

}  // namespace
