#include "host/common/audio_pacer.h"

#include <algorithm>

namespace {
constexpr int64_t kOne = AudioPacer::kOne;
constexpr int64_t kSteer = kOne / 50;  // 2% at the most: a change of pitch no one hears
}  // namespace

void AudioPacer::pace(const std::vector<int16_t>& in, int64_t queued, int32_t gain, std::vector<int16_t>& out) {
    if (in.empty()) return;
    int64_t level = queued;
    if (level == 0) {
        out.insert(out.end(), size_t(target_), 0);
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
    int64_t pos = phase_, made = 0;
    for (; pos < n * kOne && made < room; pos += step, ++made) {
        const int64_t i = pos / kOne, f = pos % kOne;
        const int64_t a = i == 0 ? previous_ : in[size_t(i - 1)];
        const int64_t b = in[size_t(i)];
        const int64_t v = (a * (kOne - f) + b * f) / kOne;
        out.push_back(int16_t(v * gain / kOne));
    }
    phase_ = std::max<int64_t>(pos - n * kOne, 0);
    previous_ = in.back();
}
