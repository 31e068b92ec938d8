// The battle HUD's controls, built from the sample bundle's layout under a
// battle scene whose field is the headless test field, with the hero's own
// controller noting what the controls ask of it: the joystick and the XP
// swipe on both touch paths, the skill, famous-person, item and potion keys,
// the buttons bound by name, the back key and the tutorial steps.

#include "ui/screens/battle/BattleMainLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "battle/HeroBattleTestSupport.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/ccTypes.h"
#include "engine/RenderTestSupport.h"
#include "map/ActionShape.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "battle/BattleStageAttribute.h"
#include "battle/HeroBattleManager.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCPointExtension.h"
#include "cocos2d/CCScheduler.h"
#include "cocos2d/CCSet.h"
#include "cocos2d/CCTouch.h"
#include "cocos2d/CCTouchDispatcher.h"
#include "net/NetPacket.h"
#include "subject/QMSkillSubject.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "tables/ItemAttribute.h"
#include "tables/MoneyClassify.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/SkillWidgets.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/battle/BattleScene.h"
#include "ui/screens/battle/HudHostScene.h"
#include "ui/screens/social/SystemMsgLayer.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace battlemainlayer_test {

using hero_battle_test_support::HeroBattleFixture;
using Tessarine::CBattleMainLayer;
using Tessarine::SkillKeyCtl;

// Relative path, so it resolves against whatever bundle root SetUp installs. The test with missing
// parts puts the same path behind the fixtures directory, so the two trees have to keep the same
// folder layout.
const char* const kHudLayout = "ui/config/battle/ui_config_battle_main.xml";
// Radians, counted anticlockwise from the x axis: a drag by (-30, 30) from the centre gives
// atan2(30, -30) = 3π/4, about 2.356. The recorder prints it with two decimals, which is why the
// same angle reads "move 2.36" in the noted calls.
const float kUpLeft = 2.35619449f;  // 135 degrees

// 804 a second key's skill with a cooldown, 870 a famous person's skill,
// 880 an item skill that uses item 10 or else 10 gold, 881 one that costs
// 5 gold only.
const char* const kItemGuid = "7C00000A-0000-0000-0000-000000000010";
// Written once here and used twice, in the skill table and in withItemKeys, where it becomes the
// scene record's SPS1. If the two texts differed, the key would find no skill and stay without a
// control.
const char* const kItemSkillGuid = "5D000070-0000-0000-0000-000000000070";
const char* const kGoldSkillGuid = "5D000071-0000-0000-0000-000000000071";

// Puts the shared hero skills and the HUD's own four records into one table, because the swap
// replaces the whole store and the hero still needs the shared ones. CD is in milliseconds: the
// 2000 of skill 880 is read back as 2.0 seconds by the item key test. Skill 881 has no UseItem,
// which makes its key a gold-only one.
std::string HudSkillTable() {
    std::string extra =
        "<item ID=\"804\" Guid=\"5D000024-0000-0000-0000-000000000024\" Level=\"1\" RequireProf=\"255\" "
        "Classify=\"0\" CD=\"3000\"><seg D=\"300\" RangeW=\"3\" RangeH=\"2\" HitTimes=\"1\"/></item>"
        "<item ID=\"870\" Guid=\"5D000066-0000-0000-0000-000000000066\" Level=\"1\" RequireProf=\"255\" "
        "Classify=\"6\"><seg D=\"300\" RangeW=\"3\" RangeH=\"2\" HitTimes=\"1\"/></item>"
        "<item ID=\"880\" Guid=\"" + std::string(kItemSkillGuid) + "\" Name=\"火符\" Level=\"1\" "
        "RequireProf=\"255\" Classify=\"3\" CD=\"2000\" GoldCost=\"10\" UseItem=\"" + kItemGuid + "\"/>"
        "<item ID=\"881\" Guid=\"" + std::string(kGoldSkillGuid) + "\" Name=\"雷符\" Level=\"1\" "
        "RequireProf=\"255\" Classify=\"3\" CD=\"2000\" GoldCost=\"5\"/>";
    return "<Table IID=\"14266672149283339446\" NextID=\"900\" ReuseID=\"1\" Version=\"1\">" +
           hero_battle_test_support::HeroSkillItems() + extra + "</Table>";
}

// The GUID has to be the one in kItemGuid, since skill 880 names its item through it. The ID 10 is
// what giveItems uses to make the goods. Stacking has to be enabled, as the tests put two pieces
// in one slot.
const char* const kItems = "<Table><item ID=\"10\" Guid=\"7C00000A-0000-0000-0000-000000000010\" Name=\"符\" "
                           "StackEnable=\"True\" MaxStackDurable=\"99\"/></Table>";

// Keys 0 and 1 set, the famous-person slot 0 set.
const char* const kPage = "<Skill Active=\"801;802;803;804\" Passive=\"870\" c0=\"801\" c1=\"804\" f0=\"870\"/>";

// The hero's controller, noting the calls the HUD makes; casts and item
// uses answer what the test sets.
class RecordingHero : public Tessarine::HeroBattleManager_Normal {
public:
    using Tessarine::HeroBattleManager_Normal::HeroMove;

    explicit RecordingHero(Tessarine::QMHeroUnit* hero) : HeroBattleManager_Normal(hero) {}
    // Has the form AddFightingHero expects of a controller factory and hands the object back as a
    // plain BattleManager. SetUp therefore needs a dynamic_cast to reach the recording side again.
    static stl::shared_ptr<Tessarine::BattleManager> make(Tessarine::QMHeroUnit* hero) {
        return stl::shared_ptr<Tessarine::BattleManager>(stl::shared_ptr<RecordingHero>::make(hero));
    }

    // Notes the call without passing it on, so the hero stands still and his place stays under the
    // test's control. The angle is rounded to two decimals, which lets tests compare whole strings
    // instead of floats. The keepAuto argument is not noted.
    bool HeroMove(float angle, bool keepAuto) override {
        char text[32];
        std::snprintf(text, sizeof text, "move %.2f", angle);
        calls.push_back(text);
        return true;
    }
    // Unlike HeroMove this also runs the real controller's stop, so whatever state the stop leaves
    // behind is the real one.
    bool HeroStopMove() override {
        calls.push_back("stop");
        return Tessarine::HeroBattleManager_Normal::HeroStopMove();
    }
    bool XPSkillAttack() override {
        calls.push_back("xp attack");
        return true;
    }
    // Notes the key's index, while CastSkill below notes the skill's ID. The two texts, "cast key
    // 1" and "cast 870", tell a test which of the two ways a key took to cast.
    int CastSkillByConfigIndex(unsigned index) override {
        calls.push_back("cast key " + std::to_string(index));
        return castResult;
    }
    // A null skill, or one without a record, is noted as "cast 0" instead of crashing, so a wrong
    // call shows up as a failed comparison.
    int CastSkill(stl::shared_ptr<Tessarine::QMSkillUnit> skill) override {
        const Tessarine::SkillAttribute* record = skill ? skill->GetSkillAttribute() : nullptr;
        calls.push_back("cast " + std::to_string(record ? record->ID : 0));
        return castResult;
    }
    // Only notes the use and answers useResult; the bag is not touched here. A count that falls
    // after an accepted use is therefore the HUD's doing and not this controller's.
    bool UseItemSkill(const Tessarine::SkillAttribute* skill) override {
        calls.push_back("use " + std::to_string(skill ? skill->ID : 0));
        return useResult;
    }
    // The real XP mode is not entered. Tests that need it raise BattleEvent_XPMode themselves,
    // which keeps the button's behaviour apart from the swipe's.
    bool CastXPSkill(bool on, bool fromServer) override {
        calls.push_back("xp skill");
        return xpResult;
    }
    void Revive() override { calls.push_back("revive"); }
    // Passed on to the real controller because the HUD's auto button toggles: the next press
    // depends on the state this call leaves, and tests read that state through IsAutoFight.
    void OpenOrCloseAutoFight(bool on) override {
        calls.push_back(on ? "auto on" : "auto off");
        Tessarine::HeroBattleManager_Normal::OpenOrCloseAutoFight(on);
    }
    // Empties the record while handing it out, so a check sees just the calls made since the last
    // Take. A test that forgets to take between two steps will find the first step's calls in the
    // second step's list.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }

    std::vector<std::string> calls;
    // Set before the press under test. The default lets a cast succeed, so only tests about
    // refused or cooling skills have to change it.
    int castResult = Tessarine::QMSkillUnit::kCastOk;
    bool useResult = true;
    bool xpResult = true;
};

using hud_host_scene::HostScene;

// Counts the engine's touches that reach the HUD.
class CountingHud : public CBattleMainLayer {
public:
    // Counts before asking the HUD, so a touch the HUD does not claim is counted too. The
    // dispatcher test relies on that: it touches an empty spot and wants to know about delivery,
    // not about the answer.
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override {
        ++began;
        return CBattleMainLayer::ccTouchBegan(touch, event);
    }
    int began = 0;
};

// Gives the tests a HUD under a hosted scene with a recording controller behind it. SetUp prepares
// tables, hero and scene but no HUD; a test calls build() itself, after it has arranged the
// records and rules the HUD is to be built from.
class BattleHudTest : public HeroBattleFixture {
protected:
    // The order matters: tables before the hero, whose skill page names their IDs, and the hero
    // before any HUD, which binds its keys to his skills. The rules and the loaded flag are
    // global, so their old values are kept for TearDown.
    void SetUp() override {
        HeroBattleFixture::SetUp();
        // Emptied first on purpose. The argument of the next reset is built before the old object
        // is destroyed, so without this line two swaps of the same store would overlap and the
        // older one would be destroyed after the newer one had been made.
        skills.reset();
        skills.reset(new table_test_support::StoreTableSwap<Tessarine::SkillAttribute>(
            Tessarine::AttributeContent::TableOf<Tessarine::SkillAttribute>(), HudSkillTable()));
        items.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(Tessarine::theAtt.m_ItemAttribute,
                                                                                     kItems));
        savedRules = Tessarine::theAtt.mainBtnOpenRules;
        savedLoaded = Tessarine::theAtt.globalDatabaseLoaded.load();
        // Every function open.
        Tessarine::theAtt.mainBtnOpenRules.assign(40, Tessarine::MainBtnOpenRuleAtt());
        // Set along with the rules above, since both are part of the global database that the
        // HUD's checks for open functions look at. TearDown puts the old value back.
        Tessarine::theAtt.globalDatabaseLoaded.store(true);
        // Indexed by how many potions were already used. Zero is free, a positive price is gold
        // and a negative one is copper, so the entries mean free, 20 gold and 300 copper. A count
        // of 3 lies past the end.
        Tessarine::theAtt.hpRegainList = {0, 20, -300};
        heroUnit = AddFightingHero(100.0f, &RecordingHero::make, kPage);
        // A borrowed pointer into the object the hero's controller owns. It is valid as long as
        // the hero keeps that controller, so TearDown clears it before letting go of the hero.
        recorder = dynamic_cast<RecordingHero*>(heroUnit->controller.get());
        ASSERT_NE(nullptr, recorder);
        // The HUD's layout and templates are the sample bundle's.
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
        Tessarine::UIXMLMgr::purgeData();
        scene = HostScene::make(field);
        runningScene->addChild(scene);
    }
    // Undoes SetUp from the top down: the HUD, then the scene above it, then the hero, then the
    // base fixture. The item table is put back last, after the hero and the goods in his bag have
    // been let go, because those goods were made from its records.
    void TearDown() override {
        // Tests that take the HUD down themselves set hud to null, which makes this a no-op for
        // them. Leaving the pointer set would make this line touch a node that may already be
        // freed.
        if (hud) hud->removeFromParentAndCleanup(true);
        hud = nullptr;
        if (scene) scene->removeFromParentAndCleanup(true);
        scene = nullptr;
        // The leave test slows the scheduler to 0.2. Resetting it here keeps a failure in the
        // middle of that test from slowing the tests that run after it.
        if (cocos2d::CCDirector::sharedDirector()->getScheduler())
            cocos2d::CCDirector::sharedDirector()->getScheduler()->setTimeScale(1.0f);
        Tessarine::theAtt.mainBtnOpenRules = savedRules;
        Tessarine::theAtt.globalDatabaseLoaded.store(savedLoaded);
        recorder = nullptr;
        heroUnit = stl::shared_ptr<Tessarine::QMHeroUnit>();
        HeroBattleFixture::TearDown();
        items.reset();
    }

    template <class T = CBattleMainLayer>
    T* build() {
        // T lets a test put in a subclass such as CountingHud while the layout and the set-up stay
        // the same. The result can be null, and callers assert on it before going on.
        T* made = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<T>(kHudLayout, scene);
        hud = made;
        // Drops the calls made while the HUD was being built, so a test's first Take holds only
        // what the test itself caused.
        if (recorder) recorder->Take();
        return made;
    }
    // Searches the whole tree below the HUD, not just its direct children. Null stands for no HUD
    // as well as for a tag the layout lacks; most callers dereference the answer at once, so they
    // count on the bundle's layout having the tag.
    cocos2d::CCNode* node(int tag) const {
        return hud ? Tessarine::NodeUtil::getDeepChildByTag(hud, tag) : nullptr;
    }
    // Also null when the tag exists but belongs to some other kind of node.
    SkillKeyCtl* key(int tag) const { return dynamic_cast<SkillKeyCtl*>(node(tag)); }
    // A shown key by tag, not its place holder.
    SkillKeyCtl* itemKey(int index) const { return hud ? hud->getItemKey(index) : nullptr; }
    // A missing label, a node of another type and a label without a string all read as empty text,
    // so a comparison with the expected words fails cleanly instead of crashing.
    static std::string text(cocos2d::CCNode* label) {
        Tessarine::CTTFLabel* ttf = dynamic_cast<Tessarine::CTTFLabel*>(label);
        return ttf && ttf->getString() ? ttf->getString() : "";
    }
    // The middle of a node in world space.
    static cocos2d::CCPoint centreOf(cocos2d::CCNode* n) {
        // Half the content size is the middle in the node's own space; the conversion then brings
        // in position, anchor and scale of the node and its parents. Half of the width times the
        // position would miss for nested or scaled controls.
        const cocos2d::CCSize& size = n->getContentSize();
        return n->convertToWorldSpace(cocos2d::CCPoint(size.width * 0.5f, size.height * 0.5f));
    }
    // Drives the custom touch path with one point and one event bit. The tests read a non-zero
    // answer as taken by the HUD and 0 as ignored.
    unsigned press(const cocos2d::CCPoint& p, unsigned bits) { return hud->rnOnNativeTouchEvent(p, bits, nullptr); }
    // Filters the record down to the stick's calls. It goes through Take, so casts, auto fight
    // switches and other notes are thrown away; a test that wants those has to call Take itself
    // first.
    std::vector<std::string> moves() {
        std::vector<std::string> out;
        for (const std::string& call : recorder->Take())
            if (call.compare(0, 4, "move") == 0 || call == "stop") out.push_back(call);
        return out;
    }
    // n stick ticks; a timer just scheduled takes its first frame to start.
    // Frames of 0.05 s for about that long.
    void run(float seconds) {
        // The zero frame starts timers and actions scheduled since the last frame without using up
        // time. The loop after it runs about seconds / 0.05 frames, 20 for run(1.0f), and possibly
        // one more because the float sum is not exact. Tests leave a margin around the moment they
        // wait for.
        frame(0.0f);
        for (float t = 0; t < seconds; t += 0.05f) frame(0.05f);
    }
    // Steps by exactly the stick's own interval after one starting frame, so a held stick yields
    // one move per step: tick(3) gives three "move" entries. A longer or shorter frame would break
    // that one-to-one count.
    void tick(int n) {
        frame(0.0f);
        for (int i = 0; i < n; ++i) frame(CBattleMainLayer::kStickTick);
    }
    // An engine touch at a world point; moving it keeps the previous point.
    cocos2d::CCTouch* touchAt(const cocos2d::CCPoint& p) {
        // A new CCTouch starts with one reference, and that reference is what the list owns. The
        // touches live until the fixture is destroyed, so a HUD that still remembers a finger
        // never looks at a freed one during the test.
        touches.emplace_back(new cocos2d::CCTouch());
        cocos2d::CCTouch* touch = touches.back().get();
        moveTouch(touch, p);
        return touch;
    }
    void moveTouch(cocos2d::CCTouch* touch, const cocos2d::CCPoint& p) {
        // Touches hold view coordinates, with y running down from the top, while the tests think
        // in world points with y running up. Without this conversion a touch would land mirrored
        // from top to bottom.
        const cocos2d::CCPoint view = cocos2d::CCDirector::sharedDirector()->convertToUI(p);
        touch->setTouchInfo(0, view.x, view.y);
    }
    // Leaves slot 0 holding exactly count pieces of item 10, or nothing for zero and below. The
    // slot is emptied first, so one case of a loop does not inherit the pieces of the last. A
    // failed ASSERT here leaves only this helper, not the test that called it.
    void giveItems(int count) {
        stl::shared_ptr<Tessarine::QMWallet> bag = heroUnit->GetWallet(Tessarine::Wallet_1);
        ASSERT_TRUE(bag);
        bag->ResizeSlot(20, Tessarine::WalletSynch_Silent);
        bag->DelSlot(0, Tessarine::WalletSynch_Silent);
        if (count <= 0) return;
        stl::shared_ptr<Tessarine::QMGoods> goods = Tessarine::QMGoods::make(10u);
        ASSERT_TRUE(goods);
        goods->stack = count;
        EXPECT_TRUE(bag->PlaceItem(0, goods, Tessarine::WalletSynch_Silent));
    }
    // Item keys of a scene record naming 880 and 881.
    void withItemKeys() {
        // SPS1 becomes item key 0 and SPS2 item key 1. This has to come after build(), because it
        // asks an existing HUD to set up its keys again from the changed record.
        sceneRecord->SPS1 = _String2Guid(kItemSkillGuid);
        sceneRecord->SPS2 = _String2Guid(kGoldSkillGuid);
        hud->initSpSkills(sceneRecord.get());
    }

    // Reset by hand in TearDown, after the base fixture's own clean-up, rather than left to the
    // destructor.
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> items;
    std::vector<Tessarine::MainBtnOpenRuleAtt> savedRules;
    bool savedLoaded = false;
    stl::shared_ptr<Tessarine::QMHeroUnit> heroUnit;
    RecordingHero* recorder = nullptr;
    HostScene* scene = nullptr;
    CBattleMainLayer* hud = nullptr;
    // cocos2d objects are counted, so the list gives back its reference with release() instead of
    // deleting. Deleting would pull the touch away from anything that still retains it.
    struct Release {
        void operator()(cocos2d::CCTouch* t) const { t->release(); }
    };
    std::vector<std::unique_ptr<cocos2d::CCTouch, Release>> touches;
};

// ---- building ----

TEST_F(BattleHudTest, BuildsFromTheBundleWithTheSetKeysShown) {
    ASSERT_NE(nullptr, build());
    // Masked, so that the HUD may carry further flags; what is checked is that none of the
    // required bits is missing.
    EXPECT_EQ(CBattleMainLayer::kTouchFlags, hud->getTouchFlags() & CBattleMainLayer::kTouchFlags);
    EXPECT_EQ(CBattleMainLayer::kNoTutorial, hud->getNewbieStep());
    EXPECT_FALSE(hud->isSwipeEnabled());
    // Keys 0 and 1 have skills; 2-4 are hidden.
    const bool shown[] = {true, true, false, false, false};
    for (int i = 0; i < CBattleMainLayer::kSkillKeyCount; ++i) {
        SkillKeyCtl* k = key(CBattleMainLayer::kFirstSkillKeyTag + i);
        ASSERT_NE(nullptr, k) << i;
        EXPECT_EQ(shown[i], k->isVisible()) << i;
        // Being shown and having a skill have to go together: the page sets c0 and c1, so keys 0
        // and 1 have a unit and the others have neither unit nor visibility.
        EXPECT_EQ(shown[i], static_cast<bool>(k->getBindUnit())) << i;
    }
    // Counts the two skill keys in view. The famous-person test sees it rise to 3 when one more
    // key appears, so hidden keys are not part of it.
    EXPECT_EQ(2u, hud->getOuterControlCount());
    EXPECT_EQ("无", text(node(CBattleMainLayer::kSucConditionTag)));
    EXPECT_FALSE(node(CBattleMainLayer::kGoNextArrowTag)->isVisible());
    for (int tag : {1120, 1121, 1000, 1106, 1107, 1019, 1027, 1028, 1029, 1046, 1047, 1063, 1050, 1051, 1053})
        EXPECT_NE(nullptr, node(tag)) << tag;
    // The battle's own broadcast banner.
    int banners = 0;
    cocos2d::CCObject* child = nullptr;
    // Looks at the HUD's direct children only. Exactly one banner is wanted: none would lose the
    // broadcasts and a second would show them twice.
    CCARRAY_FOREACH(hud->getChildren(), child) {
        if (dynamic_cast<Tessarine::SystemMsgLayer*>(child)) ++banners;
    }
    EXPECT_EQ(1, banners);
}

TEST_F(BattleHudTest, TheAutoButtonFollowsTheStageOrTheSceneRecord) {
    struct Case {
        bool level;
        bool canAutoFight;
        bool noAuto;
        bool shown;
    };
    // With a stage record only CanAutoFight counts, and the button shows when that flag is false.
    // Without one only NAuto counts, and again false shows the button. In the first row NAuto is
    // true and the button is still shown, which proves that the scene record is passed over when a
    // stage is there.
    const Case cases[] = {
        {true, false, true, true}, {true, true, false, false}, {false, false, false, true}, {false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " CanAutoFight " << c.canAutoFight << " NAuto "
                                        << c.noAuto);
        level->CanAutoFight = c.canAutoFight;
        sceneRecord->NAuto = c.noAuto;
        // The battle is set up again before the HUD is built, because the button's visibility is
        // checked right after building. A null level is the case of a scene without a stage
        // record.
        ASSERT_TRUE(field->InitBattle(map.get(), c.level ? level.get() : nullptr, sceneRecord.get(), 77));
        ASSERT_NE(nullptr, build());
        cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(node(CBattleMainLayer::kAutoButtonTag));
        ASSERT_NE(nullptr, button);
        EXPECT_EQ(c.shown, button->isVisible());
        // The auto button is in the list of inner controls only while it is shown, so a hidden one
        // cannot be hit through that list.
        EXPECT_EQ(c.shown ? 1u : 0u, hud->getInnerControlCount());
        hud->removeFromParentAndCleanup(true);
        hud = nullptr;
    }
}

TEST_F(BattleHudTest, FamousKeysShowOnlyWhenAskedOpenedAndSet) {
    struct Case {
        bool show;
        bool opened;
        bool first;
    };
    // Starting from the row where the key appears, the others take away one condition at a time:
    // the request to show, then the opened function. The third condition, a skill set in the slot,
    // is covered by key 1026, whose slot is empty in all rows.
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "show " << c.show << " opened " << c.opened);
        // A required level of 999 is out of the hero's reach and so closes the function; 0 opens
        // it for anyone.
        Tessarine::theAtt.mainBtnOpenRules[CBattleMainLayer::kFamousKeysFunc].requireLevel = c.opened ? 0 : 999;
        ASSERT_NE(nullptr, build());
        hud->updateSkillFamousKey(c.show);
        EXPECT_EQ(c.first, key(1025)->isVisible());
        EXPECT_FALSE(key(1026)->isVisible()) << "slot 1 has no skill";
        EXPECT_EQ(c.first ? 3u : 2u, hud->getOuterControlCount());
        hud->removeFromParentAndCleanup(true);
        hud = nullptr;
    }
}

TEST_F(BattleHudTest, OnlyTheSixNamesHaveHandlers) {
    ASSERT_NE(nullptr, build());
    const struct {
        const char* name;
        cocos2d::SEL_MenuHandler handler;
    } named[] = {
        {"btnRevive", menu_selector(CBattleMainLayer::btnRevive)},
        {"btnLeave", menu_selector(CBattleMainLayer::btnLeaveCallback)},
        {"btnAuto", menu_selector(CBattleMainLayer::btnAutoCallback)},
        {"btnComplete", menu_selector(CBattleMainLayer::btnCompleteCallback)},
        {"btnCastXP", menu_selector(CBattleMainLayer::btnCastXPCallback)},
        {"btnShowRange", menu_selector(CBattleMainLayer::btnShowRangeCallback)},
    };
    for (const auto& n : named) EXPECT_TRUE(hud->getMenuSelectorFunc(n.name) == n.handler) << n.name;
    // Near misses of the real names: a different case, a bound name with a letter added, and the
    // empty name. They show that the lookup compares whole names exactly and does not match by
    // prefix.
    for (const char* other : {"btnCallback", "btnleave", "", "btnAutoX"})
        EXPECT_TRUE(hud->getMenuSelectorFunc(other) == nullptr) << other;
    // A null name has to be answered with no handler, before any string comparison is tried on it.
    EXPECT_TRUE(hud->getMenuSelectorFunc(nullptr) == nullptr);
}

// ---- the joystick, custom path ----

TEST_F(BattleHudTest, APressWithoutDragMovesAlongXOnEveryTickUntilReleased) {
    ASSERT_NE(nullptr, build());
    const cocos2d::CCPoint inside = centreOf(node(CBattleMainLayer::kTouchAreaTag));
    // Each way of letting go ends the hold.
    for (unsigned release : {static_cast<unsigned>(cocos2d::kCCTouchEventClick),
                             static_cast<unsigned>(cocos2d::kCCTouchEventDragEnd)}) {
        SCOPED_TRACE(release);
        EXPECT_NE(0u, press(inside, cocos2d::kCCTouchEventPress));
        EXPECT_TRUE(hud->isTouchBegan());
        EXPECT_TRUE(node(CBattleMainLayer::kStickBaseTag)->isVisible());
        EXPECT_FALSE(node(CBattleMainLayer::kIdleHintTag)->isVisible());
        // The angle is still 0 because there was no drag, and a held stick repeats its move on
        // each tick. That is why three ticks give three equal moves and not just one.
        tick(3);
        EXPECT_EQ((std::vector<std::string>{"move 0.00", "move 0.00", "move 0.00"}), moves());
        press(inside, release);
        EXPECT_FALSE(hud->isTouchBegan());
        // The stop is noted during the release itself, without waiting for a tick. The ticks after
        // it then show that the timer no longer runs. The second pass of the loop also proves that
        // a new hold can start after the first has ended.
        EXPECT_EQ(std::vector<std::string>{"stop"}, moves());
        tick(3);
        EXPECT_TRUE(moves().empty());
    }
}

TEST_F(BattleHudTest, ADragOutsideTheSlidingAreaIsIgnoredAndTheLastAngleKept) {
    ASSERT_NE(nullptr, build());
    cocos2d::CCNode* base = node(CBattleMainLayer::kStickBaseTag);
    const cocos2d::CCPoint centre = centreOf(base);
    press(centre, cocos2d::kCCTouchEventPress);
    // Up and to the left of the base's centre: 135 degrees.
    EXPECT_NE(0u, press(cocos2d::ccpAdd(centre, cocos2d::CCPoint(-30, 30)), cocos2d::kCCTouchEventDrag));
    EXPECT_NEAR(kUpLeft, hud->getAngle(), 1e-3);
    // The point lies to the right of the sliding area, so the drag is answered with 0. The hold
    // goes on with the old angle, which the two ticks below confirm with "move 2.36".
    EXPECT_EQ(0u, press(cocos2d::CCPoint(1000, 300), cocos2d::kCCTouchEventDrag));
    EXPECT_NEAR(kUpLeft, hud->getAngle(), 1e-3);
    tick(2);
    EXPECT_EQ((std::vector<std::string>{"move 2.36", "move 2.36"}), moves());
    // The knob leans that way, at most the radius from the centre.
    cocos2d::CCNode* knob = node(CBattleMainLayer::kKnobTag);
    // The knob is a child of the base, so its place is compared with the middle of the base in the
    // base's own space. Its furthest distance is half the difference of the two widths, which
    // keeps the knob's rim inside the base's rim. The 0.01 allows for rounding.
    const cocos2d::CCPoint offset = cocos2d::ccpSub(knob->getPosition(), cocos2d::CCPoint(base->getContentSize().width * 0.5f,
                                                                                 base->getContentSize().height * 0.5f));
    EXPECT_LT(offset.x, 0.0f);
    EXPECT_GT(offset.y, 0.0f);
    EXPECT_LE(cocos2d::ccpLength(offset), (base->getContentSize().width - knob->getContentSize().width) * 0.5f + 0.01f);

    // Leaving outside the sliding area keeps the hold; inside it ends it.
    press(cocos2d::CCPoint(1000, 300), cocos2d::kCCTouchEventLeave);
    EXPECT_TRUE(hud->isTouchBegan());
    press(centre, cocos2d::kCCTouchEventLeave);
    EXPECT_FALSE(hud->isTouchBegan());
    tick(1);
    EXPECT_EQ(std::vector<std::string>{"stop"}, moves());
}

TEST_F(BattleHudTest, EachCustomTouchEventIsLogged) {
    ASSERT_NE(nullptr, build());
    const cocos2d::CCPoint inside = centreOf(node(CBattleMainLayer::kTouchAreaTag));
    const cocos2d::CCPoint right(1000, 300);
    struct Case {
        bool held;
        cocos2d::CCPoint at;
        unsigned bits;
        const char* line;
    };
    // held says whether a stick hold exists before the event. The same event at the same point is
    // logged differently with and without one, so both are listed. The leave event with a hold
    // also tells the left side from the right, and a press outside the area has a line of its own.
    const Case cases[] = {
        {false, inside, cocos2d::kCCTouchEventPress, "TouchBegin 界面"},
        {false, right, cocos2d::kCCTouchEventPress, "TouchBegin 界面-不在区域内"},
        {true, inside, cocos2d::kCCTouchEventDrag, "TouchMove 界面"},
        {false, inside, cocos2d::kCCTouchEventDrag, "Sliding 界面-无m_bTouchBegin"},
        {true, inside, cocos2d::kCCTouchEventClick, "Click 界面"},
        {false, inside, cocos2d::kCCTouchEventClick, "Click 界面-无m_bTouchBegin"},
        {true, inside, cocos2d::kCCTouchEventDragEnd, "SlidingEnd 界面"},
        {false, inside, cocos2d::kCCTouchEventDragEnd, "SlidingEnd 界面-无m_bTouchBegin"},
        {true, inside, cocos2d::kCCTouchEventLeave, "TouchLeave 界面-左侧"},
        {true, right, cocos2d::kCCTouchEventLeave, "TouchLeave 界面-右侧"},
        {false, inside, cocos2d::kCCTouchEventLeave, "TouchLeave 界面-无m_bTouchBegin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        if (c.held) press(inside, cocos2d::kCCTouchEventPress);
        // Cleared after the preparing press, whose own line would otherwise be in the log and
        // could satisfy the row that expects a press.
        table_test_support::ClearLog();
        press(c.at, c.bits);
        const std::vector<std::string> lines = table_test_support::TakeLog();
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), c.line));
        // Ends a hold that the case may have left, for example after a leave on the right side,
        // which keeps it. The next row with held false depends on starting without one.
        press(inside, cocos2d::kCCTouchEventClick);
    }
    // The back key's bit leaves as the back key does.
    press(inside, cocos2d::kCCTouchEventKeyBack);
    EXPECT_NE(nullptr, OpenBox());
}

TEST_F(BattleHudTest, TheStickReturnsWhenTheHeroStops) {
    ASSERT_NE(nullptr, build());
    cocos2d::CCNode* base = node(CBattleMainLayer::kStickBaseTag);
    cocos2d::CCNode* hint = node(CBattleMainLayer::kIdleHintTag);
    cocos2d::CCNode* knob = node(CBattleMainLayer::kKnobTag);
    press(centreOf(base), cocos2d::kCCTouchEventPress);
    press(cocos2d::ccpAdd(centreOf(base), cocos2d::CCPoint(50, 0)), cocos2d::kCCTouchEventDrag);
    tick(1);
    press(centreOf(base), cocos2d::kCCTouchEventDragEnd);
    // The end of the drag alone does not bring the stick back; the controller's event does. The
    // base is still visible right after it, since it goes away through an action that needs
    // frames: the zero frame starts it and the 0.1 second frame finishes it.
    recorder->event(Tessarine::BattleEvent_HeroStopped, 0);
    EXPECT_TRUE(base->isVisible());
    frame(0.0f);
    frame(0.1f);
    EXPECT_FALSE(base->isVisible());
    EXPECT_TRUE(hint->isVisible());
    EXPECT_NEAR(base->getContentSize().width * 0.5f, knob->getPosition().x, 0.01f);
}

// ---- the XP swipe ----

TEST_F(BattleHudTest, ASwipeRestartsWhenItTurnsAndALongOneAttacks) {
    ASSERT_NE(nullptr, build());
    recorder->event(Tessarine::BattleEvent_XPMode, 1);
    EXPECT_TRUE(hud->isSwipeEnabled());
    EXPECT_TRUE(node(CBattleMainLayer::kXPBlinkTag)->isVisible());
    // The HUD is 1280 wide: 512 pixels fire one attack.
    struct Step {
        float x;
        float distance;
        int attacks;
    };
    // The direction is taken from one step to the next. From 1000 to 950 the finger turns, so the
    // 200 gathered so far is dropped and 50 remains. Then 300 and 250 more make 600, past the 512
    // needed: one attack, and the distance goes back to 0 without keeping the extra 88.
    const Step steps[] = {
        {900, 100, 0},   // right from 800
        {1000, 200, 0},  // on to the right
        {950, 50, 0},    // turned: restarted, then this step counted
        {650, 350, 0},   // on to the left
        {400, 0, 1},     // 600 to the left: an attack, the distance starts again
        {300, 100, 0},
    };
    // XP mode is already on here, so a press away from the stick begins to track a swipe. Without
    // the mode such a press would not be followed.
    press(cocos2d::CCPoint(800, 400), cocos2d::kCCTouchEventPress);
    EXPECT_TRUE(hud->isSwipeTracking());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.x);
        press(cocos2d::CCPoint(s.x, 400), cocos2d::kCCTouchEventDrag);
        EXPECT_NEAR(s.distance, hud->getSwipeDistance(), 0.01f);
        int attacks = 0;
        // Counts the attacks of this step alone, as Take empties the record each time around. An
        // attack that came one step early or late would be caught.
        for (const std::string& call : recorder->Take())
            if (call == "xp attack") ++attacks;
        EXPECT_EQ(s.attacks, attacks);
    }

    recorder->event(Tessarine::BattleEvent_XPMode, 0);
    EXPECT_FALSE(hud->isSwipeEnabled());
    EXPECT_FALSE(node(CBattleMainLayer::kXPBlinkTag)->isVisible());
    // The end of XP mode enables the button again. It is the other half of the button test below,
    // where an accepted cast disables it.
    EXPECT_TRUE(dynamic_cast<cocos2d::CCMenuItem*>(node(CBattleMainLayer::kXPButtonTag))->isEnabled());
    EXPECT_EQ(0u, press(cocos2d::CCPoint(100, 400), cocos2d::kCCTouchEventDrag));
    EXPECT_TRUE(recorder->Take().empty());
}

// ---- the engine's touch path ----

TEST_F(BattleHudTest, EngineTouchesDriveTheStickAndTheKeys) {
    ASSERT_NE(nullptr, build());
    cocos2d::CCTouch* finger = touchAt(centreOf(node(CBattleMainLayer::kStickBaseTag)));
    EXPECT_TRUE(hud->ccTouchBegan(finger, nullptr));
    tick(2);
    EXPECT_EQ((std::vector<std::string>{"move 0.00", "move 0.00"}), moves());
    // Let go beyond the sliding area: the stick stops all the same.
    moveTouch(finger, cocos2d::CCPoint(1000, 500));
    // Differs from the custom path, where leaving outside the sliding area keeps the hold: here
    // the end of the finger that holds the stick stops it wherever the finger is.
    hud->ccTouchEnded(finger, nullptr);
    EXPECT_EQ(std::vector<std::string>{"stop"}, moves());
    tick(2);
    EXPECT_TRUE(moves().empty());

    // A skill key: cast on the press, released when the finger slides off.
    SkillKeyCtl* second = key(1021);
    cocos2d::CCTouch* thumb = touchAt(centreOf(second));
    EXPECT_TRUE(hud->ccTouchBegan(thumb, nullptr));
    // The order is part of the check: auto fight is switched off before the cast, so the player's
    // own press takes over from the automatic fighting first.
    EXPECT_EQ((std::vector<std::string>{"auto off", "cast key 1"}), recorder->Take());
    EXPECT_FLOAT_EQ(CBattleMainLayer::kPressedKeyScale, second->getScale());
    moveTouch(thumb, cocos2d::CCPoint(1100, 600));
    hud->ccTouchMoved(thumb, nullptr);
    EXPECT_FLOAT_EQ(1.0f, second->getScale());

    // Nowhere, without swiping: not claimed.
    EXPECT_FALSE(hud->ccTouchBegan(touchAt(cocos2d::CCPoint(1000, 600)), nullptr));
}

// A control that is not on screen takes no touch: hidden itself, or inside
// a hidden part of the HUD.
struct HiddenControlCase {
    const char* name;
    int tag;
    // Hides the control's parent instead of the control. The control's own visible flag then stays
    // true, so a hit test that looked only at that flag would still take the touch.
    bool hideParent;
};

class BattleHudHiddenControlTest : public BattleHudTest, public ::testing::WithParamInterface<HiddenControlCase> {};

TEST_P(BattleHudHiddenControlTest, TakesNoTouch) {
    const HiddenControlCase& c = GetParam();
    ASSERT_NE(nullptr, build());
    cocos2d::CCNode* control = node(c.tag);
    ASSERT_NE(nullptr, control);
    ASSERT_NE(nullptr, control->getParent());
    // Measured before anything is hidden, so the touch goes to the place where the control would
    // have been hit.
    const cocos2d::CCPoint at = centreOf(control);
    (c.hideParent ? control->getParent() : control)->setVisible(false);
    recorder->Take();
    cocos2d::CCTouch* finger = touchAt(at);
    hud->ccTouchBegan(finger, nullptr);
    hud->ccTouchEnded(finger, nullptr);
    // Only the record is checked, not the answer of ccTouchBegan. Both possible effects are looked
    // for in each case, the cast of key 1 and the auto switch, so one body serves keys and button
    // alike.
    const std::vector<std::string> calls = recorder->Take();
    EXPECT_EQ(calls.end(), std::find(calls.begin(), calls.end(), "cast key 1"));
    EXPECT_EQ(calls.end(), std::find(calls.begin(), calls.end(), "auto on"));
}

const HiddenControlCase kHiddenControlCases[] = {
    {"HiddenKey", 1021, false},
    {"KeyInAHiddenPart", 1021, true},
    {"HiddenAutoButton", CBattleMainLayer::kAutoButtonTag, false},
};

// Uses the case's own name in the test name, so it may contain only letters and digits and must
// differ from the other names in the list.
INSTANTIATE_TEST_SUITE_P(Controls, BattleHudHiddenControlTest, ::testing::ValuesIn(kHiddenControlCases),
                         [](const ::testing::TestParamInfo<HiddenControlCase>& info) { return info.param.name; });

TEST_F(BattleHudTest, AKeyTappedWhileTheStickIsHeldLeavesTheStickAlone) {
    ASSERT_NE(nullptr, build());
    // Two fingers at once. The HUD has to remember which touch holds the stick and which one
    // pressed the key: the end of the tap must release the key alone, with no "stop" noted, and
    // the stick must go on moving on the next tick.
    cocos2d::CCTouch* stick = touchAt(centreOf(node(CBattleMainLayer::kStickBaseTag)));
    ASSERT_TRUE(hud->ccTouchBegan(stick, nullptr));
    SkillKeyCtl* second = key(1021);
    cocos2d::CCTouch* tap = touchAt(centreOf(second));
    ASSERT_TRUE(hud->ccTouchBegan(tap, nullptr));
    hud->ccTouchEnded(tap, nullptr);
    EXPECT_FLOAT_EQ(1.0f, second->getScale()) << "the key is released";
    const std::vector<std::string> calls = recorder->Take();
    EXPECT_EQ(calls.end(), std::find(calls.begin(), calls.end(), "stop"));
    tick(1);
    EXPECT_EQ(std::vector<std::string>{"move 0.00"}, moves());
    hud->ccTouchEnded(stick, nullptr);
    EXPECT_EQ(std::vector<std::string>{"stop"}, moves());
}

TEST_F(BattleHudTest, EngineTouchSetsPassEachTouchOn) {
    ASSERT_NE(nullptr, build());
    cocos2d::CCSet* set = cocos2d::CCSet::create();
    // create() returns an autoreleased set, and the tick below runs frames that may let it go. The
    // extra reference keeps it for the cancel call and is given back at the end.
    set->retain();
    set->addObject(touchAt(centreOf(node(CBattleMainLayer::kStickBaseTag))));
    set->addObject(touchAt(centreOf(key(1020))));
    hud->ccTouchesBegan(set, nullptr);
    const std::vector<std::string> calls = recorder->Take();
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "cast key 0"));
    tick(1);
    EXPECT_EQ(std::vector<std::string>{"move 0.00"}, moves());
    // A cancelled set has to do what an ended one does. Otherwise a system interruption would
    // leave the hero walking and the key enlarged.
    hud->ccTouchesCancelled(set, nullptr);
    EXPECT_EQ(std::vector<std::string>{"stop"}, moves());
    EXPECT_FLOAT_EQ(1.0f, key(1020)->getScale());
    set->release();
}

TEST_F(BattleHudTest, LeavingTheStageUnregistersFromTheEngineDispatcher) {
    CountingHud* counted = build<CountingHud>();
    ASSERT_NE(nullptr, counted);
    cocos2d::CCTouchDispatcher* dispatcher = cocos2d::CCDirector::sharedDirector()->getTouchDispatcher();
    ASSERT_NE(nullptr, dispatcher);
    // Registered by hand, so that the test can send touches through the real dispatcher and see
    // whether they arrive.
    dispatcher->addTargetedDelegate(counted, CBattleMainLayer::kTouchPriority, true);
    cocos2d::CCSet* set = cocos2d::CCSet::create();
    set->addObject(touchAt(cocos2d::CCPoint(1000, 600)));
    dispatcher->touchesBegan(set, nullptr);
    EXPECT_EQ(1, counted->began);
    // Keeps the object alive past its removal from the scene, so its counter can still be read.
    // The second send must leave the count at 1; a 2 would mean that the dispatcher still holds
    // the HUD as a delegate.
    counted->retain();
    counted->removeFromParentAndCleanup(true);
    hud = nullptr;
    dispatcher->touchesBegan(set, nullptr);
    EXPECT_EQ(1, counted->began);
    counted->release();
}

// ---- keys ----

TEST_F(BattleHudTest, SkillKeysCastAndShowTheirCooldowns) {
    ASSERT_NE(nullptr, build());
    SkillKeyCtl* first = key(1020);
    SkillKeyCtl* second = key(1021);
    recorder->castResult = Tessarine::QMSkillUnit::kCastCoolingDown;
    hud->onSkillKeyTouched(second);
    EXPECT_FLOAT_EQ(1.0f, second->getScale()) << "a refused cast does not grow the key";
    recorder->castResult = Tessarine::QMSkillUnit::kCastOk;
    hud->onSkillKeyTouched(second);
    EXPECT_FLOAT_EQ(CBattleMainLayer::kPressedKeyScale, second->getScale());
    hud->onSkillKeyStopTouch(second);
    EXPECT_FLOAT_EQ(1.0f, second->getScale());

    // The skill subject's after-attack notice: key 1 cools down, key 0 never.
    heroUnit->skillSubject->event(Tessarine::SEC_AfterAttack, Tessarine::SC_Normal, 804, 3000);
    // The notice carries milliseconds and the key reports seconds: 3000 becomes 3.0. Skill 804
    // sits on key 1, so the notice is matched to the key by skill ID.
    EXPECT_NEAR(3.0f, CBattleMainLayer::remainingCooldown(second), 1e-3);
    heroUnit->skillSubject->event(Tessarine::SEC_AfterAttack, Tessarine::SC_Normal, 801, 3000);
    // A negative answer stands for no cooldown running. Both kinds of notice are tried with skill
    // 801, and neither may put key 0 into a cooldown.
    EXPECT_LT(CBattleMainLayer::remainingCooldown(first), 0.0f);
    heroUnit->skillSubject->event(Tessarine::SEC_ShortcutKey, Tessarine::SC_Normal, 801, 3000);
    EXPECT_LT(CBattleMainLayer::remainingCooldown(first), 0.0f);
}

TEST_F(BattleHudTest, AFamousKeyIsSpentByAnAcceptedCastOnly) {
    ASSERT_NE(nullptr, build());
    hud->updateSkillFamousKey(true);
    SkillKeyCtl* famous = key(1025);
    ASSERT_TRUE(famous->isVisible());
    recorder->castResult = Tessarine::QMSkillUnit::kCastRefused;
    // A famous-person key casts when the finger lifts, where an ordinary skill key casts on the
    // press. It goes through CastSkill with the skill itself, hence "cast 870" and no key index.
    hud->onSkillKeyStopTouch(famous);
    EXPECT_EQ(std::vector<std::string>{"cast 870"}, recorder->Take());
    EXPECT_TRUE(famous->getEnable());
    recorder->castResult = Tessarine::QMSkillUnit::kCastOk;
    hud->onSkillKeyStopTouch(famous);
    EXPECT_FALSE(famous->getEnable());
    // Its after-attack notice enables it while the skill is unused.
    heroUnit->skillSubject->event(Tessarine::SEC_AfterAttack, Tessarine::SC_OncePerBattle, 870, 0);
    EXPECT_TRUE(famous->getEnable());
}

TEST_F(BattleHudTest, ItemKeysPayWithTheirItemOrGoldAndKeepARefusedItem) {
    struct Case {
        const char* name;
        int items;
        int gold;
        bool accepted;
        bool coolingDown;
        const char* toast;
        bool used;
        const char* countAfter;
    };
    // The rows follow the order of the checks. A cooldown stops the use before anything is paid.
    // With an item in the bag no gold is needed. Without one the price of 10 decides, so 9 is
    // refused with a message and exactly 10 is enough. A refused use leaves the count at 2.
    const Case cases[] = {
        {"item in the bag", 2, 0, true, false, "", true, "1"},
        {"refused use keeps the item", 2, 0, false, false, "", true, "2"},
        {"cooling down keeps the item", 2, 0, true, true, "", false, "2"},
        {"no item, too little gold", 0, 9, true, false, "元宝不足不能使用道具", false, "0"},
        {"no item, gold enough", 0, 10, true, false, "", true, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bag and purse are filled before the HUD is built, so the key's first count is already
        // that of the case.
        giveItems(c.items);
        heroUnit->currencies[Tessarine::MoneyClassify_Gold] = c.gold;
        ASSERT_NE(nullptr, build());
        withItemKeys();
        SkillKeyCtl* item = itemKey(0);
        ASSERT_NE(nullptr, item);
        EXPECT_TRUE(item->isVisible());
        EXPECT_EQ(std::to_string(c.items), text(item->getChildByTag(SkillKeyCtl::kCountTag)));
        if (c.coolingDown) item->setCDMSecs(1000);
        recorder->useResult = c.accepted;
        recorder->Take();
        hud->onSkillKeyStopTouch(item);
        const std::vector<std::string> calls = recorder->Take();
        const bool used = std::find(calls.begin(), calls.end(), "use 880") != calls.end();
        EXPECT_EQ(c.used, used);
        EXPECT_EQ(c.toast, test_support::TakeToast());
        EXPECT_EQ(c.countAfter, text(item->getChildByTag(SkillKeyCtl::kCountTag)));
        // The cooldown starts only after an accepted use: skill 880 has a CD of 2000, so 2.0
        // seconds remain. The row with a cooldown set by hand is left out, because its time is not
        // the skill's.
        if (c.used && c.accepted) {
            EXPECT_NEAR(2.0f, CBattleMainLayer::remainingCooldown(item), 1e-3);
        }
        hud->removeFromParentAndCleanup(true);
        hud = nullptr;
    }
}

TEST_F(BattleHudTest, AGoldOnlyItemKeyShowsItsPriceAndNoCount) {
    ASSERT_NE(nullptr, build());
    withItemKeys();
    SkillKeyCtl* gold = itemKey(1);
    ASSERT_NE(nullptr, gold);
    EXPECT_EQ(1028, gold->getTag());
    EXPECT_FALSE(gold->getChildByTag(SkillKeyCtl::kCountTag)->isVisible());
    EXPECT_TRUE(gold->getChildByTag(SkillKeyCtl::kCostTag)->isVisible());
    EXPECT_EQ(3u, hud->getInnerControlCount()) << "the auto button and the two item keys";
    // Exactly the price of skill 881, so this is also the boundary case: having as much as it
    // costs has to be enough.
    heroUnit->currencies[Tessarine::MoneyClassify_Gold] = 5;
    hud->onSkillKeyStopTouch(gold);
    EXPECT_EQ((std::vector<std::string>{"use 881"}), recorder->Take());
}

// ---- the potion ----

TEST_F(BattleHudTest, PotionPricesShowFreeGoldAndCopper) {
    ASSERT_NE(nullptr, build());
    hud->updateHpRegain(true);
    SkillKeyCtl* potion = key(CBattleMainLayer::kPotionKeyTag);
    ASSERT_TRUE(potion->isVisible());
    // Gives "-" both for a missing price control and for a hidden one, so a single comparison
    // checks visibility and text together.
    auto price = [potion](int tag) {
        Tessarine::IconValueCtl* icon = dynamic_cast<Tessarine::IconValueCtl*>(potion->getChildByTag(tag));
        return icon && icon->isVisible() ? text(icon->valueLabel) : std::string("-");
    };
    EXPECT_EQ("免费", price(CBattleMainLayer::kPotionGoldTag));
    EXPECT_EQ("-", price(CBattleMainLayer::kPotionCopperTag));
    // The sign picks the currency: -300 hides the gold price and shows 300 in copper, without the
    // minus. The call below passes another kind with a positive 20; the text changes, but the
    // copper control stays the visible one.
    hud->updateHpRegainGold(0, -300);
    EXPECT_EQ("-", price(CBattleMainLayer::kPotionGoldTag));
    EXPECT_EQ("300", price(CBattleMainLayer::kPotionCopperTag));
    hud->updateHpRegainGold(7, 20);
    EXPECT_EQ("20", price(CBattleMainLayer::kPotionCopperTag)) << "another kind leaves the visibility alone";
    hud->updateHpRegain(false);
    EXPECT_FALSE(potion->isVisible());
}

TEST_F(BattleHudTest, APotionIsPaidAtTheUsedCountsPrice) {
    struct Case {
        const char* name;
        unsigned used;
        bool full;
        int gold;
        int copper;
        const char* toast;
        bool sent;
    };
    // The list is {0, 20, -300}.
    const Case cases[] = {
        {"full life and mana", 0, true, 100, 1000, "你的血量和魔法都是满的，不需要使用血瓶！", false},
        {"the first is free in gold", 0, false, 0, 0, "", true},
        {"the second costs 20 gold", 1, false, 20, 0, "", true},
        {"too little gold", 1, false, 19, 1000, "元宝不足，不能使用血瓶！", false},
        {"the third costs 300 copper", 2, false, 0, 300, "", true},
        {"too little copper", 2, false, 100, 299, "铜币不足，不能使用血瓶！", false},
        {"none left in the list", 3, false, 100, 1000, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(nullptr, build());
        hud->updateHpRegain(true);
        heroUnit->regainCount = c.used;
        heroUnit->currencies[Tessarine::MoneyClassify_Gold] = c.gold;
        heroUnit->currencies[Tessarine::MoneyClassify_Copper] = c.copper;
        // Ten points below the maximum are enough to need a potion. Mana is full in all rows, so
        // lacking life alone has to be enough; only both being full refuses the press.
        heroUnit->SetLife(static_cast<unsigned>(heroUnit->GetBattleDataWithBuff(1)) - (c.full ? 0 : 10));
        heroUnit->SetMana(static_cast<unsigned>(heroUnit->GetBattleDataWithBuff(2)));
        // Throws away what building and the changes above may have sent, so the count below
        // belongs to the press.
        TakeFrames();
        SkillKeyCtl* potion = key(CBattleMainLayer::kPotionKeyTag);
        hud->onSkillKeyTouched(potion);
        EXPECT_EQ(c.toast, test_support::TakeToast());
        EXPECT_EQ(c.sent ? 1 : 0, CountFrames(NullFrame(CBattleMainLayer::kPotionPacket)));
        // The cooldown has to start with a sent packet and only then; a refused press must leave
        // the key ready for another try.
        EXPECT_EQ(c.sent, CBattleMainLayer::remainingCooldown(potion) > 0);
        // While it cools down a second press sends nothing.
        TakeFrames();
        hud->onSkillKeyTouched(potion);
        EXPECT_EQ(0, CountFrames(NullFrame(CBattleMainLayer::kPotionPacket)));
        // A refused row gives its message again on the second press. It is taken away here so the
        // next row does not read it as its own.
        test_support::TakeToast();
        hud->removeFromParentAndCleanup(true);
        hud = nullptr;
    }
}

// ---- buttons and the back key ----

TEST_F(BattleHudTest, LeavingRestoresTheTimeScaleAndAsksTheField) {
    Tessarine::NetPacket_IntIntInt log(240);
    log.n1 = 6;
    const std::vector<unsigned char> logFrame = test_support::PacketFrame(log);
    struct Case {
        bool button;
        bool over;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << (c.button ? "leave button" : "back key") << (c.over ? ", over" : ""));
        // The second argument is what this test uses as "over". It decides whether the leave
        // request goes out at once or a box asks first.
        field->set_DoorOpenOrClose(false, c.over);
        ASSERT_NE(nullptr, build());
        const cocos2d::CCPoint inside = centreOf(node(CBattleMainLayer::kTouchAreaTag));
        // Begins a hold, so that leaving has something to end. The checks below want the stick
        // released and exactly one stop noted in all four cases.
        press(inside, cocos2d::kCCTouchEventPress);
        cocos2d::CCDirector::sharedDirector()->getScheduler()->setTimeScale(0.2f);
        TakeFrames();
        recorder->Take();
        if (c.button)
            hud->btnLeaveCallback(nullptr);
        else
            hud->keyBackClicked();
        EXPECT_FLOAT_EQ(1.0f, cocos2d::CCDirector::sharedDirector()->getScheduler()->getTimeScale());
        // Only the button reports itself with the 240 packet; the back key takes the same way out
        // without it. The 262 packet depends on the battle being over and not on how the player
        // left.
        EXPECT_EQ(c.button ? 1 : 0, CountFrames(logFrame));
        EXPECT_EQ(c.over ? 1 : 0, CountFrames(NullFrame(262)));
        EXPECT_EQ(!c.over, OpenBox() != nullptr) << "a running battle asks first";
        EXPECT_FALSE(hud->isTouchBegan());
        EXPECT_EQ(std::vector<std::string>{"stop"}, moves());
        // Closes the question with its second answer, so the box does not stay open and get found
        // by OpenBox in the next case.
        if (Tessarine::MessageLayer* box = OpenBox()) box->onCloseMessageBox(Tessarine::MessageLayer::kResultSecond);
        hud->removeFromParentAndCleanup(true);
        hud = nullptr;
    }
}

TEST_F(BattleHudTest, TheAutoAndXPButtons) {
    ASSERT_NE(nullptr, build());
    hud->btnAutoCallback(nullptr);
    EXPECT_TRUE(recorder->IsAutoFight());
    hud->btnAutoCallback(nullptr);
    EXPECT_FALSE(recorder->IsAutoFight());
    // An offer left flagged in a hidden panel (a revival hid it) is none.
    node(CBattleMainLayer::kReviveOfferTag)->setVisible(true);
    node(CBattleMainLayer::kRevivePanelTag)->setVisible(false);
    recorder->Take();
    hud->btnAutoCallback(nullptr);
    EXPECT_EQ((std::vector<std::string>{"auto on"}), recorder->Take());
    // Switches auto fight off again. The offer is only taken when a press turns it on, so the next
    // press has to start from off.
    hud->btnAutoCallback(nullptr);
    // With a revival on offer, switching auto fight on takes it.
    node(CBattleMainLayer::kRevivePanelTag)->setVisible(true);
    recorder->Take();
    hud->btnAutoCallback(nullptr);
    EXPECT_EQ((std::vector<std::string>{"auto on", "revive"}), recorder->Take());

    cocos2d::CCMenuItem* xp = dynamic_cast<cocos2d::CCMenuItem*>(node(CBattleMainLayer::kXPButtonTag));
    ASSERT_NE(nullptr, xp);
    // Three results in turn: a closed function gives a message and never reaches the controller, a
    // refused cast leaves the button usable, and an accepted one disables it.
    Tessarine::theAtt.mainBtnOpenRules[CBattleMainLayer::kXPSkillFunc].requireLevel = 999;
    hud->btnCastXPCallback(xp);
    EXPECT_TRUE(recorder->Take().empty());
    EXPECT_FALSE(test_support::TakeToast().empty());
    EXPECT_TRUE(xp->isEnabled());
    Tessarine::theAtt.mainBtnOpenRules[CBattleMainLayer::kXPSkillFunc].requireLevel = 0;
    recorder->xpResult = false;
    hud->btnCastXPCallback(xp);
    EXPECT_TRUE(xp->isEnabled());
    recorder->xpResult = true;
    hud->btnCastXPCallback(xp);
    EXPECT_FALSE(xp->isEnabled());
}

TEST_F(BattleHudTest, DeathStopsTheStick) {
    ASSERT_NE(nullptr, build());
    press(centreOf(node(CBattleMainLayer::kTouchAreaTag)), cocos2d::kCCTouchEventPress);
    hud->OnHeroDead(5000);
    EXPECT_FALSE(hud->isTouchBegan());
    // The hold was ended by the death itself, so these ticks add no move and the record has the
    // single stop.
    tick(2);
    EXPECT_EQ(std::vector<std::string>{"stop"}, moves());
}

// ---- what the battle scene keeps for the status displays ----

TEST_F(BattleHudTest, TheSceneCallsKeepWhatTheyWereGiven) {
    ASSERT_NE(nullptr, build());
    hud->setBattleCounter(90);
    EXPECT_EQ(90, hud->getBattleCounter());
    hud->setSucCondition("击败所有敌人");
    EXPECT_EQ("击败所有敌人", text(node(CBattleMainLayer::kSucConditionTag)));
    EXPECT_STREQ("击败所有敌人", hud->getSucCondition().c_str());
    hud->ShowGotoNextAnime(true);
    EXPECT_TRUE(hud->isGotoNextShown());
    EXPECT_TRUE(node(CBattleMainLayer::kGoNextArrowTag)->isVisible());
    hud->showResultLayer(_GUID());
    EXPECT_EQ(1, hud->getShownResult());
    EXPECT_FALSE(hud->PlayMissionAnimate(_GUID(), 0));
    // Has to bring back the state of a freshly built HUD: the counter at 0, the condition text "无"
    // and the arrow hidden, whatever was set before.
    hud->reset();
    EXPECT_EQ(0, hud->getBattleCounter());
    EXPECT_EQ("无", text(node(CBattleMainLayer::kSucConditionTag)));
    EXPECT_FALSE(node(CBattleMainLayer::kGoNextArrowTag)->isVisible());
}

// ---- a HUD with parts missing ----

TEST_F(BattleHudTest, MissingPartsOnlyDisableTheirControls) {
    // Loads a cut-down layout from the fixtures instead of the bundle. It does not go through
    // build(), which is tied to the bundle's path, so the pointer is set and the record emptied by
    // hand.
    const std::string sparse = std::string(TEST_FIXTURES_DIR) + "/" + kHudLayout;
    hud = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CBattleMainLayer>(sparse.c_str(), scene);
    ASSERT_NE(nullptr, hud);
    recorder->Take();
    EXPECT_TRUE(key(1020)->isVisible());
    // No sliding area: a press in the touch area holds the stick and a drag
    // anywhere steers it; without a base the angle is taken from the HUD's
    // origin.
    press(cocos2d::CCPoint(100, 100), cocos2d::kCCTouchEventPress);
    EXPECT_TRUE(hud->isTouchBegan());
    EXPECT_NE(0u, press(cocos2d::CCPoint(0, 300), cocos2d::kCCTouchEventDrag));
    tick(1);
    // With the HUD's origin as centre, the drag to (0, 300) points straight up: atan2(300, 0) =
    // π/2, printed as 1.57.
    EXPECT_EQ(std::vector<std::string>{"move 1.57"}, moves());
    press(cocos2d::CCPoint(100, 300), cocos2d::kCCTouchEventClick);
    EXPECT_EQ(std::vector<std::string>{"stop"}, moves());
    // The engine path finds no area and no other key.
    EXPECT_FALSE(hud->ccTouchBegan(touchAt(cocos2d::CCPoint(100, 100)), nullptr));
    // The set-up and the displays pass over what is missing.
    hud->updateHpRegain(true);
    hud->updateHpRegainGold(1, 20);
    hud->updateSkillFamousKey(true);
    withItemKeys();
    // The layout has no item keys, so setting them up must pass over them and the lookup has to
    // answer null rather than a key without a control.
    EXPECT_EQ(nullptr, itemKey(0));
    hud->setSucCondition("x");
    hud->ShowGotoNextAnime(true);
    recorder->event(Tessarine::BattleEvent_HeroStopped, 0);
    recorder->event(Tessarine::BattleEvent_XPMode, 0);
    hud->btnAutoCallback(nullptr);
    EXPECT_TRUE(recorder->IsAutoFight());
    hud->keyBackClicked();
    EXPECT_NE(nullptr, OpenBox());
}

TEST_F(BattleHudTest, AHudOffTheStageIgnoresTheHerosEvents) {
    ASSERT_NE(nullptr, build());
    // The HUD has to outlive its removal for the checks below. During that time it exists but is
    // off the stage, and the hero's events must not start the swipe, the blinking or the return of
    // the stick.
    hud->retain();
    hud->removeFromParentAndCleanup(true);
    recorder->event(Tessarine::BattleEvent_XPMode, 1);
    recorder->event(Tessarine::BattleEvent_HeroStopped, 0);
    EXPECT_FALSE(hud->isSwipeEnabled());
    EXPECT_FALSE(node(CBattleMainLayer::kXPBlinkTag)->isVisible());
    EXPECT_EQ(0u, node(CBattleMainLayer::kStickBaseTag)->numberOfRunningActions());
    // Gives up the reference taken above, and the frame after it lets deferred releases go
    // through. After that, raising the events checks that the destructor has removed both the
    // controller's and the skill subject's subscription.
    hud->release();
    hud = nullptr;
    frame(0.0f);
    // Once it is gone its subscriptions are too (a stale one would be a use
    // after free).
    recorder->event(Tessarine::BattleEvent_XPMode, 1);
    heroUnit->skillSubject->event(Tessarine::SEC_AfterAttack, Tessarine::SC_Normal, 804, 3000);
}

// ---- the tutorial ----

TEST_F(BattleHudTest, TheTutorialRevealsTheKeysStepByStep) {
    ASSERT_NE(nullptr, build());
    // Called on a finished HUD, whose set keys are already in view; the tutorial hides them all
    // and starts from step 0.
    hud->setNewbie();
    EXPECT_EQ(0, hud->getNewbieStep());
    for (int i = 0; i < CBattleMainLayer::kSkillKeyCount; ++i) EXPECT_FALSE(key(1020 + i)->isVisible()) << i;
    press(centreOf(node(CBattleMainLayer::kTouchAreaTag)), cocos2d::kCCTouchEventPress);
    press(cocos2d::ccpAdd(centreOf(node(CBattleMainLayer::kTouchAreaTag)), cocos2d::CCPoint(20, 0)),
          cocos2d::kCCTouchEventDrag);
    EXPECT_EQ(1, hud->getNewbieStep());
    // Far from the move target nothing happens; near it the first key shows.
    press(cocos2d::CCPoint(50, 50), cocos2d::kCCTouchEventDrag);
    EXPECT_EQ(1, hud->getNewbieStep());
    Tessarine::ActionShape* figure = heroUnit->GetActionShape();
    ASSERT_NE(nullptr, figure);
    // Puts the target 150 to the right of the hero, which counts as near. Moving the target is
    // needed because the recording controller never walks the hero. The distance is checked on a
    // drag, so the same drag that changed nothing before now moves on to step 2.
    node(CBattleMainLayer::kNewbieMoveTargetTag)->setPosition(cocos2d::ccpAdd(figure->get_Location(),
                                                                              cocos2d::CCPoint(150, 0)));
    press(cocos2d::CCPoint(50, 50), cocos2d::kCCTouchEventDrag);
    EXPECT_EQ(2, hud->getNewbieStep());
    press(centreOf(node(CBattleMainLayer::kTouchAreaTag)), cocos2d::kCCTouchEventDragEnd);
    SkillKeyCtl* first = key(1020);
    EXPECT_TRUE(first->isVisible());
    // Gives the key's appearing action time to end. Its scale has to be back at 1 before the
    // press, which grows the key and would otherwise mix with the action.
    run(1.0f);
    EXPECT_FLOAT_EQ(1.0f, first->getScale());
    hud->onSkillKeyTouched(first);
    EXPECT_EQ(3, hud->getNewbieStep());
    hud->onSkillKeyStopTouch(first);

    // The second key loses its skill, comes back after 2 s, and then all
    // the monsters come.
    hud->FlushNewbieMonster();
    // Taken after the flush has removed the key's skill. One second later the step is still 3;
    // after about four seconds in all the two-second wait is over, the skill is back and the step
    // is 206. Lifting the finger from the key then leads to 210.
    SkillKeyCtl* second = key(1021);
    EXPECT_FALSE(second->getBindUnit());
    run(1.0f);
    EXPECT_EQ(3, hud->getNewbieStep());
    run(3.0f);
    EXPECT_EQ(206, hud->getNewbieStep());
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(second->getBindUnit());
    hud->onSkillKeyStopTouch(second);
    EXPECT_EQ(210, hud->getNewbieStep());
}

}  // namespace battlemainlayer_test

namespace battlemainlayer_render_test {

using main_layer_test_support::MainLayerFixture;
using Tessarine::CBattleMainLayer;
using Tessarine::SkillKeyCtl;

// The HUD drawn offscreen over a plain backdrop standing in for the field,
// with the stick held up and to the right.
class BattleHudRender : public MainLayerFixture {
protected:
    // Asks the base fixture for an offscreen target, which the test body later reads back as
    // pixels.
    bool offscreen() const override { return true; }
    void TearDown() override {
        // The HUD goes before the prices are put back and before the base fixture takes its scene
        // and hero apart.
        if (hudLayer) hudLayer->removeFromParentAndCleanup(true);
        hudLayer = nullptr;
        Tessarine::theAtt.hpRegainList = savedPrices;
        MainLayerFixture::TearDown();
    }
    // A skill record with an icon of the bundle.
    REF<Tessarine::SkillAttribute> skill(const char* icon, const char* name) {
        REF<Tessarine::SkillAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->IconPath = icon;
        record->Name = name;
        records.push_back(record);
        return record;
    }

    // Initialised when the fixture object is made, before SetUp and the test body, so it holds the
    // list from before the test changed it.
    std::vector<int> savedPrices = Tessarine::theAtt.hpRegainList;
    std::vector<REF<Tessarine::SkillAttribute>> records;
    CBattleMainLayer* hudLayer = nullptr;
};

TEST_F(BattleHudRender, TheHudOverTheField) {
    // Placed at depth -1, so it lies behind the HUD and the see-through parts of the controls are
    // drawn over a known colour.
    scene->addChild(cocos2d::CCLayerColor::create(cocos2d::ccc4(70, 92, 64, 255), 1280, 720), -1);
    // The hero needs a skill subject before the HUD is created, as the HUD listens to it for its
    // keys.
    hero->skillSubject = stl::shared_ptr<Tessarine::QMSkillSubject>::make();
    ASSERT_TRUE(hero->skillSubject->Initialize(hero.get(), 9, nullptr));
    Tessarine::theAtt.hpRegainList = {0, 20};
    CBattleMainLayer* hud =
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CBattleMainLayer>(
            "ui/config/battle/ui_config_battle_main.xml", scene);
    ASSERT_NE(nullptr, hud);
    hudLayer = hud;
    hud->updateHpRegain(true);
    const char* const icons[] = {"ui/image/skill/icon_slash.png", "ui/image/skill/icon_frost.png",
                                 "ui/image/skill/icon_slash.png", "ui/image/skill/icon_frost.png",
                                 "ui/image/skill/icon_slash.png", "ui/image/skill/buff_power.png"};
    const int tags[] = {1020, 1021, 1022, 1023, 1024, 1025};
    // Fills the keys directly from made-up records and shows them by hand. The hero has no skill
    // page here, so the keys would otherwise be hidden and missing from the picture.
    for (int i = 0; i < 6; ++i) {
        SkillKeyCtl* key = dynamic_cast<SkillKeyCtl*>(Tessarine::NodeUtil::getDeepChildByTag(hud, tags[i]));
        ASSERT_NE(nullptr, key) << tags[i];
        key->setSkillAtt(skill(icons[i], "").get());
        key->setVisible(true);
    }
    // Eight seconds are far longer than the frames drawn below, so the third key is still cooling
    // down when the picture is taken.
    dynamic_cast<SkillKeyCtl*>(Tessarine::NodeUtil::getDeepChildByTag(hud, 1022))->setCDMSecs(8000);
    hud->setSucCondition("击败所有敌人 0/5");
    const cocos2d::CCPoint stick(220, 190);
    hud->rnOnNativeTouchEvent(stick, cocos2d::kCCTouchEventPress, nullptr);
    // The press has to come first, as a drag without a hold is ignored. The offset (60, 40) leans
    // the knob to the right and up by atan2(40, 60), about 34 degrees, and no release follows, so
    // the stick is still held in the picture.
    hud->rnOnNativeTouchEvent(cocos2d::ccpAdd(stick, cocos2d::CCPoint(60, 40)), cocos2d::kCCTouchEventDrag,
                              nullptr);
    // Pictures have to be there before the frames are run, or the keys would be drawn without
    // their icons. Six frames of 0.05 then give the HUD 0.3 seconds to settle before the pixels
    // are read and saved.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(6, 0.05f);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("BattleMainLayer", "hud"));
}

}  // namespace battlemainlayer_render_test
