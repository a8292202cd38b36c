#pragma once

// Thrown by the host from inside the machine's idle operation to end the
// program at once: the tick limit, a closed window, a failed harness step.
// main() turns it into the process exit code.
struct HostStop {
    int code;
};
