#include <algorithm>
#include <array>

#include "sound/channel_sound.h"
#include "sound/channel_writes.h"
#include "sound/engine_voice.h"
#include "sound/sound.h"
#include "sound/sound_data.h"
#include "sound/sound_reset.h"
#include "sound/ssg_registers.h"

namespace {

constexpr int kChannels = SOUND_CHANNELS;
constexpr int kEngineChannel = 0, kTyreChannel = 1, kSecondChannel = 2;
constexpr uint8_t kMaxLevel = 15;
// A channel left silent falls by kReleaseStep levels a frame (12 dB) down
// to level 1, then to 0: from 15 in SOUND_RELEASE_FRAMES frames, the last
// step from 0.8 % of a channel's full swing.
constexpr uint8_t kReleaseStep = 4;
static_assert((kMaxLevel - 1 + kReleaseStep - 1) / kReleaseStep + 1 == SOUND_RELEASE_FRAMES);

struct Engines {
    bool on = false;
    EngineSound near, far;
    bool has_far = false;
    EngineVoice near_voice, far_voice;
};

struct EffectPlay {
    const Effect* effect = nullptr;
    uint8_t step = 0;
    uint8_t frame = 0;  // within the step
    uint8_t level = 0;
    int16_t period = 0;
    uint8_t quieter = 0;  // levels off every step (a slow wall hit)
};

struct VoicePlay {
    const uint8_t* pos = nullptr;
    uint8_t note = SEQ_REST;
    uint16_t period = 0;  // the note's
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
    Engines engines;
    std::array<EffectPlay, kChannels> effect{};
    TunePlay tune;
    ChannelWriter writer;  // and what each channel sounded last frame
};
Driver driver;

uint8_t fade(uint8_t level, uint8_t every, uint16_t frame, uint8_t floor = 0) {
    if (every == 0 || frame == 0 || frame % every != 0 || level <= floor) return level;
    return uint8_t(level - 1);
}

// The wall hit's levels come down for a slow hit: none off at top speed,
// six standing, by the square root of the speed so that a middling hit
// still thumps.
uint8_t wall_quieter(int16_t strength) {
    constexpr int kSoftest = 6;
    int s = std::clamp<int>(strength, 0, SOUND_TOP_SPEED);
    int root = 0;
    while ((root + 1) * (root + 1) * SOUND_TOP_SPEED <= s * 64) ++root;  // sqrt(64 s / top), 0-8
    return uint8_t(kSoftest - kSoftest * root / 8);
}

void begin_step(EffectPlay& p) {
    const EffectStep& s = p.effect->step[p.step];
    p.frame = 0;
    p.level = uint8_t(s.level > p.quieter ? s.level - p.quieter : 0);
    p.period = s.note ? int16_t(note_period(s.note)) : 0;
}

// The effect's sound this frame, then on by a frame; false once it is over.
bool effect_frame(EffectPlay& p, ChannelSound& out) {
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
    v.period = v.note != SEQ_REST ? note_period(v.note) : 0;
    v.frames_left = uint16_t(v.pos[1] * frames_per_tick);
    v.frame = 0;
    v.level = voice.level;
    v.pos += 2;
}

// A voice's sound this frame; the last frame of each note dips by the
// voice's dip, so that repeated notes are heard apart.
ChannelSound voice_frame(VoicePlay& v, const Voice& voice, uint8_t frames_per_tick) {
    ChannelSound out;
    if (v.note != SEQ_REST) {
        out.period = v.period;
        out.level = v.frames_left > 1 ? v.level : uint8_t(v.level > voice.dip ? v.level - voice.dip : 0);
    }
    ++v.frame;
    v.level = fade(v.level, voice.fade, v.frame, voice.floor);
    if (--v.frames_left == 0) voice_next(v, voice, frames_per_tick);
    return out;
}

// A channel with nothing to sound goes on with what it sounded, quieter,
// until it is silent.
ChannelSound released(const ChannelSound& was) {
    if (!was.sounds()) return {};
    ChannelSound out = was;
    out.level = was.level > kReleaseStep + 1 ? uint8_t(was.level - kReleaseStep) : was.level > 1 ? 1 : 0;
    return out;
}

void engines_frame(Engines& e, ChannelSet& ch) {
    const ChannelSound near = engine_note(e.near_voice, e.near);
    ch[kEngineChannel] = near;
    if (e.near.sliding) ch[kTyreChannel] = tyre_hiss(e.near_voice, e.near.distance);
    ch[kSecondChannel] = e.has_far ? engine_note(e.far_voice, e.far) : engine_second_voice(near);
}

void stop_all() {
    const bool board = driver.board;
    const ChannelWriter writer = driver.writer;
    driver = Driver{};
    driver.board = board;
    driver.writer = writer;
}

}  // namespace

void sound_reset() {
    driver = Driver{};
    ssg_forget();
}

void sound_init() {
    driver = Driver{};
    driver.board = ssg_board_answers();
    ssg_forget();
    if (driver.board) driver.writer.write({});
}

void sound_engines(const EngineSound& near, const EngineSound* far) {
    Engines& e = driver.engines;
    e.on = true;
    e.near = near;
    e.has_far = far != nullptr;
    if (far) e.far = *far;
}

void sound_engine_off() { driver.engines.on = false; }

void sound_effect(SoundEffect effect, int16_t strength) {
    if (effect >= EFFECT_COUNT) return;
    const Effect& e = EFFECT_TABLE[effect];
    EffectPlay& p = driver.effect[e.channel];
    if (p.effect && p.effect->priority > e.priority) return;
    p = EffectPlay{};
    p.effect = &e;
    if (effect == EFFECT_WALL) p.quieter = wall_quieter(strength);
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
    ChannelSet ch{};
    TunePlay& t = driver.tune;
    if (t.tune)
        for (int c = 0; c < kChannels; ++c)
            ch[size_t(c)] = voice_frame(t.voice[size_t(c)], t.tune->voice[c], t.tune->frames_per_tick);
    if (driver.engines.on) engines_frame(driver.engines, ch);
    for (int c = 0; c < kChannels; ++c) {
        ChannelSound s;
        if (effect_frame(driver.effect[size_t(c)], s)) ch[size_t(c)] = s;
        if (!ch[size_t(c)].sounds()) ch[size_t(c)] = released(driver.writer.last()[size_t(c)]);
    }
    driver.writer.write(ch);
}
