// The buff cell (icon, stack count, remaining time, the toast of a click) and
// the pet-dan buff row (the carried pet's dan that grants a buff).

#include "ui/controls/BuffWidgets.h"

#include <gtest/gtest.h>

#include <string>

#include "base/KdxHelper.h"
#include "battle/BuffAttribute.h"
#include "cocos2d/CCTime.h"
#include "support/GameTestSupport.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/SkillWidgetsTestSupport.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/ItemEffectors.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"

namespace buffwidgets_test {

using cocos2d::CCNode;
using cocos2d::CCPoint;
using skill_widgets_test_support::SkillWidgetsFixture;
using Tessarine::BuffAttribute;
using Tessarine::BuffInfoUnitCtl;
using Tessarine::BuffUnitCtl;
using Tessarine::CTTFLabel;

// Fixture for the buff cell and the dan row. Each test builds a widget from a named template in
// the shared scene, feeds it through SetData and reads the result back from child nodes by tag,
// from the toast record or from the log. Buffs and dans are made in memory and meet only through
// the first GUID field: makeBuff(7, ...) pairs with addDan(..., 7). Time comes from the cocos
// clock, which frame() moves on.
class BuffWidgetsTest : public SkillWidgetsFixture {
protected:
    void SetUp() override {
        SkillWidgetsFixture::SetUp();
        copyFixture("ui/config/ui_config_tipinfo.xml", "ui/config/ui_config_tipinfo.xml");
    }
    void TearDown() override {
        // The tip layer is purged before the base fixture tears down, the reverse of the order in
        // SetUp.
        Tessarine::TipInfoLayer::purgeData();
        SkillWidgetsFixture::TearDown();
    }

    // Returns the record by value, and the widgets are given its address: the tests compare
    // getBuff() with &buff. Keep the returned record in a local that outlives each use of the
    // widget.
    BuffAttribute makeBuff(uint32_t guid, const char* name) {
        BuffAttribute buff;
        buff.Guid.Data1 = guid;
        buff.Name = name;
        buff.Icon = "sw/buff.png";
        buff.Effects[0].Classify = 1;
        buff.Effects[0].Amount = 50;
        return buff;
    }
    // Whole seconds, rounded down: 1,999,999 microseconds give 1. End times passed to SetData are
    // on this same scale.
    static long long now() { return cocos2d::CCClock::nowMicros() / 1000000; }
    static std::string label(CCNode* node, int tag) {
        CTTFLabel* l = dynamic_cast<CTTFLabel*>(Tessarine::NodeUtil::getDeepChildByTag(node, tag));
        // A missing label gives its own text, so a broken template cannot pass for a label that is
        // merely empty.
        return l ? l->getString() : std::string("(no label)");
    }
    // A dan item granting the buff with that GUID.
    void addDan(uint32_t id, const char* name, uint32_t buffGuid) {
        Tessarine::ItemAttribute* item = addItem(id, "sw/buff.png", 1);
        item->Name = name;
        REF<Tessarine::Item_InternalDan_Effector> dan;
        dan.CreateInstance();
        // Only Data1 is filled in, as in makeBuff, so the two GUIDs are equal exactly when these
        // numbers are.
        dan->Buff.Data1 = buffGuid;
        item->m_pEffector = dan.get();
    }
    // The lead hero carrying a pet with these dan slots.
    stl::shared_ptr<Tessarine::QMPetUnit> carryPet(int a, int b, int c, int d) {
        // The hero must exist before the pet is hung on it. The pet goes both into the hero's list
        // and into carriedPet.
        makeLeadHero();
        stl::shared_ptr<Tessarine::QMPetUnit> pet = makePet(1, 1);
        const int slots[] = {a, b, c, d};
        for (int i = 0; i < 4; ++i) pet->danSlots[i] = slots[i];
        hero->pets.push_back(pet);
        hero->carriedPet = pet;
        return pet;
    }
};

TEST_F(BuffWidgetsTest, StackCountShowsFromTwo) {
    BuffUnitCtl* cell = mgr()->createNodeFromCommonCtlName<BuffUnitCtl>("sw_buff_unit", scene);
    ASSERT_NE(nullptr, cell);
    BuffAttribute buff = makeBuff(7, "狂暴");
    struct Case {
        unsigned int count;
        const char* text;
    };
    // One cell takes all four counts in turn. Going from 3 to 1 proves that a label already shown
    // is hidden again, and from 0 to 2 that it comes back.
    const Case cases[] = {{3, "3次"}, {1, nullptr}, {0, nullptr}, {2, "2次"}};
    for (const Case& c : cases) {
        cell->SetData(&buff, c.count, 0);
        CCNode* count = cell->getChildByTag(BuffUnitCtl::kCountTag);
        EXPECT_EQ(c.text != nullptr, count->isVisible()) << c.count;
        if (c.text) {
            EXPECT_EQ(c.text, label(cell, BuffUnitCtl::kCountTag));
        }
    }
    // The icon's picture is loaded in the background, so its size can be checked only after
    // delivery.
    ASSERT_TRUE(deliverPictures());
    EXPECT_EQ(30, pictureSize(cell->getChildByTag(BuffUnitCtl::kIconTag)));
    EXPECT_EQ(&buff, cell->getBuff());
}

TEST_F(BuffWidgetsTest, TimerOnlyForAnEndStillAhead) {
    BuffUnitCtl* cell = mgr()->createNodeFromCommonCtlName<BuffUnitCtl>("sw_buff_unit", scene);
    ASSERT_NE(nullptr, cell);
    Tessarine::TimeCountCtl* timer = dynamic_cast<Tessarine::TimeCountCtl*>(cell->getChildByTag(BuffUnitCtl::kTimerTag));
    ASSERT_NE(nullptr, timer);
    struct Case {
        long long offset;  // from now; 0 means an end time of 0
        bool shown;
    };
    // The value 1 is the smallest offset that still shows the timer, and it must then report 1
    // second left. Showing and hiding alternate on the same cell, so a stale timer would be
    // noticed.
    const Case cases[] = {{90, true}, {-5, false}, {0, false}, {1, true}};
    for (const Case& c : cases) {
        const long long end = c.offset == 0 ? 0 : now() + c.offset;
        cell->SetData("sw/buff.png", 1, end, "说明");
        EXPECT_EQ(c.shown, timer->isVisible()) << c.offset;
        if (c.shown) {
            EXPECT_EQ(static_cast<unsigned int>(c.offset), timer->getLastSecs());
        }
    }
    // A negative end time, unlike the -5 case above, which is a real moment five seconds ago.
    cell->SetData("sw/buff.png", 1, -20, "");
    EXPECT_FALSE(timer->isVisible());
    // Counting down on the clock.
    cell->SetData("sw/buff.png", 1, now() + 90, "");
    // The timer follows the clock without another SetData: 90 seconds less the 30 of this frame
    // leave 60.
    frame(30.0f);
    EXPECT_EQ(60u, timer->getLastSecs());
}

TEST_F(BuffWidgetsTest, ClickToastsTheRecordsDescriptionOrTheGivenText) {
    BuffUnitCtl* cell = mgr()->createNodeFromCommonCtlName<BuffUnitCtl>("sw_buff_unit", scene);
    ASSERT_NE(nullptr, cell);
    cell->SetData("sw/buff.png", 2, 0, "攻击提升");
    // The text form carries no record, so getBuff() stays null and the toast falls back to the
    // given text.
    EXPECT_EQ(nullptr, cell->getBuff());
    EXPECT_EQ(0x1u, cell->rnOnNativeTouchEvent(CCPoint(5, 5), 0x1, nullptr));
    EXPECT_EQ("攻击提升", test_support::TakeToast());

    BuffAttribute buff = makeBuff(7, "狂暴");
    cell->SetData(&buff, 2, 0);
    // The record form leaves the stored text empty. The toast text is taken from the record when
    // the click comes.
    EXPECT_TRUE(cell->getDescription().IsEmpty());
    cell->rnOnNativeTouchEvent(CCPoint(5, 5), 0x1, nullptr);
    EXPECT_EQ(std::string(buff.GetDescription().c_str()), test_support::TakeToast());
    // A record set once stays: a later text form keeps it for the toast.
    cell->SetData("sw/buff.png", 2, 0, "别的");
    cell->rnOnNativeTouchEvent(CCPoint(5, 5), 0x1, nullptr);
    EXPECT_EQ(std::string(buff.GetDescription().c_str()), test_support::TakeToast());

    // The toast was already taken above, so an empty result here means that event 0x200 raised no
    // new one.
    cell->rnOnNativeTouchEvent(CCPoint(5, 5), 0x200, nullptr);
    EXPECT_EQ("", test_support::TakeToast()) << "only a click";
}

TEST_F(BuffWidgetsTest, DanRowNamesTheLastCarriedDanGrantingTheBuff) {
    addDan(501, "火灵丹", 7);
    addDan(502, "水灵丹", 8);
    addDan(503, "烈焰丹", 7);
    BuffAttribute buff = makeBuff(7, "狂暴");
    // The expected ending comes from the record itself, so the test checks the dan's name and the
    // joining, not the wording of the effects.
    const std::string gained = buff.GetDescriptionEx().c_str();
    struct Case {
        int slots[4];
        std::string text;
    };
    // In the second case 501 and 503 both grant buff 7, and the later slot wins. In the third, 502
    // grants buff 8, 0 is an empty slot and 999 has no item, so no dan matches and the text is
    // cleared.
    const Case cases[] = {
        {{501, 0, -1, -1}, "成功触发内丹：火灵丹 获得属性：" + gained},
        {{501, 502, 503, 0}, "成功触发内丹：烈焰丹 获得属性：" + gained},
        {{502, 0, 0, 999}, ""},
        {{-1, -1, -1, -1}, ""},
    };
    for (const Case& c : cases) {
        carryPet(c.slots[0], c.slots[1], c.slots[2], c.slots[3]);
        BuffInfoUnitCtl* row = mgr()->createNodeFromCommonCtlName<BuffInfoUnitCtl>("sw_buff_info", scene);
        ASSERT_NE(nullptr, row);
        row->SetData(&buff);
        EXPECT_EQ(c.text, label(row, BuffInfoUnitCtl::kTextTag)) << c.slots[0];
        EXPECT_EQ(&buff, row->getBuff());
    }
}

TEST_F(BuffWidgetsTest, DanRowIsLeftWithoutACarriedPetOrABuff) {
    BuffInfoUnitCtl* row = mgr()->createNodeFromCommonCtlName<BuffInfoUnitCtl>("sw_buff_info", scene);
    ASSERT_NE(nullptr, row);
    BuffAttribute buff = makeBuff(7, "狂暴");
    row->SetData(&buff);
    // "before" is the text the template starts with. Without a hero or a carried pet the row does
    // not touch it, whereas a carried pet without a matching dan empties it.
    EXPECT_EQ("before", label(row, BuffInfoUnitCtl::kTextTag)) << "no lead hero";
    makeLeadHero();
    row->SetData(&buff);
    EXPECT_EQ("before", label(row, BuffInfoUnitCtl::kTextTag)) << "no carried pet";
    // The record is remembered even though no text could be written, and the null passed next does
    // not replace it.
    EXPECT_EQ(&buff, row->getBuff());
    row->SetData(nullptr);
    EXPECT_EQ(&buff, row->getBuff());
}

// The sample bundle's buff cell and skill marks build as the widgets use them.
TEST_F(BuffWidgetsTest, SampleBundleTemplatesBuild) {
    // The sample layout has to be in place before the first node is made from it.
    copyFixture("../../assets/ui/config/ui_config_common.xml", "ui/config/ui_config_common.xml");
    cells_test_support::cellsLog().clear();
    BuffUnitCtl* cell = mgr()->createNodeFromCommonCtlName<BuffUnitCtl>("common_buff_unit", scene);
    ASSERT_NE(nullptr, cell);
    cell->SetData("ui/image/skill/buff_power.png", 3, now() + 75, "攻击提升");
    EXPECT_EQ("3次", label(cell, BuffUnitCtl::kCountTag));
    EXPECT_TRUE(cell->getChildByTag(BuffUnitCtl::kTimerTag)->isVisible());
    EXPECT_EQ(0x1u, cell->rnOnNativeTouchEvent(CCPoint(5, 5), 0x1, nullptr)) << "takes clicks";
    EXPECT_EQ(1u, cells_test_support::cellsLogCount("TipInfoLayer: 攻击提升"));
    // Cleared again so that the final check for an empty log covers the skill icon alone, without
    // the toast line counted above.
    cells_test_support::cellsLog().clear();

    Tessarine::SkillIconCtl* icon = Tessarine::SkillIconCtl::create();
    icon->setContentSize(cocos2d::CCSize(80, 80));
    scene->addChild(icon);
    icon->setLocked(true);
    icon->setCanLearn(true);
    icon->setCanUpLev(true, false);
    icon->setChoose(true);
    const int marks[] = {Tessarine::SkillIconCtl::kLockTag, Tessarine::SkillIconCtl::kCanLearnTag,
                         Tessarine::SkillIconCtl::kCanUpLevTag, Tessarine::SkillIconCtl::kChooseTag};
    for (int tag : marks) EXPECT_NE(nullptr, icon->getChildByTag(tag)) << tag;
    ASSERT_TRUE(deliverPictures());
    // The streamed front() is evaluated only when the check fails, and then the log has at least
    // one line.
    EXPECT_TRUE(cells_test_support::cellsLog().empty()) << cells_test_support::cellsLog().front();
}

}  // namespace buffwidgets_test
