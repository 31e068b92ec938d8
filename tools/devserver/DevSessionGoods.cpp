// The session's requests on the hero's goods and buddies, and the details of
// another player the client asks to look at.
#include <algorithm>
#include <cstring>
#include <string>

#include "base/XmlParse.h"
#include "devserver/DevSession.h"
#include "devserver/DevSessionDetail.h"
#include "net/NetFrame.h"
#include "net/NetPacket.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/ScenePackets.h"
#include "net/packets/WalletPackets.h"

namespace devserver {

namespace devsessiongoods_detail {

// OnPlayerOnShow compares the request id with 52, 54, 56 and 307. Requests 52, 54 and 307 are
// answered under their own number and 56 under 42. A request that matches none of these takes the
// last branch and is answered under 53.
const unsigned short c_SynchPlayer = 52;
const unsigned short c_PlayersItems = 53;
const unsigned short c_BuddyOfPlayer = 54;
const unsigned short c_SubjectOfPlayer = 56;
const unsigned short c_EnableSubject = 42;
const unsigned short c_SynchPet = 307;
const uint32_t c_PetListEnd = 0xFFFFFFFFu;
const uint32_t c_OwnerShownPlayer = 1;

// The "Forge" level a goods' own state names; 0 without one.
uint32_t ForgeLevel(const WorldGoods& goods) {
    // Nothing here fails: no xml, xml that does not parse, a missing attribute and text that does
    // not start with a number all give level 0, so such goods sort behind forged ones of the same
    // item.
    if (goods.xml.empty()) return 0;
    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(goods.xml.data(), static_cast<unsigned long>(goods.xml.size()))) return 0;
    const kdx_singlebyte::XString* forge = doc.FindAttrib("Forge");
    return forge ? static_cast<uint32_t>(std::strtoul(forge->c_str(), nullptr, 10)) : 0;
}

// One goods with what the comparison needs. The forge level is read once here, so the sort does
// not parse xml at each comparison; item points into the world's item table, which must stay
// unchanged while the entries live.
struct SortEntry {
    WorldGoods goods;
    const WorldItem* item;  // null: not in the item table
    uint32_t forge;
};

// The order the client's wallet sort gives (the same comparisons, the same
// insertion sort), so both sides agree on every slot afterwards.
bool SortsBefore(const SortEntry& a, const SortEntry& b) {
    // Goods missing from the item table go behind the known ones. Between two unknown ones neither
    // sorts first, so they keep the order of their slots.
    if (!a.item || !b.item) return a.item && !b.item;
    if (a.goods.itemId == b.goods.itemId) {
        // The fuller stack comes first, so the merge afterwards tops up the larger stack from the
        // smaller one.
        if (a.item->stackable) return a.goods.count > b.goods.count;
        return a.forge > b.forge;
    }
    // Two items that both have a slot are ordered by slot, then by higher level, then by higher
    // forge level. If just one of them has a slot, this rule is skipped and the item id can
    // decide.
    if (a.item->slot != 0 && b.item->slot != 0) {
        if (a.item->slot != b.item->slot) return a.item->slot < b.item->slot;
        if (a.item->level != b.item->level) return a.item->level > b.item->level;
        return a.forge > b.forge;
    }
    if (a.item->gem != 0 && b.item->gem != 0) {
        if (a.item->gem != b.item->gem) return a.item->gem < b.item->gem;
        return a.item->level > b.item->level;
    }
    // Mixed kinds fall back to the id, which makes the order circular in some bags. Take A with
    // slot 1 and id 30, B with neither slot nor gem and id 20, C with slot 2 and id 10: A goes
    // before C, C before B, and B before A. The result then depends on the starting order and on
    // the algorithm, so the insertion sort in SortWallet cannot be swapped for std::sort.
    return a.goods.itemId < b.goods.itemId;
}

// Sorts the goods to the front and merges neighbouring stacks of one item.
void SortWallet(const DevWorld& world, std::vector<WorldGoods>* wallet) {
    std::vector<WorldGoods> bySlot = *wallet;
    // The stored vector is in no particular slot order, since TakeOff appends at the end whatever
    // slot it fills. The insertion sort must start from slot order to reach the client's result.
    std::sort(bySlot.begin(), bySlot.end(), [](const WorldGoods& a, const WorldGoods& b) { return a.slot < b.slot; });
    std::vector<SortEntry> entries;
    for (const WorldGoods& g : bySlot) {
        // Empty stacks are dropped here and do not take a slot after the sort.
        if (g.count == 0) continue;
        const auto record = world.items.find(g.itemId);
        entries.push_back(SortEntry{g, record == world.items.end() ? nullptr : &record->second, ForgeLevel(g)});
    }
    for (size_t i = 1; i < entries.size(); ++i) {
        SortEntry moving = entries[i];
        size_t j = i;
        // An entry moves forward only past those it strictly sorts before, so equal goods keep
        // their slot order.
        while (j > 0 && SortsBefore(moving, entries[j - 1])) {
            entries[j] = entries[j - 1];
            --j;
        }
        entries[j] = moving;
    }
    for (size_t p = 0; p + 1 < entries.size(); ++p) {
        SortEntry& g = entries[p];
        // Goods that do not stack, or are not in the item table, get a maximum and a stack of 1
        // and are skipped by the next test. A stackable item whose table maximum is 0 is treated
        // as holding 1.
        const uint64_t max = g.item && g.item->stackable ? std::max<uint32_t>(1, g.item->maxStack) : 1;
        const uint64_t stack = g.item && g.item->stackable ? g.goods.count : 1;
        if (stack >= max) continue;
        SortEntry& h = entries[p + 1];
        if (h.goods.itemId != g.goods.itemId) continue;
        // What fits is moved forward from the next stack. With a maximum of 20, stacks of 15 and
        // 12 move min(5, 12) = 5 and become 20 and 7. A next stack that is emptied is erased.
        const uint64_t moved = std::min<uint64_t>(max - g.goods.count, h.goods.count);
        g.goods.count = static_cast<uint32_t>(g.goods.count + moved);
        h.goods.count = static_cast<uint32_t>(h.goods.count - moved);
        if (h.goods.count == 0) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(p + 1));
    }
    wallet->clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        // Slots are numbered afresh from 0 without gaps, in the sorted order.
        entries[i].goods.slot = static_cast<uint32_t>(i);
        wallet->push_back(entries[i].goods);
    }
}

// Stats of a town player's battle data (life, mana, anger, attacks and
// defences ...) and its panel ratings, grown with its level.
void PlayerStats(uint32_t level, unsigned int (&stats)[Tessarine::NetPacket_SynchPlayer::c_BattleDataStats],
                 unsigned int (&ratings)[Tessarine::NetPacket_SynchPlayer::c_RatingCount]) {
    // The level is capped before the multiplication, which keeps the largest value, 600 + 120 *
    // 1000 = 120600, far inside an unsigned int.
    const uint32_t l = std::min<uint32_t>(level, 1000);
    const unsigned int perLevel[Tessarine::NetPacket_SynchPlayer::c_BattleDataStats] = {120, 30, 0, 14, 9, 12, 8,
                                                                                        1, 1, 0, 0, 3, 3, 3};
    const unsigned int base[Tessarine::NetPacket_SynchPlayer::c_BattleDataStats] = {600, 150, 100, 60, 40, 50, 35,
                                                                                     5, 2, 200, 0, 10, 10, 10};
    // Each stat is its base plus its growth times the level: at level 10 the first is 600 + 120 *
    // 10 = 1800, while the third has no growth and stays 100. The third rating at that level is
    // 100 * 10 + 50 * 2 = 1100.
    for (unsigned int i = 0; i < Tessarine::NetPacket_SynchPlayer::c_BattleDataStats; ++i)
        stats[i] = base[i] + perLevel[i] * l;
    for (unsigned int i = 0; i < Tessarine::NetPacket_SynchPlayer::c_RatingCount; ++i)
        ratings[i] = 100 * l + 50 * i;
}

}  // namespace devsessiongoods_detail

// Tells the client what one slot holds now. It reads the slot from the hero's wallets, so call it
// after the change; for an empty slot hasGoods is not set and no goods are filled in.
void DevSession::PushSlot(unsigned wallet, uint32_t slot, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_WalletSlotChanged p(63);
    p.unitIndex = 0;
    p.walletNumber = static_cast<unsigned char>(wallet);
    p.slot = slot;
    if (const WorldGoods* goods = HeroGoods(wallet, slot)) {
        p.hasGoods = true;
        p.goods.itemId = goods->itemId;
        p.goods.slot = slot;
        p.goods.count = goods->count;
        p.goods.xml = kdx_singlebyte::XString(goods->xml.data(), static_cast<long>(goods->xml.size()));
    }
    d::PushFrame(out, d::SessionFrameOf(p));
}

// The worn item goes to the first free bag slot.
void DevSession::TakeOff(uint32_t slot, std::vector<DevOutput>* out) {
    WorldGoods* worn = HeroGoods(0, slot);
    if (!worn) {
        Refuse(69, "物品不存在", out);
        return;
    }
    // Bag slots are tried from 0 up to m_bagSlots. Reaching that count means the bag is full, and
    // the item stays on with nothing changed.
    uint32_t free = 0;
    while (free < m_bagSlots && HeroGoods(1, free)) ++free;
    if (free >= m_bagSlots) {
        Refuse(69, "背包已满", out);
        return;
    }
    // The goods are copied before the erase, because worn points into the equipment vector and the
    // erase shifts or removes what it points at.
    WorldGoods off = *worn;
    off.slot = free;
    std::vector<WorldGoods>& equipped = m_heroUnit.wallets[0];
    equipped.erase(equipped.begin() + (worn - equipped.data()));
    m_heroUnit.wallets[1].push_back(off);
    // Both wallets are changed before either frame is built, so the first frame shows the
    // equipment slot empty and the second shows the item in the bag.
    PushSlot(0, slot, out);
    PushSlot(1, free, out);
}

void DevSession::OnSortWallet(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a wallet sort", out)) return;
    // Worn equipment keeps its slots: the client sorts no wallet 0 either.
    if (ask.n1 <= 0 || ask.n1 >= static_cast<int>(WorldUnit::c_WalletCount)) {
        Refuse(65, "该背包不能整理", out);
        return;
    }
    // The new order itself is not sent. The reply names just the wallet, and the client works out
    // the same slots, so a change to SortsBefore or to the merging here would leave the two sides
    // disagreeing.
    devsessiongoods_detail::SortWallet(m_world, &m_heroUnit.wallets[ask.n1]);
    Tessarine::NetPacket_Int sorted(65);
    sorted.n1 = ask.n1;
    d::PushFrame(out, d::SessionFrameOf(sorted));
    // The hero packet has no place for the ghost crystals; the magic
    // equipment screen sorts its bag each time it opens, so they come here.
    if (ask.n1 == 5) SendCrystals(out);
}

void DevSession::SendBuddies(std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    for (size_t i = 0; i < m_buddies.size(); ++i) {
        Tessarine::NetPacket_SynchBuddy p(58);
        p.recordId = m_buddies[i].record;
        // Places are counted from 1 in list order, the same numbering OnFireBuddy uses in its
        // reply.
        p.slot = static_cast<unsigned char>(i + 1);
        p.mode = 0;  // loading
        p.level = m_buddies[i].level;
        p.exp = m_buddies[i].exp;
        d::PushFrame(out, d::SessionFrameOf(p));
    }
}

void DevSession::OnFireBuddy(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_Guid ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a buddy dismissal", out)) return;
    // The client names the buddy by guid while the session keeps record numbers, so each record is
    // translated through the world's table. A record without a guid there cannot match.
    size_t index = 0;
    while (index < m_buddies.size()) {
        const auto record = m_world.buddyGuids.find(m_buddies[index].record);
        if (record != m_world.buddyGuids.end() && record->second == ask.guid) break;
        ++index;
    }
    if (index >= m_buddies.size()) {
        Refuse(60, "没有这个伙伴", out);
        return;
    }
    // The later buddies move up one place. Dismissing the second of three sends 2, and the former
    // third is now the second.
    m_buddies.erase(m_buddies.begin() + static_cast<std::ptrdiff_t>(index));
    Tessarine::NetPacket_Int fired(60);
    fired.n1 = static_cast<int>(index + 1);
    d::PushFrame(out, d::SessionFrameOf(fired));
}

// The client checks the VIP level a costume asks for; the devserver only
// refuses a class its profession has no record of.
void DevSession::OnChangeFashion(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a costume change", out)) return;
    const uint32_t kind = static_cast<uint32_t>(ask.n1);
    // Kind 0 passes without a record. A negative number is refused before the converted value is
    // looked up.
    if (ask.n1 < 0 || (kind != 0 && !m_world.fashions.count(std::make_pair(uint32_t(m_profession), kind)))) {
        Refuse(367, "没有这件时装", out);
        return;
    }
    Tessarine::NetPacket_IntInt worn(367);
    worn.n1 = ask.n1;
    worn.n2 = 0;
    d::PushFrame(out, d::SessionFrameOf(worn));
}

void DevSession::OnPlayerOnShow(unsigned short id, const uint8_t* frame, size_t length,
                                std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace g = devsessiongoods_detail;
    if (!NeedsHero("a look at another player", out)) return;
    std::string name;
    int value = 0;
    kdx_singlebyte::XString subject;
    // The three packet forms are read by request id. What they share is the player's name; the
    // second text of request 56 and the number of the items request are kept for the answer.
    if (id == g::c_SynchPlayer || id == g::c_SynchPet) {
        Tessarine::NetPacket_String ask(0);
        if (!d::ReadPacket(frame, length, &ask)) return;
        name.assign(ask.str1.c_str(), static_cast<size_t>(ask.str1.GetLength()));
    } else if (id == g::c_SubjectOfPlayer) {
        Tessarine::NetPacket_StringString ask(0);
        if (!d::ReadPacket(frame, length, &ask)) return;
        name.assign(ask.str1.c_str(), static_cast<size_t>(ask.str1.GetLength()));
        subject = ask.str2;
    } else {
        Tessarine::NetPacket_IntString ask(0);
        if (!d::ReadPacket(frame, length, &ask)) return;
        name.assign(ask.str1.c_str(), static_cast<size_t>(ask.str1.GetLength()));
        value = ask.n1;
    }
    // The name is matched against both the role name and the shown name. The answer to request 52
    // carries both, whichever the client asked with.
    const auto player = std::find_if(m_world.town.units.begin(), m_world.town.units.end(),
                                     [&name](const WorldTownUnit& u) {
                                         // The client's first ask names the player as shown.
                                         return !u.npc && (u.roleName == name || u.showName == name);
                                     });
    if (player == m_world.town.units.end()) {
        PushNote(out, "look at " + d::Printable(kdx_singlebyte::XString(name.c_str())) + ": no such player");
        return;
    }
    const kdx_singlebyte::XString roleName(player->roleName.c_str());
    if (id == g::c_SynchPlayer) {
        Tessarine::NetPacket_SynchPlayer p(g::c_SynchPlayer);
        p.roleName = roleName;
        p.showName = player->showName.c_str();
        p.profession = static_cast<unsigned char>(player->profession);
        p.guildName = player->guildName.c_str();
        p.unitId = player->unitId;
        p.level = player->level;
        p.vipLevel = player->vip;
        p.carriedPetId = player->petId;
        p.fashionKind = player->fashion;
        g::PlayerStats(player->level, p.battleData, p.ratings);
        d::PushFrame(out, d::SessionFrameOf(p));
    } else if (id == g::c_BuddyOfPlayer) {
        // Town players have no buddies: the first answer ends the list.
        Tessarine::NetPacket_SynchBuddyOfPlayer p(g::c_BuddyOfPlayer);
        p.buddyId = 0;
        d::PushFrame(out, d::SessionFrameOf(p));
    } else if (id == g::c_SynchPet) {
        Tessarine::NetPacketSynchPet p(g::c_SynchPet);
        // The list for the shown player ends at once, with no pet before the end mark.
        p.w[0] = g::c_OwnerShownPlayer;
        p.w[1] = g::c_PetListEnd;
        d::PushFrame(out, d::SessionFrameOf(p));
    } else if (id == g::c_SubjectOfPlayer) {
        Tessarine::NetPacket_EnableSubject p(g::c_EnableSubject);
        p.owner = g::c_OwnerShownPlayer;
        // The subject's name goes back as the client sent it, marked as belonging to the shown
        // player and not to the hero.
        p.name = subject;
        d::PushFrame(out, d::SessionFrameOf(p));
    } else {
        // Unit 0 is the player's equipment; it has no buddy units, so the
        // next request ends the items.
        Tessarine::NetPacket_SynchPlayersItems p(g::c_PlayersItems);
        // Unit 0 is answered with the worn goods; another number gets unit -1 and no goods, which
        // ends the client's series of requests.
        p.unit = value == 0 ? 0 : -1;
        if (value == 0) {
            for (const WorldGoods& goods : player->worn) {
                Tessarine::GoodsNetDefine& define = p.goods[p.goodsCount++];
                define.itemId = goods.itemId;
                define.slot = goods.slot;
                define.count = goods.count;
                define.xml = kdx_singlebyte::XString(goods.xml.data(), static_cast<long>(goods.xml.size()));
            }
        }
        d::PushFrame(out, d::SessionFrameOf(p));
    }
}

}  // namespace devserver
