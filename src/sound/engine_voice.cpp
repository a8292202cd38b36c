#include "sound/engine_voice.h"

#include <algorithm>

#include "machine/ssg.h"

namespace {

// The pitch of the revs: 55 Hz standing to 220 Hz at top speed, in Hz x 63.
constexpr uint32_t kIdleHz = 55, kTopHz = 220;
// The load on the pitch, in 1/256: the throttle a little higher, the brake
// a little lower, a slide's wheelspin higher still.
constexpr uint32_t kThrottlePitch = 272, kCoastPitch = 256, kBrakePitch = 248, kSlidePitch = 20;
// Grass shakes the pitch up and down frame by frame, in 1/256.
constexpr uint32_t kGrassShake = 8;
// The warble of a motor: every other pair of frames a little lower, in 1/512.
constexpr int kWarble = 3;
// The wander takes a step every kWanderFrames frames, up to kWanderMost.
constexpr uint16_t kWanderFrames = 6;
constexpr int kWanderMost = 8;
// Near the camera a sound is at its full level; past that it loses a level
// (3 dB) every kPixelsPerLevel.
constexpr uint16_t kNearPixels = 48, kPixelsPerLevel = 40;
// The noise period the engine mixes in on grass: a low rumble.
constexpr uint8_t kGrassNoise = 28;
// Levels: pulling, rolling, braking (with a flutter every other pair of
// frames), standing (a slow lope every fourth pair).
constexpr uint8_t kThrottleLevel = 11, kCoastLevel = 9, kBrakeLevel = 8, kBrakeFlutter = 2;
constexpr uint8_t kIdleLevel = 8, kIdleLope = 1;
constexpr uint8_t kGrassLevels = 1;
// The second voice: sharp by 1/100, three levels down.
constexpr uint32_t kSecondSharp = 100;
constexpr uint8_t kSecondLevels = 3;
// Tyres: high noise with a level that wavers.
constexpr uint8_t kTyreNoise = 3;
constexpr uint8_t kTyreLevels[] = {10, 8, 9, 7};

uint32_t load_pitch(const EngineSound& car) {
    uint32_t p = car.load == LOAD_THROTTLE ? kThrottlePitch : car.load == LOAD_BRAKE ? kBrakePitch : kCoastPitch;
    if (car.sliding) p += kSlidePitch;
    return p;
}

uint8_t load_level(const EngineSound& car, int32_t speed, uint16_t frame) {
    if (speed == 0) return uint8_t(kIdleLevel - ((frame & 8) ? kIdleLope : 0));
    switch (car.load) {
    case LOAD_THROTTLE: return kThrottleLevel;
    case LOAD_BRAKE: return uint8_t(kBrakeLevel - ((frame & 2) ? kBrakeFlutter : 0));
    default: return kCoastLevel;
    }
}

// The wander's next step: a 16-bit Galois shift register picks up or down.
void wander_step(EngineVoice& v) {
    const bool up = v.seed & 1;
    v.seed = uint16_t((v.seed >> 1) ^ (up ? 0xB400u : 0u));
    const int next = v.wander + (up ? 1 : -1);
    v.wander = int8_t(std::clamp(next, -kWanderMost, kWanderMost));
}

// Levels a sound loses at `distance` pixels from the camera.
uint8_t distance_levels(uint16_t distance) {
    if (distance <= kNearPixels) return 0;
    const uint32_t far = uint32_t(distance - kNearPixels) + kPixelsPerLevel - 1;
    return uint8_t(std::min<uint32_t>(far / kPixelsPerLevel, 15));
}

}  // namespace

ChannelSound engine_note(EngineVoice& v, const EngineSound& car) {
    const int32_t speed = std::min<int32_t>(car.speed < 0 ? -car.speed : car.speed, SOUND_TOP_SPEED);
    if (v.frame % kWanderFrames == 0) wander_step(v);
    uint64_t hz = uint64_t(kIdleHz * SOUND_TOP_SPEED + (kTopHz - kIdleHz) * uint32_t(speed)) * load_pitch(car);
    if (car.grass) hz = hz * (256 + ((v.frame & 1) ? kGrassShake : 0)) / 256;
    const int shade = v.wander - ((v.frame & 2) ? kWarble : 0);
    hz = hz * uint64_t(512 + shade) / 512;
    // TP = master clock / (64 Hz), the Hz above scaled by 63 x 256.
    const uint64_t tp = uint64_t(pc98::Ssg::kMasterClock / 64) * SOUND_TOP_SPEED * 256 / hz;
    ChannelSound out;
    out.period = uint16_t(std::clamp<uint64_t>(tp, 1, 0x0FFF));
    int level = load_level(car, speed, v.frame) - distance_levels(car.distance);
    if (car.grass) {
        out.noise = kGrassNoise;
        level -= kGrassLevels;
    }
    out.level = uint8_t(std::max(level, 0));
    ++v.frame;
    return out;
}

ChannelSound engine_second_voice(const ChannelSound& first) {
    ChannelSound out;
    out.period = uint16_t(std::max<uint32_t>(first.period * kSecondSharp / (kSecondSharp + 1), 1));
    out.level = uint8_t(first.level > kSecondLevels ? first.level - kSecondLevels : 0);
    return out;
}

ChannelSound tyre_hiss(const EngineVoice& v, uint16_t distance) {
    ChannelSound out;
    out.noise = kTyreNoise;
    const int level = kTyreLevels[v.frame % sizeof kTyreLevels] - distance_levels(distance);
    out.level = uint8_t(std::max(level, 0));
    return out;
}
