#pragma once

// The program's version, as the build sets it.
const char* zoltrax_version();
