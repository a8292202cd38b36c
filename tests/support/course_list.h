#pragma once
// The courses the data build makes, as data/courses/list.txt names them: one
// a line, the course number, then the names of its overlay maps; lines that
// do not start with a digit are comments.
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

struct ListedCourse {
    int16_t number;
    std::vector<std::string> overlays;  // zoltmapI.NNN
};

inline std::filesystem::path course_list_path() {
    return std::filesystem::path(ZOLTRAX_SOURCE_DIR) / "data" / "courses" / "list.txt";
}

inline std::vector<ListedCourse> listed_courses() {
    std::vector<ListedCourse> courses;
    std::ifstream in(course_list_path());
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
        std::istringstream fields(line);
        std::string number;
        fields >> number;
        ListedCourse c{int16_t(std::stoi(number)), {}};
        for (std::string overlay; fields >> overlay;) c.overlays.push_back(overlay);
        courses.push_back(c);
    }
    return courses;
}

inline std::vector<int16_t> listed_course_numbers() {
    std::vector<int16_t> numbers;
    for (const ListedCourse& c : listed_courses()) numbers.push_back(c.number);
    return numbers;
}

// Bit k set for each listed course k, as the game's map mask has it.
inline uint16_t listed_course_mask() {
    uint16_t mask = 0;
    for (int16_t n : listed_course_numbers()) mask = uint16_t(mask | 1u << n);
    return mask;
}

// The course number as the extension of its files: zoltmap.005.
inline std::string three_digits(int course) {
    const std::string digits = std::to_string(course);
    return std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}
inline std::string course_file(const std::string& stem, int course) { return stem + "." + three_digits(course); }

}  // namespace test_support
