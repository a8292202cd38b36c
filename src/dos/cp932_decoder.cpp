/*
 * Tries the names in order; the caller owns the converter and closes it.
 */
#include "cp932_decoder.h"

namespace pc98 {

iconv_t open_cp932_decoder(std::span<const char* const> names) {
    for (const char* name : names)
        if (const iconv_t cd = iconv_open("UTF-8", name); cd != iconv_t(-1)) return cd;
    return iconv_t(-1);
}

}  // namespace pc98
