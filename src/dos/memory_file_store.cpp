/*
 * Keeps DOS files as byte vectors in a map from reduced name to a shared MemoryFile. Each public
 * call that takes a name first passes it through key, which reuses one string, so a key is good
 * only until the next call of key. An open handle shares the MemoryFile with the map: it sees
 * changes made through the store or other handles, and lives on after a remove. Deleted map nodes
 * and closed handles' storage go to two small lists for reuse. Only the list of closed handles has
 * a lock; the store itself needs its callers to take turns.
 */
#include "memory_file_store.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

#include "code_page.h"
#include "dos_error.h"

namespace pc98 {

namespace {

// An open memory file, used as a host descriptor would be: the access it
// was opened with decides what it may do.
class MemoryStoreFile : public StoreFile {
public:
    // `access` is O_RDONLY, O_WRONLY or O_RDWR.
    MemoryStoreFile(std::shared_ptr<MemoryFile> file, int access)
        : file_(std::move(file)), readable_(access != O_WRONLY), writable_(access != O_RDONLY) {}

    // A file is opened and closed for every DOS open: the storage of closed
    // ones is kept for the next (the list is never given back, so that a
    // file closed as the program ends finds it still there). Kept storage
    // stays poisoned for AddressSanitizer, as freed memory would be.
    static void* operator new(size_t size) {
        Closed& c = closed();
        const std::lock_guard<std::mutex> lock(c.mutex);
        // The list holds blocks of exactly one size, so a request of another size, as from a
        // derived class, goes to the ordinary allocator.
        if (size != sizeof(MemoryStoreFile) || c.kept.empty()) return ::operator new(size);
        void* p = c.kept.back();
        c.kept.pop_back();
        // The block was poisoned when it was kept; it must be opened up before the constructor
        // writes to it.
        ASAN_UNPOISON_MEMORY_REGION(p, size);
        return p;
    }
    static void operator delete(void* p, size_t size) {
        Closed& c = closed();
        const std::lock_guard<std::mutex> lock(c.mutex);
        // A seventeenth block is given back, so push_back stays within the reserved 16 places and
        // never allocates while a handle is being deleted.
        if (size != sizeof(MemoryStoreFile) || c.kept.size() >= kClosedKept) return ::operator delete(p);
        ASAN_POISON_MEMORY_REGION(p, size);
        c.kept.push_back(p);
    }

    ssize_t read_at(uint8_t* dst, size_t n, uint32_t at) override {
        if (!readable_) {
            errno = EBADF;
            return -1;
        }
        const std::vector<uint8_t>& b = file_->bytes;
        // Checked before the subtraction below, which is unsigned and would wrap for a position
        // past the end.
        if (at >= b.size()) return 0;
        const size_t got = std::min(n, b.size() - at);
        std::memcpy(dst, b.data() + at, got);
        return ssize_t(got);
    }
    ssize_t write_at(const uint8_t* src, size_t n, uint32_t at) override {
        if (!writable_ || at >= MemoryFileStore::kSizeLimit) {
            // The access comes first: a read-only handle gets EBADF even at a position beyond the
            // limit.
            errno = writable_ ? ENOSPC : EBADF;
            return -1;
        }
        // A write across the limit is cut short, not refused: with 10 bytes left below 16 MiB, a
        // write of 100 stores 10 and returns 10.
        const size_t put = std::min(n, size_t(MemoryFileStore::kSizeLimit - at));
        std::vector<uint8_t>& b = file_->bytes;
        // Plain appending skips the resize below, which would zero the new bytes only to have them
        // overwritten.
        if (at == b.size()) {
            b.insert(b.end(), src, src + put);
            return ssize_t(put);
        }
        if (b.size() < at + put) b.resize(at + put);  // a gap reads as zeros
        std::memcpy(b.data() + at, src, put);
        return ssize_t(put);
    }
    int truncate(uint32_t size) override {
        // A size equal to the limit is allowed here, though a write starting at the limit is not:
        // it would have no room for a single byte.
        if (!writable_ || size > MemoryFileStore::kSizeLimit) {
            errno = writable_ ? EFBIG : EBADF;
            return -1;
        }
        file_->bytes.resize(size);
        return 0;
    }
    uint64_t size() const override { return file_->bytes.size(); }
    std::optional<DosStamp> stamp() const override { return file_->stamp; }
    bool set_stamp(DosStamp stamp) override {
        file_->stamp = stamp;
        return true;
    }

private:
    static constexpr size_t kClosedKept = 16;
    struct Closed {
        std::mutex mutex;
        std::vector<void*> kept;
    };
    static Closed& closed() {
        static Closed* c = [] {
            auto* made = new Closed;
            // Room for the whole list is taken once, here, so that operator delete need not
            // allocate.
            made->kept.reserve(kClosedKept);
            return made;
        }();
        return *c;
    }

    std::shared_ptr<MemoryFile> file_;
    bool readable_;
    bool writable_;
};

}  // namespace

const std::string& MemoryFileStore::key(const std::string& name) const {
    size_t part = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const uint8_t c = uint8_t(name[i]);
        if (cp932_lead(c)) {
            // In code page 932 a trail byte can be 5Ch, the same value as the backslash, and would
            // otherwise split the name in the middle of a character.
            ++i;  // the trail byte of a two-byte character is no separator
            continue;
        }
        if (c == ':' || c == '/' || c == '\\') part = i + 1;
    }
    // "A:\DATA\FILE.DAT" leaves "file.dat". A path that ends in a separator leaves an empty key,
    // which open and rename refuse.
    key_.assign(name, part);
    for (char& c : key_)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return key_;
}

// `key` must not be in the folder yet; bytes and open both look it up first. A spare node brings
// its map entry, its MemoryFile and the capacity of its vector along, so all that is left to do is
// to rename and empty it.
MemoryFileStore::Files::iterator MemoryFileStore::create(const std::string& key) {
    if (spares_.empty()) return files_.emplace(key, std::make_shared<MemoryFile>()).first;
    Files::node_type node = std::move(spares_.back());
    spares_.pop_back();
    node.key() = key;
    MemoryFile& f = *node.mapped();
    f.bytes.clear();
    // The spare still carries the deleted file's stamp; a new file has to start with the default
    // one.
    f.stamp = MemoryFile{}.stamp;
    return files_.insert(std::move(node)).position;
}

void MemoryFileStore::drop(Files::iterator it) {
    Files::node_type node = files_.extract(it);
    // A count of 1 means that the node is the only owner. If a handle still holds the file, reuse
    // would empty it under that handle, so the node is let go and the handle keeps the bytes
    // alive.
    if (node.mapped().use_count() == 1 && spares_.size() < kSparesKept) spares_.push_back(std::move(node));
}

void MemoryFileStore::put(const std::string& name, const uint8_t* data, size_t size) {
    // `data` must not point into this same file's bytes, since assign may overwrite or move them
    // as it copies.
    bytes(name).assign(data, data + size);
}

std::vector<uint8_t>& MemoryFileStore::bytes(const std::string& name) {
    const std::string& k = key(name);
    auto it = files_.find(k);
    if (it == files_.end()) it = create(k);
    return it->second->bytes;
}

std::vector<uint8_t> MemoryFileStore::contents(const std::string& name) const {
    const auto it = files_.find(key(name));
    return it == files_.end() ? std::vector<uint8_t>{} : it->second->bytes;
}

std::unique_ptr<StoreFile> MemoryFileStore::open(const std::string& path, int flags, StoreError& error) {
    const std::string& k = key(path);
    auto it = files_.find(k);
    if (k.empty()) {
        error = {DosError::kPathNotFound, ENOENT};
        return nullptr;
    }
    if (it != files_.end() && (flags & O_CREAT) && (flags & O_EXCL)) {
        error = {DosError::kFileExists, EEXIST};
        return nullptr;
    }
    if (it == files_.end()) {
        if (!(flags & O_CREAT)) {
            error = {DosError::kFileNotFound, ENOENT};
            return nullptr;
        }
        it = create(k);
    }
    // The bytes are shared, so handles already open on the file find it empty too.
    if (flags & O_TRUNC) it->second->bytes.clear();
    return std::make_unique<MemoryStoreFile>(it->second, flags & O_ACCMODE);
}

StoreError MemoryFileStore::remove(const std::string& path) {
    const auto it = files_.find(key(path));
    if (it == files_.end()) return {DosError::kFileNotFound, 0};
    drop(it);
    return {};
}

StoreError MemoryFileStore::rename(const std::string& from, const std::string& to) {
    const auto it = files_.find(key(from));
    if (it == files_.end()) return {DosError::kFileNotFound, 0};
    // This overwrites the string that key(from) returned; `it` does not depend on it. Two
    // spellings that differ only in ASCII case give the same key, so such a target counts as
    // taken.
    const std::string& k = key(to);
    if (k.empty()) return {DosError::kPathNotFound, 0};
    if (files_.count(k)) return {DosError::kAccessDenied, 0};
    // Moving the node keeps the same MemoryFile, so open handles go on working under the new name.
    Files::node_type node = files_.extract(it);
    node.key() = k;
    files_.insert(std::move(node));
    return {};
}

}  // namespace pc98
