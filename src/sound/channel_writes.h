#pragma once
// The three channels' sounds for a frame as the SSG's registers.
#include <array>
#include <cstring>

#include "sound/channel_sound.h"

constexpr int SOUND_CHANNELS = 3;
using ChannelSet = std::array<ChannelSound, SOUND_CHANNELS>;
static_assert(sizeof(ChannelSet) == SOUND_CHANNELS * 4, "no padding: sets compare as bytes");

// Sets each register the channels need (A's period and level, then B's,
// then C's, the noise period, the mixer); a register is written only when
// its value changes.
void write_channels(const ChannelSet& ch);
// The same channel by channel in a loop: write_channels' reference.
void write_channels_one_by_one(const ChannelSet& ch);

// write_channels, passed over whole for the channels it wrote last: every
// register they need already holds its value, so none would be written.
// Only this writer may set the sound registers between its writes.
class ChannelWriter {
public:
    void write(const ChannelSet& ch) {
        if (current_ && std::memcmp(&ch, &last_, sizeof ch) == 0) return;
        write_channels(ch);
        last_ = ch;
        current_ = true;
    }
    // The registers were forgotten: the next write goes through whole.
    void forget() { current_ = false; }
    // The channels as last written ({} before the first write).
    const ChannelSet& last() const { return last_; }

private:
    ChannelSet last_{};
    bool current_ = false;
};
