#pragma once
// The shell's globals as at program start: every cursor on its first item.
void shell_reset();
