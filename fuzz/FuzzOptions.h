#pragma once
// Flags a fuzzer runs with unless its command line says otherwise: the lines
// of <program>.options next to the program (the build writes one for the
// fuzzers that want any; see fuzz/NOTES.md), one flag a line, put before the
// command line's own, so that a flag given there wins (-entropic=1).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (!argc || !argv || *argc < 1) return 0;
    static std::vector<std::string> flags;
    static std::vector<char*> args;
    const std::string path = std::string((*argv)[0]) + ".options";
    if (std::FILE* file = std::fopen(path.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, file)) {
            std::string flag(line);
            while (!flag.empty() && (flag.back() == '\n' || flag.back() == '\r' || flag.back() == ' '))
                flag.pop_back();
            if (flag.size() > 1 && flag[0] == '-') flags.push_back(flag);
        }
        std::fclose(file);
    }
    if (flags.empty()) return 0;
    args.push_back((*argv)[0]);
    for (std::string& flag : flags) args.push_back(&flag[0]);
    for (int i = 1; i < *argc; ++i) args.push_back((*argv)[i]);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size() - 1);
    *argv = args.data();
    return 0;
}
