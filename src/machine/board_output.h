#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ssg.h"

namespace pc98 {

// The FM board's output stage, from the SSG's mixed DAC output to the line:
// the line level as 48 kHz 16-bit samples.
//
// The chip's output is a level that jumps at exact chip times. Each jump
// goes into the samples as the step response of the board's output filter,
// a second-order low-pass near 9 kHz that takes the edge off the square
// waves, band-limited before it is sampled (a windowed sinc, Kaiser window),
// tabled for each of the 104 chip times within a sample: the square waves'
// harmonics above 24 kHz do not fold back into the audible band. Then the
// coupling capacitor at the line output, a first-order high-pass near
// 15 Hz, so the line carries no offset however the channels stand, and a
// line amplifier to the line level, clipped to 16 bits.
class BoardOutput : public SsgListener {
public:
    // A step reaches over kTaps samples: the sinc's kSincTaps and the
    // low-pass's ringing, down by over 80 dB at the end.
    static constexpr int kTaps = 40;
    static constexpr int kSincTaps = 28;
    static constexpr double kStepCutoffHz = 19500;
    static constexpr double kStepKaiserBeta = 8.0;  // stop band about 80 dB down
    static constexpr double kLowPassHz = 9000;
    static constexpr double kHighPassHz = 15;
    // The line amplifier's gain on the chip's level (1 = the DAC's own).
    static constexpr double kLineGain = 2.5;
    // Samples kept for the host between two of its takes (about 1.4 s).
    static constexpr size_t kPendingCapacity = 65536;
    static_assert((kPendingCapacity & (kPendingCapacity - 1)) == 0);
    // One step's share in each of the kTaps samples from its own.
    using StepRow = std::array<double, kTaps>;
    // The filters between the band-limited steps and the line.
    struct LineState {
        int64_t summed;  // the band-limited level, in 1/2^kStepBits
        int64_t x1, y1;  // the high-pass's input and output before, in 1/256 of a level
    };

    // How the samples are made: in spans (runs of the steps' places and of
    // the pending ring, a still line filled at once), or one by one, the
    // reference the spans are checked against.
    enum class Path { spans, sample_by_sample };

    explicit BoardOutput(Path path = Path::spans);

    void change(int64_t at, int32_t level) override;
    void reach(int64_t at) override;

    // Moves up to `max` pending samples, oldest first, into `out`.
    size_t take(int16_t* out, size_t max);
    size_t pending() const { return pending_count_; }

private:
    // The steps not yet summed into samples, one place per sample from
    // steps_base_ on: a step reaches kTaps samples from the one it falls in.
    // A step that would run past the end moves the ones still to come to
    // the front.
    static constexpr size_t kStepSpan = 2048;  // over a frame's 851 samples
    static_assert(kStepSpan >= 2 * kTaps);
    // The one-by-one path's steps: a ring of a place per sample, each
    // emptied as its sample is made.
    static constexpr size_t kRing = 64;
    static_assert(kRing >= kTaps && (kRing & (kRing - 1)) == 0);

    // Makes the samples before sample number `sample`.
    void finish_before(int64_t sample);
    void finish_one_by_one(int64_t sample);
    // Makes the next `n` samples into `out`, each taking its step from the
    // places at `steps` (none: no step falls into them).
    void filter(double* steps, int16_t* out, size_t n);
    // The pending ring after `n` samples were written at its end.
    void count_pending(size_t n);

    // The step table, made at the first step: a chip that is never heard
    // (a headless run without a WAV file) costs nothing to make it.
    const StepRow* step_rows_ = nullptr;
    Path path_;
    std::array<double, kStepSpan> steps_{};  // per sample, in 1/2^kStepBits of a level
    int64_t steps_base_ = 0;                 // the sample of steps_[0]
    int64_t steps_end_ = 0;                  // no step falls into this sample or later ones
    std::array<double, kRing> ring_{};
    int64_t next_sample_ = 0;  // the first sample not yet made
    int32_t level_ = 0;        // the chip's output now
    LineState line_{};

    std::vector<int16_t> pending_;
    size_t pending_first_ = 0;
    size_t pending_count_ = 0;
};

}  // namespace pc98
