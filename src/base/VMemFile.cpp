/*
 * Serves file calls from one struct that holds the block, its valid length, its capacity and the
 * position. Open fills that struct, Read and Write advance the position, and Write goes through
 * SetLength when the capacity is too small. Only an owned block is grown or freed here; a borrowed
 * one refuses to grow. Growing may move the block, so a pointer obtained from GetMemory must be
 * fetched again afterwards.
 */
#include "base/VMemFile.h"

#include <cstdlib>
#include <cstring>

#include "base/XString.h"

namespace {
const unsigned long long kMemFilePage = 4096;

// 1 gives 4096, 4096 stays as it is and 4097 gives 8192; 0 stays 0, so no block is needed for it.
unsigned long long RoundUpToPage(unsigned long long n) { return (n + kMemFilePage - 1) / kMemFilePage * kMemFilePage; }
}  // namespace

VMemFile::~VMemFile() { Close(); }

bool VMemFile::Open(void* memory, unsigned long long n) {
    KDX_REQUIRE(!m_open);
    MemStruct m;
    if (memory) {
        m.memory = static_cast<unsigned char*>(memory);
        m.length = m.size = n;
        m.owned = false;
    } else {
        m.size = RoundUpToPage(n);
        if (m.size) {
            m.memory = static_cast<unsigned char*>(std::malloc(m.size));
            if (!m.memory) return false;
        }
        m.length = n;
        m.owned = true;
    }
    m_MemStruct = m;
    m_open = true;
    return true;
}

bool VMemFile::Open(const char* name, unsigned long flags) {
    // For a memory file the file interface's name is the memory and the flags its size.
    return Open(static_cast<void*>(const_cast<char*>(name)), static_cast<unsigned long long>(flags));
}

void VMemFile::Close() {
    // The reset below also clears owned, so the destructor's Close after an explicit one frees
    // nothing twice.
    if (m_MemStruct.owned) std::free(m_MemStruct.memory);
    m_MemStruct = MemStruct();
    m_open = false;
}

unsigned long long VMemFile::Read(void* buffer, unsigned long long count) {
    // The position never passes the length, so this cannot wrap. At the end it is 0 and Read
    // returns 0.
    unsigned long long left = m_MemStruct.length - m_MemStruct.position;
    unsigned long long n = count < left ? count : left;
    if (n) std::memcpy(buffer, m_MemStruct.memory + m_MemStruct.position, n);
    m_MemStruct.position += n;
    return n;
}

unsigned long long VMemFile::Write(const void* data, unsigned long long count) {
    if (count == 0) return 0;
    unsigned long long end = m_MemStruct.position + count;
    if (end < m_MemStruct.position) return 0;  // overflow
    if (end > m_MemStruct.size && !SetLength(end)) return 0;
    std::memcpy(m_MemStruct.memory + m_MemStruct.position, data, count);
    m_MemStruct.position = end;
    // With length 100, writing 20 bytes at 90 extends it to 110, while writing them at 10 leaves
    // it at 100.
    if (m_MemStruct.length < end) m_MemStruct.length = end;
    return count;
}

VFile_Base* VMemFile::Duplicate() const {
    KDX_REQUIRE(m_open);
    VMemFile* copy = new VMemFile;
    // The copy starts at the same position. A borrowed block stays shared by both files; an owned
    // one is replaced by a separate block below.
    copy->m_MemStruct = m_MemStruct;
    copy->m_open = true;
    if (m_MemStruct.owned && m_MemStruct.size) {
        copy->m_MemStruct.memory = static_cast<unsigned char*>(std::malloc(m_MemStruct.size));
        if (!copy->m_MemStruct.memory) {
            copy->m_MemStruct = MemStruct();
            copy->m_open = false;
            delete copy;
            return nullptr;
        }
        if (m_MemStruct.length) std::memcpy(copy->m_MemStruct.memory, m_MemStruct.memory, m_MemStruct.length);
    }
    return copy;
}

unsigned long long VMemFile::GetPosition() const {
    KDX_REQUIRE(m_open);
    return m_MemStruct.position;
}

unsigned long long VMemFile::Seek(long long offset, SeekPosition from) {
    KDX_REQUIRE(m_open);
    unsigned long long old = m_MemStruct.position;
    long long len = static_cast<long long>(m_MemStruct.length);
    long long target = static_cast<long long>(old);
    switch (from) {
        case SeekBegin: target = offset; break;
        case SeekCurrent: target = static_cast<long long>(old) + offset; break;
        // The offset counts back from the end: with length 100, 30 gives 70, and a negative offset
        // is clamped to 100.
        case SeekEnd: target = len - offset; break;
        default: break;
    }
    if (target < 0) target = 0;
    if (target > len) target = len;
    m_MemStruct.position = static_cast<unsigned long long>(target);
    return old;
}

bool VMemFile::SetLength(unsigned long long n) {
    if (n > m_MemStruct.size) {
        // A caller's buffer cannot grow: refuse instead of writing past it.
        if (!m_MemStruct.owned) return false;
        unsigned long long size = RoundUpToPage(n);
        if (size < n) return false;
        // A failed realloc leaves the old block valid, so the struct is changed only after
        // success.
        void* grown = std::realloc(m_MemStruct.memory, size);
        if (!grown) return false;
        m_MemStruct.memory = static_cast<unsigned char*>(grown);
        m_MemStruct.size = size;
        m_MemStruct.length = n;
        return true;
    }
    m_MemStruct.length = n;
    if (m_MemStruct.position > n) m_MemStruct.position = n;
    return true;
}
