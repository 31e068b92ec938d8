// The voice-chat cache: first data of an id wins, lookups of absent ids, and
// the bound of 500 entries whatever order the ids arrive in.

#include "unit/QMVoiceChatCache.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace qmvoicechatcache_test {

using Tessarine::QMVoiceChatCache;

std::vector<char> Bytes(unsigned int id) {
    return std::vector<char>{static_cast<char>(id), static_cast<char>(id >> 8), 'v'};
}

TEST(VoiceChatCache, KeepsTheFirstDataOfAnId) {
    QMVoiceChatCache cache;
    EXPECT_FALSE(cache.IsHasChatData(7));
    EXPECT_TRUE(cache.GetChatData(7).empty());
    EXPECT_EQ(cache.GetRecordTime(7), -1);

    cache.AddNewCacheData(7, Bytes(7), 12);
    cache.AddNewCacheData(7, std::vector<char>{'x'}, 99);  // re-adding keeps the old data
    EXPECT_TRUE(cache.IsHasChatData(7));
    EXPECT_EQ(cache.GetChatData(7), Bytes(7));
    EXPECT_EQ(cache.GetRecordTime(7), 12);
    EXPECT_EQ(cache.GetCount(), 1u);

    // A copy: changing it leaves the cache alone.
    std::vector<char> copy = cache.GetChatData(7);
    copy[0] = 'z';
    EXPECT_EQ(cache.GetChatData(7), Bytes(7));

    cache.AddNewCacheData(8, std::vector<char>(), 0);  // a recording without bytes still counts
    EXPECT_TRUE(cache.IsHasChatData(8));
    EXPECT_EQ(cache.GetRecordTime(8), 0);
    cache.AddNewCacheData(9, Bytes(9), 0xFFFFFFFFu);  // too long for an int, never "absent"
    EXPECT_EQ(cache.GetRecordTime(9), INT_MAX);
}

TEST(VoiceChatCache, RisingIdsDropTheOneFiveHundredBelow) {
    QMVoiceChatCache cache;
    for (unsigned int id = 500; id < 1000; ++id) cache.AddNewCacheData(id, Bytes(id), id);
    EXPECT_EQ(cache.GetCount(), 500u);
    cache.AddNewCacheData(1000, Bytes(1000), 1);
    EXPECT_EQ(cache.GetCount(), 500u);
    EXPECT_FALSE(cache.IsHasChatData(500));
    EXPECT_TRUE(cache.IsHasChatData(501));
    EXPECT_TRUE(cache.IsHasChatData(1000));
    EXPECT_EQ(cache.GetRecordTime(999), 999);
}

TEST(VoiceChatCache, StaysBoundedWhateverIdsArrive) {
    struct Case {
        const char* name;
        std::vector<unsigned int> ids;
    };
    std::vector<unsigned int> falling, scattered, small, wrapping;
    for (unsigned int i = 0; i < 1200; ++i) falling.push_back(100000 - i);
    for (unsigned int i = 0; i < 1200; ++i) scattered.push_back(i * 2654435761u);
    for (unsigned int i = 0; i < 1200; ++i) small.push_back(i);
    for (unsigned int i = 0; i < 1200; ++i) wrapping.push_back(UINT_MAX - 600 + i);  // passes 0
    const Case cases[] = {
        {"falling", falling}, {"scattered", scattered}, {"from zero", small}, {"wrapping", wrapping}};
    for (const Case& c : cases) {
        QMVoiceChatCache cache;
        for (size_t i = 0; i < c.ids.size(); ++i) {
            cache.AddNewCacheData(c.ids[i], Bytes(c.ids[i]), 5);
            ASSERT_LE(cache.GetCount(), QMVoiceChatCache::c_MaxEntries) << c.name << " after " << i;
            // What just arrived is there to be played.
            ASSERT_TRUE(cache.IsHasChatData(c.ids[i])) << c.name << " after " << i;
        }
        EXPECT_EQ(cache.GetCount(), QMVoiceChatCache::c_MaxEntries) << c.name;
        // The latest 500 stay, the earlier ones went.
        EXPECT_TRUE(cache.IsHasChatData(c.ids[c.ids.size() - 500])) << c.name;
        EXPECT_FALSE(cache.IsHasChatData(c.ids[c.ids.size() - 501])) << c.name;
    }
}

}  // namespace qmvoicechatcache_test
