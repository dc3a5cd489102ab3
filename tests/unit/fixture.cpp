#include "tests/unit/fixture.h"

#include "saving/save_gate.h"
#include "saving/scheduler.h"
#include "settings/settings.h"

const char* TitleOf(HostGeneration generation)
{
    switch (generation) {
    case Gen98:
        return "Microsoft Flight Simulator 98";
    case Gen2000:
        return "Microsoft Flight Simulator 2000";
    case Gen2002:
        return "Microsoft Flight Simulator 2002";
    case Gen2004:
        break;
    }
    return "Microsoft Flight Simulator 2004 - A Century of Flight";
}

void ModuleTest::SetUp()
{
    ResetFake();
    Fake.Windows.clear();
    ResetModule();
    ResetSettings();
    ResetSaveGate();
    ResetScheduler();
}

void ModuleTest::Load(HostGeneration generation)
{
    AddHostWindow("FS98MAIN", TitleOf(generation));
    DllMain(reinterpret_cast<OsModule>(0x10000000), 1, nullptr);
    ConnectFakeHost(generation);
}

void ModuleTest::Start(HostGeneration generation)
{
    Load(generation);
    InitModule();
}

void ModuleTest::TickAt(uint32_t tick)
{
    Fake.Tick = tick;
    OnTick(0, 0);
}
