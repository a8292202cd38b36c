#pragma once
// What one of the SSG's channels sounds for a frame.
#include <cstdint>

struct ChannelSound {
    uint16_t period = 0;  // tone period, 0 = no tone
    uint8_t noise = 0;    // noise period, 0 = no noise
    uint8_t level = 0;    // 0-15

    bool sounds() const { return level != 0 && (period != 0 || noise != 0); }
};
