/*
 * Converts single characters to UTF-8 through one iconv converter, opened on first use and closed
 * with the object.
 */
#include "code_page.h"

#include "cp932_decoder.h"

namespace pc98 {

namespace {
constexpr char kReplacement[] = "\xEF\xBF\xBD";
}  // namespace

Cp932ToUtf8::~Cp932ToUtf8() {
    if (iconv_) iconv_close(iconv_t(iconv_));
}

void Cp932ToUtf8::append(const char* character, size_t bytes, std::string& out) {
    if (!opened_) {
        const iconv_t cd = open_cp932_decoder();
        iconv_ = cd == iconv_t(-1) ? nullptr : cd;
        // Set even when opening failed, so the host is asked only once.
        opened_ = true;
    }
    if (!iconv_) {
        out += kReplacement;
        return;
    }
    char converted[8];
    char* in = const_cast<char*>(character);
    char* at = converted;
    size_t in_left = bytes, out_left = sizeof converted;
    // Returns the converter to its initial state, so a failed character leaves nothing behind for
    // the next.
    iconv(iconv_t(iconv_), nullptr, nullptr, nullptr, nullptr);
    if (iconv(iconv_t(iconv_), &in, &in_left, &at, &out_left) == size_t(-1) || in_left != 0)
        out += kReplacement;
    else
        out.append(converted, size_t(at - converted));
}

}  // namespace pc98
