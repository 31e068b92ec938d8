// The famous persons' tables and the "Famous" page a session keeps.
#include "devserver/DevFamous.h"

#include <algorithm>
#include <cstdlib>

#include "base/XmlParse.h"
#include "devserver/DevWorld.h"
#include "devserver/DevWorldDetail.h"

namespace devserver {

namespace devfamous_detail {

namespace w = devworld_detail;
typedef WorldFamous F;
using kdx_singlebyte::XmlNode;

// The class id of the item effector that introduces a famous person.
const char* const c_IntroductionEffector = "0x484F3C495423CA24";
// File row of db/csv/vip.csv (from 0) with the visits a level may buy.
const size_t c_VipBuyRow = 56;
const size_t c_VipVisitRow = 57;
const uint64_t c_U32 = 0xFFFFFFFFull;

bool GuidAttr(const XmlNode& node, const char* name, _GUID* out) {
    std::string text;
    if (!w::TextAttr(node, name, 64, false, &text)) return false;
    *out = text.empty() ? _GUID() : _String2Guid(text.c_str());
    return true;
}

std::string GuidKey(const _GUID& guid) {
    return w::UpperCase(_Guid2StringA(guid).c_str());
}

bool IsNull(const _GUID& guid) {
    return guid == _GUID();
}

// The visit fields of a record; the persons it meets stay GUIDs until every
// record is read.
bool ReadVisitFields(const XmlNode& node, const DevWorld& world, FamousPerson* p, std::vector<_GUID>* meets) {
    static const char* const c_EventKeys[F::c_VisitKinds] = {"nRandEvent0", "nRandEvent1", "nRandEvent2",
                                                             "nRandEvent3"};
    for (uint32_t k = 0; k < F::c_VisitKinds; ++k)
        if (!w::UIntField(node, c_EventKeys[k], F::c_MaxTableValue, false, &p->eventWeights[k])) return false;
    if (!w::UIntField(node, "nRandFamousSuccess", 100, false, &p->successPercent) ||
        !w::UIntField(node, "Relation", F::c_MaxTableValue, false, &p->relation) ||
        !w::UIntField(node, "nVisitAddSpeedGold", F::c_MaxTableValue, false, &p->speedGold) ||
        !w::UIntField(node, "nStartMoney", F::c_MaxTableValue, false, &p->copperMin) ||
        !w::UIntField(node, "nEndMoney", F::c_MaxTableValue, false, &p->copperMax) || p->copperMax < p->copperMin)
        return false;
    long pos = 0;
    while (const XmlNode* entry = node.FindNextNode(pos, "FamousGuidVect")) {
        _GUID guid = {};
        if (meets->size() >= F::c_MaxEntries || !GuidAttr(*entry, "GuidFamous", &guid) || IsNull(guid)) return false;
        meets->push_back(guid);
    }
    pos = 0;
    while (const XmlNode* entry = node.FindNextNode(pos, "goodsvect")) {
        FamousVisitGoods g;
        if (p->goods.size() >= F::c_MaxEntries || !GuidAttr(*entry, "goodguid", &g.guid) || IsNull(g.guid) ||
            !w::UIntField(*entry, "nType", F::c_MaxTableValue, false, &g.type) ||
            !w::UIntField(*entry, "nMin", F::c_MaxTableValue, false, &g.min) ||
            !w::UIntField(*entry, "nMax", F::c_MaxTableValue, false, &g.max) || g.max < g.min)
            return false;
        const auto found = world.itemIds.find(GuidKey(g.guid));
        if (found == world.itemIds.end()) return false;
        g.item = found->second;
        p->goods.push_back(g);
    }
    return true;
}

bool ReadPerson(const XmlNode& node, const DevWorld& world, const std::map<std::string, uint32_t>& skills,
                FamousPerson* p, std::vector<_GUID>* meets) {
    static const char* const c_StateKeys[5] = {"nStateValue0", "nStateValue1", "nStateValue2", "nStateValue3",
                                               "nStateValue4"};
    if (!w::UIntField(node, "ID", c_U32, true, &p->id) || p->id == 0 || !GuidAttr(node, "Guid", &p->guid) ||
        !w::TextAttr(node, "Name", 256, false, &p->name) ||
        !w::UIntField(node, "nChaoDai", F::c_Dynasties - 1, false, &p->dynasty) ||
        !w::UIntField(node, "Quality", c_U32, false, &p->quality) ||
        !w::UIntField(node, "nTime", F::c_MaxTableValue, false, &p->visitSeconds) ||
        !w::UIntField(node, "m_nType", c_U32, false, &p->type) || !w::UIntField(node, "m_nID", c_U32, false, &p->mid))
        return false;
    for (int s = 0; s < 5; ++s)
        if (!w::UIntField(node, c_StateKeys[s], F::c_MaxTableValue, false, &p->stateValue[s])) return false;
    if (!ReadVisitFields(node, world, p, meets)) return false;
    long pos = 0;
    while (const XmlNode* gift = node.FindNextNode(pos, "itemGUID")) {
        FamousGift g;
        _GUID item = {};
        if (p->gifts.size() >= F::c_MaxEntries || !GuidAttr(*gift, "GuidItem", &item) ||
            !w::UIntField(*gift, "Relation", F::c_MaxTableValue, false, &g.relation) ||
            !w::UIntField(*gift, "Gold", F::c_MaxTableValue, false, &g.gold))
            return false;
        if (!IsNull(item)) {
            // A gift of an item the world does not know cannot be given.
            const auto found = world.itemIds.find(GuidKey(item));
            if (found == world.itemIds.end()) return false;
            g.item = found->second;
        }
        p->gifts.push_back(g);
    }
    pos = 0;
    while (const XmlNode* entry = node.FindNextNode(pos, "skillgoods")) {
        FamousSkillEntry e;
        _GUID skill = {};
        if (p->skills.size() >= F::c_MaxEntries || !GuidAttr(*entry, "skillguid", &skill) ||
            !GuidAttr(*entry, "goodguid", &e.goods))
            return false;
        if (!IsNull(skill)) {
            const auto found = skills.find(GuidKey(skill));
            if (found == skills.end()) return false;
            e.skill = found->second;
        }
        p->skills.push_back(e);
    }
    return true;
}

bool LoadPersons(const std::string& path, const DevWorld& world, WorldFamous* out, std::string* error) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    if (!w::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
    if (!present) return true;
    std::map<std::string, uint32_t> skills;
    for (const WorldSkill& s : world.skills) skills.emplace(GuidKey(s.guid), s.id);
    std::vector<std::vector<_GUID>> meets;
    for (const auto& child : doc.m_Nodes) {
        if (!child || !w::NameIs(*child, "item")) continue;
        FamousPerson p;
        meets.emplace_back();
        if (out->persons.size() >= F::c_MaxPersons || !ReadPerson(*child, world, skills, &p, &meets.back()) ||
            out->Find(p.id)) {
            *error = path + ": up to 256 persons with unique ids above 0, nChaoDai 0..6, 31-bit state values, "
                            "up to 16 gifts, skill, goods and meeting entries naming items, skills and persons "
                            "of the world, nRandFamousSuccess 0..100, nMin <= nMax, nStartMoney <= nEndMoney";
            return false;
        }
        out->persons.push_back(std::move(p));
    }
    for (size_t i = 0; i < out->persons.size(); ++i)
        for (const _GUID& guid : meets[i]) {
            const FamousPerson* met = nullptr;
            for (const FamousPerson& p : out->persons)
                if (p.guid == guid) met = &p;
            if (!met) {
                *error = path + ": " + out->persons[i].name + " meets " + GuidKey(guid) + ", a person of no record";
                return false;
            }
            out->persons[i].meets.push_back(met->id);
        }
    return true;
}

// The formation levels; a person it names without a record makes that level
// unreachable, a next level or chain without a record ends the chain there.
bool LoadFormations(const std::string& path, WorldFamous* out, std::string* error) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    if (!w::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
    if (!present) return true;
    for (const auto& child : doc.m_Nodes) {
        if (!child || !w::NameIs(*child, "item")) continue;
        FormationLevel level;
        bool ok = out->formations.size() < F::c_MaxFormations && w::UIntField(*child, "ID", c_U32, true, &level.id) &&
                  level.id != 0 && !out->FindFormation(level.id) && GuidAttr(*child, "Guid", &level.guid) &&
                  GuidAttr(*child, "nextFormation", &level.next) && GuidAttr(*child, "FormationLev1", &level.first);
        long pos = 0;
        while (ok) {
            const XmlNode* member = child->FindNextNode(pos, "FamousFormation");
            if (!member) break;
            _GUID person = {};
            uint32_t state = 0;
            ok = level.members.size() < F::c_MaxEntries && GuidAttr(*member, "GUID", &person) &&
                 w::UIntField(*member, "state", F::c_MaxTableValue, false, &state);
            uint32_t id = 0;
            for (const FamousPerson& p : out->persons)
                if (!IsNull(person) && p.guid == person) id = p.id;
            level.members.emplace_back(id, state);
        }
        if (!ok) {
            *error = path + ": up to 256 levels with unique ids above 0 and up to 16 persons each";
            return false;
        }
        out->formations.push_back(std::move(level));
    }
    return true;
}

// The items whose "Effector" introduces a person ("guidItem" names it).
void LoadIntroductions(const std::string& path, WorldFamous* out) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    std::string ignored;
    if (!w::ParseWorldFile(path, "Table", &doc, &present, &ignored) || !present) return;
    for (const auto& child : doc.m_Nodes) {
        if (!child || !w::NameIs(*child, "item")) continue;
        const XmlNode* effector = child->FindFirstNode("Effector");
        if (!effector || w::UpperCase(w::Text(effector->FindAttribValue("ID"))) !=
                             w::UpperCase(c_IntroductionEffector))
            continue;
        uint32_t item = 0;
        _GUID person = {};
        if (!w::UIntField(*child, "ID", c_U32, true, &item) || !GuidAttr(*effector, "guidItem", &person)) continue;
        for (const FamousPerson& p : out->persons)
            if (!IsNull(person) && p.guid == person) out->introductions[item] = p.id;
    }
}

// After the header, the gold price in column 1; the table ends at the first
// row that does not read.
void LoadPrices(const std::string& path, WorldFamous* out) {
    const std::vector<std::vector<std::string>> rows = w::CsvRows(path, F::c_MaxPriceRows + 1);
    for (size_t r = 1; r < rows.size(); ++r) {
        uint32_t gold = 0;
        if (!w::CsvCell(rows[r], 1, F::c_MaxTableValue, &gold)) break;
        out->visitPrices.push_back(gold);
    }
}

// The VIP table's columns after the first are the levels from 0; a cell
// that does not read is 0.
void LoadVipRows(const std::string& path, WorldFamous* out) {
    const std::vector<std::vector<std::string>> rows = w::CsvRows(path, c_VipVisitRow + 1);
    if (rows.empty() || rows[0].size() < 2) return;
    const size_t levels = std::min(rows[0].size() - 1, F::c_MaxVipLevels);
    const std::pair<size_t, std::vector<uint32_t>*> wanted[] = {{c_VipBuyRow, &out->buyLimits},
                                                                {c_VipVisitRow, &out->extraVisits}};
    for (const auto& w2 : wanted) {
        if (rows.size() <= w2.first) continue;
        const std::vector<std::string>& row = rows[w2.first];
        for (size_t level = 0; level < levels; ++level) {
            uint32_t value = 0;
            if (!w::CsvCell(row, level + 1, F::c_MaxTableValue, &value)) value = 0;
            w2.second->push_back(value);
        }
    }
}

uint32_t ByVip(const std::vector<uint32_t>& list, uint32_t vip) {
    if (list.empty()) return 0;
    return list[std::min<size_t>(vip, list.size() - 1)];
}

bool ReadBool(const XmlNode& node, const char* name, bool* out) {
    std::string text;
    if (!w::TextAttr(node, name, 16, false, &text)) return false;
    if (text.empty()) return true;
    const std::string upper = w::UpperCase(text);
    if (upper == "TRUE" || upper == "1") {
        *out = true;
    } else if (upper == "FALSE" || upper == "0") {
        *out = false;
    } else {
        return false;
    }
    return true;
}

bool ReadMember(const XmlNode& node, bool full, FamousMember* m) {
    if (!w::UIntField(node, "nID", c_U32, true, &m->id) || !w::UIntField(node, "Relation", c_U32, false, &m->relation) ||
        !w::UIntField(node, "m_nState", c_U32, false, &m->state))
        return false;
    if (!full) return true;
    int64_t start = 0;
    if (!ReadBool(node, "bVisit", &m->visiting) ||
        !w::IntAttr(node, "VisitStartTime", INT64_MIN, INT64_MAX, false, &start) ||
        !w::UIntField(node, "m_nGetGoodsFlg", c_U32, false, &m->flags) ||
        !w::UIntField(node, "m_nType", c_U32, false, &m->type) || !w::UIntField(node, "m_nID", c_U32, false, &m->mid))
        return false;
    m->visitStart = start;
    return true;
}

// The dynasty number an element's name gives ("0" .. "6"); false for another name.
bool DynastyOf(const XmlNode& node, uint32_t* dynasty) {
    const std::string name = w::Text(node.m_NameText.name);
    if (name.size() != 1 || name[0] < '0' || name[0] >= '0' + static_cast<int>(F::c_Dynasties)) return false;
    *dynasty = static_cast<uint32_t>(name[0] - '0');
    return true;
}

// The "Famous" children of a dynasty element onto its list; false for a bad
// person or more than the page may hold in all.
bool ReadDynasty(const XmlNode& node, uint32_t dynasty, bool full, size_t* count,
                 std::map<uint32_t, std::vector<FamousMember>>* lists) {
    long pos = 0;
    while (const XmlNode* famous = node.FindNextNode(pos, "Famous")) {
        FamousMember m;
        if (++*count > FamousPage::c_MaxMembers || !ReadMember(*famous, full, &m)) return false;
        (*lists)[dynasty].push_back(m);
    }
    return true;
}

std::string Attr(const char* name, uint64_t value) {
    return std::string(" ") + name + "=\"" + std::to_string(value) + "\"";
}

}  // namespace devfamous_detail

const FamousPerson* WorldFamous::Find(uint32_t id) const {
    for (const FamousPerson& p : persons)
        if (p.id == id) return &p;
    return nullptr;
}

bool WorldFamous::VisitPrice(uint32_t bought, uint32_t* price) const {
    if (visitPrices.empty()) return false;
    *price = visitPrices[std::min<size_t>(bought / c_VisitsPerPurchase, visitPrices.size() - 1)];
    return true;
}

uint32_t WorldFamous::BuyLimit(uint32_t vip) const {
    return devfamous_detail::ByVip(buyLimits, vip);
}

uint32_t WorldFamous::ExtraVisits(uint32_t vip) const {
    return devfamous_detail::ByVip(extraVisits, vip);
}

const FormationLevel* WorldFamous::FindFormation(uint32_t id) const {
    for (const FormationLevel& f : formations)
        if (f.id == id) return &f;
    return nullptr;
}

const FormationLevel* WorldFamous::FindFormation(const _GUID& guid) const {
    if (devfamous_detail::IsNull(guid)) return nullptr;
    for (const FormationLevel& f : formations)
        if (f.guid == guid) return &f;
    return nullptr;
}

FamousVisitDraw DrawVisit(const FamousPerson& visitor, const std::function<uint64_t(uint64_t)>& next) {
    FamousVisitDraw draw;
    uint64_t total = 0;
    for (uint32_t weight : visitor.eventWeights) total += weight;
    if (total == 0) return draw;
    uint64_t r = next(total);
    uint32_t kind = 0;
    while (kind + 1 < WorldFamous::c_VisitKinds && r >= visitor.eventWeights[kind]) r -= visitor.eventWeights[kind++];
    if (kind == 0 && !visitor.meets.empty()) {
        draw.kind = 0;
        draw.person = visitor.meets[next(visitor.meets.size())];
        draw.success = next(100) < visitor.successPercent;
    } else if (kind == 1 && !visitor.goods.empty()) {
        draw.kind = 1;
        draw.goods = &visitor.goods[next(visitor.goods.size())];
        draw.amount = draw.goods->min + static_cast<uint32_t>(next(uint64_t(draw.goods->max) - draw.goods->min + 1));
    } else if (kind == 3) {
        draw.kind = 3;
        const uint64_t span = uint64_t(visitor.copperMax) - visitor.copperMin + 1;
        draw.amount = visitor.copperMin + static_cast<uint32_t>(next(span));
    }
    return draw;
}

bool FamousPage::Read(const std::string& xml) {
    namespace d = devfamous_detail;
    namespace w = devworld_detail;
    *this = FamousPage();
    if (xml.empty()) return true;
    kdx_singlebyte::XmlParse node;
    if (!node.Parse(xml.data(), static_cast<unsigned long>(xml.size())) || !w::NameIs(node, "Famous")) return false;
    if (!w::UIntField(node, "nVisitsNum", d::c_U32, false, &visits) ||
        !w::UIntField(node, "CurVisitsNum", d::c_U32, false, &visitsMade) ||
        !w::UIntField(node, "nGoldNum", d::c_U32, false, &bought))
        return false;
    size_t count = 0;
    for (const auto& child : node.m_Nodes) {
        if (!child) continue;
        const std::string name = w::Text(child->m_NameText.name);
        uint32_t dynasty = 0;
        if (name == "FamousNotExchange") {
            for (const auto& inner : child->m_Nodes)
                if (inner && (!d::DynastyOf(*inner, &dynasty) || !d::ReadDynasty(*inner, dynasty, false, &count, &met)))
                    return false;
        } else if (name == "FamousFormation") {
            long pos = 0;
            while (const kdx_singlebyte::XmlNode* f = child->FindNextNode(pos, "formation")) {
                uint32_t id = 0;
                if (formations.size() >= c_MaxMembers || !w::UIntField(*f, "nFormationID", d::c_U32, true, &id))
                    return false;
                formations.push_back(id);
            }
        } else if (name == "VisitEvent") {
            FamousVisitEvent e;
            if (events.size() >= c_MaxEvents || !w::UIntField(*child, "nID", d::c_U32, false, &e.id) ||
                !w::UIntField(*child, "nEvent", d::c_U32, false, &e.event) ||
                !w::UIntField(*child, "nSuccess", d::c_U32, false, &e.success) ||
                !d::GuidAttr(*child, "goodsguid", &e.goods) ||
                !w::UIntField(*child, "nMoney", d::c_U32, false, &e.money) ||
                !w::UIntField(*child, "goodstype", d::c_U32, false, &e.goodsType))
                return false;
            events.push_back(e);
        } else if (d::DynastyOf(*child, &dynasty)) {
            if (!d::ReadDynasty(*child, dynasty, true, &count, &recruited)) return false;
        } else {
            return false;
        }
    }
    return true;
}

std::string FamousPage::Xml() const {
    namespace d = devfamous_detail;
    std::string xml = "<Famous" + d::Attr("nVisitsNum", visits) + d::Attr("CurVisitsNum", visitsMade) +
                      d::Attr("nGoldNum", bought) + ">";
    for (const auto& dynasty : recruited) {
        const std::string tag = std::to_string(dynasty.first);
        xml += "<" + tag + ">";
        for (const FamousMember& m : dynasty.second)
            xml += "<Famous" + d::Attr("nID", m.id) + d::Attr("Relation", m.relation) + " bVisit=\"" +
                   (m.visiting ? "True" : "False") + "\" VisitStartTime=\"" + std::to_string(m.visitStart) + "\"" +
                   d::Attr("m_nGetGoodsFlg", m.flags) + d::Attr("m_nState", m.state) + d::Attr("m_nType", m.type) +
                   d::Attr("m_nID", m.mid) + "/>";
        xml += "</" + tag + ">";
    }
    for (const FamousVisitEvent& e : events)
        xml += "<VisitEvent" + d::Attr("nID", e.id) + d::Attr("nEvent", e.event) + d::Attr("nSuccess", e.success) +
               " goodsguid=\"" + d::GuidKey(e.goods) + "\"" + d::Attr("nMoney", e.money) +
               d::Attr("goodstype", e.goodsType) + "/>";
    xml += "<FamousNotExchange>";
    for (const auto& dynasty : met) {
        const std::string tag = std::to_string(dynasty.first);
        xml += "<" + tag + ">";
        for (const FamousMember& m : dynasty.second)
            xml += "<Famous" + d::Attr("nID", m.id) + d::Attr("Relation", m.relation) + d::Attr("m_nState", m.state) +
                   "/>";
        xml += "</" + tag + ">";
    }
    xml += "</FamousNotExchange><FamousFormation>";
    for (uint32_t id : formations) xml += "<formation" + d::Attr("nFormationID", id) + "/>";
    xml += "</FamousFormation></Famous>";
    return xml;
}

FamousMember* FamousPage::Recruited(uint32_t id) {
    for (auto& dynasty : recruited)
        for (FamousMember& m : dynasty.second)
            if (m.id == id) return &m;
    return nullptr;
}

const FamousMember* FamousPage::Recruited(uint32_t id) const {
    return const_cast<FamousPage*>(this)->Recruited(id);
}

FamousMember* FamousPage::Recruit(const FamousPerson& person) {
    Unmet(person.id);
    FamousMember m;
    m.id = person.id;
    m.state = 1;
    m.type = person.type;
    m.mid = person.mid;
    std::vector<FamousMember>& list = recruited[person.dynasty];
    list.push_back(m);
    return &list.back();
}

void FamousPage::Log(const FamousVisitEvent& event) {
    events.push_back(event);
    if (events.size() > c_MaxEvents) events.erase(events.begin(), events.end() - c_MaxEvents);
}

uint32_t FamousPage::OwnedFormation(const WorldFamous& tables, const _GUID& first) const {
    for (uint32_t id : formations) {
        const FormationLevel* level = tables.FindFormation(id);
        if (level && level->first == first) return id;
    }
    return 0;
}

void FamousPage::Unmet(uint32_t id) {
    for (auto& dynasty : met) {
        std::vector<FamousMember>& list = dynasty.second;
        list.erase(std::remove_if(list.begin(), list.end(), [id](const FamousMember& m) { return m.id == id; }),
                   list.end());
    }
}

bool LoadWorldFamous(const DevWorld& world, WorldFamous* out, std::string* error) {
    namespace d = devfamous_detail;
    WorldFamous famous;
    if (!d::LoadPersons(world.dir + "../db/famousattribute.xml", world, &famous, error)) return false;
    d::LoadIntroductions(world.dir + "../db/itemattribute.xml", &famous);
    d::LoadPrices(world.dir + "../db/csv/forgepapermoney.csv", &famous);
    d::LoadVipRows(world.dir + "../db/csv/vip.csv", &famous);
    if (!d::LoadFormations(world.dir + "../db/formationattribute.xml", &famous, error)) return false;
    *out = std::move(famous);
    return true;
}

}  // namespace devserver
