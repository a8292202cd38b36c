#pragma once

namespace pc98 {

class Machine;

// Placeholder until the device is built.
class TextGdc {
public:
    explicit TextGdc(Machine&) {}
};

}  // namespace pc98
