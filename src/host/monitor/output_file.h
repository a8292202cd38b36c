#pragma once
// Opening the host's output files (the WAV, the trace, the shots) without
// waiting: a named pipe nobody reads refuses at once instead of holding the
// program at its start.
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

// The file at `path` made empty for writing; null with `error` set ("cannot
// write PATH: why") when it cannot be opened or is a pipe with no reader.
std::FILE* open_output_file(const std::string& path, std::string& error);

// The file at `path` open for writing from its start with its bytes kept, as
// a descriptor; the caller cuts it to what it wrote. The pages the system
// holds of the file a last run left are written over, not dropped and made
// again, and the file system does not write out at its close a file that
// was cut to nothing. -1 with `error` set when it cannot be opened or is a
// pipe with no reader.
int open_output_over(const std::string& path, std::string& error);
// The same as a stream (null with `error` set when it cannot be opened).
std::FILE* open_output_stream_over(const std::string& path, std::string& error);

// "cannot write PATH: " and the reason of `err` (an errno value).
std::string output_error(const std::string& path, int err);

// Gives `file` a buffer of `bytes` of its own (made in `buffer` when it has
// none), so that it reaches the system in writes of that size: the C
// library takes a size only with a buffer. False, errno set, when it fails.
bool buffer_output_file(std::FILE* file, std::unique_ptr<char[]>& buffer, size_t bytes);
