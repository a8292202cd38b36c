#include "sound/notes.h"
#include "sound/sound_data.h"

namespace {

using namespace notes;

// The title tune, composed for this game: 24 bars of 4/4 in A minor at about
// 120 beats a minute (a tick is a sixteenth note, 7 frames; 2,688 frames,
// 47.6 s before it loops), in three sections of eight bars: the theme
// (Am F G Em Am F G E), a second section in the relative major that climbs
// back to the dominant (F G Em Am Dm G C E), and the theme varied (the bass
// syncopated, the arpeggios turned, the melody an answer a third higher
// that ends on the tonic). Octave bass on A (in the second section root,
// octave and fifth), arpeggios on B (up and down over an octave and a half
// in the second section), the melody on C.
constexpr uint8_t kTitleBass[] = {
    A2,       2, A3, 2, A2, 2, A3, 2, A2,  2, A3, 2, A2,  2, A3,  2,  // Am, the theme
    F2,       2, F3, 2, F2, 2, F3, 2, F2,  2, F3, 2, F2,  2, F3,  2,  // F
    G2,       2, G3, 2, G2, 2, G3, 2, G2,  2, G3, 2, G2,  2, G3,  2,  // G
    E2,       2, E3, 2, E2, 2, E3, 2, E2,  2, E3, 2, E2,  2, E3,  2,  // Em
    A2,       2, A3, 2, A2, 2, A3, 2, A2,  2, A3, 2, A2,  2, A3,  2,  // Am
    F2,       2, F3, 2, F2, 2, F3, 2, F2,  2, F3, 2, F2,  2, F3,  2,  // F
    G2,       2, G3, 2, G2, 2, G3, 2, G2,  2, G3, 2, G2,  2, G3,  2,  // G
    E2,       2, E3, 2, E2, 2, E3, 2, E2,  2, E3, 2, E2,  2, E3,  2,  // E
    F2,       2, F3, 2, F2, 2, C3, 2, F2,  2, F3, 2, C3,  2, F3,  2,  // F, the second section
    G2,       2, G3, 2, G2, 2, D3, 2, G2,  2, G3, 2, D3,  2, G3,  2,  // G
    E2,       2, E3, 2, E2, 2, B2, 2, E2,  2, E3, 2, B2,  2, E3,  2,  // Em
    A2,       2, A3, 2, A2, 2, E3, 2, A2,  2, A3, 2, E3,  2, A3,  2,  // Am
    D2,       2, D3, 2, D2, 2, A2, 2, D2,  2, D3, 2, A2,  2, D3,  2,  // Dm
    G2,       2, G3, 2, G2, 2, D3, 2, G2,  2, G3, 2, D3,  2, G3,  2,  // G
    C2,       2, C3, 2, C2, 2, G2, 2, C2,  2, C3, 2, G2,  2, C3,  2,  // C
    E2,       2, E3, 2, E2, 2, B2, 2, E2,  2, E3, 2, Gs2, 2, E3,  2,  // E
    A2,       3, A3, 1, A2, 2, A3, 2, A2,  2, E3, 2, A3,  2, G3,  2,  // Am, the theme varied
    F2,       3, F3, 1, F2, 2, F3, 2, F2,  2, C3, 2, F3,  2, E3,  2,  // F
    G2,       3, G3, 1, G2, 2, G3, 2, G2,  2, D3, 2, G3,  2, E3,  2,  // G
    E2,       3, E3, 1, E2, 2, E3, 2, E2,  2, B2, 2, E3,  2, D3,  2,  // Em
    A2,       3, A3, 1, A2, 2, A3, 2, A2,  2, E3, 2, A3,  2, G3,  2,  // Am
    F2,       3, F3, 1, F2, 2, F3, 2, F2,  2, C3, 2, F3,  2, E3,  2,  // F
    G2,       3, G3, 1, G2, 2, G3, 2, G2,  2, D3, 2, G3,  2, E3,  2,  // G
    E2,       3, E3, 1, E2, 2, E3, 2, Gs2, 2, B2, 2, E3,  2, Gs2, 2,  // E
    SEQ_LOOP, 0,
};
constexpr uint8_t kTitleArpeggio[] = {
    A3,       2, C4,  2, E4, 2, C4,  2, A3,  2, C4,  2, E4, 2, C4,  2,  // Am, the theme
    F3,       2, A3,  2, C4, 2, A3,  2, F3,  2, A3,  2, C4, 2, A3,  2,  // F
    G3,       2, B3,  2, D4, 2, B3,  2, G3,  2, B3,  2, D4, 2, B3,  2,  // G
    E3,       2, G3,  2, B3, 2, G3,  2, E3,  2, G3,  2, B3, 2, G3,  2,  // Em
    A3,       2, C4,  2, E4, 2, C4,  2, A3,  2, C4,  2, E4, 2, C4,  2,  // Am
    F3,       2, A3,  2, C4, 2, A3,  2, F3,  2, A3,  2, C4, 2, A3,  2,  // F
    G3,       2, B3,  2, D4, 2, B3,  2, G3,  2, B3,  2, D4, 2, B3,  2,  // G
    E3,       2, Gs3, 2, B3, 2, Gs3, 2, E3,  2, Gs3, 2, B3, 2, Gs3, 2,  // E
    F3,       2, A3,  2, C4, 2, F4,  2, A4,  2, F4,  2, C4, 2, A3,  2,  // F, the second section
    G3,       2, B3,  2, D4, 2, G4,  2, B4,  2, G4,  2, D4, 2, B3,  2,  // G
    E3,       2, G3,  2, B3, 2, E4,  2, G4,  2, E4,  2, B3, 2, G3,  2,  // Em
    A3,       2, C4,  2, E4, 2, A4,  2, C5,  2, A4,  2, E4, 2, C4,  2,  // Am
    D3,       2, F3,  2, A3, 2, D4,  2, F4,  2, D4,  2, A3, 2, F3,  2,  // Dm
    G3,       2, B3,  2, D4, 2, G4,  2, B4,  2, G4,  2, D4, 2, B3,  2,  // G
    C3,       2, E3,  2, G3, 2, C4,  2, E4,  2, C4,  2, G3, 2, E3,  2,  // C
    E3,       2, Gs3, 2, B3, 2, E4,  2, Gs4, 2, E4,  2, B3, 2, Gs3, 2,  // E
    A3,       2, E4,  2, A4, 2, E4,  2, C4,  2, E4,  2, A4, 2, E4,  2,  // Am, the theme varied
    F3,       2, C4,  2, F4, 2, C4,  2, A3,  2, C4,  2, F4, 2, C4,  2,  // F
    G3,       2, D4,  2, G4, 2, D4,  2, B3,  2, D4,  2, G4, 2, D4,  2,  // G
    E3,       2, B3,  2, E4, 2, B3,  2, G3,  2, B3,  2, E4, 2, B3,  2,  // Em
    A3,       2, E4,  2, A4, 2, E4,  2, C4,  2, E4,  2, A4, 2, E4,  2,  // Am
    F3,       2, C4,  2, F4, 2, C4,  2, A3,  2, C4,  2, F4, 2, C4,  2,  // F
    G3,       2, D4,  2, G4, 2, D4,  2, B3,  2, D4,  2, G4, 2, D4,  2,  // G
    E3,       2, B3,  2, E4, 2, B3,  2, Gs3, 2, B3,  2, E4, 2, B3,  2,  // E
    SEQ_LOOP, 0,
};
constexpr uint8_t kTitleMelody[] = {
    A4,       2, C5,  2, E5, 2, A5, 4, G5,       2, E5, 2, C5, 2,         // Am, the theme
    F5,       4, E5,  2, D5, 2, C5, 4, A4,       4,                       // F
    G4,       2, B4,  2, D5, 2, G5, 4, F5,       2, E5, 2, D5, 2,         // G
    E5,       6, D5,  2, B4, 4, G4, 4,                                    // Em
    A4,       2, C5,  2, E5, 2, A5, 4, B5,       2, C6, 4,                // Am
    A5,       4, F5,  2, A5, 2, C6, 4, A5,       4,                       // F
    B5,       4, G5,  2, B5, 2, D6, 4, B5,       2, G5, 2,                // G
    Gs5,      4, E5,  2, B4, 2, E5, 4, SEQ_REST, 4,                       // E
    A5,       4, G5,  2, F5, 2, E5, 4, C5,       4,                       // F, the second section
    D5,       6, E5,  2, G5, 4, D5, 4,                                    // G
    E5,       4, G5,  4, B5, 4, G5, 4,                                    // Em
    A5,       8, G5,  4, E5, 4,                                           // Am
    F5,       4, A5,  2, F5, 2, D5, 4, F5,       4,                       // Dm
    G5,       4, B5,  2, G5, 2, D5, 4, B4,       4,                       // G
    C5,       4, E5,  4, G5, 4, C6, 4,                                    // C
    B5,       6, Gs5, 2, E5, 4, B4, 4,                                    // E
    A4,       2, C5,  2, E5, 2, A5, 2, C6,       2, B5, 2, A5, 2, E5, 2,  // Am, the theme varied
    F5,       4, A5,  2, F5, 2, E5, 2, D5,       2, C5, 4,                // F
    G5,       2, D5,  2, B4, 2, D5, 2, G5,       4, B5, 4,                // G
    B5,       2, A5,  2, G5, 4, E5, 4, B4,       4,                       // Em
    A5,       2, C6,  2, E6, 4, D6, 2, C6,       2, B5, 2, C6, 2,         // Am
    A5,       4, F5,  2, A5, 2, C6, 2, D6,       2, C6, 4,                // F
    D6,       4, B5,  2, G5, 2, B5, 2, D6,       2, E6, 4,                // G
    B5,       4, Gs5, 2, E5, 2, A5, 8,                                    // E, to A
    SEQ_LOOP, 0,
};

// Under the round banner and the grid list: the engines' key held in the
// bass, a soft chord on B and a bell-like figure falling through each chord
// on C (Am F G E), 4 bars, 7.9 s a loop.
constexpr uint8_t kGridBass[] = {
    A2,       2, A2, 2, A3, 2, A2, 2, A2, 2, A2, 2, A3, 2, A2,  2,  // Am
    F2,       2, F2, 2, F3, 2, F2, 2, F2, 2, F2, 2, F3, 2, F2,  2,  // F
    G2,       2, G2, 2, G3, 2, G2, 2, G2, 2, G2, 2, G3, 2, G2,  2,  // G
    E2,       2, E2, 2, E3, 2, E2, 2, E2, 2, E2, 2, E3, 2, Gs2, 2,  // E
    SEQ_LOOP, 0,
};
constexpr uint8_t kGridChord[] = {
    C4,       8, E4,  8,  // Am
    C4,       8, A3,  8,  // F
    B3,       8, D4,  8,  // G
    B3,       8, Gs3, 8,  // E
    SEQ_LOOP, 0,
};
constexpr uint8_t kGridBell[] = {
    A5,       4, E5, 4, C5, 4, E5, 4,  // Am
    A5,       4, F5, 4, C5, 4, F5, 4,  // F
    G5,       4, D5, 4, B4, 4, D5, 4,  // G
    Gs5,      4, E5, 4, B4, 4, E5, 4,  // E
    SEQ_LOOP, 0,
};

}  // namespace

// level, fade, floor, dip per voice.
const Tune TUNE_TABLE[TUNE_COUNT] = {
    {7, {{kTitleBass, 11, 6, 8, 4}, {kTitleArpeggio, 8, 3, 5, 0}, {kTitleMelody, 12, 5, 8, 3}}},
    {7, {{kGridBass, 10, 3, 6, 3}, {kGridChord, 8, 6, 5, 0}, {kGridBell, 9, 2, 3, 0}}},
};
