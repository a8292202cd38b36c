#include <algorithm>
#include <array>

#include "machine/ssg.h"
#include "sound/sound.h"
#include "sound/sound_data.h"
#include "sound/sound_reset.h"
#include "sound/ssg_registers.h"

namespace {

constexpr int kChannels = 3;
constexpr uint8_t kMaxLevel = 15;
constexpr uint8_t kToneOffBit = 0x01, kNoiseOffBit = 0x08;  // mixer bits of channel A

// What one channel sounds this frame.
struct Sound {
    uint16_t period = 0;  // tone period, 0 = no tone
    uint8_t noise = 0;    // noise period, 0 = no noise
    uint8_t level = 0;
};

// The engine: a tone from 55 Hz standing to 220 Hz at top speed (the pitch
// of the revs in top gear), 6% higher on the throttle, with a slight
// two-frame warble for the roughness of a motor.
constexpr uint32_t kIdleHz = 55, kTopHz = 220;
constexpr uint8_t kEngineLevel = 8, kEngineThrottleLevel = 10;
struct Engine {
    bool on = false;
    int16_t speed = 0;
    bool throttle = false;
    uint8_t frame = 0;
};

// Tyres: high noise with a level that wavers between two values.
constexpr uint8_t kTyreNoise = 3;
constexpr uint8_t kTyreLevels[] = {9, 7, 8, 6};
struct Tyres {
    bool on = false;
    uint8_t frame = 0;
};

struct EffectPlay {
    const Effect* effect = nullptr;
    uint8_t step = 0;
    uint8_t frame = 0;  // within the step
    uint8_t level = 0;
    int16_t period = 0;
    uint8_t strength = 0;  // the wall hit's level at its start
};

struct VoicePlay {
    const uint8_t* pos = nullptr;
    uint8_t note = SEQ_REST;
    uint16_t frames_left = 0;
    uint16_t frame = 0;  // within the note
    uint8_t level = 0;
};

struct TunePlay {
    const Tune* tune = nullptr;
    std::array<VoicePlay, kChannels> voice{};
};

struct Driver {
    bool board = false;  // the FM board answered at sound_init
    Engine engine;
    Tyres tyres;
    std::array<EffectPlay, kChannels> effect{};
    TunePlay tune;
};
Driver driver;

uint8_t fade(uint8_t level, uint8_t every, uint16_t frame, uint8_t floor = 0) {
    if (every == 0 || frame == 0 || frame % every != 0 || level <= floor) return level;
    return uint8_t(level - 1);
}

// The wall hit starts louder the faster the car: level 6 standing, 15 at top speed.
uint8_t wall_level(int16_t strength) {
    const int32_t s = std::clamp<int32_t>(strength, 0, SOUND_TOP_SPEED);
    return uint8_t(6 + (kMaxLevel - 6) * s / SOUND_TOP_SPEED);
}

void begin_step(EffectPlay& p) {
    const EffectStep& s = p.effect->step[p.step];
    p.frame = 0;
    p.level = p.strength ? p.strength : s.level;
    p.period = s.note ? int16_t(note_period(s.note)) : 0;
}

// The effect's sound this frame, then on by a frame; false once it is over.
bool effect_frame(EffectPlay& p, Sound& out) {
    if (!p.effect) return false;
    const EffectStep& s = p.effect->step[p.step];
    out.period = uint16_t(p.period > 0 ? p.period : 0);
    out.noise = s.noise;
    out.level = p.level;
    ++p.frame;
    p.level = fade(p.level, s.fade, p.frame);
    if (s.note) p.period = int16_t(p.period + s.bend);
    if (p.frame >= s.frames) {
        if (++p.step >= p.effect->steps)
            p.effect = nullptr;
        else
            begin_step(p);
    }
    return true;
}

void voice_next(VoicePlay& v, const Voice& voice, uint8_t frames_per_tick) {
    if (v.pos[0] == SEQ_LOOP) v.pos = voice.seq;
    v.note = v.pos[0];
    v.frames_left = uint16_t(v.pos[1] * frames_per_tick);
    v.frame = 0;
    v.level = voice.level;
    v.pos += 2;
}

// A voice's sound this frame; the last frame of each note is left silent
// so that repeated notes are heard apart.
Sound voice_frame(VoicePlay& v, const Voice& voice, uint8_t frames_per_tick) {
    Sound out;
    if (v.note != SEQ_REST && v.frames_left > 1) {
        out.period = note_period(v.note);
        out.level = v.level;
    }
    ++v.frame;
    v.level = fade(v.level, voice.fade, v.frame, voice.floor);
    if (--v.frames_left == 0) voice_next(v, voice, frames_per_tick);
    return out;
}

Sound engine_sound(Engine& e) {
    const int32_t s = std::min<int32_t>(e.speed < 0 ? -e.speed : e.speed, SOUND_TOP_SPEED);
    // Hz * 63 = 55 * 63 + 165 * speed; TP = master clock / (64 Hz).
    uint32_t hz63 = kIdleHz * SOUND_TOP_SPEED + (kTopHz - kIdleHz) * uint32_t(s);
    if (e.throttle) hz63 = hz63 * 106 / 100;
    uint32_t tp = pc98::Ssg::kMasterClock / 64 * SOUND_TOP_SPEED / hz63;
    if (e.frame & 2) tp += tp / 48;
    ++e.frame;
    Sound out;
    out.period = uint16_t(tp > 0x0FFF ? 0x0FFF : tp);
    out.level = e.throttle ? kEngineThrottleLevel : kEngineLevel;
    return out;
}

void write_channels(const std::array<Sound, kChannels>& ch) {
    uint8_t mixer = 0;
    for (int c = 0; c < kChannels; ++c) {
        const Sound& s = ch[size_t(c)];
        const bool tone = s.period != 0 && s.level != 0, noise = s.noise != 0 && s.level != 0;
        if (tone) {
            ssg_set(uint8_t(2 * c), uint8_t(s.period & 0xFF));
            ssg_set(uint8_t(2 * c + 1), uint8_t(s.period >> 8));
        }
        if (noise) ssg_set(pc98::Ssg::kNoisePeriod, s.noise);
        if (!tone) mixer |= uint8_t(kToneOffBit << c);
        if (!noise) mixer |= uint8_t(kNoiseOffBit << c);
        ssg_set(uint8_t(pc98::Ssg::kLevelA + c), (tone || noise) ? s.level : 0);
    }
    ssg_set_mixer(mixer);
}

void stop_all() {
    const bool board = driver.board;
    driver = Driver{};
    driver.board = board;
    if (board) write_channels({});
}

}  // namespace

void sound_reset() {
    driver = Driver{};
    ssg_forget();
}

void sound_init() {
    driver.board = ssg_board_answers();
    ssg_forget();
    stop_all();
}

void sound_engine(int16_t speed, bool throttle) {
    driver.engine.on = true;
    driver.engine.speed = speed;
    driver.engine.throttle = throttle;
}

void sound_engine_off() { driver.engine.on = false; }

void sound_tyres(bool on) { driver.tyres.on = on; }

void sound_effect(SoundEffect effect, int16_t strength) {
    if (effect >= EFFECT_COUNT) return;
    const Effect& e = EFFECT_TABLE[effect];
    EffectPlay& p = driver.effect[e.channel];
    p = EffectPlay{};
    p.effect = &e;
    if (effect == EFFECT_WALL) p.strength = wall_level(strength);
    begin_step(p);
}

void sound_tune_start(SoundTune tune) {
    if (tune >= TUNE_COUNT || driver.tune.tune == &TUNE_TABLE[tune]) return;
    TunePlay& t = driver.tune;
    t.tune = &TUNE_TABLE[tune];
    for (int c = 0; c < kChannels; ++c) {
        VoicePlay& v = t.voice[size_t(c)];
        v.pos = t.tune->voice[c].seq;
        voice_next(v, t.tune->voice[c], t.tune->frames_per_tick);
    }
}

void sound_tune_stop() { driver.tune.tune = nullptr; }

void sound_silence() { stop_all(); }

void sound_frame() {
    if (!driver.board) return;
    std::array<Sound, kChannels> ch{};
    TunePlay& t = driver.tune;
    if (t.tune)
        for (int c = 0; c < kChannels; ++c)
            ch[size_t(c)] = voice_frame(t.voice[size_t(c)], t.tune->voice[c], t.tune->frames_per_tick);
    if (driver.engine.on) ch[0] = engine_sound(driver.engine);
    if (driver.tyres.on) {
        ch[1] = Sound{0, kTyreNoise, kTyreLevels[driver.tyres.frame++ % sizeof kTyreLevels]};
    }
    for (int c = 0; c < kChannels; ++c) {
        Sound s;
        if (effect_frame(driver.effect[size_t(c)], s)) ch[size_t(c)] = s;
    }
    write_channels(ch);
}
