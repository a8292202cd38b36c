#pragma once
// Packs for the redirection tests: built with the pack builder's writer, or
// header by header where a test needs bytes the builder never writes.
#include <cstring>
#include <string>
#include <vector>

#include "files/pack_member.h"
#include "pack_writer.h"
#include "support/files_fixture.h"

inline packer::Member member(const std::string& name, uint8_t method, std::vector<uint8_t> data, bool scrambled = false,
                             bool inverted = false) {
    packer::Member m;
    m.name = name;
    m.method = method;
    m.scrambled = scrambled;
    m.inverted = inverted;
    m.data = std::move(data);
    return m;
}

// One header and its data exactly as given.
inline std::vector<uint8_t> raw_member(uint8_t method, uint8_t check, uint8_t flags, const char* name, size_t name_len,
                                       const std::vector<uint8_t>& data, uint32_t size, uint32_t packed_size) {
    PackEntryHeader h{};
    h.method = method;
    h.method_check = check;
    h.flags = flags;
    std::memcpy(h.name, name, name_len);
    h.packed_size = packed_size;
    h.size = size;
    std::vector<uint8_t> out(32);
    pack_header_encode(h, out.data());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline std::vector<uint8_t> raw_member(uint8_t method, const char* name, const std::vector<uint8_t>& data,
                                       uint32_t size) {
    return raw_member(method, uint8_t(~method), 0, name, std::strlen(name), data, size, uint32_t(data.size()));
}

inline std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class PackTest : public FilesTest {
protected:
    PackTest() {
        buffered_heap();
        scratch_ = mem_alloc(0x8000);
    }
    ~PackTest() override { pack_remove(); }

    void install(const std::vector<uint8_t>& file_bytes, const std::string& name = "game.pak") {
        write_host(name, file_bytes);
        pack_install(path(name).c_str());
    }

    static Regs dos(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        Regs r;
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        int86(0x21, r);
        return r;
    }
    // Open with an access byte, the name placed in the scratch block.
    Regs open(const char* name, uint8_t access = 0) {
        far_write(scratch_, 0x7F00, name, std::strlen(name) + 1);
        Regs r;
        r.ax = uint16_t(0x3D00 | access);
        r.ds = scratch_;
        r.dx = 0x7F00;
        int86(0x21, r);
        return r;
    }
    // A read of `count` bytes into the scratch block; the bytes land in `out`.
    uint16_t read(int16_t handle, uint16_t count, std::vector<uint8_t>* out = nullptr) {
        Regs r;
        r.ax = 0x3F00;
        r.bx = uint16_t(handle);
        r.cx = count;
        r.ds = scratch_;
        r.dx = 0;
        int86(0x21, r);
        EXPECT_FALSE(r.carry);
        if (r.carry) return 0;
        if (out) {
            const size_t at = out->size();
            out->resize(at + r.ax);
            far_read(scratch_, 0, out->data() + at, r.ax);
        }
        return r.ax;
    }
    // Seek; gives the new position or minus the error.
    int64_t seek(int16_t handle, int32_t offset, uint8_t method) { return sys_seek(handle, offset, method); }

    std::vector<uint8_t> read_all(const char* name, uint16_t piece = 0x7000) {
        const Regs o = open(name);
        EXPECT_FALSE(o.carry) << name;
        std::vector<uint8_t> got;
        if (o.carry) return got;
        while (read(int16_t(o.ax), piece, &got) == piece) {}
        sys_close(int16_t(o.ax));
        return got;
    }

    uint16_t scratch_ = 0;
};
