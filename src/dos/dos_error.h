#pragma once
#include <cstdint>

#include "machine/regs.h"

namespace pc98 {

// DOS error codes, returned in AX with carry set.
struct DosError {
    enum Code : uint16_t {
        kInvalidFunction = 1,
        kFileNotFound = 2,
        kPathNotFound = 3,
        kTooManyOpenFiles = 4,
        kAccessDenied = 5,
        kInvalidHandle = 6,
        kArenaDestroyed = 7,
        kInsufficientMemory = 8,
        kInvalidBlock = 9,
        kInvalidAccess = 12,
        kFileExists = 80,  // create-new (5Bh) on a name that is taken
    };
};

// Ends a DOS call with an error: carry set, the code in AX.
inline void fail_call(Regs& r, uint16_t code) {
    r.carry = true;
    r.ax = code;
}

}  // namespace pc98
