#include "host/common/audio_pacer.h"

#include <algorithm>

namespace {
constexpr int64_t kOne = AudioPacer::kOne;
constexpr int64_t kRampStep = kOne / AudioPacer::kRampSamples + 1;
constexpr int64_t kSteer = kOne / 50;  // 2% at the most: a change of pitch no one hears
}  // namespace

void AudioPacer::pace(const std::vector<int16_t>& in, int64_t queued, int32_t gain, std::vector<int16_t>& out) {
    if (in.empty()) return;
    int64_t level = queued;
    if (level == 0) {
        for (int64_t i = 0; i < target_; ++i) {
            out.push_back(0);
            keep(0);
        }
        level = target_;
    }
    // In proportion to the level's distance from the target: 2% at an
    // empty queue and at a full one.
    const int64_t span = level < target_ ? target_ : most_ - target_;
    int64_t step = kOne + std::clamp((level - target_) * kSteer / span, -kSteer, kSteer);
    const int64_t room = std::max<int64_t>(most_ - level, 0);
    const int64_t n = int64_t(in.size());
    last_step_ = step;
    // Point 0 is the previous block's last sample, point k the block's
    // sample k - 1; `pos` runs over [0, n) between them. What would still
    // pass the most is left out.
    if (gain_ < 0) gain_ = gain;
    int64_t pos = phase_, made = 0;
    for (; pos < n * kOne && made < room; pos += step, ++made) {
        const int64_t i = pos / kOne, f = pos % kOne;
        const int64_t a = i == 0 ? previous_ : in[size_t(i - 1)];
        const int64_t b = in[size_t(i)];
        const int64_t v = (a * (kOne - f) + b * f) / kOne;
        gain_ = std::clamp<int64_t>(gain, gain_ - kRampStep, gain_ + kRampStep);
        out.push_back(int16_t(v * gain_ / kOne));
        keep(out.back());
    }
    phase_ = std::max<int64_t>(pos - n * kOne, 0);
    previous_ = in.back();
}

void AudioPacer::keep(int16_t sample) {
    played_[played_next_] = sample;
    played_next_ = (played_next_ + 1) % played_.size();
}

void AudioPacer::fade_out(int64_t queued, std::vector<int16_t>& out) {
    const int64_t held = std::clamp<int64_t>(queued, 0, int64_t(played_.size()));
    const int64_t n = std::min(held, AudioPacer::kRampSamples);
    const size_t first = (played_next_ + played_.size() - size_t(held)) % played_.size();
    const size_t at = out.size();
    for (int64_t i = 0; i < n; ++i) {
        const int64_t v = played_[(first + size_t(i)) % played_.size()];
        out.push_back(int16_t(v * (AudioPacer::kRampSamples - i) / AudioPacer::kRampSamples));
    }
    gain_ = 0;
    std::fill(played_.begin(), played_.end(), int16_t(0));
    for (size_t i = at; i < out.size(); ++i) keep(out[i]);
}
