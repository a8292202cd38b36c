#pragma once
// Where the browser build is, and how its node program runs.
#include <filesystem>
#include <string>

#include "support/program_runner.h"

namespace web_test {

inline std::filesystem::path web_build() { return std::filesystem::path(ZOLTRAX_WEB_BUILD); }
inline std::filesystem::path node_program() { return web_build() / "node" / "zoltrax.js"; }
inline bool node_program_built() { return std::filesystem::exists(node_program()); }
// What the native tests leave for the page tests.
inline std::filesystem::path page_test_dir() { return std::filesystem::path(ZOLTRAX_BINARY_DIR) / "web"; }

// The node program as a scratch folder runs it (node 20 cannot fetch the
// module by its file URL: it is read from the file instead).
inline test_support::ProgramCommand node_command() {
    return {"node --no-experimental-fetch '" + node_program().string() + "'", false};
}

}  // namespace web_test
