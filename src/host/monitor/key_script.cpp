/*
 * Reads a key script as a stream, at most one line ahead of the tick asked for. keys_at() pulls
 * lines through next_line() until one lies past that tick; this line waits in pending_ while the
 * keys of the last line passed stay held. Malformed lines and read errors leave through fail(),
 * which throws.
 */
#include "host/monitor/key_script.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <sstream>

#include "host/common/key_codes.h"

KeyScript::KeyScript(std::string path) : path_(std::move(path)) {}

KeyScript::~KeyScript() {
    if (file_) std::fclose(file_);
}

void KeyScript::fail(const std::string& what) const {
    throw Error(path_ + (line_number_ ? ":" + std::to_string(line_number_) : std::string()) + ": " + what);
}

std::optional<KeyScript::Line> KeyScript::next_line() {
    if (at_end_) return std::nullopt;
    // Opened at the first need: opening a named pipe waits for its writer.
    if (!file_) {
        file_ = std::fopen(path_.c_str(), "r");
        if (!file_) fail(std::string("cannot open: ") + std::strerror(errno));
    }
    std::string text;
    for (;;) {
        text.clear();
        int c;
        while ((c = std::fgetc(file_)) != EOF && c != '\n') {
            // A line of 4096 bytes passes and one more byte fails it; the number is raised here
            // because the usual count comes after a whole line.
            if (text.size() == kLineMax) {
                ++line_number_;
                fail("line longer than " + std::to_string(kLineMax) + " bytes");
            }
            text.push_back(char(c));
        }
        // A last line without a line feed still has text and is parsed; the call after it finds
        // the end.
        if (c == EOF && text.empty()) {
            if (std::ferror(file_)) fail(std::string("read error: ") + std::strerror(errno));
            at_end_ = true;
            return std::nullopt;
        }
        ++line_number_;
        if (auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream words(text);
        std::string word;
        if (!(words >> word)) continue;  // blank or comment only

        Line line{};
        auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), line.tick);
        // The whole word must be digits: 12x stops before the x, and a number too big for 64 bits
        // sets ec.
        if (ec != std::errc() || ptr != word.data() + word.size()) fail("'" + word + "' is not a tick number");
        if (last_tick_ && line.tick <= *last_tick_)
            fail("tick " + word + " does not rise above " + std::to_string(*last_tick_));
        last_tick_ = line.tick;
        while (words >> word) {
            auto scan = key_codes::from_name(word);
            if (!scan) fail("unknown key '" + word + "'");
            line.keys.push_back(*scan);
        }
        return line;
    }
}

const std::vector<uint8_t>& KeyScript::keys_at(uint64_t tick) {
    for (;;) {
        if (!pending_) {
            pending_ = next_line();
            if (!pending_) return held_;
        }
        if (pending_->tick > tick) return held_;
        // A line with a tick and no keys leaves the list empty, which releases everything held.
        held_ = std::move(pending_->keys);
        pending_.reset();
        ++changes_;
    }
}
