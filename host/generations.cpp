#include "host/generations.h"

#include "host/host_layout.h"

// One row a generation, in the order of HostGeneration.
// clang-format off
const GenerationRow Generations[] = {
    // Gen98
    {" 98", 0,
     {ServiceTickTable, 6}, {ServiceTickTable, 7}, {ServiceSaveTable98, 16},
     FolderUnderRoot, "PILOTS\\",
     {".STN", 0},
     true, StateOnGroundWord98},
    // Gen2000
    {" 2000", 0,
     {ServiceTickTable, 6}, {ServiceTickTable, 7}, {ServiceSaveTable, 19},
     FolderUnderRoot, "PILOTS\\",
     {".FLT", ".WX", ".PSS", ".FMC", ".ABL", ".RCD", 0},
     true, StateOnGroundWord},
    // Gen2002: Linkage keeps the interface version the module is built with.
    {" 2002", InterfaceVersionBuilt,
     {ServiceTickTable, 6}, {ServiceTickTable, 7}, {ServiceSaveTable, 14},
     FolderUnderRoot, "FLIGHTS\\MYFLTS\\",
     {".FLT", ".WX", ".PSS", ".FMC", ".ABL", ".RCD", 0},
     false, StateOnGroundWord},
    // Gen2004: the host whose title holds none of the tokens.
    {0, 0x0900,
     {ServiceTickTable2004, 270}, {ServiceTickTable2004, 271}, {ServiceSaveTable, 12},
     FolderInDocuments, 0,
     {".FLT", ".WX", ".PSS", ".FMC", ".ABL", ".RCD", 0},
     false, StateOnGroundWord},
};
// clang-format on

static_assert(sizeof Generations / sizeof Generations[0] == GenerationCount,
              "one row for every generation");

// " 2000" first: a 2000 title may name 98 as well.
const HostGeneration TitleOrder[] = {Gen2000, Gen98, Gen2002, Gen2004};

static_assert(sizeof TitleOrder / sizeof TitleOrder[0] == GenerationCount,
              "every generation in the order of the title tokens");
