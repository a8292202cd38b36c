#pragma once
// Code page 932 to UTF-8 through iconv. C libraries know the code page by
// different names: glibc as CP932, musl (which has no CP932) by its core,
// SHIFT_JIS, which gives the same characters for the double-byte texts the
// game prints (letters, digits, kana and symbols of JIS X 0208).
#include <iconv.h>

#include <span>

namespace pc98 {

// The code page's names, in the order they are tried.
inline constexpr const char* kCp932Names[] = {"CP932", "SHIFT_JIS"};

// A converter to UTF-8 from the first of `names` this C library knows;
// iconv_t(-1) when it knows none.
iconv_t open_cp932_decoder(std::span<const char* const> names = kCp932Names);

}  // namespace pc98
