#pragma once
#include <chrono>
#include <cstdint>
#include <functional>

namespace pc98 {

class Machine;

// The display's timing: 56.42 frames a second (the 400-line mode: 24.83 kHz
// line rate, 440 lines a frame), each frame ending in a vertical retrace of
// 40 blank lines (about 1.6 ms). Time passes only in advance(), which moves
// to the next display edge: a retrace start or a retrace end.
//
// Virtual time jumps to the edge at once. Real time waits for it through the
// host; a program that falls behind takes the missed edges one per call
// without waiting (every retrace is still counted, so game speed holds), and
// after a stall longer than kResyncAfter the clock starts afresh from now.
//
// The host can pause the clock: machine time then stands still, advance()
// takes no edge and only waits through the host (one frame a wait, so the
// host's events keep flowing and it can resume); on resuming, the beat is
// taken up from that moment, with no frames missed or made up.
class RetraceClock {
public:
    using Duration = std::chrono::nanoseconds;
    static constexpr Duration kFrame{17724211};  // 1 / 56.42 s
    static constexpr Duration kRetrace{kFrame * 40 / 440};
    static constexpr Duration kActive{kFrame - kRetrace};
    static constexpr std::chrono::milliseconds kResyncAfter{500};

    using WallClock = std::function<std::chrono::steady_clock::time_point()>;

    explicit RetraceClock(Machine& machine);

    // Real time is read from here (the steady clock unless replaced).
    void set_wall_clock(WallClock wall) { wall_ = std::move(wall); }

    void advance(Machine& machine) {
        if (real_time_ || paused_) {
            advance_waiting(machine);
            return;
        }
        take_edge(machine, next_edge());
    }
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool paused() const { return paused_; }
    int64_t tick() const { return tick_; }
    bool in_retrace() const { return in_retrace_; }
    // Machine time of the latest edge, from power-on (display active at 0).
    Duration now() const { return now_; }
    // Retraces taken late in real time (each one was still counted).
    uint64_t late_retraces() const { return late_; }

private:
    Duration next_edge() const {
        // Retrace n starts at n * frame + active and ends a retrace later.
        if (in_retrace_) return kFrame * tick_ + kActive + kRetrace;
        return kFrame * (tick_ + 1) + kActive;
    }
    // advance() when the edge must be waited for: in real time or paused.
    void advance_waiting(Machine& machine);
    void take_edge(Machine& machine, Duration edge) {
        now_ = edge;
        if (in_retrace_) {
            in_retrace_ = false;
            return;
        }
        start_retrace(machine);
    }
    void start_retrace(Machine& machine);
    void wait_while_paused(Machine& machine);
    // Waits in real time for `edge`; false when paused meanwhile.
    bool wait_for_edge(Machine& machine, Duration edge);

    bool real_time_;
    WallClock wall_ = [] { return std::chrono::steady_clock::now(); };
    int64_t tick_ = -1;
    bool in_retrace_ = false;
    Duration now_{0};
    std::chrono::steady_clock::time_point origin_{};
    bool started_ = false;
    bool paused_ = false;
    uint64_t late_ = 0;
};

}  // namespace pc98
