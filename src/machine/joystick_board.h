#pragma once

namespace pc98 {

class Machine;

// Placeholder until the device is built.
class JoystickBoard {
public:
    explicit JoystickBoard(Machine&) {}
};

}  // namespace pc98
