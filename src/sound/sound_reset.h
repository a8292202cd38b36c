#pragma once
// The sound driver as at program start: no board found, nothing playing,
// the registers' values unknown.
void sound_reset();
