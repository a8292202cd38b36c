#include "sound/channel_writes.h"

#include "machine/ssg.h"
#include "sound/ssg_registers.h"

namespace {

constexpr uint8_t kToneOffBit = 0x01, kNoiseOffBit = 0x08;  // mixer bits of channel A

// One noise generator: the first channel that wants it, B before A and C
// (the tyres and the wall before the engine's rumble), sets its period.
uint8_t shared_noise(const ChannelSet& ch) {
    for (const ChannelSound* s : {&ch[1], &ch[0], &ch[2]})
        if (s->sounds() && s->noise) return s->noise;
    return 0;
}

// Channel C's period and level; gives its mixer bits.
template <int C>
uint8_t write_channel(ChannelSound s, uint8_t noise_period) {
    const bool tone = s.period != 0 && s.level != 0;
    const bool noise = s.noise != 0 && s.noise == noise_period && s.level != 0;
    if (tone) {
        ssg_set(uint8_t(2 * C), uint8_t(s.period & 0xFF));
        ssg_set(uint8_t(2 * C + 1), uint8_t(s.period >> 8));
    }
    ssg_set(uint8_t(pc98::Ssg::kLevelA + C), (tone || noise) ? s.level : 0);
    return uint8_t((tone ? 0 : kToneOffBit << C) | (noise ? 0 : kNoiseOffBit << C));
}

}  // namespace

void write_channels(const ChannelSet& ch) {
    const ChannelSound a = ch[0], b = ch[1], c = ch[2];
    const uint8_t noise_period = shared_noise(ch);
    uint8_t mixer = write_channel<0>(a, noise_period);
    mixer |= write_channel<1>(b, noise_period);
    mixer |= write_channel<2>(c, noise_period);
    if (noise_period) ssg_set(pc98::Ssg::kNoisePeriod, noise_period);
    ssg_set_mixer(mixer);
}

void write_channels_one_by_one(const ChannelSet& ch) {
    const uint8_t noise_period = shared_noise(ch);
    uint8_t mixer = 0;
    for (int c = 0; c < SOUND_CHANNELS; ++c) {
        const ChannelSound s = ch[size_t(c)];
        const bool tone = s.period != 0 && s.level != 0;
        const bool noise = s.noise != 0 && s.noise == noise_period && s.level != 0;
        if (tone) {
            ssg_set(uint8_t(2 * c), uint8_t(s.period & 0xFF));
            ssg_set(uint8_t(2 * c + 1), uint8_t(s.period >> 8));
        }
        if (!tone) mixer |= uint8_t(kToneOffBit << c);
        if (!noise) mixer |= uint8_t(kNoiseOffBit << c);
        ssg_set(uint8_t(pc98::Ssg::kLevelA + c), (tone || noise) ? s.level : 0);
    }
    if (noise_period) ssg_set(pc98::Ssg::kNoisePeriod, noise_period);
    ssg_set_mixer(mixer);
}
