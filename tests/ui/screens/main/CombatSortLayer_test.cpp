// The rankings dialog built from the sample bundle on the application's main
// game layer, with item, fashion and award tables of each test: the kinds'
// pages, texts, badges and award columns, the hidden recharge values, rows
// kept and reused, the leader kept over an empty answer, the pet page and its
// quality colours, the leader's figure, the award description, the tabs'
// requests, looking at the leader, the player popup over a tapped row, and an
// offscreen picture.

#include "ui/screens/main/CombatSortLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MainLayerTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CommonHeader.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "map/ActionShape.h"
#include "net/NetDispatch.h"
#include "net/NetPacket.h"
#include "net/TcpClient.h"
#include "subject/QMTimePrisionSubject.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/ItemAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainSceneHooks.h"
#include "ui/screens/main/TopListBtn.h"
#include "unit/PetPacketHandlers.h"
#include "unit/QMHeroUnit.h"
#include "unit/TopListPacketHandlers.h"

namespace combatsort_test {

using main_layer_test_support::OwnMainLayerFixture;
using Tessarine::CombatSortChildNormalLayer;
using Tessarine::CombatSortChildPetLayer;
using Tessarine::CombatSortLayer;
using Tessarine::NetPacket_PetSoltTopList;
using Tessarine::NetPacket_SoltTopList;
using Tessarine::SortNormalUnitCtl;
using Tessarine::SortPetUnitCtl;
// One sent frame as raw bytes. The request tests compare whole vectors of these, so the number and
// order of the frames count as much as their contents.
typedef std::vector<unsigned char> Bytes;

// The text form of the GUID that GuidOf builds as a struct; the two must stay in step, or the
// award rows point at items the table doesn't have. For n = 3 the text is
// 7D000003-0000-0000-0000-000000000003. It has 36 characters, so the buffer has room to spare.
std::string Guid(int n) {
    char text[48];
    std::snprintf(text, sizeof(text), "7D%06X-0000-0000-0000-%012X", n, n);
    return text;
}

// Matches Guid(n) only for n from 0 to 255: n goes whole into Data1 but is cut to one byte in
// Data4[7], the last two hex digits of the text. For n = 3, Data1 is 0x7D000003 and the last byte
// is 3.
_GUID GuidOf(int n) {
    _GUID guid = {};
    guid.Data1 = 0x7D000000u + static_cast<uint32_t>(n);
    guid.Data4[7] = static_cast<unsigned char>(n);
    return guid;
}

// Items 1 to 4: the combat, level, recharge and pet awards.
std::string ItemTable() {
    const char* icons[] = {"value_gold", "value_exp", "value_copper", "value_petegg"};
    std::string text = "<Table>";
    // The same number becomes the ID and goes into the Guid, so a test that finds ID 2 in a
    // description knows that the award's second GUID was looked up. The icon array counts from 0,
    // hence id - 1.
    for (int id = 1; id <= 4; ++id)
        text += "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + Guid(id) + "\" Name=\"奖品" + std::to_string(id) +
                "\" Quality=\"3\" IconPath=\"ui/image/icon/" + icons[id - 1] + ".png\"/>";
    return text + "</Table>";
}

// Profession 2 in fashion 1 twice: the first and the last match differ.
std::string FashionTable() {
    // The order of the records matters as much as their contents: record 1 also serves as the
    // fallback figure for pairs no record has, such as profession 9 in fashion 9.
    return "<Table>"
           "<item ID=\"1\" Guid=\"1F000001-0000-0000-0000-000000000001\" Profession=\"1\" FashionClassify=\"1\" "
           "ActFile=\"act/fashion1_1.act\"/>"
           "<item ID=\"2\" Guid=\"1F000002-0000-0000-0000-000000000002\" Profession=\"2\" FashionClassify=\"1\" "
           "ActFile=\"act/fashion2_1.act\"/>"
           "<item ID=\"3\" Guid=\"1F000003-0000-0000-0000-000000000003\" Profession=\"2\" FashionClassify=\"1\" "
           "ActFile=\"act/fashion2_2.act\"/>"
           "</Table>";
}

// Row r awards item k + 1 of the kind k column, count 10 k + r + 1.
std::vector<Tessarine::SortListAwardAtt> Awards(int rows) {
    // With up to ten rows all counts differ, so a count text alone names both the column and the
    // row: row 0 gives 1, 11, 21, 31 and row 9 gives 10, 20, 30, 40. From an eleventh row on, the
    // columns would overlap, as row 10 of the first column would give 11 again.
    std::vector<Tessarine::SortListAwardAtt> table;
    for (int r = 0; r < rows; ++r) {
        Tessarine::SortListAwardAtt row;
        row.rank = r + 1;
        row.item1 = GuidOf(1);
        row.count1 = r + 1;
        row.item2 = GuidOf(2);
        row.count2 = 10 + r + 1;
        row.item3 = GuidOf(3);
        row.count3 = 20 + r + 1;
        row.item4 = GuidOf(4);
        row.count4 = 30 + r + 1;
        table.push_back(row);
    }
    return table;
}

// Builds a player ranking as if it had been read from the server. The rank is the hero's own
// standing and isn't derived from the rows, so the two may disagree. The default profession 2 and
// fashion 1 are the pair that FashionTable holds twice.
NetPacket_SoltTopList Ranking(unsigned kind, unsigned rank, const std::vector<std::pair<std::string, unsigned>>& rows,
                              unsigned profession = 2, unsigned fashion = 1) {
    NetPacket_SoltTopList packet(388);
    packet.rankingKind = kind;
    packet.firstProfession = profession;
    packet.firstFashion = fashion;
    packet.myRank = rank;
    for (const auto& r : rows) {
        NetPacket_SoltTopList::Entry e;
        e.playerName = r.first.c_str();
        e.value = r.second;
        packet.entries.push_back(e);
    }
    return packet;
}

// n rows "<prefix>1".. with falling values.
NetPacket_SoltTopList Numbered(unsigned kind, int n, const std::string& prefix = "玩家") {
    // The own rank is fixed at 5 whatever n is. Values fall by 10 from 1000, so ten rows end at
    // 910; the arithmetic is unsigned and would wrap after the 101st row, where the value reaches
    // 0.
    std::vector<std::pair<std::string, unsigned>> rows;
    for (int i = 0; i < n; ++i) rows.push_back({prefix + std::to_string(i + 1), 1000u - 10u * i});
    return Ranking(kind, 5, rows);
}

// One line of a pet ranking as the tests write it. The quality is the index the tests use into
// c_vQualityColors, and may lie past its end on purpose.
struct PetRow {
    std::string owner;
    std::string pet;
    unsigned quality;
    unsigned value;
};

// The pet counterpart of Ranking. Its packet names the leader's fields differently and carries no
// kind, since there is a single pet ranking.
NetPacket_PetSoltTopList PetRanking(unsigned rank, const std::vector<PetRow>& rows, unsigned profession = 2,
                                    unsigned fashion = 1) {
    NetPacket_PetSoltTopList packet(387);
    packet.petRank = rank;
    packet.leaderProfession = profession;
    packet.leaderFashionKind = fashion;
    for (const PetRow& r : rows) {
        NetPacket_PetSoltTopList::Entry e;
        e.ownerName = r.owner.c_str();
        e.petName = r.pet.c_str();
        e.quality = r.quality;
        e.value = r.value;
        packet.entries.push_back(e);
    }
    return packet;
}

bool SameColour(const cocos2d::ccColor3B& a, const cocos2d::ccColor3B& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Puts a table parsed from the given XML text in place of a live one. The fixture holds these
// through unique_ptr, so that SetUp can create them after the base is ready and TearDown can end
// them at a chosen point.
template <class T>
using Swap = table_test_support::StoreTableSwap<T>;

// Each test gets a fresh dialog under its own main layer, with small known tables in place of the
// real ones. The order in SetUp matters: base first, because it provides the hero, then tables and
// tower subject, and only then the main layer and the dialog, so that both are built over the test
// data.
class CombatSortTest : public OwnMainLayerFixture<> {
protected:
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        items.reset(new Swap<Tessarine::ItemAttribute>(Tessarine::theAtt.m_ItemAttribute, ItemTable()));
        fashions.reset(new Swap<Tessarine::FashionAttribute>(Tessarine::theAtt.m_FashionAttribute, FashionTable()));
        // The awards are a plain global vector with no swap object to look after them, so they are
        // copied here and put back by hand in TearDown. Tests may therefore replace or clear the
        // vector freely.
        savedAwards = Tessarine::theAtt.sortListAwards;
        Tessarine::theAtt.sortListAwards = Awards(10);
        // The tab requests depend on this subject. It is both registered with the hero and set as
        // the hero's direct pointer, so either way of reaching it leads to the same object.
        tower = stl::shared_ptr<Tessarine::QMTimePrisionSubject>::make();
        ASSERT_TRUE(hero->AddSubject(tower));
        hero->timePrisionSubject = tower;

        // A failed ASSERT inside a helper only returns from that helper. The wrapper makes SetUp
        // stop as well, instead of building a dialog on a main layer that isn't there.
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        dialog = build(CombatSortLayer::kLayoutPath);
        ASSERT_NE(nullptr, dialog);
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
    }

    // Undoes SetUp roughly in reverse. The two packet handlers are cleared after every test,
    // although one test alone installs them, and a toast left over is taken so that the next test
    // doesn't read it. The item and fashion tables go last, after the base's teardown, so that
    // whatever it takes down still finds the records it was built with.
    void TearDown() override {
        Tessarine::NetDispatch::SetGamePacketHandler(388, nullptr);
        Tessarine::NetDispatch::SetGamePacketHandler(387, nullptr);
        test_support::TakeToast();
        Tessarine::theAtt.sortListAwards = savedAwards;
        OwnMainLayerFixture::TearDown();
        fashions.reset();
        items.reset();
    }

    // Builds a further dialog from any layout path, with the main layer passed along as the
    // fixture passes it for its own. The result may be null, so callers assert it.
    CombatSortLayer* build(const std::string& path) {
        return Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CombatSortLayer>(path.c_str(),
                                                                                               mainLayer);
    }
    // The full path of a layout in the sample bundle, needed where a test reads the file itself in
    // order to edit it.
    std::string bundleLayout(const char* path) const { return std::string(TESSARINE_BUNDLE_DIR) + "/" + path; }

    // Gives null for a null root, for a tag not found and for a node of another class alike; the
    // cast passes a null through.
    static Tessarine::CTTFLabel* label(cocos2d::CCNode* root, int tag) {
        return dynamic_cast<Tessarine::CTTFLabel*>(root ? Tessarine::NodeUtil::getDeepChildByTag(root, tag) : nullptr);
    }
    static std::string text(cocos2d::CCNode* root, int tag) {
        Tessarine::CTTFLabel* l = label(root, tag);
        return l ? l->getString() : "<none>";
    }
    // Looks at the part's own visible flag and not at its parents', so a part on a hidden page can
    // still count as shown. A part that isn't found counts as not shown.
    static bool shown(cocos2d::CCNode* root, int tag) {
        cocos2d::CCNode* part = root ? Tessarine::NodeUtil::getDeepChildByTag(root, tag) : nullptr;
        return part && part->isVisible();
    }
    static SortNormalUnitCtl* row(CombatSortChildNormalLayer* page, unsigned i) {
        return page && page->getGrid() ? dynamic_cast<SortNormalUnitCtl*>(page->getGrid()->getUnit(i)) : nullptr;
    }
    static SortPetUnitCtl* petRow(CombatSortChildPetLayer* page, unsigned i) {
        return page && page->getGrid() ? dynamic_cast<SortPetUnitCtl*>(page->getGrid()->getUnit(i)) : nullptr;
    }
    // The badge sprite of a row shows that picture.
    static bool badgeIs(cocos2d::CCNode* r, const std::string& path) {
        // Compares texture pointers: the cache returns the same texture object for the same path,
        // so equal pointers mean the same picture. The row itself must not be null here, which the
        // callers assert first.
        cocos2d::CCSprite* badge = dynamic_cast<cocos2d::CCSprite*>(Tessarine::NodeUtil::getDeepChildByTag(r, 103));
        return badge && badge->isVisible() &&
               badge->getTexture() == cocos2d::CCTextureCache::sharedTextureCache()->addImage(path.c_str());
    }
    // One flag for each normal page, in page order. A page that doesn't exist reads as false, and
    // the pet page isn't included, so tests check that one separately.
    std::vector<bool> normalPagesShown() const {
        std::vector<bool> out;
        for (int k = 0; k < CombatSortLayer::kNormalPageCount; ++k)
            out.push_back(dialog->getNormalPage(k) && dialog->getNormalPage(k)->isVisible());
        return out;
    }
    // The host is the page and not the tapped row, as the description hangs under the page. Gives
    // null until an award has been pressed for the first time.
    static Tessarine::ItemDescCtl* descOf(cocos2d::CCNode* host) {
        return Tessarine::NodeUtil::getChildOfClassByTag<Tessarine::ItemDescCtl>(host,
                                                                                 Tessarine::ItemIconCtl::kDescLayerTag);
    }
    // Resolves the handler by the name a layout would use and calls it without a sender. If the
    // name is unknown the ASSERT fails the test and leaves this helper, but the calling test runs
    // on.
    void press(const char* handler) {
        cocos2d::SEL_MenuHandler h = dialog->getMenuSelectorFunc(handler);
        ASSERT_NE(nullptr, h) << handler;
        (dialog->*h)(nullptr);
    }
    // The dialog's tab bar (the layout gives it no tag).
    Tessarine::CTabControlButton* tabBar() const {
        // Walks the tree depth first with an explicit stack, recognising the bar by its class.
        // Later children are looked at before earlier ones, so with two bars in the dialog the
        // result would depend on their order.
        std::vector<cocos2d::CCNode*> stack = {dialog};
        while (!stack.empty()) {
            cocos2d::CCNode* node = stack.back();
            stack.pop_back();
            if (Tessarine::CTabControlButton* tabs = dynamic_cast<Tessarine::CTabControlButton*>(node)) return tabs;
            if (cocos2d::CCArray* children = node->getChildren())
                for (unsigned i = 0; i < children->count(); ++i)
                    stack.push_back(dynamic_cast<cocos2d::CCNode*>(children->objectAtIndex(i)));
        }
        return nullptr;
    }
    // The hero's single values are stored from kSingleValueFirst on, so the value's code has to be
    // shifted by that much to become an index.
    void setTotalGold(unsigned gold) {
        hero->singleValues[Tessarine::SVC_TotalGold - Tessarine::QMHeroUnit::kSingleValueFirst] = gold;
    }

    // Not released by the fixture; it is built for the main layer, and tests must not use it once
    // the base's teardown has begun.
    CombatSortLayer* dialog = nullptr;
    stl::shared_ptr<Tessarine::QMTimePrisionSubject> tower;
    std::unique_ptr<Swap<Tessarine::ItemAttribute>> items;
    std::unique_ptr<Swap<Tessarine::FashionAttribute>> fashions;
    std::vector<Tessarine::SortListAwardAtt> savedAwards;
};

// The state before any answer has come. Making the dialog visible at this point must cope with
// there being no last shown page, and must not pick one by itself.
TEST_F(CombatSortTest, BuildsItsPagesHiddenWithoutAFigure) {
    for (int k = 0; k < CombatSortLayer::kNormalPageCount; ++k) {
        CombatSortChildNormalLayer* page = dialog->getNormalPage(k);
        ASSERT_NE(nullptr, page) << k;
        EXPECT_EQ(dialog, page->getParent());
        EXPECT_NE(nullptr, page->getGrid()) << k;
        ASSERT_NE(nullptr, page->getPopup()) << k;
        EXPECT_FALSE(page->getPopup()->isVisible());
    }
    ASSERT_NE(nullptr, dialog->getPetPage());
    EXPECT_NE(nullptr, dialog->getPetPage()->getGrid());
    EXPECT_EQ(nullptr, dialog->getFigure());
    EXPECT_EQ(nullptr, dialog->getShownPage());
    EXPECT_TRUE(dialog->getLeaderName().IsEmpty());
    dialog->setVisible(true);
    EXPECT_EQ(std::vector<bool>({false, false, false}), normalPagesShown()) << "no answer yet: no page";
    EXPECT_FALSE(dialog->getPetPage()->isVisible());
}

// Each kind's page, own value, value column, badges, award column and title;
// kinds other than 0 and 1 are the recharge ranking.
TEST_F(CombatSortTest, EachKindFillsItsOwnPage) {
    // The level and the gold are set to different numbers so that each own value text can come
    // from one source only. The combat value is asked of the hero instead, since it is computed
    // from the hero's state. Colons and spaces differ between the three texts and must match
    // exactly.
    setLevel(7);
    setTotalGold(640);
    char combat[32];
    std::snprintf(combat, sizeof(combat), "我的战力:%d", hero->CombatValue_TotalValue());
    const cocos2d::ccColor3B brown = {65, 34, 22};
    const cocos2d::ccColor3B green = {47, 131, 43};
    struct Case {
        unsigned kind;
        int page;
        const char* column;
        const char* badge;
        int awardItem;
        const std::string own;
        cocos2d::ccColor3B colour;
        const char* title;
    };
    // The cases run in order on one dialog. Kind 7 follows kind 2 on purpose: it shares page 2,
    // its column and its colour, but has no title of its own, so the title must turn empty and not
    // keep the text kind 2 left behind. The recharge page uses the "level" badge pictures.
    const Case cases[] = {
        {0, 0, "战力", "combat", 1, combat, brown, "三界至尊"},
        {1, 1, "等级", "level", 2, "等   级： 7", brown, "谁与争锋"},
        {2, 2, "当前充值元宝", "level", 3, "充值元宝： 640", green, "天下首富"},
        {7, 2, "当前充值元宝", "level", 3, "充值元宝： 640", green, ""},
    };
    for (const Case& c : cases) {
        NetPacket_SoltTopList packet = Numbered(c.kind, 10);
        dialog->UpdataCommonUI(packet);
        // Three entries, one for each normal page. Comparing whole vectors also proves that the
        // page of the previous case was hidden again.
        std::vector<bool> pages(3, false);
        pages[c.page] = true;
        EXPECT_EQ(pages, normalPagesShown()) << c.kind;
        EXPECT_FALSE(dialog->getPetPage()->isVisible());
        CombatSortChildNormalLayer* page = dialog->getNormalPage(c.page);
        EXPECT_EQ(page, dialog->getShownPage());
        EXPECT_EQ(c.column, text(page, 102)) << c.kind;
        ASSERT_EQ(10u, page->getGrid()->getUnitCount());
        for (unsigned i = 0; i < 10; ++i) {
            SortNormalUnitCtl* r = row(page, i);
            ASSERT_NE(nullptr, r);
            // The first three ranks are told by a badge and have an empty number; from the fourth
            // on it is the other way round. So i = 2 expects the picture ending in 3, and i = 3
            // expects the text "4".
            if (i < 3) {
                EXPECT_TRUE(badgeIs(r, std::string("ui/image/function/athletics/") + c.badge + std::to_string(i + 1) +
                                           ".png"))
                    << c.kind << " row " << i;
                EXPECT_EQ("", text(r, 100));
            } else {
                EXPECT_FALSE(shown(r, 103)) << "no badge for rank " << i + 1;
                EXPECT_EQ(std::to_string(i + 1), text(r, 100));
            }
            EXPECT_TRUE(shown(r, 105));
            // The expected count follows Awards(): for the recharge page the award item is 3, so
            // row i = 4 must read 10 * 2 + 4 + 1, that is "X25". A wrong column would be off by a
            // multiple of ten, a wrong row by less than ten.
            EXPECT_EQ("X" + std::to_string(10 * (c.awardItem - 1) + static_cast<int>(i) + 1), text(r, 104))
                << c.kind << " row " << i;
            EXPECT_EQ("玩家" + std::to_string(i + 1), text(r, 101));
        }
        EXPECT_EQ(c.own, text(dialog, CombatSortLayer::kOwnValueTag)) << c.kind;
        EXPECT_TRUE(SameColour(c.colour, label(dialog, CombatSortLayer::kOwnValueTag)->getColor())) << c.kind;
        EXPECT_EQ("我的排名:5", text(dialog, CombatSortLayer::kOwnRankTag));
        EXPECT_EQ("我的信息", text(dialog, CombatSortLayer::kSectionTitleTag));
        EXPECT_EQ(c.title, text(dialog, CombatSortLayer::kLeaderTitleTag)) << c.kind;
        EXPECT_EQ("玩家1", std::string(dialog->getLeaderName().c_str()));
    }
    // The ranks past the badges are told by their numbers alone: no line
    // about a missing picture for each of them at each opening.
    for (const std::string& line : main_layer_test_support::mainLog())
        EXPECT_EQ(std::string::npos, line.find("athletics")) << line;
}

TEST_F(CombatSortTest, TheRechargeRankingHidesOtherPlayersValues) {
    // The third name is the hero's with a space at its end. Its value must be hidden too, which
    // shows that the names are compared exactly.
    const std::vector<std::pair<std::string, unsigned>> rows = {{"别人", 900}, {"Hero", 640}, {"Hero ", 5}};
    const struct {
        unsigned kind;
        std::vector<std::string> values;
    } cases[] = {
        {0, {"900", "640", "5"}},
        {2, {"****", "640", "****"}},
        {5, {"****", "640", "****"}},
    };
    const cocos2d::ccColor3B brown = {65, 34, 22};
    for (const auto& c : cases) {
        NetPacket_SoltTopList packet = Ranking(c.kind, 2, rows);
        dialog->UpdataCommonUI(packet);
        // Kinds 2 and 5 share page 2, so the second recharge case refills rows that already show
        // stars. The row values stay brown even for the hero, unlike the green own value below the
        // list.
        CombatSortChildNormalLayer* page = dialog->getNormalPage(c.kind == 0 ? 0 : 2);
        for (unsigned i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(c.values[i], text(row(page, i), 102)) << c.kind << " row " << i;
            EXPECT_TRUE(SameColour(brown, label(row(page, i), 102)->getColor()));
        }
    }
}

TEST_F(CombatSortTest, AShorterRankingKeepsTheRowsAfterIt) {
    // The two answers use different name prefixes, so each row tells which of them filled it last.
    // After three rows over ten, the first three read 乙1 to 乙3 and the fourth still reads 甲4. The
    // grid keeps its count of ten, and the row pointers must be the same objects.
    NetPacket_SoltTopList ten = Numbered(1, 10, "甲");
    dialog->UpdataCommonUI(ten);
    CombatSortChildNormalLayer* page = dialog->getNormalPage(1);
    std::vector<SortNormalUnitCtl*> before;
    for (unsigned i = 0; i < 10; ++i) before.push_back(row(page, i));
    NetPacket_SoltTopList three = Numbered(1, 3, "乙");
    dialog->UpdataCommonUI(three);
    ASSERT_EQ(10u, page->getGrid()->getUnitCount());
    for (unsigned i = 0; i < 10; ++i) {
        EXPECT_EQ(before[i], row(page, i)) << "row " << i << " reused";
        EXPECT_EQ((i < 3 ? "乙" : "甲") + std::to_string(i + 1), text(row(page, i), 101));
    }
    EXPECT_EQ("乙1", std::string(dialog->getLeaderName().c_str()));
}

TEST_F(CombatSortTest, AnEmptyRankingKeepsTheLeaderAndTitle) {
    NetPacket_SoltTopList level = Ranking(1, 3, {{"甲", 60}, {"乙", 50}});
    dialog->UpdataCommonUI(level);
    // An answer for another kind with no rows. The page and the own rank follow it, but with no
    // first entry there is nobody to take the name from, and the title stays that of the level
    // ranking, not the combat one.
    NetPacket_SoltTopList empty = Ranking(0, 8, {});
    dialog->UpdataCommonUI(empty);
    EXPECT_EQ("甲", std::string(dialog->getLeaderName().c_str()));
    EXPECT_EQ("谁与争锋", text(dialog, CombatSortLayer::kLeaderTitleTag));
    EXPECT_EQ("我的排名:8", text(dialog, CombatSortLayer::kOwnRankTag)) << "the own standing still changes";
    EXPECT_EQ(dialog->getNormalPage(0), dialog->getShownPage());

    NetPacket_PetSoltTopList pets = PetRanking(4, {});
    dialog->UpdataPetUI(pets);
    EXPECT_EQ("甲", std::string(dialog->getLeaderName().c_str()));
    EXPECT_EQ("谁与争锋", text(dialog, CombatSortLayer::kLeaderTitleTag));
}

TEST_F(CombatSortTest, ThePetRankingFillsThePetPage) {
    // One pet for each quality from 0 to 5, so row i also has quality i. Six rows give three with
    // a badge and three with a number.
    const std::vector<PetRow> rows = {{"甲", "火狐", 0, 900}, {"乙", "青鸾", 1, 800}, {"丙", "白虎", 2, 700},
                                      {"丁", "玄武", 3, 600}, {"戊", "朱雀", 4, 500}, {"己", "麒麟", 5, 400}};
    NetPacket_PetSoltTopList packet = PetRanking(6, rows);
    // A player ranking is shown first, so that the pet answer has a visible page to replace. The
    // sounds recorded up to then are cleared, which leaves only those of the pet answer to be
    // counted.
    NetPacket_SoltTopList combat = Numbered(0, 2);
    dialog->UpdataCommonUI(combat);
    app->sounds.clear();
    dialog->UpdataPetUI(packet);

    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(1u, app->sounds.size()) << "shown with the opening sound";
    EXPECT_EQ(std::vector<bool>({false, false, false}), normalPagesShown());
    CombatSortChildPetLayer* page = dialog->getPetPage();
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page, dialog->getShownPage());
    EXPECT_EQ("宠物信息", text(dialog, CombatSortLayer::kSectionTitleTag));
    EXPECT_EQ("宠物排名:6", text(dialog, CombatSortLayer::kOwnRankTag));
    EXPECT_EQ("宠物战力:" + std::to_string(hero->CombatValue_PetValue()), text(dialog, CombatSortLayer::kOwnValueTag));
    EXPECT_EQ("万兽之皇", text(dialog, CombatSortLayer::kLeaderTitleTag));
    EXPECT_EQ("甲", std::string(dialog->getLeaderName().c_str()));
    ASSERT_EQ(rows.size(), page->getGrid()->getUnitCount());
    for (unsigned i = 0; i < rows.size(); ++i) {
        SortPetUnitCtl* r = petRow(page, i);
        ASSERT_NE(nullptr, r);
        EXPECT_EQ(rows[i].owner, text(r, 101));
        EXPECT_EQ(rows[i].pet, text(r, 104));
        EXPECT_EQ(std::to_string(rows[i].value), text(r, 102));
        EXPECT_TRUE(SameColour(Tessarine::c_vQualityColors[rows[i].quality], label(r, 104)->getColor())) << i;
        if (i < 3) {
            EXPECT_TRUE(badgeIs(r, "ui/image/function/athletics/level" + std::to_string(i + 1) + ".png")) << i;
        } else {
            EXPECT_EQ(std::to_string(i + 1), text(r, 100));
        }
        // Row 0 reads "X31" and row 5 "X36", the fourth award column. The count has tag 106 here,
        // because 104, the count's tag in a normal row, holds the pet's name in a pet row.
        EXPECT_EQ("X" + std::to_string(30 + static_cast<int>(i) + 1), text(r, 106)) << "pet award column";
    }

    // A quality past the colour table keeps the colour the label has.
    NetPacket_PetSoltTopList again = PetRanking(6, {{"甲", "火狐", 6, 900}, {"乙", "青鸾", 2, 800}});
    dialog->UpdataPetUI(again);
    EXPECT_TRUE(SameColour(Tessarine::c_vQualityColors[0], label(petRow(page, 0), 104)->getColor()));
    EXPECT_TRUE(SameColour(Tessarine::c_vQualityColors[2], label(petRow(page, 1), 104)->getColor()));
    // The same pets in the other order, now with quality 99 in row 1. That row keeps colour 2 from
    // the answer before, although it now names a different pet: the kept colour belongs to the
    // label and not to the pet.
    NetPacket_PetSoltTopList high = PetRanking(6, {{"乙", "青鸾", 2, 800}, {"甲", "火狐", 99, 900}});
    dialog->UpdataPetUI(high);
    EXPECT_TRUE(SameColour(Tessarine::c_vQualityColors[2], label(petRow(page, 1), 104)->getColor()));
}

TEST_F(CombatSortTest, ShowingAgainShowsThePageShownLast) {
    // Hiding the dialog clears the flags of the pages themselves, while the dialog still remembers
    // which page was last. No new answer is needed to bring it back.
    NetPacket_SoltTopList level = Numbered(1, 4);
    dialog->UpdataCommonUI(level);
    dialog->setVisible(false);
    EXPECT_EQ(std::vector<bool>({false, false, false}), normalPagesShown());
    dialog->setVisible(true);
    EXPECT_EQ(std::vector<bool>({false, true, false}), normalPagesShown());
    EXPECT_FALSE(dialog->getPetPage()->isVisible());
}

// The leader's figure: the first fashion match for a player ranking, the last
// for the pet ranking, record 1 without a match.
TEST_F(CombatSortTest, TheLeaderFigureStandsOnTheStand) {
    // The first two cases use the same pair and differ only in the kind of ranking, which is what
    // picks record 2 or record 3. Neither 9/9 nor 3/1 is in the table, so both end at record 1.
    const struct {
        bool pet;
        unsigned profession;
        unsigned fashion;
        const char* file;
    } cases[] = {
        {false, 2, 1, "act/fashion2_1.act"},
        {true, 2, 1, "act/fashion2_2.act"},
        {false, 9, 9, "act/fashion1_1.act"},
        {true, 3, 1, "act/fashion1_1.act"},
    };
    cocos2d::CCNode* stand = Tessarine::NodeUtil::getDeepChildByTag(dialog, CombatSortLayer::kStandTag);
    ASSERT_NE(nullptr, stand);
    cocos2d::CCNode* previous = nullptr;
    for (const auto& c : cases) {
        if (c.pet) {
            NetPacket_PetSoltTopList packet = PetRanking(1, {{"甲", "火狐", 1, 9}}, c.profession, c.fashion);
            dialog->UpdataPetUI(packet);
        } else {
            NetPacket_SoltTopList packet = Ranking(0, 1, {{"甲", 9}}, c.profession, c.fashion);
            dialog->UpdataCommonUI(packet);
        }
        Tessarine::ActionShape* figure = dialog->getFigure();
        ASSERT_NE(nullptr, figure);
        EXPECT_EQ(c.file, std::string(figure->get_SpriteFile().c_str()));
        cocos2d::CCSprite* sprite = figure->GetSprite();
        ASSERT_NE(nullptr, sprite);
        // The sprite hangs under the dialog and not under the stand, so its place has to be
        // carried over from the stand's coordinates. The anchor at the middle of the lower edge
        // makes the sprite's position the point where the feet are.
        EXPECT_EQ(dialog, sprite->getParent());
        EXPECT_EQ(CombatSortLayer::kFigureZOrder, sprite->getZOrder());
        EXPECT_FLOAT_EQ(0.5f, sprite->getAnchorPoint().x);
        EXPECT_FLOAT_EQ(0.0f, sprite->getAnchorPoint().y);
        // Goes from the stand through world space into the dialog, starting at the middle of the
        // stand's width, 20 above its lower edge. The figure is then expected 10 higher, in the
        // dialog's own units.
        const cocos2d::CCPoint foot =
            dialog->convertToNodeSpace(stand->convertToWorldSpace(cocos2d::CCPoint(stand->getContentSize().width / 2, 20)));
        EXPECT_NEAR(foot.x, sprite->getPosition().x, 0.5f);
        EXPECT_NEAR(foot.y + 10, sprite->getPosition().y, 0.5f);
        // The old sprite was retained in the round before, so it can still be asked for its parent
        // after the dialog has let it go. It is released once it has been checked; the last one is
        // released after the loop.
        if (previous) {
            EXPECT_EQ(nullptr, previous->getParent()) << "the old figure leaves";
            previous->release();
        }
        previous = sprite;
        previous->retain();
    }
    if (previous) previous->release();
}

TEST_F(CombatSortTest, NoStandNoFigure) {
    // Gives the stand another tag in a copy of the layout, so the lookup by kStandTag finds
    // nothing. The result is a second dialog beside the fixture's, and the answer goes to that one
    // alone.
    const std::string path = editedLayout(bundleLayout(CombatSortLayer::kLayoutPath),
                                          {{"t=\"80885\"", "t=\"80886\""}}, "combatsort_no_stand.xml");
    CombatSortLayer* bare = build(path);
    ASSERT_NE(nullptr, bare);
    NetPacket_SoltTopList packet = Numbered(0, 3);
    bare->UpdataCommonUI(packet);
    EXPECT_EQ(nullptr, bare->getFigure());
    EXPECT_EQ("三界至尊", text(bare, CombatSortLayer::kLeaderTitleTag)) << "the rest still shows";
}

// A row's own award needs its own table row; its description falls back to
// the last row (and to nothing for an empty table).
TEST_F(CombatSortTest, AwardsOfATableShorterThanTheRanking) {
    // Two award rows against five players: index 1, rank 2, is the last row with an award of its
    // own. The table must be replaced before the answer, because the rows are filled while the
    // answer is handled.
    Tessarine::theAtt.sortListAwards = Awards(2);
    NetPacket_SoltTopList level = Numbered(1, 5);
    dialog->UpdataCommonUI(level);
    CombatSortChildNormalLayer* page = dialog->getNormalPage(1);
    EXPECT_TRUE(shown(row(page, 1), 105));
    EXPECT_FALSE(shown(row(page, 2), 105)) << "row 3 has no award row of its own";

    EXPECT_EQ(nullptr, descOf(page));
    // Pressing works although rank 5 shows no award icon. It falls back to award row 2 and takes
    // the level column, so the item has ID 2. The description is created by this press and
    // anchored to the row's award part.
    row(page, 4)->btnAwardCallback(nullptr);
    Tessarine::ItemDescCtl* desc = descOf(page);
    ASSERT_NE(nullptr, desc) << "the popup under the page";
    EXPECT_TRUE(desc->isVisible());
    ASSERT_NE(nullptr, desc->getItemAttribute());
    EXPECT_EQ(2u, desc->getItemAttribute()->ID) << "the level column";
    EXPECT_TRUE(desc->getGoods());
    EXPECT_EQ(Tessarine::NodeUtil::getDeepChildByTag(row(page, 4), SortNormalUnitCtl::kAwardTag),
              desc->getAnchorNode());

    NetPacket_PetSoltTopList pets = PetRanking(1, {{"甲", "火狐", 1, 9}, {"乙", "青鸾", 1, 8}, {"丙", "白虎", 1, 7}});
    dialog->UpdataPetUI(pets);
    CombatSortChildPetLayer* petPage = dialog->getPetPage();
    EXPECT_FALSE(shown(petRow(petPage, 2), 105));
    petRow(petPage, 2)->btnAwardCallback(nullptr);
    ASSERT_NE(nullptr, descOf(petPage));
    ASSERT_NE(nullptr, descOf(petPage)->getItemAttribute());
    EXPECT_EQ(4u, descOf(petPage)->getItemAttribute()->ID) << "the pet column";

    // The open description is closed first, so that if it is visible at the end only the last
    // press can have opened it. The rows are filled again because clearing the table alone
    // wouldn't touch icons already set.
    Tessarine::theAtt.sortListAwards.clear();
    desc->close();
    NetPacket_SoltTopList again = Numbered(1, 2);
    dialog->UpdataCommonUI(again);
    EXPECT_FALSE(shown(row(page, 0), 105));
    row(page, 0)->btnAwardCallback(nullptr);
    EXPECT_FALSE(desc->isVisible()) << "an empty table describes nothing";
}

TEST_F(CombatSortTest, TheTabsAskForTheirRankings) {
    Tessarine::CTabControlButton* tabs = tabBar();
    ASSERT_NE(nullptr, tabs);
    EXPECT_TRUE(takeFrames().empty()) << "building asks for nothing";
    Tessarine::NetPacket_Null pets(387);
    // Tabs 0 to 2 ask with packet 388 and their own index as the kind; tab 3 asks with packet 387,
    // which has no body. OpenDialg asks for kind 0 as well, so the five expected frames end with
    // two equal ones.
    for (unsigned i : {1u, 2u, 3u, 0u}) ASSERT_TRUE(tabs->activateBtn(i, true)) << i;
    dialog->OpenDialg();
    const std::vector<Bytes> expected = {test_support::IntPacketFrame(388, 1), test_support::IntPacketFrame(388, 2),
                                         test_support::PacketFrame(pets), test_support::IntPacketFrame(388, 0),
                                         test_support::IntPacketFrame(388, 0)};
    EXPECT_EQ(expected, takeFrames());
    EXPECT_NE(nullptr, dialog->getMenuSelectorFunc("btnClose")) << "the base's names first";

    // Without the tower subject the tabs send nothing.
    app->setLeadHero(MakeHero(1, "Other"));
    for (const char* name : {"tabStorePage0", "tabStorePage1", "tabStorePage2", "tabStorePage3"}) press(name);
    dialog->OpenDialg();
    EXPECT_TRUE(takeFrames().empty());
}

TEST_F(CombatSortTest, LookingAtTheLeader) {
    // The request expected at the end: packet 52 with the leader's name as its only string set. It
    // is built up front and compared byte for byte.
    Tessarine::NetPacket_String look(52);
    look.str1 = "甲";
    press("btnlook");
    EXPECT_TRUE(takeFrames().empty()) << "no leader yet";
    EXPECT_EQ("", test_support::TakeToast());

    // The hero leads this ranking, so the look is refused with a toast and no frame is sent.
    // Taking the toast also clears it, which the last check needs in order to find none after
    // looking at another player.
    NetPacket_SoltTopList own = Ranking(0, 1, {{"Hero", 9}});
    dialog->UpdataCommonUI(own);
    press("btnlook");
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ("不能查看自己", test_support::TakeToast());

    NetPacket_SoltTopList other = Ranking(0, 2, {{"甲", 9}, {"Hero", 8}});
    dialog->UpdataCommonUI(other);
    press("btnlook");
    EXPECT_EQ(std::vector<Bytes>{test_support::PacketFrame(look)}, takeFrames());
    EXPECT_EQ("", test_support::TakeToast());
}

// A tapped row's popup takes its name and sits centred on it; a disabled row
// opens nothing.
TEST_F(CombatSortTest, TappingARowOpensThePlayerPopupOverIt) {
    // Both pages are filled before either is tapped, so the normal page is already hidden behind
    // the pet page when its row gets the event. That works because the event is handed straight to
    // the row, past any hit test, and the popup is judged by its own flag.
    NetPacket_SoltTopList combat = Numbered(0, 6);
    dialog->UpdataCommonUI(combat);
    NetPacket_PetSoltTopList pets = PetRanking(1, {{"甲", "火狐", 1, 9}, {"乙", "青鸾", 2, 8}});
    dialog->UpdataPetUI(pets);
    const unsigned click = static_cast<unsigned>(cocos2d::kCCTouchEventClick);
    struct Case {
        cocos2d::CCNode* row;
        Tessarine::TopListBtn* popup;
        const char* name;
    };
    const Case cases[] = {
        {row(dialog->getNormalPage(0), 4), dialog->getNormalPage(0)->getPopup(), "玩家5"},
        {petRow(dialog->getPetPage(), 1), dialog->getPetPage()->getPopup(), "乙"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(nullptr, c.row);
        ASSERT_NE(nullptr, c.popup);
        c.row->rnOnNativeTouchEvent(cocos2d::CCPoint(0, 0), click, nullptr);
        EXPECT_TRUE(c.popup->isVisible()) << c.name;
        EXPECT_EQ(c.name, std::string(c.popup->getTargetName().c_str()));
        cocos2d::CCNode* panel = Tessarine::NodeUtil::getDeepChildByTag(c.popup, Tessarine::TopListBtn::kPanelTag);
        ASSERT_NE(nullptr, panel);
        // The row and the popup's panel have different parents, so their centres can only be
        // compared in world space. Half a unit is allowed for rounding.
        const cocos2d::CCSize& rs = c.row->getContentSize();
        const cocos2d::CCSize& ps = panel->getContentSize();
        const cocos2d::CCPoint rowCentre = c.row->convertToWorldSpace(cocos2d::CCPoint(rs.width / 2, rs.height / 2));
        const cocos2d::CCPoint panelCentre = panel->convertToWorldSpace(cocos2d::CCPoint(ps.width / 2, ps.height / 2));
        EXPECT_NEAR(rowCentre.x, panelCentre.x, 0.5f) << c.name;
        EXPECT_NEAR(rowCentre.y, panelCentre.y, 0.5f) << c.name;
        // Needed for the check after the loop: the normal page's popup must start hidden there, or
        // the disabled row would seem to have opened it.
        c.popup->setVisible(false);
    }
    SortNormalUnitCtl* off = row(dialog->getNormalPage(0), 1);
    off->setEnable(false);
    off->rnOnNativeTouchEvent(cocos2d::CCPoint(0, 0), click, nullptr);
    EXPECT_FALSE(dialog->getNormalPage(0)->getPopup()->isVisible());
}

// The answers open the main layer's cached dialog and fill it.
TEST_F(CombatSortTest, AnswersThroughTheDispatchOpenAndFillTheCachedDialog) {
    using Tessarine::NetDispatch;
    // Installs the real reading and handling of both answers, so the packets take the whole way
    // from the bytes received to the dialog. TearDown removes both handlers again.
    NetDispatch::SetGamePacketHandler(
        388, &NetDispatch::ReadThen<NetPacket_SoltTopList, &Tessarine::ProcessPacket_Common_TopList>);
    NetDispatch::SetGamePacketHandler(
        387, &NetDispatch::ReadThen<NetPacket_PetSoltTopList, &Tessarine::ProcessPacket_Pet_TopList>);
    NetPacket_SoltTopList level = Numbered(1, 3);
    test_support::ReceiveGamePacket(*app, level);
    // This is the main layer's own dialog and not the one the fixture built, so all checks go to
    // it. The pet answer must then reach the same object and not create another.
    CombatSortLayer* cached = mainLayer->getCombatSortLayer();
    ASSERT_NE(nullptr, cached) << "made on first use";
    EXPECT_TRUE(cached->isVisible());
    EXPECT_EQ(std::string("玩家2"), text(row(cached->getNormalPage(1), 1), 101));
    NetPacket_PetSoltTopList pets = PetRanking(2, {{"甲", "火狐", 1, 9}});
    test_support::ReceiveGamePacket(*app, pets);
    EXPECT_EQ(cached, mainLayer->getCombatSortLayer());
    EXPECT_TRUE(cached->getPetPage()->isVisible());
    EXPECT_EQ("宠物排名:2", text(cached, CombatSortLayer::kOwnRankTag));
}

// The same fixture with drawing switched on. The override is read by the base, so everything else
// in SetUp and TearDown stays as it is for the other tests.
class CombatSortRender : public CombatSortTest {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(CombatSortRender, TheLevelAndPetRankings) {
    setLevel(36);
    // The hero stands fourth here to agree with the own rank 4 given to the packet; the code
    // doesn't tie the two together, so they must be changed together.
    const char* names[] = {"逍遥子", "风清扬", "独孤求败", "Hero", "令狐冲", "任我行", "东方不败", "岳不群", "林平之",
                           "田伯光"};
    std::vector<std::pair<std::string, unsigned>> rows;
    // Levels fall by 3 from 80, so the tenth player has 80 - 27 = 53. The checks further down
    // repeat this formula.
    for (int i = 0; i < 10; ++i) rows.push_back({names[i], 80u - 3u * i});
    NetPacket_SoltTopList packet = Ranking(1, 4, rows, 1, 1);
    // The level tab, as when it was tapped.
    if (Tessarine::CTabControlButton* tabs = tabBar()) tabs->setChoosedIndex(1);
    dialog->setVisible(true);
    dialog->UpdataCommonUI(packet);
    // Pictures are delivered once before the frames and once after them, so that any asked for
    // only while drawing are in place before the last two frames. The pixels must be read before
    // the screenshot can be saved.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(10, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("CombatSortRender", "level"));
    // What the pictures are for: the level page's ten players with their
    // levels and the hero's own standing, then the pet page the same way.
    EXPECT_EQ(std::vector<bool>({false, true, false}), normalPagesShown());
    CombatSortChildNormalLayer* page = dialog->getNormalPage(1);
    ASSERT_EQ(10u, page->getGrid()->getUnitCount());
    for (unsigned i = 0; i < 10; ++i) {
        EXPECT_EQ(names[i], text(row(page, i), 101)) << i;
        EXPECT_EQ(std::to_string(80 - 3 * i), text(row(page, i), 102)) << i;
    }
    EXPECT_EQ("等   级： 36", text(dialog, CombatSortLayer::kOwnValueTag));
    EXPECT_EQ("我的排名:4", text(dialog, CombatSortLayer::kOwnRankTag));
    EXPECT_EQ("谁与争锋", text(dialog, CombatSortLayer::kLeaderTitleTag));
    EXPECT_EQ("逍遥子", std::string(dialog->getLeaderName().c_str()));

    // Five pets of five different qualities, so the picture shows five name colours at once. The
    // hero is second, in line with the own rank 2.
    NetPacket_PetSoltTopList pets = PetRanking(2, {{"逍遥子", "九尾狐", 5, 9800}, {"Hero", "火狐", 2, 8600},
                                                   {"风清扬", "青鸾", 3, 7100}, {"令狐冲", "白虎", 1, 5200},
                                                   {"任我行", "玄武", 0, 4100}});
    if (Tessarine::CTabControlButton* tabs = tabBar()) tabs->setChoosedIndex(3);
    dialog->UpdataPetUI(pets);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(4, 1.0f / 30);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("CombatSortRender", "pet"));
    // The level page was visible until now, so this proves that the pet answer replaced it and the
    // saved picture doesn't show one list over the other.
    EXPECT_EQ(std::vector<bool>({false, false, false}), normalPagesShown());
    CombatSortChildPetLayer* petPage = dialog->getPetPage();
    EXPECT_TRUE(petPage->isVisible());
    ASSERT_EQ(5u, petPage->getGrid()->getUnitCount());
    EXPECT_EQ("Hero", text(petRow(petPage, 1), 101));
    EXPECT_EQ("火狐", text(petRow(petPage, 1), 104));
    EXPECT_EQ("8600", text(petRow(petPage, 1), 102));
    EXPECT_EQ("宠物信息", text(dialog, CombatSortLayer::kSectionTitleTag));
    EXPECT_EQ("宠物排名:2", text(dialog, CombatSortLayer::kOwnRankTag));
    EXPECT_EQ("万兽之皇", text(dialog, CombatSortLayer::kLeaderTitleTag));
}

}  // namespace combatsort_test
