#pragma once
#include <atomic>
#include <vector>

#include "host/monitor/batch_handoff.h"
#include "host/monitor/wav_file.h"
#include "machine/board_output.h"
#include "machine/ssg.h"

// A WAV file's sound made on a thread of its own. The machine's thread only
// keeps the FM board's register writes and the points its chip is run to
// (see FmBoard::keep_writes) and hands them over in batches; this thread
// plays them to a copy of the board's chip and output stage, and at each
// point run to writes the samples made, as the machine's thread does with
// the board's own at each retrace: the same calls in the same order, the
// same bytes.
class WavThread {
public:
    // Copies the chip and its output stage as they stand (the FM board's)
    // and starts the thread, which alone writes to `wav` until finish().
    // Throws std::system_error when no thread can be started.
    WavThread(const pc98::Ssg& chip, const pc98::BoardOutput& line, WavFile& wav);
    WavThread(const WavThread&) = delete;
    WavThread& operator=(const WavThread&) = delete;
    ~WavThread() = default;

    // Takes the steps, leaving `steps` empty.
    void hand_over(std::vector<pc98::SsgStep>& steps) { steps_.give(steps); }
    // A vector with room for a batch.
    std::vector<pc98::SsgStep> batch() const { return steps_.batch(); }
    // Returns once every step handed over has been played and its samples
    // written, the thread ended.
    void finish() { steps_.finish(); }
    // True once a write failed (WavFile::error() then says what, and no
    // more sound is made).
    bool failed() const { return failed_.load(std::memory_order_acquire); }

private:
    void play(const std::vector<pc98::SsgStep>& steps);

    pc98::BoardOutput line_;
    pc98::Ssg chip_;  // heard by line_
    WavFile& wav_;
    std::vector<int16_t> samples_;
    std::atomic<bool> failed_ = false;

    BatchThread<pc98::SsgStep> steps_;
};
