#pragma once
#include <cstddef>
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
//
// Nothing is cut: a new gain (the volume, mute and unmute) is reached over
// kRampSamples, and a queue stopped at once (a pause, mute) is given back
// as the start of what it held, faded out over kRampSamples; what comes
// after that fades in.
class AudioPacer {
public:
    static constexpr int64_t kOne = 65536;        // fixed-point 1 for steps and gains
    static constexpr int64_t kRampSamples = 384;  // 8 ms at 48 kHz

    // Levels in samples: the target before each block, and the most.
    AudioPacer(int64_t target, int64_t most) : target_(target), most_(most), played_(size_t(most)) {}

    // Appends to `out` what to queue for `in` when `queued` samples wait in
    // the queue; `gain` in 1/65536 steps (the first block takes it as it is).
    void pace(const std::vector<int16_t>& in, int64_t queued, int32_t gain, std::vector<int16_t>& out);
    // The queue, with `queued` samples not yet played, is emptied: appends
    // to `out` those samples' first kRampSamples faded out, to queue instead.
    void fade_out(int64_t queued, std::vector<int16_t>& out);

    // Input samples per output sample of the last block, 1/65536 steps.
    int64_t last_step() const { return last_step_; }

private:
    void keep(int16_t sample);

    int64_t target_, most_;
    int64_t phase_ = 0;  // position past the last input sample, 1/65536 steps
    int16_t previous_ = 0;
    int64_t last_step_ = kOne;
    int64_t gain_ = -1;  // the gain now, 1/65536 steps; -1 before the first block
    // The last `most_` samples handed out, a ring: what the queue may still hold.
    std::vector<int16_t> played_;
    size_t played_next_ = 0;
};
