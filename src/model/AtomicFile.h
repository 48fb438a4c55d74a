#pragma once
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Writes content to a temporary file beside path and renames it into place,
// so a crash never leaves a half-written file. False when any step fails
// (the old file is then untouched).
bool WriteFileAtomically(const std::string& path, std::string_view content);
// The same with the content produced by write (false from write: failure).
bool WriteFileAtomically(const std::string& path, const std::function<bool(std::ostream&)>& write);

// Writes over an existing file's bytes in place and cuts it to the new
// length, so its storage (and the cached pages) are used again; a missing
// file is created. Not atomic: a failure leaves the file damaged.
bool OverwriteFile(const std::string& path, const std::function<bool(std::ostream&)>& write);

// Whole file as bytes; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& content);
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& content);
