#pragma once
// Thin wrappers of the DOS calls the program needs. Everything goes through
// INT 21h; paths and records handed to DOS are placed in the program's
// transfer area (the 128 bytes at PSP:0080h), so a path is at most 127
// characters long.
#include <cstdint>
#include <initializer_list>

#include "machine/bus.h"

// Access byte for opening a file for reading: read only, compatibility sharing.
constexpr uint8_t READ_MODE = 0x00;

// Opens `path` for reading (function 3Dh, READ_MODE). Gives the handle, or
// ERR_FILE_MISSING (-2) whatever the DOS error.
int16_t sys_open_read(const char* path);

// Calls DOS function word `ax` with DS:DX on `path` and CX = `cx` (for
// creating files: 3C00h with an attribute in CX). Gives AX, or minus the DOS
// error code; *status (if given) becomes -1 on failure, 0 on success.
int32_t sys_call(uint16_t ax, const char* path, uint16_t cx, int16_t* status = nullptr);

// The attribute of every file the program makes: archive.
constexpr uint16_t ARCHIVE_ATTRIBUTE = 0x20;

// Creates `path` with ARCHIVE_ATTRIBUTE only where nothing has the name
// (function 5Bh): no file, and no link even to nothing, is ever opened or
// emptied by it. Gives the handle, or minus the DOS error (-DOS_FILE_EXISTS
// when the name is taken).
int32_t sys_create_new(const char* path);
constexpr int16_t DOS_FILE_EXISTS = 80;

// Size of the open file `handle`, found by moving to its end; the file
// position is put back. Minus the DOS error code on failure.
int32_t sys_handle_size(int16_t handle);

// Gives DOS memory block `segment` back (function 49h). 0, or minus the DOS error.
int16_t sys_free(uint16_t segment);

// Puts `handler` on interrupt `n` (function 25h) and gives the previous
// handler (function 35h).
FarPtr sys_swap_vector(uint8_t n, FarPtr handler);

// Handle calls used by the loaders that read files by handle. Counts are
// bytes; results are the bytes moved or the new position, or minus the DOS
// error code.
int32_t sys_read(int16_t handle, FarPtr dst, uint16_t count);
int32_t sys_read(int16_t handle, void* dst, uint16_t count);
int32_t sys_write(int16_t handle, FarPtr src, uint16_t count);
int32_t sys_write(int16_t handle, const void* src, uint16_t count);
int64_t sys_seek(int16_t handle, int32_t offset, uint8_t method);
int16_t sys_close(int16_t handle);
// Delete (41h) and rename (56h): 0, or minus the DOS error code. The new
// name of a rename passes through a work area of the heap (-8 without one).
int16_t sys_delete(const char* path);
int16_t sys_rename(const char* from, const char* to);
// The DOS error of a rename onto a name that is taken (among other refusals).
constexpr int16_t DOS_ACCESS_DENIED = 5;

// Writes the texts one after another and a line end to the standard error
// handle: a line for the player about a file, beside what the screens say.
void sys_error_line(std::initializer_list<const char*> parts);

// Drops every key waiting in the DOS keyboard buffer (function 0Ch, AL = 0).
void flush_key_buffer();
// Points INT 23h (Ctrl-C) at a lone far return so that Ctrl-C and STOP
// never end the program. Not undone at exit; DOS restores the vector.
void break_ignore();

// The game's buffers for file paths: 127 bytes and the closing zero.
constexpr uint16_t PATH_BYTES = 128;

// Copies the program's full path from its environment block into `dst`
// (at least PATH_BYTES). Writes an empty string and gives false when the
// block carries no path (count word not 1) or the path does not fit.
bool program_path(char* dst);

// Position of the file-name part of `path`: just behind the last ":", "/"
// or "\", or the start. The path is walked as Shift-JIS text, so the second
// byte of a double-byte character is never taken for a separator.
const char* path_file_part(const char* path);
char* path_file_part(char* path);

// The segment of the program's prefix (function 62h), asked once: the
// program's prefix stays where DOS made it while the program runs.
uint16_t sys_psp_segment();
// Forgets the prefix's segment, for a new machine.
void sys_psp_forget();
