/*
 * Turns a generation's table identifier and index into a callable host function. Each wrapper
 * takes its EntryPlace from the current generation's row, finds the table in ImportTable and calls
 * through it. Nothing is cached, so a call made before the host fills the pointers finds no
 * service.
 */
#include "host/host_services.h"

#include "host/module_state.h"

ImportRow ImportTable[ImportRowCount] = {
    {ServiceTickTable2004, 0}, {ServiceStateBlock, 0}, {ServiceSaveTable98, 0}, {ServiceUnused, 0},
    {ServiceSaveTable, 0},     {ServiceTickTable, 0},  {ServiceEnd, 0},
};

void ResetImportTable()
{
    for (uint32_t i = 0; i < ImportRowCount; i++) ImportTable[i].Pointer = 0;
}

// The search stops at the end mark, so asking for ServiceEnd itself gives 0.
static void* ServicePointer(uint32_t id)
{
    for (uint32_t i = 0; i < ImportRowCount && ImportTable[i].Id != ServiceEnd; i++) {
        if (ImportTable[i].Id == id) return ImportTable[i].Pointer;
    }
    return 0;
}

// The host function at place; 0 when its table or the entry is absent.
static void* GenerationEntry(const EntryPlace& place)
{
    void* const* table = static_cast<void* const*>(ServicePointer(place.TableId));
    // The index isn't checked against the table's size: {ServiceSaveTable, 14} reads the fifteenth
    // pointer, whatever is there.
    return table != 0 ? table[place.Index] : 0;
}

typedef void(VH_STDCALL* TickRegistrationFn)(uint32_t kind, TickHandler handler);
typedef void(VH_STDCALL* SaveFlightFn)(const char* title, const char* description);

static bool CallTickRegistration(const EntryPlace& place, TickHandler handler)
{
    TickRegistrationFn call = reinterpret_cast<TickRegistrationFn>(GenerationEntry(place));
    if (call == 0) return false;
    call(TickRegistrationKind, handler);
    // True means only that the call was made; the host function returns nothing.
    return true;
}

bool RegisterTick(TickHandler handler)
{
    return CallTickRegistration(CurrentGeneration().RegisterTick, handler);
}

bool UnregisterTick(TickHandler handler)
{
    return CallTickRegistration(CurrentGeneration().UnregisterTick, handler);
}

bool SaveFlightPresent()
{
    return GenerationEntry(CurrentGeneration().SaveFlight) != 0;
}

bool SaveFlight(const char* title, const char* description)
{
    SaveFlightFn call =
        reinterpret_cast<SaveFlightFn>(GenerationEntry(CurrentGeneration().SaveFlight));
    if (call == 0) return false;
    call(title, description);
    return true;
}

const unsigned char* HostStateBlock()
{
    // This row's pointer is the block itself, so no entry is indexed.
    return static_cast<const unsigned char*>(ServicePointer(ServiceStateBlock));
}
