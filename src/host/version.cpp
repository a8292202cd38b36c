/*
 * Returns whatever ZOLTRAX_VERSION expands to when this source is compiled.
 */
#include "host/version.h"

const char* zoltrax_version() { return ZOLTRAX_VERSION; }
