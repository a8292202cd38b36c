#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// An input script: lines "TICK KEY..." saying that from retrace tick TICK on
// exactly these keys are held. Ticks rise; "#" starts a comment. The file is
// read lazily, one line at a time and only when a tick is reached that the
// lines read so far cannot answer, so a named pipe can drive the machine in
// lockstep.
class KeyScript {
public:
    struct Error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // The longest line taken, in bytes without its line feed.
    static constexpr size_t kLineMax = 4096;

    explicit KeyScript(std::string path);
    ~KeyScript();
    KeyScript(const KeyScript&) = delete;
    KeyScript& operator=(const KeyScript&) = delete;

    // The scan codes held at `tick`. Ticks asked for must not go down.
    // Throws Error for a file that cannot be read or a malformed line.
    const std::vector<uint8_t>& keys_at(uint64_t tick);
    // Counts the changes of the held keys, so that a caller can skip a tick
    // whose keys are those of the tick before.
    uint64_t changes() const { return changes_; }

private:
    struct Line {
        uint64_t tick;
        std::vector<uint8_t> keys;
    };
    std::optional<Line> next_line();
    [[noreturn]] void fail(const std::string& what) const;

    std::string path_;
    std::FILE* file_ = nullptr;
    bool at_end_ = false;
    unsigned line_number_ = 0;
    std::optional<uint64_t> last_tick_;
    std::vector<uint8_t> held_;
    uint64_t changes_ = 0;
    std::optional<Line> pending_;
};
