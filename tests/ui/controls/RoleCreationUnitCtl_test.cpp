// The profession cell: its picture by profession (with the first entry as
// fallback), and clicks reported to its listener while enabled.

#include "ui/controls/RoleCreationUnitCtl.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/controls/CellsTestSupport.h"
#include "ui/controls/NodeUtil.h"

namespace rolecreationunitctl_test {

using cells_test_support::CellsFixture;
using cocos2d::CCNode;
using cocos2d::CCObject;
using cocos2d::CCPoint;
using Tessarine::ProfessionClassify;
using Tessarine::RoleCreationUnitCtl;
using Tessarine::NodeUtil::getDeepChildByTag;

struct ClickTarget : CCObject {
    void onClick(CCObject* sender) { senders.push_back(sender); }
    std::vector<CCObject*> senders;
};

class RoleCreationUnitCtlTest : public CellsFixture {
protected:
    // The cell with its parts from the template, as the layout builds it.
    RoleCreationUnitCtl* makeCell() {
        RoleCreationUnitCtl* cell = RoleCreationUnitCtl::create();
        scene->addChild(cell);
        EXPECT_TRUE(mgr()->createChildFromXml(cell, mgr()->getCommonData("cells_role_unit")));
        EXPECT_TRUE(cell->initAfterCreate());
        return cell;
    }
};

TEST_F(RoleCreationUnitCtlTest, PictureByProfession) {
    RoleCreationUnitCtl* cell = makeCell();
    CCNode* picture = getDeepChildByTag(cell, 1);
    ASSERT_NE(nullptr, picture);
    EXPECT_FALSE(picture->isVisible());
    EXPECT_EQ(Tessarine::Profession_None, cell->getProfession());
    struct Case {
        unsigned int profession;
        unsigned int kept;  // profession afterwards
        int picture;        // pixel size afterwards
    };
    // In order; 3 has no entry of its own and takes entry 0.
    const Case cases[] = {
        {0, 0, 0}, {2, 2, 32}, {4, 2, 32}, {1, 1, 31}, {3, 3, 31}, {0xFFFFFFFFu, 3, 31},
    };
    for (const Case& c : cases) {
        cell->SetUnit(static_cast<ProfessionClassify>(c.profession));
        EXPECT_EQ(c.kept, static_cast<unsigned int>(cell->getProfession())) << c.profession;
        EXPECT_EQ(c.picture, pictureSize(picture)) << c.profession;
        EXPECT_EQ(c.picture != 0, picture->isVisible()) << c.profession;
    }

    // Without its picture part the profession is still taken.
    RoleCreationUnitCtl* bare = RoleCreationUnitCtl::create();
    bare->SetUnit(Tessarine::Profession_2);
    EXPECT_EQ(Tessarine::Profession_2, bare->getProfession());
}

TEST_F(RoleCreationUnitCtlTest, ClicksReachTheListenerWhileEnabled) {
    RoleCreationUnitCtl* cell = makeCell();
    EXPECT_EQ(0x20000E01u, cell->getTouchFlags());
    EXPECT_TRUE(cell->getEnable());
    // No listener yet: the click is taken and nothing is called.
    EXPECT_EQ(1u, cell->rnOnNativeTouchEvent(CCPoint(1, 1), 1, nullptr));

    ClickTarget target;
    cell->setListener(&target, callfuncO_selector(ClickTarget::onClick));
    struct Case {
        bool enabled;
        unsigned int event;
        unsigned int result;
        size_t calls;  // listener calls so far
    };
    const Case cases[] = {
        {true, 0x1, 0x1, 1},  {true, 0x200, 0x200, 1}, {true, 0x4, 0, 1},
        {false, 0x1, 0x1, 1}, {true, 0x1, 0x1, 2},     {true, 0x80000001u, 0x1, 2},
    };
    for (const Case& c : cases) {
        cell->setEnable(c.enabled);
        EXPECT_EQ(c.enabled, cell->getEnable());
        EXPECT_EQ(c.result, cell->rnOnNativeTouchEvent(CCPoint(1, 1), c.event, nullptr)) << c.event;
        EXPECT_EQ(c.calls, target.senders.size()) << c.event;
    }
    EXPECT_EQ(cell, target.senders.back());
    cell->setListener(nullptr, nullptr);
}

}  // namespace rolecreationunitctl_test
