#pragma once
// The extension of a course's files: its number in three digits, as in
// zoltmap.007 and zoltpos.014.
#include <string>

inline std::string course_extension(int course) {
    std::string digits = std::to_string(course);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return digits;
}
