// libFuzzer target: the input becomes the settings file (every key, any
// bytes), the module's own path, the host's window, documents folder and
// language string, the state block, and a run of ticks with the local time
// and the host's state changing between them. Each input is one whole life
// on the fake platform: load, start, ticks, stop. Any broken record traps.
#include <fuzzer/FuzzedDataProvider.h>

#include <stdio.h>
#include <stdlib.h>

#include "host/generations.h"
#include "saving/save_gate.h"
#include "saving/scheduler.h"
#include "settings/settings.h"
#include "tests/unit/fake_host.h"
#include "tests/unit/fake_platform.h"
#include "tests/unit/invariants.h"

namespace {

const char* const Config = "C:\\Sim\\Varnholt.cfg";

void Check(bool afterStop)
{
    std::string broken = BrokenInvariant(afterStop);
    if (broken.empty()) return;
    fprintf(stderr, "broken: %s\n", broken.c_str());
    abort();
}

void Reset()
{
    ResetFake();
    Fake.RecordCalls = false;
    ResetModule();
}

// A value that is more often a small number than plain bytes.
std::string Value(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return std::to_string(in.ConsumeIntegral<int32_t>());
    case 1:
        return std::to_string(in.ConsumeIntegralInRange(-3, 120));
    default:
        return in.ConsumeRandomLengthString(400);
    }
}

void Settle(FuzzedDataProvider& in)
{
    for (uint32_t id = 0; id < SettingCount; id++) {
        const SettingRow& row = SettingRows[id];
        if (in.ConsumeBool()) SetProfileValue(Config, row.Section, row.Key, Value(in));
    }
    int slots = in.ConsumeIntegralInRange(0, 101);
    for (int i = 1; i <= slots; i++) {
        SetProfileValue(Config, "Files", std::to_string(i), in.ConsumeRandomLengthString(60));
    }
    if (in.ConsumeBool()) Fake.ReadOnlyProfiles.insert(Lower(Config));
    if (in.ConsumeIntegralInRange(0, 7) == 0) Fake.ModulePath = in.ConsumeRandomLengthString(400);
    if (in.ConsumeBool()) Fake.Documents = in.ConsumeRandomLengthString(300);
    if (in.ConsumeIntegralInRange(0, 5) == 0) Fake.DocumentsResult = 1;
    if (in.ConsumeBool()) {
        AddLibrary("C:\\Sim\\language.dll").Strings[0x9000] = in.ConsumeRandomLengthString(300);
    }
    Fake.FailAt = in.ConsumeIntegralInRange(0, 3) == 0 ? in.ConsumeIntegralInRange(1, 200) : 0;
}

void OpenWindows(FuzzedDataProvider& in)
{
    int windows = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < windows; i++) {
        uint32_t process = in.ConsumeBool() ? Fake.ProcessId : in.ConsumeIntegral<uint32_t>();
        std::string name = in.ConsumeBool() ? "FS98MAIN" : in.ConsumeRandomLengthString(300);
        FakeWindow window{process, name, in.ConsumeRandomLengthString(300)};
        if (in.ConsumeBool()) window.Thread = in.ConsumeIntegral<uint32_t>();
        window.Busy = in.ConsumeBool();
        Fake.Windows.push_back(window);
    }
    if (in.ConsumeBool()) Fake.StoredTitles = in.ConsumeBool();
}

// Each on-ground word a generation reads, a value of its own; the newest
// generation's first, so that a word the generations share is set once.
void SetOnGroundWords(FuzzedDataProvider& in)
{
    for (uint32_t g = GenerationCount; g-- > 0;) {
        bool setAlready = false;
        for (uint32_t newer = g + 1; newer < GenerationCount; newer++) {
            setAlready =
                setAlready || Generations[newer].OnGroundOffset == Generations[g].OnGroundOffset;
        }
        if (!setAlready) SetWord16(Generations[g].OnGroundOffset, in.ConsumeIntegral<uint16_t>());
    }
}

void ChangeState(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange(0, 6)) {
    case 0:
        SetWord16(StateHoldWord, in.ConsumeIntegral<uint16_t>());
        break;
    case 1:
        SetWord32(StateReadyWord, in.ConsumeIntegral<uint32_t>());
        break;
    case 2:
        SetOnGroundWords(in);
        break;
    case 3:
        SetPosition(in.ConsumeIntegral<uint32_t>(), in.ConsumeIntegral<uint32_t>(), 0, 0);
        break;
    case 4:
        Fake.Time.DayOfWeek = in.ConsumeIntegral<uint16_t>();
        Fake.Time.Hour = in.ConsumeIntegral<uint16_t>();
        Fake.Time.Minute = in.ConsumeIntegral<uint16_t>();
        Fake.Time.Second = in.ConsumeIntegral<uint16_t>();
        break;
    default:
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    Reset();
    Settle(in);
    OpenWindows(in);
    Fake.Tick = in.ConsumeIntegral<uint32_t>();
    DllMain(nullptr, 1, nullptr);
    ConnectFakeHost(
        static_cast<HostGeneration>(in.ConsumeIntegralInRange<uint32_t>(0, GenerationCount - 1)));
    if (in.ConsumeIntegralInRange(0, 7) == 0) ClearRow(in.ConsumeIntegralInRange(0, 0x2C));
    Host.FlightFolder = "C:\\Sim\\PILOTS\\";
    InitModule();
    Check(false);
    int steps = in.ConsumeIntegralInRange(0, 300);
    for (int i = 0; i < steps && in.remaining_bytes() > 0; i++) {
        ChangeState(in);
        uint32_t step = in.ConsumeBool() ? in.ConsumeIntegralInRange<uint32_t>(0, 70000)
                                         : in.ConsumeIntegral<uint32_t>();
        Fake.Tick += step;
        OnTick(0, 0);
        Check(false);
        if (in.ConsumeIntegralInRange(0, 50) == 0) {
            DeinitModule();
            InitModule();
        }
    }
    DeinitModule();
    Check(true);
    return 0;
}
