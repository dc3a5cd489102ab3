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
    SaveFiles oldest = NoSaveFiles();
    if (c.Oldest) {
        WriteSave("Tue 101010", 100);
        oldest = List("Tue 101010");
    }
    const SaveFiles other = List("Mon 143005");
    ASSERT_EQ(OsFound, other.Answer);
    EXPECT_EQ(c.OtherWhole, NewestSaveWhole("Mon 143005", other, oldest, Folder.c_str()));
    EXPECT_EQ(!c.OtherWhole, NewestSaveWhole("Sun 010101", other, oldest, Folder.c_str()));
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
    Start(Gen2002);
    Fake.FreeSpaceAnswers = c.VolumeAnswers;
    WriteSave("Tue 101010", 100);
    const SaveFiles oldest = List("Tue 101010");
    WriteSave("Sun 010101", 40);
    NoteAskAgain("Sun 010101", List("Sun 010101"));
    WriteSave("Sun 010101", 40, c.CompanionSize);
    EXPECT_EQ(c.Whole, NewestSaveWhole("Sun 010101", List("Sun 010101"), oldest, Folder.c_str()));
    DeinitModule();
}

const TwiceAlikeCase TwiceAlikeCases[] = {
    {"with an answer", true, 100, true},
    {"with an answer, a companion left empty", true, 0, false},
    {"without an answer", false, 100, false},
    {"without an answer, a companion left empty", false, 0, false},
};
INSTANTIATE_TEST_SUITE_P(SaveCheck, SaveCheckTwiceAlike, testing::ValuesIn(TwiceAlikeCases),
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
