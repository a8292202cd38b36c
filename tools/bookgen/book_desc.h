#pragma once
// data/book.txt: the texts of the 16 courses and the 8 cars with their
// driving values.
#include <array>
#include <string>
#include <vector>

struct CourseText {
    std::string name, title, info;
    int laps = 3;
    std::array<int, 8> slots{};  // grid position of cars 0..7
};

struct CarText {
    std::string name, team;
    int pattern_base = 256, number = 0, top_speed = 0, start_delay = 0;
    std::vector<int> accel;  // 16 entries
};

struct BookDesc {
    std::array<CourseText, 16> courses;
    std::array<CarText, 8> cars;
};

// Throws with the file and line on a malformed or out-of-range entry.
BookDesc read_book_desc(const std::string& path);
