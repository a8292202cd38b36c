#pragma once
#include <array>
#include <cstdint>

namespace pc98 {

// The graphics charger (GRCG). Port 7Ch takes the mode byte: bit 7 charger on,
// bit 6 read-modify-write (else tile write), bits 0-3 exclude planes 0-3.
// Port 7Eh takes the four tile bytes in plane order; writing the mode restarts
// the sequence at plane 0. The access behaviour is resolved when the mode is
// written, so plane accesses only switch on `op`.
class GraphicsCharger {
public:
    enum class Op : uint8_t { Off, TileWrite, ReadModifyWrite };

    void write_mode(uint8_t mode) {
        mode_ = mode;
        next_tile_ = 0;
        if (!(mode & 0x80))
            op_ = Op::Off;
        else
            op_ = (mode & 0x40) ? Op::ReadModifyWrite : Op::TileWrite;
        included_ = 0;
        for (int p = 0; p < 4; ++p)
            if (!(mode & (1 << p))) included_ |= uint8_t(1 << p);
    }
    void write_tile(uint8_t value) {
        tiles_[next_tile_] = value;
        next_tile_ = (next_tile_ + 1) & 3;
    }

    Op op() const { return op_; }
    uint8_t mode() const { return mode_; }
    uint8_t included_planes() const { return included_; }  // bit p set: plane p takes part
    uint8_t tile(int plane) const { return tiles_[plane]; }

private:
    uint8_t mode_ = 0;
    Op op_ = Op::Off;
    uint8_t included_ = 0x0F;
    int next_tile_ = 0;
    std::array<uint8_t, 4> tiles_{};
};

}  // namespace pc98
