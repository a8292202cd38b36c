#pragma once

// The program's version, as the game's start-up and exit banner shows it.
const char* zoltrax_version();

// The commit of the source the program was built from: its hash, with
// "-modified" when the build had changes not committed; "unknown" when the
// source came without one.
const char* zoltrax_commit();
