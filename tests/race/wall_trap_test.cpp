// A car must never come to stand in a wall cell within the probe radius of
// its centre: every move from there, forwards or rebounding backwards,
// touches the cell it stands in, and the car is held in the wall for the
// rest of the race.
#include <string>
#include <vector>

#include "race_fixture.h"

namespace {

constexpr int16_t WALL_COLUMN = 20;
constexpr int16_t WALL_ROW = 20;
constexpr int16_t CENTRE_X = WALL_COLUMN * 16 + 8;
constexpr int16_t CENTRE_Y = WALL_ROW * 16 + 8;

// Inside the wall cell and within the probe radius of its centre.
bool in_trap(int32_t x, int32_t y) {
    const int32_t dx = x - CENTRE_X, dy = y - CENTRE_Y;
    return x / 16 == WALL_COLUMN && y / 16 == WALL_ROW && dx * dx + dy * dy <= PROBE_RADIUS * PROBE_RADIUS;
}

class WallTrapRace : public RaceFixture {};

TEST_F(WallTrapRace, MoveEndingJustBeyondTheSegmentFootTouchesTheWall) {
    // Seen in a race: a move up and to the right that stopped sqrt(80) from
    // the centre of the wall cell ahead, where the segment test's truncated
    // foot of the perpendicular lies just beyond the move's end.
    constexpr int16_t cx = 38 * 16 + 8, cy = CENTRE_Y;
    set_cell_class(cx, cy, 2);
    CarRecord& car = car_table[0];
    car.x[1] = 605;
    car.y[1] = cy;
    car.x[0] = 608;
    car.y[0] = int16_t(cy - 4);
    car.heading = car.steer = 40;
    car.speed = 18;
    EXPECT_EQ(probe_walls(COURSE, 0, 0), 2);
}

TEST_F(WallTrapRace, NoMoveEndsInTheWallNearItsCentre) {
    set_cell_class(CENTRE_X, CENTRE_Y, 2);
    CarRecord& car = car_table[0];
    std::vector<std::string> trapped;
    int count = 0;
    for (int16_t y = CENTRE_Y - 28; y <= CENTRE_Y + 28; ++y)
        for (int16_t x = CENTRE_X - 28; x <= CENTRE_X + 28; ++x) {
            if (in_trap(x, y)) continue;
            for (uint16_t heading = 0; heading < 256; heading = uint16_t(heading + 8))
                for (int speed : {4, 13, 18, 35, 60}) {
                    init_car(0, COURSE);
                    place(0, x, y);
                    car.heading = car.steer = heading;
                    car.speed = int16_t(speed);
                    // Page 0: no coasting, no steering; the car moves as it points.
                    input_bits = 0;
                    update_car(COURSE, 0, fastest_lap, RACE_LIVE, 0);
                    if (in_trap(car.x[0], car.y[0]) && ++count <= 3)
                        trapped.push_back(std::to_string(x) + "," + std::to_string(y) + " heading " +
                                          std::to_string(heading) + " speed " + std::to_string(speed) + " -> " +
                                          std::to_string(car.x[0]) + "," + std::to_string(car.y[0]));
                }
        }
    EXPECT_EQ(count, 0) << "moves that ended in the wall, among them: " << testing::PrintToString(trapped);
}

}  // namespace
