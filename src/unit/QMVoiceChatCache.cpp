#include "unit/QMVoiceChatCache.h"

#include <climits>

namespace Tessarine {

void QMVoiceChatCache::Remove(std::map<unsigned int, Record>::iterator it) {
    m_Order.erase(it->second.order);
    m_Records.erase(it);
}

void QMVoiceChatCache::AddNewCacheData(unsigned int id, const std::vector<char>& bytes, unsigned int length) {
    if (m_Records.count(id)) return;
    Record& record = m_Records[id];
    record.bytes = bytes;
    record.length = length;
    record.order = m_NextOrder++;
    m_Order[record.order] = id;
    if (m_Records.size() <= c_MaxEntries) return;
    // Ids mostly rise one by one, so the entry 500 below is the one to go; ids
    // that arrive out of that pattern must not let the cache grow past its bound.
    if (id >= c_MaxEntries) {
        std::map<unsigned int, Record>::iterator old = m_Records.find(id - static_cast<unsigned int>(c_MaxEntries));
        if (old != m_Records.end()) Remove(old);
    }
    while (m_Records.size() > c_MaxEntries && !m_Order.empty()) {
        std::map<unsigned int, Record>::iterator oldest = m_Records.find(m_Order.begin()->second);
        if (oldest == m_Records.end()) {
            m_Order.erase(m_Order.begin());
            continue;
        }
        Remove(oldest);
    }
}

bool QMVoiceChatCache::IsHasChatData(unsigned int id) const {
    return m_Records.count(id) != 0;
}

std::vector<char> QMVoiceChatCache::GetChatData(unsigned int id) const {
    std::map<unsigned int, Record>::const_iterator it = m_Records.find(id);
    return it == m_Records.end() ? std::vector<char>() : it->second.bytes;
}

int QMVoiceChatCache::GetRecordTime(unsigned int id) const {
    std::map<unsigned int, Record>::const_iterator it = m_Records.find(id);
    if (it == m_Records.end()) return -1;
    // A length beyond the int range must not read as "absent".
    return it->second.length > static_cast<unsigned int>(INT_MAX) ? INT_MAX : static_cast<int>(it->second.length);
}

}  // namespace Tessarine
