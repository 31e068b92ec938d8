// The famous person's assist-skill page: the learned assists in the grid
// with the first chosen, the chosen one's details (mana share, seconds,
// hidden zero values), the keys that set and clear the assist slots (frames
// 304), the guide steps 405 to 407, another player's page that only shows,
// the server's answer through the receive dispatch, one subscription per
// page, and a screenshot.

#include "ui/screens/hero/FamousSkillLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkillTestSupport.h"
#include "app/CapturingAppSupport.h"
#include "cocos2d/CCNode.h"
#include "net/NetDispatch.h"
#include "tables/CsvTables.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/SkillWidgets.h"
#include "ui/layout/UIXMLMgr.h"

namespace famousskilllayer_test {

using namespace skill_test_support;
using capturing_app_support::Bytes;
using capturing_app_support::Cat;
using capturing_app_support::Frame;
using capturing_app_support::ZigZag;
using Tessarine::CFamousSkillLayer;
using Tessarine::CLeadInfoLayer;
using Tessarine::SkillIconCtl;
using Tessarine::SkillKeyCtl;
// Opens the page with a hero whose learned skills and assist slots are already set, then acts on
// it with clicks, direct changes to the skill subject or received frames. SetMaster fills the page
// from the hero's skillSubject and subscribes to its events, through which later learning reaches
// the grid. Clicks are handed straight to cells and keys, and what the page sends is captured and
// compared as whole frames. Guide steps live in static state outside the page, so a test sets them
// before the page opens or a cell is chosen.
typedef CFamousSkillLayer L;

// The body is the skill followed by the slot, both signed because a skill of -1 clears the slot:
// AssistFrame(-1, 0) empties the first one. The same bytes serve as the request expected from the
// page and as the server's answer fed to it.
Bytes AssistFrame(int skill, int slot) {
    return Frame(304, Cat(ZigZag(skill), ZigZag(slot)));
}

class FamousSkillTest : public SkillFixture {
protected:
    void TearDown() override {
        // Only one test registers the skill handlers, but the dispatch table is static, so the
        // handler is removed after every test.
        Tessarine::NetDispatch::SetGamePacketHandler(304, nullptr);
        SkillFixture::TearDown();
    }

    // The page on a plain node that stands for the famous-person dialog.
    CFamousSkillLayer* page(const std::string& path = std::string(TESSARINE_BUNDLE_DIR "/") +
                                                      L::kLayoutPath) {
        // Made on the first call and then reused, so a test that opens a second page puts it under
        // the same parent.
        if (!dialog) {
            dialog = cocos2d::CCNode::create();
            dialog->setContentSize(cocos2d::CCSize(1136, 640));
            mainLayer->addChild(dialog);
            built.push_back(dialog);
        }
        return Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CFamousSkillLayer>(
            path.c_str(), dialog);
    }
    // Without an argument the page belongs to the player's own hero; with one it shows that other
    // hero.
    CFamousSkillLayer* open(
        stl::shared_ptr<Tessarine::QMHeroUnit> of = stl::shared_ptr<Tessarine::QMHeroUnit>()) {
        CFamousSkillLayer* made = page();
        if (made) made->SetMaster(of ? of : hero);
        return made;
    }

    // Learned without an event, the unit owned by the hero (a unit needs its owner).
    void learnQuietly(const stl::shared_ptr<Tessarine::QMHeroUnit>& of, unsigned int id) {
        stl::shared_ptr<Tessarine::QMSkillUnit> unit =
            Tessarine::QMSkillUnit::make(record(id), stl::shared_ptr<Tessarine::QMBattleUnit>(of));
        // In a void helper the assertion returns at once, so a null unit is never put into the
        // learned list.
        ASSERT_TRUE(unit) << id;
        // Pushed straight into the list, which is why no event fires; learn() is the way to use
        // when an open page has to notice.
        of->skillSubject->learned.push_back(unit);
    }
    // The normal attack on key 0 and both assists 40 and 41 learned (42 not).
    void learnAssists() {
        for (unsigned int id : {kNormal, kAssistA, kAssistB}) learnQuietly(hero, id);
        setKey(0, kNormal);
    }


    // Returns void because ASSERT_NE needs that. The event goes directly to the node, so no
    // position or hit test is involved, and a double click is sent by passing the other event.
    static void click(cocos2d::CCNode* node, unsigned int event = cocos2d::kCCTouchEventClick) {
        ASSERT_NE(nullptr, node);
        node->rnOnNativeTouchEvent(cocos2d::CCPointZero, event, nullptr);
    }
    // A cell without a skill gives 0 instead of being left out, so the index in the result is
    // always the index of the cell.
    static std::vector<unsigned int> cellSkills(CFamousSkillLayer* layer) {
        std::vector<unsigned int> ids;
        for (unsigned int i = 0; i < layer->getGrid()->getUnitCounts(); ++i) {
            SkillIconCtl* cell = layer->getCell(i);
            ids.push_back(cell && cell->getSkill() ? cell->getSkill()->ID : 0);
        }
        return ids;
    }
    // Collects every marked cell and not just the first, so a frame left behind on the old cell
    // shows up as a second entry.
    static std::vector<unsigned int> chosenCells(CFamousSkillLayer* layer) {
        std::vector<unsigned int> at;
        for (unsigned int i = 0; i < layer->getGrid()->getUnitCounts(); ++i)
            if (shownDirect(layer->getCell(i), SkillIconCtl::kChooseTag)) at.push_back(i);
        return at;
    }
    // Looks only at direct children, and treats a missing part like a hidden one.
    static bool shownDirect(cocos2d::CCNode* node, int tag) {
        cocos2d::CCNode* part = node ? node->getChildByTag(tag) : nullptr;
        return part && part->isVisible();
    }

    // 破阵曲 chosen, then raised to a second level (43) of the table.
    void raiseTheChosenAssist(bool firstLevelsNameLv1) {
        std::string table = SkillTable(firstLevelsNameLv1);
        // rfind finds the closing tag, and the new row goes in just before it, keeping the table
        // well formed.
        table.insert(table.rfind("</Table>"),
                     SkillRow(43, "破阵曲二", 6, 2, kAssistB, 0, "Mana=\"11000\" CD=\"1500\" Damage=\"500\""));
        // The table has to be in place before any skill is learned, because the units are made
        // from its records.
        useSkillTable(table);
        learnAssists();
        CFamousSkillLayer* layer = open();
        ASSERT_NE(nullptr, layer);
        // The second cell is chosen on purpose: a page that lost the choice and fell back to the
        // first cell would be noticed.
        click(layer->getCell(1));
        ASSERT_EQ(layer->getChoosedSkillId(), kAssistB);
        // Learned with the page already open, so the raise has to reach it through the subject's
        // event.
        learn(43);
        // The chosen id moves from 41 to 43 while the choice stays on cell 1, so the new level has
        // replaced the old one in its cell.
        EXPECT_EQ(layer->getChoosedSkillId(), 43u);
        EXPECT_EQ(chosenCells(layer), std::vector<unsigned int>{1});
        EXPECT_EQ(text(layer, L::kDescTag), "破阵曲二的描述");
        // The first level has no damage to show, so 500 can only come from the new one.
        EXPECT_EQ(text(layer, L::kDamageTag), "500");
    }

    cocos2d::CCNode* dialog = nullptr;
};

// ---- grid and details ----

TEST_F(FamousSkillTest, GridListsTheLearnedAssistsWithTheFirstChosen) {
    learnAssists();
    CFamousSkillLayer* layer = open();
    ASSERT_NE(nullptr, layer);
    ASSERT_NE(nullptr, layer->getGrid());
    // The normal attack is learned too but is no assist, which leaves two cells for three learned
    // skills.
    EXPECT_EQ(cellSkills(layer), (std::vector<unsigned int>{kAssistA, kAssistB})) << "42 is not learned";
    EXPECT_EQ(layer->getChoosedSkillId(), kAssistA);
    EXPECT_EQ(chosenCells(layer), std::vector<unsigned int>{0});
    EXPECT_EQ(text(layer, L::kDescTag), "青莲剑歌的描述") << "the first chosen shows its details";

    // A click moves the choice and its frame.
    click(layer->getCell(1));
    EXPECT_EQ(layer->getChoosedSkillId(), kAssistB);
    EXPECT_EQ(chosenCells(layer), std::vector<unsigned int>{1});
    EXPECT_EQ(text(layer, L::kDescTag), "破阵曲的描述");

    // Learning the third assist adds its cell and keeps the choice.
    learn(kAssistC);
    // The new cell goes to the end, so the indices of the earlier cells and the choice on cell 1
    // hold.
    EXPECT_EQ(cellSkills(layer), (std::vector<unsigned int>{kAssistA, kAssistB, kAssistC}));
    EXPECT_EQ(layer->getChoosedSkillId(), kAssistB);
    EXPECT_EQ(chosenCells(layer), std::vector<unsigned int>{1});
    click(layer->getCell(2));
    EXPECT_EQ(layer->getChoosedSkillId(), kAssistC) << "a cell made later answers clicks too";
}

// Here the first levels do name themselves as Lv1; the next test runs the same steps with that
// left out.
TEST_F(FamousSkillTest, ARaisedAssistStaysChosen) { raiseTheChosenAssist(true); }

// First levels that leave "Lv1" out: the raise is still of the chosen family,
// not of the first assist, which names no Lv1 either.
TEST_F(FamousSkillTest, ARaisedAssistWhoseFirstLevelNamesNoLv1StaysChosen) { raiseTheChosenAssist(false); }

TEST_F(FamousSkillTest, DetailsShowManaShareSecondsAndHideZeroValues) {
    struct Case {
        unsigned int skill;
        const char* damage;  // nullptr: hidden with its caption
        const char* mana;
        const char* cd;
    };
    // The expected texts fit whole-number division. For mana above 10000 the part beyond it is
    // divided by 1000, so 12000 gives 2% and 10500 gives 0%, while 80 is shown as it is. A CD of
    // 1500 gives 1s, cut down and not rounded.
    const Case cases[] = {
        {kAssistA, "300", "0%", "1s"},       // mana 10500, CD 1500
        {kAssistB, nullptr, "2%", "3s"},     // mana 12000, no damage
        {kAssistC, nullptr, "80", nullptr},  // mana 80, no CD
    };
    for (unsigned int id : {kAssistA, kAssistB, kAssistC}) learnQuietly(hero, id);
    CFamousSkillLayer* layer = open();
    ASSERT_NE(nullptr, layer);
    for (unsigned int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        click(layer->getCell(i));
        // Ties the row to its cell: the cases are listed in the order of the grid.
        ASSERT_EQ(layer->getChoosedSkillId(), c.skill);
        const std::pair<int, const char*> values[] = {
            {L::kDamageTag, c.damage}, {L::kManaTag, c.mana}, {L::kCDTag, c.cd}};
        for (const auto& v : values) {
            // The visibility is checked for each value, but the text only where one is expected to
            // be seen.
            EXPECT_EQ(shown(layer, v.first), v.second != nullptr) << c.skill << " tag " << v.first;
            if (v.second) EXPECT_EQ(text(layer, v.first), v.second) << c.skill << " tag " << v.first;
        }
    }
}

TEST_F(FamousSkillTest, WithoutAssistListTheGridIsEmpty) {
    learnAssists();
    // Erased before the page opens. The assists stay learned, so an empty grid shows that the
    // profession's list decides which skills may appear.
    profession->LearnSkills.erase(static_cast<Tessarine::SkillClassify>(Tessarine::c_LearnSkillKindFamous));
    CFamousSkillLayer* layer = open();
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(layer->getGrid()->getUnitCounts(), 0u);
    EXPECT_EQ(layer->getChoosedSkillId(), 0u);
    // A key clicked with no skill chosen must not send a request for skill 0.
    click(layer->getKey(0));
    EXPECT_TRUE(sentIds().empty()) << "nothing chosen, nothing sent";
}

// ---- keys ----

TEST_F(FamousSkillTest, KeysShowTheSlotsAndSendTheirFrames) {
    learnAssists();
    setFamous(0, kAssistA);
    CFamousSkillLayer* layer = open();
    ASSERT_NE(nullptr, layer);
    ASSERT_NE(nullptr, layer->getKey(0));
    ASSERT_NE(nullptr, layer->getKey(1));
    // Compared with the subject's own unit, so the key has to hold that very object and not just
    // one with the same id.
    EXPECT_EQ(layer->getKey(0)->getBindUnit(), subject().FindSkill(kAssistA, false));
    EXPECT_FALSE(layer->getKey(1)->getBindUnit());
    EXPECT_EQ(text(layer, L::kFirstLabelTag), "青莲剑歌");
    EXPECT_EQ(text(layer, L::kFirstLabelTag + 1), "");

    // A click puts the chosen skill on the key.
    click(layer->getCell(1));
    // Throws away whatever has been sent so far, so that the next comparison sees only the frame
    // of the key click.
    takeFrames();
    click(layer->getKey(1));
    EXPECT_EQ(takeFrames(), std::vector<Bytes>{AssistFrame(kAssistB, 1)});

    // Double clicks: an empty slot sends nothing, a filled one clears it.
    layer->onSkillKeyDoubleClicked(layer->getKey(1));
    // Key 1 is still empty although its request has just been sent: the page does not bind a key
    // by itself but waits for the server's answer.
    EXPECT_TRUE(takeFrames().empty());
    click(layer->getKey(0), cocos2d::kCCTouchEventDoubleClick);
    // Clearing sends -1 as the skill, together with the slot of the key.
    EXPECT_EQ(takeFrames(), std::vector<Bytes>{AssistFrame(-1, 0)});
}

TEST_F(FamousSkillTest, TheServersAnswerBindsTheKeyAndItsLabel) {
    // Without this the received 304 frame would find no handler; TearDown removes it again.
    Tessarine::RegisterSkillPacketHandlers();
    // Set before the page opens, so the step is there to be offered when the answer binds a key.
    guideStep(407, 0);
    learnAssists();
    CFamousSkillLayer* layer = open();
    ASSERT_NE(nullptr, layer);
    Bytes frame = AssistFrame(kAssistB, 1);
    app->onReceiveClientData(&app->getGameClient(), frame.data(), static_cast<long>(frame.size()));
    EXPECT_EQ(layer->getKey(1)->getBindUnit(), subject().FindSkill(kAssistB, false));
    EXPECT_EQ(text(layer, L::kFirstLabelTag + 1), "破阵曲");
    EXPECT_EQ(shownGuide(), 407u) << "on the dialog";
    EXPECT_TRUE(CLeadInfoLayer::HasSaveLead(407));

    // The same answer with skill -1 must undo both the binding and the label.
    frame = AssistFrame(-1, 1);
    app->onReceiveClientData(&app->getGameClient(), frame.data(), static_cast<long>(frame.size()));
    EXPECT_FALSE(layer->getKey(1)->getBindUnit());
    EXPECT_EQ(text(layer, L::kFirstLabelTag + 1), "");
}

TEST_F(FamousSkillTest, AnotherPlayersPageShowsButDoesNotAct) {
    // Both steps are made available, so the missing guide at the end comes from the page belonging
    // to someone else and not from a lack of steps.
    guideStep(405, 0);
    guideStep(406, L::kFirstKeyTag);
    stl::shared_ptr<Tessarine::QMHeroUnit> other = otherHero();
    learnQuietly(other, kAssistB);
    // Slot 1 is filled directly, which gives the double click below something it could clear.
    other->skillSubject->famous[1] = other->skillSubject->FindSkill(kAssistB, false);
    CFamousSkillLayer* layer = open(other);
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(cellSkills(layer), std::vector<unsigned int>{kAssistB});
    EXPECT_EQ(text(layer, L::kFirstLabelTag + 1), "破阵曲");

    click(layer->getCell(0));
    // On the player's own page this click would put the chosen skill on the key, and the double
    // click on the filled key would clear it. Here neither may send a frame.
    click(layer->getKey(0));
    click(layer->getKey(1), cocos2d::kCCTouchEventDoubleClick);
    EXPECT_TRUE(sentIds().empty());
    EXPECT_EQ(shownGuide(), 0u) << "the player's own guide is not offered here";
}

// ---- guide ----

TEST_F(FamousSkillTest, ChoosingOffersTheKeyGuideWhileTheFirstSlotIsEmpty) {
    // The set slot first: steps saved by the second case would stay saved.
    for (bool slotSet : {true, false}) {
        SCOPED_TRACE(slotSet ? "slot 0 set" : "slot 0 empty");
        // Guide progress survives in several places: the saved records, the steps of this session
        // and a guide still on screen. All three are cleared so that the second round starts like
        // the first.
        Tessarine::theAtt.leadInfos.clear();
        CLeadInfoLayer::ForgetSessionSteps();
        CLeadInfoLayer::Close(nullptr);
        guideStep(406, L::kFirstKeyTag);
        learnAssists();
        // Skill 0 leaves the slot empty.
        setFamous(0, slotSet ? kAssistA : 0);
        CFamousSkillLayer* layer = open();
        ASSERT_NE(nullptr, layer);
        click(layer->getCell(1));
        EXPECT_EQ(shownGuide(), slotSet ? 0u : 406u);
        // Choosing a cell with the slot empty saves step 405 as well, although only a row for 406
        // was set up.
        EXPECT_EQ(CLeadInfoLayer::HasSaveLead(405), !slotSet);
        EXPECT_EQ(CLeadInfoLayer::HasSaveLead(406), !slotSet);
        // The first page is removed and the learned list emptied; otherwise the old page would
        // live on and the next learnAssists() would add the same skills twice.
        layer->removeFromParentAndCleanup(true);
        subject().learned.clear();
    }
}

TEST_F(FamousSkillTest, TheCellGuidePointsAtTheRowsCellWhileTheFirstSlotIsEmpty) {
    guideStep(405, 1);  // the second cell
    learnAssists();
    CFamousSkillLayer* layer = open();
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(shownGuide(), 405u);

    // Showing the page again offers it anew; with the slot set it is closed.
    CLeadInfoLayer::Close(nullptr);
    // The page is already visible; the call alone has to offer the step again.
    layer->setVisible(true);
    EXPECT_EQ(shownGuide(), 405u);
    // Filling the slot does away with the reason for the guide, and the next showing closes the
    // one still open.
    setFamous(0, kAssistA);
    layer->setVisible(true);
    EXPECT_EQ(shownGuide(), 0u);
}

TEST_F(FamousSkillTest, ACellGuideBeyondTheGridShowsNothing) {
    // Only two assists are learned, so index 7 has no cell to point at.
    guideStep(405, 7);
    learnAssists();
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(shownGuide(), 0u);
}

// ---- life ----

TEST_F(FamousSkillTest, SetMasterSubscribesOncePerSubject) {
    learnAssists();
    CFamousSkillLayer* layer = open();
    ASSERT_NE(nullptr, layer);
    // Counted after the first SetMaster, so the page's own subscription is already in it.
    const size_t before = subject().event.size();
    layer->SetMaster(hero);
    layer->SetMaster(hero);
    EXPECT_EQ(subject().event.size(), before) << "a visit of the tab subscribes no second time";

    // Another hero: this hero's events no longer reach the page.
    stl::shared_ptr<Tessarine::QMHeroUnit> other = otherHero();
    layer->SetMaster(other);
    // The page's subscription has left the old subject, and the next check finds exactly one on
    // the new subject.
    EXPECT_EQ(subject().event.size(), before - 1);
    EXPECT_EQ(other->skillSubject->event.size(), 1u);
    EXPECT_EQ(layer->getGrid()->getUnitCounts(), 0u) << "the other hero has learned no assist";
    EXPECT_EQ(layer->getChoosedSkillId(), 0u);

    layer->SetMaster(stl::shared_ptr<Tessarine::QMHeroUnit>());
    EXPECT_EQ(layer->getMaster(), other) << "a null hero is ignored";

    // Gone: no subscription left behind.
    layer->removeFromParentAndCleanup(true);
    // Runs a frame after the removal so that a release put off to the end of the frame has
    // happened before the subscriptions are counted.
    frame(0.0f);
    EXPECT_EQ(other->skillSubject->event.size(), 0u);
    // Fires an event once the page is gone. Nothing is compared; the point is that no leftover
    // subscription calls into a destroyed page.
    other->skillSubject->OnSetFamousSkill(kAssistA, 0);
}

TEST_F(FamousSkillTest, AMissingKeyIsLogged) {
    // Writes a copy of the layout in which the node tagged 1006 carries 1106 instead, so the page
    // finds no second key.
    const std::string path = editedLayout(std::string(TESSARINE_BUNDLE_DIR "/") + L::kLayoutPath,
                                          {{"t=\"1006\"", "t=\"1106\""}}, "famous_skill_no_key.xml");
    learnAssists();
    CFamousSkillLayer* layer = page(path);
    ASSERT_NE(nullptr, layer);
    layer->SetMaster(hero);
    EXPECT_TRUE(main_layer_test_support::mainLogged(
        "FamousSkillsLayer::initAfterCreate faild : cannot find node by tag[1006]"));
    // Only the second key is null. Code that goes through the keys has to allow for that, as the
    // page does when it still fills its grid.
    EXPECT_NE(nullptr, layer->getKey(0));
    EXPECT_EQ(nullptr, layer->getKey(1));
    EXPECT_EQ(layer->getGrid()->getUnitCounts(), 2u) << "the rest of the page works";
}

// ---- screenshot ----

class FamousSkillRender : public FamousSkillTest {
protected:
    // Only the render case asks for offscreen running; the tests on FamousSkillTest do without it.
    bool offscreen() const override { return true; }
};

TEST_F(FamousSkillRender, BothKeysSet) {
    // Everything is learned and both slots are set before the page opens, so the first filling
    // already shows the final state.
    for (unsigned int id : {kNormal, kAssistA, kAssistB, kAssistC}) learnQuietly(hero, id);
    setFamous(0, kAssistA);
    setFamous(1, kAssistB);
    CFamousSkillLayer* layer = open();
    ASSERT_NE(nullptr, layer);
    click(layer->getCell(0));
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(10, 1.0f / 30);
    // Delivered a second time for pictures first asked for while the ten frames ran; two more
    // frames then draw them before the pixels are read.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("FamousSkillRender", "both_keys"));
    // What the picture is for: the three assists learned, the first chosen
    // with its description, and both keys bound and named.
    EXPECT_EQ((std::vector<unsigned int>{kAssistA, kAssistB, kAssistC}), cellSkills(layer));
    // The same state is checked through the page's own data, so a wrong page fails here even if
    // nobody looks at the picture.
    EXPECT_EQ(kAssistA, layer->getChoosedSkillId());
    EXPECT_EQ(std::vector<unsigned int>{0}, chosenCells(layer));
    EXPECT_EQ("青莲剑歌的描述", text(layer, L::kDescTag));
    EXPECT_EQ(subject().FindSkill(kAssistA, false), layer->getKey(0)->getBindUnit());
    EXPECT_EQ(subject().FindSkill(kAssistB, false), layer->getKey(1)->getBindUnit());
    EXPECT_EQ("青莲剑歌", text(layer, L::kFirstLabelTag));
    EXPECT_EQ("破阵曲", text(layer, L::kFirstLabelTag + 1));
}

}  // namespace famousskilllayer_test
