/*
 * Serves reads of one store file from 64 KiB blocks held in memory. KeptFile owns the shared
 * Blocks, and the readers it hands out share them, so a block fetched through one reader is there
 * for the others. A read is cut at block boundaries, and each part is copied from the block that
 * fetch finds or loads. Sharing also lets a reader outlive its KeptFile.
 */
#include "kept_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pc98 {

class KeptFile::Reader : public StoreFile {
public:
    explicit Reader(std::shared_ptr<Blocks> blocks) : blocks_(std::move(blocks)) {}

    ssize_t read_at(uint8_t* dst, size_t n, uint32_t at) override {
        size_t done = 0;
        while (done < n) {
            const uint64_t from = uint64_t(at) + done;
            if (from >= blocks_->size) break;  // the file ends here
            // For example, 10 bytes at 65530 take 6 from block 0 at offset 65530, then 4 from
            // block 1 at offset 0.
            const Blocks::Block* block = fetch(uint32_t(from / kBlockBytes));
            // Bytes already copied are reported as a short read; -1 is left for a failure before
            // the first byte.
            if (!block) return done > 0 ? ssize_t(done) : -1;
            const size_t offset = size_t(from % kBlockBytes);
            if (offset >= block->size) break;  // it ended before its size said
            const size_t count = std::min(n - done, block->size - offset);
            std::memcpy(dst + done, block->bytes.get() + offset, count);
            done += count;
        }
        return ssize_t(done);
    }
    ssize_t write_at(const uint8_t*, size_t, uint32_t) override {
        errno = EBADF;
        return -1;
    }
    int truncate(uint32_t) override {
        errno = EINVAL;
        return -1;
    }
    uint64_t size() const override { return blocks_->size; }
    std::optional<DosStamp> stamp() const override { return blocks_->file->stamp(); }
    bool set_stamp(DosStamp stamp) override { return blocks_->file->set_stamp(stamp); }

private:
    // The block's bytes, read from the store the first time; null (errno
    // set) when the store's read fails.
    const Blocks::Block* fetch(uint32_t number) {
        const auto kept = blocks_->read.find(number);
        if (kept != blocks_->read.end()) return &kept->second;
        Blocks::Block block{std::unique_ptr<uint8_t[]>(new uint8_t[kBlockBytes]), 0};  // not zeroed
        const ssize_t got = blocks_->file->read_at(block.bytes.get(), kBlockBytes, number * kBlockBytes);
        if (got < 0) return nullptr;
        block.size = size_t(got);
        // A failed read is not kept, so the next one asks the store again. Pointers to an
        // unordered_map's elements survive later insertions, so the returned block stays valid.
        return &blocks_->read.emplace(number, std::move(block)).first->second;
    }

    std::shared_ptr<Blocks> blocks_;
};

KeptFile::KeptFile(std::unique_ptr<StoreFile> file) : blocks_(std::make_shared<Blocks>()) {
    // The size has to be asked before the file is moved away.
    blocks_->size = file->size();
    blocks_->file = std::move(file);
}

std::unique_ptr<StoreFile> KeptFile::reader() const { return std::make_unique<Reader>(blocks_); }

}  // namespace pc98
