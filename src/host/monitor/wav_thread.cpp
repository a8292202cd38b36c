#include "host/monitor/wav_thread.h"

WavThread::WavThread(const pc98::Ssg& chip, const pc98::BoardOutput& line, WavFile& wav)
    : chip_(chip), line_(line), wav_(wav), samples_(pc98::BoardOutput::kPendingCapacity) {
    chip_.set_listener(&line_);
    thread_ = std::thread(&WavThread::run, this);
}

void WavThread::hand_over(std::vector<pc98::SsgStep>& steps) {
    {
        const std::lock_guard lock(mutex_);
        // The thread behind: the new steps go after the ones it has yet to take.
        if (handed_.empty())
            handed_.swap(steps);
        else
            handed_.insert(handed_.end(), steps.begin(), steps.end());
    }
    steps.clear();
    handed_or_ending_.notify_one();
}

void WavThread::finish() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    handed_or_ending_.notify_one();
    thread_.join();
}

void WavThread::run() {
    std::vector<pc98::SsgStep> steps;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            handed_or_ending_.wait(lock, [this] { return !handed_.empty() || ending_; });
            if (handed_.empty()) return;
            // The emptied batch goes back, its room kept for the next.
            steps.swap(handed_);
        }
        if (!failed()) play(steps);
        steps.clear();
    }
}

void WavThread::play(const std::vector<pc98::SsgStep>& steps) {
    for (const pc98::SsgStep& step : steps) {
        chip_.play(step);
        if (step.reg != pc98::Ssg::kRunTo) continue;
        wav_.write(samples_.data(), line_.take(samples_.data(), samples_.size()));
        if (!wav_.error().empty()) return failed_.store(true, std::memory_order_release);
    }
}
