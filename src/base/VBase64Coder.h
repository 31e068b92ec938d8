#pragma once
// Base64 coder with the standard alphabet, no line breaks. It owns two
// buffers, each zero-filled when (re)sized so text stays NUL-terminated:
// the decoded bytes and the encoded text.

#include <cstdint>

class VBase64Coder {
public:
    VBase64Coder();
    virtual ~VBase64Coder();
    VBase64Coder(const VBase64Coder&) = delete;
    VBase64Coder& operator=(const VBase64Coder&) = delete;

    // Keeps a copy of the input as the decoded message, then fills the
    // encoded buffer with its Base64 text.
    virtual void Encode(const unsigned char* data, unsigned long length);
    // Fills the decoded buffer from Base64 text. Control whitespace (bytes 7
    // to 13) and spaces are left out; a '=' ends only its own group of four.
    // Characters outside the alphabet count as zero bits.
    virtual void Decode(const unsigned char* text, unsigned long length);

    // Hands the decoded buffer to the caller (free it with delete[]). The
    // decoded length still tells its size until the next operation.
    unsigned char* DetachDecodedMessage();

    // Makes the buffer hold at least n bytes (a smaller one is replaced by one
    // of (n + 4096) rounded down to a multiple of 4096), zero-fills it and
    // sets its length to 0. False when that size cannot be had; the buffer is
    // then gone and its capacity 0.
    bool AllocEncode(unsigned long n);
    bool AllocDecode(unsigned long n);

    // Copies Base64 text into the encoded buffer without bytes 7 to 13 and 32.
    void SetEncodeBuffer(const unsigned char* text, unsigned long length);

    const unsigned char* GetDecodedBuffer() const { return m_pDecoded; }
    uint32_t GetDecodedLength() const { return m_nDecodedLength; }
    uint32_t GetDecodedCapacity() const { return m_nDecodedCapacity; }
    const unsigned char* GetEncodedBuffer() const { return m_pEncoded; }
    const char* GetEncodedText() const { return reinterpret_cast<const char*>(m_pEncoded); }
    uint32_t GetEncodedLength() const { return m_nEncodedLength; }
    uint32_t GetEncodedCapacity() const { return m_nEncodedCapacity; }

    // 6-bit value of each byte; 254 for bytes outside the alphabet, 255 for
    // '='. The top bit is ignored. Constant, so threads may decode at once.
    static const unsigned char (&m_DecodeTable)[256];
    static constexpr bool m_Init = true;

protected:
    unsigned char* m_pDecoded;
    unsigned char* m_pEncoded;
    uint32_t m_nDecodedCapacity;
    uint32_t m_nEncodedCapacity;
    uint32_t m_nDecodedLength;
    uint32_t m_nEncodedLength;
};
