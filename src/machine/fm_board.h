#pragma once

namespace pc98 {

class Machine;

// Placeholder until the device is built.
class FmBoard {
public:
    explicit FmBoard(Machine&) {}
};

}  // namespace pc98
