#pragma once
// Filled shapes and lines written as 1 bits into the plane-0 window under
// the charger (the caller sets the colour with charger_set_colour, mode C0h,
// and switches it off afterwards). Lines, boxes and rounded boxes clip to
// clip_rect; the polygon and triangle fills do not clip.
#include <cstdint>

struct Point {
    int16_t x;
    int16_t y;
};
static_assert(sizeof(Point) == 4);

// One polygon edge stepped in 16.16 fixed point, one line at a time.
struct EdgeStepper {
    int16_t x;  // current pixel column
    uint16_t fraction_step;
    uint16_t fraction;
    int16_t whole_step;
};
// Sets up the stepper for an edge from column x0 to x1 over dy lines (0
// taken as 1); edge_step moves it down one line.
void edge_setup(EdgeStepper& e, int x0, int x1, int dy);
void edge_step(EdgeStepper& e);

void hline_draw(int x1, int x2, int y);
void box_fill(int x1, int y1, int x2, int y2);
void round_box_fill(int x1, int y1, int x2, int y2, int r);
void line_draw(int x1, int y1, int x2, int y2);
void convex_polygon_fill(const Point* points, int n);
void triangle_fill(const Point* points);
