#pragma once
// The page's sound: the machine's 48 kHz samples, handed over at every
// retrace, go through the pacer to the page's audio worklet (48 kHz, 16-bit
// mono), queued at most 50 ms ahead. Until the browser lets the page play
// (its first key or click) nothing is queued.
#include <cstdint>
#include <vector>

#include "host/common/audio_pacer.h"

class PageAudio {
public:
    PageAudio();
    void play(const std::vector<int16_t>& samples);
    void set(bool muted, int volume);

private:
    AudioPacer pacer_;
    bool muted_ = false;
    int32_t gain_;
    std::vector<int16_t> out_;
};
