// The session's original spirit: trainings paid in pills and copper or
// gold, each answered with a roll of stat changes, and the acceptance that
// adds the roll to the spirit's bonuses for some of the hero's potential.
#include <algorithm>
#include <cstdio>
#include <string>

#include "devserver/DevSession.h"
#include "devserver/DevSessionDetail.h"
#include "net/NetPacket.h"
#include "net/packets/ProgressPackets.h"

namespace devserver {

namespace devsessionculture_detail {

const unsigned short c_Culture = 326;
const unsigned short c_Accepted = 327;
const unsigned short c_TodayTimes = 328;
// The hero's single values: the training pills and the potential.
const int c_PillValue = 35;
const int c_PotentialValue = 36;

const char* const c_StatNames[WorldCulture::c_Kinds] = {
    "life", "mana", "physical attack", "physical defence", "magic attack", "magic defence"};

std::string Described(const std::vector<CultureChange>& changes) {
    std::string text;
    for (const CultureChange& c : changes) {
        if (!text.empty()) text += ", ";
        text += std::string(c.kind < WorldCulture::c_Kinds ? c_StatNames[c.kind]
                                                           : "kind " + std::to_string(c.kind)) +
                " " + (c.amount >= 0 ? "+" : "") + std::to_string(c.amount);
    }
    return text.empty() ? std::string("no change") : text;
}

}  // namespace devsessionculture_detail

void DevSession::StartCulture() {
    m_culture = CultureState();
    const WorldSubject* page = Start().FindSubject("CultureGod");
    // The world checked the page when it loaded.
    if (page) m_culture.page.Read(page->xml);
    m_potential = Start().culture.potential;
}

void DevSession::OnCulture(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace c = devsessionculture_detail;
    Tessarine::NetPacket_OriginalSpirit ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("an original spirit training", out)) return;
    if (ask.cultureKind == WorldCulture::c_AcceptMode) {
        AcceptCulture(out);
    } else if (ask.cultureKind < WorldCulture::c_Modes) {
        TrainCulture(ask.cultureKind, out);
    } else {
        PushNote(out,
                 "original spirit: training mode " + std::to_string(ask.cultureKind) + " is none of 0..4");
        Refuse(c::c_Culture, "元神培养方式错误", out);
    }
}

// Checked in the client's order: the VIP level of a gold training (the
// screen's), then the pills of the mode's "consume" entry, then the price
// from today's count; the tables' gaps refuse rather than train for free.
void DevSession::TrainCulture(uint32_t mode, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace c = devsessionculture_detail;
    const WorldCulture& tables = m_world.culture;
    const bool gold = mode == 2 || mode == 3;
    if (gold && !tables.GoldAllowed(m_vipLevel)) {
        const uint32_t level = tables.GoldLevelFrom(m_vipLevel);
        char text[128];
        if (level != 0)
            std::snprintf(text, sizeof(text), "元宝培养VIP%u开放，当前VIP等级不足", level);
        else
            std::snprintf(text, sizeof(text), "元宝培养未开放");
        Refuse(c::c_Culture, text, out);
        return;
    }
    int32_t pills = 0;
    if (!tables.PillsOf(mode, &pills)) {
        PushNote(out, "original spirit: db/global.xml has no \"consume\" entry: training refused");
        Refuse(c::c_Culture, "元神培养数据错误", out);
        return;
    }
    if (int64_t(m_drug) < pills) {
        Refuse(c::c_Culture, "你的培养丹不足", out);
        return;
    }
    const uint32_t today = m_culture.page.todayTimes;
    uint64_t price = 0;
    if (!tables.PriceOf(mode, today, &price)) {
        PushNote(out, "original spirit: db/csv/culturegod.csv has no price rows: training refused");
        Refuse(c::c_Culture, "元神培养数据错误", out);
        return;
    }
    const uint32_t currency = gold ? 1 : 0;
    if (Currency(currency) < price) {
        Refuse(c::c_Culture, gold ? "元宝不足" : "铜币不足", out);
        return;
    }

    if (pills > 0) {
        m_drug -= static_cast<uint32_t>(pills);
        SendNotedValue(c::c_PillValue, m_drug, out);
    }
    PayCurrency(currency, static_cast<uint32_t>(price), out);
    const uint32_t times = (mode == 1 || mode == 3) ? WorldCulture::c_TenTimes : 1;
    m_culture.page.todayTimes =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t(today) + times, UINT32_MAX));
    Tessarine::NetPacket_OriginalSpiritSyn count(c::c_TodayTimes);
    count.todayCultureGodTimes = m_culture.page.todayTimes;
    d::PushFrame(out, d::SessionFrameOf(count));

    m_culture.Roll(mode);
    PushNote(out, "original spirit: mode " + std::to_string(mode) + " took " + std::to_string(pills) +
                      " pills and " + std::to_string(price) + (gold ? " gold" : " copper") + ", rolled " +
                      c::Described(m_culture.pending));
    Tessarine::NetPacket_OriginalSpiritAttri roll(c::c_Culture);
    for (const CultureChange& change : m_culture.pending) {
        Tessarine::NetPacket_OriginalSpiritAttri::Pair pair;
        pair.valueKind = change.kind;
        pair.amount = static_cast<uint32_t>(change.amount);  // a fall as its two's complement
        roll.pairs.push_back(pair);
    }
    d::PushFrame(out, d::SessionFrameOf(roll));
}

// The potential pays for what the roll raises, as far as it reaches; the
// acceptance is not refused for want of it.
void DevSession::AcceptCulture(std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace c = devsessionculture_detail;
    if (m_culture.pending.empty()) {
        Refuse(c::c_Culture, "没有待确认的培养结果", out);
        return;
    }
    const std::string accepted = c::Described(m_culture.pending);
    const uint32_t used = m_culture.Accept(m_potential);
    m_culture.page.lastUseProficiency = used;
    if (used > 0) {
        m_potential -= used;
        SendNotedValue(c::c_PotentialValue, m_potential, out);
    }
    PushNote(out, "original spirit: accepted " + accepted + " for " + std::to_string(used) + " potential");
    Tessarine::NetPacket_Int reply(c::c_Accepted);
    reply.n1 = static_cast<int>(std::min<uint32_t>(used, c_MaxValue));
    d::PushFrame(out, d::SessionFrameOf(reply));
}

}  // namespace devserver
