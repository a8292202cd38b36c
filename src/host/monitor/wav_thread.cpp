#include "host/monitor/wav_thread.h"

namespace {

// Room for a batch of steps: a retrace's run-to step and a few register
// writes, for tens of retraces.
constexpr size_t kStepsRoom = 4096;

pc98::Ssg heard_by(const pc98::Ssg& chip, pc98::BoardOutput& line) {
    pc98::Ssg copy = chip;
    copy.set_listener(&line);
    return copy;
}

}  // namespace

WavThread::WavThread(const pc98::Ssg& chip, const pc98::BoardOutput& line, WavFile& wav)
    : line_(line),
      chip_(heard_by(chip, line_)),
      wav_(wav),
      samples_(pc98::BoardOutput::kPendingCapacity),
      steps_(kStepsRoom, [this](const std::vector<pc98::SsgStep>& steps) {
          if (!failed()) play(steps);
      }) {}

void WavThread::play(const std::vector<pc98::SsgStep>& steps) {
    for (const pc98::SsgStep& step : steps) {
        chip_.play(step);
        if (step.reg != pc98::Ssg::kRunTo) continue;
        wav_.write(samples_.data(), line_.take(samples_.data(), samples_.size()));
        if (!wav_.error().empty()) return failed_.store(true, std::memory_order_release);
    }
}
