// Sixty simulated days of one-second ticks, across the tick counter's wrap.
#include <gtest/gtest.h>

#include "settings/settings.h"
#include "tests/unit/fixture.h"
#include "tests/unit/invariants.h"

namespace {

class Soak : public ModuleTest {};

TEST_F(Soak, SixtyDaysOfOneSecondTicksAcrossTheWrap)
{
    SetProfileText(ConfigFile, "[User]\nInterval=60\nFiles=10\n");
    Start(Gen2002);
    Host.FlightFolder = "C:\\Sim\\FLIGHTS\\MYFLTS\\";
    Fake.RecordCalls = false;
    const uint64_t ticks = 60ull * 86400;
    // The counter wraps thirty days in.
    const uint32_t first = static_cast<uint32_t>(4294967296ull - 30ull * 86400 * 1000);
    std::vector<uint64_t> saves;  // seconds since the first tick
    std::vector<std::string> titles;
    size_t seen = Host.Calls.size();  // the registration
    for (uint64_t i = 0; i < ticks; i++) {
        Fake.Time.DayOfWeek = static_cast<uint16_t>((1 + i / 86400) % 7);
        Fake.Time.Hour = static_cast<uint16_t>(i / 3600 % 24);
        Fake.Time.Minute = static_cast<uint16_t>(i / 60 % 60);
        Fake.Time.Second = static_cast<uint16_t>(i % 60);
        TickAt(static_cast<uint32_t>(first + i * 1000));
        if (Host.Calls.size() != seen) {
            for (; seen < Host.Calls.size(); seen++) titles.push_back(Host.Calls[seen].Title);
            saves.push_back(i);
        }
    }
    EXPECT_EQ("", BrokenInvariant(false));
    // The first tick starts the schedule; then one save a minute, exactly.
    ASSERT_EQ((ticks - 1) / 60, saves.size());
    ASSERT_EQ(saves.size() + 1, Host.Calls.size());  // and the registration
    ASSERT_EQ(saves.size(), titles.size());
    EXPECT_EQ(60u, saves[0]);
    for (size_t k = 1; k < saves.size(); k++) {
        ASSERT_EQ(60u, saves[k] - saves[k - 1]) << "save " << k;
    }
    // The flight folder holds exactly the ten newest saves.
    std::set<std::string> expected;
    for (size_t k = titles.size() - 10; k < titles.size(); k++) {
        for (const char* ext : {".FLT", ".WX", ".PSS", ".FMC", ".ABL", ".RCD"}) {
            expected.insert(Lower(Host.FlightFolder + titles[k] + ext));
        }
    }
    EXPECT_EQ(expected, Fake.Disk);
    DeinitModule();
}

}  // namespace
