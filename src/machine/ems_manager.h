#pragma once

namespace pc98 {

class Machine;

// Placeholder until the device is built.
class EmsManager {
public:
    explicit EmsManager(Machine&) {}
};

}  // namespace pc98
