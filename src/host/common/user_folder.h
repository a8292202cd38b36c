#pragma once
// The game's own folder in one of the user's base directories, as the XDG
// base directory rules place them: the directory a variable names
// (XDG_DATA_HOME, XDG_CONFIG_HOME) when it holds an absolute path (a
// relative one is to be ignored), else its default in the home folder; the
// home folder from HOME when that is absolute, else from the password
// database.
#include <filesystem>

// The base directories' places in the home folder when their variables do
// not name one.
inline constexpr const char* kDataHomeDefault = ".local/share";
inline constexpr const char* kConfigHomeDefault = ".config";

// The game's folder ("zoltrax") in the base directory: `xdg_home` is the
// variable's value, `home` that of HOME, `home_default` one of the defaults
// above (either variable may be null). Empty when no home folder is known.
std::filesystem::path user_folder(const char* xdg_home, const char* home, const char* home_default);
