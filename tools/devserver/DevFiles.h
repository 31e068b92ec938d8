#pragma once
// The devserver reads every world file whole and within a bound.
#include <cstddef>
#include <string>

namespace devserver {

enum BoundedRead {
    kReadOk,
    kReadMissing,   // the file cannot be opened
    kReadTooLarge,  // more than maxBytes
    kReadFailed,    // a read error
};

// Reads path into out; out holds the bytes only with kReadOk.
BoundedRead ReadBoundedFile(const std::string& path, size_t maxBytes, std::string* out);

}  // namespace devserver
