#pragma once
// The files of the browser build: the program as DOS names it, and the data
// pack that stands for the program's file (the pack alone, with no program
// image before it).
inline constexpr char kProgramName[] = "zoltrax";
inline constexpr char kPackName[] = "zoltrax.pak";
