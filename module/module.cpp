#include "module/module.h"

#include "host/detection.h"
#include "host/host_services.h"
#include "saving/fixed_name_save.h"
#include "saving/rotating_save.h"
#include "saving/save_gate.h"
#include "saving/scheduler.h"
#include "settings/settings.h"
#include "text/text.h"

LinkageRecord Linkage = {
    LinkageIdent, InitModule, DeinitModule, 0, 0, InterfaceVersionBuilt, 0,
};

void ResetModule()
{
    ResetModuleState();
    Linkage.InterfaceVersion = InterfaceVersionBuilt;
    ResetImportTable();
    ResetSettings();
    ResetSaveGate();
    ResetRotatingSave();
    ResetFixedNameSave();
    ResetScheduler();
}

// Detection and the interface version are settled before the host reads
// Linkage, inside the loader's notification.
extern "C" int VH_STDCALL DllMain(OsModule instance, uint32_t reason, void* reserved)
{
    (void)reserved;
    Module.Instance = instance;
    if (reason == LoaderProcessAttach) {
        DetectHost();
        Linkage.InterfaceVersion = CurrentGeneration().InterfaceVersion;
    }
    return 1;
}

static void LoadShellFolderLib()
{
    uint32_t previous = OsSetErrorMode(QuietErrorMode);
    Module.ShellFolderLib = OsLoadLibrary(VH_SHELL_FOLDER_LIB);
    if (Module.ShellFolderLib == 0 && RootKnown()) {
        char path[RootFilePathSize];
        TextCopy(path, RootFilePathSize, Module.RootDir);
        TextAppend(path, RootFilePathSize, VH_SHELL_FOLDER_LIB);
        Module.ShellFolderLib = OsLoadLibrary(path);
    }
    OsSetErrorMode(previous);
    if (Module.ShellFolderLib != 0) {
        Module.GetFolderPath = reinterpret_cast<GetFolderPathFn>(
            OsGetProcAddress(Module.ShellFolderLib, "SHGetFolderPathA"));
    }
}

void VH_STDCALL InitModule()
{
    SettleRoot();
    LoadSettings(Module.ConfigPath);
    // New settings: the schedules are worked out afresh on the next tick,
    // not when the old settings would have had them due.
    ForgetNextCheck();
    ClearRunMark();
    // A second start must not load the library twice and lose a handle.
    if (Module.ShellFolderLib == 0) LoadShellFolderLib();
    if (!Module.TickRegistered && RegisterTick(OnTick)) Module.TickRegistered = true;
}

void VH_STDCALL DeinitModule()
{
    ClearRunMark();
    if (Module.TickRegistered) {
        UnregisterTick(OnTick);
        Module.TickRegistered = false;
    }
    if (Module.ShellFolderLib != 0) {
        OsFreeLibrary(Module.ShellFolderLib);
        Module.ShellFolderLib = 0;
        Module.GetFolderPath = 0;
    }
}
