// The session's skill requests (298-304). The book (DevSkillBook) decides
// what the hero may learn; learning and raising are paid here, from the
// hero's copper, gold and backpack, as the client tested before it asked.
#include <algorithm>
#include <string>
#include <vector>

#include "base/KdxHelper.h"
#include "devserver/DevSession.h"
#include "devserver/DevSessionDetail.h"
#include "devserver/DevWorldDetail.h"
#include "net/NetPacket.h"

namespace devserver {

namespace devsessionskills_detail {

const unsigned short c_Learn = 299;
const unsigned short c_Raise = 300;
const unsigned c_Bag = 1;

// The client's own refusal texts for a price the hero cannot pay.
const char* const c_TextCopper = "铜币不足";
const char* const c_TextGold = "元宝不足";
const char* const c_TextItem = "你的物品不足";

// How many upgrade items the record takes: none without an item, else its
// count, at least one (the client asks for one in the bag below a count of 2).
uint32_t ItemsNeeded(const WorldSkill& record) {
    if (record.upItem == _GUID()) return 0;
    return std::max<uint32_t>(1, record.itemNum);
}

// The world's item id of the record's upgrade item; 0 when no item has that GUID.
uint32_t UpItemId(const DevWorld& world, const WorldSkill& record) {
    const std::string text = devworld_detail::UpperCase(_Guid2StringA(record.upItem).c_str());
    const auto found = world.itemIds.find(text);
    return found == world.itemIds.end() ? 0 : found->second;
}

}  // namespace devsessionskills_detail

void DevSession::OnSkill(unsigned short id, const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace k = devsessionskills_detail;
    const bool two = id == 298 || id == 302 || id == 304;
    Tessarine::NetPacket_IntInt pair(0);
    Tessarine::NetPacket_Int one(0);
    if (!(two ? d::ReadPacket(frame, length, &pair) : d::ReadPacket(frame, length, &one))) return;
    if (!NeedsHero("a skill request", out)) return;
    const uint32_t skill = static_cast<uint32_t>(two ? pair.n1 : one.n1);
    const uint32_t at = static_cast<uint32_t>(pair.n2);
    std::vector<SkillAnswer> answers;
    std::string why;
    const char* text = nullptr;
    bool granted = false;
    auto refuse = [&] {
        PushNote(out, "skill request " + std::to_string(id) + " refused: " + why);
        // The player hears of what the client words itself; the rest the
        // client never asks.
        if (text) Refuse(id, text, out);
    };

    if (id == k::c_Learn || id == k::c_Raise) {
        const WorldSkill* record =
            id == k::c_Learn ? m_skills.CheckLearn(skill, &why, &text) : m_skills.CheckRaise(skill, &why, &text);
        if (!record) return refuse();
        const uint32_t items = k::ItemsNeeded(*record);
        const uint32_t item = items ? k::UpItemId(m_world, *record) : 0;
        if (m_copper < record->costMoney) {
            why = std::to_string(record->costMoney) + " copper asked, " + std::to_string(m_copper) + " held";
            text = k::c_TextCopper;
        } else if (m_gold < record->costVitality) {
            why = std::to_string(record->costVitality) + " gold asked, " + std::to_string(m_gold) + " held";
            text = k::c_TextGold;
        } else if (items && (item == 0 || CountItems(k::c_Bag, item) < items)) {
            why = std::to_string(items) + " of item " + std::to_string(item) + " asked, " +
                  std::to_string(item ? CountItems(k::c_Bag, item) : 0) + " in the bag";
            text = k::c_TextItem;
        }
        if (text) return refuse();
        granted = id == k::c_Learn ? m_skills.Learn(skill, &answers, &why) : m_skills.Raise(skill, &answers, &why);
        if (!granted) return refuse();
        // Paid before the answer, so that the client's screen shows the new
        // amounts when the skill arrives.
        Pay(record->costMoney, record->costVitality, out);
        if (items) TakeItems(k::c_Bag, item, items, out);
    } else {
        switch (id) {
            case 298:
                granted = m_skills.SetKey(skill, at, &answers, &why);
                break;
            case 302:
                granted = m_skills.SetPassive(skill, at, &answers, &why);
                break;
            case 303:
                granted = m_skills.SetXP(skill, &answers, &why);
                break;
            default:
                granted = m_skills.SetAssist(skill, at, &answers, &why);
                break;
        }
        if (!granted) return refuse();
    }
    for (const SkillAnswer& a : answers) {
        if (a.two) {
            Tessarine::NetPacket_IntInt reply(a.id);
            reply.n1 = static_cast<int>(a.n1);
            reply.n2 = static_cast<int>(a.n2);
            d::PushFrame(out, d::SessionFrameOf(reply));
        } else {
            Tessarine::NetPacket_Int reply(a.id);
            reply.n1 = static_cast<int>(a.n1);
            d::PushFrame(out, d::SessionFrameOf(reply));
        }
    }
}

}  // namespace devserver
