/*
 * Parses a course description one line at a time: the first word picks the field, and the values
 * after it are read in fixed order. Repeated single-value keys overwrite, while point, lake and
 * stand lines append in file order. A bad value or unknown key throws at once, but checks on the
 * description as a whole wait until the file is read, so keys may come in any order.
 */
#include "course_desc.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

CourseDesc read_course_desc(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    CourseDesc d;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        auto hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        std::string key;
        // Blank and comment-only lines yield no key, but n has already counted them, so the line
        // numbers in errors match the file.
        if (!(ls >> key)) continue;
        bool ok = true;
        if (key == "course")
            ok = bool(ls >> d.number);
        else if (key == "rows")
            ok = bool(ls >> d.rows);
        else if (key == "seed")
            ok = bool(ls >> d.seed);
        else if (key == "runoff")
            ok = bool(ls >> d.runoff);
        else if (key == "track_points")
            ok = bool(ls >> d.track_points);
        else if (key == "line")
            ok = bool(ls >> d.line_y);
        else if (key == "trees")
            ok = bool(ls >> d.tree_density);
        else if (key == "point") {
            ControlPoint p{};
            ok = bool(ls >> p.x >> p.y >> p.half_width);
            d.points.push_back(p);
        } else if (key == "shadow") {
            d.shadow = true;
            ok = bool(ls >> d.shadow_first_row);
        } else if (key == "bridge") {
            d.bridge = true;
        } else if (key == "lake") {
            Lake l{};
            ok = bool(ls >> l.x >> l.y >> l.radius);
            d.lakes.push_back(l);
        } else if (key == "stand") {
            StandRun s{};
            std::string side;
            ok = bool(ls >> s.y_top >> s.y_bottom >> side) && (side == "left" || side == "right");
            s.side = side == "left" ? -1 : 1;
            d.stands.push_back(s);
        } else {
            ok = false;
        }
        if (!ok) throw std::runtime_error(path + ":" + std::to_string(n) + ": cannot read: " + line);
    }
    // track_points defaults to 0, so leaving the key out fails here.
    if (d.points.size() < 4 || d.track_points < 3 || (d.rows != 512 && d.rows != 256))
        throw std::runtime_error(path + ": needs rows 512 or 256, four points and a track point count");
    // Both kinds would fill the single overlay that CourseBuild holds.
    if (d.shadow && d.bridge) throw std::runtime_error(path + ": one overlay per course");
    return d;
}
