// The rename that never replaces what stands under the new name, both ways
// of checking, on the host's file system in a scratch folder.
#include "dos/rename_no_replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/scratch_dir.h"
#include "support/test_name.h"

namespace {

namespace fs = std::filesystem;
using pc98::NameCheck;
using pc98::rename_no_replace;

// A missing file or a folder gives an empty string instead of an error.
std::string held(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next step looks at it.
void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

class RenameNoReplace : public ::testing::TestWithParam<NameCheck> {
protected:
    // The tests use bare relative names and one wipes the current folder, so this must have made a
    // scratch folder current before a test body runs.
    test_support::ScratchCurrentDir dir{"rename_" + test_support::current_test_name()};
};

std::string check_name(const ::testing::TestParamInfo<NameCheck>& p) {
    return p.param == NameCheck::Kernel ? "Kernel" : "LookFirst";
}

INSTANTIATE_TEST_SUITE_P(Checks, RenameNoReplace, ::testing::Values(NameCheck::Kernel, NameCheck::LookFirst),
                         check_name);

TEST_P(RenameNoReplace, RenamesOnlyWhereNothingHasTheName) {
    const struct {
        const char* what;
        void (*plant)();  // what stands at "new" before the rename
        int error;        // 0: renamed
    } cases[] = {
        {"nothing", [] {}, 0},
        {"a file", [] { put("new", "old bytes"); }, EEXIST},
        {"a link to nothing", [] { fs::create_symlink("nowhere", "new"); }, EEXIST},
        {"a link to a file",
         [] {
             put("other", "other bytes");
             fs::create_symlink("other", "new");
         },
         EEXIST},
        {"a folder", [] { fs::create_directory("new"); }, EEXIST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the file renamed to "new" by the first case would still stand there, and
        // creating a link of that name would throw.
        for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        put("source", "source bytes");
        c.plant();
        // Asks about the name itself without following it, since a link to nothing would otherwise
        // look like a free name.
        const bool link = fs::is_symlink(fs::symlink_status("new"));
        // For a link the target's name is compared, as reading through a dangling one gives an
        // empty string whether or not it was touched.
        const std::string before = link ? fs::read_symlink("new").string() : held("new");
        errno = 0;
        const int r = rename_no_replace("source", "new", GetParam());
        // On success errno is ignored, because its value means nothing then.
        EXPECT_EQ(r == 0 ? 0 : errno, c.error);
        if (c.error == 0) {
            EXPECT_FALSE(fs::exists(fs::symlink_status("source")));
            EXPECT_EQ(held("new"), "source bytes");
        } else {
            EXPECT_EQ(held("source"), "source bytes");
            EXPECT_EQ(link ? fs::read_symlink("new").string() : held("new"), before);
        }
    }
}

TEST_P(RenameNoReplace, AMissingSourceIsMissing) {
    errno = 0;
    EXPECT_EQ(rename_no_replace("source", "new", GetParam()), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(fs::exists(fs::symlink_status("new")));
}

// Another process putting a file under the name just before the rename:
// the kernel's check keeps it, where a look made earlier would not.
TEST(RenameNoReplaceRace, AFilePutThereJustBeforeTheRenameIsKept) {
    test_support::ScratchCurrentDir dir{"rename_race"};
    put("probe", "");
    // Tries the flag on a throwaway file first: EINVAL means the file system does not support it,
    // and only that skips the test.
    if (::renameat2(AT_FDCWD, "probe", AT_FDCWD, "probed", RENAME_NOREPLACE) != 0 && errno == EINVAL)
        GTEST_SKIP() << "this file system has no rename that keeps the new name's file";
    put("source", "source bytes");
    errno = 0;
    // The callback creates "new" after the call has begun but before the rename itself, so only a
    // check made as part of the rename can answer EEXIST and leave both files as they were.
    EXPECT_EQ(rename_no_replace("source", "new", NameCheck::Kernel, [] { put("new", "planted"); }), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(held("new"), "planted");
    EXPECT_EQ(held("source"), "source bytes");
}

}  // namespace
