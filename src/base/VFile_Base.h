/*
 * Sets out two separate contracts of pure virtual calls: one for files that can be positioned,
 * resized, locked and duplicated, and one for plain transfer with signed counts. Neither derives
 * from the other, so code written for one cannot be handed the other.
 */
#pragma once
// The library's abstract file (a byte stream with a position and a 64-bit
// length) and the smaller base of files that read a network response.

#include <cstdint>

// Empty, so deriving from it adds no data and no virtual calls.
template <class T>
struct KDX_IO {};

// How an offset from SeekEnd counts is up to the implementation: VMemFile subtracts it, so 10
// means ten bytes before the end.
enum SeekPosition { SeekBegin = 0, SeekCurrent = 1, SeekEnd = 2 };

enum BufferCommand { BufferRead = 0, BufferWrite = 1, BufferCommit = 2, BufferSeek = 3 };

class VFile_Base : public KDX_IO<VFile_Base> {
public:
    virtual ~VFile_Base() {}
    virtual bool Open(const char* name, unsigned long flags) = 0;
    virtual bool Flush() = 0;
    virtual void Close() = 0;
    virtual void Abort() = 0;
    virtual unsigned long long Read(void* buffer, unsigned long long count) = 0;
    virtual unsigned long long Write(const void* data, unsigned long long count) = 0;
    virtual VFile_Base* Duplicate() const = 0;
    virtual unsigned long long GetPosition() const = 0;
    virtual unsigned long long Seek(long long offset, SeekPosition from) = 0;
    virtual bool SetLength(unsigned long long length) = 0;
    virtual unsigned long long GetLength() const = 0;
    virtual unsigned long long GetBufferPtr(BufferCommand command, unsigned long long count, void** begin,
                                            void** end) = 0;
    virtual bool LockRange(unsigned long long position, unsigned long long count) = 0;
    virtual bool UnlockRange(unsigned long long position, unsigned long long count) = 0;
};

class InternetFile {
public:
    virtual ~InternetFile() {}
    virtual long Read(void* buffer, long count) = 0;
    virtual long Write(void* data, long count) = 0;
    virtual bool Abort() = 0;
    virtual bool Close() = 0;
};
