// The host's side of the module interface, as the host lays it out: the
// service identifiers of ImportTable and the words of its state block.
#pragma once

#include <stdint.h>

// Service identifiers, in the order the rows stand in ImportTable.
enum ServiceId : uint32_t {
    ServiceTickTable2004 = 0x01,  // function table: tick registration, 2004
    ServiceStateBlock = 0x02,     // the host's state block itself
    ServiceSaveTable98 = 0x03,    // function table: flight save, 98
    ServiceUnused = 0x0F,         // requested as the host expects, never used
    ServiceSaveTable = 0x2C,      // function table: flight save, 2000 to 2004
    ServiceTickTable = 0x04,      // function table: tick registration, 98 to 2002
    ServiceEnd = 0,               // end mark
};

// State block layout: byte offsets of the words the module reads.
enum StateOffset : uint32_t {
    StateHoldWord = 0x268,        // 16 bits: non-zero forbids a rotating save
    StateReadyWord = 0x11D4,      // 32 bits, where the generation has it: zero forbids it
    StateOnGroundWord98 = 0x366,  // 16 bits, 98
    StateOnGroundWord = 0x34E,    // 16 bits, 2000 to 2004
    StatePositionBlock = 0x560,   // 16 bytes
    StatePositionSize = 16,
};
