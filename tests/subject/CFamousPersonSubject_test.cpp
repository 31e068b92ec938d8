// The famous persons: the page both ways, recruiting and relation answers,
// the gift, visit and purchase requests with their refusals and bytes, the
// visit log, battle data and the red dots.

#include "subject/CFamousPersonSubject.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SubjectTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/VIUnknown.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "subject/QMMissionSubject.h"
#include "subject/QMSkillSubject.h"
#include "subject/QMSubjectFactory.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/FamousAttribute.h"
#include "tables/ForgeTables.h"
#include "tables/GlobalTables.h"
#include "tables/ItemAttribute.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace cfamouspersonsubject_test {

using capturing_app_support::Bytes;
using capturing_app_support::Cat;
using capturing_app_support::Frame;
using capturing_app_support::ZigZag;
using Tessarine::_AttributeList;
using Tessarine::_Ctor;
using Tessarine::CFamousPersonSubject;
using Tessarine::FamousAttribute;
using Tessarine::FamousGiftItem;
using Tessarine::FamousSkillGoods;
using Tessarine::FormationAttribute;
using Tessarine::ItemAttribute;
using Tessarine::MessageLayer;
using Tessarine::QMFamousUnit;
using Tessarine::QMHeroUnit;
using Tessarine::theAtt;
using Tessarine::VisitEventInfo;

using subject_test_support::CaptureLog;
using subject_test_support::Log;
using subject_test_support::Logged;

// Distinct GUIDs per kind of record.
enum GuidKind : uint32_t { kPerson = 1, kFormation = 2, kItem = 3, kGoods = 4, kSkill = 5, kAnimate = 6 };
// The kind fills the top byte and the id the lower 24 bits, so equal ids of different kinds never
// collide: G(kItem, 900) has Data1 0x03000384. An id of 2^24 or more would spill into the kind.
// Kinds start at 1, so no result equals the null GUID that the fixture uses for "nothing here".
_GUID G(GuidKind kind, uint32_t id) {
    _GUID g = {};
    g.Data1 = (static_cast<uint32_t>(kind) << 24) | id;
    g.Data4[7] = 0x77;
    return g;
}

// Lowest byte first, whatever the host's byte order: 900 becomes 84 03 00 00.
Bytes U32(uint32_t v) {
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}
Bytes Words(const std::vector<uint32_t>& words) {
    Bytes out;
    for (uint32_t w : words) out = Cat(out, U32(w));
    return out;
}
// Five words: person, 10, gift index, 0, gold. The gold is the price in the gift's record, not
// what the hero will pay, so gift 1 carries 7 even when the item is held.
Bytes GiftFrame(uint32_t id, uint32_t index, uint32_t gold) {
    return Frame(CFamousPersonSubject::c_GiftPacket, Words({id, 10, index, 0, gold}));
}
// Famous id, operation, three zero values, the null GUID, a zero value.
Bytes Visit(uint32_t id, uint32_t operation) {
    // The null GUID is 16 bytes and so takes four of the eight zero words: three values, four for
    // the GUID, one value.
    return Frame(CFamousPersonSubject::c_VisitPacket, Words({id, operation, 0, 0, 0, 0, 0, 0, 0, 0}));
}
// The operation log frame that follows a sent request. The tests expect step 0 after a gift, 1
// after starting a visit, 3 after speeding one up and 4 after buying one.
Bytes OperateLog(int step) {
    return Frame(240, Cat(Cat(ZigZag(12), ZigZag(step)), ZigZag(0)));
}

// The store's table of T holds only the records a test adds, then what it
// held before.
template <class T>
class RecordsSwap {
public:
    // The new members are empty, so swapping leaves the store empty and parks its old content
    // here. The loaded flag is read in the initialiser list, before the body overwrites it with 1.
    // The store is held by reference and must outlive this object.
    explicit RecordsSwap(_AttributeList<T>& store) : m_store(store), m_loaded(store.loaded.load()) {
        m_records.swap(store.records);
        m_guids.swap(store.guidMap);
        store.loaded.store(1);
    }
    // After the swaps the test's records sit in this object's members and are released with them,
    // so a pointer returned by Add must not be used once the swap has ended.
    ~RecordsSwap() {
        m_store.records.swap(m_records);
        m_store.guidMap.swap(m_guids);
        m_store.loaded.store(m_loaded);
    }
    // Keeps the records in ascending id order whatever the order of the calls: adding 2 to {1, 3}
    // puts it at index 1. The record goes into both the list and the GUID map, so lookups by
    // either key find the same object. The returned pointer is not an owner; the store's
    // references keep the record alive.
    T* Add(uint32_t id, const _GUID& guid) {
        REF<T> record;
        record.CreateInstance(_Ctor());
        record->ID = id;
        record->Guid = guid;
        size_t at = 0;
        while (at < m_store.records.size() && m_store.records[at]->ID < id) ++at;
        m_store.records.insert(m_store.records.begin() + static_cast<std::ptrdiff_t>(at), record);
        m_store.guidMap.emplace(guid, record);
        return record.get();
    }

private:
    _AttributeList<T>& m_store;
    int32_t m_loaded;
    std::vector<REF<T>> m_records;
    typename _AttributeList<T>::GuidMap m_guids;
};

// Persons (dynasty, quality, life bonus):
//   1 dynasty 2, quality 3, life 100; three gifts, five "skillgoods"
//   2 dynasty 2, quality 1, life 20
//   3 dynasty 2, quality 5, life 3
//   4 dynasty 5, quality 2, life 4000
// Formations: line 10 -> 11 (11 needs person 1 at state 2), line 20 -> 21
// (21 needs person 4 at state 1); life 10000 / 20000 / 300000 / 400000.
class FamousFixture : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        // A fatal failure inside Start would by itself leave only Start; the macro makes SetUp
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(Start("subject_famous"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        // The director makes a scene the running one during its loop. Without this pass
        // getRunningScene would have nothing to return, and TakeBox could not find a message box.
        director->mainLoop();
        // The three swaps must exist before Person, Formation and items->Add are called below,
        // since those go through these pointers.
        persons.reset(new RecordsSwap<FamousAttribute>(theAtt.m_FamousAttribute));
        formations.reset(new RecordsSwap<FormationAttribute>(theAtt.m_FormationAttribute));
        items.reset(new RecordsSwap<ItemAttribute>(theAtt.m_ItemAttribute));
        savedVip = theAtt.vipCapabilities;
        savedMoney = theAtt.itemForgeMoneys;
        savedRules = theAtt.mainBtnOpenRules;
        savedLoaded = theAtt.globalDatabaseLoaded.load();
        theAtt.globalDatabaseLoaded.store(true);
        // A single VIP row: 5 extra visits on top of the 20 free ones, and at most 20 purchases a
        // day. The visit and purchase tests count against these numbers.
        theAtt.vipCapabilities.assign(1, Tessarine::VipCapability());
        theAtt.vipCapabilities[0].famousVisitCount = 5;
        theAtt.vipCapabilities[0].famousVisitBuyCount = 20;
        theAtt.itemForgeMoneys.clear();
        // One price row for each block of five purchases; purchases beyond the third block stay at
        // the last row.
        for (int price : {10, 20, 30}) {
            Tessarine::ItemForgeMoneyAttribute row;
            row.goldPrice = price;
            theAtt.itemForgeMoneys.push_back(row);
        }
        // Every main function open.
        theAtt.mainBtnOpenRules.assign(40, Tessarine::MainBtnOpenRuleAtt());

        FamousAttribute* li = Person(1, 2, 3, 100);
        li->m_nType = 7;
        li->m_nID = 8;
        // Gives 10, 20, 30, 40, 50. The last one is the ceiling that GiftsStopAtTheTopRelation
        // probes with 49, 50 and 51.
        for (unsigned s = 0; s < 5; ++s) li->nStateValue[s] = 10 * (s + 1);
        // One gift of each sort: 0 needs the item and has no gold price, 1 takes the item or 7
        // gold, 2 has no item and costs 9 gold. Index 3 is the first one past the end.
        li->ItemGuids = {Gift(G(kItem, 900), 0), Gift(G(kItem, 900), 7), Gift(_GUID{}, 9)};
        // The entries cover each choice between goods and skill: goods alone, skill alone,
        // neither, both, and goods alone again at index 4, which lies beyond the four flag bits
        // that are reported.
        li->SkillGoods = {Goods(G(kGoods, 1), _GUID{}), Goods(_GUID{}, G(kSkill, 2)), Goods(_GUID{}, _GUID{}),
                          Goods(G(kGoods, 4), G(kSkill, 4)), Goods(G(kGoods, 5), _GUID{})};
        Person(2, 2, 1, 20);
        Person(3, 2, 5, 3);
        Person(4, 5, 2, 4000);
        Formation(10, 10, 11, 10000);
        Formation(11, 10, 0, 20000)->Members = {Member(1, 2)};
        Formation(20, 20, 21, 300000);
        Formation(21, 20, 0, 400000)->Members = {Member(4, 1)};
        ItemAttribute* item = items->Add(900, G(kItem, 900));
        item->Name = "jade";
        item->StackEnable = true;
        item->MaxStackDurable = 99;
        item->Wallet = Tessarine::Wallet_1;

        hero = subject_test_support::MakeHero(30);
        subject = stl::shared_ptr<CFamousPersonSubject>::make();
        // The subject gets its owner here. The hero's famousSubject on the next line is a separate
        // cached pointer, and BuyingAVisit clears that one alone to see what depends on it.
        ASSERT_TRUE(hero->AddSubject(subject));
        hero->famousSubject = subject;
        hero->skillSubject = stl::shared_ptr<Tessarine::QMSkillSubject>::make();
        hero->missionSubject = stl::shared_ptr<Tessarine::QMMissionSubject>::make();
        hero->wallets[Tessarine::Wallet_1]->ResizeSlot(20, Tessarine::WalletSynch_Silent);
        // Building the hero may have marked it dirty, sent frames or logged. All of that is
        // dropped here so that a test sees just its own effects; the battle data test compares the
        // mask with exactly 1.
        hero->dirtyMask = 0;
        App()->setLeadHero(hero);
        TakeFrames();
        Log().clear();
        cocos2d::CCSetLogHandler(CaptureLog);
    }
    void TearDown() override {
        // The handler goes first, so that nothing logged while the fixture is taken down reaches
        // the captured log.
        cocos2d::CCSetLogHandler(nullptr);
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        hero.reset();
        subject.reset();
        theAtt.vipCapabilities = savedVip;
        theAtt.itemForgeMoneys = savedMoney;
        theAtt.mainBtnOpenRules = savedRules;
        theAtt.globalDatabaseLoaded.store(savedLoaded);
        // The tables go back in the reverse order of SetUp, after the hero and the subject have
        // been let go, so the fixture no longer holds a unit built on the test's records when
        // these are released.
        items.reset();
        formations.reset();
        persons.reset();
        Tessarine::TipInfoLayer::purgeData();
        ReleaseApp();
        Stop();
    }

    // Sets just the fields the lists and sums need. Life is the one battle value given, and the
    // lives are chosen so that each total shows which persons and formations went into it.
    FamousAttribute* Person(uint32_t id, uint32_t dynasty, uint32_t quality, long life) {
        FamousAttribute* r = persons->Add(id, G(kPerson, id));
        r->Name = ("person" + std::to_string(id)).c_str();
        r->nChaoDai = dynasty;
        r->Quality = quality;
        r->BD.MaxLife.x = life;
        return r;
    }
    // Every level of a line carries the GUID of the line's first level, the first level included.
    // A next of 0 becomes the null GUID, which marks the top of the line.
    FormationAttribute* Formation(uint32_t id, uint32_t lev1, uint32_t next, long life) {
        FormationAttribute* r = formations->Add(id, G(kFormation, id));
        r->FormationLev1 = G(kFormation, lev1);
        r->nextFormation = next ? G(kFormation, next) : _GUID{};
        r->BD.MaxLife.x = life;
        return r;
    }
    // A null item means the gift is bought with gold alone, and a gold of 0 means there is no gold
    // price to fall back on.
    static FamousGiftItem Gift(const _GUID& item, uint32_t gold) {
        FamousGiftItem e;
        e.GuidItem = item;
        e.Relation = 5;
        e.Gold = gold;
        return e;
    }
    static FamousSkillGoods Goods(const _GUID& goods, const _GUID& skill) {
        FamousSkillGoods e;
        e.goodguid = goods;
        e.skillguid = skill;
        return e;
    }
    // The state is the lowest relation state at which this person counts towards the formation.
    static Tessarine::FamousFormationMember Member(uint32_t person, uint32_t state) {
        Tessarine::FamousFormationMember m;
        m.GUID = G(kPerson, person);
        m.state = state;
        return m;
    }

    // Recruits a person through the answer and sets its relation.
    QMFamousUnit* Recruit(uint32_t id, uint32_t state = 1, uint32_t relation = 0) {
        // AddMeetFamousList returns the position in the dynasty list, or -1 on refusal. The check
        // is not fatal, so the unit may still be null and is tested before use. State and relation
        // are written straight into the unit, without the relation answer. The returned pointer
        // belongs to the subject's list.
        EXPECT_GE(subject->AddMeetFamousList(G(kPerson, id), 0, 0), 0) << id;
        QMFamousUnit* unit = subject->getUnitByID(id);
        if (unit) {
            unit->relationState = state;
            unit->relation = relation;
        }
        return unit;
    }
    // Sets the hero's gold to this amount rather than adding to it, so the cases of a table don't
    // build on each other.
    void Gold(int gold) { hero->ChgCurrency(Tessarine::MoneyClassify_Gold, gold, false, false, false, false); }
    // Uses slot 0 of the first wallet throughout: 0 empties it, any other count puts a fresh stack
    // there. Counts should stay within the 99 that the item's record allows.
    void HoldJade(int count) {
        stl::shared_ptr<Tessarine::QMWallet> bag = hero->wallets[Tessarine::Wallet_1];
        if (count == 0) {
            bag->DelSlot(0, Tessarine::WalletSynch_Silent);
            return;
        }
        stl::shared_ptr<Tessarine::QMGoods> goods =
            Tessarine::QMGoods::make(theAtt.m_ItemAttribute.FindAttribute(900));
        goods->stack = count;
        bag->PlaceItem(0, goods, Tessarine::WalletSynch_Silent);
    }
    // The open box's text ("" without one); the box is closed.
    std::string TakeBox() {
        cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
        MessageLayer* box =
            running ? dynamic_cast<MessageLayer*>(running->getChildByTag(MessageLayer::kBoxTag)) : nullptr;
        if (!box) return "";
        cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(box->findPart(MessageLayer::kTagContent));
        // A box without readable text gives "(none)", so it can't be mistaken for no box at all,
        // which gives "".
        const std::string text = label && label->getString() ? label->getString() : "(none)";
        // Closing the box lets the next case of a table start without one; otherwise an old
        // refusal would be read again.
        box->onCloseMessageBox(MessageLayer::kResultSecond);
        return text;
    }
    // A missing unit or a unit without a record shows as 0, an id that no test record has, so a
    // broken entry fails the comparison instead of crashing the test.
    std::vector<uint32_t> Ids(const CFamousPersonSubject::FamousList& list) {
        std::vector<uint32_t> ids;
        for (const stl::shared_ptr<QMFamousUnit>& u : list) ids.push_back(u && u->record ? u->record->ID : 0);
        return ids;
    }

    // Held by pointer so that SetUp decides when the tables are swapped out and TearDown when they
    // come back, rather than the fixture's own construction and destruction.
    std::unique_ptr<RecordsSwap<FamousAttribute>> persons;
    std::unique_ptr<RecordsSwap<FormationAttribute>> formations;
    std::unique_ptr<RecordsSwap<ItemAttribute>> items;
    std::vector<Tessarine::VipCapability> savedVip;
    std::vector<Tessarine::ItemForgeMoneyAttribute> savedMoney;
    std::vector<Tessarine::MainBtnOpenRuleAtt> savedRules;
    bool savedLoaded = false;
    stl::shared_ptr<QMHeroUnit> hero;
    stl::shared_ptr<CFamousPersonSubject> subject;
};

// ---- the page ----

const char* const c_Page =
    "<Famous nVisitsNum=\"18\" CurVisitsNum=\"3\" nGoldNum=\"1\">"
    "<2><Famous nID=\"1\" Relation=\"44\" bVisit=\"1\" VisitStartTime=\"-5\" m_nGetGoodsFlg=\"5\" m_nState=\"3\""
    " m_nType=\"70\" m_nID=\"80\"/>"
    "<Famous nID=\"999\" Relation=\"1\"/></2>"
    "<6><Famous nID=\"4\" Relation=\"2\" m_nState=\"1\"/></6>"
    "<VisitEvent nID=\"1\" nEvent=\"2\" nSuccess=\"3\" nMoney=\"4\" goodstype=\"5\"/>"
    "<FamousNotExchange><2><Famous nID=\"3\" Relation=\"9\" m_nState=\"2\"/><Famous nID=\"998\"/></2>"
    "</FamousNotExchange>"
    "<FamousFormation><formation nFormationID=\"11\"/><formation nFormationID=\"11\"/>"
    "<formation nFormationID=\"77\"/></FamousFormation>"
    "</Famous>";

// Follows the order a page load needs: parse, read with the flag 1 (0 writes), then finish. The
// finishing call is what fills the list of persons not recruited, so tests that skip the page call
// it themselves. A fatal failure in here leaves this helper but not the calling test.
void LoadPage(CFamousPersonSubject& s, const std::string& text) {
    kdx_singlebyte::XmlParse doc;
    ASSERT_NE(doc.Parse(text.c_str(), static_cast<unsigned long>(text.size())), nullptr) << text;
    ASSERT_TRUE(s.SerializeXml(doc, 1, 0));
    s.FinishSerializeXml(1, 1);
}

TEST_F(FamousFixture, PageIsReadIntoPersonsLogAndFormations) {
    // Set before the load, because the page doesn't list person 2. The unit made for that person
    // during the load has to pick the 12 up from the record, which the m_nType check further down
    // confirms.
    theAtt.m_FamousAttribute.FindAttribute(2)->m_nType = 12;
    LoadPage(*subject, c_Page);
    EXPECT_EQ(18u, subject->freeVisits);
    EXPECT_EQ(3u, subject->visitsMade);
    EXPECT_EQ(1u, subject->boughtVisits);

    // Persons join the dynasty of their element; unknown ids are skipped.
    ASSERT_EQ(2u, subject->getRecruited().size());
    EXPECT_EQ(std::vector<uint32_t>({1}), Ids(subject->getRecruited().at(2)));
    EXPECT_EQ(std::vector<uint32_t>({4}), Ids(subject->getRecruited().at(6)));
    const QMFamousUnit& li = *subject->getRecruited().at(2)[0];
    EXPECT_EQ(44u, li.relation);
    EXPECT_TRUE(li.visiting);
    // A negative time must survive the read, so the value can't pass through an unsigned type.
    EXPECT_EQ(-5, li.visitStartTime);
    EXPECT_EQ(5u, li.goodsTakenFlag);
    EXPECT_EQ(3u, li.relationState);
    EXPECT_EQ(70u, li.m_nType);
    EXPECT_EQ(80u, li.m_nID);
    const FamousAttribute* record = CFamousPersonSubject::getAttriFamousById(1);
    EXPECT_EQ(7u, record->m_nType) << "the shared record keeps its own values";
    EXPECT_EQ(8u, record->m_nID);

    ASSERT_EQ(1u, subject->getVisitLog().size());
    EXPECT_EQ(2u, subject->getVisitLog()[0].nEvent);
    EXPECT_EQ(5u, subject->getVisitLog()[0].goodstype);
    // The page's event has no attribute for the GUID, so the field has to come out null.
    EXPECT_EQ(_GUID{}, subject->getVisitLog()[0].goodsguid);

    // The listed person keeps its values; every other table person but the
    // recruited ones joins its record's dynasty, highest quality first.
    // Person 4 is recruited under "6", so its own dynasty 5 lists it too.
    EXPECT_EQ(std::vector<uint32_t>({3, 2}), Ids(subject->getNotRecruited().at(2)));
    EXPECT_EQ(std::vector<uint32_t>({4}), Ids(subject->getNotRecruited().at(5)));
    // Person 3 is listed on the page under FamousNotExchange and keeps its 9 and state 2; person 2
    // is absent there and starts from 0.
    EXPECT_EQ(9u, subject->GetNotFamousUnit(3u)->relation);
    EXPECT_EQ(2u, subject->GetNotFamousUnit(3u)->relationState);
    EXPECT_EQ(0u, subject->GetNotFamousUnit(2u)->relation);
    EXPECT_EQ(12u, subject->GetNotFamousUnit(2u)->m_nType) << "a new unit takes its record's values";

    ASSERT_EQ(1u, subject->getFormations().size()) << "a repeated or unknown id is skipped";
    EXPECT_EQ(11u, subject->getFormations()[0]->ID);
}

TEST_F(FamousFixture, PageWrittenReadsBackTheSame) {
    LoadPage(*subject, c_Page);
    // Recruited after the load with values that differ from the record's zeros. If writing the
    // page dropped them, the copy would fall back to the record and the checks for 66 and 55 would
    // fail. It also takes person 2 out of the other list, a change the written page has to
    // reflect.
    subject->AddMeetFamousList(G(kPerson, 2), 55, 66);
    kdx_singlebyte::XmlNode written(kdx_singlebyte::XString("Famous"));
    ASSERT_TRUE(subject->SerializeXml(written, 0, 0));

    // A second subject on the same hero, given its owner by Initialize and never added to the
    // hero, so the two can be compared side by side.
    CFamousPersonSubject copy;
    ASSERT_TRUE(copy.Initialize(hero.get(), subject->dirtyBit, nullptr));
    ASSERT_TRUE(copy.SerializeXml(written, 1, 0));
    copy.FinishSerializeXml(1, 1);
    EXPECT_EQ(18u, copy.freeVisits);
    EXPECT_EQ(3u, copy.visitsMade);
    EXPECT_EQ(1u, copy.boughtVisits);
    ASSERT_EQ(subject->getRecruited().size(), copy.getRecruited().size());
    // Walking one side's dynasties is enough, since the map sizes were found equal and at() throws
    // on a key the copy lacks.
    for (const auto& entry : subject->getRecruited()) {
        const CFamousPersonSubject::FamousList& mine = entry.second;
        const CFamousPersonSubject::FamousList& theirs = copy.getRecruited().at(entry.first);
        ASSERT_EQ(Ids(mine), Ids(theirs)) << entry.first;
        for (size_t i = 0; i < mine.size(); ++i) {
            EXPECT_EQ(mine[i]->relation, theirs[i]->relation);
            EXPECT_EQ(mine[i]->visiting, theirs[i]->visiting);
            EXPECT_EQ(mine[i]->visitStartTime, theirs[i]->visitStartTime);
            EXPECT_EQ(mine[i]->goodsTakenFlag, theirs[i]->goodsTakenFlag);
            EXPECT_EQ(mine[i]->relationState, theirs[i]->relationState);
            EXPECT_EQ(mine[i]->m_nType, theirs[i]->m_nType);
            EXPECT_EQ(mine[i]->m_nID, theirs[i]->m_nID);
        }
    }
    EXPECT_EQ(66u, copy.getUnitByID(2)->m_nType);
    EXPECT_EQ(55u, copy.getUnitByID(2)->m_nID);
    EXPECT_EQ(0u, CFamousPersonSubject::getAttriFamousById(2)->m_nID) << "the record is untouched";
    EXPECT_EQ(Ids(subject->getNotRecruited().at(2)), Ids(copy.getNotRecruited().at(2)));
    EXPECT_EQ(9u, copy.GetNotFamousUnit(3u)->relation);
    EXPECT_EQ(subject->getFormations(), copy.getFormations());
    ASSERT_EQ(1u, copy.getVisitLog().size());
    EXPECT_EQ(4u, copy.getVisitLog()[0].nMoney);
}

// However many entries a page holds, the newest 19 stay; a reload empties
// what the subject held.
TEST_F(FamousFixture, PageLogIsBoundedAndReloadStartsAfresh) {
    std::string page = "<Famous>";
    // Events 0 to 29 for a log of 19: the first 11 fall out, which leaves 11 at the front and 29
    // at the back.
    for (int i = 0; i < 30; ++i) page += "<VisitEvent nEvent=\"" + std::to_string(i) + "\"/>";
    page += "</Famous>";
    // A recruit and a formation beforehand give the load something to empty; the page itself names
    // neither.
    Recruit(1);
    subject->SynFormation(21);
    LoadPage(*subject, page);
    ASSERT_EQ(CFamousPersonSubject::c_VisitLogMax, subject->getVisitLog().size());
    EXPECT_EQ(11u, subject->getVisitLog().front().nEvent);
    EXPECT_EQ(29u, subject->getVisitLog().back().nEvent);
    EXPECT_TRUE(subject->getRecruited().empty());
    EXPECT_TRUE(subject->getFormations().empty());
    // The element has no attributes, so the value read is 0 and not the 20 a new subject starts
    // with.
    EXPECT_EQ(0u, subject->freeVisits) << "the page sets the day's values";
}

TEST_F(FamousFixture, NextDayResetsTheVisits) {
    // All three start away from their reset values, so a field the reset misses would show. The
    // free visits are set back to 20, not raised by 20.
    subject->freeVisits = 3;
    subject->visitsMade = 9;
    subject->boughtVisits = 4;
    subject->OnNextDayUpdateSubject();
    EXPECT_EQ(20u, subject->freeVisits);
    EXPECT_EQ(0u, subject->visitsMade);
    EXPECT_EQ(0u, subject->boughtVisits);
}

// ---- battle data ----

TEST_F(FamousFixture, BattleDataSumsRecruitsAndFormations) {
    LoadPage(*subject, c_Page);
    // Person 1, person 4 and formation 11 make 24100. Persons 2 and 3 are in the other list and
    // add nothing, and the repeated formation 11 counts once.
    EXPECT_EQ(100 + 4000 + 20000, subject->battleData.MaxLife.x);
    EXPECT_EQ(1u, hero->dirtyMask);

    // Cleared before each step, so every recruit or formation change has to mark the hero again by
    // itself.
    hero->dirtyMask = 0;
    subject->AddMeetFamousList(G(kPerson, 2), 0, 0);
    EXPECT_EQ(100 + 4000 + 20000 + 20, subject->battleData.MaxLife.x);
    EXPECT_EQ(1u, hero->dirtyMask);

    hero->dirtyMask = 0;
    subject->SynFormation(20);
    EXPECT_EQ(100 + 4000 + 20000 + 20 + 300000, subject->battleData.MaxLife.x);
    EXPECT_EQ(1u, hero->dirtyMask);

    // Without an owner nothing is summed.
    CFamousPersonSubject loose;
    // A value no sum of the test records would give, so an untouched 5 proves that the summing was
    // skipped and did not just come to zero.
    loose.battleData.MaxLife.x = 5;
    loose.SynFormation(20);
    EXPECT_EQ(5, loose.battleData.MaxLife.x);
}

TEST_F(FamousFixture, SynFormationReplacesTheLevelOfItsLine) {
    subject->SynFormation(10);
    subject->SynFormation(20);
    subject->SynFormation(11);
    ASSERT_EQ(2u, subject->getFormations().size());
    EXPECT_EQ(11u, subject->getFormations()[0]->ID) << "the line's old level is replaced in place";
    EXPECT_EQ(20u, subject->getFormations()[1]->ID);
    // The replaced level 10 no longer counts: 320000, not 330000.
    EXPECT_EQ(20000 + 300000, subject->battleData.MaxLife.x);
    subject->SynFormation(77);
    EXPECT_EQ(2u, subject->getFormations().size()) << "an unknown id changes nothing";

    // Asked with level 10 although 11 is the level held. The match goes through the line's first
    // level, so the answer is the current level 11.
    EXPECT_TRUE(subject->IsGetFormation(G(kFormation, 10)));
    EXPECT_EQ(11u, subject->GetFormation(G(kFormation, 10))->ID) << "any level names its line";
    EXPECT_FALSE(subject->IsGetFormation(G(kFormation, 77)));
}

// ---- recruiting and relation ----

TEST_F(FamousFixture, RecruitsAreOrderedByQuality) {
    subject->InitVisitList();
    subject->FinishSerializeXml(1, 1);
    struct Case {
        uint32_t id;
        // The position at which the person was inserted, or -1 when refused. With qualities 3, 5
        // and 1, person 3 goes in front of person 1, and person 2 goes behind both, at index 2.
        int result;
        std::vector<uint32_t> dynasty;
    };
    const Case cases[] = {
        {1, 0, {1}},          // a new dynasty list
        {3, 0, {3, 1}},       // better than every recruit: first
        {2, 2, {3, 1, 2}},    // worse than every recruit: last
        {2, -1, {3, 1, 2}},   // already recruited
        {999, -1, {3, 1, 2}},  // no record
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, subject->AddMeetFamousList(G(kPerson, c.id), 0, 0)) << c.id;
        EXPECT_EQ(c.dynasty, Ids(subject->getRecruited().at(2))) << c.id;
    }
    // A fresh recruit starts at relation state 1.
    EXPECT_EQ(1u, subject->getUnitByID(1)->relationState);
    EXPECT_EQ(0u, subject->getNotRecruited().at(2).size()) << "recruits leave the other list";
    EXPECT_EQ(std::vector<uint32_t>({4}), Ids(subject->getNotRecruited().at(5)));

    // The selection follows the person's dynasty.
    EXPECT_NE(nullptr, subject->GetExchangeFamousPerson(G(kPerson, 2)));
    EXPECT_EQ(std::vector<uint32_t>({3, 1, 2}), Ids(subject->getSelectedDynasty()));
    // Person 4 is not recruited, so the answer is false and the selection made for person 2 is
    // dropped, not kept.
    EXPECT_FALSE(subject->IsExchange(G(kPerson, 4)));
    EXPECT_TRUE(subject->getSelectedDynasty().empty());
    subject->InitVisitList();
    EXPECT_EQ(std::vector<uint32_t>({3, 1, 2}), Ids(subject->getVisitList()));
}

TEST_F(FamousFixture, RecruitValuesGoToThePersonNotTheRecord) {
    // With an id of 0 the type 99 is ignored too: both values come from the record, 7 and 8.
    EXPECT_EQ(0, subject->AddMeetFamousList(G(kPerson, 1), 0, 99));
    EXPECT_EQ(7u, subject->getUnitByID(1)->m_nType) << "without an id the record's values";
    EXPECT_EQ(8u, subject->getUnitByID(1)->m_nID);
    // The id comes before the type in the arguments, so 31 goes to m_nID and 32 to m_nType.
    EXPECT_EQ(0, subject->AddMeetFamousList(G(kPerson, 4), 31, 32));
    EXPECT_EQ(32u, subject->getUnitByID(4)->m_nType);
    EXPECT_EQ(31u, subject->getUnitByID(4)->m_nID);
    EXPECT_EQ(0u, CFamousPersonSubject::getAttriFamousById(4)->m_nID);
    EXPECT_EQ(0u, CFamousPersonSubject::getAttriFamousById(4)->m_nType);
}

TEST_F(FamousFixture, RecruitingNeedsHeroAndSkillSubject) {
    // The two refusals have separate causes: here the hero lacks its skill subject, and below the
    // subject has no hero.
    hero->skillSubject.reset();
    EXPECT_EQ(-1, subject->AddMeetFamousList(G(kPerson, 1), 0, 0));
    CFamousPersonSubject loose;
    EXPECT_EQ(-1, loose.AddMeetFamousList(G(kPerson, 1), 0, 0));
    EXPECT_TRUE(subject->getRecruited().empty());
    EXPECT_TRUE(loose.getRecruited().empty());
}

// Bits 0 to 3 that change name their entry's goods, else its skill.
TEST_F(FamousFixture, RelationChangeListsNewlyUnlockedGoods) {
    QMFamousUnit* li = Recruit(1);
    // Going from 0x8 to 0x1F changes bits 0, 1, 2 and 4. Bit 0 names goods 1, bit 1 has no goods
    // and names skill 2, bit 2's entry has neither and adds nothing.
    li->goodsTakenFlag = 0x8;
    subject->SynFamousRelation(1, 33, 2, 0x1F);
    EXPECT_EQ(std::vector<_GUID>({G(kGoods, 1), G(kSkill, 2)}), subject->GetGoodsGuidList())
        << "bit 3 was held already; bit 4 is past the flags";
    EXPECT_EQ(33u, li->relation);
    EXPECT_EQ(2u, li->relationState);
    EXPECT_EQ(0x1Fu, li->goodsTakenFlag);
    // 0x1F to 0x17 changes bit 3 alone. Its entry has both a goods and a skill GUID, and the goods
    // one is named.
    subject->SynFamousRelation(1, 33, 2, 0x17);
    EXPECT_EQ(std::vector<_GUID>({G(kGoods, 4)}), subject->GetGoodsGuidList()) << "a cleared bit counts too";

    // A person not recruited is updated as well; an unknown one changes nothing.
    subject->FinishSerializeXml(1, 1);
    subject->SynFamousRelation(2, 6, 1, 0);
    EXPECT_EQ(6u, subject->GetNotFamousUnit(2u)->relation);
    // Each accepted answer starts the list anew. Person 2's flags stay 0, so goods 4 from the
    // answer before is gone and nothing replaces it.
    EXPECT_TRUE(subject->GetGoodsGuidList().empty());
    // 0x17 to 0x1E sets bit 3 and clears bit 0, hence goods 1 and goods 4. The answer for the
    // unknown person that follows leaves this list as it is.
    subject->SynFamousRelation(1, 33, 2, 0x1E);
    subject->SynFamousRelation(999, 1, 1, 1);
    EXPECT_EQ(std::vector<_GUID>({G(kGoods, 1), G(kGoods, 4)}), subject->GetGoodsGuidList());

    struct Case {
        uint32_t person;
        unsigned index;
        bool got;
    };
    const Case cases[] = {{1, 0, false}, {1, 1, true}, {1, 4, false}, {1, 5, false}, {1, 40, false}, {2, 1, false}};
    // Every bit but 0 and 4 is set. Indexes 0 and 4 fail on their clear bits, while 5 and 40 fail
    // because person 1 has just five entries, even though bit 5 is set.
    li->goodsTakenFlag = 0xFFFFFFEEu;
    for (const Case& c : cases)
        EXPECT_EQ(c.got, subject->IsGetGoods(G(kPerson, c.person), c.index)) << c.person << "/" << c.index;
}

// ---- gifts ----

TEST_F(FamousFixture, GiftsAreTestedThenSent) {
    Recruit(1, 2, 15);
    struct Case {
        const char* what;
        unsigned index;
        int jade;
        int gold;
        bool sent;
        const char* toast;
        const char* box;
    };
    // Holding the item is enough. Without it the gold price decides: no price gives a toast, too
    // little gold gives a box. The last two rows hold jade on purpose, as gift 2 names no item and
    // the jade must not stand in for its 9 gold.
    const Case cases[] = {
        {"item held", 0, 1, 0, true, "", ""},
        {"item not held, no gold price", 0, 0, 1000, false, "你背包的物品不足", ""},
        {"item not held, gold", 1, 0, 7, true, "", ""},
        {"item not held, a gold short", 1, 0, 6, false, "", "元宝不足"},
        {"item held, no gold needed", 1, 3, 0, true, "", ""},
        {"gold only", 2, 5, 9, true, "", ""},
        {"gold only, short", 2, 5, 8, false, "", "元宝不足"},
    };
    for (const Case& c : cases) {
        HoldJade(c.jade);
        Gold(c.gold);
        // Give also returns true when the hero lacks the item or the gold. It returns false for a
        // bad index or an unknown person, so whether anything was sent has to be read from the
        // frames.
        EXPECT_TRUE(subject->Give(G(kPerson, 1), c.index)) << c.what;
        const std::vector<Bytes> frames = TakeFrames();
        if (c.sent) {
            const uint32_t gold = CFamousPersonSubject::getAttriFamousById(1)->ItemGuids[c.index].Gold;
            EXPECT_EQ(std::vector<Bytes>({GiftFrame(1, c.index, gold), OperateLog(0)}), frames) << c.what;
        } else {
            EXPECT_TRUE(frames.empty()) << c.what;
        }
        EXPECT_EQ(c.toast, test_support::TakeToast()) << c.what;
        EXPECT_EQ(c.box, TakeBox()) << c.what;
        EXPECT_EQ(c.gold, hero->GetCurrency(Tessarine::MoneyClassify_Gold)) << "nothing is paid here";
    }

    // An index past the gifts or an unknown person is refused at once.
    Gold(1000);
    // With 1000 gold the price can't be the reason for refusal. UINT_MAX is included because a
    // bounds test written as index + 1 would wrap to 0 and let it through.
    for (unsigned index : {3u, 100u, UINT_MAX}) EXPECT_FALSE(subject->Give(G(kPerson, 1), index)) << index;
    EXPECT_FALSE(subject->Give(G(kPerson, 999), 0));
    EXPECT_FALSE(subject->GiveGoods(G(kPerson, 1), 3));
    // A table person not recruited passes the price test and is still refused.
    theAtt.m_FamousAttribute.FindAttribute(2)->ItemGuids = {Gift(_GUID{}, 9)};
    EXPECT_FALSE(subject->GiveGoods(G(kPerson, 2), 0));
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_EQ("", test_support::TakeToast());
}

TEST_F(FamousFixture, GiftsStopAtTheTopRelation) {
    QMFamousUnit* li = Recruit(1);
    // With the item held, gift 0 costs nothing, so the relation is the one thing that can stop it.
    HoldJade(1);
    struct Case {
        // The ceiling applies in state 4 from a relation of 50 upwards. State 3 has no ceiling, so
        // even 5000 passes, and state 5 is refused already at 0.
        uint32_t state;
        uint32_t relation;
        bool sent;
    };
    // "nStateValue4" is 50.
    const Case cases[] = {{4, 50, false}, {4, 51, false}, {4, 49, true}, {3, 50, true}, {3, 5000, true}, {5, 0, false}};
    for (const Case& c : cases) {
        li->relationState = c.state;
        li->relation = c.relation;
        EXPECT_EQ(c.sent, subject->GiveGoods(G(kPerson, 1), 0)) << c.state << "/" << c.relation;
        EXPECT_EQ(c.sent ? 2u : 0u, TakeFrames().size()) << c.state << "/" << c.relation;
        EXPECT_EQ(c.sent ? "" : "你已经拥有最大关系值", test_support::TakeToast()) << c.state << "/" << c.relation;
    }
}

TEST_F(FamousFixture, IsGoldTellsWhichGiftsCostGold) {
    Recruit(1);
    struct Case {
        unsigned index;
        int jade;
        bool gold;
    };
    // Gift 0 never costs gold, gift 1 does while the item is missing, and gift 2 does even with
    // jade in the bag. Indexes past the gifts answer false.
    const Case cases[] = {{0, 0, false}, {0, 1, false}, {1, 0, true}, {1, 1, false},
                          {2, 1, true},  {3, 0, false}, {UINT_MAX, 0, false}};
    for (const Case& c : cases) {
        HoldJade(c.jade);
        EXPECT_EQ(c.gold, subject->IsGold(G(kPerson, 1), c.index)) << c.index << "/" << c.jade;
    }
    EXPECT_FALSE(subject->IsGold(G(kPerson, 999), 2));
    EXPECT_FALSE(CFamousPersonSubject().IsGold(G(kPerson, 1), 2)) << "no hero, no bag";
}

// ---- visits ----

TEST_F(FamousFixture, VisitsNeedLevelFive) {
    Recruit(1);
    struct Case {
        int level;
        bool sent;
        const char* toast;
    };
    const Case cases[] = {{4, false, "级别不够不能寻访"}, {5, true, ""}};
    for (const Case& c : cases) {
        hero->attribute->Level = c.level;
        EXPECT_EQ(c.sent, subject->StartVisit(G(kPerson, 1))) << c.level;
        const std::vector<Bytes> expected =
            c.sent ? std::vector<Bytes>({Visit(1, 19), OperateLog(1)}) : std::vector<Bytes>();
        EXPECT_EQ(expected, TakeFrames()) << c.level;
        EXPECT_EQ(c.toast, test_support::TakeToast()) << c.level;
    }
}

// 20 free, 5 from VIP and 2 bought: the 27th visit is refused while the dot
// already goes after the 25th.
TEST_F(FamousFixture, VisitAllowanceAndItsDot) {
    Recruit(1);
    subject->boughtVisits = 2;
    subject->InitVisitList();
    // The purchased visits are not part of this number, although StartVisit does allow them.
    EXPECT_EQ(25u, subject->GetVisitNum());
    struct Case {
        unsigned made;
        bool allowed;
        bool dot;
    };
    // The dot compares with 25 and the start with 27, so at 25 and 26 a visit may still begin
    // without a dot.
    const Case cases[] = {{0, true, true}, {24, true, true}, {25, true, false}, {26, true, false}, {27, false, false}};
    for (const Case& c : cases) {
        subject->visitsMade = c.made;
        EXPECT_EQ(c.dot, subject->IsShowVisitNotify()) << c.made;
        // Sending the request neither counts the visit nor marks the person as visiting; that
        // happens when the answer arrives. This is why each row can start a visit for the same
        // person.
        EXPECT_EQ(c.allowed, subject->StartVisit(G(kPerson, 1))) << c.made;
        EXPECT_EQ(c.allowed ? "" : "已经到达最大寻访次数", test_support::TakeToast()) << c.made;
        TakeFrames();
    }
    // A visiting person: no second visit, no dot.
    subject->visitsMade = 0;
    subject->getUnitByID(1)->visiting = true;
    EXPECT_FALSE(subject->StartVisit(G(kPerson, 1)));
    EXPECT_FALSE(subject->IsShowVisitNotify());
    EXPECT_FALSE(subject->StartVisit(G(kPerson, 2))) << "not recruited";
    EXPECT_TRUE(TakeFrames().empty());
    // Without VIP rows the free visits alone count, and no visit starts.
    subject->getUnitByID(1)->visiting = false;
    // No rows at all, so the hero's VIP level has nothing to index: the count falls back to the 20
    // free visits and a start is refused.
    theAtt.vipCapabilities.clear();
    EXPECT_EQ(20u, subject->GetVisitNum());
    EXPECT_FALSE(subject->StartVisit(G(kPerson, 1)));
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(FamousFixture, VisitAnswersAndTheBoundedLog) {
    QMFamousUnit* li = Recruit(1);
    // 25 answers for a log of 19 drop entries 0 to 5, so the front holds success 106. The size is
    // checked after each answer, so the log may not outgrow its bound even briefly. The last
    // answer has i = 24 and therefore event 0.
    for (unsigned i = 0; i < 25; ++i) {
        unsigned event = i % 2, success = 100 + i, id = 1, money = 200 + i;
        _GUID goods = G(kGoods, i);
        ASSERT_TRUE(subject->VisitStartSuccess(event, success, id, money, goods, 3));
        ASSERT_LE(subject->getVisitLog().size(), CFamousPersonSubject::c_VisitLogMax);
    }
    EXPECT_EQ(25u, subject->visitsMade);
    EXPECT_TRUE(li->visiting);
    EXPECT_EQ(G(kGoods, 24), li->visitGoods);
    EXPECT_EQ(100u + 24, li->visitValue) << "event 0: the success value";
    ASSERT_EQ(19u, subject->getVisitLog().size());
    EXPECT_EQ(106u, subject->getVisitLog().front().nSuccess) << "the oldest entries went";
    const VisitEventInfo& last = subject->getVisitLog().back();
    EXPECT_EQ(1u, last.nID);
    EXPECT_EQ(224u, last.nMoney);
    EXPECT_EQ(3u, last.goodstype);
    // Success 1 and money 77 differ, so the check shows which of the two a non-zero event stores
    // in visitValue.
    unsigned event = 5, success = 1, id = 1, money = 77;
    _GUID goods = {};
    subject->VisitStartSuccess(event, success, id, money, goods, 0);
    EXPECT_EQ(77u, li->visitValue) << "an event: the money";

    EXPECT_TRUE(subject->EndVisitSuccess(1));
    EXPECT_FALSE(li->visiting);
    // Person 2 was never recruited. Both answers are refused, and the count stays at the 26
    // accepted starts.
    id = 2;
    EXPECT_FALSE(subject->VisitStartSuccess(event, success, id, money, goods, 0));
    EXPECT_FALSE(subject->EndVisitSuccess(2));
    EXPECT_EQ(26u, subject->visitsMade);
}

TEST_F(FamousFixture, EndingAndSpeedingUpVisits) {
    QMFamousUnit* li = Recruit(1);
    // The end request carries person 0, not the person asked for, and no operation log follows. It
    // goes out even though person 1 is not visiting.
    EXPECT_TRUE(subject->EndVisit(G(kPerson, 1)));
    EXPECT_EQ(std::vector<Bytes>({Visit(0, 20)}), TakeFrames());
    EXPECT_TRUE(subject->SynVisitTime());
    EXPECT_EQ(std::vector<Bytes>({Frame(256, {})}), TakeFrames());

    Gold(50);
    EXPECT_FALSE(subject->AddSpeedEndVisit(G(kPerson, 1), 10)) << "not visiting";
    li->visiting = true;
    // One gold more than the 50 held is refused with a box; the exact amount below is accepted.
    EXPECT_FALSE(subject->AddSpeedEndVisit(G(kPerson, 1), 51));
    EXPECT_EQ("元宝不足", TakeBox());
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_TRUE(subject->AddSpeedEndVisit(G(kPerson, 1), 50));
    EXPECT_EQ(std::vector<Bytes>({Visit(1, 22), OperateLog(3)}), TakeFrames());
    // The cost is 2147483649, which turns negative when converted to int. A signed comparison
    // would then find 50 gold plenty, so the amounts have to be compared without that conversion.
    EXPECT_FALSE(subject->AddSpeedEndVisit(G(kPerson, 1), static_cast<unsigned>(INT_MAX) + 2u));
    EXPECT_EQ("元宝不足", TakeBox());
}

// ---- bought visits ----

TEST_F(FamousFixture, VisitPriceRisesEveryFivePurchases) {
    struct Case {
        unsigned bought;
        unsigned price;
    };
    // The row is the number bought divided by 5, held at the last row: 4 gives row 0, 5 gives row
    // 1, and 15 would give row 3 but stays at row 2 and its price of 30.
    const Case cases[] = {{0, 10}, {4, 10}, {5, 20}, {9, 20}, {10, 30}, {14, 30}, {15, 30}, {UINT_MAX, 30}};
    for (const Case& c : cases) {
        subject->boughtVisits = c.bought;
        EXPECT_EQ(c.price, subject->NextVisitPrice()) << c.bought;
    }
    theAtt.itemForgeMoneys.clear();
    EXPECT_EQ(0u, subject->NextVisitPrice());
}

TEST_F(FamousFixture, BuyingAVisit) {
    struct Case {
        const char* what;
        unsigned bought;
        int gold;
        bool sent;
        const char* toast;
        const char* box;
    };
    // The limit of 20 comes from the VIP row. At 20 purchases the toast appears although 1000 gold
    // would cover the price, so no box about gold follows.
    const Case cases[] = {
        {"first", 0, 10, true, "", ""},
        {"the 6th at the second price", 5, 20, true, "", ""},
        {"the 6th, a gold short", 5, 19, false, "", "元宝不足"},
        {"at the VIP limit", 20, 1000, false, "已经到达最大购买次数,请升级VIP进行增加次数", ""},
    };
    for (const Case& c : cases) {
        subject->boughtVisits = c.bought;
        Gold(c.gold);
        EXPECT_EQ(c.sent, subject->AddVsisitNum()) << c.what;
        // A purchase is not tied to a person, so the request carries id 0.
        const std::vector<Bytes> expected =
            c.sent ? std::vector<Bytes>({Visit(0, 24), OperateLog(4)}) : std::vector<Bytes>();
        EXPECT_EQ(expected, TakeFrames()) << c.what;
        EXPECT_EQ(c.toast, test_support::TakeToast()) << c.what;
        EXPECT_EQ(c.box, TakeBox()) << c.what;
    }

    // No price rows: refused with a log, never a row before the first.
    subject->boughtVisits = 0;
    Gold(1000);
    // With the rows gone the next price reads as 0, which any hero could pay. The purchase
    // therefore has to be refused for the missing rows, not for the gold.
    theAtt.itemForgeMoneys.clear();
    EXPECT_FALSE(subject->AddVsisitNum());
    EXPECT_TRUE(Logged("no visit price rows"));
    // A hero without its cached subject grants no purchase.
    hero->famousSubject.reset();
    EXPECT_FALSE(subject->AddVsisitNum());
    EXPECT_EQ("已经到达最大购买次数,请升级VIP进行增加次数", test_support::TakeToast());
    EXPECT_TRUE(TakeFrames().empty());
}

// ---- formation dot ----

TEST_F(FamousFixture, FormationUpgradeDot) {
    struct Case {
        const char* what;
        // The formation ids given to SynFormation, in this order; a line without an entry is
        // judged from its first level.
        std::vector<uint32_t> learned;
        uint32_t person1State;  // 0: not recruited
        uint32_t person4State;
        bool dot;
    };
    const Case cases[] = {
        {"nobody recruited", {}, 0, 0, false},
        {"first level 10's next is complete", {}, 2, 0, true},
        {"person 1 below the needed state", {}, 1, 0, false},
        {"learned 10, its next complete", {10}, 2, 0, true},
        {"learned 11 has no next; line 20 complete", {11}, 0, 1, true},
        {"learned 11, line 20 not complete", {11}, 2, 0, false},
        {"both lines at their top", {11, 21}, 2, 1, false},
    };
    for (const Case& c : cases) {
        // A fresh subject for each row, so recruits and formations from earlier rows don't linger.
        // It borrows the fixture's hero as owner without being added to it.
        CFamousPersonSubject s;
        ASSERT_TRUE(s.Initialize(hero.get(), subject->dirtyBit, nullptr));
        if (c.person1State) {
            s.AddMeetFamousList(G(kPerson, 1), 0, 0);
            s.getUnitByID(1)->relationState = c.person1State;
        }
        if (c.person4State) {
            s.AddMeetFamousList(G(kPerson, 4), 0, 0);
            s.getUnitByID(4)->relationState = c.person4State;
        }
        for (uint32_t id : c.learned) s.SynFormation(id);
        EXPECT_EQ(c.dot, s.IsUpLevFormation()) << c.what;
    }
    // The formation function closed, or no hero: no dot.
    Recruit(1, 2);
    EXPECT_TRUE(subject->IsUpLevFormation());
    EXPECT_TRUE(subject->IsShowFormationNotify());
    EXPECT_TRUE(subject->IsShowNotify());
    // The hero is level 30, so a required level of 31 closes the function and hides a dot that was
    // showing three lines earlier.
    theAtt.mainBtnOpenRules[CFamousPersonSubject::c_FormationFunction].requireLevel = 31;
    EXPECT_FALSE(subject->IsUpLevFormation());
    EXPECT_FALSE(CFamousPersonSubject().IsUpLevFormation());
}

TEST_F(FamousFixture, TheFactoryMakesTheKind) {
    // Filled here and cleared at the end, so the registrations don't carry over into other tests.
    // The cast shows that the name gives this very class and not just some subject.
    Tessarine::QMSubjectFactory::RegisterAllFactory();
    stl::shared_ptr<Tessarine::QMSubject> made = Tessarine::QMSubjectFactory::CreateSubject("Famous");
    EXPECT_NE(nullptr, dynamic_cast<CFamousPersonSubject*>(made.get()));
    Tessarine::QMSubjectFactory::ClearAllFactory();
}

}  // namespace cfamouspersonsubject_test
