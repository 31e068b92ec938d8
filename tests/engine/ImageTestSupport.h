#pragma once
// Image and bundle fixtures for the image, texture and text tests: a fresh
// temporary bundle root, and PNG / JPEG files encoded on the spot.

#include <stdlib.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCImage.h"

// libjpeg's header needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <png.h>

namespace image_test_support {

typedef std::vector<unsigned char> Bytes;

// A temporary folder made the file utilities' bundle root for its lifetime.
class TempBundle {
public:
    TempBundle() {
        char pattern[] = "/tmp/ccimage_bundle_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        m_root = made ? made : "";
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(m_root);
    }
    ~TempBundle() {
        cocos2d::CCFileUtils::purgeFileUtils();
        std::error_code ec;
        if (!m_root.empty()) std::filesystem::remove_all(m_root, ec);
    }
    TempBundle(const TempBundle&) = delete;
    TempBundle& operator=(const TempBundle&) = delete;

    const std::string& root() const { return m_root; }
    std::string path(const std::string& rel) const { return m_root + "/" + rel; }

    void write(const std::string& rel, const Bytes& bytes) const {
        const std::string full = path(rel);
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream out(full, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void link(const std::string& rel, const std::string& target) const {
        const std::string full = path(rel);
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::filesystem::create_symlink(target, full);
    }

private:
    std::string m_root;
};

inline Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What to encode: packed samples row after row, as libpng takes them.
struct PngDescription {
    int width = 1;
    int height = 1;
    int colorType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    bool interlaced = false;
    Bytes samples;
    std::vector<png_color> palette;
    Bytes paletteAlpha;  // tRNS of a palette image
};

inline void pngAppend(png_structp png, png_bytep data, png_size_t length) {
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline void pngFlushNothing(png_structp) {}

inline Bytes encodePng(const PngDescription& desc) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Bytes();
    }
    png_set_write_fn(png, &out, pngAppend, pngFlushNothing);
    png_set_IHDR(png, info, desc.width, desc.height, desc.bitDepth, desc.colorType,
                 desc.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!desc.palette.empty())
        png_set_PLTE(png, info, desc.palette.data(), static_cast<int>(desc.palette.size()));
    if (!desc.paletteAlpha.empty())
        png_set_tRNS(png, info, desc.paletteAlpha.data(), static_cast<int>(desc.paletteAlpha.size()),
                     nullptr);
    png_write_info(png, info);
    if (desc.bitDepth > 8) png_set_swap(png);  // samples are given little-endian
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows(desc.height);
    for (int y = 0; y < desc.height; ++y) rows[y] = const_cast<png_bytep>(desc.samples.data()) + rowBytes * y;
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// width x height RGBA 8-bit PNG from RGBA bytes.
inline Bytes encodeRgbaPng(int width, int height, const Bytes& rgba) {
    PngDescription desc;
    desc.width = width;
    desc.height = height;
    desc.samples = rgba;
    return encodePng(desc);
}

// A one-colour RGBA PNG.
inline Bytes solidPng(int width, int height, unsigned char r, unsigned char g, unsigned char b,
                      unsigned char a = 255) {
    Bytes rgba;
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {r, g, b, a});
    return encodeRgbaPng(width, height, rgba);
}

// JPEG of RGB (or, with one component, grey) samples.
inline Bytes encodeJpeg(int width, int height, const Bytes& rgb, int quality = 95, bool progressive = false,
                        int components = 3) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(rgb.data()) + cinfo.next_scanline * width * components;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    free(buffer);
    return out;
}

inline Bytes solidJpeg(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
    Bytes rgb;
    for (int i = 0; i < width * height; ++i) rgb.insert(rgb.end(), {r, g, b});
    return encodeJpeg(width, height, rgb);
}

// A picture as the file utilities find and decode it: RGBA rows from the
// top, opaque where the file has no alpha; 0 x 0 when it does not decode.
// Two pictures are equal when they look the same, whatever their files.
struct Picture {
    int width = 0;
    int height = 0;
    Bytes rgba;
    bool operator==(const Picture& o) const { return width == o.width && height == o.height && rgba == o.rgba; }
    const unsigned char* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

inline Picture decodePicture(const std::string& path) {
    Picture picture;
    cocos2d::CCImage* image = new cocos2d::CCImage();
    if (image->initWithImageFile(path.c_str())) {
        picture.width = image->getWidth();
        picture.height = image->getHeight();
        const size_t count = static_cast<size_t>(picture.width) * picture.height;
        const int bytes = image->hasAlpha() ? 4 : 3;
        picture.rgba.resize(count * 4, 255);
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < bytes; ++c) picture.rgba[i * 4 + c] = image->getData()[i * bytes + c];
    }
    image->release();
    return picture;
}

}  // namespace image_test_support
