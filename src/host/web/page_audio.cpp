#include "host/web/page_audio.h"

#include <emscripten.h>

#include "host/common/host_options.h"
#include "machine/ssg.h"

namespace {

constexpr int64_t kRate = int64_t(pc98::Ssg::kSampleRate);
// The queue: 20 ms before each retrace's block, 50 ms at the most.
constexpr int64_t kTarget = kRate / 50;
constexpr int64_t kMost = kRate / 20;

int32_t gain_of(int volume) { return int32_t(int64_t(volume) * AudioPacer::kOne / 100); }

// The samples waiting in the worklet's queue; -1 while the page may not play.
EM_JS(int, page_audio_queued, (), { return Module.pageAudio ? Module.pageAudio.queued() : -1; });
EM_JS(void, page_audio_push, (const int16_t* samples, int count),
      { Module.pageAudio.push(HEAP16.subarray(samples >> 1, (samples >> 1) + count)); });

}  // namespace

PageAudio::PageAudio() : pacer_(kTarget, kMost), gain_(gain_of(HostOptions::kDefaultVolume)) {
    out_.reserve(size_t(kMost) * 2);
}

void PageAudio::set(bool muted, int volume) {
    muted_ = muted;
    gain_ = gain_of(volume);
}

void PageAudio::play(const std::vector<int16_t>& samples) {
    const int queued = page_audio_queued();
    if (queued < 0 || samples.empty()) return;
    out_.clear();
    pacer_.pace(samples, queued, muted_ ? 0 : gain_, out_);
    if (!out_.empty()) page_audio_push(out_.data(), int(out_.size()));
}
