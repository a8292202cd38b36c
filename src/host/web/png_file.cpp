// PNG files in the browser build, which has no libpng: stored blocks.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/monitor/png_stored.h"
#include "host/monitor/png_writer.h"

bool write_png(const std::string& path, const uint32_t* pixels, int width, int height, std::string& error) {
    const std::vector<uint8_t> bytes = png_stored(pixels, width, height);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // A file that could not be opened fails here and at the close below, without either call
    // seeing a null pointer.
    const bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closed after a short write too; buffered bytes may fail only now.
    const bool closed = file && std::fclose(file) == 0;
    if (ok && closed) return true;
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
}
