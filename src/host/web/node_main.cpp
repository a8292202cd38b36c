// The headless program under node: the native program's headless options,
// the records in the current folder, the data pack beside this script.
#include <emscripten.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/common/host_options.h"
#include "host/common/host_stop.h"
#include "host/run/game_run.h"
#include "host/web/headless_run.h"
#include "host/web/web_files.h"

namespace {

// The folder of the script node runs, in memory the caller frees.
EM_JS(char*, script_folder_text, (), {
    const folder = require('path').dirname(process.argv[1]);
    const size = lengthBytesUTF8(folder) + 1;
    const text = _malloc(size);
    stringToUTF8(folder, text, size);
    return text;
});

std::string script_folder() {
    char* text = script_folder_text();
    std::string folder = text;
    std::free(text);
    return folder;
}

}  // namespace

int main(int argc, char* argv[]) {
    CommandLine line;
    if (const auto done = read_command_line(
            std::vector<std::string>(argv + 1, argv + argc), "zoltrax.js",
            [](const HostOptions&) { return std::string("Record book and replays: the current folder\n"); }, line))
        return *done;
    if (!line.host.headless) {
        say("under node there is no window; use --headless");
        return kExitNoWindow;
    }
    return run_headless(line, current_folder() + "/" + kProgramName, script_folder() + "/" + kPackName);
}
