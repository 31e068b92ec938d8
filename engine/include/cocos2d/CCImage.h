#pragma once
// A decoded image (RGBA, 8 bits per component, rows top down) or a block of
// rendered text. PNG and JPEG are decoded; text is drawn with FreeType from
// the game's own TrueType files (see CCFreeType2.h).

#include <cstdint>

#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCObject.h"

namespace cocos2d {

class CCImage : public CCObject {
public:
    // Largest width or height accepted from any source.
    static const int kMaxImageSide = 16384;

    CCImage();
    ~CCImage() override;

    enum EImageFormat {
        kFmtJpg = 0,
        kFmtPng,
        kFmtTiff,
        kFmtWebp,
        kFmtRawData,  // RGBA bytes of a known width and height
        kFmtUnKnown,
    };

    // High nibble vertical (1 top, 2 bottom, 3 centre), low nibble horizontal
    // (1 left, 2 right, 3 centre).
    enum ETextAlign {
        kAlignCenter = 0x33,
        kAlignTop = 0x13,
        kAlignTopRight = 0x12,
        kAlignRight = 0x32,
        kAlignBottomRight = 0x22,
        kAlignBottom = 0x23,
        kAlignBottomLeft = 0x21,
        kAlignLeft = 0x31,
        kAlignTopLeft = 0x11,
    };

    // Reads the file through the file utilities (the ".pn_" twin of a ".png"
    // name first) and decodes it.
    bool initWithImageFile(const char* strPath, EImageFormat imageType = kFmtPng);
    // The same; safe on the texture loader's thread.
    bool initWithImageFileThreadSafe(const char* fullpath, EImageFormat imageType = kFmtPng);

    // Decodes the bytes of the array. Raw data (kFmtRawData) has its buffer
    // taken over without a copy. For other formats the array is released and
    // `data` set to null before decoding. Whenever `data` is still non-null
    // on return, the caller keeps its reference and releases it.
    // The format is read from the bytes (PNG or JPEG) whatever eFmt names,
    // except for raw data.
    bool initWithImageData(CCByteArray*& data, EImageFormat eFmt = kFmtUnKnown, int nWidth = 0,
                           int nHeight = 0, int nBitsPerComponent = 8);
    // The same over borrowed memory (copied as needed).
    bool initWithImageData(void* pData, int nDataLen, EImageFormat eFmt = kFmtUnKnown, int nWidth = 0,
                           int nHeight = 0, int nBitsPerComponent = 8);

    // Takes over the array's buffer (RGBA, width x height pixels): false for
    // null data, a zero or oversized side, or fewer bytes than the pixels need.
    bool _initWithRawData(CCByteArray* data, int nWidth, int nHeight, int nBitsPerComponent);

    // Renders text in white (pre-multiplied) into an RGBA image. A width or
    // height of 0 takes the measured text size; the text wraps at the width.
    // A null font name keeps the font set last. With outline, the background
    // is R 69 G 12 B 12 and the alpha is blurred into a dark rim.
    bool initWithString(const char* pText, int nWidth = 0, int nHeight = 0,
                        ETextAlign eAlignMask = kAlignCenter, const char* pFontName = nullptr, int nSize = 0,
                        bool outline = false);

    // Size of the whole text wrapped at maxWidth (0: no wrapping).
    static bool getTextDrawSize(int& w, int& h, const char* text, int maxWidth, const char* fontName,
                                int fontSize);
    // Measures the first line and returns where the next one starts; null for
    // a null text, the text itself when it is empty or the font can't be set.
    static const char* nextTextLine(int& w, int& h, const char* text, int maxWidth, const char* fontName,
                                    int fontSize);
    // The same two with long sizes, as the screens hold them; a wrap width
    // beyond the int range wraps nowhere.
    static bool getTextDrawSize(long& w, long& h, const char* text, long maxWidth, const char* fontName,
                                int fontSize);
    static const char* nextTextLine(long& w, long& h, const char* text, long maxWidth, const char* fontName,
                                    int fontSize);
    // Closes every font and shuts FreeType down (at exit).
    static void purgeFontCached();

    unsigned char* getData() { return m_pData; }
    // Pixel count (width x height), as the API has it.
    int getDataLen() { return m_nWidth * m_nHeight; }
    bool hasAlpha() { return m_bHasAlpha; }
    bool isPremultipliedAlpha() { return m_bPreMulti; }
    unsigned short getWidth() { return m_nWidth; }
    unsigned short getHeight() { return m_nHeight; }
    int getBitsPerComponent() { return m_nBitsPerComponent; }

    // Writes a PNG (or a JPEG for a ".jpg"/".jpeg" name) at the path as given
    // (not looked up in the bundle). bIsToRGB drops the alpha channel (PNG
    // only; JPEG is always RGB). Pre-multiplied pixels are stored straight.
    bool saveToFile(const char* pszFilePath, bool bIsToRGB = true);

protected:
    // Takes a new[] buffer of width x height RGBA pixels.
    void adoptPixels(unsigned char* pixels, int width, int height, bool preMulti);
    void releaseData();
    bool decodePng(const unsigned char* bytes, uint32_t len);
    bool decodeJpeg(const unsigned char* bytes, uint32_t len);
    bool saveImageToPNG(const char* pszFilePath, bool bIsToRGB);
    bool saveImageToJPG(const char* pszFilePath);

    unsigned short m_nWidth;
    unsigned short m_nHeight;
    int m_nBitsPerComponent;
    unsigned char* m_pData;  // new[]
    bool m_bHasAlpha;
    bool m_bPreMulti;

private:
    CCImage(const CCImage&) = delete;
    CCImage& operator=(const CCImage&) = delete;
};

}  // namespace cocos2d
