#include "host/display/sharp_scale.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr uint32_t kOne = 256;  // a weight of one

}  // namespace

std::vector<SharpScaler::Tap> SharpScaler::taps(int src, int out) {
    // Nearest neighbour up to `whole` times, then output pixel o's centre at
    // u = (o + 1/2) * big / out - 1/2 pixels of the big picture, blended
    // between the big pixels on either side of it.
    const int whole = (out + src - 1) / src;
    const int64_t big = int64_t(src) * whole;
    std::vector<Tap> t(size_t(out > 0 ? out : 0));
    for (int o = 0; o < out; ++o) {
        const int64_t twice = (2 * int64_t(o) + 1) * big - out;  // 2 * out * u, at least 0
        const int64_t i0 = twice / (2 * out);
        const int64_t rest = twice % (2 * out);
        const int64_t i1 = i0 + 1 < big ? i0 + 1 : i0;
        const int a = int(i0 / whole), b = int(i1 / whole);
        const uint32_t weight = a == b ? 0 : uint32_t((rest * kOne + out) / (2 * out));
        t[size_t(o)] = Tap{a, b, weight > kOne ? kOne : weight};
    }
    return t;
}

SharpScaler::SharpScaler(int src_width, int src_height, int out_width, int out_height)
    : src_width_(src_width),
      whole_columns_(src_width > 0 && out_width % src_width == 0 ? out_width / src_width : 0),
      columns_(taps(src_width, out_width)),
      rows_(taps(src_height, out_height)) {}

void SharpScaler::scale_rows(const uint32_t* src, uint32_t* out, int first, int end) const {
    scale_rows_to(src, out + size_t(first) * columns_.size(), columns_.size(), first, end);
}

void SharpScaler::scale_rows_to(const uint32_t* src, uint32_t* rows, size_t stride, int first, int end) const {
    const size_t width = columns_.size();
    for (int y = first; y < end; ++y) {
        uint32_t* line = rows + size_t(y - first) * stride;
        const Tap& r = rows_[size_t(y)];
        // A row that repeats the one above it (a whole scale's rows) is copied.
        if (y > first && r.weight == 0 && rows_[size_t(y) - 1].weight == 0 && rows_[size_t(y) - 1].a == r.a) {
            std::memcpy(line, line - stride, width * sizeof(uint32_t));
            continue;
        }
        scale_line(src + size_t(r.a) * size_t(src_width_), src + size_t(r.b) * size_t(src_width_), r, line);
    }
}

void SharpScaler::scale_line(const uint32_t* top, const uint32_t* bottom, const Tap& r, uint32_t* line) const {
    const size_t width = columns_.size();
    if (r.weight == 0 && whole_columns_ > 0) {
        // Each source pixel repeated: no taps to read.
        const size_t n = size_t(src_width_);
        switch (whole_columns_) {
        case 1: std::memcpy(line, top, n * sizeof(uint32_t)); break;
        case 2:
            for (size_t x = 0; x < n; ++x) line[2 * x] = line[2 * x + 1] = top[x];
            break;
        case 3:
            for (size_t x = 0; x < n; ++x) line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = top[x];
            break;
        default:
            for (size_t x = 0, o = 0; x < n; ++x)
                for (int k = 0; k < whole_columns_; ++k) line[o++] = top[x];
            break;
        }
        return;
    }
    for (size_t x = 0; x < width; ++x) {
        const Tap& c = columns_[x];
        if (c.weight == 0 && r.weight == 0) {
            line[x] = top[c.a];  // inside one source pixel
            continue;
        }
        uint32_t pixel = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const auto at = [shift](const uint32_t* row, int i) { return (row[i] >> shift) & 0xFF; };
            const uint32_t upper = at(top, c.a) * (kOne - c.weight) + at(top, c.b) * c.weight;
            const uint32_t lower = at(bottom, c.a) * (kOne - c.weight) + at(bottom, c.b) * c.weight;
            const uint32_t v = (upper * (kOne - r.weight) + lower * r.weight + kOne * kOne / 2) / (kOne * kOne);
            pixel |= v << shift;
        }
        line[x] = pixel;
    }
}

void SharpScaler::rows_reached(int src_first, int src_end, int& first, int& end) const {
    first = int(rows_.size());
    end = 0;
    for (int y = 0; y < int(rows_.size()); ++y) {
        const Tap& r = rows_[size_t(y)];
        const bool reached =
            (r.a >= src_first && r.a < src_end) || (r.weight != 0 && r.b >= src_first && r.b < src_end);
        if (!reached) continue;
        if (y < first) first = y;
        end = y + 1;
    }
}
