// The game's folder in the user's base directories: the variable's when it
// is absolute, else the default in the home folder, which comes from HOME
// when that is absolute and else from the password database.
#include "host/common/user_folder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <string>

namespace {

TEST(UserFolder, TheVariableWhenAbsoluteElseTheHomeFoldersDefault) {
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    const std::string account_home = pw->pw_dir;
    const struct {
        const char* xdg_home;
        const char* home;
        const char* home_default;
        std::string folder;
    } cases[] = {
        {"/data", "/home/u", kDataHomeDefault, "/data/zoltrax"},
        {"relative/data", "/home/u", kDataHomeDefault, "/home/u/.local/share/zoltrax"},
        {"", "/home/u", kConfigHomeDefault, "/home/u/.config/zoltrax"},
        {nullptr, "/home/u", kConfigHomeDefault, "/home/u/.config/zoltrax"},
        {nullptr, "relative/home", kConfigHomeDefault, account_home + "/.config/zoltrax"},
        {nullptr, nullptr, kDataHomeDefault, account_home + "/.local/share/zoltrax"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(user_folder(c.xdg_home, c.home, c.home_default).string(), c.folder)
            << (c.xdg_home ? c.xdg_home : "(unset)") << ", " << (c.home ? c.home : "(unset)");
}

}  // namespace
