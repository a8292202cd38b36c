#pragma once

namespace pc98 {

class Machine;

// Placeholder until the device is built.
class AnalogPalette {
public:
    explicit AnalogPalette(Machine&) {}
};

}  // namespace pc98
