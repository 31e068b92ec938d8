#pragma once
// Shared by the famous-person screen tests: the hero screens' main game layer
// and level-20 lead hero with a skill subject and a famous subject filled
// from a page string, a person table of its own (put back afterwards): three
// persons of the Qing page (6) and two of the Ming page (5), relation
// thresholds 100, 200, 400, 800, 1600; the visit price rows (10, 20, 30
// gold), a VIP table allowing 20 bought visits, the famous functions open,
// and the roster dialog built from the bundle.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "base/XmlParse.h"
#include "subject/CFamousPersonSubject.h"
#include "subject/QMSkillSubject.h"
#include "tables/AttributeContent.h"
#include "tables/FamousAttribute.h"
#include "tables/ForgeTables.h"
#include "tables/GlobalTables.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/FamousWidgets.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/hero/FamousLayer.h"
#include "ui/screens/hero/HeroScreenTestSupport.h"
#include "unit/QMHeroUnit.h"

namespace famous_test_support {

// Person ids of the table below (GUID of n: FamousGuid(n)).
enum : unsigned int {
    kJi = 1,      // 纪晓岚, Qing (6), quality 3, acquainted: state 2, relation 150
    kZeng = 2,    // 曾国藩, Qing, quality 4, acquainted: state 1, relation 40
    kLin = 3,     // 林则徐, Qing, quality 2, not acquainted
    kZheng = 4,   // 郑和, Ming (5), quality 5, not acquainted
    kQi = 5,      // 戚继光, Ming, quality 3, not acquainted
    kNoPerson = 99,
};
constexpr unsigned int kQingPage = 6;
constexpr unsigned int kMingPage = 5;

inline std::string FamousGuidText(unsigned int n) {
    char text[64];
    std::snprintf(text, sizeof text, "FA0000%02X-0000-0000-0000-0000000000%02X", n, n);
    return text;
}
inline _GUID FamousGuid(unsigned int n) { return _String2Guid(FamousGuidText(n).c_str()); }

// A head picture of the bundle per person.
inline std::string HeadOf(unsigned int id) {
    static const char* const kHeads[] = {"libai", "dufu", "zhugeliang", "guanyu", "yuefei"};
    return kHeads[(id - 1) % 5];
}

inline std::string FamousRow(unsigned int id, const char* name, unsigned int quality, unsigned int dynasty,
                             const std::string& more = std::string()) {
    return "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + FamousGuidText(id) + "\" Name=\"" + name +
           "\" Quality=\"" + std::to_string(quality) + "\" nChaoDai=\"" + std::to_string(dynasty) +
           "\" ICONWAYS=\"ui/image/famous/head/" + HeadOf(id) + ".png\" nStateValue0=\"100\" nStateValue1=\"200\" nStateValue2=\"400\" nStateValue3=\"800\" "
           "nStateValue4=\"1600\" " + more + "/>";
}

inline std::string FamousTable() {
    std::string t = "<Table IID=\"11089946004361549420\" NextID=\"100\" ReuseID=\"1\" Version=\"1\">";
    t += FamousRow(kJi, "纪晓岚", 3, kQingPage);
    t += FamousRow(kZeng, "曾国藩", 4, kQingPage);
    t += FamousRow(kLin, "林则徐", 2, kQingPage);
    t += FamousRow(kZheng, "郑和", 5, kMingPage);
    t += FamousRow(kQi, "戚继光", 3, kMingPage);
    return t + "</Table>";
}

// The famous page of a hero: 纪晓岚 and 曾国藩 acquainted, the others left to
// the table pass; 3 of the day's visits made.
inline std::string FamousPage(unsigned int bought = 0) {
    return "<Famous nVisitsNum=\"20\" CurVisitsNum=\"3\" nGoldNum=\"" + std::to_string(bought) +
           "\"><6>"
           "<Famous nID=\"1\" Relation=\"150\" bVisit=\"0\" VisitStartTime=\"0\" m_nGetGoodsFlg=\"0\" m_nState=\"2\" "
           "m_nType=\"0\" m_nID=\"0\"/>"
           "<Famous nID=\"2\" Relation=\"40\" bVisit=\"0\" VisitStartTime=\"0\" m_nGetGoodsFlg=\"0\" m_nState=\"1\" "
           "m_nType=\"0\" m_nID=\"0\"/>"
           "</6></Famous>";
}

// The configuration keys of the famous screens' pictures.
inline std::vector<std::string> FamousPictureKeys() {
    std::vector<std::string> keys;
    const char* const colours[][4] = {{"g", "green", "green", "green"},
                                      {"b", "blue", "blue", "blue"},
                                      {"p", "purple", "purple", "purple"},
                                      {"y", "yellow", "yellow", "yellow"},
                                      {"r", "red", "red", "red"}};
    for (const auto& c : colours) {
        keys.push_back(std::string("famouspic/famouscolor") + c[0] + "/" + c[1]);
        keys.push_back(std::string("famouspic1/famouscolor") + c[0] + "bg/" + c[2] + "headbg");
        keys.push_back(std::string("famouspic2/famous") + c[3] + "bg/" + c[3] + "bg");
    }
    return keys;
}

class FamousFixture : public hero_screen_test_support::HeroScreenFixture {
protected:
    typedef Tessarine::CFamousLayer F;

    void SetUp() override {
        HeroScreenFixture::SetUp();
        if (HasFatalFailure()) return;
        // The pictures as the bundle's configuration names them.
        kdx_singlebyte::XmlParse bundleConfig;
        ASSERT_TRUE(Tessarine::LoadXmlFromFile(bundleConfig, "config/rn_client.xml", true, false));
        for (const std::string& key : FamousPictureKeys())
            app->getConfig().AddAttribEx(key.c_str()) = bundleConfig.FindAttribValueEx(key.c_str());
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        famous.reset(new table_test_support::StoreTableSwap<Tessarine::FamousAttribute>(
            Tessarine::AttributeContent::TableOf<Tessarine::FamousAttribute>(), FamousTable()));
        savedPrices = store.itemForgeMoneys;
        savedVips = store.vipCapabilities;
        store.itemForgeMoneys.assign(3, Tessarine::ItemForgeMoneyAttribute());
        for (int n = 0; n < 3; ++n) store.itemForgeMoneys[static_cast<size_t>(n)].goldPrice = 10 * (n + 1);
        store.vipCapabilities.assign(3, Tessarine::VipCapability());
        for (Tessarine::VipCapability& vip : store.vipCapabilities) vip.famousVisitBuyCount = 20;
        // Roster 17, visits 18, formations 32, assists 33 and the fallback 48 open at level 1.
        for (int function : {17, 18, 32, 33, 48}) setRule(function, 0, 0, 1);
        if (!hero->skillSubject) {
            hero->skillSubject = stl::shared_ptr<Tessarine::QMSkillSubject>::make();
            ASSERT_TRUE(hero->AddSubject(hero->skillSubject));
        }
        ASSERT_NO_FATAL_FAILURE(fillFamous(hero, FamousPage()));
        hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 1000, false, false, false, false);
        takeFrames();
    }
    void TearDown() override {
        // Units point at this fixture's records: they go first.
        for (const stl::shared_ptr<Tessarine::QMHeroUnit>& other : others) other->famousSubject.reset();
        others.clear();
        screen = nullptr;
        HeroScreenFixture::TearDown();
        if (hero) hero->famousSubject.reset();
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        store.itemForgeMoneys = savedPrices;
        store.vipCapabilities = savedVips;
        famous.reset();
    }

    // A famous subject for `of`, loaded from a page as the game page does.
    static void fillFamous(const stl::shared_ptr<Tessarine::QMHeroUnit>& of, const std::string& page) {
        stl::shared_ptr<Tessarine::CFamousPersonSubject> subject =
            stl::shared_ptr<Tessarine::CFamousPersonSubject>::make();
        ASSERT_TRUE(of->AddSubject(subject));
        of->famousSubject = subject;
        kdx_singlebyte::XmlParse doc;
        ASSERT_NE(nullptr, doc.Parse(page.c_str(), static_cast<unsigned long>(page.size()))) << page;
        ASSERT_TRUE(subject->SerializeXml(doc, 1, 0));
        subject->FinishSerializeXml(1, 0);
    }

    // Another player's hero (level 30) with the same page.
    stl::shared_ptr<Tessarine::QMHeroUnit> otherHero() {
        stl::shared_ptr<Tessarine::QMHeroUnit> other = MakeHero(30, "Other");
        fillFamous(other, FamousPage());
        others.push_back(other);
        return other;
    }

    Tessarine::CFamousPersonSubject& famousOf() { return *hero->famousSubject; }
    static const Tessarine::FamousAttribute* person(unsigned int id) {
        return Tessarine::CFamousPersonSubject::getAttriFamousById(id);
    }

    // The roster dialog from the bundle on the main game layer, shown for `of`
    // (the lead hero by default).
    F* open(stl::shared_ptr<Tessarine::QMHeroUnit> of = stl::shared_ptr<Tessarine::QMHeroUnit>()) {
        screen = build<F>(F::kLayoutPath);
        if (!screen) return nullptr;
        screen->SetMaster(of ? of : hero);
        screen->setVisible(true);
        frame(0.0f);
        takeFrames();
        clearToasts();
        return screen;
    }

    static std::string text(cocos2d::CCNode* node) {
        Tessarine::CTTFLabel* label = dynamic_cast<Tessarine::CTTFLabel*>(node);
        return label && label->getString() ? label->getString() : "<none>";
    }
    // A part of card i.
    cocos2d::CCNode* cardPart(unsigned int index, int tag) {
        cocos2d::CCNode* card = screen ? static_cast<cocos2d::CCNode*>(screen->getCard(index)) : nullptr;
        return card ? Tessarine::NodeUtil::getDeepChildByTag(card, tag) : nullptr;
    }
    std::string cardText(unsigned int index, int tag) { return text(cardPart(index, tag)); }
    // The tags (person ids) of the cards, in grid order.
    std::vector<int> cardIds() {
        std::vector<int> ids;
        for (unsigned int i = 0; screen && i < screen->getCardCount(); ++i)
            ids.push_back(tagOf(i));
        return ids;
    }
    int tagOf(unsigned int index) {
        cocos2d::CCNode* card = screen ? static_cast<cocos2d::CCNode*>(screen->getCard(index)) : nullptr;
        return card ? card->getTag() : -1;
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::FamousAttribute>> famous;
    std::vector<Tessarine::ItemForgeMoneyAttribute> savedPrices;
    std::vector<Tessarine::VipCapability> savedVips;
    std::vector<stl::shared_ptr<Tessarine::QMHeroUnit>> others;
    F* screen = nullptr;
};

}  // namespace famous_test_support
