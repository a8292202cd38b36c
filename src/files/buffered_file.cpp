/*
 * Reads and writes the one current file through a single buffer in conventional memory, or
 * directly while file_buffer_size is 0. An open or create sets the handle and empties the buffer;
 * reads and writes then pass through read_through and write_through, which take far and host
 * memory alike as a Place. The same buffer_index serves both directions, and buffer_fill tells
 * them apart, being 0 while writing. A change of direction therefore needs file_flush in between,
 * and file_close flushes before it gives up the handle.
 */
#include "buffered_file.h"

#include <algorithm>
#include <cstring>

#include "files/dos_calls.h"
#include "files/far_bytes.h"
#include "files/heap.h"

int16_t file_handle = NO_FILE;
uint16_t file_buffer_size = 0;
FarPtr file_buffer{};
uint32_t file_base = 0;

namespace {
uint16_t buffer_index = 0;  // reading: next byte to deliver; writing: bytes waiting
uint16_t buffer_fill = 0;   // reading: bytes in the buffer; 0 while writing
}  // namespace

// Only forgets: no handle is closed and the buffer's heap block is not freed.
void current_file_reset() {
    file_handle = NO_FILE;
    file_buffer_size = 0;
    file_buffer = FarPtr{};
    file_base = 0;
    buffer_index = 0;
    buffer_fill = 0;
}

// Call it with nothing waiting in the buffer: the indexes are left as they are and would then
// refer to the new block.
int16_t file_buffer_take() {
    const uint16_t block = mem_alloc(FILE_BUFFER_BYTES);
    if (block == 0) return 0;
    file_buffer = FarPtr{block, 0};
    file_buffer_size = FILE_BUFFER_BYTES;
    return 1;
}

namespace {

constexpr uint32_t FAR_PIECE = 32768;

// A destination or source of the current file: conventional memory, or the
// program's own host memory.
struct Place {
    FarPtr far{};
    uint8_t* host = nullptr;

    void put(const uint8_t* src, uint16_t n) {
        if (host) {
            std::memcpy(host, src, n);
            host += n;
        } else {
            far_put(far, src, n);
            // The step is added to the linear address, since adding it to the 16-bit offset alone
            // could wrap within the segment.
            far = far_normal(far.linear() + n);
        }
    }
    void get(uint8_t* dst, uint16_t n) {
        if (host) {
            std::memcpy(dst, host, n);
            host += n;
        } else {
            far_get(dst, far, n);
            far = far_normal(far.linear() + n);
        }
    }
};

// The buffer is a heap block in plain RAM.
uint8_t* buffer_bytes() { return far_ram(file_buffer.seg, file_buffer.off); }

// Needed at each open, because file_close leaves file_base where the last file ended.
void reset_buffer() {
    file_base = 0;
    buffer_index = 0;
    buffer_fill = 0;
}

// The next `count` bytes when the buffer holds them all, taken from it;
// null when it does not (nor while writing, when nothing is held).
const uint8_t* buffered_run(uint16_t count) {
    // The first test also keeps the subtraction from going negative while writing, when the index
    // is above a fill of 0.
    if (buffer_index >= buffer_fill || count > buffer_fill - buffer_index) return nullptr;
    const uint8_t* run = buffer_bytes() + buffer_index;
    buffer_index = uint16_t(buffer_index + count);
    return run;
}

uint16_t read_through(uint16_t count, Place dst) {
    if (file_buffer_size == 0) {
        // Unbuffered: one read straight into the destination.
        const int32_t got = dst.host ? sys_read(file_handle, dst.host, count) : sys_read(file_handle, dst.far, count);
        // An error and the end of the file look the same to the caller: 0 bytes delivered.
        if (got <= 0) return 0;
        file_base += uint32_t(got);
        return uint16_t(got);
    }
    uint16_t wanted = count;
    while (wanted > 0) {
        if (buffer_index >= buffer_fill) {
            // The used-up buffer is counted before the next one is read. Reading 1500 bytes from
            // the start with a 1024-byte buffer delivers 1024, moves file_base to 1024, refills
            // and delivers 476, so the logical position is 1024 + 476 = 1500.
            file_base += buffer_fill;
            const int32_t got = sys_read(file_handle, file_buffer, file_buffer_size);
            buffer_fill = got > 0 ? uint16_t(got) : 0;
            buffer_index = 0;
            // At the end of the file nothing is held and file_base already equals the position of
            // the handle, so a later file_flush has nothing to move.
            if (buffer_fill == 0) break;
        }
        const uint16_t n = std::min<uint16_t>(wanted, uint16_t(buffer_fill - buffer_index));
        dst.put(buffer_bytes() + buffer_index, n);
        buffer_index = uint16_t(buffer_index + n);
        wanted = uint16_t(wanted - n);
    }
    return uint16_t(count - wanted);
}

int16_t write_through(uint16_t count, Place src) {
    if (file_buffer_size == 0) {
        const int32_t put = src.host ? sys_write(file_handle, src.host, count) : sys_write(file_handle, src.far, count);
        if (put > 0) file_base += uint32_t(put);
        return put > 0 ? 1 : 0;
    }
    uint16_t remaining = count;
    while (remaining > 0) {
        // Room can be 0, because a write that just fills the buffer leaves it waiting. The next
        // write then copies nothing on its first turn, sends the buffer out and goes on with all
        // 1024 bytes free.
        const uint16_t room = uint16_t(file_buffer_size - buffer_index);
        const uint16_t n = std::min(remaining, room);
        src.get(buffer_bytes() + buffer_index, n);
        buffer_index = uint16_t(buffer_index + n);
        remaining = uint16_t(remaining - n);
        if (remaining == 0) break;
        // More bytes than room: the full buffer goes out whole.
        const int32_t put = sys_write(file_handle, file_buffer, file_buffer_size);
        // DOS reports a full disk as a short count without an error, so anything but the whole
        // buffer is a failure.
        if (put != file_buffer_size) return 0;
        buffer_index = 0;
        file_base += uint32_t(put);
    }
    return 1;
}

}  // namespace

int16_t file_ropen(const char* path) {
    if (file_handle != NO_FILE) return 0;
    const int16_t h = sys_open_read(path);
    if (h < 0) return 0;
    file_handle = h;
    reset_buffer();
    return 1;
}

int16_t file_create(const char* path) {
    if (file_handle != NO_FILE) return 0;
    int16_t status = 0;
    // 3Ch empties a file that already has the name. Failure is read from `status`, which sys_call
    // sets from the carry flag.
    const int32_t h = sys_call(0x3C00, path, ARCHIVE_ATTRIBUTE, &status);
    if (status < 0) return 0;
    file_handle = int16_t(h);
    reset_buffer();
    return 1;
}

int16_t file_create_new(const char* path) {
    if (file_handle != NO_FILE) return 0;
    const int32_t h = sys_create_new(path);
    if (h < 0) return 0;
    file_handle = int16_t(h);
    reset_buffer();
    return 1;
}

uint16_t file_read(uint16_t count, FarPtr dst) {
    if (file_handle == NO_FILE) return 0;
    return read_through(count, Place{dst, nullptr});
}

uint16_t file_read(uint16_t count, void* dst) {
    if (file_handle == NO_FILE) return 0;
    // A short read the buffer holds (a map's rows) is one copy, what
    // read_through's first turn would do.
    if (const uint8_t* run = buffered_run(count)) {
        std::memcpy(dst, run, count);
        return count;
    }
    return read_through(count, Place{{}, static_cast<uint8_t*>(dst)});
}

uint32_t file_read_far(FarPtr dst, uint32_t count) {
    uint32_t total = 0;
    FarPtr at = dst;
    // A 32 KiB piece moves the segment on by 800h paragraphs.
    for (uint32_t i = 0; i < (count >> 16) * 2; ++i) {
        const uint16_t got = file_read(uint16_t(FAR_PIECE), at);
        total += got;
        // A short piece means the end of the file or an error; going on would leave a gap in the
        // destination.
        if (got < FAR_PIECE) return total;
        at.seg = uint16_t(at.seg + FAR_PIECE / 16);
    }
    total += file_read(uint16_t(count), at);
    return total;
}

int16_t file_write(uint16_t count, FarPtr src) {
    if (file_handle == NO_FILE) return 0;
    return write_through(count, Place{src, nullptr});
}

int16_t file_write(uint16_t count, const void* src) {
    if (file_handle == NO_FILE) return 0;
    return write_through(count, Place{{}, const_cast<uint8_t*>(static_cast<const uint8_t*>(src))});
}

int16_t file_flush() {
    if (file_handle == NO_FILE) return 1;
    // Bytes are waiting only while writing: there the fill is 0 and the index above it, while in
    // reading the index never passes the fill.
    if (buffer_index > buffer_fill) {
        const int32_t put = sys_write(file_handle, file_buffer, buffer_index);
        const bool whole = put == buffer_index;
        if (put > 0) file_base += uint32_t(put);
        buffer_index = 0;
        return whole ? 1 : 0;
    }
    if (buffer_fill > 0) {
        // DOS has read ahead to the end of the buffer. With 1024 bytes held from offset 0 and 100
        // of them delivered, the handle stands at 1024 and is moved back to 100.
        const int64_t at = sys_seek(file_handle, int32_t(file_base + buffer_index), 0);
        // The buffer is dropped even when the move is refused.
        buffer_fill = 0;
        buffer_index = 0;
        if (at < 0) return 0;
        file_base = uint32_t(at);
    }
    return 1;
}

int16_t file_close() {
    if (file_handle == NO_FILE) return 1;
    const int16_t flushed = file_flush();
    // The handle is closed even after a failed flush, and the current file counts as closed either
    // way, so another can be opened.
    const int16_t closed = sys_close(file_handle);
    file_handle = NO_FILE;
    return flushed != 0 && closed == 0 ? 1 : 0;
}

int16_t file_exist(const char* path) {
    // The probe uses a handle of its own, so DOS must have one free besides the current file's.
    const int16_t h = sys_open_read(path);
    if (h < 0) return 0;
    sys_close(h);
    return 1;
}

int32_t file_size() {
    if (file_handle == NO_FILE) return -1;
    // The size is found by seeking and the position is put back, so the buffer and file_base still
    // match the handle.
    const int32_t size = sys_handle_size(file_handle);
    return size < 0 ? -1 : size;
}
