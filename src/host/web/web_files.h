#pragma once
// The files of the browser build: the program as DOS names it, and the data
// pack that stands for the program's file (the pack alone, with no program
// image before it).
inline constexpr char kProgramName[] = "zoltrax";
inline constexpr char kPackName[] = "zoltrax.pak";

// Where the page keeps them in its file system: the pack stands as the
// program's file, the pristine record book beside it as an installed game
// has it, and the records (the IndexedDB folder) in the data folder.
inline constexpr char kPageImage[] = "/app/bin/zoltrax";
inline constexpr char kPagePristineBook[] = "/app/share/zoltrax/zolt.dat";
inline constexpr char kPageDataHome[] = "/data";
