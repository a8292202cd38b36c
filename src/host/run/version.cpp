#include "host/run/version.h"

#include <string>

#include "screen/game_exit.h"
#include "source_commit.h"

const char* zoltrax_version() {
    // The version is the one the game's banner shows: "ZOLTRAX version V  -  …".
    static const std::string version = [] {
        const std::string banner = exit_banner();
        const std::string marker = "version ";
        const size_t from = banner.find(marker) + marker.size();
        return banner.substr(from, banner.find(' ', from) - from);
    }();
    return version.c_str();
}

const char* zoltrax_commit() { return ZOLTRAX_SOURCE_COMMIT; }
