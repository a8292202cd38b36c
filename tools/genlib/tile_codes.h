#pragma once
// Tile bytes of zoltmap.bft as the course generator places them. Bits 6..7
// of a byte are its wall class: 0 road, 1 slow ground, 2 wall.
#include <cstdint>

namespace tile {
// Road (class 0).
constexpr uint8_t ROAD = 0x02;
constexpr uint8_t CHECKER = 0x03;     // control line: chequered band
constexpr uint8_t GRID_MARK = 0x04;   // painted grid slot bracket
constexpr uint8_t ROAD_PATCH = 0x05;  // darker resurfaced patch
constexpr uint8_t ROAD_SKID = 0x06;   // rubber marks
constexpr uint8_t ROAD_WORN = 0x07;   // light worn asphalt
// Road edge with kerb, by the road state of the four corners
// (bit 0 top left, 1 top right, 2 bottom right, 3 bottom left; 1..14).
constexpr uint8_t EDGE_FIRST = 0x18;  // 18h..25h
constexpr uint8_t edge(unsigned corners) { return uint8_t(EDGE_FIRST + corners - 1); }
// Road markings.
constexpr uint8_t ROAD_ARROW = 0x26;  // painted arrow up the road
constexpr uint8_t ROAD_DASH = 0x27;   // lane dash

// Slow ground (class 1).
constexpr uint8_t GRASS = 0x40;
constexpr uint8_t GRASS_LIGHT = 0x44;
constexpr uint8_t GRASS_DARK = 0x45;
constexpr uint8_t GRAVEL = 0x46;
constexpr uint8_t SAND = 0x47;
constexpr uint8_t TREE = 0x48;
constexpr uint8_t BUSH = 0x49;
constexpr uint8_t FLOWERS = 0x4A;
constexpr uint8_t ROCKS = 0x4B;
constexpr uint8_t GRASS_MOWN = 0x4C;  // mown stripes
constexpr uint8_t WATER = 0x4D;
constexpr uint8_t EARTH = 0x4E;
constexpr uint8_t TREE_PAIR = 0x4F;
// Gravel trap edge over grass, by the gravel state of the four corners
// (same corner bits as the road edges; 1..14).
constexpr uint8_t GRAVEL_EDGE_FIRST = 0x50;  // 50h..5Dh
constexpr uint8_t gravel_edge(unsigned corners) { return uint8_t(GRAVEL_EDGE_FIRST + corners - 1); }
constexpr uint8_t BIG_TREE = 0x5E;  // 2 x 2: 5Eh 5Fh / 60h 61h
constexpr uint8_t TENT = 0x62;      // 2 x 2 marquee: 62h 63h / 64h 65h

// Walls (class 2).
constexpr uint8_t TYRES = 0x81;
constexpr uint8_t TYRES_PAINTED = 0x82;
constexpr uint8_t CONCRETE = 0x83;
// Bridge sides, drawn over the road below and solid for cars on the bridge.
constexpr uint8_t BRIDGE_LEFT_TOP = 0x84;
constexpr uint8_t BRIDGE_LEFT = 0x85;
constexpr uint8_t BRIDGE_LEFT_BOTTOM = 0x86;
constexpr uint8_t BRIDGE_RIGHT_TOP = 0x87;
constexpr uint8_t BRIDGE_RIGHT = 0x88;
constexpr uint8_t BRIDGE_RIGHT_BOTTOM = 0x89;
constexpr uint8_t ARMCO = 0x8A;
constexpr uint8_t FENCE = 0x8B;
constexpr uint8_t BILLBOARD = 0x8C;
// Grandstand along a vertical straight: top end, seats, seats with
// spectators, bottom end.
constexpr uint8_t STAND_TOP = 0x90;
constexpr uint8_t STAND_SEATS = 0x91;
constexpr uint8_t STAND_CROWD = 0x92;
constexpr uint8_t STAND_BOTTOM = 0x93;

constexpr uint8_t wall_class(uint8_t t) { return uint8_t(t >> 6); }
}  // namespace tile
