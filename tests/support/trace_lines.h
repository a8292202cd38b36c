#pragma once
// Reading race traces in tests: the lines of a trace file, and frame lines
// with a field taken out (the tick, which depends on how long the start
// took; the page checksum, which only the program's trace file carries).
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_support {

inline bool is_frame_line(const std::string& line) { return line.rfind("frame ", 0) == 0; }

// The line without its " NAME=value" field (the line itself when it has none).
inline std::string without_field(const std::string& line, const std::string& name) {
    const size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) return line;
    const size_t end = line.find(' ', at + 1);
    return line.substr(0, at) + (end == std::string::npos ? "" : line.substr(end));
}

// The lines of a text file, without their line feeds.
inline std::vector<std::string> read_lines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace test_support
