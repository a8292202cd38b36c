#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/common/host_options.h"
#include "host/monitor/key_script.h"
#include "host/monitor/wav_file.h"
#include "host/monitor/wav_thread.h"
#include "machine/machine.h"

// The harness duties at every retrace start, shared by both monitors: the
// key script's keys for the tick, the screenshots asked for, the tick limit,
// and the sound the FM board made since the previous retrace.
class Harness {
public:
    // Throws HostOptionError when a screenshot's folder cannot be written.
    explicit Harness(const HostOptions& options);

    // Readies the machine for this run: its FM board makes no samples when
    // nobody listens; headless, the WAV file's sound is made on a thread of
    // its own (WavThread) where one can be started.
    void attach(pc98::Machine& machine);
    // Whether the window plays the sound (it has an audio device): when it
    // does not and no WAV file is written, nobody listens.
    void set_played(pc98::Machine& machine, bool played);

    // Throws HostStop (tick limit, bad key script line). A shot or WAV
    // write that fails is said once on standard error and the run goes on,
    // so that the game still saves what it earned (outputs_failed()).
    void on_retrace(pc98::Machine& machine, uint64_t tick);

    // The 48 kHz samples up to this retrace since the previous one (empty
    // without an FM board, or when nobody plays them: headless once attached).
    const std::vector<int16_t>& sound() const { return sound_; }
    // Takes the sound up to the machine's present time (into sound() and
    // the WAV file): at every retrace, and once more when the run ends.
    void take_sound(pc98::Machine& machine);

    // Sets the key-state table to exactly `keys`, pressing into the DOS
    // keyboard buffer the keys that go down.
    // Closes the WAV file (its header then counts the samples it holds);
    // true when a shot or the WAV could not be written, said on standard error.
    bool close_outputs();

    static void hold_keys(pc98::Machine& machine, std::vector<uint8_t>& held, const std::vector<uint8_t>& keys);

private:
    void say_wav_failure();

    std::unique_ptr<KeyScript> script_;
    std::vector<uint8_t> held_;
    uint64_t applied_changes_ = 0;
    std::multimap<uint64_t, std::string> shots_;
    std::optional<uint64_t> max_ticks_;
    std::vector<uint32_t> frame_;
    const bool writes_wav_;
    bool listening_;
    WavFile wav_;
    // The FM board's register writes not yet handed to wav_thread_.
    std::vector<pc98::SsgStep> steps_;
    size_t retraces_kept_ = 0;               // the run-to steps among them
    std::unique_ptr<WavThread> wav_thread_;  // ends before wav_ closes
    bool sound_played_;
    bool wav_said_ = false;
    bool shot_failed_ = false;
    std::vector<int16_t> sound_;
};
