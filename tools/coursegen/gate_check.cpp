// A gate must lie on the road it crosses, at both levels: a car changes
// level wherever it crosses a gate, and one that did so inside a wall cell
// of its new level (or beside one, where its probes reach) would stand in
// that wall.
#include <stdexcept>
#include <string>

#include "course/course_map.h"
#include "course_build.h"
#include "tile_codes.h"

void check_gates(const CourseBuild& b) {
    for (size_t g = 0; g < b.gates.size(); ++g) {
        const Gate& gate = b.gates[g];
        const std::string name = "gate " + std::to_string(g) + " (x " + std::to_string(gate.x_min) + ".." +
                                 std::to_string(gate.x_max) + ", y " + std::to_string(gate.y) + ")";
        const int row = gate.y / TILE_SIZE - b.overlay_first_row;
        if (row < 1 || row + 1 >= OVERLAY_ROWS) throw std::runtime_error(name + " is not inside its overlay");
        if (gate.x_min < 0 || gate.x_max >= MAP_COLUMNS * TILE_SIZE || gate.x_min > gate.x_max)
            throw std::runtime_error(name + " does not lie across the map");
        for (int r = row - 1; r <= row + 1; ++r)
            for (int k = gate.x_min / TILE_SIZE; k <= gate.x_max / TILE_SIZE; ++k) {
                const int map_row = (b.overlay_first_row + r) % int(b.map.size() / MAP_COLUMNS);
                const std::string cell = " column " + std::to_string(k) + " of map row " + std::to_string(map_row);
                if (tile::wall_class(b.overlay[size_t(r * MAP_COLUMNS + k)]) == CLASS_WALL)
                    throw std::runtime_error(name + " reaches the overlay's wall in" + cell);
                if (tile::wall_class(b.map[size_t(map_row * MAP_COLUMNS + k)]) == CLASS_WALL)
                    throw std::runtime_error(name + " reaches the ground's wall in" + cell);
            }
    }
}
