#include "host/web/page_monitor.h"

#include <emscripten.h>

#include "host/common/host_stop.h"
#include "machine/retrace_clock.h"

namespace {

// Rows [first, first + count) of the picture, RGBA, into the canvas.
EM_JS(void, page_show_rows, (const uint8_t* rgba, int width, int height, int first, int count),
      { Module.pageShow(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, first, count); });
// The page's work at a retrace: its game controllers, and the retrace told
// to whoever watches the page.
EM_JS(void, page_retrace, (double tick), { Module.pageRetrace(tick); });

}  // namespace

PageMonitor::PageMonitor(Harness& harness, pc98::DosMachine& machine)
    : harness_(harness), records_(machine), rgba_(size_t(kComposeWidth) * kComposeHeight * 4, 0xFF) {}

void PageMonitor::retrace_start(pc98::Machine& machine, uint64_t tick) {
    input_.retrace(machine);
    page_retrace(double(tick));
    harness_.on_retrace(machine, tick);
    audio_.play(harness_.sound());
    show(machine);
}

void PageMonitor::wait_until(pc98::Machine& machine, std::chrono::steady_clock::time_point when) {
    // One wake-up a frame, at the retrace start, as the window's: the
    // retrace end is not waited for.
    if (stopping_) throw HostStop{0};
    if (machine.clock().in_retrace() && !machine.clock().paused()) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - wall()) / speed_;
    // The browser gets the page at least once a frame, also when the machine runs late.
    emscripten_sleep(unsigned(std::max<int64_t>(left.count(), 0)));
}

std::chrono::steady_clock::time_point PageMonitor::wall() const {
    return origin_ + (std::chrono::steady_clock::now() - origin_) * speed_;
}

// Only the changed rows go to the canvas, as one run from the first to the last.
void PageMonitor::show(const pc98::Machine& machine) {
    if (composer_.update(machine) == 0) return;
    int first = -1, last = -1;
    for (int y = 0; y < kComposeHeight; ++y) {
        if (!composer_.line_changed(y)) continue;
        if (first < 0) first = y;
        last = y;
        const uint32_t* from = composer_.frame() + size_t(y) * kComposeWidth;
        uint8_t* to = &rgba_[size_t(y) * kComposeWidth * 4];
        for (int x = 0; x < kComposeWidth; ++x, to += 4) {
            to[0] = uint8_t(from[x] >> 16);
            to[1] = uint8_t(from[x] >> 8);
            to[2] = uint8_t(from[x]);
        }
    }
    page_show_rows(rgba_.data(), kComposeWidth, kComposeHeight, first, last - first + 1);
}
