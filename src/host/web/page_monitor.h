#pragma once
// The page as the machine's monitor: at every retrace the page's input, the
// harness (the sound of the frame), the sound out and the picture into the
// canvas; between retraces the machine sleeps, and the browser runs the
// page, until the next display edge. The records folder is stored in
// IndexedDB behind the machine's DOS while the monitor is there.
#include <cstdint>
#include <vector>

#include "dos/dos_machine.h"
#include "host/display/compose.h"
#include "host/monitor/harness.h"
#include "host/web/page_audio.h"
#include "host/web/page_input.h"
#include "host/web/page_records.h"
#include "machine/machine.h"

class PageMonitor : public pc98::MachineHost {
public:
    PageMonitor(Harness& harness, pc98::DosMachine& machine);

    void retrace_start(pc98::Machine& machine, uint64_t tick) override;
    void wait_until(pc98::Machine& machine, std::chrono::steady_clock::time_point when) override;

    PageInput& input() { return input_; }
    // The machine's clock runs `speed` times as fast as the page's (1 unless
    // a test asks for more): the time the clock reads and waits for.
    void set_speed(int speed) { speed_ = speed; }
    std::chrono::steady_clock::time_point wall() const;
    // Ends the run at the next wait for the display (outside any save).
    void stop() { stopping_ = true; }
    PageAudio& audio() { return audio_; }

private:
    void show(const pc98::Machine& machine);

    Harness& harness_;
    PageInput input_;
    PageAudio audio_;
    PageRecords records_;
    ScreenComposer composer_;
    std::vector<uint8_t> rgba_;  // the canvas's pixels, 4 bytes each
    bool stopping_ = false;
    int speed_ = 1;
    std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
};
