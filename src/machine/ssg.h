#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc98 {

// What hears the SSG: each change of its mixed output (the three channels'
// DAC levels summed) at the chip time it happens, in order, and how far the
// chip has run. Chip time counts in Ssg units from power-on.
class SsgListener {
public:
    virtual ~SsgListener() = default;
    virtual void change(int64_t at, int32_t level) = 0;
    virtual void reach(int64_t at) = 0;
};

struct SsgStep;

// The SSG (software-controlled sound generator) of the FM board's YM2203:
// three square-wave tone channels, one noise generator and one envelope
// generator, mixed into one output that changes at exact chip times on
// machine time; a listener hears it (the board's output stage, or the raw
// levels sample by sample).
//
// Sources: YM2203 (OPN) data sheet, SSG part: tone f = fM / (64 TP), noise
// f = fM / (64 NP), fM the master clock, with the SSG prescaler at its
// power-on setting; General Instrument AY-3-8910 PSG data sheet (the same
// register set): 12-bit tone periods in R0-R5, 5-bit noise period in R6,
// enable bits in R7 (0 = on), 4-bit amplitude or envelope mode (bit 4) in
// R10-R12, 16-bit envelope period in R13-R14 with the pattern repeating at
// f_clock / (256 EP) in 16 states, the shape bits CONTINUE, ATTACK,
// ALTERNATE, HOLD in R15, a period of 0 counting as 1, and a logarithmic DAC
// of 16 levels, each step about 3 dB (a factor of the square root of 2).
// The envelope's 1/256 is of the SSG's own clock, fM / 4 (the tone's 1/64 is
// the data sheets' 1/16 of it), as the YM2149-family YMZ294 data sheet gives
// the pattern rate fe = fsc / (256 EP): one pattern of 16 levels lasts
// 1024 EP master clocks.
class Ssg {
public:
    using Duration = std::chrono::nanoseconds;

    static constexpr uint32_t kMasterClock = 3993600;  // Hz, the board's crystal
    static constexpr uint32_t kSampleRate = 48000;
    // Time inside the chip counts in units of 4/5 of a master clock:
    // 4 992 000 a second, exactly 104 to a sample.
    static constexpr int64_t kUnitsPerSecond = int64_t(kMasterClock) * 5 / 4;
    static constexpr int64_t kUnitsPerSample = kUnitsPerSecond / kSampleRate;
    static constexpr int64_t kToneUnits = 40;      // half a tone cycle per TP: 32 master clocks
    static constexpr int64_t kNoiseUnits = 80;     // one noise shift per NP: 64 master clocks
    static constexpr int64_t kEnvelopeUnits = 80;  // one envelope level per EP: 64 master clocks
    // Output of one channel at level 15; three at full level stay in range.
    static constexpr int32_t kChannelFull = 10922;

    // Registers.
    static constexpr uint8_t kNoisePeriod = 0x06, kMixer = 0x07, kLevelA = 0x08;
    static constexpr uint8_t kEnvelopeFine = 0x0B, kEnvelopeCoarse = 0x0C, kEnvelopeShape = 0x0D;
    static constexpr uint8_t kSoundRegisters = 0x0E;  // 00h-0Dh; 0Eh and 0Fh are the I/O ports
    static constexpr uint8_t kFollowEnvelope = 0x10;

    // The DAC's output for each 4-bit level: kChannelFull * 2^((L - 15) / 2), 0 at L = 0.
    static constexpr std::array<int32_t, 16> kDac{0,   85,   121,  171,  241,  341,  483,  683,
                                                  965, 1365, 1931, 2730, 3862, 5461, 7723, 10922};

    Ssg();

    // A register write at machine time `at`: the sound up to `at` is made
    // with the old value, from `at` on with the new one. Times never go back.
    void write(uint8_t reg, uint8_t value, Duration at);
    // Runs the chip to machine time `until`, telling the listener.
    void advance_to(Duration until);
    // Who hears the chip from now on (none: it runs unheard).
    void set_listener(SsgListener* listener) { listener_ = listener; }
    // With nobody to hear it the chip keeps its registers but does not run
    // (a headless run without a WAV file). On from power-on.
    void set_rendering(bool on) { rendering_ = on; }

    // The chip's history as the machine makes it, one step at a time (see SsgStep).
    static constexpr uint8_t kRunTo = 0xFF;
    void play(const SsgStep& step);

    // The raw output of the next `n` samples into `out`: the mixed level
    // averaged over each 1/48000 s (the listener does not hear them).
    void render(int16_t* out, size_t n);
    int32_t output() const { return output_; }
    int64_t now() const { return now_; }

    static int64_t units_at(Duration t);

private:
    struct Tone {
        int64_t next = 0;  // unit time of the next edge
        int64_t half = kToneUnits;
    };

    void run(int64_t until, SsgListener& listener);
    void apply(uint8_t reg, uint8_t value);
    void restart_envelope();
    void envelope_step();
    void update_levels();
    void update_output();
    void update_next_event();

    std::array<uint8_t, 16> regs_{};
    std::array<Tone, 3> tones_{};
    uint8_t tones_high_ = 0;  // bit n: channel n's square wave is high
    // The three channels' sum for each set of channels let through (bit n:
    // channel n), as the amplitudes and the envelope stand.
    std::array<int32_t, 8> levels_{};
    uint8_t following_envelope_ = 0;  // bit n: channel n's amplitude is the envelope's
    int64_t noise_next_ = 0;
    int64_t noise_period_ = kNoiseUnits;
    uint32_t lfsr_ = 1;
    bool noise_high_ = true;
    int64_t envelope_next_ = 0;
    int64_t envelope_period_ = kEnvelopeUnits;
    uint8_t envelope_step_ = 0;  // 0-15 within the current ramp
    bool envelope_up_ = false;
    bool envelope_held_ = false;
    uint8_t envelope_level_ = 0;

    int64_t now_ = 0;         // units made so far
    int64_t next_event_ = 0;  // earliest of the edges, shifts and steps ahead
    int32_t output_ = 0;      // the three channels' sum now
    SsgListener* listener_ = nullptr;
    bool rendering_ = true;
};

// A step of the chip's history: a register write at machine time `at`, or
// (reg Ssg::kRunTo) the chip run to `at`. A chip played the steps another
// was given, from the state it stood in, makes the same sound.
struct SsgStep {
    Ssg::Duration at;
    uint8_t reg;
    uint8_t value;
};

inline void Ssg::play(const SsgStep& step) {
    if (step.reg == kRunTo)
        advance_to(step.at);
    else
        write(step.reg, step.value, step.at);
}

// The raw output as samples: the chip's mixed level averaged over each
// 1/48000 s of chip time (the samples end at multiples of
// Ssg::kUnitsPerSample), appended to `samples`.
class SsgSampler : public SsgListener {
public:
    // From chip time `from` with the output at `level`.
    explicit SsgSampler(int64_t from = 0, int32_t level = 0);
    void change(int64_t at, int32_t level) override;
    void reach(int64_t at) override;

    std::vector<int16_t> samples;

private:
    int64_t now_;
    int64_t sample_end_;
    int64_t accumulated_ = 0;  // level x units within the current sample
    int32_t level_;
};

}  // namespace pc98
