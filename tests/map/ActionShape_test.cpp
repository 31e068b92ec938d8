#include <gtest/gtest.h>

#include "cocos2d/CCNode.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "map/UnitMoveInBattle.h"

using Tessarine::ActionShape;

TEST(ActionShapeStateTest, SpriteFileChangesOnlyWhenDifferent) {
    REF<ActionShape> s;
    s.CreateInstance();
    struct Step {
        const char* file;
        bool changed;
        const char* current;
    };
    const Step steps[] = {
        {nullptr, false, ""},  // nothing yet, nothing given
        {"", false, ""},
        {"role/hero.xml", true, "role/hero.xml"},
        {"role/hero.xml", false, "role/hero.xml"},
        {"role/wolf.xml", true, "role/wolf.xml"},
    };
    s->set_ActName("idle", true, true, 0);
    for (const Step& st : steps) {
        EXPECT_EQ(s->set_SpriteFile(st.file, false), st.changed) << (st.file ? st.file : "null");
        EXPECT_STREQ(s->get_SpriteFile().c_str(), st.current);
        EXPECT_STREQ(s->get_ActName().c_str(), "idle");  // the action carries over
    }
}

TEST(ActionShapeStateTest, FigureStateAndNode) {
    REF<ActionShape> s;
    s.CreateInstance();
    EXPECT_FALSE(s->IsFaceLeft());
    EXPECT_TRUE(s->get_Visible());
    EXPECT_EQ(s->get_Scale(), 1.0f);
    EXPECT_EQ(s->Flags, 0u);
    EXPECT_EQ(s->GetNode(), nullptr);
    EXPECT_FALSE(s->set_ActName(nullptr, true, true, 0));

    s->SetFlip(true);
    s->set_Visible(false);
    s->set_Scale(0.5f);
    s->set_Location(cocos2d::CCPoint(3.0f, 4.0f));
    EXPECT_TRUE(s->IsFaceLeft());
    EXPECT_FALSE(s->get_Visible());
    EXPECT_EQ(s->get_Scale(), 0.5f);
    EXPECT_EQ(s->get_Location().x, 3.0f);
    EXPECT_EQ(s->get_Location().y, 4.0f);

    s->SetAnchor(0.1f, 0.2f);  // no sprite to anchor yet
    EXPECT_EQ(s->GetAnchor().x, 0.5f);
    EXPECT_EQ(s->GetAnchor().y, 0.5f);

    cocos2d::CCSprite* node = new cocos2d::CCSprite();
    node->init();
    s->SetNode(node);
    EXPECT_EQ(node->retainCount(), 2u);
    s->SetAnchor(0.1f, 0.2f);
    EXPECT_EQ(s->GetAnchor().y, 0.2f);
    EXPECT_EQ(node->getAnchorPoint().x, 0.1f);
    EXPECT_EQ(node->getAnchorPoint().y, 0.2f);
    s->SetNode(node);  // the same node is not retained twice
    EXPECT_EQ(node->retainCount(), 2u);
    s = nullptr;  // the shape lets go of its node
    EXPECT_EQ(node->retainCount(), 1u);
    node->release();
}

TEST(ActionShapeStateTest, BattleMoveWithoutMeshFindsNothing) {
    Tessarine::UnitMoveInBattle m;
    cocos2d::CCPoint out(7.0f, 8.0f);
    EXPECT_FALSE(m.FindValidPosInDirection(cocos2d::CCPoint(1.0f, 2.0f), 3, out));
    EXPECT_EQ(out.x, 7.0f);
    EXPECT_EQ(out.y, 8.0f);
    m.update(0.1f);
    m.UpdateCellPos(out);
    m.UpdateCameraPos();
}
