#pragma once
// A picture drawn at a higher resolution in RGB with coverage, reduced to a
// pattern in the 16-colour palette with ordered dithering.
#include <cstdint>
#include <vector>

#include "bfnt_writer.h"
#include "palette.h"

struct Colour {
    double r = 0, g = 0, b = 0;
};

Colour palette_colour(const Palette16& p, uint8_t index);
Colour mix(const Colour& a, const Colour& b, double t);  // t = 0 gives a

struct Point2 {
    double x, y;
};

class Canvas {
public:
    Canvas(int width, int height);
    int width() const { return w_; }
    int height() const { return h_; }

    void set(int x, int y, const Colour& c, double alpha = 1.0f);
    Colour at(int x, int y) const { return px_[size_t(y * w_ + x)]; }
    double coverage(int x, int y) const { return alpha_[size_t(y * w_ + x)]; }
    void fill(const Colour& c);
    void rect(double x0, double y0, double x1, double y1, const Colour& c);
    void disc(double cx, double cy, double r, const Colour& c);
    // Filled polygon (even-odd rule), sampled at pixel centres.
    void polygon(const std::vector<Point2>& pts, const Colour& c);

    // Averages scale x scale blocks and dithers into the palette. Pixels whose
    // coverage is below one half become colour 0 (transparent) when
    // `transparent` is set.
    Pattern4 reduce(int scale, const Palette16& palette, bool transparent) const;

private:
    int w_, h_;
    std::vector<Colour> px_;
    std::vector<double> alpha_;
};

// Dithers one colour at pattern position (x, y) into a palette index;
// `allowed` is a mask of usable indices.
uint8_t dither_pixel(const Colour& c, int x, int y, const Palette16& palette, uint16_t allowed);

// A repeatable hash of integers into 0..1, for textures and decorations.
double hash01(uint32_t a, uint32_t b = 0, uint32_t c = 0);
