#pragma once
// A scratch folder of a test's own under the system's temporary folder:
// empty when made, removed with all it holds when the object goes. Its name
// carries a tag and the process id, because ctest runs the tests of one
// program in parallel processes.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace test_support {

class ScratchDir {
public:
    explicit ScratchDir(const std::string& tag)
        : path_(std::filesystem::temp_directory_path() / ("zoltrax_" + tag + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A scratch folder that is the current directory while it lives, so that
// plain file names resolve in it.
class ScratchCurrentDir : public ScratchDir {
public:
    explicit ScratchCurrentDir(const std::string& tag) : ScratchDir(tag), old_(std::filesystem::current_path()) {
        std::filesystem::current_path(path());
    }
    ~ScratchCurrentDir() {
        std::error_code ignored;
        std::filesystem::current_path(old_, ignored);
    }

private:
    std::filesystem::path old_;
};

}  // namespace test_support
