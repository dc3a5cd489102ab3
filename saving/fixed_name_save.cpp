#include "saving/fixed_name_save.h"

#include "saving/flight_folder.h"
#include "settings/settings.h"
#include "text/text.h"

#define VH_FIXED_NAME_DESCRIPTION \
    "This was saved automatically by Varnholt through the AlsoSave cfg file option"

// Filled before each ask, not at load: the text is in the code once, and the
// buffer takes no room in the DLL's file.
char FixedNameDescription[DescriptionSize];

// The title as the host is given it. Module-wide, because a host may read the
// title after its save call has returned; it stays as it is until the next
// fixed-name save.
static char FixedNameTitle[FileTitleSize];

void ResetFixedNameSave()
{
    FixedNameTitle[0] = 0;
    // The host is given a writable buffer and may have written into it.
    TextCopy(FixedNameDescription, DescriptionSize, VH_FIXED_NAME_DESCRIPTION);
}

// The host makes the title into a path of its flight folder: it is asked
// only for a title that fits there, which every name that is set gives.
void FixedNameSave()
{
    if (!MakeFileTitle(FixedNameTitle, FileTitleSize, Settings.FixedName)) return;
    // The host is given a writable buffer and may have written into it.
    TextCopy(FixedNameDescription, DescriptionSize, VH_FIXED_NAME_DESCRIPTION);
    SaveFlight(FixedNameTitle, FixedNameDescription);
}
