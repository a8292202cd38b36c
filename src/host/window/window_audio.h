#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/common/audio_pacer.h"
#include "host/common/host_options.h"

// The window's sound: the machine's 48 kHz samples, handed over at every
// retrace, go to SDL's audio queue (48 kHz, 16-bit, mono) through the
// pacer. When the machine stalls no samples come and the queue runs out
// into silence; when it is paused, and at the mute key, what the queue
// holds is faded out at once, and unmuted or going on the sound fades in.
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
    void toggle_mute();
    bool muted() const { return muted_; }
    // Whether an audio device plays the sound.
    bool plays() const { return device_ != 0; }
    // The machine stands still (paused, or switched off): the queue fades out.
    void stop();

private:
    SDL_AudioDeviceID device_ = 0;
    bool muted_;
    int32_t gain_;
    AudioPacer pacer_;
    std::vector<int16_t> out_;
};
