#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/common/audio_pacer.h"
#include "host/common/host_options.h"

// The window's sound: the machine's 48 kHz samples, handed over at every
// retrace, go to SDL's audio queue (48 kHz, 16-bit, mono) through the
// pacer. When the machine stops (paused, stalled) no samples come and the
// queue runs out into silence.
class WindowAudio {
public:
    static constexpr SDL_Scancode kMuteKey = SDL_SCANCODE_END;

    // Without an audio device the window runs silent (said on standard error).
    explicit WindowAudio(const HostOptions& options);
    ~WindowAudio();
    WindowAudio(const WindowAudio&) = delete;
    WindowAudio& operator=(const WindowAudio&) = delete;

    void play(const std::vector<int16_t>& samples);
    // The mute key: sound off or on.
    void toggle_mute() { muted_ = !muted_; }
    bool muted() const { return muted_; }

private:
    SDL_AudioDeviceID device_ = 0;
    bool muted_;
    int32_t gain_;
    AudioPacer pacer_;
    std::vector<int16_t> out_;
};
