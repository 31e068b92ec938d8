// The three pages of the skill screen: the shortcut keys (normal-attack key
// refusals, set and clear requests, guide steps, the set effect, view-only
// keys of another hero), the passive slots (set, empty, refresh by slot) and
// the XP button, and the pages drawn offscreen.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cocos2d/CCArray.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCTouch.h"
#include "net/NetPacket.h"
#include "net/NetStream.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/SkillWidgets.h"
#include "ui/screens/hero/SkillPages.h"
#include "ui/screens/hero/SkillTestSupport.h"

namespace skillpages_test {

using Tessarine::ActiveSkillsLayer;
using Tessarine::CLeadInfoLayer;
using Tessarine::PassiveSkillsLayer;
using Tessarine::SkillKeyCtl;
using Tessarine::XPSkillsLayer;
using namespace skill_test_support;

const char* const kActivePath = "ui/config/skill/ui_config_skill_active.xml";
const char* const kPassivePath = "ui/config/skill/ui_config_skill_passive.xml";
const char* const kXPPath = "ui/config/skill/ui_config_skill_xp.xml";
const char* const kBtnSound = "sound/ui/btn.wav";
const char* const kOpenSound = "sound/ui/open.wav";
// The skill number expected in a frame that asks to empty a key or slot. The setKey and setPassive
// helpers use 0 for empty instead, so the two must not be mixed.
constexpr int kNone = -1;
// Shared by screenStandIn and the entry for guide step 320. The step is offered only if both use
// the same tag.
constexpr int kScreenTag = 4242;

class SkillPagesTest : public SkillFixture {
protected:
    void SetUp() override {
        SkillFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so the failure is
        // checked here before app and the hero are used.
        if (HasFatalFailure()) return;
        app->getConfig().AddAttribEx("Sound/Btn") = kBtnSound;
        app->getConfig().AddAttribEx("Sound/OpenUI") = kOpenSound;
        learnUsual();
    }

    // The active page showing the hero's keys; on host when given (the
    // skill screen's stand-in), else on the main layer.
    ActiveSkillsLayer* active(cocos2d::CCNode* host = nullptr) {
        ActiveSkillsLayer* page = host ? Tessarine::UIXMLMgr::sharedUIXMLMgr()
                                             ->createLayerWithXmlByPath<ActiveSkillsLayer>(kActivePath, host)
                                       : build<ActiveSkillsLayer>(kActivePath);
        // ASSERT_ macros need a void function, so the helper only records the failure and still
        // returns null. Callers repeat the check with ASSERT_NE before using the page.
        EXPECT_NE(nullptr, page);
        if (page) page->updateSkillShortcutKey(hero);
        // Drops the frames queued so far, so the first sent() in a test reports only what the test
        // itself caused.
        takeFrames();
        return page;
    }
    PassiveSkillsLayer* passive() {
        PassiveSkillsLayer* page = build<PassiveSkillsLayer>(kPassivePath);
        EXPECT_NE(nullptr, page);
        // SetMaster alone fills the slots, with no updateKey call needed after it.
        if (page) page->SetMaster(hero);
        takeFrames();
        return page;
    }
    // A plain node standing for the skill screen, removed after the test.
    cocos2d::CCNode* screenStandIn() {
        cocos2d::CCNode* node = cocos2d::CCNode::create();
        node->setTag(kScreenTag);
        // create() returns an autoreleased node, and it is the main layer's child list that keeps
        // it alive.
        mainLayer->addChild(node);
        built.push_back(node);
        return node;
    }

    // A touch as the dispatcher hands it to the key.
    static void touch(SkillKeyCtl* key, unsigned int code) {
        // Returns from touch only. A missing key is a recorded failure and not a crash, but the
        // calling test runs on.
        ASSERT_NE(nullptr, key);
        const cocos2d::CCSize& size = key->getContentSize();
        // The point is half the key's own size, so the touch stays inside the key even if the
        // layout changes its size.
        key->rnOnNativeTouchEvent(cocos2d::CCPoint(size.width / 2, size.height / 2), code, nullptr);
    }
    static void click(SkillKeyCtl* key) { touch(key, cocos2d::kCCTouchEventClick); }
    static void doubleClick(SkillKeyCtl* key) { touch(key, cocos2d::kCCTouchEventDoubleClick); }

public:
    // The (n1, n2) of each two-number frame sent since the last call, with its id.
    struct Sent {
        unsigned short id;
        int n1;
        int n2;
        // EXPECT_EQ compares whole vectors of Sent and needs this, so a wrong id, a wrong number
        // or an extra frame each fail the check.
        bool operator==(const Sent& o) const { return id == o.id && n1 == o.n1 && n2 == o.n2; }
    };

protected:
    // Reading empties the queue: a second call returns only frames sent after the first. Tests
    // rely on this to check one request after another without clearing anything between them.
    std::vector<Sent> sent() {
        std::vector<Sent> out;
        for (const std::vector<unsigned char>& frame : takeFrames()) {
            // Too short to hold a full header, so there is no id to read. Such a frame is skipped
            // without failing the test.
            if (frame.size() < Tessarine::c_NetFrameHeaderSize) continue;
            const unsigned short id = Tessarine::NetFrameId(frame.data());
            Tessarine::NetReadStream in(frame.data(), static_cast<unsigned long>(frame.size()));
            // 303 carries a single number, so n2 is filled with 0 and an expected entry reads
            // {303, skill, 0}.
            if (id == 303) {
                Tessarine::NetPacket_Int packet(id);
                EXPECT_TRUE(packet.OnRead(in) && !in.error);
                out.push_back({id, packet.n1, 0});
            } else {
                // Any other id is read as two numbers. A frame that does not fit that shape fails
                // here with its id in the message, and is still added to the result.
                Tessarine::NetPacket_IntInt packet(id);
                EXPECT_TRUE(packet.OnRead(in) && !in.error) << id;
                out.push_back({id, packet.n1, packet.n2});
            }
        }
        return out;
    }

    static std::vector<cocos2d::CCNode*> children(cocos2d::CCNode* node) {
        std::vector<cocos2d::CCNode*> out;
        // A null node gives an empty result, and so does a childless one, for which getChildren()
        // may return null.
        cocos2d::CCArray* list = node ? node->getChildren() : nullptr;
        for (unsigned int i = 0; list && i < list->count(); ++i)
            out.push_back(static_cast<cocos2d::CCNode*>(list->objectAtIndex(i)));
        return out;
    }
    // Returns 0 for an empty key, but also for a null key or a unit without an attribute. A check
    // for 0 therefore does not prove that the key exists; assert that separately.
    static unsigned int boundId(SkillKeyCtl* key) {
        if (!key || !key->getBindUnit() || !key->getBindUnit()->GetSkillAttribute()) return 0;
        return key->getBindUnit()->GetSkillAttribute()->ID;
    }
    // Searches all sounds recorded so far and clears nothing. A test that checks a sound more than
    // once must clear app->sounds in between.
    bool soundPlayed(const char* file) const {
        return std::find(app->sounds.begin(), app->sounds.end(), file) != app->sounds.end();
    }
};

// Lets gtest print a failed comparison as {298, 7, 2} instead of raw bytes. It must stay in this
// namespace to be found by argument lookup, and it is the reason why Sent is public in the
// fixture.
std::ostream& operator<<(std::ostream& os, const SkillPagesTest::Sent& s) {
    return os << "{" << s.id << ", " << s.n1 << ", " << s.n2 << "}";
}

// ---- the active page ----

TEST_F(SkillPagesTest, ActiveKeysAreFoundForThePageAndShowTheHerosKeys) {
    ActiveSkillsLayer* page = active();
    ASSERT_NE(nullptr, page);
    for (int i = 0; i < ActiveSkillsLayer::kKeyCount; ++i) {
        SkillKeyCtl* key = page->getKey(i);
        ASSERT_NE(nullptr, key) << i;
        // Tags count up from 11000 with the key index, so key 3 is the node tagged 11003.
        EXPECT_EQ(11000 + i, key->getTag());
        EXPECT_FALSE(key->getUseInBattle()) << i;
    }
    EXPECT_EQ(kNormal, boundId(page->getKey(0)));
    EXPECT_EQ(kBlade1, boundId(page->getKey(1)));
    EXPECT_EQ(0u, boundId(page->getKey(2)));
    EXPECT_EQ("烈焰斩", text(page->getKey(1), SkillKeyCtl::kNameTag));
    EXPECT_TRUE(page->isEditable());
    // The page's own requirement row, which the screen fills.
    EXPECT_NE(nullptr, Tessarine::NodeUtil::getDeepChildByTag(page, 10031));
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::IconValueCtl*>(Tessarine::NodeUtil::getDeepChildByTag(page, 10032)));
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::IconValueCtl*>(Tessarine::NodeUtil::getDeepChildByTag(page, 10033)));

    // A key set by the server's answer shows on the next refresh.
    learnSilently(subject(), kDash);
    setKey(3, kDash);
    page->updateSkillShortcutKey(hero);
    EXPECT_EQ(kDash, boundId(page->getKey(3)));
    // Clearing takes the same route: the key is emptied in the subject first, and the refresh must
    // then unbind kDash instead of leaving it on show.
    setKey(3, 0);
    page->updateSkillShortcutKey(hero);
    EXPECT_EQ(0u, boundId(page->getKey(3)));
}

TEST_F(SkillPagesTest, TheNormalAttackKeyCanBeNeitherSetNorCleared) {
    ActiveSkillsLayer* page = active();
    ASSERT_NE(nullptr, page);
    // With a skill chosen, the refusal below must come from the key itself and not from a missing
    // choice.
    page->setChoosedSkillId(kRoar1);
    click(page->getKey(0));
    EXPECT_EQ("普通攻击技能快捷键不能配置", lastToast());
    EXPECT_TRUE(sent().empty());
    clearToasts();
    // The key holds the normal attack, so a double click asks to clear it.
    doubleClick(page->getKey(0));
    EXPECT_EQ("普通攻击技能快捷键不能取消", lastToast());
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(kNormal, boundId(page->getKey(0)));
}

TEST_F(SkillPagesTest, AKeyClickWithoutAChosenSkillSaysSo) {
    ActiveSkillsLayer* page = active();
    ASSERT_NE(nullptr, page);
    // Key 2 is empty and may be set, so the missing choice is the only thing that stops this
    // click.
    click(page->getKey(2));
    EXPECT_EQ("找不到技能", lastToast());
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(soundPlayed(kBtnSound));
}

// A successful set sends 298 (skill, key), plays the button sound and
// finishes the key's guide steps; keys 3 and 4 then offer step 320 on the
// skill screen.
TEST_F(SkillPagesTest, SettingAKeySendsItAndFinishesItsGuideSteps) {
    struct Case {
        int key;
        // The guide steps a successful set of this key must mark as finished; none for key 1.
        std::vector<unsigned int> done;
        bool offers320;
    };
    const Case cases[] = {
        {1, {}, false},
        {2, {300, 301}, false},
        {3, {310, 311}, true},
        {4, {340, 341}, true},
    };
    // The steps of all cases together, so each case also proves that the other keys' steps stay
    // unfinished. For key 2, 300 and 301 must be saved and the remaining four must not.
    const unsigned int allSteps[] = {300, 301, 310, 311, 340, 341};
    // Shown on the skill screen only, which is the page's parent.
    guideStep(320, 0, kScreenTag);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Finished steps are kept per hero name: a fresh name per case.
        hero->attribute->Name = ("Hero" + std::to_string(c.key)).c_str();
        app->sounds.clear();
        cocos2d::CCNode* screen = screenStandIn();
        ActiveSkillsLayer* page = active(screen);
        ASSERT_NE(nullptr, page);
        page->setChoosedSkillId(kRoar1);
        click(page->getKey(c.key));
        EXPECT_EQ(std::vector<Sent>({{298, static_cast<int>(kRoar1), c.key}}), sent());
        EXPECT_TRUE(soundPlayed(kBtnSound));
        for (unsigned int step : allSteps)
            EXPECT_EQ(std::find(c.done.begin(), c.done.end(), step) != c.done.end(), CLeadInfoLayer::HasSaveLead(step))
                << step;
        EXPECT_EQ(c.offers320 ? 320u : 0u, shownGuide());
        // Takes down step 320 before the next case. Left open after key 3, it would satisfy the
        // check for key 4 even if that key had offered nothing.
        CLeadInfoLayer::Close(nullptr);
    }
}

TEST_F(SkillPagesTest, ASetTheSubjectRefusesFinishesNothing) {
    guideStep(300);
    ActiveSkillsLayer* page = active();
    ASSERT_NE(nullptr, page);
    // The step is put on show first, so the last check can tell that the refused set did not close
    // it.
    ASSERT_TRUE(CLeadInfoLayer::ShowLead(300, page, nullptr));
    page->setChoosedSkillId(kStorm);  // not learned
    // Key 2 is the key whose successful set finishes step 300, so only the refusal can keep the
    // step open here.
    click(page->getKey(2));
    EXPECT_EQ("还未习得该技能", lastToast());
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(CLeadInfoLayer::HasSaveLead(300));
    EXPECT_FALSE(soundPlayed(kBtnSound));
    EXPECT_EQ(300u, shownGuide());
}

TEST_F(SkillPagesTest, ADoubleClickClearsAKeyAndOnAnEmptyKeyActsAsAClick) {
    ActiveSkillsLayer* page = active();
    ASSERT_NE(nullptr, page);
    page->setChoosedSkillId(kRoar1);
    // Key 1 holds kBlade1, so this is a clear request: the frame has -1 in place of the skill, and
    // the chosen kRoar1 plays no part.
    doubleClick(page->getKey(1));
    EXPECT_EQ(std::vector<Sent>({{298, kNone, 1}}), sent());
    // The key widget turns a double click on an empty key into a click.
    doubleClick(page->getKey(2));
    EXPECT_EQ(std::vector<Sent>({{298, static_cast<int>(kRoar1), 2}}), sent());
}

TEST_F(SkillPagesTest, AnotherHerosKeysAreViewOnly) {
    stl::shared_ptr<Tessarine::QMHeroUnit> other = otherHero();
    learnSilently(*other->skillSubject, kBlade3);
    // Written straight into the other hero's subject. The skill has to be learned first, or
    // FindSkill would have nothing to return.
    other->skillSubject->shortcuts[2] = other->skillSubject->FindSkill(kBlade3, false);
    ActiveSkillsLayer* page = active();
    ASSERT_NE(nullptr, page);
    page->updateSkillShortcutKey(other);
    EXPECT_FALSE(page->isEditable());
    EXPECT_EQ(kBlade3, boundId(page->getKey(2)));
    // active() had shown the own hero's kBlade1 here, so the refresh must also unbind keys that
    // are empty for the new hero.
    EXPECT_EQ(0u, boundId(page->getKey(1)));

    page->setChoosedSkillId(kBlade1);
    click(page->getKey(3));
    doubleClick(page->getKey(2));
    click(page->getKey(0));
    // Calling the handlers directly goes round the key widget, which shows that the page itself
    // refuses and does not depend on the widget to hold the touch back.
    page->onSkillKeyClicked(page->getKey(1));
    page->onSkillKeyDoubleClicked(page->getKey(2));
    EXPECT_TRUE(sent().empty());
    // Not even the click on key 0 gives its usual toast: for another hero the page stays silent.
    EXPECT_TRUE(toasts().empty());

    // A hero without a subject leaves the keys as they are, still view-only.
    stl::shared_ptr<Tessarine::QMHeroUnit> bare = MakeHero(5, "Bare");
    page->updateSkillShortcutKey(bare);
    EXPECT_EQ(kBlade3, boundId(page->getKey(2)));
    EXPECT_FALSE(page->isEditable());
    page->updateSkillShortcutKey(stl::shared_ptr<Tessarine::QMHeroUnit>());
    EXPECT_FALSE(page->isEditable());

    page->updateSkillShortcutKey(hero);
    EXPECT_TRUE(page->isEditable());
    // The choice of kBlade1 made above survives the changes of hero, so this click sends it
    // without choosing again.
    click(page->getKey(3));
    EXPECT_EQ(std::vector<Sent>({{298, static_cast<int>(kBlade1), 3}}), sent());
}

TEST_F(SkillPagesTest, WithoutTheOwnHerosSubjectTheKeysDoNothing) {
    ActiveSkillsLayer* page = active();
    ASSERT_NE(nullptr, page);
    page->setChoosedSkillId(kRoar1);
    // Holds a reference so the subject stays alive while the hero's pointer is empty. It is put
    // back before the stray node is tried, so that what follows is refused because of the node and
    // not for lack of a subject.
    stl::shared_ptr<Tessarine::QMSkillSubject> kept = hero->skillSubject;
    hero->skillSubject = stl::shared_ptr<Tessarine::QMSkillSubject>();
    click(page->getKey(2));
    doubleClick(page->getKey(1));
    hero->skillSubject = kept;
    EXPECT_TRUE(sent().empty());
    // A node that is not a key of the page.
    cocos2d::CCNode* stray = cocos2d::CCNode::create();
    // Follows the keys' 11000 + index pattern, so a handler that worked out the index from the tag
    // without a range check would get 7.
    stray->setTag(11007);
    page->onSkillKeyClicked(stray);
    page->onSkillKeyDoubleClicked(stray);
    page->onSkillKeyClicked(nullptr);
    EXPECT_TRUE(sent().empty());
}

TEST_F(SkillPagesTest, TheSetEffectPlaysOnTheKeyHoldingTheSkillOnly) {
    ActiveSkillsLayer* page = active();
    ASSERT_NE(nullptr, page);
    std::vector<unsigned int> before;
    // Counts are recorded per key and compared later, so the test does not depend on how many
    // parts a key is built from.
    for (int i = 0; i < ActiveSkillsLayer::kKeyCount; ++i) before.push_back(page->getKey(i)->getChildrenCount());
    // The parts of key 1 before the effect. The child missing from this list afterwards is the
    // effect node.
    const std::vector<cocos2d::CCNode*> key1Parts = children(page->getKey(1));

    page->updateeffectsetkey(kStorm);  // on no key
    for (int i = 0; i < ActiveSkillsLayer::kKeyCount; ++i) EXPECT_EQ(before[i], page->getKey(i)->getChildrenCount());

    page->updateeffectsetkey(kBlade1);
    // Key 1 must gain exactly one child and the other keys none.
    for (int i = 0; i < ActiveSkillsLayer::kKeyCount; ++i)
        EXPECT_EQ(before[i] + (i == 1 ? 1u : 0u), page->getKey(i)->getChildrenCount()) << i;
    // Centred on the key.
    cocos2d::CCNode* effect = nullptr;
    for (cocos2d::CCNode* part : children(page->getKey(1)))
        if (std::find(key1Parts.begin(), key1Parts.end(), part) == key1Parts.end()) effect = part;
    ASSERT_NE(nullptr, effect);
    const cocos2d::CCSize& size = page->getKey(1)->getContentSize();
    EXPECT_FLOAT_EQ(size.width / 2, effect->getPosition().x);
    EXPECT_FLOAT_EQ(size.height / 2, effect->getPosition().y);
}

TEST_F(SkillPagesTest, AMissingKeyIsLoggedAndSkipped) {
    // Makes a copy of the layout in which the node tagged 11003 has another tag, so the lookup of
    // key 3 finds nothing.
    const std::string path =
        editedLayout(std::string(TESSARINE_BUNDLE_DIR) + "/" + kActivePath, {{"t=\"11003\"", "t=\"99003\""}},
                     "active_no_key3.xml");
    ActiveSkillsLayer* page = build<ActiveSkillsLayer>(path.c_str());
    ASSERT_NE(nullptr, page);
    EXPECT_TRUE(main_layer_test_support::mainLogged(
        "ActiveSkillsLayer::initAfterCreate faild : cannot find node by tag[11003]"));
    // The gap stays at its own index: key 4 is still reached as 4 and is not moved down to 3.
    EXPECT_EQ(nullptr, page->getKey(3));
    ASSERT_NE(nullptr, page->getKey(4));
    // Both calls go over the keys with a null at index 3, and the keys that were found must still
    // be served.
    page->updateSkillShortcutKey(hero);
    page->updateeffectsetkey(kBlade1);
    EXPECT_EQ(kBlade1, boundId(page->getKey(1)));
}

// ---- the passive page ----

TEST_F(SkillPagesTest, PassiveSlotsFollowTheMastersSlots) {
    // Learned but not yet put in a slot, which is why slot 1 is still expected to be empty below.
    learnSilently(subject(), kInsight);
    PassiveSkillsLayer* page = passive();
    ASSERT_NE(nullptr, page);
    for (int i = 0; i < PassiveSkillsLayer::kSlotCount; ++i) {
        ASSERT_NE(nullptr, page->getSlot(i)) << i;
        // Slot tags start at 11001, one higher than on the active page: slot 0 is 11001 and slot 4
        // is 11005.
        EXPECT_EQ(11001 + i, page->getSlot(i)->getTag());
        EXPECT_FALSE(page->getSlot(i)->getUseInBattle());
    }
    EXPECT_EQ(kGuard1, boundId(page->getSlot(0)));
    EXPECT_EQ(0u, boundId(page->getSlot(1)));

    // Only the named slot is refreshed; an unknown slot nothing.
    setPassive(1, kInsight);
    // Both slots are changed in the subject before any refresh, so the checks can tell which slot
    // each updateKey call really touched.
    setPassive(0, 0);
    page->updateKey(7);
    EXPECT_EQ(kGuard1, boundId(page->getSlot(0)));
    EXPECT_EQ(0u, boundId(page->getSlot(1)));
    page->updateKey(1);
    // Still the old skill, although the subject's slot 0 is already empty: updateKey(1) must leave
    // the other slots alone.
    EXPECT_EQ(kGuard1, boundId(page->getSlot(0)));
    EXPECT_EQ(kInsight, boundId(page->getSlot(1)));
    page->updateKey(PassiveSkillsLayer::kAllSlots);
    EXPECT_EQ(0u, boundId(page->getSlot(0)));
    EXPECT_EQ(kInsight, boundId(page->getSlot(1)));

    // A null master is ignored.
    page->SetMaster(stl::shared_ptr<Tessarine::QMHeroUnit>());
    EXPECT_EQ(hero, page->getMaster());
}

TEST_F(SkillPagesTest, APassiveSlotClickSetsTheChosenSkillAndFinishesStep330) {
    guideStep(330);
    PassiveSkillsLayer* page = passive();
    ASSERT_NE(nullptr, page);
    // Nothing chosen: nothing happens.
    click(page->getSlot(2));
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(CLeadInfoLayer::HasSaveLead(330));

    // Shown before the click so that the test can see it both saved and closed.
    ASSERT_TRUE(CLeadInfoLayer::ShowLead(330, page, nullptr));
    page->setChoosedSkillId(kGuard1);
    click(page->getSlot(2));
    // 302 carries the skill and the slot index counted from 0, not the node's tag. kGuard1 already
    // sits in slot 0, and that does not stop the request for slot 2.
    EXPECT_EQ(std::vector<Sent>({{302, static_cast<int>(kGuard1), 2}}), sent());
    EXPECT_TRUE(CLeadInfoLayer::HasSaveLead(330));
    EXPECT_EQ(0u, shownGuide());
}

TEST_F(SkillPagesTest, APassiveDoubleClickEmptiesOnlyAFilledSlot) {
    PassiveSkillsLayer* page = passive();
    ASSERT_NE(nullptr, page);
    // The handler is called directly because the key widget would turn a double click on an empty
    // slot into a click, and the double-click path would not be reached.
    page->onSkillKeyDoubleClicked(page->getSlot(3));
    EXPECT_TRUE(sent().empty());
    doubleClick(page->getSlot(0));
    EXPECT_EQ(std::vector<Sent>({{302, kNone, 0}}), sent());
}

TEST_F(SkillPagesTest, AnotherHerosSlotsAreViewOnly) {
    stl::shared_ptr<Tessarine::QMHeroUnit> other = otherHero();
    learnSilently(*other->skillSubject, kGuard2);
    other->skillSubject->passives[4] = other->skillSubject->FindSkill(kGuard2, false);
    PassiveSkillsLayer* page = passive();
    ASSERT_NE(nullptr, page);
    page->SetMaster(other);
    EXPECT_EQ(kGuard2, boundId(page->getSlot(4)));
    EXPECT_EQ(0u, boundId(page->getSlot(0)));
    // A skill the own hero could set, so the click is stopped only by the slots being another
    // hero's.
    page->setChoosedSkillId(kGuard1);
    click(page->getSlot(1));
    doubleClick(page->getSlot(4));
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(CLeadInfoLayer::HasSaveLead(330));
}

// ---- the XP page ----

TEST_F(SkillPagesTest, TheXPButtonSetsALearnedChosenSkill) {
    XPSkillsLayer* page = build<XPSkillsLayer>(kXPPath);
    ASSERT_NE(nullptr, page);
    // Fetches the handler by the name a layout would use and calls it below, so the test covers
    // both the name lookup and the action.
    const cocos2d::SEL_MenuHandler handler = page->getMenuSelectorFunc("btnSetXP");
    ASSERT_NE(nullptr, handler);
    EXPECT_NE(nullptr, page->getMenuSelectorFunc("btnClose"));
    struct Case {
        unsigned int chosen;
        std::vector<Sent> expected;
    };
    const Case cases[] = {
        {kRage, {{303, static_cast<int>(kRage), 0}}},
        {kFury, {}},  // not learned
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        page->setChoosedSkillId(c.chosen);
        (page->*handler)(nullptr);
        // Each call also empties the queue, so a frame from the kRage case cannot leak into the
        // two cases that expect none.
        EXPECT_EQ(c.expected, sent());
    }
}

TEST_F(SkillPagesTest, PagesShowWithoutTheOpeningSound) {
    ActiveSkillsLayer* a = active();
    PassiveSkillsLayer* p = passive();
    XPSkillsLayer* x = build<XPSkillsLayer>(kXPPath);
    ASSERT_TRUE(a && p && x);
    // Forgets whatever was played while the pages were built; only the hiding and showing below
    // counts.
    app->sounds.clear();
    for (Tessarine::CommonLayer* page : std::vector<Tessarine::CommonLayer*>{a, p, x}) {
        // Hidden first, so that setVisible(true) is a real change from hidden to shown.
        page->setVisible(false);
        EXPECT_FALSE(page->isVisible());
        page->setVisible(true);
        EXPECT_TRUE(page->isVisible());
    }
    EXPECT_FALSE(soundPlayed(kOpenSound));
}

// ---- pictures ----

class SkillPagesRender : public SkillPagesTest {
protected:
    bool offscreen() const override { return true; }
    // Pictures are delivered twice: once before the first ten frames, a third of a second at 1/30
    // each, and again for those asked for meanwhile. Two more frames then draw them before the
    // pixels are read. A failed assertion ends only this helper, not the test.
    void picture(const char* step) {
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(10, 1.0f / 30);
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2);
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_TRUE(renderer.saveScreenshot("SkillPagesRender", step));
    }
};

TEST_F(SkillPagesRender, ThePagesWithTheirKeysBound) {
    // Pictures of the bundle in place of the table's frame.
    const std::pair<unsigned int, const char*> icons[] = {
        {kNormal, "ui/image/skill/icon_slash.png"}, {kBlade1, "ui/image/skill/icon_slash.png"},
        {kRoar1, "ui/image/skill/icon_frost.png"},  {kDash, "ui/image/skill/icon_frost.png"},
        {kGuard1, "ui/image/skill/buff_power.png"}, {kInsight, "ui/image/skill/icon_frost.png"}};
    // record() gives a pointer to const, hence the cast. The paths are changed before any page is
    // built, so the keys bind skills that already have their new icons.
    for (const auto& icon : icons) const_cast<Tessarine::SkillAttribute*>(record(icon.first))->IconPath = icon.second;
    learnSilently(subject(), kDash);
    learnSilently(subject(), kInsight);
    setKey(2, kRoar1);
    setKey(4, kDash);
    setPassive(2, kInsight);

    ActiveSkillsLayer* page = active();
    ASSERT_NE(nullptr, page);
    // The page leaves these three to the skill screen, so the test fills them in its place. A
    // missing node is passed over here, since the first test already checks for them.
    if (auto* label = dynamic_cast<cocos2d::CCLabelTTF*>(Tessarine::NodeUtil::getDeepChildByTag(page, 10031)))
        label->setString("20级");
    if (auto* copper = dynamic_cast<Tessarine::IconValueCtl*>(Tessarine::NodeUtil::getDeepChildByTag(page, 10032)))
        copper->setValue(100);
    if (auto* gold = dynamic_cast<Tessarine::IconValueCtl*>(Tessarine::NodeUtil::getDeepChildByTag(page, 10033)))
        gold->setValue(5);
    // Started before the picture is taken so that the effect is on key 2 in it.
    page->updateeffectsetkey(kRoar1);
    picture("active");
    // What the pictures are for: each key or slot holding the hero's skill
    // (none on the empty ones), with its name.
    const unsigned int keys[ActiveSkillsLayer::kKeyCount] = {kNormal, kBlade1, kRoar1, 0, kDash};
    for (int i = 0; i < ActiveSkillsLayer::kKeyCount; ++i) EXPECT_EQ(keys[i], boundId(page->getKey(i))) << i;
    EXPECT_EQ("战吼", text(page->getKey(2), SkillKeyCtl::kNameTag));
    EXPECT_EQ("突进", text(page->getKey(4), SkillKeyCtl::kNameTag));
    // Hidden so that it does not show in the next page's picture; the passive page is hidden later
    // for the same reason.
    page->setVisible(false);

    PassiveSkillsLayer* slots = passive();
    ASSERT_NE(nullptr, slots);
    picture("passive");
    const unsigned int held[PassiveSkillsLayer::kSlotCount] = {kGuard1, 0, kInsight, 0, 0};
    for (int i = 0; i < PassiveSkillsLayer::kSlotCount; ++i) EXPECT_EQ(held[i], boundId(slots->getSlot(i))) << i;
    EXPECT_EQ("悟道", text(slots->getSlot(2), SkillKeyCtl::kNameTag));
    slots->setVisible(false);

    XPSkillsLayer* xp = build<XPSkillsLayer>(kXPPath);
    ASSERT_NE(nullptr, xp);
    picture("xp");
    EXPECT_TRUE(xp->isVisible());
}

}  // namespace skillpages_test
