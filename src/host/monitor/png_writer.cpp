#include "host/monitor/png_writer.h"

#include "host/monitor/output_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// libpng's own handlers print to standard error; these keep the reason
// (errno at the failing write) for the caller's one message instead.
[[noreturn]] void on_png_error(png_structp png, png_const_charp) {
    *static_cast<volatile int*>(png_get_error_ptr(png)) = errno;
    png_longjmp(png, 1);
}
void on_png_warning(png_structp, png_const_charp) {}

// A failed encoding that left no errno behind.
constexpr int kEncodingFailed = -1;

// The rows into `file`, between libpng's setjmp and its error handler's
// longjmp: no C++ object lives in this frame, so a jump leaves nothing
// half made or half destroyed. `row` has room for one row of pixels.
// Gives 0, or the errno of the failed write (kEncodingFailed without one).
int encode(png_structp png, png_infop info, std::FILE* file, const uint32_t* pixels, int width, int height, bool alpha,
           png_byte* row) {
    if (setjmp(png_jmpbuf(png))) {
        const int failed_errno = *static_cast<volatile int*>(png_get_error_ptr(png));
        return failed_errno ? failed_errno : kEncodingFailed;
    }
    const size_t channels = alpha ? 4 : 3;
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = pixels + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            png_byte* out = &row[size_t(x) * channels];
            out[0] = png_byte(src[x] >> 16);
            out[1] = png_byte(src[x] >> 8);
            out[2] = png_byte(src[x]);
            if (alpha) out[3] = png_byte(src[x] >> 24);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return 0;
}

// `alpha`: the top byte of each pixel goes out as a fourth channel.
bool write_png_pixels(const std::string& path, const uint32_t* pixels, int width, int height, bool alpha,
                      std::string& error) {
    std::FILE* file = open_output_file(path, error);
    if (!file) return false;
    // Set by the error handler before its longjmp.
    volatile int failed_errno = 0;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, const_cast<int*>(&failed_errno), on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        error = "cannot write " + path + ": out of memory";
        return false;
    }
    std::vector<png_byte> row(size_t(width) * (alpha ? 4 : 3));
    const int failure = encode(png, info, file, pixels, width, height, alpha, row.data());
    png_destroy_write_struct(&png, &info);
    const bool closed = std::fclose(file) == 0;
    if (failure != 0) {
        error = "cannot write " + path + ": " +
                (failure == kEncodingFailed ? "PNG encoding failed" : std::strerror(failure));
        return false;
    }
    if (!closed) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

bool write_png(const std::string& path, const uint32_t* pixels, int width, int height, std::string& error) {
    return write_png_pixels(path, pixels, width, height, false, error);
}

bool write_png_rgba(const std::string& path, const uint32_t* pixels, int width, int height, std::string& error) {
    return write_png_pixels(path, pixels, width, height, true, error);
}
