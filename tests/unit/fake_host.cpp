/*
 * Plays the simulator's side of the module's import table and keeps a log of what reaches it.
 * ConnectFakeHost resets the shared Host state, fills the function tables with traps, lays one
 * generation's entries over them and points ImportTable's rows at the result. A call through an
 * entry then appends to Host.Calls with its table and index, and a save may also put files on the
 * fake disk through WriteFakeFile. Connect first and set Host's fields afterwards, since
 * connecting resets them.
 */
#include "tests/unit/fake_host.h"

#include <string.h>

#include "tests/unit/fake_platform.h"

FakeHostState Host;

namespace {

// The host's function tables, a row of entries each; a table is asked for by
// its id.
enum { TableCount = 4, TableSize = 272 };

void* Tables[TableCount][TableSize];
// Row t of Tables answers to TableIds[t]. The pairing is by position alone, so a new table needs
// both an id here and a larger TableCount.
const uint32_t TableIds[TableCount] = {ServiceTickTable2004, ServiceSaveTable98, ServiceSaveTable,
                                       ServiceTickTable};

// Each served entry gets its own function, so a call tells where it came in.
template <uint32_t Id, uint32_t Index, bool Unregister>
void VH_STDCALL Registration(uint32_t kind, TickHandler handler)
{
    Host.Calls.push_back(
        {Unregister ? "unregister" : "register", Id, Index, kind, handler, "", ""});
}

// Files are taken from the front of the extension list, so a cut save keeps the main file and
// loses the last ones. With the six extensions of Flt, WritesFiles 2 writes .FLT and .WX, while 9
// is above the count and leaves all six.
void WriteSaveFiles(const std::string& title)
{
    const std::vector<std::string> extensions = SaveExtensions(Host.Generation);
    uint32_t files = Host.WritesCompanions ? static_cast<uint32_t>(extensions.size()) : 1;
    if (Host.WritesFiles != 0 && Host.WritesFiles < files) files = Host.WritesFiles;
    for (uint32_t i = 0; i < files; i++) {
        uint64_t size = i == 0 ? Host.MainSize : Host.CompanionSize;
        WriteFakeFile(Host.FlightFolder + title + extensions[i], Host.EmptyFiles ? 0 : size);
    }
}

template <uint32_t Id, uint32_t Index>
void VH_STDCALL Save(const char* title, const char* description)
{
    // Text is kept twice: the strings are copies that outlive the caller's buffers, while the
    // pointers show which buffers were passed and may be read only as long as those live.
    Host.Calls.push_back({"save", Id, Index, 0, nullptr, title, description, title, description});
    if (Fake.RecordCalls) Fake.Calls.push_back(std::string("host save ") + title);
    if (Host.BeforeWrite != nullptr) Host.BeforeWrite();
    // The late save goes to disk ahead of this one, so its files get the older write time.
    // LateTitle is cleared even with no folder set, which drops that save.
    if (!Host.LateTitle.empty() && !Host.FlightFolder.empty()) WriteSaveFiles(Host.LateTitle);
    Host.LateTitle.clear();
    if (Host.Late) {
        Host.LateTitle = title;
    } else if (!Host.FlightFolder.empty()) {
        WriteSaveFiles(title);
    }
    if (Host.DuringSave != nullptr) Host.DuringSave();
}

// Traps for the entries a generation does not serve, one of each type the
// module calls through a table, so that even a wrong call is a well-typed one.
void VH_STDCALL UnexpectedRegistration(uint32_t, TickHandler)
{
    Host.Calls.push_back({"unexpected", 0, 0, 0, nullptr, "", ""});
}

void VH_STDCALL UnexpectedSave(const char*, const char*)
{
    Host.Calls.push_back({"unexpected", 0, 0, 0, nullptr, "", ""});
}

// The host's own knowledge of where each generation serves its calls and
// which files its save writes, kept apart from the module's table so that a
// wrong row there fails the tests.
struct Served {
    uint32_t SaveTable, SaveIndex;
    void* Save;
    uint32_t TickTable, RegisterIndex, UnregisterIndex;
    void* Register;
    void* Unregister;
    const char* const* Extensions;  // the main file's first, ended by 0
};
const char* const Stn[] = {".STN", nullptr};
const char* const Flt[] = {".FLT", ".WX", ".PSS", ".FMC", ".ABL", ".RCD", nullptr};
template <uint32_t SaveId, uint32_t SaveIndex, uint32_t TickId, uint32_t RegisterIndex>
constexpr Served ServedAt(const char* const* extensions)
{
    // The unregister entry sits one past the register entry, hence the + 1: 270 gives 271, the
    // last index of a 272-entry table.
    static_assert(SaveIndex < TableSize && RegisterIndex + 1 < TableSize,
                  "the entries within the host's tables: raise TableSize for a later one");
    return {SaveId,
            SaveIndex,
            reinterpret_cast<void*>(Save<SaveId, SaveIndex>),
            TickId,
            RegisterIndex,
            RegisterIndex + 1,
            reinterpret_cast<void*>(Registration<TickId, RegisterIndex, false>),
            reinterpret_cast<void*>(Registration<TickId, RegisterIndex + 1, true>),
            extensions};
}
// Rows are picked by HostGeneration's value, so they must stand in the enum's order; the assertion
// below checks only their number.
const Served ServedBy[] = {
    ServedAt<ServiceSaveTable98, 16, ServiceTickTable, 6>(Stn),      // 98
    ServedAt<ServiceSaveTable, 19, ServiceTickTable, 6>(Flt),        // 2000
    ServedAt<ServiceSaveTable, 14, ServiceTickTable, 6>(Flt),        // 2002
    ServedAt<ServiceSaveTable, 12, ServiceTickTable2004, 270>(Flt),  // 2004
};
static_assert(sizeof ServedBy / sizeof ServedBy[0] == GenerationCount, "one row a generation");

void** TableOf(uint32_t id)
{
    for (int t = 0; t < TableCount; t++) {
        if (TableIds[t] == id) return Tables[t];
    }
    return nullptr;
}

// Must run after the traps are filled in, which would overwrite these entries. TableOf answers
// null for an unknown id, so each table id in ServedBy must also be in TableIds.
void Serve(HostGeneration generation)
{
    const Served& served = ServedBy[generation];
    TableOf(served.SaveTable)[served.SaveIndex] = served.Save;
    TableOf(served.TickTable)[served.RegisterIndex] = served.Register;
    TableOf(served.TickTable)[served.UnregisterIndex] = served.Unregister;
}

}  // namespace

void ConnectFakeHost(HostGeneration generation)
{
    Host.Generation = generation;
    Host.Calls.clear();
    Host.FlightFolder.clear();
    Host.EmptyFiles = false;
    Host.MainSize = 100;
    Host.CompanionSize = 100;
    Host.WritesCompanions = true;
    Host.Late = false;
    Host.LateTitle.clear();
    Host.WritesFiles = 0;
    Host.BeforeWrite = nullptr;
    Host.DuringSave = nullptr;
    memset(Host.State, 0, sizeof Host.State);
    // Set after the memset, which would otherwise wipe the ready word.
    SetWord32(StateReadyWord, 1);
    for (int t = 0; t < TableCount; t++) {
        bool saves = TableIds[t] == ServiceSaveTable98 || TableIds[t] == ServiceSaveTable;
        void* trap = saves ? reinterpret_cast<void*>(UnexpectedSave)
                           : reinterpret_cast<void*>(UnexpectedRegistration);
        for (int i = 0; i < TableSize; i++) Tables[t][i] = trap;
    }
    Serve(generation);
    for (uint32_t row = 0; row < ImportRowCount; row++) {
        ImportRow& r = ImportTable[row];
        // Cleared first, so a row whose id is neither a table's nor the state block's ends up
        // null, whatever an earlier test left there.
        r.Pointer = nullptr;
        for (int t = 0; t < TableCount; t++) {
            if (r.Id == TableIds[t]) r.Pointer = Tables[t];
        }
        if (r.Id == ServiceStateBlock) r.Pointer = Host.State;
    }
}

void ClearRow(uint32_t id)
{
    for (uint32_t row = 0; row < ImportRowCount; row++) {
        if (ImportTable[row].Id == id) ImportTable[row].Pointer = nullptr;
    }
}

void ClearEntry(uint32_t id, uint32_t index)
{
    for (int t = 0; t < TableCount; t++) {
        if (TableIds[t] == id) Tables[t][index] = nullptr;
    }
}

void SetWord16(uint32_t offset, uint16_t value)
{
    // Copied bytewise because offset need not be aligned; offset plus the value's size must stay
    // within FakeStateSize.
    memcpy(Host.State + offset, &value, sizeof value);
}

void SetWord32(uint32_t offset, uint32_t value)
{
    memcpy(Host.State + offset, &value, sizeof value);
}

void SetPosition(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    uint32_t words[4] = {a, b, c, d};
    memcpy(Host.State + StatePositionBlock, words, sizeof words);
}

std::vector<std::string> SaveExtensions(HostGeneration generation)
{
    std::vector<std::string> extensions;
    for (const char* const* ext = ServedBy[generation].Extensions; *ext != nullptr; ext++) {
        extensions.push_back(*ext);
    }
    return extensions;
}

std::vector<FakeHostCall> HostCalls(const std::string& name)
{
    std::vector<FakeHostCall> out;
    for (const FakeHostCall& call : Host.Calls) {
        if (call.Name == name) out.push_back(call);
    }
    return out;
}
