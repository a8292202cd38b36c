#pragma once

namespace pc98 {

class Machine;

// Placeholder until the device is built.
class GraphicGdc {
public:
    explicit GraphicGdc(Machine&) {}
};

}  // namespace pc98
