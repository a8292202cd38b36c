#pragma once
// An engine's note: a car's speed, load, ground and slide and its distance
// from the camera, as one channel's sound, frame by frame.
#include <cstdint>

#include "sound/channel_sound.h"
#include "sound/sound.h"

// What an engine keeps from frame to frame: the frame count of its warble
// and its slow wander about the pitch the speed gives, so that even at a
// steady top speed it is no static note.
struct EngineVoice {
    uint16_t frame = 0;
    uint16_t seed = 1;  // the wander's walk, a 16-bit shift register
    int8_t wander = 0;  // in 1/512 of the pitch, a few per cent either way at most
};

// The engine's sound this frame; steps the voice on by a frame.
ChannelSound engine_note(EngineVoice& voice, const EngineSound& car);
// The same engine's second voice: a little sharp and 9 dB under it, so the
// two beat slowly against each other.
ChannelSound engine_second_voice(const ChannelSound& first);
// The tyres of a sliding car at its distance: a hiss that wavers.
ChannelSound tyre_hiss(const EngineVoice& voice, uint16_t distance);
