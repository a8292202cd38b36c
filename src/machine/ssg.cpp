/*
 * Produces the sound by jumping from event to event instead of stepping through every unit of
 * time. A write first runs the chip up to its own time with the old registers, then stores the
 * value, rebuilds the level table and the output, and finds the earliest event again. The run loop
 * toggles whatever is due at that event and tells the listener only when the mixed level differs.
 * SsgSampler is one such listener, turning those changes into fixed-length samples.
 */
#include "ssg.h"

#include <algorithm>
#include <limits>

namespace pc98 {

namespace {

constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
constexpr uint8_t kChannels = 0x07;  // a bit for each channel
constexpr uint8_t kToneOff = 0x01;   // mixer bit 0-2: tone of channel A-C off
constexpr int kNoiseOffShift = 3;    // mixer bit 3-5: noise of channel A-C off
constexpr uint8_t kAllNoiseOff = kChannels << kNoiseOffShift;
// Envelope shape bits.
constexpr uint8_t kHold = 0x01, kAlternate = 0x02, kAttack = 0x04, kContinue = 0x08;
constexpr uint8_t kTopLevel = 15;
// The noise generator's 17-bit shift register: bits 0 and 3 fed back into
// bit 16 (x^17 + x^14 + 1); bit 0 is the output.
constexpr int kLfsrTop = 16;

// A period register of 0 counts as 1.
int64_t period(uint32_t value, int64_t units) { return int64_t(std::max<uint32_t>(value, 1)) * units; }

// A counter keeps what it has counted when its period changes: the event
// comes when the count reaches the new period, at once if past it.
int64_t repaced(int64_t next, int64_t old_period, int64_t new_period, int64_t now) {
    // With an old period of 400 and the event 100 ahead, 300 are counted: a new period of 500 puts
    // the event 200 ahead, a new period of 200 makes it due now.
    const int64_t counted = old_period - (next - now);
    return now + std::max<int64_t>(new_period - counted, 0);
}

bool tone_heard(uint8_t mixer, size_t ch) { return !(mixer & (kToneOff << ch)); }
bool noise_heard(uint8_t mixer) { return (mixer & kAllNoiseOff) != kAllNoiseOff; }

}  // namespace

Ssg::Ssg() {
    for (Tone& t : tones_) t.next = t.half;
    noise_next_ = noise_period_;
    envelope_held_ = true;  // no shape written yet: level 0, standing
    update_levels();
    update_next_event();
}

// Whole blocks of 125,000 ns are taken out before multiplying, so the product stays far from
// overflow on long runs; the remainder rounds down. 1,000,000 ns is 8 blocks, or 4,992 units.
int64_t Ssg::units_at(Duration t) {
    // 4 992 000 units a second = 624 per 125 000 ns.
    return t.count() / 125000 * 624 + t.count() % 125000 * 624 / 125000;
}

void Ssg::write(uint8_t reg, uint8_t value, Duration at) {
    advance_to(at);
    // While the chip is not rendering or has no listener, advance_to leaves now_ where it stood,
    // and the register still takes effect there.
    const int32_t was = output_;
    apply(reg, value);
    if (rendering_ && listener_ && output_ != was) listener_->change(now_, output_);
}

void Ssg::apply(uint8_t reg, uint8_t value) {
    reg &= 0x0F;
    const uint8_t old_mixer = regs_[kMixer];
    // Stored before the branches, because a period made of two registers is read back from regs_
    // whichever half was written.
    regs_[reg] = value;
    if (reg < 6) {
        Tone& t = tones_[reg / 2];
        // Registers pair up as fine (even) and coarse (odd, low 4 bits): 34h and 12h give 234h =
        // 564, a half cycle of 22,560 units.
        const uint32_t tp = uint32_t(regs_[reg & ~1u]) | uint32_t(regs_[reg | 1u] & 0x0F) << 8;
        const int64_t half = period(tp, kToneUnits);
        // A standing tone keeps the time left in `next`.
        t.next = repaced(t.next, t.half, half, tone_heard(regs_[kMixer], reg / 2) ? now_ : 0);
        t.half = half;
    } else if (reg == kNoisePeriod) {
        const int64_t p = period(value & 0x1Fu, kNoiseUnits);
        noise_next_ = repaced(noise_next_, noise_period_, p, noise_heard(regs_[kMixer]) ? now_ : 0);
        noise_period_ = p;
    } else if (reg == kMixer) {
        // A generator no channel takes stands still (its phase kept as the
        // time left); this changes nothing that can be heard.
        for (size_t ch = 0; ch < 3; ++ch) {
            // Only a real change of state converts `next`, so writing the same mixer value twice
            // is harmless. An edge at 1000 stopped at 940 is kept as 60; switched on again at
            // 2000, it comes at 2060.
            const bool was = tone_heard(old_mixer, ch), is = tone_heard(value, ch);
            if (was && !is) tones_[ch].next -= now_;
            if (!was && is) tones_[ch].next += now_;
        }
        const bool was = noise_heard(old_mixer), is = noise_heard(value);
        if (was && !is) noise_next_ -= now_;
        if (!was && is) noise_next_ += now_;
    } else if (reg == kEnvelopeFine || reg == kEnvelopeCoarse) {
        const int64_t p =
            period(uint32_t(regs_[kEnvelopeFine]) | uint32_t(regs_[kEnvelopeCoarse]) << 8, kEnvelopeUnits);
        // A held envelope has no step pending; the next shape write schedules one from the period
        // stored here.
        if (!envelope_held_) envelope_next_ = repaced(envelope_next_, envelope_period_, p, now_);
        envelope_period_ = p;
    } else if (reg == kEnvelopeShape) {
        // Any write to the shape register restarts the pattern, even with the value it already
        // holds.
        restart_envelope();
    }
    // The order matters: the output is looked up in levels_, so the table must be current first.
    update_levels();
    update_output();
    update_next_event();
}

void Ssg::restart_envelope() {
    envelope_step_ = 0;
    envelope_up_ = regs_[kEnvelopeShape] & kAttack;
    envelope_held_ = false;
    envelope_level_ = envelope_up_ ? 0 : kTopLevel;
    envelope_next_ = now_ + envelope_period_;
}

void Ssg::envelope_step() {
    envelope_next_ += envelope_period_;
    // Steps 1 to 15 walk the ramp (step 3 of a falling one is level 12); the 16th ends it and the
    // shape decides what follows.
    if (++envelope_step_ <= kTopLevel) {
        envelope_level_ = envelope_up_ ? envelope_step_ : uint8_t(kTopLevel - envelope_step_);
        return;
    }
    const uint8_t shape = regs_[kEnvelopeShape];
    if (!(shape & kContinue)) {
        envelope_held_ = true;
        envelope_level_ = 0;
    } else if (shape & kHold) {
        // Holds the ramp's last level, or with ALTERNATE its first.
        envelope_held_ = true;
        envelope_level_ = (envelope_up_ != bool(shape & kAlternate)) ? kTopLevel : 0;
    } else {
        // Turned before the new first level is chosen, so a rising ramp that ends at 15 is
        // followed by a falling one that starts at 15.
        if (shape & kAlternate) envelope_up_ = !envelope_up_;
        envelope_step_ = 0;
        envelope_level_ = envelope_up_ ? 0 : kTopLevel;
    }
}

void Ssg::update_levels() {
    std::array<int32_t, 3> dac{};
    following_envelope_ = 0;
    for (size_t ch = 0; ch < 3; ++ch) {
        const uint8_t amp = regs_[kLevelA + ch];
        if (amp & kFollowEnvelope) following_envelope_ |= uint8_t(1u << ch);
        dac[ch] = kDac[(amp & kFollowEnvelope) ? envelope_level_ : (amp & 0x0F)];
    }
    // Set 5, for example, is channels 0 and 2. With all eight sums ready, an edge costs one
    // lookup.
    for (size_t set = 0; set < levels_.size(); ++set)
        levels_[set] = ((set & 1) ? dac[0] : 0) + ((set & 2) ? dac[1] : 0) + ((set & 4) ? dac[2] : 0);
}

void Ssg::update_output() {
    // A channel is let through where its tone is high or off, and its noise
    // high or off.
    const uint8_t mixer = regs_[kMixer];
    // An "off" bit counts as permanently high. With mixer 3Fh both masks are 7, and the output
    // stands at the sum of all three amplitudes.
    const uint8_t tone = tones_high_ | (mixer & kChannels);
    const uint8_t noise = noise_high_ ? kChannels : uint8_t((mixer >> kNoiseOffShift) & kChannels);
    output_ = levels_[tone & noise];
}

void Ssg::update_next_event() {
    const uint8_t mixer = regs_[kMixer];
    // The envelope is scheduled even when no channel follows it, so its phase is right when one
    // starts to.
    int64_t next = envelope_held_ ? kNever : envelope_next_;
    for (size_t ch = 0; ch < 3; ++ch)
        if (tone_heard(mixer, ch)) next = std::min(next, tones_[ch].next);
    if (noise_heard(mixer)) next = std::min(next, noise_next_);
    next_event_ = next;
}

void Ssg::run(int64_t until, SsgListener& listener) {
    // An event already overdue is handled at now_, since time may not go back. One exactly at
    // `until` waits for the next run, so a write at that moment takes effect before it.
    for (int64_t at = std::max(now_, next_event_); at < until; at = std::max(now_, next_event_)) {
        now_ = at;
        const uint8_t mixer = regs_[kMixer];
        for (size_t ch = 0; ch < 3; ++ch) {
            Tone& t = tones_[ch];
            if (!tone_heard(mixer, ch) || t.next > now_) continue;
            tones_high_ ^= uint8_t(1u << ch);
            // Counted from the planned edge to keep the pitch exact, but at least one unit ahead
            // so that the loop moves on.
            t.next = std::max(t.next + t.half, now_ + 1);
        }
        if (noise_heard(mixer) && noise_next_ <= now_) {
            // Taken before the shift: from the initial 1 the feedback is 1, the register becomes
            // 10000h and the output goes low.
            const uint32_t feedback = (lfsr_ ^ (lfsr_ >> 3)) & 1u;
            lfsr_ = (lfsr_ >> 1) | (feedback << kLfsrTop);
            noise_high_ = lfsr_ & 1u;
            noise_next_ = std::max(noise_next_ + noise_period_, now_ + 1);
        }
        if (!envelope_held_ && envelope_next_ <= now_) {
            envelope_step();
            envelope_next_ = std::max(envelope_next_, now_ + 1);
            if (following_envelope_) update_levels();
        }
        const int32_t was = output_;
        update_output();
        update_next_event();
        // Told once, after everything due at this instant has toggled, so no half-updated level is
        // heard.
        if (output_ != was) listener.change(now_, output_);
    }
    now_ = std::max(now_, until);
    listener.reach(now_);
}

void Ssg::advance_to(Duration until) {
    if (!rendering_ || !listener_) return;
    const int64_t u = units_at(until);
    if (u > now_) run(u, *listener_);
}

void Ssg::render(int16_t* out, size_t n) {
    if (n == 0) return;
    SsgSampler raw(now_, output_);
    raw.samples.reserve(n);
    // Ends on a sample boundary: from 150 with n = 2 the run goes to 312, and the samples end at
    // 208 and 312.
    run((now_ / kUnitsPerSample + int64_t(n)) * kUnitsPerSample, raw);
    std::copy_n(raw.samples.begin(), std::min(n, raw.samples.size()), out);
}

SsgSampler::SsgSampler(int64_t from, int32_t level)
    : now_(from), sample_end_((from / Ssg::kUnitsPerSample + 1) * Ssg::kUnitsPerSample), level_(level) {}

void SsgSampler::change(int64_t at, int32_t level) {
    // The old level must be accounted up to `at` before it is replaced.
    reach(at);
    level_ = level;
}

void SsgSampler::reach(int64_t at) {
    // One call may finish many samples. 26 units at 1000 and 78 at 3000 add up to 260,000, a
    // sample of 2500.
    while (at >= sample_end_) {
        accumulated_ += int64_t(level_) * (sample_end_ - now_);
        samples.push_back(int16_t(accumulated_ / Ssg::kUnitsPerSample));
        accumulated_ = 0;
        now_ = sample_end_;
        sample_end_ += Ssg::kUnitsPerSample;
    }
    accumulated_ += int64_t(level_) * (at - now_);
    now_ = at;
}

}  // namespace pc98
