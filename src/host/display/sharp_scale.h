#pragma once
// A sharp scaler for screens where the whole scale is small: the picture
// enlarged by nearest neighbour to the whole scale at or above the size
// asked for, then brought down to that size by a linear filter. A pixel of
// the picture stays a block of one colour, with at most one blended line
// at its edges, so pixels stay crisp and even at any size.
#include <cstddef>
#include <cstdint>
#include <vector>

class SharpScaler {
public:
    // Source pictures of src_width x src_height (rows src_width apart) to
    // pictures of out_width x out_height. At a whole scale of 2 to 4 the
    // rows go out four pixels at a time with streaming stores where their
    // place is aligned for it; `streaming` false keeps the pixel-by-pixel
    // path, the reference the streaming one gives the same pixels as.
    SharpScaler(int src_width, int src_height, int out_width, int out_height, bool streaming = true);

    int out_width() const { return int(columns_.size()); }
    int out_height() const { return int(rows_.size()); }

    // Output rows [first, end) from `src` (0RGB pixels) into `out` (rows
    // out_width() apart, row `first` at out + first * out_width()).
    void scale_rows(const uint32_t* src, uint32_t* out, int first, int end) const;
    // The same into rows `stride` pixels apart, output row `first` at `rows`
    // (a window's picture, a locked texture).
    void scale_rows_to(const uint32_t* src, uint32_t* rows, size_t stride, int first, int end) const;
    // Output columns [first_col, end_col) of rows [first, end) into `out`,
    // output pixel (first_col, first) at `out`, rows `stride` pixels apart.
    void scale_area_to(const uint32_t* src, uint32_t* out, size_t stride, int first, int end, int first_col,
                       int end_col) const;
    // Whether scale_rows_to() takes the streaming path into rows at `rows`,
    // `stride` pixels apart.
    bool streams_into(const uint32_t* rows, size_t stride) const;
    // The output rows that source rows [src_first, src_end) reach.
    void rows_reached(int src_first, int src_end, int& first, int& end) const;
    // The output columns that source columns [src_first, src_end) reach.
    void columns_reached(int src_first, int src_end, int& first, int& end) const;

private:
    // Where one output pixel takes its colour along one axis: from source
    // pixel `a`, blended towards `b` by weight/256.
    struct Tap {
        int a;
        int b;
        uint32_t weight;
    };
    static std::vector<Tap> taps(int src, int out);
    // The output pixels of `taps` that source pixels [src_first, src_end) reach.
    static void reached(const std::vector<Tap>& taps, int src_first, int src_end, int& first, int& end);
    // The same, at a whole scale `whole` (0: not whole) worked out at once.
    static void reached(const std::vector<Tap>& taps, int whole, int src_first, int src_end, int& first, int& end);
    // Whether the streaming path writes columns [first_col, end_col) into
    // rows at `out` (their first pixel), `stride` pixels apart.
    bool streams_area(const uint32_t* out, size_t stride, int first_col, int end_col) const;
    // Columns [first_col, end_col) of one output row from source rows `top`
    // and `bottom` blended by `r`, into `line` (column first_col's pixel).
    void scale_line(const uint32_t* top, const uint32_t* bottom, const Tap& r, uint32_t* line, int first_col,
                    int end_col) const;

    int src_width_;
    // The whole scale the columns are at, each source pixel repeated that
    // many times with no blend; 0 when they are not.
    int whole_columns_;
    int whole_rows_;  // the same for the rows
    // Whole rows and columns at a scale the streaming path writes.
    bool streaming_;
    std::vector<Tap> columns_;
    std::vector<Tap> rows_;
};
