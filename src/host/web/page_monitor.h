#pragma once
// The page as the machine's monitor: at every retrace the page's input, the
// harness (the sound of the frame), the sound out and the picture into the
// canvas; between retraces the machine sleeps, and the browser runs the
// page, until the next display edge.
#include <cstdint>
#include <vector>

#include "host/compose.h"
#include "host/harness.h"
#include "host/web/page_audio.h"
#include "host/web/page_input.h"
#include "machine/machine.h"

class PageMonitor : public pc98::MachineHost {
public:
    explicit PageMonitor(Harness& harness);

    void retrace_start(pc98::Machine& machine, uint64_t tick) override;
    void wait_until(pc98::Machine& machine, std::chrono::steady_clock::time_point when) override;

    PageInput& input() { return input_; }
    // Ends the run at the next wait for the display (outside any save).
    void stop() { stopping_ = true; }
    PageAudio& audio() { return audio_; }

private:
    void show(const pc98::Machine& machine);

    Harness& harness_;
    PageInput input_;
    PageAudio audio_;
    ScreenComposer composer_;
    std::vector<uint8_t> rgba_;  // the canvas's pixels, 4 bytes each
    bool stopping_ = false;
};
