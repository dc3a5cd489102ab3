#include "host/host_services.h"

#include "host/module.h"

ImportRow ImportTable[ImportRowCount] = {
    {ServiceTickTable2004, 0}, {ServiceStateBlock, 0}, {ServiceSaveTable98, 0},
    {ServiceUnused, 0},        {ServiceSaveTable, 0},  {ServiceTickTable, 0},
    {ServiceEnd, 0},
};

void ResetImportTable()
{
    for (uint32_t i = 0; i < ImportRowCount; i++) ImportTable[i].Pointer = 0;
}

static void* ServicePointer(uint32_t id)
{
    for (uint32_t i = 0; i < ImportRowCount && ImportTable[i].Id != ServiceEnd; i++) {
        if (ImportTable[i].Id == id) return ImportTable[i].Pointer;
    }
    return 0;
}

// Entry index of a host function table; 0 for the table pointer.
static void* HostEntry(uint32_t id, uint32_t index)
{
    void* const* table = static_cast<void* const*>(ServicePointer(id));
    return table != 0 ? table[index] : 0;
}

// Each generation serves the same operation from a different entry.
struct EntryPlace {
    uint32_t Id;
    uint32_t Index;
};

static const EntryPlace RegisterPlace[] = {
    {ServiceTickTable, 6}, {ServiceTickTable, 6}, {ServiceTickTable, 6}, {ServiceTickTable2004, 270}};
static const EntryPlace UnregisterPlace[] = {
    {ServiceTickTable, 7}, {ServiceTickTable, 7}, {ServiceTickTable, 7}, {ServiceTickTable2004, 271}};
static const EntryPlace SavePlace[] = {
    {ServiceSaveTable98, 16}, {ServiceSaveTable, 19}, {ServiceSaveTable, 14}, {ServiceSaveTable, 12}};

static void* GenerationEntry(const EntryPlace* places)
{
    uint32_t generation = static_cast<uint32_t>(Module.Generation);
    if (generation > Gen2004) return 0;
    return HostEntry(places[generation].Id, places[generation].Index);
}

typedef void(VH_STDCALL* TickRegistrationFn)(uint32_t kind, TickHandler handler);
typedef void(VH_STDCALL* SaveFlightFn)(const char* title, const char* description);

static bool CallTickRegistration(const EntryPlace* places, TickHandler handler)
{
    TickRegistrationFn call = reinterpret_cast<TickRegistrationFn>(GenerationEntry(places));
    if (call == 0) return false;
    call(TickRegistrationKind, handler);
    return true;
}

bool RegisterTick(TickHandler handler)
{
    return CallTickRegistration(RegisterPlace, handler);
}

bool UnregisterTick(TickHandler handler)
{
    return CallTickRegistration(UnregisterPlace, handler);
}

bool SaveFlightPresent()
{
    return GenerationEntry(SavePlace) != 0;
}

bool SaveFlight(const char* title, const char* description)
{
    SaveFlightFn call = reinterpret_cast<SaveFlightFn>(GenerationEntry(SavePlace));
    if (call == 0) return false;
    call(title, description);
    return true;
}

const unsigned char* HostStateBlock()
{
    return static_cast<const unsigned char*>(ServicePointer(ServiceStateBlock));
}
