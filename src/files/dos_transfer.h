#pragma once
// The program's transfer area: the 128 bytes at PSP:0080h (the default disk
// transfer area, free once the command line has been read). Paths and
// records that DOS or the EMS manager take by address are put here.
#include <cstdint>
#include <cstring>

#include "machine/bus.h"

constexpr uint16_t TRANSFER_OFFSET = 0x80;
constexpr uint16_t TRANSFER_SIZE = 128;

FarPtr transfer_area();

// Puts a zero-terminated path into the transfer area. False (nothing
// written) when it has more than 127 characters.
bool transfer_put_path(const char* path, FarPtr& where);
