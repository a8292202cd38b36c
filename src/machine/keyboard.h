#pragma once

namespace pc98 {

class Machine;

// Placeholder until the device is built.
class Keyboard {
public:
    explicit Keyboard(Machine&) {}
};

}  // namespace pc98
