#include "pack_member.h"

#include <cstring>
#include <new>

#include "files/data_pack.h"
#include "files/dos_calls.h"
#include "files/far_bytes.h"
#include "files/heap.h"
#include "files/result_codes.h"

namespace {

// Records live in heap blocks; a block is named by its segment.
uint16_t block_of(const void* record) {
    return uint16_t(uint32_t(static_cast<const uint8_t*>(record) - far_ram(0, 0)) >> 4);
}

uint8_t swap_halves(uint8_t v) { return uint8_t((v << 4) | (v >> 4)); }

}  // namespace

BufferedFile* bfile_open(const char* path) {
    const uint16_t capacity = pack_state.pack_buffer_size;
    const size_t path_length = strnlen(path, capacity);
    if (capacity == 0 || path_length >= capacity) return nullptr;
    const uint16_t seg = mem_alloc(uint16_t(sizeof(BufferedFile) + capacity));
    if (seg == 0) return nullptr;
    auto* f = new (far_ram(seg, 0)) BufferedFile{-1, 0, 0, capacity};
    // The empty buffer carries the path to DOS, so the open leaves the
    // transfer area (and whatever a caller keeps there) alone.
    std::memcpy(f->data(), path, path_length + 1);
    const FarPtr name{seg, uint16_t(sizeof(BufferedFile))};
    Regs r;
    r.ax = uint16_t(0x3D00 | READ_MODE);
    r.ds = name.seg;
    r.dx = name.off;
    int86(0x21, r);
    if (r.carry) {
        mem_free(seg);
        return nullptr;
    }
    f->handle = int16_t(r.ax);
    return f;
}

uint16_t bfile_getc(BufferedFile* f) {
    if (f->available > 0) {
        --f->available;
        return f->data()[f->next++];
    }
    const int32_t got = sys_read(f->handle, FarPtr{block_of(f), uint16_t(sizeof(BufferedFile))}, f->capacity);
    if (got <= 0) {
        f->available = 0;
        return BYTE_END;
    }
    f->available = uint16_t(got - 1);
    f->next = 1;
    return f->data()[0];
}

int16_t bfile_read(BufferedFile* f, int16_t count, uint8_t* dst) {
    int16_t stored = 0;
    while (stored < count) {
        if (f->available > 0) {  // what the buffer holds, at once
            const uint16_t n = uint16_t(count - stored) < f->available ? uint16_t(count - stored) : f->available;
            std::memcpy(dst + stored, f->data() + f->next, n);
            f->available = uint16_t(f->available - n);
            f->next = uint16_t(f->next + n);
            stored = int16_t(stored + n);
            continue;
        }
        const uint16_t c = bfile_getc(f);
        if (c == BYTE_END) break;
        dst[stored++] = uint8_t(c);
    }
    return stored;
}

int16_t bfile_skip(BufferedFile* f, uint32_t count) {
    if (count <= f->available && count < 65536) {
        f->available = uint16_t(f->available - count);
        f->next = uint16_t(f->next + count);
        return 0;
    }
    const uint32_t beyond = count - f->available;
    f->available = 0;
    // DOS takes the distance as a signed 32-bit number.
    if (beyond > 0x7FFFFFFFu) return -1;
    return sys_seek(f->handle, int32_t(beyond), 1) < 0 ? int16_t(-1) : int16_t(0);
}

int16_t bfile_seek(BufferedFile* f, int32_t offset, uint8_t method) {
    f->available = 0;
    return sys_seek(f->handle, offset, method) < 0 ? int16_t(-1) : int16_t(0);
}

void bfile_close(BufferedFile* f) {
    sys_close(f->handle);
    mem_free(block_of(f));
}

namespace {

// The byte functions' bodies, for the compiler to put together where a
// member reads through a known chain.
inline uint16_t stored_byte(PackMember* m) {
    if (m->packed_read >= m->packed_size) return BYTE_END;  // never into the next header
    const uint16_t c = bfile_getc(m->source);
    if (c == BYTE_END) return BYTE_END;
    ++m->packed_read;
    ++m->position;
    return c;
}

template <typename Source>
inline uint16_t rle_byte(PackMember* m, Source source) {
    if (m->run_count > 0) {
        --m->run_count;
        ++m->position;
        return m->run_byte;
    }
    const uint16_t b = source(m);
    if (b == BYTE_END) return b;
    if (b != m->run_byte) {
        m->run_byte = b;
        return b;
    }
    // A pair: the next data byte counts the further copies.
    const uint16_t c = source(m);
    if (c == BYTE_END) return b;
    m->run_count = c;
    --m->position;  // the count byte is no member byte
    return b;
}

// `run(next)` with `next` the member's byte function, made one the compiler
// sees through for the chain the pack builder writes unscrambled.
template <typename Run>
auto with_byte_function(PackMember* m, Run run) {
    const auto stored = [](PackMember* p) { return stored_byte(p); };
    if (m->read_byte == read_rle && m->read_source == read_stored)
        return run([stored](PackMember* p) { return rle_byte(p, stored); });
    if (m->read_byte == read_stored) return run(stored);
    return run(m->read_byte);
}

}  // namespace

uint16_t read_stored(PackMember* m) { return stored_byte(m); }

uint16_t read_descrambled(PackMember* m) {
    const uint16_t v = read_stored(m);
    if (v == BYTE_END) return v;
    return swap_halves(uint8_t(v ^ m->key));
}

uint16_t read_rle(PackMember* m) { return rle_byte(m, m->read_source); }

uint16_t member_read(PackMember* m, uint16_t count, FarPtr dst) {
    uint8_t piece[256];
    uint32_t lin = dst.linear();
    uint16_t stored = 0;
    const bool runs = m->read_byte == read_rle;
    while (stored < count) {
        const uint16_t want =
            uint16_t(count - stored) < sizeof piece ? uint16_t(count - stored) : uint16_t(sizeof piece);
        const uint16_t n = with_byte_function(m, [&](auto next) {
            uint16_t got = 0;
            while (got < want) {
                if (runs && m->run_count > 0) {  // the rest of a run, written at once
                    const uint16_t k = uint16_t(want - got) < m->run_count ? uint16_t(want - got) : m->run_count;
                    std::memset(piece + got, uint8_t(m->run_byte), k);
                    m->run_count = uint16_t(m->run_count - k);
                    m->position += k;
                    got = uint16_t(got + k);
                    continue;
                }
                const uint16_t c = next(m);
                if (c == BYTE_END) break;
                piece[got++] = uint8_t(c);
            }
            return got;
        });
        far_put(far_normal(lin), piece, n);
        lin += n;
        stored = uint16_t(stored + n);
        if (n < want) break;
    }
    return stored;
}

uint32_t member_skip(PackMember* m, uint32_t count) {
    const bool runs = m->read_byte == read_rle;
    with_byte_function(m, [&](auto next) {
        for (uint32_t i = 0; i < count;) {
            if (runs && m->run_count > 0) {  // the rest of a run, passed at once
                const uint16_t n = count - i < m->run_count ? uint16_t(count - i) : m->run_count;
                m->run_count = uint16_t(m->run_count - n);
                m->position += n;
                i += n;
                continue;
            }
            if (next(m) == BYTE_END) break;
            ++i;
        }
        return 0;
    });
    return m->position;
}

void member_rewind(PackMember* m) {
    m->run_count = 0;
    m->run_byte = 0xFFFF;
    m->packed_read = 0;
    m->position = 0;
    bfile_seek(m->source, int32_t(m->data_offset), 0);
}

void member_close(PackMember* m) {
    bfile_close(m->source);
    mem_free(block_of(m));
}
