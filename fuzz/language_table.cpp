// Translation table files from the bundle or a downloaded update: any bytes
// read as a table file, then the format check between two halves of the input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/Language.h"

namespace language_table_fuzz {

std::string TempPath() {
    static std::string path = "/tmp/fuzz_language_table." + std::to_string(getpid()) + ".txt";
    return path;
}

}  // namespace language_table_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = language_table_fuzz::TempPath();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        __language_readfile(path.c_str());
        const Tessarine::LanguageTable& table = __language_map_utf8();
        (void)table.size();
        __language_destroy();
    }
    // Nothing is left behind however the run ends.
    ::unlink(path.c_str());
    // Two zero-terminated texts: the source format and its candidate.
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t cut = text.find('\n');
    std::string source = text.substr(0, cut);
    std::string candidate = cut == std::string::npos ? std::string() : text.substr(cut + 1);
    __language_format_conversions_match(source.c_str(), candidate.c_str());
    __language_escape_string(candidate.c_str(), static_cast<long>(candidate.size()));
    return 0;
}
