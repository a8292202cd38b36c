#include "host/window/window_audio.h"

#include <cstdio>

#include "machine/ssg.h"

namespace {

constexpr int kRate = int(pc98::Ssg::kSampleRate);
// Samples per device callback: 10 ms, a whole number of milliseconds for
// drivers that pace themselves in those (SDL's disk driver).
constexpr uint16_t kDeviceBuffer = 480;
// The queue: 50 ms before each retrace's block, 100 ms at the most. It
// must outlast the longest the host keeps the machine's thread from
// running (on a loaded machine, stalls of 40 ms and more come every few
// seconds) less the frame the block brings, with the device taking 10 ms
// at a time out of it.
constexpr int64_t kTarget = kRate / 20;
constexpr int64_t kMost = kRate / 10;

// The volume is the gain in percent (HostOptions::kDefaultVolume).
int32_t gain_of(int volume) { return int32_t(int64_t(volume) * AudioPacer::kOne / 100); }

}  // namespace

WindowAudio::WindowAudio(const HostOptions& options)
    : muted_(options.mute), gain_(gain_of(options.volume)), pacer_(kTarget, kMost) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "zoltrax: no sound (%s)\n", SDL_GetError());
        return;
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kDeviceBuffer;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) {
        std::fprintf(stderr, "zoltrax: no sound (%s)\n", SDL_GetError());
        // Without a device the subsystem has nothing to do, but its driver
        // may keep a thread that looks for devices (ALSA's, every 5 s).
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    out_.reserve(size_t(kMost) * 2);
    SDL_PauseAudioDevice(device_, 0);
}

void WindowAudio::toggle_mute() {
    muted_ = !muted_;
    if (muted_) stop();
}

void WindowAudio::stop() {
    if (!device_) return;
    SDL_LockAudioDevice(device_);
    const int64_t queued = int64_t(SDL_GetQueuedAudioSize(device_) / sizeof(int16_t));
    SDL_ClearQueuedAudio(device_);
    out_.clear();
    pacer_.fade_out(queued, out_);
    SDL_QueueAudio(device_, out_.data(), uint32_t(out_.size() * sizeof(int16_t)));
    SDL_UnlockAudioDevice(device_);
}

WindowAudio::~WindowAudio() {
    // SDL_Quit may have closed it already.
    if (device_ && SDL_WasInit(SDL_INIT_AUDIO)) SDL_CloseAudioDevice(device_);
}

void WindowAudio::play(const std::vector<int16_t>& samples) {
    if (!device_ || samples.empty()) return;
    const int64_t queued = int64_t(SDL_GetQueuedAudioSize(device_) / sizeof(int16_t));
    out_.clear();
    pacer_.pace(samples, queued, muted_ ? 0 : gain_, out_);
    SDL_QueueAudio(device_, out_.data(), uint32_t(out_.size() * sizeof(int16_t)));
}
