// No whole save written over: the real module on disks of limited room that
// another program fills, with an honest, a missing and a wrong answer to its
// free-space question; under a host whose process is killed inside its save;
// and with deletions Windows refuses, for good or for a while. The audit
// runs after every save.
#include <algorithm>
#include <functional>

#include "tests/wine/faulty_host.h"

namespace {

// The main file of the stand-in's flight, and the size of each of its
// companions (a line of text, as "Varnholt Mon 143005.WX" and its end).
const uint32_t FlightBytes = 4000;

class FullDisk : public FaultyHost {
protected:
    // "Files" 3 on a disk with room to spare, three whole saves: their names.
    std::vector<std::string> ThreeWholeSaves(StandinGeneration generation, AuditState* audit)
    {
        Flying(generation, 3, 10);
        Standin.FlightBytes = FlightBytes;
        Standin.DiskLimited = true;
        Standin.DiskFreeBytes = 1u << 30;
        return AuditedSaves(audit, 3);
    }

    // The bytes of a whole save's files up to (not with) the file of
    // extension index at.
    uint64_t BytesBefore(size_t at) const
    {
        uint64_t bytes = 0;
        for (size_t i = 0; i < at; i++) bytes += FileBytes(i);
        return bytes;
    }

    uint64_t FileBytes(size_t i) const
    {
        const std::string line = "Varnholt Mon 143005" + StandinExtensions()[i] + "\n";
        return i == 0 ? FlightBytes : line.size();
    }

    // Moves on until the rotation's saves are whole again, and holds the
    // folder to exactly the last three.
    void RoomAgain(AuditState* audit)
    {
        Standin.DiskFilling = false;
        Standin.DiskFreeBytes = 1u << 30;
        Standin.CompanionCut = CutNone;
        Standin.FreeAnswer = FreeAnswerHonest;
        audit->CauseLasts = false;
        std::vector<std::string> again = AuditedSaves(audit, 4);
        EXPECT_EQ(FilesOf({again[1], again[2], again[3]}), ListFolder(folder_));
    }
};

// How another program leaves the disk, once the rotation has three whole
// saves: room for the host's files up to a point (the host writes the main
// file first, then the companions in order, and the file at the point is cut
// there, those after it left empty), or a companion the host fails to make.
struct CutSave {
    const char* What;
    size_t AtFile;    // the file cut: the extension's index
    double Fraction;  // of that file written
    bool Missing;     // the last companion not made; the rest whole
    StandinFreeAnswer Answer;
};

const CutSave CutSaves[] = {
    {"the main file cut at 1 %", 0, 0.01, false, FreeAnswerHonest},
    {"the main file cut at 50 %", 0, 0.50, false, FreeAnswerHonest},
    {"the main file cut at 99 %", 0, 0.99, false, FreeAnswerHonest},
    {"a companion cut", 2, 0.5, false, FreeAnswerHonest},
    {"a companion missing", 0, 0, true, FreeAnswerHonest},
    // Without an answer, only what the listing shows tells: a file cut
    // below half, an empty one, a missing one.
    {"the main file cut at 40 %, no answer", 0, 0.40, false, FreeAnswerNone},
    {"a companion cut below half, no answer", 1, 0.3, false, FreeAnswerNone},
    {"a companion missing, no answer", 0, 0, true, FreeAnswerNone},
};

// Eight saves cut short on a disk another program keeps full: the first goes
// into the oldest's slot, every one after it is asked again in place over
// the cut one, and the two whole saves left are never written over or
// deleted. Once the disk has room the rotation goes on.
TEST_F(FullDisk, AFullDiskKeepsEveryWholeSave)
{
    for (const CutSave& cut : CutSaves) {
        for (StandinGeneration generation : AllGenerations) {
            const bool companions = SimHosts[generation].Extensions[1] != nullptr;
            if ((cut.AtFile != 0 || cut.Missing) && !companions) continue;
            SCOPED_TRACE(std::string(StandinTitle(generation)) + ", " + cut.What);
            AuditState audit;
            std::vector<std::string> good = ThreeWholeSaves(generation, &audit);
            Standin.FreeAnswer = cut.Answer;
            Standin.DiskFilling = true;
            if (cut.Missing) {
                Standin.CutCompanion = StandinExtensions().back();
                Standin.CompanionCut = CutMissing;
                Standin.FillingLeaves = BytesBefore(StandinExtensions().size() - 1);
            } else {
                Standin.FillingLeaves = BytesBefore(cut.AtFile) +
                                        static_cast<uint64_t>(FileBytes(cut.AtFile) * cut.Fraction);
            }
            // Filled in the interval since the newest was written whole.
            Standin.DiskFreeBytes = Standin.FillingLeaves;
            audit.CauseLasts = true;
            const std::string partial = AuditedSave(&audit);
            EXPECT_FALSE(StandinWholeOnDisk("Varnholt " + partial));
            for (int i = 0; i < 7; i++) {
                SCOPED_TRACE("cut save " + std::to_string(i + 2));
                EXPECT_EQ(partial, AuditedSave(&audit));
                EXPECT_TRUE(StandinWholeOnDisk("Varnholt " + good[1]));
                EXPECT_TRUE(StandinWholeOnDisk("Varnholt " + good[2]));
            }
            RoomAgain(&audit);
            StandinDeinit();
        }
    }
}

// A volume whose answer is wrong (far more room than it has) hides a cut
// main file, as a smaller flight would look once written twice alike (in 98,
// whose save is one file, nothing else can tell); the companions a full disk
// leaves empty still tell.
TEST_F(FullDisk, AWrongAnswerStillShowsEmptyCompanions)
{
    for (StandinGeneration generation : AllGenerations) {
        if (SimHosts[generation].Extensions[1] == nullptr) continue;
        SCOPED_TRACE(StandinTitle(generation));
        AuditState audit;
        std::vector<std::string> good = ThreeWholeSaves(generation, &audit);
        Standin.FreeAnswer = FreeAnswerWrong;
        Standin.DiskFilling = true;
        Standin.FillingLeaves = FlightBytes / 4;
        Standin.DiskFreeBytes = Standin.FillingLeaves;
        audit.CauseLasts = true;
        const std::string partial = AuditedSave(&audit);
        for (int i = 0; i < 4; i++) EXPECT_EQ(partial, AuditedSave(&audit));
        EXPECT_TRUE(StandinWholeOnDisk("Varnholt " + good[1]));
        EXPECT_TRUE(StandinWholeOnDisk("Varnholt " + good[2]));
        RoomAgain(&audit);
        StandinDeinit();
    }
}

// Half a save of room, steady: each save is whole (the oldest's deletion
// gives its room back before the host writes), and the newest, lacking
// nothing of the oldest, needs no free-space answer: the rotation moves at
// every save, whatever the volume answers.
TEST_F(FullDisk, HalfASaveOfRoomKeepsTheRotationMoving)
{
    for (StandinFreeAnswer answer : {FreeAnswerHonest, FreeAnswerNone, FreeAnswerWrong}) {
        for (StandinGeneration generation : AllGenerations) {
            SCOPED_TRACE(std::string(StandinTitle(generation)) + ", answer " +
                         std::to_string(answer));
            AuditState audit;
            ThreeWholeSaves(generation, &audit);
            Standin.DiskFreeBytes = BytesBefore(StandinExtensions().size()) / 2;
            Standin.FreeAnswer = answer;
            std::vector<std::string> names = AuditedSaves(&audit, 8);
            for (size_t i = 1; i < names.size(); i++) EXPECT_NE(names[i - 1], names[i]);
            EXPECT_EQ(FilesOf({names[5], names[6], names[7]}), ListFolder(folder_));
            StandinDeinit();
        }
    }
}

// On a nearly full disk, a flight that changes as flights do: a smaller one
// loaded (half, and a quarter of the size), one that grows at each save,
// text companions a few bytes longer or shorter from save to save. Each is
// whole as the host writes it; the rotation is held one interval at most,
// and at the end holds exactly its last three saves.
struct ChangingFlight {
    const char* What;
    uint32_t FirstBytes;  // of the main file, from the first save of the change
    int32_t Growth;       // bytes more at each save after that
    uint32_t Jitter;      // of the companions
    uint32_t Held;        // saves asked again in place, at most
    int BackAt = -1;      // the save from which the flight is as before
};

const ChangingFlight ChangingFlights[] = {
    {"a flight half the size loaded", FlightBytes / 2, 0, 0, 0},
    {"a flight a quarter the size loaded", FlightBytes / 4, 0, 0, 1},
    {"a growing flight", FlightBytes + 10, 10, 0, 0},
    {"companions a few bytes longer or shorter", FlightBytes, 0, 4, 0},
    // Grown by more than the disk then has free, and back: once the grown
    // save is the oldest, the newest lacks more of it than there is room.
    // Asked again once, alike in every file with room left over, it counts.
    {"a flight grown for one save, then as before", FlightBytes + 300, 0, 0, 1, 1},
};

TEST_F(FullDisk, AFlightThatChangesKeepsTheRotationMovingOnANearlyFullDisk)
{
    for (const ChangingFlight& change : ChangingFlights) {
        for (StandinGeneration generation : AllGenerations) {
            if (change.Jitter != 0 && SimHosts[generation].Extensions[1] == nullptr) continue;
            SCOPED_TRACE(std::string(StandinTitle(generation)) + ", " + change.What);
            AuditState audit;
            ThreeWholeSaves(generation, &audit);
            Standin.DiskFreeBytes = 500;
            Standin.FlightBytes = change.FirstBytes;
            Standin.CompanionJitter = change.Jitter;
            std::vector<std::string> names;
            uint32_t held = 0;
            for (int i = 0; i < 8; i++) {
                if (i == change.BackAt) Standin.FlightBytes = FlightBytes;
                // The module cannot tell such a newest from one cut short
                // until the host has written it again.
                audit.MayAskOverWhole = change.Held != 0;
                names.push_back(AuditedSave(&audit));
                if (i > 0 && names[i] == names[i - 1]) held++;
                Standin.FlightBytes += change.Growth;
            }
            EXPECT_LE(held, change.Held);
            EXPECT_EQ(3u * StandinExtensions().size(), ListFolder(folder_).size());
            for (size_t i = names.size() - 3; i < names.size(); i++) {
                EXPECT_TRUE(StandinWholeOnDisk("Varnholt " + names[i])) << names[i];
            }
            StandinDeinit();
        }
    }
}

class KilledHost : public FaultyHost {};

// The host's process killed inside a rotating save, at each point of its
// writing, then started again on the same folder. "Next" was written before
// the ask, so the save asked is the newest at the start: written whole, it
// stays through the saves after it until the rotation comes round to it;
// written in part or not at all, it is asked again in place, and once that
// save is done nothing is outside the rotation.
TEST_F(KilledHost, AHostKilledInsideItsSaveLosesNoSave)
{
    for (StandinKill kill :
         {KillBeforeWriting, KillAfterMain, KillAfterSomeCompanions, KillAfterAll}) {
        for (StandinGeneration generation : AllGenerations) {
            if (SimHosts[generation].Extensions[1] == nullptr && kill != KillBeforeWriting &&
                kill != KillAfterAll)
                continue;
            SCOPED_TRACE(std::string(StandinTitle(generation)) + ", killed at point " +
                         std::to_string(kill));
            Flying(generation, 3, 10);
            Standin.FlightBytes = FlightBytes;
            AuditState audit;
            AuditedSaves(&audit, 3);
            Standin.KillInNextSave = kill;
            const std::string killed = AuditedSave(&audit);
            ASSERT_EQ("killed", Standin.Calls[Standin.Calls.size() - 2].Name);
            ASSERT_TRUE(StandinStartAfterKill());
            audit.JustStarted = true;
            const bool whole = kill == KillAfterAll;
            EXPECT_EQ(whole, StandinWholeOnDisk("Varnholt " + killed));
            const std::string first = AuditedSave(&audit);
            EXPECT_EQ(!whole, first == killed) << "asked again in place only when not whole";
            const std::string second = AuditedSave(&audit);
            EXPECT_TRUE(StandinWholeOnDisk("Varnholt " + killed));
            EXPECT_TRUE(OutsideTheRotation().empty());
            std::vector<std::string> last = AuditedSaves(&audit, 3);
            EXPECT_EQ(FilesOf(last), ListFolder(folder_));
            StandinDeinit();
        }
    }
}

class RefusedDeletions : public FaultyHost {
protected:
    // In each generation, for the oldest's main file and, where a save has
    // them, its companion of index companion: "Files" 3 and three whole
    // saves flown, then refused with the file's name (the oldest, good[0]).
    void ForTheMainFileAndACompanion(
        size_t companion,
        const std::function<void(const std::string& file, bool main, AuditState* audit,
                                 const std::vector<std::string>& good)>& refused)
    {
        for (bool main : {true, false}) {
            for (StandinGeneration generation : AllGenerations) {
                if (!main && SimHosts[generation].Extensions[1] == nullptr) continue;
                SCOPED_TRACE(std::string(StandinTitle(generation)) +
                             (main ? ", the main file" : ", a companion"));
                Flying(generation, 3, 10);
                AuditState audit;
                std::vector<std::string> good = AuditedSaves(&audit, 3);
                const std::string file = "Varnholt " + good[0] +
                                         (main ? MainExtension() : StandinExtensions()[companion]);
                refused(file, main, &audit, good);
                StandinDeinit();
            }
        }
    }
};

// Windows answers access denied for a file the user's rights protect; Wine,
// run as root, would delete it, so the stand-in refuses it as Windows does.
// The oldest save's main file or one companion refused for good: the save is
// the pilot's (a refused main file leaves it whole), its slot takes the new
// save, and the rotation moves at every save, with "[Files]" naming only
// saves on disk.
TEST_F(RefusedDeletions, AFileRefusedForGoodLeavesTheRotationMoving)
{
    ForTheMainFileAndACompanion(2, [&](const std::string& file, bool main, AuditState* audit,
                                       const std::vector<std::string>& good) {
        Standin.Refusals.push_back({file, ERROR_ACCESS_DENIED, 0, 0});
        std::vector<std::string> names = AuditedSaves(audit, 6);
        for (size_t i = 1; i < names.size(); i++) EXPECT_NE(names[i - 1], names[i]);
        EXPECT_TRUE(FileExists(folder_ + file));
        const size_t left = StandinSaveFiles(folder_, "Varnholt " + good[0]).size();
        EXPECT_EQ(main ? StandinExtensions().size() : 1u, left);
        std::vector<std::string> expected = FilesOf({names[3], names[4], names[5]});
        for (const std::string& own : StandinSaveFiles(folder_, "Varnholt " + good[0]))
            expected.push_back(own);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, ListFolder(folder_));
    });
}

// A sharing violation (another program has the file open) that clears by
// the next save: the slot keeps its name, that one save goes into the newest
// slot in place, and the next deletes every file of the oldest.
TEST_F(RefusedDeletions, ASharingViolationThatClearsCostsOneSave)
{
    ForTheMainFileAndACompanion(1, [&](const std::string& file, bool, AuditState* audit,
                                       const std::vector<std::string>& good) {
        Standin.Refusals.push_back({file, ERROR_SHARING_VIOLATION, 1, 0});
        audit->MayAskOverWhole = true;
        audit->CauseLasts = true;
        EXPECT_EQ(good[2], AuditedSave(audit));
        EXPECT_EQ(good[0], Slot(NextSlot()));
        audit->MayAskOverWhole = false;
        audit->CauseLasts = false;
        std::vector<std::string> names = AuditedSaves(audit, 3);
        EXPECT_NE(good[2], names[0]);
        EXPECT_TRUE(StandinSaveFiles(folder_, "Varnholt " + good[0]).empty());
        EXPECT_EQ(FilesOf(names), ListFolder(folder_));
    });
}

}  // namespace
