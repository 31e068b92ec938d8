#pragma once
// A file in memory: over the caller's bytes, or over its own buffer that grows
// in whole 4096-byte pages. The XML writer fills one before the bytes go to disk.

#include <cstddef>

#include "base/VFile_Base.h"

class VMemFile : public VFile_Base {
public:
    struct MemStruct {
        unsigned char* memory = nullptr;  // null while closed
        unsigned long long length = 0;    // valid bytes
        unsigned long long size = 0;      // bytes available at memory
        unsigned long long position = 0;  // 0 <= position <= length
        bool owned = false;               // allocated here (may grow, freed on close)
    };

    VMemFile() = default;
    VMemFile(const VMemFile&) = delete;
    VMemFile& operator=(const VMemFile&) = delete;
    ~VMemFile() override;

    // With a pointer: works on the caller's n bytes. With null: allocates n
    // rounded up to whole pages.
    bool Open(void* memory, unsigned long long n);
    bool Open(std::nullptr_t, unsigned long long n) { return Open(static_cast<void*>(nullptr), n); }
    bool IsOpen() const { return m_open; }

    // The file interface's form: name is the memory, flags its size.
    bool Open(const char* name, unsigned long flags) override;
    bool Flush() override { return true; }
    void Close() override;
    void Abort() override {}
    unsigned long long Read(void* buffer, unsigned long long count) override;
    unsigned long long Write(const void* data, unsigned long long count) override;
    VFile_Base* Duplicate() const override;
    unsigned long long GetPosition() const override;
    unsigned long long Seek(long long offset, SeekPosition from) override;
    bool SetLength(unsigned long long length) override;
    unsigned long long GetLength() const override { return m_MemStruct.length; }
    unsigned long long GetBufferPtr(BufferCommand, unsigned long long, void**, void**) override { return 0; }
    bool LockRange(unsigned long long, unsigned long long) override { return true; }
    bool UnlockRange(unsigned long long, unsigned long long) override { return true; }

    const unsigned char* GetMemory() const { return m_MemStruct.memory; }
    unsigned long long GetSize() const { return m_MemStruct.size; }

    MemStruct m_MemStruct;

private:
    bool m_open = false;
};
