// Builds a resource pack from a folder: every regular file, named by its path
// relative to the folder, deflated and scrambled with the client's table.
// The scrambling is the packs' storage format, not protection.
#include <cstdio>
#include <string>

#include "cocos2d/CCPak2Writer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkpack <folder> <pack.zip>\n");
        return 2;
    }
    std::string error;
    size_t entries = 0;
    if (!cocos2d::CCPak2Writer::packFolder(argv[1], argv[2], error, &entries)) {
        std::fprintf(stderr, "mkpack: %s\n", error.c_str());
        return 1;
    }
    std::printf("mkpack: %zu entries written to %s\n", entries, argv[2]);
    return 0;
}
