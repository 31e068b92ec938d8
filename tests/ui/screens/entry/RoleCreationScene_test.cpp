// Role creation on the sample bundle: the first profession shown, the
// marker, name pictures, ratings and the standing figure of the chosen one;
// turning by buttons, icon taps and drags on the stepped clock; the pages'
// entrance, exit and floating; the random name and the name checks; the
// create request's bytes, the button's 10 s wait and its early return on a
// refusal; the text-too-long toast; the back key; missing layout parts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/RandomSource.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTouch.h"
#include "map/ActionShape.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/RoleCreationUnitCtl.h"
#include "ui/screens/entry/RoleScreensTestSupport.h"

namespace rolecreation_test {

using capturing_app_support::Bytes;
using capturing_app_support::Cat;
using capturing_app_support::Frame;
using capturing_app_support::Str;
using capturing_app_support::ZigZag;
using rolescreens_test_support::entryLogged;
using rolescreens_test_support::RoleScreensFixture;
using Tessarine::ProfLayerUnit;
using Tessarine::RoleCreationLayer;
using Tessarine::RoleCreationScene;
typedef kdx_singlebyte::XString XString;

// ---- the pure rules ----

TEST(RoleCreationNameRules, PickingAWordCutsAtSingleSpacesAndTrims) {
    struct Case {
        const char* list;
        int random;
        const char* word;
    };
    const Case cases[] = {
        {"李 王 张", 0, "李"},
        {"李 王 张", 4, "王"},   // modulo the number of words
        {"李 王 张", -7, "李"},  // a negative draw counts as 0
        {"独", 99, "独"},
        {"\n\t李 王\r\n", 0, "李"},  // the element's own line breaks go
        {"\n\t李 王\r\n", 1, "王"},
        {"a  b", 1, ""},  // two spaces: an empty word between
        {"", 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " / " + std::to_string(c.random));
        EXPECT_STREQ(c.word, RoleCreationLayer::PickNameWord(XString(c.list), c.random).c_str());
    }
}

TEST(RoleCreationNameRules, TheChecksRefuseInOrder) {
    const std::vector<XString> banned = {XString("管理员"), XString("GM")};
    struct Case {
        const char* name;
        const char* placeholder;
        RoleCreationLayer::NameCheck check;
    };
    const Case cases[] = {
        {nullptr, "请输入角色名称", RoleCreationLayer::kNameEmpty},
        {"", "请输入角色名称", RoleCreationLayer::kNameEmpty},
        {"请输入角色名称", "请输入角色名称", RoleCreationLayer::kNameEmpty},
        {"小明", nullptr, RoleCreationLayer::kNameAccepted},
        {"小明", "请输入角色名称", RoleCreationLayer::kNameAccepted},
        {"小.明", "", RoleCreationLayer::kNameInvalidChar},
        {"小 明", "", RoleCreationLayer::kNameInvalidChar},
        {"小\t明", "", RoleCreationLayer::kNameInvalidChar},
        {"a/b", "", RoleCreationLayer::kNameInvalidChar},
        {"`", "", RoleCreationLayer::kNameInvalidChar},
        {"a\\b", "", RoleCreationLayer::kNameInvalidChar},
        {"G M", "", RoleCreationLayer::kNameInvalidChar},  // the characters before the words
        {"管理员小王", "", RoleCreationLayer::kNameForbiddenWord},
        {"xGMx", "", RoleCreationLayer::kNameForbiddenWord},
        {"小王_1", "", RoleCreationLayer::kNameAccepted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(c.check, RoleCreationLayer::CheckRoleName(c.name, c.placeholder, banned));
    }
    // Every character of the refusal's list is refused, and only those and the blanks.
    const std::string listed = "`~!@#$%^&*()=+|\\;:'\"<>,.?/";
    EXPECT_EQ(26u, listed.size());
    for (char c : listed) {
        const char name[] = {'a', c, '\0'};
        EXPECT_EQ(RoleCreationLayer::kNameInvalidChar, RoleCreationLayer::CheckRoleName(name, "", banned))
            << c;
    }
    for (const char* fine : {"a-b", "a_b", "a[b]", "a{b}"})
        EXPECT_EQ(RoleCreationLayer::kNameAccepted, RoleCreationLayer::CheckRoleName(fine, "", banned))
            << fine;

    EXPECT_STREQ("请输入角色名称",
                 RoleCreationLayer::NameCheckMessage(RoleCreationLayer::kNameEmpty).c_str());
    EXPECT_EQ("角色名称不能包含下列字符\n" + listed,
              std::string(RoleCreationLayer::NameCheckMessage(RoleCreationLayer::kNameInvalidChar).c_str()));
    EXPECT_STREQ("角色名称包含禁忌用词，请另外起名",
                 RoleCreationLayer::NameCheckMessage(RoleCreationLayer::kNameForbiddenWord).c_str());
    EXPECT_STREQ("", RoleCreationLayer::NameCheckMessage(RoleCreationLayer::kNameAccepted).c_str());
}

// ---- the screen ----

class RoleCreationScreen : public RoleScreensFixture {
protected:
    // The scene the application's switch shows, entered; the draws of the
    // first profession and the random name come from the script.
    RoleCreationLayer* show(const std::vector<int>& draws) {
        KDX::ScopedRandomScript script(draws);
        app->SwitchTo_RoleCreationScene();
        frame();
        RoleCreationScene* scene = running<RoleCreationScene>();
        EXPECT_NE(nullptr, scene);
        EXPECT_EQ(static_cast<cocos2d::CCScene*>(scene), app->getRoleCreationScene());
        return scene ? scene->getRoleCreationLayer() : nullptr;
    }
    // Waits out a turn.
    void settle() { run(1.0f); }

    static Tessarine::CTextField* field(RoleCreationLayer* layer) {
        return dynamic_cast<Tessarine::CTextField*>(
            Tessarine::NodeUtil::getDeepChildByTag(layer, RoleCreationLayer::kTagNameField));
    }
    static cocos2d::CCMenuItem* button(RoleCreationLayer* layer, int tag) {
        return dynamic_cast<cocos2d::CCMenuItem*>(Tessarine::NodeUtil::getDeepChildByTag(layer, tag));
    }
    static Tessarine::RoleCreationUnitCtl* icon(RoleCreationLayer* layer, unsigned int profession) {
        return dynamic_cast<Tessarine::RoleCreationUnitCtl*>(Tessarine::NodeUtil::getDeepChildByTag(
            layer, RoleCreationLayer::kTagProfIconBase + static_cast<int>(profession)));
    }
    static cocos2d::CCPoint world(cocos2d::CCNode* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }
    // Turns one step at a time until the profession is chosen.
    void choose(RoleCreationLayer* layer, unsigned int profession) {
        for (int i = 0; i < 3 && layer->getProfession() != profession; ++i) {
            layer->scrollRightCallback(nullptr);
            settle();
        }
        ASSERT_EQ(profession, layer->getProfession());
    }
    // A drag from (x0, y0) by (dx, dy) in view points, then its end.
    static void drag(RoleCreationLayer* layer, float x0, float y0, float dx, float dy, bool end = true) {
        cocos2d::CCTouch* touch = new cocos2d::CCTouch();
        touch->setTouchInfo(0, x0, y0);
        touch->setTouchInfo(0, x0 + dx, y0 + dy);
        layer->rnOnNativeTouchEvent(cocos2d::CCPoint(0, 0), cocos2d::kCCTouchEventDrag, touch);
        if (end) layer->rnOnNativeTouchEvent(cocos2d::CCPoint(0, 0), cocos2d::kCCTouchEventDragEnd, touch);
        touch->release();
    }
    Bytes createFrame(const std::string& name, unsigned char profession) {
        return Frame(39, Cat(Str(name), Bytes{profession}));
    }
    static Bytes logFrame(int a, int b, int c) {
        return Frame(240, Cat(Cat(ZigZag(a), ZigZag(b)), ZigZag(c)));
    }
};

TEST_F(RoleCreationScreen, TheFirstProfessionShownIsTwoOrThreeWithItsParts) {
    struct Case {
        int draw;  // the profession draw: % 2 + 1, then one turn on
        unsigned int profession;
        float ratings[3];  // db/csv/profession_evaluate.csv, out of 5
        const char* name;  // the scripted name draws below
    };
    const Case cases[] = {
        {0, 2, {60, 100, 40}, "刘云飞"},
        {1, 3, {80, 40, 100}, "刘月华"},  // profession 3 takes the female names
        {6, 2, {60, 100, 40}, "刘云飞"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        RoleCreationLayer* layer = show({c.draw, 3, 5});
        ASSERT_NE(nullptr, layer);
        EXPECT_EQ(c.profession, layer->getProfession());
        EXPECT_TRUE(layer->isAnimating());
        EXPECT_STREQ(c.name, field(layer)->getString());

        // Marker on the chosen icon, which is larger; its name picture alone shows.
        cocos2d::CCNode* marker =
            Tessarine::NodeUtil::getDeepChildByTag(layer, RoleCreationLayer::kTagChooseMarker);
        ASSERT_NE(nullptr, marker);
        EXPECT_TRUE(world(marker).equals(world(icon(layer, c.profession))));
        for (unsigned int p = 1; p <= 3; ++p) {
            SCOPED_TRACE(p);
            EXPECT_FLOAT_EQ(p == c.profession ? 1.2f : 1.0f, icon(layer, p)->getScale());
            EXPECT_EQ(static_cast<unsigned int>(p),
                      static_cast<unsigned int>(icon(layer, p)->getProfession()));
            cocos2d::CCNode* picture = Tessarine::NodeUtil::getDeepChildByTag(
                layer, RoleCreationLayer::kTagNamePictureBase + static_cast<int>(p));
            ASSERT_NE(nullptr, picture);
            EXPECT_EQ(p == c.profession, picture->isVisible());
        }
        for (int i = 0; i < 3; ++i) {
            Tessarine::CProgressTimer* bar = dynamic_cast<Tessarine::CProgressTimer*>(
                Tessarine::NodeUtil::getDeepChildByTag(layer, RoleCreationLayer::kTagRatingBase + 1 + i));
            ASSERT_NE(nullptr, bar);
            EXPECT_FLOAT_EQ(c.ratings[i], bar->getPercentage());
        }
        // The description is the page's, from the profession's record.
        Tessarine::CTTFLabel* desc = dynamic_cast<Tessarine::CTTFLabel*>(
            Tessarine::NodeUtil::getDeepChildByTag(layer, RoleCreationLayer::kTagProfDesc));
        ASSERT_NE(nullptr, desc);
        EXPECT_STREQ(layer->getProfUnit(c.profession)->getDescription().c_str(), desc->getString());
        EXPECT_FALSE(layer->getProfUnit(c.profession)->getDescription().IsEmpty());

        // The standing figure: the page's action file playing idle, its
        // sprite on the anchor (440, 150) + (100, 20) + (0, 20), without a
        // shadow, fading in.
        Tessarine::ActionShape* shape = layer->getRoleShape();
        ASSERT_NE(nullptr, shape);
        EXPECT_EQ("act/hero" + std::to_string(c.profession) + ".act",
                  std::string(layer->getProfUnit(c.profession)->getActionFile().c_str()));
        EXPECT_STREQ(layer->getProfUnit(c.profession)->getActionFile().c_str(), shape->get_SpriteFile().c_str());
        EXPECT_STREQ("待机", shape->get_ActName().c_str());
        EXPECT_NE(nullptr, shape->GetAnimAction());
        EXPECT_EQ(nullptr, shape->GetShadow());
        cocos2d::CCNode* figure = layer->getStandingFigure();
        ASSERT_NE(nullptr, figure);
        EXPECT_EQ(shape->GetNode(), figure);
        EXPECT_EQ(RoleCreationLayer::kFigureZOrder, figure->getZOrder());
        EXPECT_TRUE(figure->getAnchorPoint().equals(cocos2d::CCPoint(0.5f, 0.0f)));
        EXPECT_TRUE(figure->getPosition().equals(cocos2d::CCPoint(540, 190)));
        EXPECT_FLOAT_EQ(1.2f, figure->getScale());
        // One frame of the four of the idle sheet (256 x 112).
        EXPECT_FLOAT_EQ(64.0f, shape->GetSprite()->getContentSize().width);
        EXPECT_FLOAT_EQ(112.0f, shape->GetSprite()->getContentSize().height);
        cocos2d::CCRGBAProtocol* rgba = dynamic_cast<cocos2d::CCRGBAProtocol*>(figure);
        ASSERT_NE(nullptr, rgba);
        EXPECT_LT(rgba->getOpacity(), 30);
        run(0.8f);
        EXPECT_FALSE(layer->isAnimating());  // the turn is over before the figure is in
        EXPECT_LT(rgba->getOpacity(), 255);
        run(0.8f);
        EXPECT_EQ(255, rgba->getOpacity());
        // Idle loops: a cycle later all four frames still come round, and
        // the figure keeps its scale and its feet on the same point.
        std::set<float> framesShown;
        for (int i = 0; i < 24; ++i) {
            run(0.05f);
            framesShown.insert(shape->GetSprite()->getTextureRect().origin.x);
        }
        EXPECT_EQ((std::set<float>{0.0f, 64.0f, 128.0f, 192.0f}), framesShown);
        EXPECT_FLOAT_EQ(1.2f, figure->getScale());
        EXPECT_TRUE(figure->getAnchorPoint().equals(cocos2d::CCPoint(0.5f, 0.0f)));
        EXPECT_TRUE(figure->getPosition().equals(cocos2d::CCPoint(540, 190)));
        // Only the chosen page's figure remains visible.
        for (unsigned int p = 1; p <= 3; ++p)
            EXPECT_EQ(p == c.profession, layer->getProfUnit(p)->getRoleSprite()->isVisible()) << p;
    }
}

TEST_F(RoleCreationScreen, EachTurnReplacesTheStandingFigure) {
    RoleCreationLayer* layer = show({0, 0, 0});
    ASSERT_NE(nullptr, layer);
    settle();
    const auto figures = [layer]() {
        int count = 0;
        cocos2d::CCArray* children = layer->getChildren();
        for (unsigned int i = 0; children && i < children->count(); ++i)
            if (static_cast<cocos2d::CCNode*>(children->objectAtIndex(i))->getTag() == RoleCreationLayer::kTagFigure)
                ++count;
        return count;
    };
    for (unsigned int expected : {3u, 1u, 2u}) {
        SCOPED_TRACE(expected);
        layer->scrollRightCallback(nullptr);
        ASSERT_EQ(expected, layer->getProfession());
        EXPECT_EQ(1, figures());
        EXPECT_EQ("act/hero" + std::to_string(expected) + ".act",
                  std::string(layer->getRoleShape()->get_SpriteFile().c_str()));
        EXPECT_EQ(layer->getRoleShape()->GetNode(), layer->getStandingFigure());
        settle();
    }
    // A file that is no sprite file leaves no figure, and takes the old one away.
    layer->setProfAnimation("act/none.act", 1.5f);
    EXPECT_EQ(0, figures());
    EXPECT_EQ(nullptr, layer->getRoleShape()->GetNode());
    run(0.5f);
}

TEST_F(RoleCreationScreen, ButtonsTapsAndDragsTurnOneStepAtATime) {
    RoleCreationLayer* layer = show({0, 0, 0});
    ASSERT_NE(nullptr, layer);
    ASSERT_EQ(2u, layer->getProfession());
    // The first turn, to the profession shown, blocks the buttons too.
    layer->scrollRightCallback(nullptr);
    EXPECT_EQ(2u, layer->getProfession());
    settle();

    // Buttons: a second press during a turn is ignored.
    layer->scrollRightCallback(nullptr);
    EXPECT_EQ(3u, layer->getProfession());
    run(0.5f);
    layer->scrollRightCallback(nullptr);
    layer->scrollLeftCallback(nullptr);
    EXPECT_EQ(3u, layer->getProfession());
    settle();
    layer->scrollRightCallback(nullptr);  // after 3 comes 1
    EXPECT_EQ(1u, layer->getProfession());
    settle();
    layer->scrollLeftCallback(nullptr);  // before 1 comes 3
    EXPECT_EQ(3u, layer->getProfession());
    settle();

    // Icon taps: one step towards the icon, round the ring for 1 and 3.
    struct Tap {
        unsigned int from;
        unsigned int tapped;
        unsigned int after;
    };
    const Tap taps[] = {{3, 1, 1}, {1, 3, 3}, {3, 2, 2}, {2, 1, 1}, {1, 2, 2}, {2, 3, 3}, {3, 3, 3}};
    for (const Tap& t : taps) {
        SCOPED_TRACE(std::to_string(t.from) + " tap " + std::to_string(t.tapped));
        choose(layer, t.from);
        layer->onUnitCtrlClicked(icon(layer, t.tapped));
        EXPECT_EQ(t.after, layer->getProfession());
        // A tap during the turn does nothing.
        layer->onUnitCtrlClicked(icon(layer, t.from));
        EXPECT_EQ(t.after, layer->getProfession());
        settle();
    }
    // A real tap on the icon reaches the layer through the icon's listener.
    choose(layer, 2);
    icon(layer, 3)->rnOnNativeTouchEvent(cocos2d::CCPoint(1, 1), cocos2d::kCCTouchEventClick, nullptr);
    EXPECT_EQ(3u, layer->getProfession());
    settle();

    // Drags: horizontal to the right turns on, to the left back, vertical never.
    struct Drag {
        float dx;
        float dy;
        unsigned int after;
    };
    const Drag drags[] = {{0, 40, 3}, {5, -60, 3}, {40, 10, 1}, {-40, 10, 3}, {-30, 0, 2}, {0, 0, 2}};
    for (const Drag& d : drags) {
        SCOPED_TRACE(std::to_string(d.dx) + "," + std::to_string(d.dy));
        drag(layer, 600, 300, d.dx, d.dy);
        EXPECT_EQ(d.after, layer->getProfession());
        settle();
    }
    // Drags during a turn are ignored, and a later end of such a drag does
    // not turn on the direction of the drag before.
    drag(layer, 600, 300, 50, 0);
    EXPECT_EQ(3u, layer->getProfession());
    drag(layer, 600, 300, 50, 0, false);
    settle();
    layer->rnOnNativeTouchEvent(cocos2d::CCPoint(0, 0), cocos2d::kCCTouchEventDragEnd, nullptr);
    EXPECT_EQ(3u, layer->getProfession());
}

TEST_F(RoleCreationScreen, PagesEnterExitAndFloat) {
    RoleCreationLayer* layer = show({0, 0, 0});
    ASSERT_NE(nullptr, layer);
    settle();
    ProfLayerUnit* leaving = layer->getProfUnit(2);
    ProfLayerUnit* coming = layer->getProfUnit(3);
    const float pageHeight = coming->getContentSize().height;
    ASSERT_GT(pageHeight, 0.0f);
    cocos2d::CCNode* part1 = coming->getPart(1);
    cocos2d::CCNode* part2 = coming->getPart(2);
    cocos2d::CCNode* part3 = coming->getPart(3);
    ASSERT_TRUE(part1 && part2 && part3);

    layer->scrollRightCallback(nullptr);
    // The entrance starts from its far places.
    EXPECT_FLOAT_EQ(0.0f, part1->getScale());
    EXPECT_FLOAT_EQ(coming->getPartPosition(2).y - part2->getContentSize().height, part2->getPositionY());
    EXPECT_FLOAT_EQ(coming->getPartPosition(3).y + pageHeight, part3->getPositionY());
    EXPECT_TRUE(coming->getRoleSprite()->isVisible());
    // The leaving figure slides right, hides and jumps back (10 ms frames).
    run(0.05f, 0.01f);
    EXPECT_GT(leaving->getRoleSprite()->getPositionX(), 50.0f);
    EXPECT_TRUE(leaving->getRoleSprite()->isVisible());
    run(0.1f, 0.01f);
    EXPECT_FALSE(leaving->getRoleSprite()->isVisible());
    EXPECT_TRUE(leaving->getRoleSprite()->getPosition().equals(cocos2d::CCPoint(0, 0)));
    // At 0.7 s every part is in its place; the floating starts at the turn's end.
    run(0.55f, 0.01f);
    EXPECT_TRUE(layer->isAnimating());
    EXPECT_FLOAT_EQ(1.0f, part1->getScale());
    for (int p = 1; p <= 3; ++p)
        EXPECT_TRUE(coming->getPart(p)->getPosition().equals(coming->getPartPosition(p))) << p;
    run(0.55f, 0.01f);
    EXPECT_FALSE(layer->isAnimating());
    EXPECT_LT(part1->getPositionY(), coming->getPartPosition(1).y);  // 1 and 2 go down first
    EXPECT_LT(part2->getPositionY(), coming->getPartPosition(2).y);
    EXPECT_GT(part3->getPositionY(), coming->getPartPosition(3).y);  // 3 goes up
    coming->stopFloat();
    for (int p = 1; p <= 3; ++p)
        EXPECT_TRUE(coming->getPart(p)->getPosition().equals(coming->getPartPosition(p))) << p;
    run(0.5f);
    EXPECT_TRUE(part1->getPosition().equals(coming->getPartPosition(1)));

    // Turning back slides the figure to the left.
    layer->scrollLeftCallback(nullptr);
    run(0.05f, 0.01f);
    EXPECT_LT(coming->getRoleSprite()->getPositionX(), -50.0f);
}

TEST_F(RoleCreationScreen, CreateSendsTheRoleAndWaitsForTheServer) {
    RoleCreationLayer* layer = show({0, 0, 0});
    ASSERT_NE(nullptr, layer);
    settle();
    capture.TakeFrames();

    // The random name button: a new name and its log entry.
    {
        KDX::ScopedRandomScript script({1, 2});
        layer->btnCallback(button(layer, RoleCreationLayer::kTagRandomName));
    }
    EXPECT_STREQ("王天行", field(layer)->getString());
    EXPECT_EQ(std::vector<Bytes>{logFrame(1, 1, 0)}, capture.TakeFrames());

    cocos2d::CCMenuItem* create = button(layer, RoleCreationLayer::kTagCreate);
    ASSERT_NE(nullptr, create);
    field(layer)->setString("小明");
    layer->btnCallback(create);
    EXPECT_EQ((std::vector<Bytes>{createFrame("小明", 2), logFrame(1, 0, 0)}), capture.TakeFrames());
    EXPECT_STREQ("小明", layer->getAcceptedName().c_str());
    EXPECT_FALSE(create->isEnabled());
    EXPECT_NE(nullptr, create->getActionByTag(RoleCreationLayer::kCreateWaitActionTag));
    EXPECT_EQ(nullptr, messageBox());

    // No answer: the button comes back after 10 s.
    run(9.9f, 0.1f);
    EXPECT_FALSE(create->isEnabled());
    run(0.2f);
    EXPECT_TRUE(create->isEnabled());

    // A refusal brings it back at once; the wait is dropped.
    layer->scrollRightCallback(nullptr);
    settle();
    layer->btnCallback(create);
    EXPECT_EQ((std::vector<Bytes>{createFrame("小明", 3), logFrame(1, 0, 0)}), capture.TakeFrames());
    EXPECT_FALSE(create->isEnabled());
    running<RoleCreationScene>()->getRoleCreationLayer()->OnCreateFailReturn();
    EXPECT_TRUE(create->isEnabled());
    EXPECT_EQ(nullptr, create->getActionByTag(RoleCreationLayer::kCreateWaitActionTag));
}

TEST_F(RoleCreationScreen, RefusedCreationsShowTheirBoxAndSendNothing) {
    const std::string invalid = "角色名称不能包含下列字符\n`~!@#$%^&*()=+|\\;:'\"<>,.?/";
    struct Case {
        unsigned int profession;
        const char* name;  // null: the field's placeholder
        std::string text;
        bool autoPress;
    };
    const Case cases[] = {
        {1, "小明", "该职业尚未开放，敬请期待~", false},
        {2, "", "请输入角色名称", true},
        {3, nullptr, "请输入角色名称", true},
        {2, "小.明", invalid, true},
        {2, "小 明", invalid, true},
        {3, "GM小王", "角色名称包含禁忌用词，请另外起名", true},
    };
    RoleCreationLayer* layer = show({0, 0, 0});
    ASSERT_NE(nullptr, layer);
    cocos2d::CCMenuItem* create = button(layer, RoleCreationLayer::kTagCreate);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        choose(layer, c.profession);
        Tessarine::CTextField* name = field(layer);
        name->setString(c.name ? c.name : name->getTextField()->getPlaceHolder());
        capture.TakeFrames();
        layer->btnCallback(create);
        EXPECT_TRUE(capture.TakeFrames().empty());
        EXPECT_TRUE(create->isEnabled());
        ASSERT_NE(nullptr, messageBox());
        EXPECT_TRUE(boxShows(c.text));
        // The name checks' boxes press themselves after 5 s.
        run(5.2f, 0.1f);
        EXPECT_EQ(c.autoPress, messageBox() == nullptr);
        if (Tessarine::MessageLayer* box = messageBox())
            box->onCloseMessageBox(Tessarine::MessageLayer::kResultFirst);
        frame();
        ASSERT_EQ(nullptr, messageBox());
    }
}

TEST_F(RoleCreationScreen, CreateWithTheConnectionDownOnlyReconnects) {
    RoleCreationLayer* layer = show({0, 0, 0});
    ASSERT_NE(nullptr, layer);
    app->setChosenServer("一区", "127.0.0.1", 1, 1);
    app->getGameClient().Close();
    frame();
    capture.TakeFrames();
    field(layer)->setString("小明");
    cocos2d::CCMenuItem* create = button(layer, RoleCreationLayer::kTagCreate);
    layer->btnCallback(create);
    EXPECT_TRUE(capture.TakeFrames().empty());
    EXPECT_EQ(nullptr, messageBox());
    EXPECT_TRUE(create->isEnabled());
    EXPECT_NE(Iocp::Android::TcpClient::kStateIdle, app->getGameClient().GetState());

    frame();
    ASSERT_EQ(Iocp::Android::TcpClient::kStateConnected, app->getGameClient().GetState());
    capture.TakeFrames();  // the handshake of the new connection
    layer->btnCallback(create);
    EXPECT_EQ((std::vector<Bytes>{createFrame("小明", 2), logFrame(1, 0, 0)}), capture.TakeFrames());
}

TEST_F(RoleCreationScreen, ALongNameShowsTheToastAndTheBackKeyLeaves) {
    RoleCreationLayer* layer = show({0, 0, 0});
    ASSERT_NE(nullptr, layer);
    Tessarine::CTextField* name = field(layer);
    ASSERT_EQ(12u, name->getMaxLength());
    name->setString("");
    const char* typed = "abcdefghijklm";
    EXPECT_TRUE(name->onTextFieldInsertText(name->getTextField(), typed, 13));
    EXPECT_STREQ("abcdefghijkl", name->getString());
    EXPECT_EQ("可输入最多6个中文或12个英文字母", toastText());

    // The back key goes back to the login scene.
    const unsigned int taken =
        layer->rnOnNativeTouchEvent(cocos2d::CCPoint(0, 0), cocos2d::kCCTouchEventKeyBack, nullptr);
    EXPECT_NE(0u, taken);
    frame();
    EXPECT_EQ(nullptr, running<RoleCreationScene>());
    EXPECT_EQ(nullptr, app->getRoleCreationScene());
}

TEST_F(RoleCreationScreen, AMissingPartFailsTheBuildWithItsLog) {
    std::ifstream in(std::string(TESSARINE_BUNDLE_DIR) + "/" + RoleCreationLayer::kLayoutPath,
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string sample = text.str();
    ASSERT_FALSE(sample.empty());
    struct Case {
        const char* tag;
        const char* log;
    };
    const Case cases[] = {
        {"3005", "RoleCreationLayer::initAfterCreate() faild: cannot find m_pLabelProDesc by tag[3005]"},
        {"3004",
         "RoleCreationLayer::initAfterCreate() faild: cannot find parent layer of profession sprites by "
         "tag[3004]"},
        {"3154", "RoleCreationLayer::initialize faild: cannot create ProfessionClassify for prof[3154]"},
        {"3102", "RoleCreationLayer::initialize faild: cannot create pRoleNode of tag[3102]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        std::string variant = sample;
        const std::string from = std::string("t=\"") + c.tag + "\"";
        const size_t at = variant.find(from);
        ASSERT_NE(std::string::npos, at);
        variant.replace(at, from.size(), "t=\"9999\"");
        const std::string path = capture.WritableFolder() + "/role_variant.xml";
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << variant;
        }
        cocos2d::CCScene* scene = running<cocos2d::CCScene>();
        RoleCreationLayer* layer =
            Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<RoleCreationLayer>(path.c_str(),
                                                                                               scene);
        ASSERT_NE(nullptr, layer);
        rolescreens_test_support::entryLog().clear();
        EXPECT_FALSE(layer->initialize());
        EXPECT_TRUE(entryLogged(c.log));
        layer->removeFromParentAndCleanup(true);
    }
    // The icons are optional: a layout without them still builds.
    std::string noIcons = sample;
    for (const char* tag : {"t=\"3151\"", "t=\"3152\"", "t=\"3153\""})
        noIcons.replace(noIcons.find(tag), 10, "t=\"9990\"");
    const std::string path = capture.WritableFolder() + "/role_no_icons.xml";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << noIcons;
    }
    RoleCreationLayer* layer =
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<RoleCreationLayer>(
            path.c_str(), running<cocos2d::CCScene>());
    ASSERT_NE(nullptr, layer);
    EXPECT_TRUE(layer->initialize());
    layer->removeFromParentAndCleanup(true);
}

}  // namespace rolecreation_test
