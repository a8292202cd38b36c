#pragma once
#include <cstdint>
#include <vector>

// Paces the machine's samples into a host audio queue. The machine's
// retrace clock is the audio clock: each retrace hands over the samples of
// its frame, and a small resampling correction (linear interpolation, in
// proportion to the level's distance from the target: 0.1% for a host
// clock that drifts by that much, 2% at the most) keeps the queue near its
// target level, so a host whose audio runs a little fast or slow, or a
// machine a frame late or early, neither drains nor floods it; no block is
// dropped or repeated. A queue run dry (start, or the machine stopped) is
// filled to the target with silence first; of a burst that would pass the
// most the queue may hold (the machine stood still, then caught up), what
// does not fit is left out, so the latency stays bounded. The pitch never
// moves by more than the 2% correction: taking a burst faster would play
// it audibly high.
class AudioPacer {
public:
    static constexpr int64_t kOne = 65536;  // fixed-point 1 for steps and gains

    // Levels in samples: the target before each block, and the most.
    AudioPacer(int64_t target, int64_t most) : target_(target), most_(most) {}

    // Appends to `out` what to queue for `in` when `queued` samples wait in
    // the queue; `gain` in 1/65536 steps.
    void pace(const std::vector<int16_t>& in, int64_t queued, int32_t gain, std::vector<int16_t>& out);

    // Input samples per output sample of the last block, 1/65536 steps.
    int64_t last_step() const { return last_step_; }

private:
    int64_t target_, most_;
    int64_t phase_ = 0;  // position past the last input sample, 1/65536 steps
    int16_t previous_ = 0;
    int64_t last_step_ = kOne;
};
