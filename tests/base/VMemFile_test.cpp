/*
 * Covers a file kept in memory in its two modes: opened on null it owns a buffer that grows in
 * pages, opened on a caller's buffer it works in place within that size. The tests follow length,
 * position and capacity through writes, seeks, truncation and duplication.
 */
#include "base/VMemFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

TEST(VMemFileTest, OwnedFileGrowsInPages) {
    VMemFile f;
    ASSERT_TRUE(f.Open(nullptr, 0));
    EXPECT_EQ(f.GetLength(), 0u);
    std::vector<unsigned char> data(5000, 0x5A);
    EXPECT_EQ(f.Write(data.data(), data.size()), 5000u);
    // 5000 bytes need two pages of 4096, while the length stays at what was written.
    EXPECT_EQ(f.GetSize(), 8192u);
    EXPECT_EQ(f.GetLength(), 5000u);
    EXPECT_EQ(f.GetPosition(), 5000u);
    EXPECT_EQ(std::memcmp(f.GetMemory(), data.data(), data.size()), 0);

    f.Seek(10, SeekBegin);
    EXPECT_EQ(f.Write("abc", 3), 3u);
    EXPECT_EQ(f.GetLength(), 5000u);  // overwrite inside does not extend
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    EXPECT_TRUE(f.Open(nullptr, 10));  // can be opened again
    EXPECT_EQ(f.GetSize(), 4096u);
    EXPECT_EQ(f.GetLength(), 10u);
}

TEST(VMemFileTest, ReadsAreClampedToLength) {
    char buf[10] = "012345678";
    VMemFile f;
    ASSERT_TRUE(f.Open(buf, 10));
    char out[16];
    f.Seek(6, SeekBegin);
    EXPECT_EQ(f.Read(out, 10), 4u);
    // The read before stopped at the end, 4 bytes after position 6, so nothing is left.
    EXPECT_EQ(f.Read(out, 10), 0u);
}

TEST(VMemFileTest, SeekTable) {
    struct Case {
        unsigned long long start;
        long long offset;
        SeekPosition from;
        unsigned long long expected;
    } cases[] = {
        {0, 3, SeekEnd, 7},       {0, 20, SeekBegin, 10},  {4, -5, SeekBegin, 0},
        {4, 3, SeekCurrent, 7},   {4, -9, SeekCurrent, 0}, {4, -3, SeekEnd, 10},
        {4, 2, static_cast<SeekPosition>(3), 4},
    };
    char buf[10] = {};
    for (const auto& c : cases) {
        VMemFile f;
        ASSERT_TRUE(f.Open(buf, 10));
        f.Seek(static_cast<long long>(c.start), SeekBegin);
        // SeekEnd counts backwards from the end: offset 3 gives 10 - 3 = 7, and -3 gives 13, cut
        // to 10. Results below 0 become 0, and an unknown origin leaves the position at 4.
        EXPECT_EQ(f.Seek(c.offset, c.from), c.start);  // answers the old position
        EXPECT_EQ(f.GetPosition(), c.expected) << c.offset << " from " << c.from;
    }
}

TEST(VMemFileTest, SetLengthPullsPositionBack) {
    VMemFile f;
    ASSERT_TRUE(f.Open(nullptr, 0));
    f.Write("0123456789", 10);
    f.Seek(9, SeekBegin);
    EXPECT_TRUE(f.SetLength(4));
    EXPECT_EQ(f.GetPosition(), 4u);
    EXPECT_EQ(f.GetLength(), 4u);
}

TEST(VMemFileTest, CallerBufferNeverGrows) {
    // Writing past a caller's buffer would overrun it: the write is refused.
    char buf[8] = {};
    VMemFile f;
    ASSERT_TRUE(f.Open(buf, 4));
    // Empties the file and pulls the position to 0, but the room of 4 bytes stays, so four bytes
    // fit and a fifth does not.
    f.SetLength(0);
    EXPECT_EQ(f.Write("abcd", 4), 4u);
    EXPECT_EQ(f.Write("e", 1), 0u);
    EXPECT_FALSE(f.SetLength(5));
    EXPECT_EQ(f.GetLength(), 4u);
    // The byte just behind the 4 handed over shows that nothing was written past them.
    EXPECT_EQ(buf[4], 0);
}

TEST(VMemFileTest, DuplicateOfOwnedFileIsIndependent) {
    VMemFile f;
    ASSERT_TRUE(f.Open(nullptr, 0));
    f.Write("source", 6);
    std::unique_ptr<VFile_Base> copy(f.Duplicate());
    ASSERT_TRUE(copy);
    copy->Seek(0, SeekBegin);
    copy->Write("COPY", 4);
    EXPECT_EQ(std::memcmp(f.GetMemory(), "source", 6), 0);
    char out[6];
    copy->Seek(0, SeekBegin);
    EXPECT_EQ(copy->Read(out, 6), 6u);
    // Only the first four bytes were overwritten in the copy; the last two still come from the
    // source.
    EXPECT_EQ(std::memcmp(out, "COPYce", 6), 0);

    // Over a caller's buffer the duplicate shares it.
    char buf[4] = {'a', 'b', 'c', 'd'};
    VMemFile g;
    g.Open(buf, 4);
    std::unique_ptr<VFile_Base> shared(g.Duplicate());
    shared->Write("X", 1);
    EXPECT_EQ(buf[0], 'X');
}
