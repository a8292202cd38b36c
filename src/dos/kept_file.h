#pragma once
// A file the DOS opens for reading again and again (the program's own file,
// which holds its pack), kept open once for the whole run. Its bytes are
// read from the store in blocks, each the first time a read reaches it, so
// the program's many small reads of it cost no call of the store's; every
// handle opened on it reads the same bytes the store's file would give.
//
// The file is taken to stay as it is while it is kept: the DOS drops it
// before it writes, deletes or renames it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "file_store.h"

namespace pc98 {

class KeptFile {
public:
    // Bytes read from the store at a time.
    static constexpr uint32_t kBlockBytes = 64 * 1024;

    explicit KeptFile(std::unique_ptr<StoreFile> file);
    // A handle's file for reading: writes and truncation fail as they do on
    // a file opened for reading only (EBADF, EINVAL).
    std::unique_ptr<StoreFile> reader() const;

private:
    struct Blocks {
        std::unique_ptr<StoreFile> file;
        uint64_t size = 0;
        // Block number to its bytes; a block at the file's end is short.
        struct Block {
            std::unique_ptr<uint8_t[]> bytes;
            size_t size = 0;
        };
        std::unordered_map<uint32_t, Block> read;
    };
    class Reader;

    std::shared_ptr<Blocks> blocks_;
};

}  // namespace pc98
