// Response heads and URLs from the network: the head parser and every head
// query, on arbitrary bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/HttpConnect.h"

using kdx_singlebyte::XString;

namespace fuzz_http_head {

void QueryAll(const char* head, long length) {
    for (unsigned int code = 0; code <= 60; ++code) {
        unsigned long number = 0;
        XString text;
        KDX::http::QueryNumber(head, length, code, number);
        if (KDX::http::QueryText(head, length, code, text) && text.GetLength() > length) __builtin_trap();
    }
}

}  // namespace fuzz_http_head

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const long n = static_cast<long>(size);
    // An exact-size copy: a read past the end is an ASan report.
    std::vector<char> bytes(data, data + size);
    const char* p = bytes.empty() ? nullptr : bytes.data();

    long end = KDX::http::FindHeadEnd(p, n);
    if (end > n || end == 0 || end < -1) __builtin_trap();
    fuzz_http_head::QueryAll(p, n);
    if (end > 0) fuzz_http_head::QueryAll(p, end);
    KDX::http::ParseAtoi(p, p + n);

    // The same bytes as a redirect URL.
    std::vector<char> url(data, data + size);
    url.push_back('\0');
    XString host, user, password, directory, file;
    int port = 80;
    __ParseHttpUrl<XString>(url.data(), host, port, user, password, directory, file);
    return 0;
}
