#pragma once
// The attribute byte of a text VRAM cell, as the text display reads it.
#include <cstdint>

namespace pc98::text_attribute {

constexpr uint8_t kShown = 0x01;
constexpr uint8_t kBlink = 0x02;
constexpr uint8_t kReverse = 0x04;
constexpr uint8_t kUnderline = 0x08;
constexpr uint8_t kVerticalLine = 0x10;  // while mode flip-flop 68h holds 00h
// The colour, one bit per gun.
constexpr uint8_t kBlue = 0x20;
constexpr uint8_t kRed = 0x40;
constexpr uint8_t kGreen = 0x80;
constexpr uint8_t kColour = kBlue | kRed | kGreen;

}  // namespace pc98::text_attribute
