#include "board_output.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__x86_64__)
#include "cpu_features.h"
#endif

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

// The series' terms fall from k = x / 2 on: once one no longer moves the
// sum, none after it does, and the sum is the one all 39 terms give.
double bessel_i0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        if (2 * k > x && sum + term == sum) break;
        sum += term;
    }
    return sum;
}

// The band-limited step: for a jump within a sample at chip time `phase`
// (0 to 103 units after the sample's start), the share of the jump that
// each of the kTaps samples from it takes, in 1/2^kStepBits; each row sums
// to exactly 1. The shares are whole numbers under 2^21 held as doubles: a
// jump (under 2^15) times a share, and any sum of them a sample's place holds, is a
// whole number under 2^53, exact in a double, and two doubles go in one
// vector operation where a 64-bit integer product takes several.
struct StepTable {
    std::array<BoardOutput::StepRow, kPhases> tap{};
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
        std::array<int64_t, BoardOutput::kTaps> row{};
        int64_t sum = 0;
        for (int j = 0; j < BoardOutput::kTaps; ++j) {
            // Sample m + j ends (j + 1) samples after sample m starts.
            const int64_t end = (j + 1) * kPhases - phase;
            row[size_t(j)] = fixed(rise_at(end) - rise_at(end - kPhases), kStepBits);
            sum += row[size_t(j)];
        }
        *std::max_element(row.begin(), row.end()) += one - sum;
        std::copy(row.begin(), row.end(), table.tap[size_t(phase)].begin());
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

using LineState = BoardOutput::LineState;

// One sample of the line, from the steps falling into it.
inline int16_t line_sample(LineState& s, double step) {
    s.summed += int64_t(step);
    const int64_t x = s.summed >> (kStepBits - kFilterBits);
    const int64_t line = shift_toward_zero(kHigh.gain * (x - s.x1) + kHigh.pole * s.y1, kHighPassBits);
    s.x1 = x;
    s.y1 = line;
    return int16_t(std::clamp<int64_t>(shift_toward_zero(line, kFilterBits), INT16_MIN, INT16_MAX));
}

// The same samples as line_sample gives one by one, for a run of `n` with
// the steps at `steps` (kSteps, each place emptied as it is summed) or
// none. The high-pass's output goes as its magnitude on a stretch of one
// sign: the division toward zero is then one shift, and the stretch ends
// where the line crosses 0. (Two shifts toward zero, by 30 and then 8 bits,
// are one by 38.)
template <bool kSteps>
void line_run(LineState& s, double* steps, int16_t* out, size_t n) {
    constexpr int kToLine = kHighPassBits + kFilterBits;
    const int64_t gain = kHigh.gain, pole = kHigh.pole;
    int64_t summed = s.summed, x1 = s.x1;
    bool below = s.y1 < 0;
    int64_t magnitude = below ? -s.y1 : s.y1;
    // The high-pass's input term at sample i.
    const auto input = [&](size_t i) {
        if constexpr (kSteps) {
            summed += int64_t(steps[i]);
            steps[i] = 0;
        }
        const int64_t x = summed >> (kStepBits - kFilterBits);
        const int64_t in = gain * (x - x1);
        x1 = x;
        return in;
    };
    size_t i = 0;
    while (i < n) {
        if (!below) {
            for (; i < n; ++i) {
                const int64_t v = input(i) + pole * magnitude;
                if (v < 0) {
                    magnitude = -v >> kHighPassBits;
                    out[i++] = int16_t(-std::min<int64_t>(-v >> kToLine, -int64_t(INT16_MIN)));
                    below = true;
                    break;
                }
                magnitude = v >> kHighPassBits;
                out[i] = int16_t(std::min<int64_t>(v >> kToLine, INT16_MAX));
            }
        } else {
            for (; i < n; ++i) {
                const int64_t v = pole * magnitude - input(i);  // minus the high-pass's sum
                if (v < 0) {
                    magnitude = -v >> kHighPassBits;
                    out[i++] = int16_t(std::min<int64_t>(-v >> kToLine, INT16_MAX));
                    below = false;
                    break;
                }
                magnitude = v >> kHighPassBits;
                out[i] = int16_t(-std::min<int64_t>(v >> kToLine, -int64_t(INT16_MIN)));
            }
        }
    }
    s.summed = summed;
    s.x1 = x1;
    s.y1 = below ? -magnitude : magnitude;
}

// A step's shares added to the places from its sample on. Each product
// and sum is a whole number under 2^53, the same however many are made at
// once.
[[gnu::always_inline]] inline void add_step(double* steps, double jump, const BoardOutput::StepRow& tap) {
    for (size_t j = 0; j < size_t(BoardOutput::kTaps); ++j) steps[j] += jump * tap[j];
}

#if defined(__x86_64__)
// Four places at a time.
[[gnu::target("avx2")]] void add_step_wide(double* steps, double jump, const BoardOutput::StepRow& tap) {
    add_step(steps, jump, tap);
}
#endif

// With no step coming, a line that stands at 0 stays there.
bool settled(const LineState& s) { return s.y1 == 0 && s.summed >> (kStepBits - kFilterBits) == s.x1; }

}  // namespace

BoardOutput::BoardOutput(Path path) : path_(path), pending_(kPendingCapacity) {}

void BoardOutput::change(int64_t at, int32_t level) {
    const int64_t sample = at / kPhases;
    const double jump = double(level - level_);
    level_ = level;
    if (!step_rows_) step_rows_ = step_table().tap.data();
    const StepRow& tap = step_rows_[at % kPhases];
    if (path_ == Path::sample_by_sample) {
        finish_one_by_one(sample);
        for (size_t j = 0; j < size_t(kTaps); ++j) ring_[size_t(sample + int64_t(j)) & (kRing - 1)] += jump * tap[j];
        return;
    }
    // Samples are made when they are reached, or sooner when the places run
    // out: a step falls only into samples from its own on, none made yet.
    if (sample + kTaps > steps_base_ + int64_t(kStepSpan)) {
        finish_before(sample);
        // The places before next_sample_ were emptied as they were summed;
        // after a long silence next_sample_ lies past every place.
        if (next_sample_ < steps_end_) {
            const size_t from = size_t(next_sample_ - steps_base_);
            const size_t live = size_t(steps_end_ - next_sample_);
            std::copy_n(&steps_[from], live, &steps_[0]);
            std::fill_n(&steps_[from], live, 0.0);
        }
        steps_base_ = next_sample_;
    }
    double* const steps = &steps_[size_t(sample - steps_base_)];
    steps_end_ = std::max(steps_end_, sample + kTaps);
#if defined(__x86_64__)
    if (cpu_has_avx2) return add_step_wide(steps, jump, tap);
#endif
    add_step(steps, jump, tap);
}

void BoardOutput::reach(int64_t at) { finish_before(at / kPhases); }

void BoardOutput::finish_before(int64_t sample) {
    if (path_ == Path::sample_by_sample) return finish_one_by_one(sample);
    while (next_sample_ < sample) {
        const size_t at = (pending_first_ + pending_count_) & (kPendingCapacity - 1);
        size_t n = size_t(std::min<int64_t>(sample - next_sample_, int64_t(kPendingCapacity - at)));
        double* steps = nullptr;
        if (next_sample_ < steps_end_) {
            n = std::min(n, size_t(steps_end_ - next_sample_));
            steps = &steps_[size_t(next_sample_ - steps_base_)];
        }
        filter(steps, &pending_[at], n);
        next_sample_ += int64_t(n);
        count_pending(n);
    }
}

void BoardOutput::filter(double* steps, int16_t* out, size_t n) {
    if (steps) {
        line_run<true>(line_, steps, out, n);
    } else {
        // A settled line gives only zeros, so a run may go past the point
        // where it settles.
        constexpr size_t kSettleRun = 64;
        size_t i = 0;
        for (; i < n && !settled(line_); i += std::min(n - i, kSettleRun))
            line_run<false>(line_, nullptr, out + i, std::min(n - i, kSettleRun));
        std::fill(out + i, out + n, int16_t(0));
    }
}

void BoardOutput::finish_one_by_one(int64_t sample) {
    for (; next_sample_ < sample; ++next_sample_) {
        double& step = ring_[size_t(next_sample_) & (kRing - 1)];
        pending_[(pending_first_ + pending_count_) & (kPendingCapacity - 1)] = line_sample(line_, step);
        step = 0;
        count_pending(1);
    }
}

void BoardOutput::count_pending(size_t n) {
    const size_t count = pending_count_ + n;
    // Nobody took them for over a second: the oldest are gone.
    if (count > kPendingCapacity) pending_first_ = (pending_first_ + count - kPendingCapacity) & (kPendingCapacity - 1);
    pending_count_ = std::min(count, kPendingCapacity);
}

size_t BoardOutput::take(int16_t* out, size_t max) {
    const size_t n = std::min(max, pending_count_);
    const size_t head = std::min(n, kPendingCapacity - pending_first_);
    std::copy_n(&pending_[pending_first_], head, out);
    std::copy_n(&pending_[0], n - head, out + head);
    pending_first_ = (pending_first_ + n) & (kPendingCapacity - 1);
    pending_count_ -= n;
    return n;
}

}  // namespace pc98
