#pragma once
#include <cstdint>

// One polygon of the library logo's ring.
struct LogoShape {
    uint8_t colour;
    uint8_t vertex_count;  // 3..6
};
static_assert(sizeof(LogoShape) == 2);

constexpr int LOGO_SHAPES = 12;
// Vertex angles of the polygons of 3 to 6 vertices (row n - 3).
extern const uint8_t POLY_VERTEX_ANGLES[4][6];

// The maker's tile logo: 0, or -2 when "logo2p.bft" cannot be loaded.
int16_t logo2p_sequence();
// The library's animated logo; skipped when "vxlogo.bft" cannot be loaded.
void library_logo_sequence();
void polygon_ring_draw(const LogoShape* shapes, int k);
