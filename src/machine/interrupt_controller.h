#pragma once

namespace pc98 {

class Machine;

// Placeholder until the device is built.
class InterruptController {
public:
    explicit InterruptController(Machine&) {}
};

}  // namespace pc98
