#include <gtest/gtest.h>

#include "dos/code_page.h"

namespace {

// The lead-byte ranges at their edges: 81h-9Fh and E0h-FCh lead, the bytes
// just outside them do not.
TEST(Cp932, LeadBytesAre81To9FAndE0ToFC) {
    const struct {
        uint8_t byte;
        bool lead;
    } cases[] = {
        {0x00, false}, {0x5C, false}, {0x7F, false}, {0x80, false}, {0x81, true},  {0x9F, true},
        {0xA0, false}, {0xDF, false}, {0xE0, true},  {0xFC, true},  {0xFD, false}, {0xFF, false},
    };
    for (const auto& c : cases) EXPECT_EQ(pc98::cp932_lead(c.byte), c.lead) << std::hex << int(c.byte);
}

}  // namespace
