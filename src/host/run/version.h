#pragma once

// The program's version, as the game's start-up and exit banner shows it.
const char* zoltrax_version();
