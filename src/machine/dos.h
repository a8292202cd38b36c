#pragma once

namespace pc98 {

class Machine;

// Placeholder until the device is built.
class Dos {
public:
    explicit Dos(Machine&) {}
};

}  // namespace pc98
