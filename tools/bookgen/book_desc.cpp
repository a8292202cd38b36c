/*
 * Reads the course and car descriptions line by line into a BookDesc and refuses malformed or
 * incomplete input. A course or car line selects a record, and the lines after it fill that record
 * until the next such line. At most one of the two record pointers is set at a time, which decides
 * the set of keys that applies. Errors leave by exception, so a caller never gets a partly filled
 * result. Required entries are checked at the end, once the whole file has been read.
 */
#include "book_desc.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

// The rest of the line as a quoted text.
bool quoted(std::istringstream& ls, std::string& out) {
    std::string rest;
    std::getline(ls, rest);
    // Uses the first and the last quote of the line, so quotes inside the text are kept and
    // anything behind the last one is ignored. A single quote makes a and b equal and is refused;
    // an empty pair gives an empty text.
    auto a = rest.find('"'), b = rest.rfind('"');
    if (a == std::string::npos || b == a) return false;
    out = rest.substr(a + 1, b - a - 1);
    return true;
}

}  // namespace

BookDesc read_book_desc(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    BookDesc d;
    CourseText* course = nullptr;
    CarText* car = nullptr;
    std::string line;
    int n = 0;
    // Takes n by reference, so the message names the line being read. It always throws, so the
    // code after a failed check can rely on valid values.
    auto fail = [&](const std::string& why) { throw std::runtime_error(path + ":" + std::to_string(n) + ": " + why); };
    while (std::getline(in, line)) {
        ++n;
        // Only a # in the first column starts a comment. Blank lines drop out below, where no key
        // can be read.
        if (!line.empty() && line[0] == '#') continue;
        std::istringstream ls(line);
        std::string key;
        if (!(ls >> key)) continue;
        int k;
        if (key == "course") {
            if (!(ls >> k) || k < 0 || k > 15) fail("course 0-15");
            // Naming the same number again later returns to that record and adds to it.
            course = &d.courses[size_t(k)], car = nullptr;
        } else if (key == "car") {
            if (!(ls >> k) || k < 0 || k > 7) fail("car 0-7");
            car = &d.cars[size_t(k)], course = nullptr;
        } else if (course) {
            if (key == "name") {
                if (!quoted(ls, course->name) || course->name.size() > 15) fail("name of up to 15 characters");
            } else if (key == "title") {
                if (!quoted(ls, course->title) || course->title.size() > 31) fail("title of up to 31 characters");
            } else if (key == "info") {
                if (!quoted(ls, course->info) || course->info.size() > 63) fail("info of up to 63 characters");
            } else if (key == "laps") {
                if (!(ls >> course->laps) || course->laps < 1 || course->laps > 16) fail("laps 1-16");
            } else if (key == "slots") {
                std::set<int> seen;
                for (int& s : course->slots)
                    if (!(ls >> s) || s < 1 || s > 8 || !seen.insert(s).second)
                        fail("eight different grid positions 1-8");
            } else
                fail("unknown course key " + key);
        } else if (car) {
            if (key == "name") {
                if (!quoted(ls, car->name) || car->name.size() > 31) fail("name of up to 31 characters");
            } else if (key == "team") {
                if (!quoted(ls, car->team) || car->team.size() > 31) fail("team of up to 31 characters");
            } else if (key == "pattern") {
                // The remainder test alone would let 224 pass, hence the range check too; 300
                // fails because 44 leaves 12.
                if (!(ls >> car->pattern_base) || (car->pattern_base - 256) % 32 || car->pattern_base < 256 ||
                    car->pattern_base > 320)
                    fail("pattern 256, 288 or 320");
            } else if (key == "number") {
                if (!(ls >> car->number)) fail("number");
            } else if (key == "top") {
                if (!(ls >> car->top_speed) || car->top_speed < 1 || car->top_speed > 63) fail("top speed 1-63");
            } else if (key == "delay") {
                if (!(ls >> car->start_delay) || car->start_delay < 0) fail("start delay");
            } else if (key == "accel") {
                int v;
                while (ls >> v) car->accel.push_back(v);
                // The loop ends at the first item that is not a number. Values are appended, so a
                // second accel line for the same car brings the count to 32 and fails here.
                if (car->accel.size() != 16) fail("16 acceleration steps");
            } else
                fail("unknown car key " + key);
        } else {
            fail("entry outside a course or car");
        }
    }
    for (const CarText& c : d.cars)
        if (c.accel.size() != 16 || c.name.empty())
            throw std::runtime_error(path + ": every car needs a name and 16 acceleration steps");
    // A slots line that was accepted holds no zero, so a zero in the first place means the line is
    // missing.
    for (const CourseText& c : d.courses)
        if (c.name.empty() || c.slots[0] == 0)
            throw std::runtime_error(path + ": every course needs a name and its grid positions");
    return d;
}
