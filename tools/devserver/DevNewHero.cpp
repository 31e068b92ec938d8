// The world a hero an account creates starts in: the sample world stays the
// source of everything shared (tables, towns, shops, other players), while
// what the world's own hero has made (its pets, friends, grades, missions,
// purchases, ...) is left out and the hero itself comes from its
// profession's record.
#include <algorithm>
#include <initializer_list>
#include <string>

#include "base/XmlParse.h"
#include "devserver/DevSessionDetail.h"
#include "devserver/DevWorld.h"
#include "devserver/DevWorldDetail.h"

namespace devserver {

namespace devnewhero_detail {

// A new hero's stamina: full, as the client counts it.
const uint32_t c_NewHeroStamina = 150;
const uint32_t c_BagSlots = 20;
const uint32_t c_MaxBagAdd = 80;

void SetPage(DevWorld* world, const char* name, const std::string& xml) {
    for (WorldSubject& s : world->subjects)
        if (s.name == name) s.xml = xml;
}

// The page's first element with the named attributes set to 0.
void Zeroed(DevWorld* world, const char* name, std::initializer_list<const char*> attributes) {
    for (WorldSubject& s : world->subjects) {
        if (s.name != name) continue;
        for (const char* a : attributes) devsessionsave_detail::SetSnapshotValue(&s.xml, a, "0");
    }
}

std::string Attribute(const std::string& xml, const char* name) {
    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(xml.data(), static_cast<unsigned long>(xml.size()))) return std::string();
    return devworld_detail::Text(doc.FindAttribValue(name));
}

}  // namespace devnewhero_detail

bool MakeNewHeroWorld(const DevWorld& world, uint32_t profession, DevWorld* out) {
    namespace n = devnewhero_detail;
    const auto found = world.professions.find(profession);
    if (found == world.professions.end()) return false;
    const WorldProfession& record = found->second;
    DevWorld start = world;
    start.newHeroWorlds.clear();
    start.newHeroStart = true;

    WorldHero& hero = start.hero;
    const WorldHero& model = world.hero;
    hero = WorldHero();
    hero.profession = profession;
    hero.currency0 = record.money;
    hero.currency1 = record.gold;
    hero.level = record.level;
    hero.stamina = n::c_NewHeroStamina;
    hero.serverNumber = model.serverNumber;
    hero.paymentText = model.paymentText;
    hero.secondText = model.secondText;
    hero.bagSlots = std::min(std::max(record.backpack, n::c_BagSlots), n::c_BagSlots + n::c_MaxBagAdd);
    WorldUnit unit;
    for (uint32_t item : record.goods) {
        if (unit.wallets[1].size() >= hero.bagSlots) break;
        WorldGoods g;
        g.itemId = item;
        g.slot = static_cast<uint32_t>(unit.wallets[1].size());
        g.count = 1;
        unit.wallets[1].push_back(g);
    }
    hero.units.assign(1, unit);
    hero.entry = model.entry;
    hero.entry.command.clear();
    if (!record.scene.empty() && record.scene != model.entry.scene) {
        hero.entry.scene = record.scene;
        hero.entry.packKey.clear();
    }
    hero.entry.x = record.x;
    hero.entry.y = record.y;
    // Every value the session tells in the snapshot is there, at 0 where the
    // hero has nothing yet; the newbie activity is the new hero's too.
    hero.snapshot = "<Hero Stamina=\"" + std::to_string(hero.stamina) + "\" Exp=\"0\" Vitality=\"0\" TotalGold=\"0\" "
                    "Drug=\"0\" Proficiency=\"0\" backpackAdd=\"" + std::to_string(hero.bagSlots - n::c_BagSlots) +
                    "\" Combat=\"0\"";
    const std::string newbie = n::Attribute(model.snapshot, "NewbieEndTime");
    if (!newbie.empty()) hero.snapshot += " NewbieEndTime=\"" + newbie + "\"";
    hero.snapshot += "/>";

    // None of the world hero's progress.
    start.acceptedMissions.clear();
    start.completedMissions.clear();
    start.grades.clear();
    for (int32_t& c : start.daily.counters) c = 0;
    start.daily.awarded.clear();
    start.pets.heroPets.clear();
    start.culture.potential = 0;
    start.arena.history.clear();
    start.arena.petRank = 0;
    for (WorldStoreGoods& g : start.shop.store.goods) g.boughtToday = g.boughtTotal = 0;
    WorldHome& home = start.home;
    home.society.clear();
    for (WorldFarmField& f : home.fields) f = WorldFarmField();
    home.feedCount = 0;
    home.chickenState = 0;
    home.stealTimes = 0;
    home.throneLevel = 0;
    home.goddessHost.clear();
    home.guest.clear();
    home.heroExp = 0;
    home.heroVitality = 0;

    std::string farm;
    for (size_t i = 0; i < home.fields.size(); ++i) farm += "<field State=\"1\" Level=\"1\"/>";
    n::SetPage(&start, "HeroState", "<HeroState></HeroState>");
    n::SetPage(&start, "BattleSchedule", "<BattleSchedule></BattleSchedule>");
    n::SetPage(&start, "Mission", "<Mission/>");
    n::SetPage(&start, "TimePool", "<TimePool bitClient=\"0\"/>");
    n::SetPage(&start, "Skill", start.StartSkillPage(profession, hero.level));
    n::SetPage(&start, "Society", "<Society/>");
    n::SetPage(&start, "Home", "<Home FeedCount=\"0\" ChickenState=\"0\" CemeteryLev=\"0\"><farm>" + farm + "</farm></Home>");
    n::SetPage(&start, "TimePrision", "<TimePrision/>");
    n::SetPage(&start, "GlobalBoss", "<GlobalBoss/>");
    n::SetPage(&start, "CultureGod", "<CultureGod/>");
    n::SetPage(&start, "Achievement", "<Achievement AchievementProgressCount=\"0\"/>");
    n::SetPage(&start, "Activity", "<Activity/>");
    n::SetPage(&start, "Active", "<Active GetGoodsFlg=\"0\"/>");
    if (const WorldSubject* page = world.FindSubject("Famous")) {
        // The free visits of the day stay; nobody is met or recruited.
        FamousPage known, fresh;
        if (known.Read(page->xml)) fresh.visits = known.visits;
        n::SetPage(&start, "Famous", fresh.Xml());
    }
    // The world hero's notices tell its own past (an arena rank, a loss, gear
    // to forge): a new hero finds only the welcome gift and the login notice
    // that every hero gets.
    start.mail.erase(std::remove_if(start.mail.begin(), start.mail.end(),
                                    [](const WorldMail& m) { return m.kind != "SystemGift"; }),
                     start.mail.end());
    start.tips.erase(std::remove_if(start.tips.begin(), start.tips.end(),
                                    [](const WorldTip& t) { return t.kind != "SystemAward"; }),
                     start.tips.end());
    n::Zeroed(&start, "ShootSun", {"Shoots", "Award", "redeemItem", "FirstDrawLottery"});
    n::Zeroed(&start, "RewardSubject", {"AccumulateDay", "flg"});
    *out = std::move(start);
    return true;
}

}  // namespace devserver
