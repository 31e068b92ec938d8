#pragma once
// The devserver reads every world file whole and within a bound.
#include <cstddef>
#include <string>

namespace devserver {

enum BoundedRead {
    kReadOk,
    kReadMissing,   // there is no such file
    kReadTooLarge,  // more than maxBytes
    kReadFailed,    // it is there but cannot be opened or read
};

// Reads path into out; out holds the bytes only with kReadOk.
BoundedRead ReadBoundedFile(const std::string& path, size_t maxBytes, std::string* out);

}  // namespace devserver
