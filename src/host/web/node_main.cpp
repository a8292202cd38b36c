// The headless program under node: the native program's headless options,
// the records in the current folder, the data pack beside this script.
#include <emscripten.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/host_options.h"
#include "host/version.h"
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

std::string current_folder() {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

}  // namespace

int main(int argc, char* argv[]) {
    CommandLine line;
    try {
        line = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const HostOptionError& e) {
        std::fprintf(stderr, "zoltrax: %s\n", e.what());
        return 2;
    }
    const HostOptions& o = line.host;
    if (o.help) {
        std::fputs(host_options_help("zoltrax.js").c_str(), stdout);
        std::printf("\nRecord book and replays: the current folder\n");
        return 0;
    }
    if (o.version) {
        std::printf("ZOLTRAX %s\n", zoltrax_version());
        return 0;
    }
    if (!o.headless) {
        std::fprintf(stderr, "zoltrax: under node there is no window; use --headless\n");
        return 1;
    }
    return run_headless(line, current_folder() + "/" + kProgramName, script_folder() + "/" + kPackName);
}
