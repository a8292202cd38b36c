// Where the records go: beside a program run from its build folder, in the
// user's data folder for an installed one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/common/program_place.h"
#include "support/scratch_dir.h"
#include "support/test_name.h"

namespace {

namespace fs = std::filesystem;

class ProgramPlaceTest : public ::testing::Test {
protected:
    // Folders a test made read-only become writable again, so that the
    // scratch folder can go.
    void TearDown() override {
        fs::permissions(root_.path(), fs::perms::owner_all, fs::perm_options::add);
        for (const auto& e : fs::recursive_directory_iterator(root_.path()))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    }
    static void spit(const fs::path& p, const std::string& s) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << s;
    }
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // An installed program: PREFIX/bin/zoltrax with its pristine book where
    // the install puts it.
    fs::path install(const std::string& prefix) {
        const fs::path bin = root_ / prefix / "bin";
        spit(bin / "zoltrax", "program");
        spit((bin / installed_data_from_program() / "zolt.dat").lexically_normal(), "pristine");
        return bin / "zoltrax";
    }
    DataHome xdg() {
        xdg_ = (root_ / "xdg").string();
        return {xdg_.c_str(), "/nonexistent-home"};
    }

    const test_support::ScratchDir root_{"place_" + test_support::current_test_name()};
    std::string xdg_;
};

TEST_F(ProgramPlaceTest, BuildFolderKeepsEverythingBesideTheProgram) {
    spit(root_ / "build" / "zoltrax", "program");
    spit(root_ / "build" / "zolt.dat", "records");
    const std::string image = (root_ / "build" / "zoltrax").string();
    const ProgramPlace p = find_program_place(image, xdg(), true);
    EXPECT_EQ(p.shown_path, image);
    EXPECT_EQ(p.records_dir, (root_ / "build").string());
    EXPECT_TRUE(p.warning.empty());
    EXPECT_FALSE(fs::exists(root_ / "xdg"));
}

TEST_F(ProgramPlaceTest, InstalledProgramLivesInTheDataFolderSeededOnce) {
    const fs::path image = install("usr");
    const ProgramPlace first = find_program_place(image.string(), xdg(), true);
    const fs::path folder = root_ / "xdg" / "zoltrax";
    EXPECT_EQ(first.records_dir, folder.string());
    // The folder is made for the lock; the book goes in only when seeded.
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(fs::exists(folder / "zolt.dat"));
    EXPECT_EQ(seed_record_book(first), "");
    EXPECT_EQ(first.shown_path, (folder / "zoltrax").string());
    EXPECT_EQ(first.image, image.string());
    EXPECT_EQ(slurp(folder / "zolt.dat"), "pristine");
    EXPECT_FALSE(fs::exists(folder / "zolt.dat.new"));

    // The player's records are never replaced by the pristine book.
    spit(folder / "zolt.dat", "records");
    const ProgramPlace again = find_program_place(image.string(), xdg(), true);
    EXPECT_EQ(seed_record_book(again), "");
    EXPECT_EQ(again.shown_path, first.shown_path);
    EXPECT_EQ(slurp(folder / "zolt.dat"), "records");

    // A save cut short between deleting the book and renaming its recovery
    // copy into place: the copy is the book, the game puts it in place when
    // it loads, and no pristine book may go in first.
    fs::rename(folder / "zolt.dat", folder / "zolt.$$$");
    const ProgramPlace after_cut = find_program_place(image.string(), xdg(), true);
    EXPECT_EQ(seed_record_book(after_cut), "");
    EXPECT_EQ(after_cut.records_dir, folder.string());
    EXPECT_FALSE(fs::exists(folder / "zolt.dat"));
    EXPECT_EQ(slurp(folder / "zolt.$$$"), "records");
}

TEST_F(ProgramPlaceTest, DataFolderFromHomeWhenXdgIsUnsetOrRelative) {
    const fs::path image = install("usr");
    const std::string home = (root_ / "home").string();
    for (const char* value : {static_cast<const char*>(nullptr), "relative/data"}) {
        const ProgramPlace p = find_program_place(image.string(), {value, home.c_str()}, true);
        EXPECT_EQ(p.records_dir, (root_ / "home" / ".local" / "share" / "zoltrax").string());
    }
    EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(ProgramPlaceTest, HelpLooksWithoutMakingAnything) {
    const fs::path image = install("usr");
    const ProgramPlace p = find_program_place(image.string(), xdg(), false);
    EXPECT_EQ(p.records_dir, (root_ / "xdg" / "zoltrax").string());
    EXPECT_FALSE(fs::exists(root_ / "xdg"));
}

TEST_F(ProgramPlaceTest, NoBookAnywhereLeavesTheProgramWhereItIs) {
    spit(root_ / "build" / "zoltrax", "program");
    const std::string image = (root_ / "build" / "zoltrax").string();
    const ProgramPlace p = find_program_place(image, xdg(), true);
    EXPECT_EQ(p.shown_path, image);
    EXPECT_FALSE(fs::exists(root_ / "xdg"));
}

TEST_F(ProgramPlaceTest, AFolderTooLongForTheGamesFileNamesIsSaid) {
    const fs::path image = install("usr");
    const std::string deep = (root_ / std::string(120, 'd')).string();
    const ProgramPlace p = find_program_place(image.string(), {deep.c_str(), nullptr}, true);
    EXPECT_EQ(p.records_dir, deep + "/zoltrax");
    EXPECT_NE(p.warning.find("longer than the game's file names allow (115 bytes)"), std::string::npos);
    EXPECT_TRUE(find_program_place(image.string(), xdg(), true).warning.empty());
}

TEST_F(ProgramPlaceTest, UnwritableFoldersAreTakenForInstalled) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
    // A read-only copy of a build folder: its own book is the pristine one.
    spit(root_ / "ro" / "zoltrax", "program");
    spit(root_ / "ro" / "zolt.dat", "shipped");
    fs::permissions(root_ / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    const ProgramPlace p = find_program_place((root_ / "ro" / "zoltrax").string(), xdg(), true);
    EXPECT_EQ(p.records_dir, (root_ / "xdg" / "zoltrax").string());
    EXPECT_EQ(seed_record_book(p), "");
    EXPECT_EQ(slurp(root_ / "xdg" / "zoltrax" / "zolt.dat"), "shipped");

    // A data folder that cannot be made: a warning, and the program stays put.
    const fs::path image = install("usr");
    fs::create_directories(root_ / "locked");
    fs::permissions(root_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const std::string locked = (root_ / "locked").string();
    const ProgramPlace q = find_program_place(image.string(), {locked.c_str(), nullptr}, true);
    EXPECT_EQ(q.shown_path, image.string());
    EXPECT_NE(q.warning.find("cannot make"), std::string::npos);
}

}  // namespace
