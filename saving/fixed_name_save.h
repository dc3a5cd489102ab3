// The fixed-name save: the flight saved under the pilot's own title, the
// "AlsoSave" setting, made safe as a file name. It passes no gate and deletes
// nothing; the scheduler says when.
#pragma once

#include "host/host_services.h"

// Passed to the host with every fixed-name save.
extern char FixedNameDescription[DescriptionSize];

// Asks the host to save the flight under Settings.FixedName. Call only
// when the name is set.
void FixedNameSave();

// Puts the title and the description back as at library load.
void ResetFixedNameSave();
