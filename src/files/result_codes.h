#pragma once
#include <cstdint>

// Result codes of the game's operations. 0 is success and every other code
// a failure: the shell hands a failure as it is to game_exit, which prints
// the code's message (the unknown-error one for a code without its own) and
// ends the program with the code's low 8 bits as the DOS return code.
// The codes of the files, the records and the shell are negative.
constexpr int16_t ERR_FILE_MISSING = -2;
constexpr int16_t ERR_NO_MEMORY = -8;
constexpr int16_t ERR_BAD_FORMAT = -13;
constexpr int16_t ERR_REPLAY_END = -18;
constexpr int16_t ERR_WRITE_FAILED = -29;
constexpr int16_t ERR_READ_SHORT = -30;
constexpr int16_t ERR_BAD_PATTERN = -31;
constexpr int16_t ERR_CREATE_FAILED = -82;
// The race's one positive code: its position file cannot be loaded, or a
// live race's replay or record book cannot be saved. game_exit shows it as
// the unknown error, and DOS receives return code 1.
constexpr int16_t ERR_RACE_FAILED = 1;
