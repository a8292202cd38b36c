/*
 * Draws lines, boxes, rounded boxes, polygons and triangles as horizontal spans, bytes and pixels
 * handed to a SpanWriter. Lines and boxes are clipped to clip_rect here, while triangles and
 * polygons of three or more points make no clip test of their own. Those two share edge_a and
 * edge_b: edge_setup must prepare both before fill_lines walks down between them.
 */
#include "graphics/primitives.h"

#include <algorithm>

#include "graphics/span_writer.h"
#include "graphics/video.h"

namespace {
EdgeStepper edge_a;
EdgeStepper edge_b;

// The last line inside the clip: clip_rect.height is the distance from the first line to the last,
// so both belong to the area.
int bottom_line() { return int16_t(clip_rect.top + clip_rect.height); }

// Horizontal clip of x1..x2 against clip_rect; false when nothing is left.
bool clip_columns(int x1, int x2, int& xa, int& xb) {
    // Columns are compared as 16-bit distances from the left edge, 0 to width inclusive. With left
    // 0 and width 639, the range -20..700 becomes 0..639.
    const int a = int16_t(x1 - clip_rect.left);
    const int b = int16_t(x2 - clip_rect.left);
    if (a < 0 && b < 0) return false;
    const int lo = std::max(std::min(a, b), 0);
    const int hi = std::min(std::max(a, b), int(clip_rect.width));
    if (hi < lo) return false;
    xa = clip_rect.left + lo;
    xb = clip_rect.left + hi;
    return true;
}

}  // namespace

// An edge from column x0 to column x1 over dy lines, as one 16.16 signed
// division rounded towards zero: for a negative slope the whole step comes
// out rounded towards minus infinity and the fraction step is 65536 minus
// the scaled remainder.
void edge_setup(EdgeStepper& e, int x0, int x1, int dy) {
    // A level edge has dy = 0, which would divide by zero.
    if (dy < 1) dy = 1;
    const int32_t step = int32_t((int64_t(x1 - x0) * 65536) / dy);
    e.whole_step = int16_t(step >> 16);
    e.fraction_step = uint16_t(step & 0xFFFF);
    e.x = int16_t(x0);
    // Starting at one half rounds columns to the nearest. From 10 to 9 over 3 lines, the whole
    // step is -1 and the fraction step 43691, and the columns are 10, 10, 9, 9.
    e.fraction = 0x8000;
}

void edge_step(EdgeStepper& e) {
    const uint32_t sum = uint32_t(e.fraction) + e.fraction_step;
    e.fraction = uint16_t(sum);
    // The carry out of the fraction adds one column; with a negative slope it cancels part of the
    // whole step, which was rounded down.
    e.x = int16_t(e.x + e.whole_step + int(sum >> 16));
}

namespace {

// Lines y0..y1 between the two edges, stepping B then A after each line.
void fill_lines(SpanWriter& out, int y0, int y1) {
    // Both end lines are drawn. With y1 above y0 nothing is drawn and the edges do not step, as
    // when convex_polygon_fill meets an edge of no height.
    for (int y = y0; y <= y1; ++y) {
        out.span(edge_a.x, edge_b.x, y);
        edge_step(edge_b);
        edge_step(edge_a);
    }
}

enum : int { OUT_LEFT = 1, OUT_RIGHT = 2, OUT_BELOW = 4, OUT_ABOVE = 8 };

// Gives 0 for a point inside. Two ends with a bit in common lie beyond the same side, so line_draw
// can drop the line without computing a crossing.
int region(int x, int y) {
    int code = 0;
    if (x < clip_rect.left) code |= OUT_LEFT;
    if (x > clip_rect.right) code |= OUT_RIGHT;
    if (y > bottom_line()) code |= OUT_BELOW;
    if (y < clip_rect.top) code |= OUT_ABOVE;
    return code;
}

int32_t along(int from, int edge, int from_other, int delta_num, int delta_den) {
    // Multiplying before dividing keeps the precision. The divisor is not 0 in clip_end, because
    // the two ends never lie beyond the same side there.
    return from + int32_t(edge - from_other) * delta_num / delta_den;
}

// Moves end (x, y) of the line through (xo, yo) onto the clip edge it lies
// beyond; false when the end stays outside in x.
bool clip_end(int& x, int& y, int xo, int yo, int code) {
    const int xe = x, ye = y;
    // The side edge is tried first, and top or bottom is used if the crossing there is too high or
    // too low. With left = 0, the end (-100, 50) of a line to (100, 150) moves to (0, 100).
    if (code & (OUT_LEFT | OUT_RIGHT)) {
        const int edge = (code & OUT_LEFT) ? clip_rect.left : clip_rect.right;
        x = edge;
        y = int(along(yo, edge, xo, ye - yo, xe - xo));
        if (y < clip_rect.top || y > bottom_line()) {
            const int yedge = y < clip_rect.top ? clip_rect.top : bottom_line();
            x = int(along(xo, yedge, yo, xe - xo, ye - yo));
            y = yedge;
        }
    } else {
        const int yedge = (code & OUT_ABOVE) ? clip_rect.top : bottom_line();
        x = int(along(xo, yedge, yo, xe - xo, ye - yo));
        y = yedge;
    }
    return !(region(x, y) & (OUT_LEFT | OUT_RIGHT));
}
}  // namespace

void hline_draw(int x1, int x2, int y) {
    const int r = int16_t(y - clip_rect.top);
    if (r < 0 || r > clip_rect.height) return;
    int xa, xb;
    if (!clip_columns(x1, x2, xa, xb)) return;
    SpanWriter out;
    out.span(xa, xb, y);
}

void box_fill(int x1, int y1, int x2, int y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    int xa, xb;
    if (!clip_columns(x1, x2, xa, xb)) return;
    const int r2 = int16_t(y2 - clip_rect.top);
    if (r2 < 0) return;
    // Lines too are counted from the top of the clip, 0 to height inclusive, so a box partly above
    // it starts at 0.
    const int first = std::max(int(int16_t(y1 - clip_rect.top)), 0);
    const int last = std::min(r2, int(clip_rect.height));
    if (last < first) return;
    SpanWriter out;
    for (int r = last; r >= first; --r) out.span(xa, xb, clip_rect.top + r);
}

void round_box_fill(int x1, int y1, int x2, int y2, int r_in) {
    if (x2 < x1) std::swap(x1, x2);
    uint16_t r = uint16_t(r_in);
    // The radius may not exceed half of either side. An r_in of -1 turns into 65535 here and so
    // gives the roundest box that fits.
    r = std::min(r, uint16_t((x2 - x1) / 2));
    const int ymin = std::min(y1, y2), ymax = std::max(y1, y2);
    r = std::min(r, uint16_t((ymax - ymin) / 2));
    if (r == 0) {
        box_fill(x1, y1, x2, y2);
        return;
    }
    const int yt = ymin + r, yb = ymax - r;
    // The body leaves out lines yt and yb, which the loop draws at i = 0. The test is needed
    // because box_fill swaps reversed ends and would fill lines for an empty body.
    if (yb - 1 >= yt + 1) box_fill(x1, yt + 1, x2, yb - 1);
    const int xl = x1 + r, xr = x2 - r;
    int d = r, i = 0, j = r;
    // Walks an eighth of a circle in whole numbers, j being the reach at distance i from the
    // corner centres. With r = 2 the lines at distances 0, 1 and 2 reach 2, 2 and 1 columns out.
    while (j >= i) {
        hline_draw(xl - j, xr + j, yt - i);
        hline_draw(xl - j, xr + j, yb + i);
        d -= 2 * i + 1;
        // The lines at distance j are drawn only when j is about to shrink, when i is the widest
        // reach they get.
        if (d < 0) {
            hline_draw(xl - i, xr + i, yt - j);
            hline_draw(xl - i, xr + i, yb + j);
            j -= 1;
            d += 2 * j;
        }
        i += 1;
    }
}

void line_draw(int x1, int y1, int x2, int y2) {
    x1 = int16_t(x1);
    y1 = int16_t(y1);
    x2 = int16_t(x2);
    y2 = int16_t(y2);
    const int c1 = region(x1, y1), c2 = region(x2, y2);
    if (c1 & c2) return;
    if (c1 && !clip_end(x1, y1, x2, y2, c1)) return;
    // The second end is clipped against the first one's new position, which by now lies inside the
    // area.
    if (c2 && !clip_end(x2, y2, x1, y1, c2)) return;
    // Drawing from left to right leaves y as the only direction that can be negative.
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dx = x2 - x1, dy = y2 - y1;
    const int ady = dy < 0 ? -dy : dy;
    const int ystep = dy < 0 ? -1 : 1;
    SpanWriter out;
    if (dx > ady) {
        if (dy == 0) {
            out.span(x1, x2, y1);
            return;
        }
        // Pixels of one byte of one line are gathered and written together.
        const uint16_t s = uint16_t((uint32_t(ady) << 16) / uint32_t(dx));
        uint16_t acc = 0x8000;
        int x = x1, y = y1;
        uint16_t offset = uint16_t(y * VRAM_LINE_BYTES + (x >> 3));
        uint8_t bits = 0;
        for (int k = 0; k <= dx; ++k) {
            bits |= uint8_t(0x80u >> (x & 7));
            const uint32_t sum = uint32_t(acc) + s;
            acc = uint16_t(sum);
            ++x;
            if (sum >> 16) y += ystep;
            const uint16_t next = uint16_t(y * VRAM_LINE_BYTES + (x >> 3));
            // The offset changes when x enters the next byte or y the next line. The last pixel
            // forces a write, since no later change would bring one.
            if (next != offset || k == dx) {
                out.byte(offset, bits);
                bits = 0;
                offset = next;
            }
        }
    } else if (dx == ady) {
        // An exact diagonal has its own case because a slope of 1 would not fit the 16-bit
        // fraction. A single point also comes here and gives one pixel.
        for (int k = 0; k <= dx; ++k) out.pixel(x1 + k, y1 + k * ystep);
    } else {
        const uint16_t s = uint16_t((uint32_t(dx) << 16) / uint32_t(ady));
        uint16_t acc = 0x8000;
        int x = x1, y = y1;
        for (int k = 0; k <= ady; ++k) {
            out.pixel(x, y);
            const uint32_t sum = uint32_t(acc) + s;
            acc = uint16_t(sum);
            if (sum >> 16) ++x;
            y += ystep;
        }
    }
}

void convex_polygon_fill(const Point* p, int n) {
    if (n <= 0) return;
    if (n <= 2) {
        line_draw(p[n - 1].x, p[n - 1].y, p[0].x, p[0].y);
        return;
    }
    int ymin = p[0].y;
    int ymax = ymin;
    for (int i = 1; i < n; ++i) {
        ymin = std::min(ymin, int(p[i].y));
        ymax = std::max(ymax, int(p[i].y));
    }
    int i_lo = -1, i_hi = -1;
    for (int i = 0; i < n; ++i)
        if (p[i].y == ymin) {
            if (i_lo < 0) i_lo = i;
            i_hi = i;
        }
    // The top side spans the end of the array: with four points and 0 and 3 on top, edge A must
    // start from 3 towards 2 and edge B from 0 towards 1.
    if (i_lo == 0 && i_hi == n - 1) {
        i_lo = n - 1;
        i_hi = 0;
    }
    auto prev = [n](int i) { return i == 0 ? n - 1 : i - 1; };
    auto next = [n](int i) { return i == n - 1 ? 0 : i + 1; };
    int a_end = prev(i_lo), b_end = next(i_hi);
    edge_setup(edge_a, p[i_lo].x, p[a_end].x, p[a_end].y - p[i_lo].y);
    edge_setup(edge_b, p[i_hi].x, p[b_end].x, p[b_end].y - p[i_hi].y);
    int y = ymin;
    SpanWriter out;
    // Every pass moves at least one edge on by a point, and an edge ending
    // at ymax stays there, so the walk ends within n passes per edge.
    for (int guard = 0; guard <= 2 * n; ++guard) {
        const int e = std::min(int(p[a_end].y), int(p[b_end].y));
        if (ymax <= e) break;
        // Stops one line short of the corner at e, which is drawn after the edge ending there has
        // been set up anew.
        fill_lines(out, y, e - 1);
        y = e;
        if (p[a_end].y == e) {
            const int from = a_end;
            a_end = prev(a_end);
            // Starting again from the corner itself keeps rounding from carrying over between
            // edges.
            edge_setup(edge_a, p[from].x, p[a_end].x, p[a_end].y - e);
        }
        if (p[b_end].y == e) {
            const int from = b_end;
            b_end = next(b_end);
            edge_setup(edge_b, p[from].x, p[b_end].x, p[b_end].y - e);
        }
    }
    fill_lines(out, y, ymax);
}

void triangle_fill(const Point* points) {
    // Sorts copies from top to bottom, so the caller's points keep their order.
    Point a = points[0], b = points[1], c = points[2];
    if (a.y > b.y) std::swap(a, b);
    if (a.y >= c.y) std::swap(a, c);
    if (b.y > c.y) std::swap(b, c);
    SpanWriter out;
    // Edge B follows the long side from top to bottom in all three cases, while edge A takes the
    // shorter sides.
    edge_setup(edge_b, a.x, c.x, c.y - a.y);
    if (b.y == a.y) {
        edge_setup(edge_a, b.x, c.x, c.y - a.y);
        fill_lines(out, a.y, c.y);
    } else if (b.y == c.y) {
        edge_setup(edge_a, a.x, b.x, b.y - a.y);
        fill_lines(out, a.y, c.y);
    } else {
        edge_setup(edge_a, a.x, b.x, b.y - a.y);
        fill_lines(out, a.y, b.y - 1);
        edge_setup(edge_a, b.x, c.x, c.y - b.y);
        fill_lines(out, b.y, c.y);
    }
}
