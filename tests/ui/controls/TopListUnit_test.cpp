// The arena ranking row: the place badge and text, and the entry of the
// ranking packet with its figure (players by fashion, NPCs by record).

#include "ui/controls/TopListUnit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "net/packets/ArenaPackets.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/MissionStageTestSupport.h"
#include "ui/controls/NodeUtil.h"

namespace toplistunit_test {

using mission_stage_test_support::ClickRecorder;
using mission_stage_test_support::MissionStageFixture;
using Tessarine::NetPacket_AthleticsTopList;
using Tessarine::TopListUnit;

// Fills ranking rows from a packet put together in SetUp and checks the texts, the badge and the
// figure that the row builds from the profession and unit id of an entry. The fashion and NPC
// records are chosen so that each way of finding a figure file leads to a file name that tells
// which record was used. SetUnit with an index alone sets the place; with the packet it also fills
// in name, power and figure. Texts are found by tag, figures by their z-order.
std::string Text(cocos2d::CCNode* row, int tag) {
    Tessarine::CTTFLabel* label = dynamic_cast<Tessarine::CTTFLabel*>(Tessarine::NodeUtil::getDeepChildByTag(row, tag));
    return label ? label->getString() : std::string("<none>");
}

// The row's figures: its children at the figure's z-order.
std::vector<cocos2d::CCNode*> Figures(TopListUnit* row) {
    std::vector<cocos2d::CCNode*> out;
    cocos2d::CCArray* children = row->getChildren();
    // A node without children may have no array at all, so the pointer is tested along with the
    // count.
    for (unsigned int i = 0; children && i < children->count(); ++i) {
        cocos2d::CCNode* child = static_cast<cocos2d::CCNode*>(children->objectAtIndex(i));
        if (child->getZOrder() == TopListUnit::kFigureZOrder) out.push_back(child);
    }
    return out;
}

class TopListRow : public MissionStageFixture {
protected:
    void SetUp() override {
        MissionStageFixture::SetUp();
        // Fashions of profession 1: two of class 2 (the later wins), one of
        // class 3 for profession 2; a battle NPC with its own figure.
        useFigures({{1, "布衣"}, {2, "红袍"}, {3, "金甲"}, {4, "青衫"}}, {{40, "木人"}});
        // The id of a record and its class are different numbers: class 2 of profession 1 is held
        // by records 2 and 3. Their file names differ, so a test can see which of the two was
        // taken.
        const struct {
            unsigned id, profession, fashion;
            const char* file;
        } rows[] = {{1, 1, 1, "act/fashion1_1.act"},
                    {2, 1, 2, "act/fashion1_2.act"},
                    {3, 1, 2, "act/fashion2_1.act"},
                    {4, 2, 3, "act/fashion2_2.act"}};
        for (const auto& r : rows) {
            fashion(r.id)->Profession = static_cast<Tessarine::ProfessionClassify>(r.profession);
            fashion(r.id)->Fashion = static_cast<Tessarine::FashionClassify>(r.fashion);
            fashion(r.id)->ActFile = r.file;
        }
        battleNpc(40)->Action = "act/npc1.act";
        for (unsigned int i = 0; i < NetPacket_AthleticsTopList::c_RowCount; ++i) {
            list.units[i].roleName = ("玩家" + std::to_string(i + 1)).c_str();
            // Power falls from 9000 at index 0 to 1000 at index 8, which gives each place its own
            // text. The subtraction is unsigned, so i must not go beyond 9.
            list.units[i].combatPower = 1000 * (9 - i);
            list.units[i].profession = 1;
            // This is a fashion class, not a record id; with profession 1 it leads to record 3 and
            // so to fashion2_1.act.
            list.units[i].fashionOrNpcId = 2;
        }
    }
    NetPacket_AthleticsTopList list{143};
};

TEST_F(TopListRow, PlaceShowsItsBadgeAndText) {
    TopListUnit* row = build<TopListUnit>("jjc_list_unit", scene);
    ASSERT_NE(nullptr, row);
    cocos2d::CCNode* badge = row->getChildByTag(1);
    // The index counts from 0 and the text from 1, so 0 reads "第1名" and 5 reads "第6名".
    row->SetUnit(0u);
    EXPECT_EQ("第1名", Text(row, 7));
    ASSERT_NE(nullptr, badge->getChildByTag(-3));
    EXPECT_FLOAT_EQ(48.0f, badge->getChildByTag(-3)->getContentSize().width);
    // A later place: its own text.
    row->SetUnit(5u);
    EXPECT_EQ("第6名", Text(row, 7));
}

TEST_F(TopListRow, FirstPlaceFigureIsLargerAndASecondSetLeavesOneFigure) {
    // Only index 0 gets the larger scale. Index 1 checks the step right after it and index 8 the
    // far end of the list.
    struct Case {
        unsigned int index;
        float scale;
    } const cases[] = {{0, 1.2f}, {1, 0.8f}, {8, 0.8f}};
    for (const Case& c : cases) {
        TopListUnit* row = build<TopListUnit>("jjc_list_unit", scene);
        ASSERT_NE(nullptr, row);
        row->SetUnit(c.index, list);
        // The second call must take the first figure away before adding its own; otherwise Figures
        // would find two.
        row->SetUnit(c.index, list);
        EXPECT_EQ("玩家" + std::to_string(c.index + 1), Text(row, 5));
        EXPECT_EQ("战力:" + std::to_string(1000 * (9 - c.index)), Text(row, 6));
        ASSERT_NE(nullptr, row->getFigure()) << c.index;
        EXPECT_EQ(std::string("act/fashion2_1.act"), row->getFigure()->get_SpriteFile().c_str())
            << "the last fashion of the class";
        const std::vector<cocos2d::CCNode*> figures = Figures(row);
        ASSERT_EQ(1u, figures.size()) << c.index;
        EXPECT_EQ(row->getFigure()->GetSprite(), figures[0]);
        // The anchor is the middle of the lower edge, so a larger scale makes the figure grow
        // upwards from where it stands.
        EXPECT_FLOAT_EQ(0.5f, figures[0]->getAnchorPoint().x);
        EXPECT_FLOAT_EQ(0.0f, figures[0]->getAnchorPoint().y);
        EXPECT_NEAR(c.scale, figures[0]->getScale(), 0.001f) << c.index;
        row->removeFromParent();
    }
}

TEST_F(TopListRow, FigureFileByProfessionAndNpc) {
    // Profession 0 marks an NPC, and the unit is then a battle NPC id; otherwise the unit is a
    // fashion class of that profession. Class 9 does not exist, so {2, 9} falls back to record 1
    // even though that one belongs to profession 1. For NPCs there is no such fallback: 41 leaves
    // the row without a figure.
    struct Case {
        unsigned char profession;
        unsigned int unit;
        const char* file;  // null: no figure
    } const cases[] = {
        {1, 1, "act/fashion1_1.act"},
        {2, 3, "act/fashion2_2.act"},
        {2, 9, "act/fashion1_1.act"},  // no such fashion: record 1's
        {0, 40, "act/npc1.act"},
        {0, 41, nullptr},              // no such NPC: name and power only
    };
    for (const Case& c : cases) {
        TopListUnit* row = build<TopListUnit>("jjc_list_unit", scene);
        ASSERT_NE(nullptr, row);
        // Only entry 3 is rewritten in each round, so the name stays "玩家4" whatever figure is
        // asked for.
        list.units[3].profession = c.profession;
        list.units[3].fashionOrNpcId = c.unit;
        row->SetUnit(3, list);
        EXPECT_EQ("玩家4", Text(row, 5));
        // The profession is kept even when no figure could be built.
        EXPECT_EQ(c.profession, row->getProfession());
        if (c.file) {
            ASSERT_NE(nullptr, row->getFigure()) << c.file;
            EXPECT_EQ(std::string(c.file), row->getFigure()->get_SpriteFile().c_str());
        } else {
            EXPECT_EQ(nullptr, row->getFigure());
            EXPECT_TRUE(Figures(row).empty());
        }
        row->removeFromParent();
    }
}

TEST_F(TopListRow, EntryPastTheListChangesNothing) {
    TopListUnit* row = build<TopListUnit>("jjc_list_unit", scene);
    ASSERT_NE(nullptr, row);
    // The row count itself is the first index past the end, the tightest case for the range check.
    row->SetUnit(NetPacket_AthleticsTopList::c_RowCount, list);
    EXPECT_EQ(nullptr, row->getFigure());
    // A single blank is the text the label had before, so nothing was written to it.
    EXPECT_EQ(" ", Text(row, 5));

    ClickRecorder recorder;
    row->setListener(&recorder, callfuncO_selector(ClickRecorder::onObject));
    row->rnOnNativeTouchEvent(cocos2d::CCPointZero, cocos2d::kCCTouchEventClick, nullptr);
    row->setEnable(false);
    row->rnOnNativeTouchEvent(cocos2d::CCPointZero, cocos2d::kCCTouchEventClick, nullptr);
    // Two clicks were sent and one is recorded: the row passes a click on even without an entry,
    // but not once it is disabled.
    EXPECT_EQ(std::vector<cocos2d::CCObject*>{row}, recorder.clicked);
}

}  // namespace toplistunit_test
