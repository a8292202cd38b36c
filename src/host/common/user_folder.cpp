/*
 * Builds the path of the game's folder from the environment's values, with the password database
 * as the last resort; it does not make the folder.
 */
#include "host/common/user_folder.h"

#include <pwd.h>
#include <unistd.h>

namespace {

constexpr const char* kGameFolder = "zoltrax";

// Null and the empty string both count as not absolute, so an unset variable falls through to the
// next source.
bool absolute(const char* path) { return path && path[0] == '/'; }

std::filesystem::path home_folder(const char* home) {
    if (absolute(home)) return home;
    const passwd* pw = ::getpwuid(::getuid());
    return pw && absolute(pw->pw_dir) ? pw->pw_dir : std::filesystem::path();
}

}  // namespace

std::filesystem::path user_folder(const char* xdg_home, const char* home, const char* home_default) {
    if (absolute(xdg_home)) return std::filesystem::path(xdg_home) / kGameFolder;
    const std::filesystem::path folder = home_folder(home);
    if (folder.empty()) return {};
    return folder / home_default / kGameFolder;
}
