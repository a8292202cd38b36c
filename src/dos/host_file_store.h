#pragma once
#include <string>

#include "file_store.h"

namespace pc98 {

// DOS files as host files. A plain name is looked up in the current
// directory, other paths as host paths; a path component that does not
// exist as written is matched against its directory without regard to
// ASCII case, as DOS names have none. Only regular files open: an open never
// waits on a named pipe, and a pipe or a device opens as no file at all.
class HostFileStore : public FileStore {
public:
    std::unique_ptr<StoreFile> open(const std::string& path, int flags, StoreError& error) override;
    StoreError remove(const std::string& path) override;
    StoreError rename(const std::string& from, const std::string& to) override;
    // The host file, as an absolute path.
    std::string where(const std::string& path) const override;

private:
    // The host file that `path` names, its case matched where it is not there as written.
    static std::string resolve(const std::string& path);
};

}  // namespace pc98
