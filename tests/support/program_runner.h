#pragma once
// Runs the built program in a scratch folder of its own (a copy of the
// program and, when asked, of the record book beside it) and collects what
// it wrote and how it ended.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/scratch_dir.h"

namespace test_support {

namespace fs = std::filesystem;

inline fs::path built_program() { return fs::path(ZOLTRAX_BINARY_DIR) / "zoltrax"; }
// The freshly generated record book among the data members, else the one
// the data build put beside the program.
inline fs::path built_record_book() {
    const fs::path fresh = fs::path(ZOLTRAX_BINARY_DIR) / "data" / "zolt.dat";
    return fs::exists(fresh) ? fresh : fs::path(ZOLTRAX_BINARY_DIR) / "zolt.dat";
}
inline fs::path artifact_dir() {
    fs::path dir = fs::path(ZOLTRAX_BINARY_DIR) / "artifacts";
    fs::create_directories(dir);
    return dir;
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ProgramRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// How a scratch folder runs its program: the command (the program and the
// words before its own), and whether the built program is copied in for it.
struct ProgramCommand {
    std::string command = "./zoltrax";
    bool copied = true;
};

class ScratchProgram {
public:
    explicit ScratchProgram(const std::string& name, bool with_record_book = true, ProgramCommand command = {})
        : dir_(name), command_(std::move(command)) {
        if (command_.copied) fs::copy_file(built_program(), program(), fs::copy_options::overwrite_existing);
        if (with_record_book)
            fs::copy_file(built_record_book(), dir_ / "zolt.dat", fs::copy_options::overwrite_existing);
    }

    fs::path dir() const { return dir_.path(); }
    fs::path program() const { return dir_ / "zoltrax"; }

    // Writes the key script and runs the program headless with `args`.
    ProgramRun run(const std::vector<std::string>& args, const std::string& keys = "") const {
        std::string command = "cd '" + dir_.path().string() + "' && " + command_.command + " --headless";
        if (!keys.empty()) {
            std::ofstream(dir_ / "keys.txt") << keys;
            command += " --keys=keys.txt";
        }
        for (const auto& a : args) command += " '" + a + "'";
        command += " >out.txt 2>err.txt";
        ProgramRun r;
        const int status = std::system(command.c_str());
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = read_file(dir_ / "out.txt");
        r.err = read_file(dir_ / "err.txt");
        return r;
    }

private:
    ScratchDir dir_;
    ProgramCommand command_;
};

}  // namespace test_support
