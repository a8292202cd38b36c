#pragma once

namespace pc98 {

class Machine;

// Placeholder until the device is built.
class ModeFlipFlops {
public:
    explicit ModeFlipFlops(Machine&) {}
};

}  // namespace pc98
