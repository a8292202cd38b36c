/*
 * Turns a shared object into the run's monitor: tries the candidate paths in order, maps the first
 * one that loads and calls its entry function, whose result the caller then owns. A file that is
 * absent or does not load sends the loop on to the next place. Once a module has loaded, the
 * search is over, whether or not it yields a window.
 */
#include "host/process/load_window.h"

#include <dlfcn.h>

#include <filesystem>
#include <vector>

#include "host/monitor/window_module.h"

#ifndef ZOLTRAX_WINDOW_MODULE_INSTALLED
#define ZOLTRAX_WINDOW_MODULE_INSTALLED ""
#endif

std::unique_ptr<pc98::MachineHost> load_window_monitor(const std::string& program, pc98::Machine& machine,
                                                       Harness& harness, const HostOptions& options,
                                                       std::string& error) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(program).parent_path();
    std::vector<fs::path> places{dir / kWindowModuleName};
    // Where the installation puts it, relative to the installed program.
    if (*ZOLTRAX_WINDOW_MODULE_INSTALLED) places.push_back(dir / ZOLTRAX_WINDOW_MODULE_INSTALLED / kWindowModuleName);
    // Gathers load errors only; still empty after the loop means that no place had a file to load.
    std::string failures;
    for (const fs::path& place : places) {
        // With an error code, exists does not throw: a place that cannot be examined is skipped
        // like a missing one.
        std::error_code ec;
        if (!fs::exists(place, ec)) continue;
        // Never closed: the monitor's code stays mapped until the process ends.
        void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            failures += std::string(" (") + ::dlerror() + ")";
            continue;
        }
        auto entry = reinterpret_cast<WindowModuleEntry>(::dlsym(module, kWindowModuleEntry));
        if (!entry) {
            error = place.string() + " has no window entry point";
            return nullptr;
        }
        // The entry writes to `error` itself, since a null from it is returned with no message
        // added here.
        return std::unique_ptr<pc98::MachineHost>(entry(machine, harness, options, error));
    }
    error = std::string("this program's window (") + kWindowModuleName + ") cannot be loaded" +
            (failures.empty() ? " (not found beside the program)" : failures) +
            "; use --headless to run without a window";
    return nullptr;
}
