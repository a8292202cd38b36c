/*
 * At a retrace the sound is taken first, then the keys are set, the shots due are written and the
 * tick limit is tested, so the tick that reaches the limit still gets its sound and shots. Sound
 * has two paths, chosen in attach(): register steps gathered in steps_ and handed in batches to a
 * WAV thread, or samples rendered here into sound_ and written at once. close_outputs() must come
 * last, as it hands over the batch still open and ends the thread before closing the file.
 */
#include "host/monitor/harness.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/common/host_stop.h"
#include "host/common/key_codes.h"
#include "host/display/compose.h"
#include "host/monitor/png_writer.h"
#include "machine/fm_board.h"
#include "machine/keyboard.h"
#include "machine/retrace_clock.h"

namespace {

// The retraces whose steps are kept before they go to the WAV thread
// (about 1.1 s of sound): a hand-over costs a few microseconds, and the
// thread's work on the last batch, after the run's end, lengthens the run.
constexpr size_t kRetracesPerHandOver = 64;

}  // namespace

Harness::Harness(const HostOptions& options)
    : max_ticks_(options.max_ticks),
      writes_wav_(!options.wav_path.empty()),
      listening_(!options.headless || writes_wav_),
      sound_played_(!options.headless) {
    if (!options.keys_path.empty()) script_ = std::make_unique<KeyScript>(options.keys_path);
    for (const ShotRequest& shot : options.shots) {
        std::filesystem::path folder = std::filesystem::path(shot.path).parent_path();
        // A bare file name has an empty parent path, which names no directory, so the current
        // folder is tested instead.
        if (folder.empty()) folder = ".";
        if (!std::filesystem::is_directory(folder) || ::access(folder.c_str(), W_OK) != 0)
            throw HostOptionError("--shot: cannot write " + shot.path + " (folder " + folder.string() +
                                  " is missing or not writable)");
        shots_.emplace(shot.tick, shot.path);
    }
    if (!shots_.empty()) frame_.resize(kComposePixels);
    std::string error;
    if (!options.wav_path.empty() && !wav_.open(options.wav_path, pc98::Ssg::kSampleRate, error))
        throw HostOptionError("--wav: " + error);
    sound_.reserve(pc98::BoardOutput::kPendingCapacity);
}

void Harness::hold_keys(pc98::Machine& machine, std::vector<uint8_t>& held, const std::vector<uint8_t>& keys) {
    pc98::Keyboard& keyboard = machine.keyboard();
    std::array<bool, 256> was{}, now{};
    for (uint8_t k : held) was[k] = true;
    for (uint8_t k : keys) now[k] = true;
    for (uint8_t k : held)
        if (!now[k]) keyboard.set_key(k, false);
    // Taken from the new set: Shift and a letter going down on one tick give the shifted character
    // whichever the list names first.
    const bool shifted = now[key_codes::SHIFT];
    for (uint8_t k : keys) {
        if (was[k]) continue;
        was[k] = true;  // a key named twice goes down once
        keyboard.set_key(k, true);
        if (auto c = key_codes::dos_char(k, shifted)) keyboard.push_char(*c);
    }
    held = keys;
}

void Harness::attach(pc98::Machine& machine) {
    pc98::FmBoard* fm = machine.fm_board();
    if (!fm) return;
    fm->ssg().set_rendering(listening_);
    // A thread already running is kept, so set_played() can come back here during a run.
    if (sound_played_ || !wav_.is_open() || wav_thread_) return;
    // The file's bytes reach the system on a thread of their own too.
    wav_.write_behind();
    try {
        wav_thread_ = std::make_unique<WavThread>(fm->ssg(), fm->output(), wav_);
    } catch (const std::system_error&) {
        return;  // the sound is made here, retrace by retrace
    }
    steps_ = wav_thread_->batch();
    fm->keep_writes(&steps_);
}

void Harness::set_played(pc98::Machine& machine, bool played) {
    listening_ = played || writes_wav_;
    attach(machine);
}

void Harness::take_sound(pc98::Machine& machine) {
    sound_.clear();
    pc98::FmBoard* fm = machine.fm_board();
    if (!fm || !listening_) return;
    if (wav_thread_) {
        steps_.push_back({machine.clock().now(), pc98::Ssg::kRunTo, 0});
        // A batch short of 64 retraces stays in steps_ until close_outputs(); sound_ stays empty
        // on this path.
        if (++retraces_kept_ == kRetracesPerHandOver) {
            wav_thread_->hand_over(steps_);
            retraces_kept_ = 0;
        }
        return say_wav_failure();
    }
    fm->ssg().advance_to(machine.clock().now());
    pc98::BoardOutput& line = fm->output();
    sound_.resize(line.pending());
    sound_.resize(line.take(sound_.data(), sound_.size()));
    wav_.write(sound_.data(), sound_.size());
    say_wav_failure();
}

void Harness::say_wav_failure() {
    // The WAV thread's file is read only once the thread says it failed.
    const bool failed = wav_thread_ ? wav_thread_->failed() : !wav_.error().empty();
    if (wav_said_ || !failed) return;
    std::fprintf(stderr, "zoltrax: --wav: %s\n", wav_.error().c_str());
    wav_said_ = true;
}

bool Harness::close_outputs() {
    if (wav_thread_) {
        wav_thread_->hand_over(steps_);
        wav_thread_->finish();
        wav_thread_.reset();
    }
    wav_.close();
    // wav_thread_ is null by now, so wav_.error() itself is looked at, after the close.
    say_wav_failure();
    return wav_said_ || shot_failed_;
}

void Harness::on_retrace(pc98::Machine& machine, uint64_t tick) {
    take_sound(machine);
    if (script_) {
        try {
            // Asked at every tick, since this call is what moves the script on. When a script's
            // lines for ticks 10 and 12 are passed in one call, changes() rises by two and only
            // the keys of 12 are pressed.
            const std::vector<uint8_t>& keys = script_->keys_at(tick);
            // The keys change only at the script's lines: between them a tick costs nothing.
            if (script_->changes() != applied_changes_) {
                hold_keys(machine, held_, keys);
                applied_changes_ = script_->changes();
            }
        } catch (const KeyScript::Error& e) {
            std::fprintf(stderr, "zoltrax: --keys: %s\n", e.what());
            throw HostStop{kExitBadInput};
        }
    }
    // A shot whose tick was skipped is taken at the next retrace, and all shots due share one
    // composed frame.
    if (!shots_.empty() && shots_.begin()->first <= tick) {
        compose_screen(machine, frame_.data());
        while (!shots_.empty() && shots_.begin()->first <= tick) {
            std::string error;
            if (!write_png(shots_.begin()->second, frame_.data(), kComposeWidth, kComposeHeight, error)) {
                std::fprintf(stderr, "zoltrax: --shot: %s\n", error.c_str());
                shot_failed_ = true;
            }
            // A shot that failed is dropped too, so it is not tried again at the next retrace.
            shots_.erase(shots_.begin());
        }
    }
    // A limit of 0 is still a limit and ends the run at the first retrace.
    if (max_ticks_ && tick >= *max_ticks_) {
        std::fprintf(stderr, "tick limit reached\n");
        throw HostStop{kExitTickLimit};
    }
}
