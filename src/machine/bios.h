#pragma once

namespace pc98 {

class Machine;

// Placeholder until the device is built.
class Bios {
public:
    explicit Bios(Machine&) {}
};

}  // namespace pc98
