// The costume subject: the bonus class the VIP level opens (whatever is
// worn), the wear test and its request, the page, the hero's end of loading,
// the answer 367 and the costume item's use test.

#include "subject/QMFashionSubject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SubjectTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "net/NetDispatch.h"
#include "net/NetPacket.h"
#include "subject/QMSubjectFactory.h"
#include "subject/SubjectPages.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/FashionPacketHandlers.h"
#include "unit/ItemEffectors.h"
#include "unit/QMHeroUnit.h"

namespace qmfashionsubject_test {

using capturing_app_support::Bytes;
using Tessarine::QMFashionSubject;
using Tessarine::QMHeroUnit;
using Tessarine::QMSubjectFactory;

std::vector<std::string>& Log() {
    static std::vector<std::string> lines;
    return lines;
}
void CaptureLog(const char* line) {
    Log().push_back(line ? line : "");
}
bool Logged(const std::string& part) {
    for (const std::string& line : Log())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// Professions 1 and 2 have classes 0-3; profession 3 lacks class 2. Ids 2, 3
// and 4 need VIP 1, 3 and 5. A record's life bonus is 100 x profession +
// 10 x class, so the data tells which record was added.
std::string Table() {
    struct Row {
        int profession;
        int cls;
        int vip;
    } rows[] = {{1, 0, 0}, {1, 1, 1}, {1, 2, 3}, {1, 3, 5}, {2, 0, 0}, {2, 1, 2},
                {2, 2, 2}, {2, 3, 2}, {3, 0, 0}, {3, 1, 0}, {3, 3, 0}};
    std::string text = "<Table>";
    int id = 1;
    for (const Row& r : rows) {
        const std::string n = std::to_string(id);
        text += "<item ID=\"" + n + "\" Guid=\"1F0000" + (id < 10 ? "0" : "") + n +
                "-0000-0000-0000-000000000001\" Profession=\"" + std::to_string(r.profession) +
                "\" FashionClassify=\"" + std::to_string(r.cls) + "\" VipLevel=\"" + std::to_string(r.vip) +
                "\"><BD MaxLife=\"" + std::to_string(100 * r.profession + 10 * r.cls) + "\" Critical=\"" +
                std::to_string(r.cls) + "\"/></item>";
        ++id;
    }
    return text + "</Table>";
}

// The application capturing frames, a running scene for toasts, the table
// above, six VIP rows and a lead hero of profession 1 holding the subject.
class FashionSubject : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start("subject_fashion"));
        static int64_t s_runs = 0;
        cocos2d::CCClock::useSteppedTime(5000000000LL * 1000000LL + ++s_runs * 1000000LL * 1000000LL);
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();
        table.reset(new table_test_support::StoreTableSwap<Tessarine::FashionAttribute>(
            Tessarine::theAtt.m_FashionAttribute, Table()));
        savedVip = Tessarine::theAtt.vipCapabilities;
        savedLoaded = Tessarine::theAtt.globalDatabaseLoaded.load();
        Tessarine::theAtt.vipCapabilities.assign(6, Tessarine::VipCapability());
        Tessarine::theAtt.globalDatabaseLoaded.store(true);

        hero = subject_test_support::MakeHero(30);
        hero->attribute->Profession = Tessarine::Profession_1;
        subject = stl::shared_ptr<QMFashionSubject>::make();
        ASSERT_TRUE(hero->AddSubject(subject));
        hero->fashionSubject = subject;
        hero->dirtyMask = 0;
        App()->setLeadHero(hero);
        TakeFrames();
        Log().clear();
        cocos2d::CCSetLogHandler(CaptureLog);
    }
    void TearDown() override {
        cocos2d::CCSetLogHandler(nullptr);
        Tessarine::NetDispatch::SetGamePacketHandler(367, nullptr);
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        hero.reset();
        subject.reset();
        Tessarine::theAtt.vipCapabilities = savedVip;
        Tessarine::theAtt.globalDatabaseLoaded.store(savedLoaded);
        table.reset();
        Tessarine::TipInfoLayer::purgeData();
        QMSubjectFactory::ClearAllFactory();
        ReleaseApp();
        Stop();
    }

    void Set(int profession, unsigned vip, unsigned worn) {
        hero->attribute->Profession = static_cast<Tessarine::ProfessionClassify>(profession);
        hero->ModifySingleValue(Tessarine::SVC_Vip, vip, false, false);
        hero->fashionClassify = worn;
    }
    std::vector<int> TakeIds() {
        std::vector<int> ids;
        for (const Bytes& f : TakeFrames()) ids.push_back(f.size() >= 2 ? f[0] | (f[1] << 8) : -1);
        return ids;
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::FashionAttribute>> table;
    std::vector<Tessarine::VipCapability> savedVip;
    bool savedLoaded = false;
    stl::shared_ptr<QMHeroUnit> hero;
    stl::shared_ptr<QMFashionSubject> subject;
};

// The bonus follows the VIP level through records 2, 3 and 4 (VIP 1, 3, 5),
// capped at the VIP table's rows, never the costume worn.
TEST_F(FashionSubject, BonusIsTheBestClassTheVipLevelOpens) {
    struct Case {
        int profession;
        unsigned vip;
        unsigned worn;
        long life;  // 0: no data
        long critical;
    } cases[] = {
        {1, 0, 3, 100, 0},  // class 0 whatever is worn
        {1, 1, 0, 110, 1},
        {1, 2, 0, 110, 1},
        {1, 3, 1, 120, 2},  // reaches record 3, not 4: class 2
        {1, 4, 3, 120, 2},
        {1, 5, 0, 130, 3},
        {1, 99, 0, 130, 3},  // capped at the six rows: still class 3
        {2, 3, 0, 220, 2},   // the thresholds are profession 1's records, the data the hero's own
        {2, 0, 2, 200, 0},
    };
    for (const Case& c : cases) {
        Set(c.profession, c.vip, c.worn);
        hero->dirtyMask = 0;
        subject->UpdateBDByFashion();
        EXPECT_EQ(subject->battleData.MaxLife.x, c.life) << c.profession << " vip " << c.vip;
        EXPECT_EQ(subject->battleData.Critical.x, c.critical) << c.profession << " vip " << c.vip;
        EXPECT_EQ(hero->dirtyMask, 1u) << "the hero re-sums";
    }

    // Two VIP rows: level 5 counts as 2, which reaches record 2 only.
    Tessarine::theAtt.vipCapabilities.resize(2);
    Set(1, 5, 0);
    subject->UpdateBDByFashion();
    EXPECT_EQ(subject->battleData.MaxLife.x, 110);
}

TEST_F(FashionSubject, NoRecordOfTheClassLeavesZeroData) {
    // Profession 3 has no class 2; VIP 3 opens class 2.
    Set(3, 3, 0);
    subject->battleData.MaxLife.x = 999;
    hero->dirtyMask = 0;
    subject->UpdateBDByFashion();
    EXPECT_EQ(subject->battleData, Tessarine::BattleData());
    EXPECT_EQ(hero->dirtyMask, 0u);
    EXPECT_TRUE(Logged("profession 3, fashion 2, fashion 2"));

    // A missing threshold record opens nothing past it.
    table.reset();  // the earlier swap puts its table back first
    table.reset(new table_test_support::StoreTableSwap<Tessarine::FashionAttribute>(
        Tessarine::theAtt.m_FashionAttribute,
        "<Table><item ID=\"1\" Guid=\"1F000001-0000-0000-0000-000000000001\" Profession=\"1\" "
        "FashionClassify=\"0\"><BD MaxLife=\"7\"/></item>"
        "<item ID=\"2\" Guid=\"1F000002-0000-0000-0000-000000000001\" Profession=\"1\" FashionClassify=\"1\" VipLevel=\"9\"><BD MaxLife=\"8\"/></item></Table>"));
    Set(1, 5, 0);
    subject->UpdateBDByFashion();
    EXPECT_EQ(subject->battleData.MaxLife.x, 7);

    // No owner: nothing happens.
    QMFashionSubject loose;
    loose.battleData.MaxLife.x = 5;
    loose.UpdateBDByFashion();
    loose.FlushFashionBD(1);
    EXPECT_EQ(loose.battleData.MaxLife.x, 5);
    EXPECT_EQ(loose._TestChangeFashionRtType(1), QMFashionSubject::c_NoRecord);
}

// The wear test as a code and as a request: only a missing record is told
// to the player; only a pass sends 367 with the class.
TEST_F(FashionSubject, WearTestCodesToastsAndRequest) {
    struct Case {
        unsigned cls;
        unsigned worn;
        unsigned vip;
        int code;
        const char* toast;
        const char* log;
    } cases[] = {
        {2, 0, 3, QMFashionSubject::c_CanWear, "", ""},
        {2, 2, 9, QMFashionSubject::c_AlreadyWorn, "", "同一件时装！"},
        {3, 0, 4, QMFashionSubject::c_VipTooLow, "", "VIP 等级不够!"},
        {7, 0, 9, QMFashionSubject::c_NoRecord, "没找到该时装", ""},
        {0, 1, 0, QMFashionSubject::c_CanWear, "", ""},
    };
    for (const Case& c : cases) {
        Set(1, c.vip, c.worn);
        Log().clear();
        EXPECT_EQ(subject->_TestChangeFashionRtType(c.cls), c.code) << c.cls;
        EXPECT_EQ(test_support::TakeToast(), "") << "the code alone tells nobody";
        const bool sent = subject->ChangeFashion(c.cls);
        EXPECT_EQ(sent, c.code == QMFashionSubject::c_CanWear) << c.cls;
        EXPECT_EQ(test_support::TakeToast(), c.toast) << c.cls;
        if (*c.log) {
            EXPECT_TRUE(Logged(c.log)) << c.cls;
        }
        const std::vector<Bytes> frames = TakeFrames();
        if (!sent) {
            EXPECT_TRUE(frames.empty()) << c.cls;
            continue;
        }
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0], test_support::IntPacketFrame(367, static_cast<int>(c.cls)));
    }

    // An empty table has no record of any class.
    table.reset();
    table.reset(new table_test_support::StoreTableSwap<Tessarine::FashionAttribute>(
        Tessarine::theAtt.m_FashionAttribute, "<Table/>"));
    Set(1, 9, 5);
    EXPECT_EQ(subject->_TestChangeFashionRtType(0), QMFashionSubject::c_NoRecord);
    EXPECT_FALSE(subject->TestChangeFashion(5)) << "even the class worn";
    EXPECT_EQ(test_support::TakeToast(), "没找到该时装");
}

TEST_F(FashionSubject, PageCarriesFashionByItemAndRecomputesTheBonus) {
    Set(1, 3, 0);
    EXPECT_TRUE(Tessarine::LoadSubjectPage(*subject, kdx_singlebyte::XString("<Fashion FashionTypeByItem=\"-4\"/>")));
    EXPECT_EQ(subject->fashionTypeByItem, -4);
    EXPECT_EQ(subject->battleData.MaxLife.x, 120);

    REF<kdx_singlebyte::XmlNode> node;
    node.CreateInstance(kdx_singlebyte::XString("Fashion"));
    subject->battleData.Zero();
    EXPECT_TRUE(subject->SerializeXml(*node, 0, 0));
    EXPECT_STREQ(node->FindAttribValue("FashionTypeByItem").c_str(), "-4");
    EXPECT_EQ(subject->battleData.MaxLife.x, 0) << "writing recomputes nothing";
    EXPECT_STREQ(subject->get_SubjectName(), "Fashion");
    EXPECT_EQ(subject->get_Version(), 1);
}

// The factory makes the kind, the hero's end of loading fills its pointer
// and sums its bonus, and the costume item finds it.
TEST_F(FashionSubject, HeroLoadsTheKindAndTheItemFindsIt) {
    QMSubjectFactory::RegisterAllFactory();
    stl::shared_ptr<QMHeroUnit> fresh = subject_test_support::MakeHero(1);
    fresh->attribute->Profession = Tessarine::Profession_2;
    Tessarine::Item_GetFashion_Effector item;
    EXPECT_EQ(item.TestDoEffector(fresh.get(), stl::shared_ptr<Tessarine::QMGoods>()), 0);

    // Every VIP row needs no charge: the hero ends at VIP 5, class 3.
    ASSERT_TRUE(fresh->FinishLoad());
    ASSERT_TRUE(fresh->fashionSubject);
    EXPECT_EQ(fresh->fashionSubject, fresh->QuerySubject<QMFashionSubject>("Fashion"));
    EXPECT_EQ(fresh->get_SingleValue(Tessarine::SVC_Vip), 5u);
    EXPECT_EQ(fresh->fashionSubject->battleData.MaxLife.x, 230);
    EXPECT_EQ(fresh->subjectBattleData.MaxLife.x, 230) << "summed at the end of loading";
    EXPECT_EQ(item.TestDoEffector(fresh.get(), stl::shared_ptr<Tessarine::QMGoods>()), 1);
}

// 367: the hero wears the class, the subject takes the second value and
// recomputes its bonus.
TEST_F(FashionSubject, AnswerSetsFashionByItemAndRecomputes) {
    Tessarine::RegisterFashionPacketHandlers();
    Set(2, 2, 0);
    subject->battleData.Zero();
    Receive(test_support::IntIntPacketFrame(367, 3, 41));
    EXPECT_EQ(hero->fashionClassify, 3u);
    EXPECT_EQ(subject->fashionTypeByItem, 41);
    EXPECT_EQ(subject->battleData.MaxLife.x, 210) << "VIP 2 reaches record 2 only: class 1";
}

}  // namespace qmfashionsubject_test
