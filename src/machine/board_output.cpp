#include "board_output.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pc98 {

namespace {

constexpr int kStepBits = 20;      // the step table's 1
constexpr int kFilterBits = 8;     // the filters' signal: 1/256 of a level
constexpr int kHighPassBits = 30;  // the high-pass's coefficients
constexpr int64_t kPhases = Ssg::kUnitsPerSample;
constexpr double kRate = Ssg::kSampleRate;

// Divides by 2^bits, rounding toward zero: a filter whose input has gone
// still settles at exactly 0.
int64_t shift_toward_zero(int64_t v, int bits) { return (v + (v < 0 ? (int64_t(1) << bits) - 1 : 0)) >> bits; }

int64_t fixed(double v, int bits) { return std::llround(std::ldexp(v, bits)); }

double bessel_i0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

// The band-limited step: for a jump within a sample at chip time `phase`
// (0 to 103 units after the sample's start), the share of the jump that
// each of the kTaps samples from it takes; each row sums to exactly 1.
struct StepTable {
    std::array<std::array<int32_t, BoardOutput::kTaps>, kPhases> tap{};
};

// The band-limiting kernel's step response on a grid of one chip unit, over
// the whole table's width: a sinc cut off at kStepCutoffHz under a Kaiser
// window, kSincTaps - 1 samples wide (Simpson's rule per unit), 1 after it.
std::vector<double> band_limited_step(int64_t points) {
    constexpr int kWidth = BoardOutput::kSincTaps - 1;
    const double fc = BoardOutput::kStepCutoffHz / kRate;  // cycles per sample
    const double beta = BoardOutput::kStepKaiserBeta;
    const double window_peak = bessel_i0(beta);
    const auto kernel = [&](double t) {
        const double x = t - kWidth / 2.0;
        const double r = x / (kWidth / 2.0);
        const double window = bessel_i0(beta * std::sqrt(std::max(0.0, 1 - r * r))) / window_peak;
        const double sinc = x == 0 ? 2 * fc : std::sin(2 * std::numbers::pi * fc * x) / (std::numbers::pi * x);
        return sinc * window;
    };
    const int64_t width = kWidth * kPhases;
    std::vector<double> rise(size_t(points) + 1, 1.0);
    rise[0] = 0;
    const double h = 1.0 / double(kPhases);
    for (int64_t i = 0; i < width; ++i) {
        const double t = double(i) * h;
        rise[size_t(i + 1)] = rise[size_t(i)] + h / 6 * (kernel(t) + 4 * kernel(t + h / 2) + kernel(t + h));
    }
    for (int64_t i = 1; i <= width; ++i) rise[size_t(i)] /= rise[size_t(width)];
    return rise;
}

// The output filter, a second-order Butterworth low-pass at kLowPassHz, on
// a signal given on the grid of one chip unit (bilinear at that rate, where
// the cut-off hardly warps).
void output_filter(std::vector<double>& signal) {
    const double k = std::tan(std::numbers::pi * BoardOutput::kLowPassHz / double(Ssg::kUnitsPerSecond));
    const double q = std::numbers::sqrt2 / 2;
    const double norm = 1 / (1 + k / q + k * k);
    const double b0 = k * k * norm, b1 = 2 * b0, b2 = b0;
    const double a1 = 2 * (k * k - 1) * norm, a2 = (1 - k / q + k * k) * norm;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& v : signal) {
        const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = v;
        y2 = y1;
        y1 = y;
        v = y;
    }
}

StepTable make_step_table() {
    constexpr int64_t kPoints = (BoardOutput::kTaps - 1) * kPhases;
    std::vector<double> rise = band_limited_step(kPoints);
    output_filter(rise);
    const auto rise_at = [&](int64_t point) {
        if (point <= 0) return 0.0;
        if (point >= kPoints) return 1.0;
        return rise[size_t(point)];
    };
    StepTable table;
    const int64_t one = int64_t(1) << kStepBits;
    for (int64_t phase = 0; phase < kPhases; ++phase) {
        std::array<int32_t, BoardOutput::kTaps>& row = table.tap[size_t(phase)];
        int64_t sum = 0;
        for (int j = 0; j < BoardOutput::kTaps; ++j) {
            // Sample m + j ends (j + 1) samples after sample m starts.
            const int64_t end = (j + 1) * kPhases - phase;
            row[size_t(j)] = int32_t(fixed(rise_at(end) - rise_at(end - kPhases), kStepBits));
            sum += row[size_t(j)];
        }
        *std::max_element(row.begin(), row.end()) += int32_t(one - sum);
    }
    return table;
}

const StepTable& step_table() {
    static const StepTable table = make_step_table();
    return table;
}

// The coupling capacitor, a first-order high-pass (bilinear), with the line
// amplifier's gain on its input.
struct HighPass {
    int64_t gain, pole;
};

HighPass make_high_pass() {
    const double k = std::tan(std::numbers::pi * BoardOutput::kHighPassHz / kRate);
    return {fixed(BoardOutput::kLineGain / (1 + k), kHighPassBits), fixed((1 - k) / (1 + k), kHighPassBits)};
}

const HighPass kHigh = make_high_pass();

}  // namespace

// The step table is made at the first change of the level, which a program
// that has not sounded yet (one at its start) does not wait for.
BoardOutput::BoardOutput() : pending_(kPendingCapacity) {}

void BoardOutput::change(int64_t at, int32_t level) {
    const int64_t sample = at / kPhases;
    finish_before(sample);
    const int64_t jump = int64_t(level) - level_;
    level_ = level;
    const std::array<int32_t, kTaps>& tap = step_table().tap[size_t(at % kPhases)];
    for (int j = 0; j < kTaps; ++j) steps_[size_t(sample + j) & (kRing - 1)] += jump * tap[size_t(j)];
}

void BoardOutput::reach(int64_t at) { finish_before(at / kPhases); }

void BoardOutput::finish_before(int64_t sample) {
    for (; next_sample_ < sample; ++next_sample_) {
        int64_t& step = steps_[size_t(next_sample_) & (kRing - 1)];
        summed_ += step;
        step = 0;
        const int64_t x = summed_ >> (kStepBits - kFilterBits);
        const int64_t line = shift_toward_zero(kHigh.gain * (x - high_x1_) + kHigh.pole * high_y1_, kHighPassBits);
        high_x1_ = x;
        high_y1_ = line;
        pending_[(pending_first_ + pending_count_) & (kPendingCapacity - 1)] =
            int16_t(std::clamp<int64_t>(shift_toward_zero(line, kFilterBits), INT16_MIN, INT16_MAX));
        // Nobody took them for over a second: the oldest are gone.
        if (pending_count_ == kPendingCapacity)
            pending_first_ = (pending_first_ + 1) & (kPendingCapacity - 1);
        else
            ++pending_count_;
    }
}

size_t BoardOutput::take(int16_t* out, size_t max) {
    const size_t n = std::min(max, pending_count_);
    for (size_t i = 0; i < n; ++i) out[i] = pending_[(pending_first_ + i) & (kPendingCapacity - 1)];
    pending_first_ = (pending_first_ + n) & (kPendingCapacity - 1);
    pending_count_ -= n;
    return n;
}

}  // namespace pc98
