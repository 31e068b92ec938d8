/*
 * Turns PNG or JPEG bytes, raw pixels or drawn text into one pixel buffer owned by the image, and
 * writes that buffer back out as PNG or JPEG. Files are loaded into a byte array, the leading
 * bytes pick the decoder, and the decoders and the text path hand over finished 8-bit RGBA pixels
 * through adoptPixels. Raw data takes over the byte array's own buffer instead. The old pixels are
 * released only once the new ones are ready, so a failed init leaves the image as it was. Errors
 * inside libpng and libjpeg come back by longjmp to a cleanup block in each function.
 */
#include "cocos2d/CCImage.h"

#include <cctype>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>

// libjpeg's headers need size_t and FILE declared first.
#include <png.h>
#include <jpeglib.h>
#include <jerror.h>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCFreeType2.h"
#include "CCTextOutline.h"

namespace cocos2d {

namespace ccimage_detail {

// Deflate never packs more than about 1032 bytes into one; a PNG claiming
// more pixels than its bytes can hold is refused before allocating.
const uint64_t kPngMaxInflateRatio = 1100;
// No JPEG, however plain, spends less than a byte per 4096 pixels.
const uint64_t kJpegMaxPixelsPerByte = 4096;

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool looksLikePng(const unsigned char* b, uint32_t len) {
    return len >= 8 && std::memcmp(b, kPngSignature, 8) == 0;
}

bool looksLikeJpeg(const unsigned char* b, uint32_t len) {
    return len >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

bool sideOk(uint64_t side) {
    return side >= 1 && side <= static_cast<uint64_t>(CCImage::kMaxImageSide);
}

// Alpha premultiplied into the colour, as the engine does for PNG.
inline unsigned char premultiply(unsigned char c, unsigned char a) {
    // Adding 1 to the alpha lets a shift replace a division by 255 and keeps both ends exact:
    // alpha 255 gives c * 256 >> 8 = c, alpha 0 gives 0. For c = 200 and a = 127 the result is 200
    // * 128 >> 8 = 100.
    return static_cast<unsigned char>((static_cast<unsigned>(c) * (static_cast<unsigned>(a) + 1)) >> 8);
}

inline unsigned char unpremultiply(unsigned char c, unsigned char a) {
    if (a == 0) return 0;
    // Adding a / 2 rounds to nearest. Stored 100 with alpha 127 gives (25500 + 63) / 127 = 201, so
    // a round trip through premultiply can be off by one. A colour larger than its alpha would
    // pass 255 and is clamped.
    unsigned v = (static_cast<unsigned>(c) * 255u + a / 2) / a;
    return static_cast<unsigned char>(v > 255 ? 255 : v);
}

// ---- PNG reading from memory ----

struct PngSource {
    const unsigned char* bytes;
    size_t length;
    size_t offset;
};

void pngReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    PngSource* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // offset never passes length, so the subtraction cannot wrap around. png_error does not
    // return, which keeps the copy below from running on a short read.
    if (!src || count > src->length - src->offset) png_error(png, "read past the end of the data");
    std::memcpy(out, src->bytes + src->offset, count);
    src->offset += count;
}

void pngWarningSilent(png_structp, png_const_charp) {}

// libpng requires its error handler not to return. The jump lands in the setjmp block of the
// decode or save function that is running, which frees what it holds and returns false.
void pngErrorJump(png_structp png, png_const_charp msg) {
    CCLog("CCImage: PNG error: %s", msg ? msg : "");
    png_longjmp(png, 1);
}

// ---- JPEG error handling ----

struct JpegErrorManager {
    // Must stay the first member: jpegErrorExit gets a pointer to base from libjpeg and casts it
    // back to the whole struct to reach jump.
    jpeg_error_mgr base;
    jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    CCLog("CCImage: JPEG error: %s", text);
    JpegErrorManager* mgr = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    longjmp(mgr->jump, 1);
}

// Data that ends early is corrupt: the decoder would otherwise fill the rest
// with grey and call it a success.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
    // Negative levels are warnings and the others are trace messages. Only the early-end warning
    // is turned into a failure; other warnings let decoding go on.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) jpegErrorExit(cinfo);
}

void jpegOutputSilent(j_common_ptr) {}

// ---- writing ----

struct FileCloser {
    FILE* f;
    // Closes the file on each way out of a save function, including the return that follows a
    // longjmp, since the jump lands in the same function after the closer was built.
    ~FileCloser() {
        if (f) std::fclose(f);
    }
};

std::string lowerExtension(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory: "dir.v1/file" gives an empty string,
    // while "a/B.PNG" gives ".png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    std::string ext = path.substr(dot);
    // The cast to unsigned char matters because tolower is undefined for negative values, which
    // bytes above 127 become where char is signed.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// A wrap width of the long forms in the measures' range; 0 and below do not wrap.
int WrapWidthOf(long maxWidth) {
    if (maxWidth <= 0) return 0;
    // Clamped rather than cast, because a long wider than int could otherwise turn into a negative
    // or tiny wrap width.
    if (maxWidth > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(maxWidth);
}

}  // namespace ccimage_detail

CCImage::CCImage()
    : m_nWidth(0),
      m_nHeight(0),
      m_nBitsPerComponent(0),
      m_pData(nullptr),
      m_bHasAlpha(false),
      m_bPreMulti(false) {}

CCImage::~CCImage() {
    releaseData();
}

void CCImage::releaseData() {
    delete[] m_pData;
    m_pData = nullptr;
    m_nWidth = 0;
    m_nHeight = 0;
}

// Takes ownership of a buffer allocated with new[], as releaseData frees it with delete[]. The old
// pixels go first, so the argument must not be the current m_pData. Sizes must already be checked,
// because they are narrowed to unsigned short. Alpha is flagged even for opaque sources, since the
// layout is four bytes per pixel.
void CCImage::adoptPixels(unsigned char* pixels, int width, int height, bool preMulti) {
    releaseData();
    m_pData = pixels;
    m_nWidth = static_cast<unsigned short>(width);
    m_nHeight = static_cast<unsigned short>(height);
    m_nBitsPerComponent = 8;
    m_bHasAlpha = true;
    m_bPreMulti = preMulti;
}

// ---- files ----

bool CCImage::initWithImageFile(const char* strPath, EImageFormat imageType) {
    return initWithImageFileThreadSafe(strPath, imageType);
}

bool CCImage::initWithImageFileThreadSafe(const char* fullpath, EImageFormat imageType) {
    if (!fullpath || !*fullpath) return false;
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    // A packed twin ("x.pn_" for "x.png") wins over the plain file.
    std::string twin(fullpath);
    twin[twin.size() - 1] = '_';
    CCByteArray* data = files->getFileData(twin.c_str(), "rb", true);
    if (!data) data = files->getFileData(fullpath, "rb", true);
    if (!data) return false;
    bool ok = false;
    if (data->getLength() > 0) ok = initWithImageData(data, imageType, 0, 0, 8);
    // For encoded formats initWithImageData has already released the array and set data to null.
    // It is still set here when the file was empty or the format was raw, and then the reference
    // is dropped here.
    if (data) data->release();
    return ok;
}

// ---- data ----

bool CCImage::initWithImageData(CCByteArray*& data, EImageFormat eFmt, int nWidth, int nHeight,
                                int nBitsPerComponent) {
    if (!data) return false;
    // Raw data keeps the caller's reference: data is not set to null on this path, and the caller
    // still has to release the array even after its buffer has been taken.
    if (eFmt == kFmtRawData) return _initWithRawData(data, nWidth, nHeight, nBitsPerComponent);

    // The caller's reference is ours now; it goes as soon as the pixels are out.
    CCByteArray* encoded = data;
    data = nullptr;
    const unsigned char* bytes = encoded->getData();
    const uint32_t len = encoded->getLength();
    bool ok = false;
    // Apart from raw data, eFmt plays no part in the choice: the first bytes decide, so a JPEG
    // stored under a .png name still loads. Bytes that match neither signature give false.
    if (bytes && ccimage_detail::looksLikePng(bytes, len))
        ok = decodePng(bytes, len);
    else if (bytes && ccimage_detail::looksLikeJpeg(bytes, len))
        ok = decodeJpeg(bytes, len);
    encoded->release();
    return ok;
}

bool CCImage::initWithImageData(void* pData, int nDataLen, EImageFormat eFmt, int nWidth, int nHeight,
                                int nBitsPerComponent) {
    if (!pData || nDataLen <= 0) return false;
    if (eFmt == kFmtRawData) {
        // _initWithRawData takes a buffer over for good, so the caller's memory is copied first.
        // The encoded paths below only read it and need no copy.
        CCByteArray* copy = CCByteArray::create(pData, static_cast<uint32_t>(nDataLen));
        if (!copy) return false;
        bool ok = _initWithRawData(copy, nWidth, nHeight, nBitsPerComponent);
        copy->release();
        return ok;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(pData);
    const uint32_t len = static_cast<uint32_t>(nDataLen);
    if (ccimage_detail::looksLikePng(bytes, len)) return decodePng(bytes, len);
    if (ccimage_detail::looksLikeJpeg(bytes, len)) return decodeJpeg(bytes, len);
    return false;
}

bool CCImage::_initWithRawData(CCByteArray* data, int nWidth, int nHeight, int nBitsPerComponent) {
    if (!data || nWidth <= 0 || nHeight <= 0) return false;
    if (!ccimage_detail::sideOk(static_cast<uint64_t>(nWidth)) ||
        !ccimage_detail::sideOk(static_cast<uint64_t>(nHeight)))
        return false;
    if (nBitsPerComponent < 1 || nBitsPerComponent > 32) return false;
    // Rounded up to whole bytes: 5 or 8 bits take 1 byte and 16 bits take 2. A 10 x 10 image
    // therefore needs 400 bytes at 8 bits and 800 at 16. Both sides are already bounded, so the
    // 64-bit product cannot overflow.
    const uint64_t bytesPerComponent = static_cast<uint64_t>((nBitsPerComponent + 7) / 8);
    const uint64_t need =
        static_cast<uint64_t>(nWidth) * static_cast<uint64_t>(nHeight) * 4u * bytesPerComponent;
    if (data->getLength() < need) return false;
    // The length check has to come before this: detach takes the buffer out of the array, and
    // until then a refusal changes neither the array nor the image. The buffer becomes m_pData and
    // is later freed with delete[].
    unsigned char* buffer = data->detach();
    if (!buffer) return false;
    releaseData();
    m_pData = buffer;
    m_nWidth = static_cast<unsigned short>(nWidth);
    m_nHeight = static_cast<unsigned short>(nHeight);
    m_nBitsPerComponent = nBitsPerComponent;
    m_bHasAlpha = true;
    m_bPreMulti = false;
    return true;
}

bool CCImage::decodePng(const unsigned char* bytes, uint32_t len) {
    using namespace ccimage_detail;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorJump, pngWarningSilent);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Everything that must survive a longjmp lives in plain locals set before it.
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    PngSource source = {bytes, len, 0};

    // libpng errors return here a second time. pixels and rows are assigned after setjmp, so
    // without volatile their values would be indeterminate at this point. They start as null,
    // which makes delete[] harmless if the error comes before the allocation.
    if (setjmp(png_jmpbuf(png))) {
        delete[] pixels;
        delete[] rows;
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }

    // The limits must be set before png_read_info, which is the call that parses the header and
    // the chunks they apply to.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_malloc_max(png, 8u * 1024u * 1024u);
    png_set_read_fn(png, &source, pngReadFromMemory);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (!sideOk(width) || !sideOk(height)) png_error(png, "image size out of range");
    // The compressed stream must be able to hold the pixels it claims.
    const uint64_t rawBytes = (static_cast<uint64_t>(png_get_rowbytes(png, info)) + 1u) * height;
    // The 1 added to each row is PNG's filter byte. A 1000 x 1000 8-bit RGBA image inflates to
    // 4001 * 1000 = 4001000 bytes, and 4001000 / 1100 = 3637, so a file shorter than 3637 bytes is
    // refused.
    if (rawBytes / kPngMaxInflateRatio > len) png_error(png, "image larger than its data");

    // Transparency may come from an alpha channel or from a tRNS chunk, as in palette images. The
    // answer decides whether a filler is added, whether colours are multiplied, and how
    // m_bPreMulti is set.
    const bool sourceAlpha =
        (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);

    // Everything becomes 8-bit RGBA.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Opaque images get a constant alpha of 255 after the colours, so they too end up with four
    // bytes per pixel.
    if (!sourceAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const size_t rowBytes = png_get_rowbytes(png, info);
    // Recomputed after the transforms were applied. The row pointers and the four-byte steps below
    // rely on this exact width, so any other layout is rejected before allocating.
    if (rowBytes != static_cast<size_t>(width) * 4u) png_error(png, "unexpected row layout");

    pixels = new (std::nothrow) unsigned char[rowBytes * height];
    rows = new (std::nothrow) png_bytep[height];
    // One of the two may have succeeded; going through png_error lets the setjmp block free both.
    if (!pixels || !rows) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + rowBytes * y;
    png_read_image(png, rows);
    // Reads on to the end of the file, so an error after the last row still rejects the image
    // while the cleanup block can free the pixels.
    png_read_end(png, nullptr);

    if (sourceAlpha) {
        unsigned char* p = pixels;
        for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i, p += 4) {
            p[0] = premultiply(p[0], p[3]);
            p[1] = premultiply(p[1], p[3]);
            p[2] = premultiply(p[2], p[3]);
        }
    }

    unsigned char* done = pixels;
    delete[] rows;
    png_destroy_read_struct(&png, &info, nullptr);
    // Ownership of the buffer passes to the image here. Colours were multiplied only when the
    // source had transparency, so the same flag tells the PNG writer whether to undo it.
    adoptPixels(done, static_cast<int>(width), static_cast<int>(height), sourceAlpha);
    return true;
}

bool CCImage::decodeJpeg(const unsigned char* bytes, uint32_t len) {
    using namespace ccimage_detail;
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    cinfo.err = jpeg_std_error(&err.base);
    // The handlers are replaced after jpeg_std_error, which fills the whole table with defaults.
    // The default error_exit would end the process.
    err.base.error_exit = jpegErrorExit;
    err.base.emit_message = jpegEmitMessage;
    err.base.output_message = jpegOutputSilent;
    unsigned char* volatile pixels = nullptr;

    if (setjmp(err.jump)) {
        delete[] pixels;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }

    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes, len);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const uint64_t width = cinfo.image_width;
    const uint64_t height = cinfo.image_height;
    // Checked between header and decompression, before pixel memory is reserved. A 1000 x 1000
    // image needs at least 245 bytes of data, as 244 * 4096 = 999424 falls short of 1000000.
    if (!sideOk(width) || !sideOk(height) ||
        width * height > static_cast<uint64_t>(len) * kJpegMaxPixelsPerByte) {
        CCLog("CCImage: JPEG size %llux%llu refused", static_cast<unsigned long long>(width),
              static_cast<unsigned long long>(height));
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Has to be set after jpeg_read_header, which picks a default, and before
    // jpeg_start_decompress, which fixes the output. This libjpeg-turbo format writes RGBA
    // directly with alpha 255.
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    // The buffer is sized from the header values at four bytes per pixel, so the decoder must
    // agree with them before it writes a row.
    if (cinfo.output_width != width || cinfo.output_height != height || cinfo.output_components != 4) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4u;
    pixels = new (std::nothrow) unsigned char[rowBytes * height];
    if (!pixels) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // libjpeg advances output_scanline as rows are read, so it serves as both loop counter and row
    // index.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + rowBytes * cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
            delete[] pixels;
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    adoptPixels(pixels, static_cast<int>(width), static_cast<int>(height), false);
    return true;
}

// ---- text ----

bool outlineTextCanvas(unsigned char*& canvasData, int width, int height) {
    // Replaces the canvas with a copy whose alpha is blurred, leaving colours alone. On success
    // canvasData points to the new buffer, or to the same one if there was nothing to blur. If
    // memory runs out the canvas is freed and set to null, so the caller must not free it again.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
    if (!canvasData || !bytes) return true;
    // 1 2 1 / 2 4 2 / 1 2 1 over the alpha; edge pixels repeat outwards.
    // Away from the ink the alpha is zero and so is its blur: only the
    // ink's box, one pixel wider, is worked out (a label's box is mostly
    // empty).
    static const int kKernel[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    // Starts as an inverted box, so the first pixel with alpha sets all four sides. right still at
    // -1 after the scan means there is no ink.
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = canvasData + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            if (!row[x * 4 + 3]) continue;
            if (x < left) left = x;
            if (x > right) right = x;
            if (y < top) top = y;
            bottom = y;
        }
    }
    if (right < 0) return true;
    unsigned char* blurred = new (std::nothrow) unsigned char[bytes];
    if (!blurred) {
        delete[] canvasData;
        canvasData = nullptr;
        return false;
    }
    // The copy supplies the colours and the alpha outside the box. The sums below read from the
    // untouched canvas, as blurring in place would feed blurred neighbours into later pixels.
    std::memcpy(blurred, canvasData, bytes);
    const int x0 = left > 0 ? left - 1 : 0;
    const int x1 = right < width - 1 ? right + 1 : width - 1;
    const int y0 = top > 0 ? top - 1 : 0;
    const int y1 = bottom < height - 1 ? bottom + 1 : height - 1;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                const int sy = y + dy < 0 ? 0 : (y + dy >= height ? height - 1 : y + dy);
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = x + dx < 0 ? 0 : (x + dx >= width ? width - 1 : x + dx);
                    sum +=
                        kKernel[dy + 1][dx + 1] * canvasData[(static_cast<size_t>(sy) * width + sx) * 4 + 3];
                }
            }
            // The weights add up to 16, so dividing by 8 doubles the average and makes the rim
            // stronger. Beside a solid straight edge the outside pixel sums 4 * 255 = 1020 and
            // gets 127, while the edge pixel sums 12 * 255 = 3060 and is capped at 255.
            blurred[(static_cast<size_t>(y) * width + x) * 4 + 3] =
                static_cast<unsigned char>(sum < 2040 ? sum / 8 : 255);
        }
    }
    delete[] canvasData;
    canvasData = blurred;
    return true;
}

// Tints the canvas while keeping it fully transparent. The blur later raises only alpha, so pixels
// around the letters that still hold this colour become visible as the outline.
void fillOutlineBackground(unsigned char* canvasData, size_t bytes) {
    for (size_t i = 0; i + 3 < bytes; i += 4) {
        canvasData[i] = 69;
        canvasData[i + 1] = 12;
        canvasData[i + 2] = 12;
        canvasData[i + 3] = 0;
    }
}

// Measures the text, draws it on a cleared canvas and adopts the result. A width or height below 1
// means the measured size is used, and a width below 1 also turns wrapping off. A null font name
// keeps the current face, and having no face is accepted only with the built-in font.
bool CCImage::initWithString(const char* pText, int nWidth, int nHeight, ETextAlign eAlignMask,
                             const char* pFontName, int nSize, bool outline) {
    if (!pText) return false;
    FreeType2* ft = FreeType2::sharedFreeType2();
    FT_FaceRec_* face = pFontName ? ft->setFont(pFontName, nSize) : ft->currentFace();
    if (!face && !ft->usesBuiltinFont()) {
        CCLog("Can't find font '%s'", pFontName ? pFontName : "");
        return false;
    }

    int textW = 0;
    int textH = 0;
    ft->getTextDrawSize(textW, textH, pText, nWidth > 0 ? nWidth : 0);
    const int width = nWidth >= 1 ? nWidth : textW;
    const int height = nHeight >= 1 ? nHeight : textH;
    if (width > kMaxImageSide || height > kMaxImageSide) {
        CCLog("CCImage: text image %dx%d is too large", width, height);
        return false;
    }

    // The mask holds vertical alignment in its high four bits and horizontal in its low four. With
    // height 64 and text height 20, a vertical value of 2 starts at 44 (bottom), 3 at 22 (middle),
    // and others at 0 (top).
    const int vertical = (static_cast<int>(eAlignMask) >> 4) & 0x0F;
    int firstY = 0;
    if (vertical == 2)
        firstY = height - textH;
    else if (vertical == 3)
        firstY = (height - textH) / 2;

    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
    // The trailing parentheses zero the canvas, so undrawn pixels stay transparent. An empty text
    // can measure 0 x 0; one byte is still allocated, and the result is an image of size zero,
    // which saveToFile refuses.
    unsigned char* canvasData = new (std::nothrow) unsigned char[bytes ? bytes : 1]();
    if (!canvasData) return false;
    if (outline) fillOutlineBackground(canvasData, bytes);

    FreeType2::Canvas canvas = {canvasData, width, height, width * 4, 0, firstY};
    if (width > 0 && height > 0) ft->drawText(canvas, pText, static_cast<int>(eAlignMask) & 0x0F);

    if (outline && bytes && !outlineTextCanvas(canvasData, width, height)) return false;

    // Plain text is white pre-multiplied; the outline's tinted background is not.
    adoptPixels(canvasData, width, height, !outline);
    return true;
}

bool CCImage::getTextDrawSize(int& w, int& h, const char* text, int maxWidth, const char* fontName,
                              int fontSize) {
    // Zeroed first, so the sizes are defined even when the call returns false.
    w = 0;
    h = 0;
    if (!text || !*text) return false;
    FreeType2* ft = FreeType2::sharedFreeType2();
    FT_FaceRec_* face = fontName ? ft->setFont(fontName, fontSize) : ft->currentFace();
    if (!face && !ft->usesBuiltinFont()) return false;
    ft->getTextDrawSize(w, h, text, maxWidth);
    return true;
}

const char* CCImage::nextTextLine(int& w, int& h, const char* text, int maxWidth, const char* fontName,
                                  int fontSize) {
    w = 0;
    h = 0;
    if (!text) return nullptr;
    if (!*text) return text;
    FreeType2* ft = FreeType2::sharedFreeType2();
    FT_FaceRec_* face = fontName ? ft->setFont(fontName, fontSize) : ft->currentFace();
    // Without a usable font the text pointer comes back unmoved and both sizes are 0, so a loop
    // over lines must stop when the pointer does not advance.
    if (!face && !ft->usesBuiltinFont()) return text;
    return ft->getTextLineSize(w, h, text, maxWidth);
}

bool CCImage::getTextDrawSize(long& w, long& h, const char* text, long maxWidth, const char* fontName,
                              int fontSize) {
    int width = 0;
    int height = 0;
    // The int locals select the int overload; passing w and h straight on would call this function
    // again without end.
    const bool measured =
        getTextDrawSize(width, height, text, ccimage_detail::WrapWidthOf(maxWidth), fontName, fontSize);
    w = width;
    h = height;
    return measured;
}

const char* CCImage::nextTextLine(long& w, long& h, const char* text, long maxWidth, const char* fontName,
                                  int fontSize) {
    int width = 0;
    int height = 0;
    const char* next =
        nextTextLine(width, height, text, ccimage_detail::WrapWidthOf(maxWidth), fontName, fontSize);
    w = width;
    h = height;
    return next;
}

void CCImage::purgeFontCached() {
    FreeType2::Destroy();
}

// ---- saving ----

bool CCImage::saveToFile(const char* pszFilePath, bool bIsToRGB) {
    if (!pszFilePath || !*pszFilePath || !m_pData || m_nWidth == 0 || m_nHeight == 0) return false;
    // Both writers step through the buffer one byte per component, so raw images of another depth
    // are refused.
    if (m_nBitsPerComponent != 8) return false;
    const std::string ext = ccimage_detail::lowerExtension(pszFilePath);
    if (ext == ".png") return saveImageToPNG(pszFilePath, bIsToRGB);
    // bIsToRGB is not passed on, because JPEG stores no alpha in any case.
    if (ext == ".jpg" || ext == ".jpeg") return saveImageToJPG(pszFilePath);
    CCLog("CCImage::saveToFile: only .png and .jpg are written (%s)", pszFilePath);
    return false;
}

bool CCImage::saveImageToPNG(const char* pszFilePath, bool bIsToRGB) {
    using namespace ccimage_detail;
    FileCloser file = {std::fopen(pszFilePath, "wb")};
    if (!file.f) {
        CCLog("CCImage::saveToFile: cannot open %s", pszFilePath);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorJump, pngWarningSilent);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // volatile: kept in memory across the setjmp of libpng's error handling.
    const volatile bool withAlpha = m_bHasAlpha && !bIsToRGB;
    const volatile int channels = withAlpha ? 4 : 3;
    const size_t rowBytes = static_cast<size_t>(m_nWidth) * channels;
    // Only one converted row is held at a time. It is allocated before setjmp and freed either in
    // the error block or after the last row.
    unsigned char* volatile row = new (std::nothrow) unsigned char[rowBytes];
    if (!row) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        delete[] row;
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.f);
    png_set_IHDR(png, info, m_nWidth, m_nHeight, 8, withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int srcChannels = m_bHasAlpha ? 4 : 3;
    for (unsigned y = 0; y < m_nHeight; ++y) {
        const unsigned char* src = m_pData + static_cast<size_t>(y) * m_nWidth * srcChannels;
        unsigned char* dst = row;
        for (unsigned x = 0; x < m_nWidth; ++x, src += srcChannels, dst += channels) {
            // Files hold straight alpha: a pre-multiplied image is undone on the way out.
            const unsigned char a = srcChannels == 4 ? src[3] : 255;
            // Colours are divided only when alpha is written too. With bIsToRGB the stored
            // premultiplied values go out unchanged, which is how the image looks over black.
            const bool undo = withAlpha && m_bPreMulti;
            dst[0] = undo ? unpremultiply(src[0], a) : src[0];
            dst[1] = undo ? unpremultiply(src[1], a) : src[1];
            dst[2] = undo ? unpremultiply(src[2], a) : src[2];
            if (withAlpha) dst[3] = a;
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    delete[] row;
    png_destroy_write_struct(&png, &info);
    // Data may still sit in the stdio buffer, and FileCloser ignores the result of fclose, so a
    // full disk would go unnoticed without this flush.
    if (std::fflush(file.f) != 0) return false;
    return true;
}

bool CCImage::saveImageToJPG(const char* pszFilePath) {
    using namespace ccimage_detail;
    FileCloser file = {std::fopen(pszFilePath, "wb")};
    if (!file.f) {
        CCLog("CCImage::saveToFile: cannot open %s", pszFilePath);
        return false;
    }
    jpeg_compress_struct cinfo;
    JpegErrorManager err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = jpegErrorExit;
    err.base.output_message = jpegOutputSilent;
    const size_t rowBytes = static_cast<size_t>(m_nWidth) * 3;
    unsigned char* volatile row = new (std::nothrow) unsigned char[rowBytes];
    if (!row) return false;
    if (setjmp(err.jump)) {
        delete[] row;
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file.f);
    cinfo.image_width = m_nWidth;
    cinfo.image_height = m_nHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Derives its settings from in_color_space, so the input fields above must be filled first.
    // The quality call follows because the defaults would overwrite it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const int srcChannels = m_bHasAlpha ? 4 : 3;
    // jpeg_write_scanlines advances next_scanline, which ends the loop and also selects the source
    // row. Each pixel steps over its fourth byte when the image has alpha, so only the stored
    // colours are written.
    while (cinfo.next_scanline < cinfo.image_height) {
        const unsigned char* src =
            m_pData + static_cast<size_t>(cinfo.next_scanline) * m_nWidth * srcChannels;
        unsigned char* dst = row;
        for (unsigned x = 0; x < m_nWidth; ++x, src += srcChannels, dst += 3) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    delete[] row;
    return std::fflush(file.f) == 0;
}

}  // namespace cocos2d
