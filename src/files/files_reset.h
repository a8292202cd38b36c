#pragma once
// The files library's globals as at program start: no heap, no current
// file, no pack installed. For a new machine in the same process.
void files_reset();
