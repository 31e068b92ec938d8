// Parses the input, writes the document and parses the written bytes again:
// whatever the parser accepts, the writer must give back in a readable form.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/VMemFile.h"
#include "base/XmlParse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(reinterpret_cast<const char*>(data), static_cast<unsigned long>(size))) return 0;

    VMemFile file;
    if (!file.Open(nullptr, 0)) return 0;
    if (!doc.Write(file, 0)) {
        std::fprintf(stderr, "writing a parsed document failed\n");
        std::abort();
    }
    const char* written = reinterpret_cast<const char*>(file.GetMemory());
    kdx_singlebyte::XmlParse again;
    if (!again.Parse(written ? written : "", static_cast<unsigned long>(file.GetLength()))) {
        std::fprintf(stderr, "written document does not parse:\n%.*s\n", static_cast<int>(file.GetLength()),
                     written ? written : "");
        std::abort();
    }
    return 0;
}
