#pragma once
// Received voice-chat recordings by voice id, kept for replay while the
// application runs; bounded so that a long session cannot grow it without end.

#include <cstddef>
#include <map>
#include <vector>

namespace Tessarine {

class QMVoiceChatCache {
public:
    // Entries kept at most.
    static constexpr size_t c_MaxEntries = 500;

    QMVoiceChatCache() : m_NextOrder(0) {}

    // Stores the recording unless the id is cached already (the old data
    // stays). Beyond c_MaxEntries the entry id - 500 goes first, then the
    // earliest added ones.
    void AddNewCacheData(unsigned int id, const std::vector<char>& bytes, unsigned int length);
    bool IsHasChatData(unsigned int id) const;
    // A copy of the recorded bytes; empty when the id is not cached.
    std::vector<char> GetChatData(unsigned int id) const;
    // The recording length; -1 when the id is not cached.
    int GetRecordTime(unsigned int id) const;
    size_t GetCount() const { return m_Records.size(); }

private:
    struct Record {
        std::vector<char> bytes;
        unsigned int length;
        unsigned long long order;  // when it was added
    };

    void Remove(std::map<unsigned int, Record>::iterator it);

    std::map<unsigned int, Record> m_Records;
    // Addition order -> id, so the oldest entry is found at once.
    std::map<unsigned long long, unsigned int> m_Order;
    unsigned long long m_NextOrder;
};

}  // namespace Tessarine
