// The friends screen built from the sample bundle on a main game layer: the
// order and contents of the rows, the add box, the tabs, the row popup with
// its buttons and its touch rule, the home farm's action button, and the
// list following the friend list's and the home's events.

#include "ui/screens/social/SocietyLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/PallwickTouchDispatcher.h"
#include "cocos2d/CCGLProgram.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/CCSprite.h"
#include "net/NetPacket.h"
#include "subject/QMHomeSubject.h"
#include "subject/QMSocietySubject.h"
#include "support/GameTestSupport.h"
#include "support/TouchTestSupport.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/main/MainGameScene.h"
#include "ui/screens/social/ChatBannerTestSupport.h"
#include "ui/screens/social/ChatPrivateLayer.h"
#include "unit/QMHeroUnit.h"

namespace societylayer_test {

using Tessarine::CommonPageScroll;
using Tessarine::QMHomeSubject;
using Tessarine::QMSocietySubject;
using Tessarine::SocietyAttribute;
using Tessarine::SocietyLayer;
using Tessarine::SocietyUnitBtnsLayer;
using Tessarine::SocietyUnitLayer;
namespace NodeUtil = Tessarine::NodeUtil;

// A friend-list record: list, online, level, profession, the shown number.
SocietyAttribute Entry(bool isFriend, bool online, uint16_t level, uint8_t profession = 1, uint8_t shown = 0) {
    // There is no separate black-list flag here: a record without the friend flag is one for the
    // black list. The shown number goes into the row's count label.
    SocietyAttribute record;
    record.flags = static_cast<uint8_t>((isFriend ? SocietyAttribute::c_FriendFlag : 0) |
                                        (online ? SocietyAttribute::c_OnlineFlag : 0));
    record.level = level;
    record.profession = profession;
    record.countShown = shown;
    return record;
}

// The hero is given a friend-list subject and a home subject before the main layer is entered.
// Tests write records into the first, build the screen with open(), call its handlers directly and
// compare the frames it sends or the rows it shows.
class SocietyLayerTest
    : public main_layer_test_support::OwnMainLayerFixture<chat_banner_test_support::PopNotingHooks> {
protected:
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        society = stl::shared_ptr<QMSocietySubject>::make();
        ASSERT_TRUE(society->Initialize(hero.get(), 1u << 21, nullptr));
        hero->societySubject = society;
        home = stl::shared_ptr<QMHomeSubject>::make();
        ASSERT_TRUE(home->Initialize(hero.get(), 1u << 22, nullptr));
        hero->homeSubject = home;
        // A fatal assertion inside a helper only returns from that helper; the wrapper turns it
        // into a stop here, so the test body does not run on a half-built main layer.
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
    }

    void TearDown() override {
        // The screen goes first, while the subjects whose events it listens to are still alive,
        // and a frame is run before they are dropped. gtest calls TearDown after a failed SetUp
        // too, so the screen, director and hero are each checked before use.
        if (screen) screen->removeFromParentAndCleanup(true);
        screen = nullptr;
        if (director) frame(0.0f);
        test_support::TakeToast();
        if (hero) {
            hero->societySubject.reset();
            hero->homeSubject.reset();
        }
        society = stl::shared_ptr<QMSocietySubject>();
        home = stl::shared_ptr<QMHomeSubject>();
        OwnMainLayerFixture::TearDown();
    }

    // The screen built on the main game layer and shown.
    SocietyLayer* open() {
        screen = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<SocietyLayer>(
            SocietyLayer::kLayoutPath, mainLayer);
        // Showing the screen is what makes it read the friend list and start listening, so records
        // have to be in place by now or arrive through an event.
        if (screen) screen->setVisible(true);
        // Throws away whatever was sent while opening, so that a test counts the frames of its own
        // actions only.
        takeFrames();
        return screen;
    }

    // The usual list: two online friends of level 30, an offline friend of a
    // higher level, an online friend of a lower one, a blacklisted player.
    void fillUsual() {
        // Written straight into the map without raising an event, so this has to run before
        // open(); a screen already shown would not notice. The names, levels and online states are
        // picked so that each sorting rule decides at least one place.
        society->entries["Cid"] = Entry(true, true, 30, 2, 4);
        society->entries["Ann"] = Entry(true, true, 30, 1, 7);
        society->entries["Bob"] = Entry(true, false, 50, 3);
        society->entries["Dan"] = Entry(true, true, 20, 1);
        society->entries["Eve"] = Entry(false, true, 40, 2);
    }

    SocietyUnitLayer* row(unsigned int index) {
        // Null when the unit is not a friend row, which rowNames() turns into a visible marker
        // instead of a crash.
        return dynamic_cast<SocietyUnitLayer*>(screen->getList()->getUnit(index));
    }
    std::vector<std::string> rowNames() {
        std::vector<std::string> names;
        for (unsigned int i = 0; i < screen->getList()->getUnitCounts(); ++i)
            names.push_back(row(i) ? row(i)->getName().c_str() : "<not a row>");
        return names;
    }
    SocietyUnitLayer* rowOf(const char* name) {
        for (unsigned int i = 0; i < screen->getList()->getUnitCounts(); ++i)
            if (row(i) && row(i)->getName() == name) return row(i);
        // A name without a row gives null, and tap() accepts that.
        return nullptr;
    }
    // A press on the row's button opens the popup on it.
    SocietyUnitBtnsLayer* tap(SocietyUnitLayer* unit) {
        if (!unit) return nullptr;
        unit->callback(NodeUtil::getDeepChildByTag(unit, SocietyUnitLayer::kButtonTag));
        // The popup is returned whether or not the press opened it, so a test about opening has to
        // ask popupOpen() or isVisible() as well.
        return screen->getBtnsLayer();
    }
    bool popupOpen() {
        SocietyUnitBtnsLayer* popup = screen->getBtnsLayer();
        return popup && popup->isVisible();
    }
    void typeName(const char* name) {
        Tessarine::CTextField* input =
            dynamic_cast<Tessarine::CTextField*>(NodeUtil::getDeepChildByTag(screen, SocietyLayer::kInputTag));
        ASSERT_NE(nullptr, input);
        input->setString(name);
    }
    // The expected frame for requests that carry just a name. Comparing whole frames checks the
    // packet id along with the text.
    static std::vector<unsigned char> StringFrame(unsigned short id, const char* text) {
        Tessarine::NetPacket_String packet(id);
        packet.str1 = text;
        return test_support::PacketFrame(packet);
    }
    // The same for requests that carry a number before the name.
    static std::vector<unsigned char> IntStringFrame(unsigned short id, int n, const char* text) {
        Tessarine::NetPacket_IntString packet(id);
        packet.n1 = n;
        packet.str1 = text;
        return test_support::PacketFrame(packet);
    }

    stl::shared_ptr<QMSocietySubject> society;
    stl::shared_ptr<QMHomeSubject> home;
    // Set by open(). A test that removes the screen itself must put this back to null, or TearDown
    // would use the removed one.
    SocietyLayer* screen = nullptr;
};

// ---- building and the rows ----

TEST_F(SocietyLayerTest, OnlineFirstThenHigherLevelThenNameOnEachTab) {
    fillUsual();
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(0, screen->getState());
    // Dan at level 20 stands before Bob at level 50 because being online counts first. Ann and Cid
    // are both online at level 30, so the name decides between them.
    EXPECT_EQ((std::vector<std::string>{"Ann", "Cid", "Dan", "Bob"}), rowNames());

    screen->btnBlackListCallBack(nullptr);
    EXPECT_EQ(1, screen->getState());
    // Eve is the one record without the friend flag, so she appears here and was absent from the
    // first tab.
    EXPECT_EQ((std::vector<std::string>{"Eve"}), rowNames());
}

TEST_F(SocietyLayerTest, ARowShowsTheEntry) {
    fillUsual();
    society->entries["Fay"] = Entry(true, true, 12, 9, 2);  // a profession the game does not know
    ASSERT_NE(nullptr, open());
    SocietyUnitLayer* ann = rowOf("Ann");
    ASSERT_NE(nullptr, ann);
    EXPECT_EQ(screen, ann->getOwner());
    EXPECT_EQ("Ann", text(ann, SocietyUnitLayer::kNameTag));
    // Ann has profession 1 and Bob, further down, 3. Fay's 9 has no name, and her label must then
    // be empty rather than show something left over or read out of range.
    EXPECT_EQ("力煞", text(ann, SocietyUnitLayer::kProfessionTag));
    EXPECT_EQ("30", text(ann, SocietyUnitLayer::kLevelTag));
    EXPECT_EQ("7", text(ann, SocietyUnitLayer::kCountTag));
    EXPECT_EQ("冥炎", text(rowOf("Bob"), SocietyUnitLayer::kProfessionTag));
    EXPECT_EQ("", text(rowOf("Fay"), SocietyUnitLayer::kProfessionTag));

    // Online heads in colour, offline ones dark.
    struct HeadCase {
        const char* name;
        cocos2d::ccColor3B colour;
        const char* shader;
    };
    const HeadCase heads[] = {
        {"Ann", {255, 255, 255}, kCCShader_PositionTextureColor},
        {"Bob", {51, 51, 51}, kCCShader_PositionTextureA8Color},
    };
    for (const HeadCase& c : heads) {
        SCOPED_TRACE(c.name);
        cocos2d::CCSprite* head =
            dynamic_cast<cocos2d::CCSprite*>(NodeUtil::getDeepChildByTag(rowOf(c.name), SocietyUnitLayer::kHeadTag));
        ASSERT_NE(nullptr, head);
        EXPECT_EQ(c.colour.r, head->getColor().r);
        EXPECT_EQ(c.colour.g, head->getColor().g);
        // The shader is compared only when the cache has a program for the key, so the test also
        // runs where none was built. The colour is checked either way.
        if (cocos2d::CCGLProgram* program = cocos2d::CCShaderCache::sharedShaderCache()->programForKey(c.shader)) {
            EXPECT_EQ(program, head->getShaderProgram());
        }
    }
}

TEST_F(SocietyLayerTest, AMissingListFailsTheBuild) {
    const std::string path = editedLayout(std::string(TESSARINE_BUNDLE_DIR) + "/" + SocietyLayer::kLayoutPath,
                                          {{"t=\"11401\"", "t=\"11499\""}}, "society_no_list.xml");
    // The edited layout gives the list another tag. Unlike the private chat window, which opens
    // without its message list, this screen must not be built at all: creation returns null and
    // the cause is logged.
    EXPECT_EQ(nullptr,
              Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<SocietyLayer>(path.c_str(), mainLayer));
    EXPECT_TRUE(main_layer_test_support::mainLogged(
        "SocietyLayer::initAfterCreate faild : cannot find node by tag[11401]"));
}

TEST_F(SocietyLayerTest, WithoutAHeroTheListIsEmpty) {
    fillUsual();
    // The subject still holds the usual records, but the screen reaches them through the lead
    // hero, so with no hero there is nothing to list.
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(0u, screen->getList()->getUnitCounts());
    // Puts the fixture's hero back before the common teardown runs.
    app->setLeadHero(hero);
}

// ---- the add box ----

struct AddCase {
    const char* name;
    // 0 is the friends tab and 1 the black list, as in getState().
    int tab;
    const char* typed;
    int sentId;  // 0: nothing sent
};

// The own name is refused on an exact match alone, on both tabs. "hero" and " Hero" therefore go
// out as typed, and so does an empty text: unlike the private chat's input, this box neither trims
// nor drops blanks.
const AddCase kAddCases[] = {
    {"OwnNameSendsNothing", 0, "Hero", 0},
    {"OwnNameOnTheBlackListSendsNothing", 1, "Hero", 0},
    {"AnotherNameBefriends", 0, "Zed", SocietyLayer::kAddFriendPacket},
    {"AnotherNameOnTheBlackListTab", 1, "Zed", SocietyLayer::kBlackListPacket},
    {"OwnNameInOtherCaseIsAnotherName", 0, "hero", SocietyLayer::kAddFriendPacket},
    {"UntrimmedNameIsSentAsTyped", 0, " Hero", SocietyLayer::kAddFriendPacket},
    {"EmptyTextIsSent", 0, "", SocietyLayer::kAddFriendPacket},
};

class AddBoxTest : public SocietyLayerTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddBoxTest, SendsByTab) {
    const AddCase& c = GetParam();
    ASSERT_NE(nullptr, open());
    // A new screen starts on the friends tab, so just the black-list cases need a switch.
    if (c.tab == 1) screen->btnBlackListCallBack(nullptr);
    typeName(c.typed);
    // The handler tells its buttons apart by the sender, so it gets the add button found by tag,
    // just as a real press would pass it.
    screen->callback(NodeUtil::getDeepChildByTag(screen, SocietyLayer::kAddTag));
    std::vector<std::vector<unsigned char>> frames = takeFrames();
    if (c.sentId == 0) {
        EXPECT_TRUE(frames.empty());
    } else {
        ASSERT_EQ(1u, frames.size());
        EXPECT_EQ(StringFrame(static_cast<unsigned short>(c.sentId), c.typed), frames[0]);
    }
}

// The case names become the test names, so they must be unique and contain nothing but letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Names, AddBoxTest, ::testing::ValuesIn(kAddCases),
                         [](const ::testing::TestParamInfo<AddCase>& info) { return info.param.name; });

TEST_F(SocietyLayerTest, OnlyTheAddButtonAdds) {
    ASSERT_NE(nullptr, open());
    typeName("Zed");
    // The box holds a name that would be sent, so the silence here is due to the sender: neither
    // another control nor null counts as the add button.
    screen->callback(NodeUtil::getDeepChildByTag(screen, SocietyLayer::kTabsTag));
    screen->callback(nullptr);
    EXPECT_TRUE(takeFrames().empty());
}

TEST_F(SocietyLayerTest, SetFriendNameFillsTheBox) {
    ASSERT_NE(nullptr, open());
    screen->setFriendName("Zed");
    Tessarine::CTextField* input =
        dynamic_cast<Tessarine::CTextField*>(NodeUtil::getDeepChildByTag(screen, SocietyLayer::kInputTag));
    ASSERT_NE(nullptr, input);
    EXPECT_STREQ("Zed", input->getString());
}

// ---- tabs and mode ----

TEST_F(SocietyLayerTest, TheActiveTabAgainKeepsTheRows) {
    fillUsual();
    ASSERT_NE(nullptr, open());
    // The row's address stands for its identity: finding the same pointer later shows that the
    // list was not rebuilt.
    SocietyUnitLayer* first = row(0);
    ASSERT_NE(nullptr, first);
    tap(first);
    // Choosing the tab that is already active is a no-op, so the row survives and the popup
    // standing on it may stay open.
    screen->btnFriendListCallBack(nullptr);
    EXPECT_EQ(first, row(0));
    EXPECT_TRUE(popupOpen());

    screen->setState(1);  // through the tab bar and its handler
    EXPECT_EQ(1, screen->getState());
    EXPECT_EQ((std::vector<std::string>{"Eve"}), rowNames());
    // The popup stood on a row of the other tab, so the rebuild has to close it.
    EXPECT_FALSE(popupOpen());
    SocietyUnitLayer* eve = row(0);
    screen->setState(1);
    EXPECT_EQ(eve, row(0));
    screen->setState(0);
    EXPECT_EQ(0, screen->getState());
    EXPECT_EQ(4u, screen->getList()->getUnitCounts());
}

TEST_F(SocietyLayerTest, ChangingTheModeRebuildsTheSameModeDoesNot) {
    fillUsual();
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(Tessarine::SocietyInteractive_None, screen->getInteractive());
    SocietyUnitLayer* first = row(0);
    screen->setInteractive(Tessarine::SocietyInteractive_None);
    EXPECT_EQ(first, row(0));
    tap(first);
    screen->setInteractive(Tessarine::SocietyInteractive_CleanPetHouse);
    // The popup closing is the sign of the rebuild. Comparing row pointers would prove little,
    // since a new row may be given the address of a freed one.
    EXPECT_FALSE(popupOpen());
    EXPECT_EQ(Tessarine::SocietyInteractive_CleanPetHouse, screen->getInteractive());
    EXPECT_EQ(4u, screen->getList()->getUnitCounts());
}

// ---- the action button of the home farm ----

struct InteractCase {
    const char* name;
    Tessarine::SocietyInteractiveClassify kind;
    bool shown;
    // Null means that the label is not looked at, which fits the plain list, where the button is
    // hidden.
    const char* label;
};

const InteractCase kInteractCases[] = {
    {"PlainList", Tessarine::SocietyInteractive_None, false, nullptr},
    {"CleanPetHouse", Tessarine::SocietyInteractive_CleanPetHouse, true, "清扫"},
    {"PlaceGoddess", Tessarine::SocietyInteractive_PlaceGoddess, true, "聚灵"},
};

class InteractTest : public SocietyLayerTest, public ::testing::WithParamInterface<InteractCase> {};

TEST_P(InteractTest, TheButtonShowsAndAsksTheHome) {
    const InteractCase& c = GetParam();
    SocietyAttribute ann = Entry(true, true, 30);
    // Entry() sets just the friend and online flags, so this one is added by hand.
    ann.flags |= SocietyAttribute::c_ThroneFreeFlag;
    society->entries["Ann"] = ann;
    ASSERT_NE(nullptr, open());
    screen->setInteractive(c.kind);
    // Looked up after the change of mode, because setInteractive rebuilds the list and a row
    // fetched earlier would be gone.
    SocietyUnitLayer* unit = rowOf("Ann");
    ASSERT_NE(nullptr, unit);
    cocos2d::CCMenuItemLabel* button = dynamic_cast<cocos2d::CCMenuItemLabel*>(
        NodeUtil::getDeepChildByTag(unit, SocietyUnitLayer::kInteractTag));
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(c.shown, button->isVisible());
    if (c.label) {
        EXPECT_EQ(c.label, labelText(button->getLabel()));
    }

    // The handler is called even where the button is hidden, so on the plain list the mode itself
    // must hold the request back, not just the invisible button.
    unit->btnInteractCallBack(button);
    std::vector<std::vector<unsigned char>> frames = takeFrames();
    // The mode picks the request: cleaning sends the name alone, placing sends a number with it,
    // and the plain list sends nothing.
    switch (c.kind) {
        case Tessarine::SocietyInteractive_CleanPetHouse:
            ASSERT_EQ(1u, frames.size());
            EXPECT_EQ(StringFrame(QMHomeSubject::c_FeedPacket, "Ann"), frames[0]);
            break;
        case Tessarine::SocietyInteractive_PlaceGoddess:
            ASSERT_EQ(1u, frames.size());
            EXPECT_EQ(IntStringFrame(QMHomeSubject::c_CemeteryPacket, 13, "Ann"), frames[0]);
            break;
        default:
            EXPECT_TRUE(frames.empty());
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, InteractTest, ::testing::ValuesIn(kInteractCases),
                         [](const ::testing::TestParamInfo<InteractCase>& info) { return info.param.name; });

TEST_F(SocietyLayerTest, TheActionButtonNeedsAHomeSubject) {
    society->entries["Ann"] = Entry(true, true, 30);
    ASSERT_NE(nullptr, open());
    screen->setInteractive(Tessarine::SocietyInteractive_CleanPetHouse);
    // The row already exists when the home subject goes away, so the handler must look for the
    // subject at the press and give up quietly when it finds none.
    hero->homeSubject.reset();
    rowOf("Ann")->btnInteractCallBack(nullptr);
    EXPECT_TRUE(takeFrames().empty());
}

// ---- the row popup ----

TEST_F(SocietyLayerTest, ThePopupCentresOnTheRowButton) {
    fillUsual();
    ASSERT_NE(nullptr, open());
    SocietyUnitBtnsLayer* popup = screen->getBtnsLayer();
    ASSERT_NE(nullptr, popup);
    // The popup is made along with the screen and waits hidden. All rows share this one object,
    // which is why tap() below must return the same pointer.
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(SocietyUnitBtnsLayer::kTouchFlags, popup->getTouchFlags());
    SocietyUnitLayer* cid = rowOf("Cid");
    ASSERT_EQ(popup, tap(cid));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(cid, popup->getRelativeUnit());
    // The popup is placed in the screen's own space, so the row button's point is converted before
    // comparing.
    const cocos2d::CCPoint origin = screen->convertToNodeSpace(cid->getBtnOrigin());
    const cocos2d::CCSize& size = popup->getContentSize();
    // The popup's position is its lower left corner, so half its size is taken off to centre it.
    // At a width of 460, which the touch test asserts, that puts the left edge 230 to the left of
    // the button's point.
    EXPECT_NEAR(origin.x - size.width / 2, popup->getPositionX(), 0.01f);
    EXPECT_NEAR(origin.y - size.height / 2, popup->getPositionY(), 0.01f);

    // Only the row's own button opens it.
    screen->btnFriendListCallBack(nullptr);
    // Choosing the active tab again leaves an open popup alone, so it is hidden by hand before the
    // next check.
    popup->setVisible(false);
    cid->callback(NodeUtil::getDeepChildByTag(cid, SocietyUnitLayer::kInteractTag));
    EXPECT_FALSE(popup->isVisible());
}

struct PopupButtonsCase {
    const char* name;
    int tab;
    bool detail, remove, talk, visit;
};

// On the black list nothing but removal is offered; looking, talking and visiting belong to
// friends.
const PopupButtonsCase kPopupButtonsCases[] = {
    {"Friends", 0, true, true, true, true},
    {"BlackList", 1, false, true, false, false},
};

class PopupButtonsTest : public SocietyLayerTest, public ::testing::WithParamInterface<PopupButtonsCase> {};

TEST_P(PopupButtonsTest, ShownByTab) {
    const PopupButtonsCase& c = GetParam();
    fillUsual();
    ASSERT_NE(nullptr, open());
    if (c.tab == 1) screen->btnBlackListCallBack(nullptr);
    // The first row is Ann on the friends tab and Eve on the black list, so both cases have a row
    // to press.
    SocietyUnitBtnsLayer* popup = tap(row(0));
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(c.detail, shown(popup, SocietyUnitBtnsLayer::kDetailTag));
    EXPECT_EQ(c.remove, shown(popup, SocietyUnitBtnsLayer::kRemoveTag));
    EXPECT_EQ(c.talk, shown(popup, SocietyUnitBtnsLayer::kTalkTag));
    EXPECT_EQ(c.visit, shown(popup, SocietyUnitBtnsLayer::kVisitTag));
}

INSTANTIATE_TEST_SUITE_P(Tabs, PopupButtonsTest, ::testing::ValuesIn(kPopupButtonsCases),
                         [](const ::testing::TestParamInfo<PopupButtonsCase>& info) { return info.param.name; });

struct TouchCase {
    const char* name;
    float x, y;  // in the popup's space
    unsigned int event;
    // Closing and swallowing are separate results: a click closes the popup without being
    // swallowed, while a press outside does both.
    bool staysOpen;
    bool swallowed;
};

const unsigned int kHooked = cocos2d::kCCTouchEventHooked;
// The lower left corner (0, 0) still counts as inside, and one unit to its left is already
// outside. A press inside is let through so that the popup's buttons can receive it; the click or
// back key that follows is what closes it.
const TouchCase kTouchCases[] = {
    {"PressInsidePasses", 30, 30, kHooked | cocos2d::kCCTouchEventPress, true, false},
    {"PressOnTheEdgePasses", 0, 0, kHooked | cocos2d::kCCTouchEventPress, true, false},
    {"PressLeftIsSwallowed", -1, 30, kHooked | cocos2d::kCCTouchEventPress, false, true},
    {"PressAboveIsSwallowed", 30, 65, kHooked | cocos2d::kCCTouchEventPress, false, true},
    {"PressFarAwayIsSwallowed", 900, -300, kHooked | cocos2d::kCCTouchEventPress, false, true},
    {"ClickCloses", 30, 30, cocos2d::kCCTouchEventClick, false, false},
    {"BackKeyCloses", 0, 0, cocos2d::kCCTouchEventKeyBack, false, false},
    {"DragLeavesItOpen", 30, 30, cocos2d::kCCTouchEventDrag, true, false},
};

class PopupTouchTest : public SocietyLayerTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(PopupTouchTest, FollowsTheRule) {
    const TouchCase& c = GetParam();
    fillUsual();
    ASSERT_NE(nullptr, open());
    SocietyUnitBtnsLayer* popup = tap(row(0));
    ASSERT_NE(nullptr, popup);
    // The points in the table are chosen for the popup's size, so a layout of another width stops
    // the test here instead of giving misleading results.
    ASSERT_EQ(460.0f, popup->getContentSize().width);
    const unsigned int answer = popup->rnOnNativeTouchEvent(cocos2d::CCPoint(c.x, c.y), c.event, nullptr);
    EXPECT_EQ(c.staysOpen, popup->isVisible());
    // An event that is not swallowed is answered with those of its bits that the popup registered
    // for in kTouchFlags.
    EXPECT_EQ(c.swallowed ? static_cast<unsigned int>(cocos2d::kCCTouchEventSwallowed)
                          : (c.event & SocietyUnitBtnsLayer::kTouchFlags),
              answer);
}

INSTANTIATE_TEST_SUITE_P(Events, PopupTouchTest, ::testing::ValuesIn(kTouchCases),
                         [](const ::testing::TestParamInfo<TouchCase>& info) { return info.param.name; });

// The same rule through the game's touch dispatcher: a tap on the popup's
// button reaches the button, a press elsewhere closes the popup.
class SocietyLayerTouchTest : public SocietyLayerTest {
protected:
    void SetUp() override {
        SocietyLayerTest::SetUp();
        director->setNativeTouchDispatcher(cocos2d::PallwickTouchDispatcher::create());
        // The game's main scene passes touches on to its layers.
        mainScene->setTouchFlags(Tessarine::MainGameScene::kTouchWord);
    }
    void TearDown() override {
        // The dispatcher is taken off before the base teardown removes the screen and its layers.
        // The director can be null after a failed setup.
        if (director) director->setNativeTouchDispatcher(nullptr);
        SocietyLayerTest::TearDown();
    }
    // A press and release at the centre of node, as the window reports it.
    void tapOn(cocos2d::CCNode* node) {
        // A tag missing from the layout would give null here, and a node outside the tree has no
        // place in the window to tap.
        ASSERT_NE(nullptr, node);
        ASSERT_NE(nullptr, node->getParent());
        tapAt(test_support::WindowPointOf(node));
    }
    void tapAt(const cocos2d::CCPoint& point) {
        ASSERT_NO_FATAL_FAILURE(test_support::PressAndRelease(point));
        frame(0.0f);
    }
};

TEST_F(SocietyLayerTouchTest, ATapOnAPopupButtonActsAPressElsewhereCloses) {
    fillUsual();
    ASSERT_NE(nullptr, open());
    // These tests send real presses through the dispatcher instead of calling handlers, so the
    // screen is first put on the main layer's UI stack.
    mainLayer->pushUI(screen, 0, true);
    // The popup is still opened by a direct call on the row; just the taps that follow go through
    // the dispatcher.
    SocietyUnitBtnsLayer* popup = tap(rowOf("Dan"));
    ASSERT_TRUE(popupOpen());
    tapOn(NodeUtil::getDeepChildByTag(popup, SocietyUnitBtnsLayer::kDetailTag));
    // One tap does both jobs: the button sends its request for Dan and the popup closes behind it.
    EXPECT_FALSE(popupOpen());
    std::vector<std::vector<unsigned char>> frames = takeFrames();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(StringFrame(SocietyLayer::kLookPacket, "Dan"), frames[0]);

    tap(rowOf("Dan"));
    ASSERT_TRUE(popupOpen());
    tapAt(cocos2d::CCPoint(5, 5));  // the window's corner, far from the popup
    EXPECT_FALSE(popupOpen());
    EXPECT_TRUE(takeFrames().empty());
}

// A tap outside the open popup that lands on a live control of the screen
// only closes the popup: the add button sends nothing, and the next tap on
// it adds as usual.
TEST_F(SocietyLayerTouchTest, ATapOutsideThePopupOnTheAddButtonOnlyCloses) {
    fillUsual();
    ASSERT_NE(nullptr, open());
    mainLayer->pushUI(screen, 0, true);
    // With a name in the box the add button has something to send, so an empty frame list after
    // the first tap means that the tap never reached it.
    typeName("Zed");
    tap(rowOf("Dan"));
    ASSERT_TRUE(popupOpen());
    cocos2d::CCNode* add = NodeUtil::getDeepChildByTag(screen, SocietyLayer::kAddTag);
    // The popup swallows this press as one outside itself. The second tap at the same place finds
    // no open popup and goes through to the button.
    tapOn(add);
    EXPECT_FALSE(popupOpen());
    EXPECT_TRUE(takeFrames().empty());
    tapOn(add);
    std::vector<std::vector<unsigned char>> frames = takeFrames();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(StringFrame(SocietyLayer::kAddFriendPacket, "Zed"), frames[0]);
}

// Until the dispatcher drops its hook a hidden popup still hears presses:
// they belong to what lies below, so it lets them go on.
TEST_F(SocietyLayerTest, APressReachingAHiddenPopupGoesOnAndItStaysHidden) {
    ASSERT_NE(nullptr, open());
    SocietyUnitBtnsLayer* popup = screen->getBtnsLayer();
    ASSERT_NE(nullptr, popup);
    // The point lies inside the popup, where an open one would answer with its registered bits. A
    // hidden one answers 0 and so lays no claim to the press.
    EXPECT_EQ(0u, popup->rnOnNativeTouchEvent(cocos2d::CCPoint(30, 30), kHooked | cocos2d::kCCTouchEventPress,
                                              nullptr));
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(SocietyLayerTest, PopupButtonsActOnTheRowAndClose) {
    fillUsual();
    ASSERT_NE(nullptr, open());
    // The pointer is kept for the whole test because later taps reuse the same popup. Each action
    // closes it, so every step has to tap the row again.
    SocietyUnitBtnsLayer* popup = tap(rowOf("Cid"));
    popup->onDetail(nullptr);
    EXPECT_FALSE(popup->isVisible());
    std::vector<std::vector<unsigned char>> frames = takeFrames();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(StringFrame(SocietyLayer::kLookPacket, "Cid"), frames[0]);

    tap(rowOf("Cid"))->onRemove(nullptr);
    EXPECT_FALSE(popup->isVisible());
    frames = takeFrames();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(StringFrame(SocietyLayer::kDelFriendPacket, "Cid"), frames[0]);

    tap(rowOf("Cid"))->onSort(nullptr);
    EXPECT_FALSE(popup->isVisible());
    // Sorting closes the popup but sends no request.
    EXPECT_TRUE(takeFrames().empty());

    tap(rowOf("Cid"))->onTalk(nullptr);
    EXPECT_FALSE(popup->isVisible());
    // Talking opens the main layer's private chat window with the row's name as the partner.
    Tessarine::ChatPrivateLayer* chat = mainLayer->getChatPrivateLayer();
    ASSERT_NE(nullptr, chat);
    EXPECT_EQ("Cid", std::string(chat->getTargetName().c_str()));

    tap(rowOf("Cid"))->onVisit(nullptr);
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(SocietyLayerTest, RemovingNeedsAListedName) {
    fillUsual();
    ASSERT_NE(nullptr, open());
    // Zed is not in the list at all, and "ann" differs from "Ann" in case, so neither exact lookup
    // succeeds and nothing is sent.
    screen->onDelFriend("Zed");
    screen->onDelFriend("ann");
    EXPECT_TRUE(takeFrames().empty());
    // Eve has no row on the friends tab shown here, yet the request goes out: the name is looked
    // up in the subject's records and not among the rows.
    screen->onDelFriend("Eve");  // the black list is the subject's too
    std::vector<std::vector<unsigned char>> frames = takeFrames();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(StringFrame(SocietyLayer::kDelFriendPacket, "Eve"), frames[0]);
}

TEST_F(SocietyLayerTest, TurningThePageClosesThePopup) {
    fillUsual();
    ASSERT_NE(nullptr, open());
    tap(row(0));
    // Calls the list's page handler directly. The popup stands over one row of the page, so it may
    // not outlive a turn.
    screen->getList()->OnPageChanged(screen->getList(), 0);
    EXPECT_FALSE(popupOpen());
}

// ---- events ----

TEST_F(SocietyLayerTest, AddedAndRemovedEntriesRebuild) {
    fillUsual();
    ASSERT_NE(nullptr, open());
    SocietyUnitBtnsLayer* popup = tap(rowOf("Dan"));
    society->FlashSociety("Abe", Entry(true, true, 30), false);  // event 0
    // Abe is online at level 30 like Ann and Cid, so the name puts him first.
    EXPECT_EQ((std::vector<std::string>{"Abe", "Ann", "Cid", "Dan", "Bob"}), rowNames());
    // The popup let go of the row it stood on.
    EXPECT_FALSE(popup->isVisible());
    // The rebuild replaces the rows, so a popup still holding its old row would point at a removed
    // one. With no row set, its buttons must do nothing, as the call to onRemove checks.
    EXPECT_EQ(nullptr, popup->getRelativeUnit());
    popup->onRemove(nullptr);
    EXPECT_TRUE(takeFrames().empty());

    society->DelSociety("Cid");  // event 1
    EXPECT_EQ((std::vector<std::string>{"Abe", "Ann", "Dan", "Bob"}), rowNames());
}

TEST_F(SocietyLayerTest, ARefreshedEntryRefillsOnlyItsRow) {
    fillUsual();
    ASSERT_NE(nullptr, open());
    const std::vector<SocietyUnitLayer*> before = {row(0), row(1), row(2), row(3)};
    // At level 31 Cid would sort before Ann, who has 30. The rows still keep their places, because
    // a refresh fills the existing row again and does not sort the list.
    society->FlashSociety("Cid", Entry(true, true, 31, 2, 5), false);  // event 2, same list
    const std::vector<SocietyUnitLayer*> after = {row(0), row(1), row(2), row(3)};
    EXPECT_EQ(before, after);
    EXPECT_EQ("31", text(rowOf("Cid"), SocietyUnitLayer::kLevelTag));
    EXPECT_EQ("5", text(rowOf("Cid"), SocietyUnitLayer::kCountTag));
    // Ann's row was not named by the event and keeps its text.
    EXPECT_EQ("30", text(rowOf("Ann"), SocietyUnitLayer::kLevelTag));

    // A refresh of a name the list no longer has changes no row.
    society->entries["Dan"].level = 99;
    // Dan's level was changed to 99 without an event, as a trap: if an unknown name made the
    // screen refill every row, his would now read 99 instead of 20.
    society->event(society.get(), Tessarine::SE_Refreshed, "Zed");
    EXPECT_EQ("20", text(rowOf("Dan"), SocietyUnitLayer::kLevelTag));
}

struct HomeEventCase {
    const char* name;
    Tessarine::SocietyInteractiveClassify kind;
    Tessarine::HomeFuncEvent event;
    bool refilled;
};

// A row is refilled only when both conditions hold: the event is HFE_FedOther and the screen is in
// one of the two home modes. The last two cases break one condition each.
const HomeEventCase kHomeEventCases[] = {
    {"CleanedInCleaningMode", Tessarine::SocietyInteractive_CleanPetHouse, Tessarine::HFE_FedOther, true},
    {"CleanedInGoddessMode", Tessarine::SocietyInteractive_PlaceGoddess, Tessarine::HFE_FedOther, true},
    {"CleanedOnThePlainList", Tessarine::SocietyInteractive_None, Tessarine::HFE_FedOther, false},
    {"AnotherEvent", Tessarine::SocietyInteractive_CleanPetHouse, Tessarine::HFE_FeedCount, false},
};

class HomeEventTest : public SocietyLayerTest, public ::testing::WithParamInterface<HomeEventCase> {};

TEST_P(HomeEventTest, RefillsTheNamedRow) {
    const HomeEventCase& c = GetParam();
    fillUsual();
    ASSERT_NE(nullptr, open());
    // Has to come before the level is changed, since the rebuild on a change of mode would read
    // the new value and hide whether the home event did anything.
    screen->setInteractive(c.kind);
    society->entries["Ann"].level = 33;  // changed without an event of the list
    // The event names Ann. If the screen acts on it, her row reads the record again and shows 33;
    // otherwise the 30 drawn earlier stays.
    home->farmEvent(c.event, -1, 0, "Ann");
    EXPECT_EQ(c.refilled ? "33" : "30", text(rowOf("Ann"), SocietyUnitLayer::kLevelTag));
}

INSTANTIATE_TEST_SUITE_P(Events, HomeEventTest, ::testing::ValuesIn(kHomeEventCases),
                         [](const ::testing::TestParamInfo<HomeEventCase>& info) { return info.param.name; });

TEST_F(SocietyLayerTest, HidingClearsAndStopsListening) {
    fillUsual();
    ASSERT_NE(nullptr, open());
    // The home event below would be ignored on the plain list anyway, so the mode is set for the
    // silence to mean that the screen has stopped listening.
    screen->setInteractive(Tessarine::SocietyInteractive_CleanPetHouse);
    tap(row(0));
    screen->setVisible(false);
    EXPECT_FALSE(popupOpen());
    EXPECT_EQ(0u, screen->getList()->getUnitCounts());
    // Abe still enters the subject's records while the screen is hidden, although no row appears.
    society->FlashSociety("Abe", Entry(true, true, 30), false);
    home->farmEvent(Tessarine::HFE_FedOther, -1, 0, "Ann");
    EXPECT_EQ(0u, screen->getList()->getUnitCounts());

    // Shown again it reads the list afresh and listens again.
    screen->setVisible(true);
    // The four usual friends and Abe, who was added while the screen was hidden. Eve stays out,
    // being on the black list.
    EXPECT_EQ(5u, screen->getList()->getUnitCounts());
    society->DelSociety("Abe");
    // The removal reaches the list without another call to the screen, so showing it again has
    // renewed the subscription.
    EXPECT_EQ(4u, screen->getList()->getUnitCounts());
}

TEST_F(SocietyLayerTest, AGoneScreenHearsNoMore) {
    fillUsual();
    // Counted before the screen opens and compared as a difference, so other listeners on the same
    // events do not disturb the check.
    const size_t friends = society->event.size();
    const size_t farm = home->farmEvent.size();
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(friends + 1, society->event.size()) << "the open screen hears the friend list";
    EXPECT_EQ(farm + 1, home->farmEvent.size()) << "and the home";
    screen->removeFromParentAndCleanup(true);
    screen = nullptr;
    // The counts are read only after a frame has followed the removal.
    frame(0.0f);
    EXPECT_EQ(friends, society->event.size()) << "the gone screen left both events";
    EXPECT_EQ(farm, home->farmEvent.size());
    // There is no result to compare here. Both events just have to run through without calling
    // into the removed screen.
    society->FlashSociety("Abe", Entry(true, true, 30), false);
    home->farmEvent(Tessarine::HFE_FedOther, -1, 0, "Ann");
}

// ---- picture ----

class SocietyLayerRender : public SocietyLayerTest {
protected:
    bool offscreen() const override { return true; }

    void picture(const char* step) {
        ASSERT_TRUE(deliverPictures());
        // Twenty frames of a thirtieth of a second, about two thirds of a second, before the
        // picture is read.
        renderer.runFrames(20, 1.0f / 30);
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2);
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_TRUE(renderer.saveScreenshot("SocietyLayerRender", step));
    }
};

TEST_F(SocietyLayerRender, TheListWithTheRowPopup) {
    // The records show every sorting rule in one picture: two online friends share level 42, one
    // has 35, and Bob comes after them in spite of level 50 because he is offline.
    society->entries["云中鹤"] = Entry(true, true, 42, 1, 3);
    society->entries["林小月"] = Entry(true, true, 42, 3, 5);
    society->entries["铁手"] = Entry(true, true, 35, 2, 1);
    society->entries["Bob"] = Entry(true, false, 50, 3, 0);
    society->entries["风清扬"] = Entry(true, false, 28, 2, 2);
    // Without the friend flag this player belongs to the black list and does not appear in either
    // picture.
    society->entries["黑风"] = Entry(false, true, 40, 1, 0);
    ASSERT_NE(nullptr, open());
    mainLayer->pushUI(screen, 0, true);
    screen->setVisible(true);
    screen->setFriendName("逍遥子");
    // The second row is one of the two friends at level 42.
    tap(row(1));
    ASSERT_TRUE(popupOpen());
    ASSERT_NO_FATAL_FAILURE(picture("friends_with_popup"));

    // Hiding closes the popup and clears the rows, so the second picture shows the list read
    // afresh in cleaning mode, without the popup.
    screen->setVisible(false);
    screen->setInteractive(Tessarine::SocietyInteractive_CleanPetHouse);
    screen->setVisible(true);
    ASSERT_NO_FATAL_FAILURE(picture("home_cleaning"));
}

}  // namespace societylayer_test
