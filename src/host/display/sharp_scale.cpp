#include "host/display/sharp_scale.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t kOne = 256;  // a weight of one

#if defined(__SSE2__)
// Each of the `n` pixels of `src` `k` times (2, 3 or 4) across each of
// `rows` output rows `stride` pixels apart, from `out`, which is 16-byte
// aligned as `stride` is: four pixels at a time, each read once and
// written straight to memory past the caches (streaming stores), as the
// window's picture is read next by the display, not by this program.
void repeat_streaming(const uint32_t* src, size_t n, int k, uint32_t* out, size_t stride, int rows) {
    for (size_t x = 0; x < n; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        __m128i part[4];
        switch (k) {
        case 2:
            part[0] = _mm_shuffle_epi32(p, 0x50);  // a a b b
            part[1] = _mm_shuffle_epi32(p, 0xFA);  // c c d d
            break;
        case 3:
            part[0] = _mm_shuffle_epi32(p, 0x40);  // a a a b
            part[1] = _mm_shuffle_epi32(p, 0xA5);  // b b c c
            part[2] = _mm_shuffle_epi32(p, 0xFE);  // c d d d
            break;
        default:  // 4
            part[0] = _mm_shuffle_epi32(p, 0x00);
            part[1] = _mm_shuffle_epi32(p, 0x55);
            part[2] = _mm_shuffle_epi32(p, 0xAA);
            part[3] = _mm_shuffle_epi32(p, 0xFF);
            break;
        }
        for (int r = 0; r < rows; ++r) {
            uint32_t* at = out + size_t(r) * stride + x * size_t(k);
            for (int i = 0; i < k; ++i) _mm_stream_si128(reinterpret_cast<__m128i*>(at + 4 * i), part[i]);
        }
    }
}
#endif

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

SharpScaler::SharpScaler(int src_width, int src_height, int out_width, int out_height, bool streaming)
    : src_width_(src_width),
      whole_columns_(src_width > 0 && out_width % src_width == 0 ? out_width / src_width : 0),
      whole_rows_(src_height > 0 && out_height % src_height == 0 ? out_height / src_height : 0),
      streaming_(streaming && whole_columns_ >= 2 && whole_columns_ <= 4 && src_width % 4 == 0 &&
                 out_height == src_height * whole_columns_),
      columns_(taps(src_width, out_width)),
      rows_(taps(src_height, out_height)) {}

void SharpScaler::scale_rows(const uint32_t* src, uint32_t* out, int first, int end) const {
    scale_rows_to(src, out + size_t(first) * columns_.size(), columns_.size(), first, end);
}

void SharpScaler::scale_rows_to(const uint32_t* src, uint32_t* rows, size_t stride, int first, int end) const {
    scale_area_to(src, rows, stride, first, end, 0, out_width());
}

bool SharpScaler::streams_into(const uint32_t* rows, size_t stride) const {
    return streams_area(rows, stride, 0, out_width());
}

bool SharpScaler::streams_area(const uint32_t* out, size_t stride, int first_col, int end_col) const {
#if defined(__SSE2__)
    constexpr uintptr_t kAlign = 16;  // a streaming store's
    // Four source pixels at a time, each repeated whole_columns_ times.
    const int step = 4 * whole_columns_;
    return streaming_ && reinterpret_cast<uintptr_t>(out) % kAlign == 0 && stride * sizeof(uint32_t) % kAlign == 0 &&
           first_col % step == 0 && end_col % step == 0;
#else
    (void)out;
    (void)stride;
    (void)first_col;
    (void)end_col;
    return false;
#endif
}

void SharpScaler::scale_area_to(const uint32_t* src, uint32_t* out, size_t stride, int first, int end, int first_col,
                                int end_col) const {
    const size_t width = size_t(end_col - first_col);
#if defined(__SSE2__)
    if (streams_area(out, stride, first_col, end_col)) {
        const int src_first = first_col / whole_columns_;
        const size_t src_width = size_t(end_col - first_col) / size_t(whole_columns_);
        for (int y = first; y < end;) {
            // The run of rows that repeat source row a.
            const int a = rows_[size_t(y)].a;
            int run_end = y + 1;
            while (run_end < end && rows_[size_t(run_end)].a == a && rows_[size_t(run_end)].weight == 0) ++run_end;
            repeat_streaming(src + size_t(a) * size_t(src_width_) + size_t(src_first), src_width, whole_columns_,
                             out + size_t(y - first) * stride, stride, run_end - y);
            y = run_end;
        }
        _mm_sfence();  // the streamed pixels reach memory before whoever reads them next
        return;
    }
#endif
    for (int y = first; y < end; ++y) {
        uint32_t* line = out + size_t(y - first) * stride;
        const Tap& r = rows_[size_t(y)];
        // A row that repeats the one above it (a whole scale's rows) is copied.
        if (y > first && r.weight == 0 && rows_[size_t(y) - 1].weight == 0 && rows_[size_t(y) - 1].a == r.a) {
            std::memcpy(line, line - stride, width * sizeof(uint32_t));
            continue;
        }
        scale_line(src + size_t(r.a) * size_t(src_width_), src + size_t(r.b) * size_t(src_width_), r, line, first_col,
                   end_col);
    }
}

void SharpScaler::scale_line(const uint32_t* top, const uint32_t* bottom, const Tap& r, uint32_t* line, int first_col,
                             int end_col) const {
    const int k = whole_columns_;
    if (r.weight == 0 && k > 0 && first_col % k == 0 && end_col % k == 0) {
        // Each source pixel repeated: no taps to read.
        const size_t from = size_t(first_col / k), n = size_t((end_col - first_col) / k);
        top += from;
        switch (k) {
        case 1: std::memcpy(line, top, n * sizeof(uint32_t)); break;
        case 2:
            for (size_t x = 0; x < n; ++x) line[2 * x] = line[2 * x + 1] = top[x];
            break;
        case 3:
            for (size_t x = 0; x < n; ++x) line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = top[x];
            break;
        default:
            for (size_t x = 0, o = 0; x < n; ++x)
                for (int i = 0; i < k; ++i) line[o++] = top[x];
            break;
        }
        return;
    }
    for (int x = first_col; x < end_col; ++x) {
        const Tap& c = columns_[size_t(x)];
        uint32_t& at_x = line[x - first_col];
        if (c.weight == 0 && r.weight == 0) {
            at_x = top[c.a];  // inside one source pixel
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
        at_x = pixel;
    }
}

void SharpScaler::reached(const std::vector<Tap>& taps, int src_first, int src_end, int& first, int& end) {
    // Along the output a tap's pixel never goes back, and one that blends
    // does so towards the next pixel, at its block's end: the output pixels
    // reached are those from the first whose last source pixel is at or
    // past src_first to the first whose own source pixel is at src_end.
    const auto last_pixel = [](const Tap& t) { return t.weight != 0 ? t.b : t.a; };
    const auto from =
        std::partition_point(taps.begin(), taps.end(), [&](const Tap& t) { return last_pixel(t) < src_first; });
    const auto to = std::partition_point(from, taps.end(), [&](const Tap& t) { return t.a < src_end; });
    first = int(from - taps.begin());
    end = int(to - taps.begin());
    if (first >= end) first = int(taps.size()), end = 0;
}

void SharpScaler::reached(const std::vector<Tap>& taps, int whole, int src_first, int src_end, int& first, int& end) {
    if (whole == 0 || src_first >= src_end) return reached(taps, src_first, src_end, first, end);
    // At a whole scale each source pixel has its own block of output pixels.
    first = src_first * whole;
    end = src_end * whole;
}

void SharpScaler::rows_reached(int src_first, int src_end, int& first, int& end) const {
    reached(rows_, whole_rows_, src_first, src_end, first, end);
}

void SharpScaler::columns_reached(int src_first, int src_end, int& first, int& end) const {
    reached(columns_, whole_columns_, src_first, src_end, first, end);
}
