#pragma once

namespace pc98 {

class Machine;

// Placeholder until the device is built.
class CharacterGenerator {
public:
    explicit CharacterGenerator(Machine&) {}
};

}  // namespace pc98
