// The session's rewards: achievement awards, level gifts, the two lottery
// wheels with their records, and the points exchange.
//
// The rules the devserver plays (the real server's are its own):
// - an achievement step i of a type is paid once the type's progress reaches
//   the step's "Num"; its gold, copper and goods are paid, bit i of the gift
//   flags is set;
// - a normal draw (351) counts 1 (index 0) or 10 (index 1) against the VIP
//   level's draws a day; index 0 is free while free draws are left and no
//   cool-down runs, and a free draw starts the cool-down; otherwise the price
//   of the index is paid (0 or less: copper of its magnitude, else gold);
// - a luxury draw (344) needs the event open; index 0 is free while free
//   draws are left; each draw earns one point, which the exchange (350)
//   spends;
// - every draw counts toward the draw achievement type;
// - the wins come from the wheel's cells by their weights and from the
//   cell's prize set by its bounds, with the ledger's seeded generator.
// The day never turns here: draws made today stay counted.
#include <algorithm>
#include <string>
#include <vector>

#include "devserver/DevSession.h"
#include "devserver/DevSessionDetail.h"
#include "net/NetPacket.h"
#include "net/packets/ActivityPackets.h"
#include "net/packets/StorePackets.h"
#include "net/packets/WalletPackets.h"

namespace devserver {

namespace devsessionrewards_detail {

const unsigned short c_AchievementUpdate = 340;
const unsigned short c_AchievementProgress = 341;
const unsigned short c_AchievementGift = 342;
const unsigned short c_LevelGift = 237;
const unsigned short c_AwardShow = 79;
const unsigned short c_LuxuryDraw = 344;
const unsigned short c_LuxuryInfo = 346;
const unsigned short c_LuxuryRecords = 347;
const unsigned short c_LuxuryRecord = 348;
const unsigned short c_Redeem = 350;
const unsigned short c_NormalDraw = 351;
const unsigned short c_NormalInfo = 352;
const unsigned short c_NormalRecords = 353;
const unsigned short c_NormalRecord = 354;

// Where the award display shows the items (79).
const int c_ShowMain = 2;
const int c_ShowLuxury = 1;
const int c_ShowNormal = 4;
const int c_ShowChest = 5;

// The answers of an achievement award (342).
const int c_GiftDone = 0;
const int c_GiftNoType = 1;
const int c_GiftTaken = 2;
const int c_GiftNotReached = 3;
const int c_GiftInvalid = -1;

const int c_LevelGiftValue = 32;     // single value: the level gifts taken
const int c_AskActivityStates = 6;  // 329's request kind
const uint32_t c_Copper = 0;
const uint32_t c_Gold = 1;
const uint32_t c_TenDraws = 10;
const uint32_t c_MaskBits = 32;

// The client's own texts, and the devserver's for what the client never asks.
const char* const c_TextGiftTaken = "你已经领过这个等级的奖励了";
const char* const c_TextNoGift = "未找到礼包数据";
const char* const c_TextLevel = "等级不够";
const char* const c_TextBagFull = "背包已满";
const char* const c_TextNoDraws = "次数已用完";
const char* const c_TextNoGold = "元宝不足";
const char* const c_TextNoCopper = "铜币不足";
const char* const c_TextClosed = "活动未开启";
const char* const c_TextDrawKind = "物品错误！";
const char* const c_TextRedeemTaken = "已经领过这个奖品了";
const char* const c_TextNoPoints = "积分不足！";
const char* const c_TextNoPrize = "物品错误！";
const char* const c_TextEmptyWheel = "奖池为空";

uint32_t Clamp31(uint64_t v) {
    return static_cast<uint32_t>(std::min<uint64_t>(v, DevSession::c_MaxValue));
}

void PushAwardShow(std::vector<DevOutput>* out, int where, const RewardItems& items) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_AwardItemsShowTip show(c_AwardShow);
    show.showWhere = where;
    for (const auto& item : items) {
        Tessarine::AwardItemNetDefine entry;
        entry.itemId = item.first;
        entry.count = item.second;
        show.items.push_back(entry);
    }
    d::PushFrame(out, d::SessionFrameOf(show));
}

void PushRecords(std::vector<DevOutput>* out, unsigned short id, const std::deque<DrawRecord>& records) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_ShootSunRecords list(id);
    for (const DrawRecord& r : records) {
        Tessarine::NetPacket_ShootSunRecords::Record entry;
        entry.playerName = r.name.c_str();
        entry.itemId = r.item;
        list.records.push_back(entry);
    }
    d::PushFrame(out, d::SessionFrameOf(list));
}

void PushRecord(std::vector<DevOutput>* out, unsigned short id, const std::string& name, uint32_t item) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_IntString record(id);
    record.n1 = static_cast<int>(Clamp31(item));
    record.str1 = name.c_str();
    d::PushFrame(out, d::SessionFrameOf(record));
}

// A draw's currency and price: 0 or less is copper of its magnitude, more
// is gold.
std::pair<uint32_t, uint32_t> DrawPrice(int32_t cost) {
    if (cost > 0) return std::make_pair(c_Gold, static_cast<uint32_t>(cost));
    return std::make_pair(c_Copper, static_cast<uint32_t>(-static_cast<int64_t>(cost)));
}

// The level-gift mask (113 kind 32) goes as its 32 bits: bit 31 is a gift
// like the others, not a sign to clamp. The notify bit makes the client
// refresh the gift screens.
void PushMask(std::vector<DevOutput>* out, uint32_t mask) {
    namespace d = devsession_detail;
    const int notifyBit = 1 << 16;
    Tessarine::NetPacket_IntInt single(113);
    single.n1 = c_LevelGiftValue | notifyBit;
    single.n2 = static_cast<int>(mask);
    d::PushFrame(out, d::SessionFrameOf(single));
}

// The same items once each, counts added up, in order of first appearance.
RewardItems Merged(const RewardItems& items) {
    RewardItems merged;
    for (const auto& item : items) {
        auto at = std::find_if(merged.begin(), merged.end(),
                               [&item](const std::pair<uint32_t, uint32_t>& m) { return m.first == item.first; });
        if (at == merged.end())
            merged.push_back(item);
        else
            at->second = Clamp31(uint64_t(at->second) + item.second);
    }
    return merged;
}

}  // namespace devsessionrewards_detail

void DevSession::SetRewardLedger(RewardLedger* ledger) {
    m_rewardLedger = ledger ? ledger : &m_ownRewards;
    m_rewards = nullptr;
    if (m_hero) StartRewards();
}

void DevSession::SetRewardTables(const WorldRewards& tables) {
    m_rewardTables = tables;
    m_rewardTablesRead = true;
}

void DevSession::StartRewards() {
    if (!m_rewardTablesRead) {
        m_rewardTablesRead = true;
        std::string error;
        if (!LoadWorldRewards(m_world, &m_rewardTables, &error)) m_rewardTables = WorldRewards();
    }
    RewardLedger& ledger = *m_rewardLedger;
    auto found = ledger.heroes.find(m_heroName);
    if (found == ledger.heroes.end()) {
        RewardState state;
        const int64_t now = NowMs();
        const WorldSubject* achievement = Start().FindSubject("Achievement");
        const WorldSubject* lottery = Start().FindSubject("LotteryDraw");
        const WorldSubject* shootSun = Start().FindSubject("ShootSun");
        // A page that does not read starts that part afresh.
        if (achievement && !state.ReadAchievementPage(achievement->xml)) state.achievements.clear();
        if (lottery && !state.ReadLotteryPage(lottery->xml, now)) {
            const RewardState fresh;
            state.normalFree = fresh.normalFree;
            state.drawsToday = 0;
            state.coolDownEndMs = 0;
        }
        if (shootSun && !state.ReadShootSunPage(shootSun->xml, now)) {
            const RewardState fresh;
            state.luxuryFree = fresh.luxuryFree;
            state.points = 0;
            state.award = 0;
            state.redeemed = 0;
            state.firstDraw = 0;
            state.luxuryEndMs = 0;
        }
        if (ledger.heroes.size() >= RewardLedger::c_MaxHeroes) {
            // A full ledger keeps the hero on this connection only.
            found = m_ownRewards.heroes.emplace(m_heroName, state).first;
        } else {
            found = ledger.heroes.emplace(m_heroName, state).first;
        }
    }
    m_rewards = &found->second;
    // The level achievement follows the hero's level.
    const int32_t level = WorldRewards::c_LevelAchievementType;
    if (m_rewardTables.FindAchievement(level)) {
        AchievementEntry& entry = m_rewards->achievements[level];
        entry.value = std::max(entry.value, static_cast<int32_t>(std::min<uint32_t>(m_heroLevel, c_MaxValue)));
    }
}

bool DevSession::RewardPage(const std::string& name, std::string* xml) const {
    if (!m_rewards) return false;
    if (name == "Achievement")
        *xml = m_rewards->AchievementPageXml();
    else if (name == "LotteryDraw")
        *xml = m_rewards->LotteryPageXml(NowMs());
    else if (name == "ShootSun")
        *xml = m_rewards->ShootSunPageXml(NowMs());
    else
        return false;
    return true;
}

void DevSession::OnActivityStates(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace r = devsessionrewards_detail;
    Tessarine::NetPacket_IntInt ask(0);
    if (!devsession_detail::ReadPacket(frame, length, &ask) || ask.n2 != r::c_AskActivityStates || !m_hero) return;
    SendRewardsAfterLoad(out);
}

void DevSession::SendRewardsAfterLoad(std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace r = devsessionrewards_detail;
    if (!m_rewards) return;
    Tessarine::NetPacket_AchievementProgress progress(r::c_AchievementProgress);
    for (const auto& a : m_rewards->achievements) {
        Tessarine::AchievementProgressNetDefine& p = progress.progress[a.first];
        p.achievementType = a.first;
        p.secondValue = a.second.flag;
        p.progressValue = a.second.value;
        p.giftFlags = a.second.gifts;
    }
    d::PushFrame(out, d::SessionFrameOf(progress));
    if (m_rewards->levelGifts != 0) r::PushMask(out, m_rewards->levelGifts);
}

void DevSession::CountAchievement(int32_t type, uint32_t amount, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace r = devsessionrewards_detail;
    if (!m_rewards || amount == 0 || !m_rewardTables.FindAchievement(type)) return;
    AchievementEntry& entry = m_rewards->achievements[type];
    Tessarine::NetPacket_AchievementUpdate update(r::c_AchievementUpdate);
    update.oldState.achievementType = type;
    update.oldState.secondValue = entry.flag;
    update.oldState.progressValue = entry.value;
    entry.value = static_cast<int32_t>(r::Clamp31(uint64_t(std::max(entry.value, 0)) + amount));
    update.newState = update.oldState;
    update.newState.progressValue = entry.value;
    d::PushFrame(out, d::SessionFrameOf(update));
}

bool DevSession::BagTakesAll(const RewardItems& items) {
    // Tried on the real bag, then put back: the room of one item depends on
    // what the ones before it took.
    const std::vector<WorldGoods> saved = m_heroUnit.wallets[1];
    std::vector<DevOutput> scratch;
    bool fits = true;
    for (const auto& item : items) {
        if (!BagRoomFor(item.first, item.second)) {
            fits = false;
            break;
        }
        PutInBag(item.first, item.second, &scratch);
    }
    m_heroUnit.wallets[1] = saved;
    return fits;
}

void DevSession::GiveAll(const RewardItems& items, std::vector<DevOutput>* out, bool announce) {
    for (const auto& item : items) PutInBag(item.first, item.second, out, announce);
}

void DevSession::GiveShown(const RewardItems& items, std::vector<DevOutput>* out) {
    GiveAll(items, out, false);
    devsession_detail::PushItemsShown(out, items);
}

// Checked in this order: the type names one achievement, the step is one of
// its steps, it was not paid, the progress reaches it; then the bag's room.
void DevSession::OnAchievementGift(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace r = devsessionrewards_detail;
    Tessarine::NetPacket_AchievementAwardGift ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("an achievement award", out) || !m_rewards) return;
    Tessarine::NetPacket_AchievementAwardGift answer(r::c_AchievementGift);
    answer.achievementType = ask.achievementType;
    answer.awardIndex = ask.awardIndex;
    const AchievementRecord* record = m_rewardTables.FindAchievement(ask.achievementType);
    const auto entry = m_rewards->achievements.find(ask.achievementType);
    const uint64_t gifts = entry == m_rewards->achievements.end() ? 0 : entry->second.gifts;
    const int32_t value = entry == m_rewards->achievements.end() ? 0 : entry->second.value;
    const bool inRange = record && ask.awardIndex >= 0 && size_t(ask.awardIndex) < record->steps.size();
    const AchievementStep* step = inRange ? &record->steps[size_t(ask.awardIndex)] : nullptr;
    answer.result = !record                                                    ? r::c_GiftNoType
                    : !step                                                    ? r::c_GiftInvalid
                    : (gifts >> ask.awardIndex) & 1u                           ? r::c_GiftTaken
                    : value < 0 || uint32_t(value) < step->num                 ? r::c_GiftNotReached
                                                                               : r::c_GiftDone;
    if (answer.result == r::c_GiftDone && !BagTakesAll(step->items)) {
        Refuse(r::c_AchievementGift, r::c_TextBagFull, out);
        return;
    }
    if (answer.result == r::c_GiftDone) {
        AchievementEntry& kept = m_rewards->achievements[ask.achievementType];
        kept.gifts |= uint64_t(1) << ask.awardIndex;
        if (step->gold) {
            m_gold = r::Clamp31(uint64_t(m_gold) + step->gold);
            SendValue(r::c_Gold, m_gold, out);
        }
        if (step->copper) {
            m_copper = r::Clamp31(uint64_t(m_copper) + step->copper);
            SendValue(r::c_Copper, m_copper, out);
        }
        GiveShown(step->items, out);
        PushNote(out, "achievement type " + std::to_string(ask.achievementType) + " step " +
                          std::to_string(ask.awardIndex) + " paid");
    } else {
        PushNote(out, "achievement type " + std::to_string(ask.achievementType) + " step " +
                          std::to_string(ask.awardIndex) + " refused with " + std::to_string(answer.result));
    }
    const auto now = m_rewards->achievements.find(ask.achievementType);
    answer.giftFlags = now == m_rewards->achievements.end() ? 0 : now->second.gifts;
    d::PushFrame(out, d::SessionFrameOf(answer));
}

// Checked as the client checks it (the index in the table, not taken, the
// gift's record), then the hero's level and the bag's room.
void DevSession::OnLevelGift(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace r = devsessionrewards_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!devsession_detail::ReadPacket(frame, length, &ask) || !NeedsHero("a level gift", out) || !m_rewards) return;
    const std::vector<LevelGift>& gifts = m_rewardTables.levelGifts;
    const uint32_t index = static_cast<uint32_t>(ask.n1);
    // Gifts past the mask's bits could never be marked taken: never given.
    const LevelGift* gift = ask.n1 >= 0 && index < gifts.size() && index < r::c_MaskBits ? &gifts[index] : nullptr;
    const char* refusal = !gift                                            ? r::c_TextNoGift
                          : (m_rewards->levelGifts >> index) & 1u          ? r::c_TextGiftTaken
                          : gift->gives.empty()                            ? r::c_TextNoGift
                          : m_heroLevel < gift->level                      ? r::c_TextLevel
                          : !BagTakesAll(gift->gives)                      ? r::c_TextBagFull
                                                                           : nullptr;
    if (refusal) {
        PushNote(out, "level gift " + std::to_string(ask.n1) + " not given");
        Refuse(r::c_LevelGift, refusal, out);
        return;
    }
    m_rewards->levelGifts |= 1u << index;
    r::PushMask(out, m_rewards->levelGifts);
    GiveAll(gift->gives, out);
    r::PushAwardShow(out, r::c_ShowChest, gift->gives);
    PushNote(out, "level gift " + std::to_string(index) + " given");
}

void DevSession::OnNormalDrawInfo(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace r = devsessionrewards_detail;
    Tessarine::NetPacket_Null ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("the normal draw state", out) || !m_rewards) return;
    Tessarine::NetPacket_LotteryDrawInfo info(r::c_NormalInfo);
    info.freeDraws = m_rewards->normalFree;
    info.coolDown = m_rewards->CoolDownSeconds(NowMs());
    info.drawsLeft = m_rewards->drawsToday;
    d::PushFrame(out, d::SessionFrameOf(info));
    r::PushRecords(out, r::c_NormalRecords, m_rewardLedger->normalRecords);
}

void DevSession::OnLuxuryDrawInfo(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace r = devsessionrewards_detail;
    Tessarine::NetPacket_Null ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("the luxury draw state", out) || !m_rewards) return;
    Tessarine::NetPacket_ShootSunInfo info(r::c_LuxuryInfo);
    info.freeDraws = m_rewards->luxuryFree;
    info.activityTime = m_rewards->LuxurySeconds(NowMs());
    info.drawsMade = m_rewards->points;
    info.awardState = m_rewards->award;
    d::PushFrame(out, d::SessionFrameOf(info));
    r::PushRecords(out, r::c_LuxuryRecords, m_rewardLedger->luxuryRecords);
}

bool DevSession::AffordDraw(unsigned short id, int32_t cost, std::vector<DevOutput>* out) {
    namespace r = devsessionrewards_detail;
    const std::pair<uint32_t, uint32_t> price = r::DrawPrice(cost);
    if (Currency(price.first) >= price.second) return true;
    Refuse(id, price.first == r::c_Copper ? r::c_TextNoCopper : r::c_TextNoGold, out);
    return false;
}

bool DevSession::DrawWins(unsigned short id, const std::vector<WheelRow>& wheel, uint32_t count, RewardItems* wins,
                          std::vector<DevOutput>* out) {
    namespace r = devsessionrewards_detail;
    RewardLedger& ledger = *m_rewardLedger;
    const uint32_t seed = m_rewardTables.drawSeed;
    // Drawn on a copy of the generator: a refused draw leaves the sequence
    // where it was.
    const std::minstd_rand before = ledger.random;
    const bool wasSeeded = ledger.seeded;
    wins->clear();
    for (uint32_t i = 0; i < count; ++i) {
        const auto win = DrawWheel(wheel, [&ledger, seed](uint64_t n) { return ledger.Next(n, seed); });
        if (win.first == 0) break;
        wins->push_back(win);
    }
    const char* refusal = wins->size() < count                ? r::c_TextEmptyWheel
                          : !BagTakesAll(r::Merged(*wins))   ? r::c_TextBagFull
                                                             : nullptr;
    if (refusal) {
        ledger.random = before;
        ledger.seeded = wasSeeded;
        wins->clear();
        Refuse(id, refusal, out);
        return false;
    }
    return true;
}

// Checked as the client checks it (the index's price, the draws a day, a
// free draw or the price), then the wheel's wins and the bag's room; paid
// only when all of them pass.
void DevSession::OnNormalDraw(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace r = devsessionrewards_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a normal draw", out) || !m_rewards) return;
    const std::vector<int32_t>& costs = m_rewardTables.normalCost;
    if (ask.n1 < 0 || size_t(ask.n1) >= costs.size() || ask.n1 > 1) {
        PushNote(out, "normal draw index " + std::to_string(ask.n1) + " has no price");
        Refuse(r::c_NormalDraw, r::c_TextDrawKind, out);
        return;
    }
    RewardState& s = *m_rewards;
    const uint32_t count = ask.n1 == 1 ? r::c_TenDraws : 1;
    if (uint64_t(s.drawsToday) + count > m_rewardTables.DrawsPerDay(m_vipLevel)) {
        Refuse(r::c_NormalDraw, r::c_TextNoDraws, out);
        return;
    }
    const int64_t now = NowMs();
    const bool free = ask.n1 == 0 && s.normalFree > 0 && s.CoolDownSeconds(now) == 0;
    const int32_t cost = costs[size_t(ask.n1)];
    if (!free && !AffordDraw(r::c_NormalDraw, cost, out)) return;
    RewardItems wins;
    if (!DrawWins(r::c_NormalDraw, m_rewardTables.normalWheel, count, &wins, out)) return;
    if (free) {
        s.normalFree -= 1;
        s.coolDownEndMs = now + int64_t(WorldRewards::c_FreeDrawCoolDownSeconds) * 1000;
    } else {
        const std::pair<uint32_t, uint32_t> price = r::DrawPrice(cost);
        PayCurrency(price.first, price.second, out);
    }
    s.drawsToday = r::Clamp31(uint64_t(s.drawsToday) + count);
    GiveAll(r::Merged(wins), out);
    r::PushAwardShow(out, r::c_ShowNormal, wins);
    Tessarine::NetPacket_IntIntInt answer(r::c_NormalDraw);
    answer.n1 = static_cast<int>(r::Clamp31(s.normalFree));
    answer.n2 = static_cast<int>(r::Clamp31(s.drawsToday));
    answer.n3 = static_cast<int>(s.CoolDownSeconds(now));
    d::PushFrame(out, d::SessionFrameOf(answer));
    const std::string name = ChatName();
    for (const auto& win : wins) {
        m_rewardLedger->Record(&m_rewardLedger->normalRecords, name, win.first);
        r::PushRecord(out, r::c_NormalRecord, name, win.first);
    }
    PushNote(out, "normal draw of " + std::to_string(count) + (free ? ", free" : ""));
    CountAchievement(WorldRewards::c_DrawAchievementType, count, out);
    CountDay(c_DrawActiveType, c_DrawDailyIndex, out);
}

// Checked as the client checks it (the index's price), and the event open;
// then the wheel's wins and the bag's room.
void DevSession::OnLuxuryDraw(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace r = devsessionrewards_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a luxury draw", out) || !m_rewards) return;
    const std::vector<int32_t>& costs = m_rewardTables.luxuryCost;
    if (ask.n1 < 0 || size_t(ask.n1) >= costs.size() || ask.n1 > 1) {
        PushNote(out, "luxury draw index " + std::to_string(ask.n1) + " has no price");
        Refuse(r::c_LuxuryDraw, r::c_TextDrawKind, out);
        return;
    }
    RewardState& s = *m_rewards;
    if (s.LuxurySeconds(NowMs()) == 0) {
        Refuse(r::c_LuxuryDraw, r::c_TextClosed, out);
        return;
    }
    const uint32_t count = ask.n1 == 1 ? r::c_TenDraws : 1;
    const bool free = ask.n1 == 0 && s.luxuryFree > 0;
    const int32_t cost = costs[size_t(ask.n1)];
    if (!free && !AffordDraw(r::c_LuxuryDraw, cost, out)) return;
    RewardItems wins;
    if (!DrawWins(r::c_LuxuryDraw, m_rewardTables.luxuryWheel, count, &wins, out)) return;
    if (free) {
        s.luxuryFree -= 1;
    } else {
        const std::pair<uint32_t, uint32_t> price = r::DrawPrice(cost);
        PayCurrency(price.first, price.second, out);
    }
    s.points = r::Clamp31(uint64_t(s.points) + count);
    s.firstDraw = 1;
    GiveAll(r::Merged(wins), out);
    r::PushAwardShow(out, r::c_ShowLuxury, wins);
    Tessarine::NetPacket_IntInt answer(r::c_LuxuryDraw);
    answer.n1 = static_cast<int>(r::Clamp31(s.luxuryFree));
    answer.n2 = static_cast<int>(r::Clamp31(s.points));
    d::PushFrame(out, d::SessionFrameOf(answer));
    const std::string name = ChatName();
    for (const auto& win : wins) {
        m_rewardLedger->Record(&m_rewardLedger->luxuryRecords, name, win.first);
        r::PushRecord(out, r::c_LuxuryRecord, name, win.first);
    }
    PushNote(out, "luxury draw of " + std::to_string(count) + (free ? ", free" : ""));
    CountAchievement(WorldRewards::c_DrawAchievementType, count, out);
    CountDay(c_DrawActiveType, c_DrawDailyIndex, out);
}

// Checked as the client checks it: not taken, a prize of the table whose
// item exists, the points; then the bag's room.
void DevSession::OnRedeem(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace r = devsessionrewards_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a points exchange", out) || !m_rewards) return;
    RewardState& s = *m_rewards;
    const uint32_t id = static_cast<uint32_t>(ask.n1);
    const bool inMask = ask.n1 >= 0 && id < r::c_MaskBits;
    const RedeemRow* row = inMask ? m_rewardTables.FindRedeem(id) : nullptr;
    const RewardItems prize = row && row->item ? RewardItems{{row->item, 1}} : RewardItems();
    const char* refusal = !inMask                       ? r::c_TextNoPrize
                          : (s.redeemed >> id) & 1u     ? r::c_TextRedeemTaken
                          : prize.empty()               ? r::c_TextNoPrize
                          : s.points < row->points      ? r::c_TextNoPoints
                          : !BagTakesAll(prize)         ? r::c_TextBagFull
                                                        : nullptr;
    if (refusal) {
        PushNote(out, "points exchange " + std::to_string(ask.n1) + " refused");
        Refuse(r::c_Redeem, refusal, out);
        return;
    }
    s.points -= row->points;
    s.redeemed |= 1u << id;
    GiveAll(prize, out);
    Tessarine::NetPacket_Int answer(r::c_Redeem);
    answer.n1 = static_cast<int>(s.redeemed);
    d::PushFrame(out, d::SessionFrameOf(answer));
    // The points the exchange took.
    Tessarine::NetPacket_IntInt points(r::c_LuxuryDraw);
    points.n1 = static_cast<int>(r::Clamp31(s.luxuryFree));
    points.n2 = static_cast<int>(r::Clamp31(s.points));
    d::PushFrame(out, d::SessionFrameOf(points));
    PushNote(out, "points exchange " + std::to_string(id) + " for " + std::to_string(row->points) + " points");
}

}  // namespace devserver
