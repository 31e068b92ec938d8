// The reward tables and what each hero has of them.
#include "devserver/DevRewards.h"

#include <algorithm>
#include <set>

#include "base/XmlParse.h"
#include "devserver/DevWorld.h"
#include "devserver/DevWorldDetail.h"

namespace devserver {

namespace devrewards_detail {

namespace w = devworld_detail;
typedef WorldRewards R;
using kdx_singlebyte::XmlNode;

// The upper limit for page fields that use the full 32 bits. Fields read from the tables stop at
// c_MaxTableValue instead, which is small enough for a signed 32-bit value.
const uint64_t c_U32 = 0xFFFFFFFFull;
const int64_t c_SecondMs = 1000;

// An item id by its GUID text (braces and case do not matter); 0 when the
// item table does not have it.
uint32_t ItemOf(const DevWorld& world, std::string text) {
    // Normalises the text before the lookup, so the keys of world.itemIds have to be upper case
    // and free of braces. "{ab-1}" is looked up as "AB-1".
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '{' || c == '}' || c == ' '; }),
               text.end());
    const auto found = world.itemIds.find(w::UpperCase(text));
    // 0 doubles as "no such item", so callers test for 0 before they store or pay an item.
    return found == world.itemIds.end() ? 0 : found->second;
}

// The leading space lets calls be chained straight after an element name or another attribute. The
// value is a number and so needs no XML escaping.
std::string Attr(const std::string& name, uint64_t value) {
    return " " + name + "=\"" + std::to_string(value) + "\"";
}

// Separate from Attr because a negative value passed as uint64_t would be written as a huge
// positive number.
std::string SignedAttr(const std::string& name, int64_t value) {
    return " " + name + "=\"" + std::to_string(value) + "\"";
}

// A step's paid goods: "good1".."good<c_MaxItemsPerReward>" with their
// "good<k>Num". Goods the item table lacks are not paid (the client could
// not show them either).
bool ReadStepItems(const XmlNode& node, const DevWorld& world, RewardItems* items) {
    // The goods are numbered from 1. An empty slot is skipped and does not end the list, so good1
    // and good3 are both read when good2 is absent.
    for (size_t k = 1; k <= R::c_MaxItemsPerReward; ++k) {
        const std::string key = "good" + std::to_string(k);
        std::string guid;
        if (!w::TextAttr(node, key.c_str(), 64, false, &guid)) return false;
        if (guid.empty()) continue;
        // The count starts at 1, the amount for a good that names no number. An explicit 0 drops
        // the good below.
        uint32_t count = 1;
        if (!w::UIntField(node, (key + "Num").c_str(), R::c_MaxTableValue, false, &count)) return false;
        const uint32_t item = ItemOf(world, guid);
        if (item != 0 && count > 0) items->emplace_back(item, count);
    }
    return true;
}

bool LoadAchievements(const std::string& path, const DevWorld& world, WorldRewards* out, std::string* error) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    if (!w::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
    // A table that is not there is no failure: the hero simply has no achievements. Only a file
    // that is present and does not read stops the load.
    if (!present) return true;
    for (const auto& child : doc.m_Nodes) {
        if (!child || !w::NameIs(*child, "item")) continue;
        AchievementRecord record;
        uint32_t type = 0;
        // The checks short-circuit, so the first failure skips the step loop and falls through to
        // the error below. The type's lower bound is tested apart because UIntField is only given
        // an upper one.
        bool ok = out->achievements.size() < R::c_MaxAchievements &&
                  w::UIntField(*child, "Id", R::c_MaxTableValue, true, &record.id) &&
                  w::UIntField(*child, "type", 39, true, &type) && type >= 1;
        record.type = static_cast<int32_t>(type);
        // FindNextNode keeps its place in pos, so pos has to start at 0 for each record and live
        // outside the loop.
        long pos = 0;
        while (ok) {
            const XmlNode* node = child->FindNextNode(pos, "node");
            if (!node) break;
            AchievementStep step;
            ok = record.steps.size() < R::c_MaxSteps &&
                 w::UIntField(*node, "Num", R::c_MaxTableValue, false, &step.num) &&
                 w::UIntField(*node, "Gold", R::c_MaxTableValue, false, &step.gold) &&
                 w::UIntField(*node, "Coin", R::c_MaxTableValue, false, &step.copper) &&
                 ReadStepItems(*node, world, &step.items);
            // The step is added even when its read failed. That does no harm, because ok then ends
            // the loop and the whole record is refused.
            record.steps.push_back(std::move(step));
        }
        if (!ok) {
            *error = path + ": up to 256 achievements with an Id, a type 1..39 and up to 64 steps whose Num, Gold, "
                            "Coin and goods counts are 31-bit";
            return false;
        }
        out->achievements.push_back(std::move(record));
    }
    return true;
}

// Column 0 the level, column 1 the gift item's GUID; the table ends at the
// first row that does not read.
void LoadLevelGifts(const std::string& path, const DevWorld& world, WorldRewards* out) {
    // One row more than the gift limit is read because row 0 is the heading, which the loop skips.
    const std::vector<std::vector<std::string>> rows = w::CsvRows(path, R::c_MaxLevelGifts + 1);
    for (size_t r = 1; r < rows.size(); ++r) {
        LevelGift gift;
        if (!w::CsvCell(rows[r], 0, R::c_MaxTableValue, &gift.level) || rows[r].size() < 2) break;
        // A gift the item table lacks keeps its row with item 0. LoadGiftContents then leaves its
        // list of goods empty.
        gift.item = ItemOf(world, rows[r][1]);
        out->levelGifts.push_back(gift);
    }
}

// The drop lists of the gift items: the "item" children of an item's effector.
bool LoadGiftContents(const std::string& path, const DevWorld& world, WorldRewards* out, std::string* error) {
    // Only items named by a level gift are collected, and 0 is kept out. Otherwise each record
    // whose GUID does not resolve would match here and its drops would land under item 0.
    std::set<uint32_t> wanted;
    for (const LevelGift& g : out->levelGifts)
        if (g.item) wanted.insert(g.item);
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    // Without a resolved gift the file is not opened at all, so a broken item table cannot fail a
    // load that has no use for it.
    if (!wanted.empty() && !w::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
    std::map<uint32_t, RewardItems> contents;
    if (present) {
        for (const auto& child : doc.m_Nodes) {
            if (!child || !w::NameIs(*child, "item")) continue;
            std::string guid;
            if (!w::TextAttr(*child, "Guid", 64, false, &guid)) continue;
            const uint32_t item = ItemOf(world, guid);
            const XmlNode* effector = child->FindFirstNode("Effector");
            if (!wanted.count(item) || !effector) continue;
            // The list is fetched by item id, so two records that resolve to the same item add to
            // one list and share its limit of 16.
            RewardItems& list = contents[item];
            long pos = 0;
            while (const XmlNode* entry = effector->FindNextNode(pos, "item")) {
                std::string given;
                uint32_t count = 1;
                // The limit is tested before an entry is added, so an entry after 16 kept ones
                // fails the load. Entries dropped for an unknown item or a zero count do not use
                // up a place.
                if (list.size() >= R::c_MaxItemsPerReward || !w::TextAttr(*entry, "GuidItem", 64, true, &given) ||
                    !w::UIntField(*entry, "ItemCount", R::c_MaxTableValue, false, &count)) {
                    *error = path + ": a level gift's drop list of up to 16 items with 31-bit counts";
                    return false;
                }
                const uint32_t id = ItemOf(world, given);
                if (id && count) list.emplace_back(id, count);
            }
        }
    }
    // A gift with a drop list gives its contents; one without gives itself once. With item 500 and
    // the list 7 x 2 the hero gets two of item 7, and with no list one of item 500. A gift with
    // item 0 finds nothing and gives nothing.
    for (LevelGift& g : out->levelGifts) {
        const auto found = contents.find(g.item);
        if (found != contents.end() && !found->second.empty())
            g.gives = found->second;
        else if (g.item)
            g.gives.emplace_back(g.item, 1);
    }
    return true;
}

// Reads up to eight signed numbers and stops at the first piece that is not one, keeping those
// before it: "100,200;-1" gives 100, 200, -1, and "100,x,300" gives only 100.
std::vector<int32_t> CostList(const std::string& text) {
    std::vector<int32_t> list;
    for (const std::string& item : w::Split(text, ",; \t\r\n")) {
        if (list.size() >= 8) break;
        // ParseU64 reads unsigned numbers, so the sign is taken off first and put back after. The
        // limit applies to the size without the sign, so the negation cannot overflow.
        const bool negative = item[0] == '-';
        uint64_t v = 0;
        if (!w::ParseU64(item.c_str() + (negative ? 1 : 0), R::c_MaxTableValue, &v)) break;
        list.push_back(negative ? -static_cast<int32_t>(v) : static_cast<int32_t>(v));
    }
    return list;
}

void LoadCosts(const std::string& path, WorldRewards* out) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    // The costs are optional: a file that is missing or does not parse leaves both lists empty,
    // and its error text is dropped instead of failing the load.
    std::string ignored;
    if (!w::ParseWorldFile(path, "global", &doc, &present, &ignored) || !present) return;
    out->normalCost = CostList(w::GlobalList(doc, "NormalLotteryDrawCost"));
    out->luxuryCost = CostList(w::GlobalList(doc, "LuxuryLotteryDrawCost"));
}

// The VIP table's columns after the first are the levels from 0; a cell that
// does not read is 0.
void LoadVipDraws(const std::string& path, WorldRewards* out) {
    const std::vector<std::vector<std::string>> rows = w::CsvRows(path, R::c_VipDrawRow + 1);
    // The draw row has to exist, and the heading has to hold at least one level beside its first
    // column. Otherwise vipDraws stays empty and DrawsPerDay answers 0.
    if (rows.size() <= R::c_VipDrawRow || rows[0].size() < 2) return;
    const size_t levels = std::min(rows[0].size() - 1, R::c_MaxVipLevels);
    for (size_t level = 0; level < levels; ++level) {
        // A value is pushed for each level even when its cell does not read, so that the index in
        // vipDraws stays equal to the VIP level.
        uint32_t value = 0;
        if (!w::CsvCell(rows[R::c_VipDrawRow], level + 1, R::c_MaxTableValue, &value)) value = 0;
        out->vipDraws.push_back(value);
    }
}

// Prize sets by GUID text (upper case): their prizes with running bounds.
bool LoadPrizeSets(const std::string& path, const DevWorld& world, std::map<std::string, std::vector<PrizeEntry>>* sets,
                   std::string* error) {
    // DropRate is a running upper bound, not a chance of its own. Bounds 30, 50 and 100 give the
    // first prize the rolls 0..29, the second 30..49 and the third 50..99. When two sets share a
    // GUID, the later one replaces the earlier.
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    if (!w::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
    if (!present) return true;
    for (const auto& child : doc.m_Nodes) {
        if (!child || !w::NameIs(*child, "item")) continue;
        std::string guid;
        if (!w::TextAttr(*child, "Guid", 64, false, &guid) || guid.empty()) continue;
        std::vector<PrizeEntry> prizes;
        long pos = 0;
        while (const XmlNode* entry = child->FindNextNode(pos, "item")) {
            std::string item;
            PrizeEntry prize;
            if (prizes.size() >= R::c_MaxPrizes || !w::TextAttr(*entry, "GuidItem", 64, true, &item) ||
                !w::UIntField(*entry, "ItemCount", R::c_MaxTableValue, false, &prize.count) ||
                !w::UIntField(*entry, "DropRate", R::c_MaxTableValue, false, &prize.bound)) {
                *error = path + ": prize sets of up to 64 items with 31-bit counts and bounds";
                return false;
            }
            // Skipping such entries keeps the stored bounds strictly rising, which DrawWheel
            // relies on when it takes the last bound as the range of its roll. A first prize with
            // bound 0 is still kept, so a set whose bounds are all 0 holds exactly that one prize.
            prize.item = ItemOf(world, item);
            // A prize the item table lacks, or a bound that goes back, is never won.
            if (prize.item == 0 || prize.count == 0 || (!prizes.empty() && prize.bound <= prizes.back().bound))
                continue;
            prizes.push_back(prize);
        }
        (*sets)[w::UpperCase(guid)] = std::move(prizes);
    }
    return true;
}

bool LoadWheel(const std::string& path, const std::map<std::string, std::vector<PrizeEntry>>& sets,
               std::vector<WheelRow>* wheel, std::string* error) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    if (!w::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
    if (!present) return true;
    for (const auto& child : doc.m_Nodes) {
        if (!child || !w::NameIs(*child, "item")) continue;
        // The wheel shows eight cells; rows past them are never drawn.
        if (wheel->size() >= R::c_WheelCells) break;
        WheelRow row;
        std::string set;
        if (!w::UIntField(*child, "ID", R::c_MaxTableValue, true, &row.id) ||
            !w::UIntField(*child, "Droprate", R::c_MaxTableValue, false, &row.weight) ||
            !w::TextAttr(*child, "Item", 64, false, &set)) {
            *error = path + ": wheel rows with an ID, a 31-bit Droprate and a prize set";
            return false;
        }
        // A row whose prize set is unknown stays on the wheel with no prizes. DrawWheel leaves it
        // out of both the total and the pick, so its weight goes to nobody.
        const auto found = sets.find(w::UpperCase(set));
        if (found != sets.end()) row.prizes = found->second;
        wheel->push_back(std::move(row));
    }
    return true;
}

bool LoadRedeem(const std::string& path, const DevWorld& world, WorldRewards* out, std::string* error) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    if (!w::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
    if (!present) return true;
    for (const auto& child : doc.m_Nodes) {
        if (!child || !w::NameIs(*child, "item")) continue;
        RedeemRow row;
        std::string item;
        if (out->redeem.size() >= R::c_MaxRedeemRows ||
            !w::UIntField(*child, "ID", R::c_MaxTableValue, true, &row.id) ||
            !w::UIntField(*child, "Integral", R::c_MaxTableValue, false, &row.points) ||
            !w::TextAttr(*child, "Item", 64, false, &item)) {
            *error = path + ": up to 32 prizes with an ID, 31-bit Integral and an Item";
            return false;
        }
        // A prize the item table lacks keeps its row with item 0, so FindRedeem still finds the ID
        // and its caller has to check the item.
        row.item = ItemOf(world, item);
        out->redeem.push_back(row);
    }
    return true;
}

// The parsed document is itself the root node, so the callers read the page's attributes straight
// from it after the name has been checked.
bool ReadRoot(const std::string& xml, const char* name, kdx_singlebyte::XmlParse* node) {
    return node->Parse(xml.data(), static_cast<unsigned long>(xml.size())) && w::NameIs(*node, name);
}

// An end of 0 means no wait is running. The seconds are widened before the multiplication because
// a 31-bit count times 1000 does not fit 32 bits. 90 seconds from 1000000 end at 1090000.
int64_t EndOf(uint32_t seconds, int64_t nowMs) {
    return seconds == 0 ? 0 : nowMs + int64_t(seconds) * c_SecondMs;
}

uint32_t SecondsUntil(int64_t endMs, int64_t nowMs) {
    if (endMs <= nowMs) return 0;
    // Rounds up, so a wait that still runs does not show as 0: 1 ms left gives 1 second and 1500
    // ms give (1500 + 999) / 1000 = 2. The cap keeps the number within what the page readers
    // accept back.
    const int64_t seconds = (endMs - nowMs + c_SecondMs - 1) / c_SecondMs;
    return static_cast<uint32_t>(std::min<int64_t>(seconds, R::c_MaxTableValue));
}

}  // namespace devrewards_detail

// Walks the whole list even after a match, because a second record of the type turns the answer
// into null. The pointer refers into achievements and is valid only while that list is unchanged.
const AchievementRecord* WorldRewards::FindAchievement(int32_t type) const {
    const AchievementRecord* found = nullptr;
    for (const AchievementRecord& a : achievements) {
        if (a.type != type) continue;
        // A type two records share names no achievement.
        if (found) return nullptr;
        found = &a;
    }
    return found;
}

const RedeemRow* WorldRewards::FindRedeem(uint32_t id) const {
    for (const RedeemRow& r : redeem)
        if (r.id == id) return &r;
    return nullptr;
}

uint32_t WorldRewards::DrawsPerDay(uint32_t vip) const {
    if (vipDraws.empty()) return 0;
    // VIP levels past the table take its last column: with five entries, level 9 reads entry 4.
    // The empty case has to return first, since size() - 1 would wrap around.
    return vipDraws[std::min<size_t>(vip, vipDraws.size() - 1)];
}

bool LoadWorldRewards(const DevWorld& world, WorldRewards* out, std::string* error) {
    namespace d = devrewards_detail;
    // Everything is read into a local object and moved to the caller only at the end, so a failed
    // load leaves *out as it was. The item table has to be loaded before this call, since ItemOf
    // resolves each GUID through it.
    WorldRewards rewards;
    const std::string db = world.dir + "../db/";
    if (!d::LoadAchievements(db + "achievementattribute.xml", world, &rewards, error)) return false;
    // The level gifts have to come before the gift contents, which look up only the items named
    // here.
    d::LoadLevelGifts(db + "csv/level_gift.csv", world, &rewards);
    if (!d::LoadGiftContents(db + "itemattribute.xml", world, &rewards, error)) return false;
    d::LoadCosts(db + "global.xml", &rewards);
    d::LoadVipDraws(db + "csv/vip.csv", &rewards);
    // Both wheels copy their prizes out of these sets, so the sets are read first and can go away
    // when the load is done.
    std::map<std::string, std::vector<PrizeEntry>> sets;
    if (!d::LoadPrizeSets(db + "itemsetattribute.xml", world, &sets, error) ||
        !d::LoadWheel(db + "lotterydrawitemattribute.xml", sets, &rewards.normalWheel, error) ||
        !d::LoadWheel(db + "shootdayitemattribute.xml", sets, &rewards.luxuryWheel, error) ||
        !d::LoadRedeem(db + "redeemitemattribute.xml", world, &rewards, error))
        return false;
    *out = std::move(rewards);
    return true;
}

std::pair<uint32_t, uint32_t> DrawWheel(const std::vector<WheelRow>& wheel,
                                        const std::function<uint64_t(uint64_t)>& next) {
    // First picks a row by weight, then a prize within it by bound. The next function has to
    // return a number from 0 to its argument - 1. The pair (0, 0) means nothing can be won.
    uint64_t total = 0;
    for (const WheelRow& row : wheel)
        if (!row.prizes.empty()) total += row.weight;
    if (total == 0) return std::make_pair(0u, 0u);
    // The pick is walked down row by row. With weights 10, 30 and 60 and no prizes in the second
    // row the total is 70; a pick of 25 passes the first row, becomes 15 and falls in the third.
    // The rows skipped here must be those left out of the total.
    uint64_t pick = next(total);
    const WheelRow* chosen = nullptr;
    for (const WheelRow& row : wheel) {
        if (row.prizes.empty()) continue;
        if (pick < row.weight) {
            chosen = &row;
            break;
        }
        pick -= row.weight;
    }
    // Reached without a row only if next returned a number not below the total.
    if (!chosen) return std::make_pair(0u, 0u);
    // The bounds rise, so the last is the highest and sets the range of the roll. When it is 0 no
    // roll is made and the loop below takes the first prize.
    const uint32_t bound = chosen->prizes.back().bound;
    const uint64_t roll = bound == 0 ? 0 : next(bound);
    for (const PrizeEntry& prize : chosen->prizes)
        if (roll < prize.bound || bound == 0) return std::make_pair(prize.item, prize.count);
    // A fallback for a roll at or past the last bound, which a next function that keeps its range
    // does not produce.
    return std::make_pair(chosen->prizes.back().item, chosen->prizes.back().count);
}

bool RewardState::ReadAchievementPage(const std::string& xml) {
    namespace d = devrewards_detail;
    namespace w = devworld_detail;
    // Clears before reading, so an empty page means no achievements. This differs from the other
    // two pages, where empty text leaves the state alone. A false return leaves the entries read
    // up to that point.
    achievements.clear();
    if (xml.empty()) return true;
    kdx_singlebyte::XmlParse node;
    uint32_t count = 0;
    if (!d::ReadRoot(xml, "Achievement", &node) ||
        !w::UIntField(node, "AchievementProgressCount", WorldRewards::c_MaxAchievements, false, &count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        // Entries are numbered from 0 without gaps, in attributes such as "APC_0_APID". Each index
        // below the count has to have its APID, or the page is refused.
        const std::string at = "APC_" + std::to_string(i) + "_";
        int64_t key = 0, value = 0, flag = 0;
        std::string gifts;
        if (!w::IntAttr(node, (at + "APID").c_str(), INT32_MIN, INT32_MAX, true, &key) ||
            !w::IntAttr(node, (at + "APData_nParameter").c_str(), INT32_MIN, INT32_MAX, false, &value) ||
            !w::IntAttr(node, (at + "APData_bParameter").c_str(), INT32_MIN, INT32_MAX, false, &flag) ||
            !w::TextAttr(node, (at + "APData_strParameter").c_str(), 24, false, &gifts))
            return false;
        // The gifts value uses all 64 bits and travels as text, where the other two values are
        // 32-bit numbers. Up to 20 digits fit the 24-character limit, and empty text stands for 0.
        uint64_t bits = 0;
        if (!gifts.empty() && !w::ParseU64(gifts.c_str(), UINT64_MAX, &bits)) return false;
        // The first entry of a key stays, as the client keeps it.
        AchievementEntry entry;
        entry.value = static_cast<int32_t>(value);
        entry.flag = static_cast<int32_t>(flag);
        entry.gifts = bits;
        achievements.emplace(static_cast<int32_t>(key), entry);
    }
    return true;
}

bool RewardState::ReadLotteryPage(const std::string& xml, int64_t nowMs) {
    namespace d = devrewards_detail;
    namespace w = devworld_detail;
    // An empty page keeps the present values and counts as read. In a page that fails part way,
    // the fields before the failure have already been written, while the cool-down is untouched.
    if (xml.empty()) return true;
    kdx_singlebyte::XmlParse node;
    uint32_t cd = 0;
    if (!d::ReadRoot(xml, "LotteryDraw", &node) || !w::UIntField(node, "Free", d::c_U32, false, &normalFree) ||
        !w::UIntField(node, "Times", d::c_U32, false, &drawsToday) ||
        !w::UIntField(node, "CD", WorldRewards::c_MaxTableValue, false, &cd))
        return false;
    // The page holds the seconds left; the state holds the moment they end. nowMs therefore has to
    // come from the same clock that is later passed to CoolDownSeconds.
    coolDownEndMs = d::EndOf(cd, nowMs);
    return true;
}

bool RewardState::ReadShootSunPage(const std::string& xml, int64_t nowMs) {
    namespace d = devrewards_detail;
    namespace w = devworld_detail;
    if (xml.empty()) return true;
    kdx_singlebyte::XmlParse node;
    uint32_t time = 0;
    // IntAttr writes 64 bits, so the award goes through a wider local. The limits given to it make
    // the cast back lossless, and award changes only after the whole page has read.
    int64_t awardValue = award;
    if (!d::ReadRoot(xml, "ShootSun", &node) || !w::UIntField(node, "Free", d::c_U32, false, &luxuryFree) ||
        !w::UIntField(node, "Shoots", d::c_U32, false, &points) ||
        !w::IntAttr(node, "Award", INT32_MIN, INT32_MAX, false, &awardValue) ||
        !w::UIntField(node, "redeemItem", d::c_U32, false, &redeemed) ||
        !w::UIntField(node, "FirstDrawLottery", d::c_U32, false, &firstDraw) ||
        !w::UIntField(node, "Time", WorldRewards::c_MaxTableValue, false, &time))
        return false;
    award = static_cast<int32_t>(awardValue);
    luxuryEndMs = d::EndOf(time, nowMs);
    return true;
}

std::string RewardState::AchievementPageXml() const {
    namespace d = devrewards_detail;
    std::string xml = "<Achievement" + d::Attr("AchievementProgressCount", achievements.size());
    // The index runs in step with AchievementProgressCount, as ReadAchievementPage expects. The
    // key is written twice, as APID and APData_Type, but only APID is read back, and
    // APData_nSpecialValue is a constant 0.
    uint32_t i = 0;
    for (const auto& a : achievements) {
        const std::string at = "APC_" + std::to_string(i++) + "_";
        xml += d::SignedAttr(at + "APID", a.first) + d::SignedAttr(at + "APData_Type", a.first) +
               d::SignedAttr(at + "APData_nParameter", a.second.value) +
               d::SignedAttr(at + "APData_bParameter", a.second.flag) +
               d::Attr(at + "APData_strParameter", a.second.gifts) + d::Attr(at + "APData_nSpecialValue", 0);
    }
    return xml + "/>";
}

std::string RewardState::LotteryPageXml(int64_t nowMs) const {
    namespace d = devrewards_detail;
    // Writes the seconds left at nowMs, so a saved page pauses the cool-down until it is read
    // again. Rounding up can lengthen it by less than a second each time.
    return "<LotteryDraw" + d::Attr("Free", normalFree) + d::Attr("Times", drawsToday) +
           d::Attr("CD", CoolDownSeconds(nowMs)) + "/>";
}

std::string RewardState::ShootSunPageXml(int64_t nowMs) const {
    namespace d = devrewards_detail;
    // The attribute names have to match those in ReadShootSunPage. Award is the one signed field
    // and needs SignedAttr.
    return "<ShootSun" + d::Attr("Free", luxuryFree) + d::Attr("Shoots", points) + d::SignedAttr("Award", award) +
           d::Attr("redeemItem", redeemed) + d::Attr("FirstDrawLottery", firstDraw) +
           d::Attr("Time", LuxurySeconds(nowMs)) + "/>";
}

uint32_t RewardState::CoolDownSeconds(int64_t nowMs) const {
    return devrewards_detail::SecondsUntil(coolDownEndMs, nowMs);
}

uint32_t RewardState::LuxurySeconds(int64_t nowMs) const {
    return devrewards_detail::SecondsUntil(luxuryEndMs, nowMs);
}

uint64_t RewardLedger::Next(uint64_t n, uint32_t seed) {
    // Only the first call uses its seed; later seeds are ignored and the sequence goes on. The
    // same first seed and the same order of calls give the same draws.
    if (!seeded) {
        random.seed(seed);
        seeded = true;
    }
    // A range of 0 or 1 has a single answer, so no number is drawn. This also keeps the remainder
    // below from dividing by zero.
    if (n <= 1) return 0;
    // Two draws of 31 bits each cover any weight the tables allow.
    const uint64_t high = random() - std::minstd_rand::min();
    // The generator's lowest value is 1, so it is subtracted to start at 0. The halves are drawn
    // in separate statements because the order of two calls within one expression is not fixed,
    // and that would change the result for a seed.
    const uint64_t low = random() - std::minstd_rand::min();
    return ((high << 31) | low) % n;
}

void RewardLedger::Record(std::deque<DrawRecord>* list, const std::string& name, uint32_t item) {
    // The newest record goes to the back and the oldest leave from the front, so the list holds
    // the latest c_MaxRecords draws in order.
    list->push_back(DrawRecord{name, item});
    while (list->size() > c_MaxRecords) list->pop_front();
}

}  // namespace devserver
