#pragma once
#include <cstdint>

// Result codes of the game's operations: 0 success, negative failure.
constexpr int16_t ERR_FILE_MISSING = -2;
constexpr int16_t ERR_NO_MEMORY = -8;
constexpr int16_t ERR_BAD_FORMAT = -13;
constexpr int16_t ERR_REPLAY_END = -18;
constexpr int16_t ERR_WRITE_FAILED = -29;
constexpr int16_t ERR_READ_SHORT = -30;
constexpr int16_t ERR_BAD_PATTERN = -31;
constexpr int16_t ERR_CREATE_FAILED = -82;
