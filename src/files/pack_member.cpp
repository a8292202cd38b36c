#include "pack_member.h"

#include <cstring>
#include <new>

#include "files/data_pack.h"
#include "files/dos_calls.h"
#include "files/far_bytes.h"
#include "files/heap.h"
#include "files/result_codes.h"
#include "machine/memory.h"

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

int32_t bfile_fill_at(BufferedFile* f, uint32_t offset) {
    f->available = 0;
    if (offset > 0x7FFFFFFFu || sys_seek(f->handle, int32_t(offset), 0) < 0) return -1;
    const int32_t got = sys_read(f->handle, FarPtr{block_of(f), uint16_t(sizeof(BufferedFile))}, f->capacity);
    if (got < 0) return -1;
    f->available = uint16_t(got);
    f->next = 0;
    return got;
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

namespace {

// The rest of the member's run, up to `count` delivered in all (`done` counts
// them): written at once, or passed over when `out` is null, as the byte
// function would give it byte by byte.
void deliver_run(PackMember* m, uint32_t count, uint8_t* out, uint32_t& done) {
    const uint32_t n = count - done < m->run_count ? count - done : m->run_count;
    if (out != nullptr) std::memset(out + done, uint8_t(m->run_byte), n);
    m->run_count = uint16_t(m->run_count - n);
    m->position += n;
    done += n;
}

// Up to `count` member bytes into `out` (or passed over when `out` is null)
// through the byte function `next`, one byte at a time but for the rest of a
// run, which the byte function would give unchanged: the reference every
// faster way of delivering them is held to. Gives the bytes delivered.
template <typename Next>
uint32_t deliver_bytewise(PackMember* m, uint32_t count, uint8_t* out, Next next) {
    const bool runs = m->read_byte == read_rle;
    uint32_t done = 0;
    while (done < count) {
        if (runs && m->run_count > 0) {
            deliver_run(m, count, out, done);
            continue;
        }
        const uint16_t c = next(m);
        if (c == BYTE_END) break;
        if (out != nullptr) out[done] = uint8_t(c);
        ++done;
    }
    return done;
}

// The member's data bytes the pack file's buffer holds now.
uint32_t buffered_data(const PackMember* m) {
    const uint32_t left = m->packed_size - m->packed_read;
    return m->source->available < left ? m->source->available : left;
}

// Stored bytes from the buffer's `held` ones, up to `count` delivered in
// all; `done` counts them. Gives the bytes taken from the buffer.
uint32_t sweep_stored(uint32_t held, uint32_t count, const uint8_t* bytes, uint8_t* out, uint32_t& done) {
    const uint32_t taken = held < count - done ? held : count - done;
    if (out != nullptr) std::memcpy(out + done, bytes, taken);
    done += taken;
    return taken;
}

// Most runs are short: a call of memset costs more than the bytes.
void fill(uint8_t* out, uint8_t b, uint32_t n) {
    if (n > 16) {
        std::memset(out, b, n);
        return;
    }
    for (uint32_t i = 0; i < n; ++i) out[i] = b;
}

// Run-length coded bytes from the buffer's `held` ones, up to `count`
// delivered in all, runs included; `done` counts them. It stops short of a
// pair whose count byte is not among them. Leaves the member's last byte
// and the run still to deliver; gives the bytes taken from the buffer.
template <bool Write>
uint32_t sweep_runs(PackMember* m, uint32_t held, uint32_t count, uint8_t* out, uint32_t& done) {
    const uint8_t* bytes = m->source->data() + m->source->next;
    uint16_t last = m->run_byte;
    uint32_t run = 0;
    uint32_t taken = 0;
    uint32_t delivered = done;
    while (taken < held && delivered < count) {
        const uint8_t b = bytes[taken];
        if (b != last) {
            last = b;
            if (Write) out[delivered] = b;
            ++taken;
            ++delivered;
            continue;
        }
        if (taken + 1 == held) break;
        if (Write) out[delivered] = b;
        ++delivered;
        run = bytes[taken + 1];
        taken += 2;
        const uint32_t n = count - delivered < run ? count - delivered : run;
        if (Write) fill(out + delivered, b, n);
        delivered += n;
        run -= n;
    }
    m->run_byte = last;
    m->run_count = uint16_t(run);
    done = delivered;
    return taken;
}

// The same as deliver_bytewise through the unscrambled chains (stored, or
// run-length over stored), `next` being that chain: the bytes the buffer
// holds are taken in one sweep, runs written at once, and only a refill of
// the buffer, a pair whose count byte lies past the buffered bytes and the
// member's end go through `next`, so every field of the member and of its
// file ends as the bytewise way leaves it. `out` is null for a skip.
template <bool Runs, typename Next>
uint32_t deliver_swept(PackMember* m, uint32_t count, uint8_t* out, Next next) {
    BufferedFile* f = m->source;
    uint32_t done = 0;
    while (done < count) {
        if (Runs && m->run_count > 0) {
            deliver_run(m, count, out, done);
            continue;
        }
        const uint32_t held = buffered_data(m);
        const uint32_t before = done;
        const uint32_t taken = Runs ? (out != nullptr ? sweep_runs<true>(m, held, count, out, done)
                                                      : sweep_runs<false>(m, held, count, out, done))
                                    : sweep_stored(held, count, f->data() + f->next, out, done);
        f->available = uint16_t(f->available - taken);
        f->next = uint16_t(f->next + taken);
        m->packed_read += taken;
        m->position += done - before;
        if (done == count) continue;
        // The buffered bytes used up, or a pair's count byte beyond them: one byte the bytewise way.
        const uint16_t c = next(m);
        if (c == BYTE_END) break;
        if (out != nullptr) out[done] = uint8_t(c);
        ++done;
    }
    return done;
}

// Delivers through the fastest way the member's chain allows.
uint32_t deliver(PackMember* m, uint32_t count, uint8_t* out) {
    if (m->read_byte == read_rle && m->read_source == read_stored)
        return deliver_swept<true>(m, count, out, [](PackMember* p) { return rle_byte(p, stored_byte); });
    if (m->read_byte == read_stored) return deliver_swept<false>(m, count, out, stored_byte);
    return deliver_bytewise(m, count, out, m->read_byte);
}

// member_read's and member_skip's bodies over a way of delivering.
template <typename Deliver>
uint16_t read_with(PackMember* m, uint16_t count, FarPtr dst, Deliver way) {
    uint8_t piece[256];
    uint32_t lin = dst.linear();
    uint16_t stored = 0;
    while (stored < count) {
        const uint16_t want =
            uint16_t(count - stored) < sizeof piece ? uint16_t(count - stored) : uint16_t(sizeof piece);
        const uint16_t n = uint16_t(way(m, want, piece));
        far_put(far_normal(lin), piece, n);
        lin += n;
        stored = uint16_t(stored + n);
        if (n < want) break;
    }
    return stored;
}

uint32_t bytewise(PackMember* m, uint32_t count, uint8_t* out) {
    return with_byte_function(m, [&](auto next) { return deliver_bytewise(m, count, out, next); });
}

}  // namespace

uint16_t member_read(PackMember* m, uint16_t count, FarPtr dst) {
    // Into plain RAM below the plane windows the bytes go straight, as the
    // pieces' writes would leave them.
    const uint32_t lin = dst.linear();
    if (lin + count <= pc98::Memory::kWindowStart[0]) return uint16_t(deliver(m, count, far_ram(0, 0) + lin));
    return read_with(m, count, dst, deliver);
}

uint32_t member_skip(PackMember* m, uint32_t count) {
    deliver(m, count, nullptr);
    return m->position;
}

uint16_t member_read_bytewise(PackMember* m, uint16_t count, FarPtr dst) { return read_with(m, count, dst, bytewise); }

uint32_t member_skip_bytewise(PackMember* m, uint32_t count) {
    bytewise(m, count, nullptr);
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
