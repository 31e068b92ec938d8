// What a unit draws around its body: the overhead label tree (tags, VIP
// icon and effect, no stacking on a rebuild), named effects and their
// placements, timed effect nodes, the walking pet on the stepped clock, and
// an offscreen picture of a labelled unit.

#include "unit/QMUnit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "engine/RenderTestSupport.h"
#include "map/ActionShape.h"
#include "map/ImageShape.h"
#include "map/Layer.h"
#include "map/ShapeTestSupport.h"
#include "map/UnitMove.h"
#include "tables/AttributeContent.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/layout/UIXMLMgr.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"

namespace qmunitpresentation_test {

using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCSprite;
using kdx_singlebyte::XString;
using Tessarine::ActionShape;
using Tessarine::QMHeroUnit;
using Tessarine::QMPetUnit;
using Tessarine::QMUnit;

// The fixture links this system font into the bundle as font/default.ttf, so name labels are
// measured and drawn with it. The tests compare positions with sizes read back from the labels,
// not with fixed glyph widths.
const char* const kLabelFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Written into the bundle as ui/config/ui_config_common.xml. It holds one label and one progress
// template, and the progress template names ui/blood.png, which SetUp also writes.
const char* const kTemplates =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<common>\n"
    "<child name=\"UnitName\" ctype=\"label\" str=\" \" fontSize=\"16\" color3=\"255,255,255\"/>\n"
    "<child name=\"MonsterBlood\" ctype=\"progress\" filename=\"ui/blood.png\" percent=\"100\"/>\n"
    "</common>\n";

// A .tpxml of one frame over a w x h picture.
std::string Tpxml(const char* picture) {
    // The picture is named relative to the folder of the .tpxml: fx/buff/shell.tpxml says
    // shell.png and SetUp writes fx/buff/shell.png beside it. The single frame starts at 0,0 and
    // has Size 1,1.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tpxml File=\"") + picture +
           "\">\n<RelativeParams Footstep=\"0.5,0\" Box=\"32,0\" Duration=\"400\">\n"
           "<F Locate=\"0,0\" Size=\"1,1\" Duraion=\"400\"/>\n</RelativeParams>\n</tpxml>\n";
}

// getChildByTag stops at the first match and so can't show a duplicate; this walks the whole child
// list instead. A null parent, or a node that never had children and so has no array, counts as 0.
int CountTag(CCNode* parent, int tag) {
    int n = 0;
    cocos2d::CCArray* children = parent ? parent->getChildren() : nullptr;
    for (unsigned i = 0; children && i < children->count(); ++i)
        if (static_cast<CCNode*>(children->objectAtIndex(i))->getTag() == tag) ++n;
    return n;
}

// Gives each test a bundle with small pictures of known size, an AppDelegate and helpers for units
// and a lead hero. The layer, the bundle and the stepped clock come from ShapeFixture, so its
// SetUp runs first and its TearDown last.
class UnitPresentation : public shape_test_support::ShapeFixture {
protected:
    void SetUp() override {
        ShapeFixture::SetUp();
        // The font cache and the template data outlive a single test. Both are purged before the
        // bundle is filled, so that nothing loaded from an earlier test's bundle is reused.
        cocos2d::CCImage::purgeFontCached();
        Tessarine::UIXMLMgr::purgeData();
        bundle.link("scene/actor", TEST_FIXTURES_DIR "/scene/actor");
        bundle.link("font/default.ttf", kLabelFont);
        writeText("ui/config/ui_config_common.xml", kTemplates);
        writePng("fx/shadow/shade.png", 40, 20);
        // VIP icons and effects of distinct heights tell which one is shown.
        for (int level = 0; level <= 10; ++level)
            bundle.write("icon/vip/v" + std::to_string(level) + ".png",
                         image_test_support::solidPng(20, 10 + level, 240, 200, 40));
        // Effect n is 30 + n high, so a measured height of 32 can only be vip2.png. Each picture
        // has its own .tpxml next to it.
        for (int n = 1; n <= 3; ++n) {
            bundle.write("fx/vip/vip" + std::to_string(n) + ".png",
                         image_test_support::solidPng(30, 30 + n, 60, 200, 240));
            writeText("fx/vip/vip" + std::to_string(n) + ".tpxml",
                      Tpxml(("vip" + std::to_string(n) + ".png").c_str()));
        }
        writePng("ui/blood.png", 80, 8);
        bundle.write("fx/ring.png", image_test_support::solidPng(16, 8, 40, 240, 60));
        // The next four lines supply the two timed effects: the tests call ShowEffect(0) for the
        // shell and ShowEffect(1) for the boost.
        writeText("fx/buff/shell.tpxml", Tpxml("shell.png"));
        writePng("fx/buff/shell.png", 12, 12);
        writeText("fx/role/other/yuanzhu/jiacheng01.tpxml", Tpxml("boost.png"));
        writePng("fx/role/other/yuanzhu/boost.png", 12, 12);

        app.reset(new Tessarine::AppDelegate());
        // theAtt is global, so the title list and the loaded flag are saved here and put back in
        // TearDown. Without that, later tests in the same process would see this list.
        savedTitles = Tessarine::theAtt.vipTitle;
        savedLoaded = Tessarine::theAtt.globalDatabaseLoaded.load();
        // With these thresholds VIP 1 to 4 gives effect 1, 5 to 9 gives effect 2, and 10 or more
        // gives effect 3.
        Tessarine::theAtt.vipTitle = {1, 5, 10};
        Tessarine::theAtt.globalDatabaseLoaded.store(true);
    }
    // Taken down from the inside out: the units drop their show while the layer and the app still
    // exist, then the lead hero leaves the app, and only then is the app destroyed. The caches are
    // purged again so that no font or template of this bundle reaches the next test.
    void TearDown() override {
        for (stl::shared_ptr<QMUnit>& unit : units) unit->ClearShow();
        units.clear();
        if (app) app->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        Tessarine::theAtt.vipTitle = savedTitles;
        Tessarine::theAtt.globalDatabaseLoaded.store(savedLoaded);
        app.reset();
        Tessarine::UIXMLMgr::purgeData();
        cocos2d::CCImage::purgeFontCached();
        ShapeFixture::TearDown();
    }

    // A unit named name whose idle body stands at p in the layer.
    stl::shared_ptr<QMUnit> NewUnit(const char* name, uint32_t vip, const CCPoint& p = CCPoint(300, 200)) {
        // The unit is returned and also kept in units, so it has at least two owners. A test that
        // wants it gone must clear units as well as its own pointer.
        stl::shared_ptr<QMUnit> unit = stl::shared_ptr<QMUnit>::make();
        unit->attribute.CreateInstance();
        unit->attribute->Name = name;
        unit->attribute->VipLevel = vip;
        REF<ActionShape> body;
        body.CreateInstance();
        // The body is entered in the layer by hand: it gets its owner, and the layer's list takes
        // a reference that keeps it alive after the local REF ends. So a body can outlive its
        // unit, which the timed-effect test uses.
        body->m_pOwner = layer.get();
        layer->m_vShapes.push_back(REF<Tessarine::Shape>(body.get()));
        body->set_Location(p, 0);
        body->set_SpriteFile(XString("scene/actor/actor.xml"), false);
        // Unit and body are linked in both directions: the unit holds the body, and the body is
        // told its unit.
        unit->SetActionShape(body.get());
        body->SetUnit(unit);
        units.push_back(unit);
        return unit;
    }
    // The hero's VIP level goes in through ModifySingleValue, not through attribute->VipLevel as
    // in NewUnit. Tests of the hero's own figure depend on this value.
    stl::shared_ptr<QMHeroUnit> Lead(const char* name, uint32_t vip) {
        stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
        hero->attribute.CreateInstance();
        hero->attribute->Name = name;
        hero->ModifySingleValue(Tessarine::SVC_Vip, vip, false, false);
        // Installs the hero in the app, where the unit code finds it. A later call replaces the
        // earlier hero.
        app->setLeadHero(hero);
        return hero;
    }

    std::unique_ptr<Tessarine::AppDelegate> app;
    std::vector<stl::shared_ptr<QMUnit>> units;
    std::vector<int> savedTitles;
    bool savedLoaded = false;
};

// ---- overhead label ----

TEST_F(UnitPresentation, NameLabelTreeAndNoStackingOnRebuild) {
    // A lead hero must be set before the label is built; without one the unit shows its name but
    // no icon or effect.
    Lead("lead", 0);
    // VIP 4 brings both extras: icon v4.png, and effect 1, since of 1, 5, 10 only the 1 is at most
    // 4.
    stl::shared_ptr<QMUnit> unit = NewUnit("Aster", 4);
    unit->ShowNameLabel();
    CCNode* container = unit->nameContainer;
    ASSERT_TRUE(container);
    EXPECT_EQ(container->getParent(), unit->GetActionShape()->GetNode());
    ASSERT_TRUE(unit->nameLabel);
    EXPECT_EQ(unit->nameLabel->getParent(), container);
    EXPECT_STREQ(unit->nameLabel->getString(), "Aster");
    ASSERT_TRUE(unit->vipIcon);
    EXPECT_EQ(container->getChildByTag(QMUnit::kVipIconTag), unit->vipIcon);
    EXPECT_EQ(unit->vipIcon->getZOrder(), 1);
    // Icon left of the name, both around x 0.
    EXPECT_LT(unit->vipIcon->getPositionX(), 0.0f);
    // Icon and name form one row centred on x 0, so the name moves right by half the icon's width.
    // With the 20 wide icon the name's centre is at 10, and the icon's centre is half the name's
    // width left of 0.
    EXPECT_FLOAT_EQ(unit->nameLabel->getPositionX(), unit->vipIcon->getContentSize().width / 2.0f);
    CCNode* effect = container->getChildByTag(QMUnit::kVipEffectTag);
    ASSERT_TRUE(effect);
    // The effect sits on top of the icon line.
    EXPECT_GE(effect->getPositionY(), unit->vipIcon->getContentSize().height);

    // The child count is the baseline for the rebuilds. Two rebuilds in a row must reuse the same
    // container and end with the same number of children, or old icons and effects would pile up.
    const unsigned children = container->getChildrenCount();
    // ShowName was empty before, so the label fell back to Name. Once set, ShowName wins, which
    // also proves that the rebuild reads the record again.
    unit->attribute->ShowName = "Renamed";
    unit->ShowNameLabel();
    unit->ShowNameLabel();
    EXPECT_EQ(unit->nameContainer, container);
    EXPECT_EQ(container->getChildrenCount(), children);
    EXPECT_EQ(CountTag(container, QMUnit::kVipIconTag), 1);
    EXPECT_EQ(CountTag(container, QMUnit::kVipEffectTag), 1);
    EXPECT_STREQ(unit->nameLabel->getString(), "Renamed");
}

// Ties the number from the title list to the picture on screen. The picture is recognised by its
// height alone: VIP 9 counts 1 and 5, so effect 2 with height 32 is expected.
TEST_F(UnitPresentation, VipEffectFollowsTheTitleList) {
    Lead("lead", 0);
    struct Case {
        uint32_t vip;
        int picture;  // 0: no effect; else vip<n>.png
    };
    // The rows sit on both sides of the thresholds: 4 and 5 show that a threshold is inclusive, 9
    // and 10 do the same for the next. 200 lies far past the last entry and stays at the last
    // effect.
    const Case cases[] = {{0, 0}, {4, 1}, {5, 2}, {9, 2}, {10, 3}, {200, 3}};
    for (const Case& c : cases) {
        stl::shared_ptr<QMUnit> unit = NewUnit("Aster", c.vip);
        unit->ShowNameLabel();
        ASSERT_TRUE(unit->nameContainer);
        CCNode* effect = unit->nameContainer->getChildByTag(QMUnit::kVipEffectTag);
        if (c.picture == 0) {
            EXPECT_FALSE(effect) << c.vip;
            continue;
        }
        ASSERT_TRUE(effect) << c.vip;
        EXPECT_FLOAT_EQ(effect->getContentSize().height, 30.0f + c.picture) << c.vip;
    }
}

TEST_F(UnitPresentation, LabelVariantsByLeadHeroAndFlag) {
    // Without a lead hero only the name shows.
    stl::shared_ptr<QMUnit> alone = NewUnit("Aster", 10);
    alone->ShowNameLabel();
    ASSERT_TRUE(alone->nameLabel);
    EXPECT_STREQ(alone->nameLabel->getString(), "Aster");
    EXPECT_FALSE(alone->vipIcon);
    EXPECT_FALSE(alone->nameContainer->getChildByTag(QMUnit::kVipEffectTag));

    // The unit bearing the lead hero's name shows the hero's own VIP level.
    Lead("Self", 7);
    // The unit's own record says 0, so the icon can only come from the hero's level: v7.png is 10
    // + 7 = 17 high.
    stl::shared_ptr<QMUnit> self = NewUnit("Self", 0);
    self->ShowNameLabel();
    ASSERT_TRUE(self->vipIcon);
    EXPECT_FLOAT_EQ(self->vipIcon->getContentSize().height, 17.0f);

    // A body flagged 4 carries neither label nor life bar.
    stl::shared_ptr<QMUnit> bare = NewUnit("Bare", 3);
    // The flag is set before the first build, so this shows that nothing is created, not that
    // something existing is removed.
    bare->GetActionShape()->Flags |= 4;
    bare->ShowNameLabel();
    bare->ShowBlood();
    EXPECT_FALSE(bare->nameContainer);
    EXPECT_FALSE(bare->nameLabel);
    EXPECT_FALSE(bare->bloodBar);

    // Clearing must also null the unit's own pointers to label and icon, because those nodes go
    // away with the container.
    self->ClearNameLabel();
    EXPECT_FALSE(self->nameContainer);
    EXPECT_FALSE(self->nameLabel);
    EXPECT_FALSE(self->vipIcon);
}

// VIP 0 is no rank: no badge beside the name, which stays centred; a rebuild
// after the level changes takes the badge away or brings it.
TEST_F(UnitPresentation, OnlyARankedUnitCarriesAVipBadge) {
    Lead("Self", 0);
    struct Case {
        const char* name;  // "Self": the lead hero's own figure
        uint32_t vip;
        bool badge;
    };
    // The second row is the hero's own figure: its level is read from the hero and is 0 there too,
    // so it gets no badge either. VIP 1 is the lowest level with one.
    const Case cases[] = {{"Wolf", 0, false}, {"Self", 0, false}, {"Aster", 1, true}, {"Aster", 4, true}};
    for (const Case& c : cases) {
        stl::shared_ptr<QMUnit> unit = NewUnit(c.name, c.vip);
        unit->ShowNameLabel();
        ASSERT_TRUE(unit->nameContainer && unit->nameLabel) << c.name << " " << c.vip;
        EXPECT_EQ(c.badge, unit->vipIcon != nullptr) << c.name << " " << c.vip;
        // Checked both through the pointer and by counting tags, so a badge left in the tree after
        // its pointer was cleared would still be found.
        EXPECT_EQ(c.badge ? 1 : 0, CountTag(unit->nameContainer, QMUnit::kVipIconTag)) << c.name << " " << c.vip;
        // With no icon in the row there is nothing to make room for, so the name isn't shifted.
        if (!c.badge) EXPECT_FLOAT_EQ(0.0f, unit->nameLabel->getPositionX()) << c.name;
    }

    // One unit goes from 0 to 2 and back to 0, with a rebuild after each change. Setting VipLevel
    // alone changes nothing on screen; ShowNameLabel must be called again.
    stl::shared_ptr<QMUnit> risen = NewUnit("Risen", 0);
    risen->ShowNameLabel();
    risen->attribute->VipLevel = 2;
    risen->ShowNameLabel();
    EXPECT_EQ(1, CountTag(risen->nameContainer, QMUnit::kVipIconTag));
    risen->attribute->VipLevel = 0;
    risen->ShowNameLabel();
    EXPECT_EQ(0, CountTag(risen->nameContainer, QMUnit::kVipIconTag));
    EXPECT_FALSE(risen->vipIcon);
}

// ShowBlood and ShowNameLabel may be called in either order, so each has to arrange the lines with
// what the other has already put there. Both orders must end in the same layout.
TEST_F(UnitPresentation, TheLifeBarStandsOnTheNameLineWhicheverComesFirst) {
    Lead("lead", 0);
    for (const bool barFirst : {true, false}) {
        // VIP 4: an icon beside the name and an effect above the lines.
        stl::shared_ptr<QMUnit> monster = NewUnit("Wolf", 4);
        if (barFirst) monster->ShowBlood();
        monster->ShowNameLabel();
        if (!barFirst) monster->ShowBlood();
        ASSERT_TRUE(monster->bloodBar && monster->nameLabel && monster->vipIcon) << barFirst;
        // The name line is as high as the taller of its two parts. The icon of VIP 4 is 14 high,
        // so which one decides depends on the height of the font.
        const float nameTop = std::max(monster->nameLabel->getContentSize().height,
                                       monster->vipIcon->getContentSize().height);
        // Not across the name: its bottom edge on the name line's top.
        EXPECT_FLOAT_EQ(nameTop, monster->bloodBar->getPositionY()) << barFirst;
        EXPECT_FLOAT_EQ(0.0f, monster->nameLabel->getPositionY()) << barFirst;
        // The check below covers the order in which the bar was already there when the label
        // placed its effect.
        if (!barFirst) continue;
        // A rebuilt label keeps the lines above the bar.
        CCNode* effect = monster->nameContainer->getChildByTag(QMUnit::kVipEffectTag);
        ASSERT_TRUE(effect);
        // The left side is the effect's bottom edge: its position less the part of its height
        // below the anchor. It must not be lower than the bar's top edge. At equal values the two
        // just touch.
        EXPECT_GE(effect->getPositionY() - effect->getContentSize().height * effect->getAnchorPoint().y,
                  monster->bloodBar->getPositionY() + monster->bloodBar->getContentSize().height);
    }
}

// VipTitleNumber is static and takes the list as an argument, so neither the fixture nor the
// global title list is needed. An empty list gives 0 at any level.
TEST(QMUnitVipTitle, NumberCountsLeadingEntriesAtMostTheLevel) {
    const std::vector<int> titles = {1, 5, 10};
    EXPECT_EQ(QMUnit::VipTitleNumber(titles, 0), 0);
    EXPECT_EQ(QMUnit::VipTitleNumber(titles, 4), 1);
    EXPECT_EQ(QMUnit::VipTitleNumber(titles, 10), 3);
    EXPECT_EQ(QMUnit::VipTitleNumber(std::vector<int>(), 10), 0);
    // Only leading entries count: a later smaller one does not.
    EXPECT_EQ(QMUnit::VipTitleNumber({1, 20, 2}, 5), 1);
}

// ---- named effects ----

TEST_F(UnitPresentation, EffectsArePlacedReplacedAndRemoved) {
    Lead("lead", 0);
    stl::shared_ptr<QMUnit> unit = NewUnit("Aster", 0);
    // The head placement is measured from the name container, so the label has to be built before
    // the effects are added.
    unit->ShowNameLabel();
    ActionShape* body = unit->GetActionShape();
    CCNode* bodyNode = body->GetNode();
    ASSERT_TRUE(bodyNode);
    // An effect is a child of the body node, and child positions start at that node's lower left
    // corner. The feet are the body's anchor point, so the anchor fractions are multiplied by the
    // node's size to get there.
    const CCPoint feet(bodyNode->getContentSize().width * body->GetAnchor().x,
                       bodyNode->getContentSize().height * body->GetAnchor().y);
    struct Case {
        int placement;
        CCPoint expect;
    };
    const Case cases[] = {
        {QMUnit::kEffectAtFeet, feet},
        {QMUnit::kEffectAtHit, body->HitPoint},
        {QMUnit::kEffectAtHead, unit->nameContainer->getPosition()},
    };
    for (const Case& c : cases) {
        // The name ends in the placement number. The lookups of fx0, fx1 and fx2 further down
        // therefore rely on the three placement constants being 0, 1 and 2; change those and the
        // names must follow.
        const XString name = XString("fx") + XString(std::to_string(c.placement).c_str());
        ASSERT_TRUE(unit->AddEffect(name, "fx/ring.png", c.placement, 7)) << c.placement;
        // effects is indexed by name, which would insert an empty entry for a missing name. It is
        // read only after AddEffect has succeeded, so the size check below stays meaningful.
        Tessarine::ImageShape* effect = unit->effects[name].first.get();
        ASSERT_TRUE(effect && effect->GetSprite());
        EXPECT_EQ(effect->GetSprite()->getParent(), bodyNode);
        EXPECT_TRUE(effect->Location.equals(c.expect)) << c.placement;
    }
    EXPECT_EQ(unit->effects.size(), 3u);

    // The same name replaces the old figure.
    CCSprite* old = unit->effects["fx0"].first->GetSprite();
    // The extra reference keeps the old sprite alive after the unit drops it, so that its parent
    // can still be asked for. It is given back right after the check.
    old->retain();
    ASSERT_TRUE(unit->AddEffect("fx0", "fx/ring.png", QMUnit::kEffectAtFeet, 7));
    EXPECT_EQ(unit->effects.size(), 3u);
    EXPECT_FALSE(old->getParent());
    old->release();

    unit->DelEffect("fx1");
    // Deleting a name that was never added is allowed and does nothing.
    unit->DelEffect("never");
    EXPECT_FALSE(unit->HasEffect("fx1"));
    EXPECT_TRUE(unit->HasEffect("fx2"));

    // Nothing while the label is hidden, nor without a file.
    unit->nameContainer->setVisible(false);
    EXPECT_FALSE(unit->AddEffect("hidden", "fx/ring.png", 0, 1));
    unit->nameContainer->setVisible(true);
    EXPECT_FALSE(unit->AddEffect("nofile", "", 0, 1));

    // Emptying the map isn't enough: the sprite must also leave the body node. The sprite is
    // retained for the same reason as above.
    CCSprite* last = unit->effects["fx2"].first->GetSprite();
    last->retain();
    unit->ClearAllEffect();
    EXPECT_TRUE(unit->effects.empty());
    EXPECT_FALSE(last->getParent());
    last->release();
}

TEST_F(UnitPresentation, IndicatorMarksSurviveALabelRebuild) {
    Lead("lead", 0);
    stl::shared_ptr<QMUnit> unit = NewUnit("Aster", 0);
    // Marks hang in the name container, so before ShowNameLabel there is no place for one and the
    // call returns null.
    EXPECT_FALSE(unit->AddIndicatorEffect(1, "fx/ring.png", 5));  // no label yet
    unit->ShowNameLabel();
    Tessarine::ImageShape* mark = unit->AddIndicatorEffect(1, "fx/ring.png", 5);
    ASSERT_TRUE(mark && mark->GetSprite());
    EXPECT_EQ(mark->GetSprite()->getParent(), unit->nameContainer);
    // The mark stands on top of the name: its y is the height of the label. The unit has VIP 0, so
    // no icon adds to the line.
    EXPECT_FLOAT_EQ(mark->Location.y, unit->nameLabel->getContentSize().height);
    // The same number again keeps one entry. The earlier mark pointer may be stale from here on,
    // which is why it is read again from indicators after the reload.
    ASSERT_TRUE(unit->AddIndicatorEffect(1, "fx/ring.png", 5));
    EXPECT_EQ(unit->indicators.size(), 1u);

    // The container goes with the label; a reload puts the mark into the new one.
    unit->ClearNameLabel();
    unit->ShowNameLabel();
    unit->ReloadIndicatorEffect();
    mark = unit->indicators[1].get();
    ASSERT_TRUE(mark->GetSprite());
    EXPECT_EQ(mark->GetSprite()->getParent(), unit->nameContainer);
    unit->DelIndicatorEffect(1);
    EXPECT_TRUE(unit->indicators.empty());
}

// ---- timed effect nodes ----

TEST_F(UnitPresentation, CommonEffectLeavesAfterItsTime) {
    // No lead hero is set here: timed effects hang on the body node and don't need the label or
    // the app's hero.
    stl::shared_ptr<QMUnit> unit = NewUnit("Aster", 0);
    CCNode* bodyNode = unit->GetActionShape()->GetNode();
    // ShowEffect(1) adds a tagged node to the body and an entry to battleEffects. Both must be
    // gone when the time is up, or the list would keep growing.
    unit->ShowEffect(1);
    CCNode* boost = bodyNode->getChildByTag(QMUnit::kBoostEffectTag);
    ASSERT_TRUE(boost);
    EXPECT_EQ(boost->getZOrder(), 1001);
    ASSERT_EQ(unit->battleEffects.size(), 1u);
    frame(0.0f);  // an action's first tick takes no time
    frame(0.5f);
    EXPECT_TRUE(bodyNode->getChildByTag(QMUnit::kBoostEffectTag));
    // The clock is now at 0.5 + 0.6 = 1.1 seconds. The effect was still there at 0.5, so its life
    // ends somewhere between the two.
    frame(0.6f);
    frame(0.0f);
    EXPECT_FALSE(bodyNode->getChildByTag(QMUnit::kBoostEffectTag));
    EXPECT_TRUE(unit->battleEffects.empty());

    // The shell stays; a unit gone before the end is not called back.
    unit->ShowEffect(0);
    ASSERT_TRUE(bodyNode->getChildByTag(QMUnit::kShellEffectTag));
    // Keeps the node valid whatever the unit's end does to it. Then both owners of the unit are
    // dropped while the shell is still showing.
    bodyNode->retain();
    units.clear();
    unit.reset();
    // Runs far ahead with the unit gone. No value is checked afterwards: the part passes if no
    // callback reaches the destroyed unit.
    frame(2000.0f);
    frame(0.0f);
    bodyNode->release();
}

// ---- the walking pet ----

class PetFollow : public UnitPresentation {
protected:
    void SetUp() override {
        UnitPresentation::SetUp();
        for (int i = 0; i < 4; ++i) savedSpeed[i] = Tessarine::UnitMove::sn_Speed[i];
        // The hero has profession 1, so this entry is the pet's speed: 100 per second, which turns
        // distances into easy times. The table is static and is restored in TearDown.
        Tessarine::UnitMove::sn_Speed[1] = 100;
        hero = Lead("lead", 0);
        hero->attribute->Profession = static_cast<Tessarine::ProfessionClassify>(1);
        petRecord.CreateInstance();
        petRecord->Action = "scene/actor/actor.xml";
        // Scale is a percentage: 100 leaves the pet's width as it is, so it enters the distance to
        // the body unchanged.
        petRecord->Scale = 100;
        pet = stl::shared_ptr<QMPetUnit>::make();
        pet->petAttribute = petRecord.get();
        pet->stars = 0;
        hero->carriedPet = pet;
    }
    // The fixture's hold on the hero goes first, then the base clears the units and takes the hero
    // out of the app. The pet is let go last, so it is still there while the units clear their pet
    // shapes.
    void TearDown() override {
        for (int i = 0; i < 4; ++i) Tessarine::UnitMove::sn_Speed[i] = savedSpeed[i];
        hero.reset();
        UnitPresentation::TearDown();
        pet.reset();
    }
    int32_t savedSpeed[4];
    stl::shared_ptr<QMHeroUnit> hero;
    REF<Tessarine::PetAttribute> petRecord;
    stl::shared_ptr<QMPetUnit> pet;
};

TEST_F(PetFollow, PetWalksBesideTheBodyAndIdlesOnArrival) {
    stl::shared_ptr<QMUnit> unit = NewUnit("Aster", 0, CCPoint(300, 200));
    unit->SetPetActionShape(pet);
    ActionShape* petShape = unit->GetPetActionShape();
    ASSERT_TRUE(petShape && petShape->GetNode());
    deliver();
    ActionShape* body = unit->GetActionShape();
    // The pet stands half of both idle widths away from the body. The sizes are read after
    // deliver(), and the check for more than 0 makes sure that the positions below really test an
    // offset.
    const float half = (petShape->IdleSize.width + body->IdleSize.width) / 2.0f;
    ASSERT_GT(half, 0.0f);
    // The body faces right, so the pet stands behind it on the left.
    EXPECT_FLOAT_EQ(petShape->get_Location().x, 300.0f - half);

    // The body walks away 50 to the right; the next step sends the pet after it.
    body->set_Location(CCPoint(350, 200), 0);
    // The follow timer runs its step at 0.5 seconds. 0.3 is too early and starts nothing; another
    // 0.2 reaches the limit and starts the walk.
    unit->update(0.3f);
    CCNode* petNode = petShape->GetNode();
    EXPECT_FALSE(petNode->getActionByTag(QMUnit::kPetMoveTag));
    unit->update(0.2f);
    ASSERT_TRUE(petNode->getActionByTag(QMUnit::kPetMoveTag));
    // The running action plays during the walk. The pet moves to the right and so isn't mirrored.
    EXPECT_STREQ(petShape->get_ActName().c_str(), "跑");
    EXPECT_FALSE(petShape->IsFlip());
    // 50 at 100 per second: half a second (the first tick takes no time).
    frame(0.0f);
    // A quarter of a second at 100 covers 25 of the 50, from 300 - half to 325 - half.
    frame(0.25f);
    EXPECT_NEAR(petNode->getPositionX(), 325.0f - half, 1.0f);
    // Turning the body in mid-walk doesn't move the target, which was fixed when the walk began.
    // The pet still arrives at 350 - half and only then takes over the body's mirroring.
    body->SetFlip(true);
    // 0.25 + 0.3 = 0.55 passes the half second, so the end callback runs and switches to the idle
    // action.
    frame(0.3f);
    frame(0.0f);
    EXPECT_FLOAT_EQ(petNode->getPositionX(), 350.0f - half);
    EXPECT_STREQ(petShape->get_ActName().c_str(), "待机");
    EXPECT_TRUE(petShape->IsFlip());
}

TEST_F(PetFollow, ClearShowEndsTheWalkAndAGoneUnitIsNotCalled) {
    stl::shared_ptr<QMUnit> unit = NewUnit("Aster", 0, CCPoint(300, 200));
    unit->SetPetActionShape(pet);
    // This reference keeps the pet shape valid after ClearShow has dropped the unit's own.
    REF<ActionShape> petShape = unit->petActionShape;
    ASSERT_TRUE(petShape && petShape->GetNode());
    // 300 at 100 per second takes three seconds, so the walk is surely still running when
    // ClearShow is called.
    unit->GetActionShape()->set_Location(CCPoint(600, 200), 0);
    unit->update(0.5f);
    CCNode* petNode = petShape->GetNode();
    ASSERT_TRUE(petNode->getActionByTag(QMUnit::kPetMoveTag));
    // The node is held so that its actions can be asked after ClearShow. The walk must have been
    // stopped, not just left to run on a node nobody shows.
    petNode->retain();
    unit->ClearShow();
    EXPECT_FALSE(unit->GetPetActionShape());
    EXPECT_FALSE(petNode->getActionByTag(QMUnit::kPetMoveTag));
    petNode->release();

    // A unit dropped mid-walk: the walk's end finds nobody to call.
    stl::shared_ptr<QMUnit> other = NewUnit("Other", 0, CCPoint(300, 200));
    other->SetPetActionShape(pet);
    // 20 at 100 per second takes 0.2 seconds, so the frame of 5 seconds below goes well past the
    // end. As with the shell, passing means that nothing touches the destroyed unit.
    other->GetActionShape()->set_Location(CCPoint(320, 200), 0);
    other->update(0.5f);
    ASSERT_TRUE(other->GetPetActionShape()->GetNode()->getActionByTag(QMUnit::kPetMoveTag));
    units.clear();
    other.reset();
    frame(5.0f);
    frame(0.0f);
}

TEST_F(PetFollow, ANewPetReplacesTheOldInTheLayer) {
    stl::shared_ptr<QMUnit> unit = NewUnit("Aster", 0, CCPoint(300, 200));
    // Counted after NewUnit, so the body is already included and any difference comes from pets.
    const size_t before = layer->m_vShapes.size();
    unit->SetPetActionShape(pet);
    // Keeping the first shape alive also makes the pointer comparison reliable: the new shape
    // can't be given the same address.
    REF<ActionShape> first = unit->petActionShape;
    ASSERT_TRUE(first);
    unit->SetPetActionShape(pet);
    ASSERT_TRUE(unit->GetPetActionShape());
    EXPECT_NE(unit->GetPetActionShape(), first.get());
    // One more than before, not two: the old shape has left the layer's list and has lost its
    // node. An empty pet pointer then removes the shape without putting another in.
    EXPECT_EQ(layer->m_vShapes.size(), before + 1);
    EXPECT_FALSE(first->GetNode());
    unit->SetPetActionShape(stl::shared_ptr<QMPetUnit>());
    EXPECT_FALSE(unit->GetPetActionShape());
    EXPECT_EQ(layer->m_vShapes.size(), before);
}

TEST_F(PetFollow, NoCarriedPetNoMove) {
    stl::shared_ptr<QMUnit> unit = NewUnit("Aster", 0, CCPoint(300, 200));
    unit->SetPetActionShape(pet);
    ActionShape* petShape = unit->GetPetActionShape();
    ASSERT_TRUE(petShape && petShape->GetNode());
    // Only the hero's hold is dropped; the fixture still owns the pet, and its shape stays in
    // place. The body is far away and the step is due, so the missing carried pet is the one
    // reason not to walk.
    hero->carriedPet.reset();
    unit->GetActionShape()->set_Location(CCPoint(600, 200), 0);
    unit->update(0.5f);
    EXPECT_FALSE(petShape->GetNode()->getActionByTag(QMUnit::kPetMoveTag));
}

// ---- picture ----

TEST(QMUnitPresentationRender, UnitWithLabelIconAndEffect) {
    render_test_support::OffscreenRenderer renderer;
    ASSERT_TRUE(renderer.start(320, 240, 320, 240));
    image_test_support::TempBundle bundle;
    bundle.link("scene/actor", TEST_FIXTURES_DIR "/scene/actor");
    bundle.link("font/default.ttf", kLabelFont);
    // The end pointer stops before the closing zero of the string, so the file holds the XML text
    // only.
    bundle.write("ui/config/ui_config_common.xml", image_test_support::Bytes(kTemplates, kTemplates + strlen(kTemplates)));
    bundle.write("icon/vip/v3.png", image_test_support::solidPng(16, 16, 240, 200, 40));
    bundle.write("fx/ring.png", image_test_support::solidPng(40, 12, 40, 240, 60));
    Tessarine::UIXMLMgr::purgeData();
    cocos2d::CCImage::purgeFontCached();
    std::unique_ptr<Tessarine::AppDelegate> app(new Tessarine::AppDelegate());
    stl::shared_ptr<QMHeroUnit> lead = QMHeroUnit::make();
    lead->attribute.CreateInstance();
    lead->attribute->Name = "lead";
    // Without a lead hero the VIP icon would not be built and the picture would lack one of its
    // two colours.
    app->setLeadHero(lead);

    cocos2d::CCScene* scene = cocos2d::CCScene::create();
    cocos2d::CCDirector::sharedDirector()->runWithScene(scene);
    renderer.runFrames(1);
    REF<Tessarine::Layer> layer;
    layer.CreateInstance();
    layer->Flags = 1;
    layer->Attach(scene);
    {
        stl::shared_ptr<QMUnit> unit = stl::shared_ptr<QMUnit>::make();
        unit->attribute.CreateInstance();
        unit->attribute->Name = "Aster";
        unit->attribute->VipLevel = 3;
        REF<ActionShape> body;
        body.CreateInstance();
        body->m_pOwner = layer.get();
        layer->m_vShapes.push_back(REF<Tessarine::Shape>(body.get()));
        // The body stands low in the middle of the 320 x 240 picture, which leaves room above for
        // the label.
        body->set_Location(CCPoint(160, 80), 0);
        body->set_SpriteFile(XString("scene/actor/actor.xml"), false);
        unit->SetActionShape(body.get());
        body->SetUnit(unit);
        unit->ShowNameLabel();
        ASSERT_TRUE(unit->nameLabel);
        ASSERT_TRUE(unit->vipIcon);
        ASSERT_TRUE(unit->AddEffect("ring", "fx/ring.png", QMUnit::kEffectAtFeet, 5));
        renderer.runFrames(3);
        // Textures are loaded in the background and finish at no fixed time. The loop gives them
        // at most 200 rounds of about a millisecond, with frames of zero time so that waiting
        // doesn't advance animations. It ends early once nothing is pending.
        for (int i = 0; i < 200 && cocos2d::CCTextureCache::sharedTextureCache()->getAsyncPendingCount(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            renderer.runFrames(1, 0.0f);
        }
        // Draws again after the last texture has arrived, so that the pixels read next include it.
        renderer.runFrames(2);
        ASSERT_TRUE(renderer.readPixels());
        // The VIP icon over the figure and the ring at its feet are drawn.
        bool icon = false;
        bool ring = false;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const cocos2d::ccColor4B c = renderer.pixelAt(x, y);
                icon = icon || render_test_support::OffscreenRenderer::colorNear(c, cocos2d::ccc4(240, 200, 40, 255), 6);
                ring = ring || render_test_support::OffscreenRenderer::colorNear(c, cocos2d::ccc4(40, 240, 60, 255), 6);
            }
        EXPECT_TRUE(icon);
        EXPECT_TRUE(ring);
        EXPECT_TRUE(renderer.saveScreenshot("QMUnitPresentation", "labelled_unit"));
        unit->ClearShow();
    }
    // The order matters here as in the fixture: the layer leaves the scene and the hero leaves the
    // app before the app is destroyed, and the renderer stops after them. The caches are purged so
    // that later tests start without these textures and fonts.
    layer->Detach();
    app->setLeadHero(stl::shared_ptr<QMHeroUnit>());
    lead.reset();
    app.reset();
    Tessarine::UIXMLMgr::purgeData();
    renderer.stop();
    cocos2d::CCTextureCache::purgeSharedTextureCache();
    cocos2d::CCImage::purgeFontCached();
}

}  // namespace qmunitpresentation_test
