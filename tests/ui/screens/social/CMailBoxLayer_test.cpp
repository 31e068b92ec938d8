// The mailbox built from the sample bundle on a main game layer: the list of
// the hero's mails (internal notices left out), the chosen mail's pane with
// its content request and attachments, the list and claim requests, and the
// reading of attachment texts.

#include "ui/screens/social/CMailBoxLayer.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cocos2d/CCTouch.h"
#include "net/NetPacket.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/RewardCells.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMTipinfo.h"

namespace mailboxlayer_test {

using Tessarine::CMailBoxLayer;
using Tessarine::MailUnitCtl;
namespace NodeUtil = Tessarine::NodeUtil;
using Attachments = std::vector<std::pair<_GUID, int>>;

// The sword and the potion are reached only through "i=" texts that spell out their GUID. Copper,
// gold and the pill are also reached through the keys "c", "g" and "d", once SetUp has entered
// their GUIDs in the configuration.
const char* const kSword = "1C000001-0000-0000-0000-000000000001";
const char* const kPotion = "1C000002-0000-0000-0000-000000000002";
const char* const kCopper = "1C0000C0-0000-0000-0000-0000000000C0";
const char* const kGold = "1C0000C1-0000-0000-0000-0000000000C1";
const char* const kPill = "1C0000D0-0000-0000-0000-0000000000D0";

// Writes the five items as table XML, which SetUp swaps in for the application's item table. Tests
// compare attachment cells with these names, so renaming an item here means changing the expected
// lists too.
std::string ItemTable() {
    const struct {
        int id;
        const char* guid;
        const char* name;
        const char* icon;
    } items[] = {
        {41, kSword, "青铜剑", "ui/image/icon/item/armour.png"},
        {42, kPotion, "金疮药", "ui/image/icon/value_pill.png"},
        {43, kCopper, "铜钱", "ui/image/icon/value_copper.png"},
        {44, kGold, "元宝", "ui/image/icon/value_gold.png"},
        {45, kPill, "培元丹", "ui/image/icon/value_potential.png"},
    };
    std::string text = "<Table>";
    for (const auto& item : items)
        text += "<item ID=\"" + std::to_string(item.id) + "\" Guid=\"" + item.guid + "\" Name=\"" +
                item.name + "\" Quality=\"2\" IconPath=\"" + item.icon + "\"/>";
    return text + "</Table>";
}

// Expected values go through the same GUID parser as the item texts, so the cases compare parsed
// GUIDs and the spelling of the hex digits does not matter.
_GUID Guid(const char* text) {
    return _String2Guid(text);
}

class MailBoxTest : public main_layer_test_support::OwnMainLayerFixture<> {
protected:
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        // The swap object holds the replacement table for as long as it lives, so it is a member
        // and not a local of SetUp.
        items.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            Tessarine::theAtt.m_ItemAttribute, ItemTable()));
        // These three entries give the currency keys their items: Value0 answers "c", Value1
        // answers "g" and Value16 answers "d". Without them a text such as "c=100&d=7" could not
        // come out as 100 copper and 7 pills.
        app->getConfig().AddAttribEx("ValueItem/Value0") = kCopper;
        app->getConfig().AddAttribEx("ValueItem/Value1") = kGold;
        app->getConfig().AddAttribEx("ValueItem/Value16") = kPill;
        // A fatal assertion inside a helper leaves only that helper. The wrapper makes SetUp stop
        // as well, so the box is not built on a main layer that failed to open.
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        // Built last, because the layout needs mainLayer as its parent and the frame capture has
        // to run before the box can send anything.
        box = build(CMailBoxLayer::kLayoutPath);
        ASSERT_NE(nullptr, box);
        ASSERT_NE(nullptr, box->getMailGrid());
    }
    void TearDown() override {
        // box is still null when SetUp stopped early, hence the check. The box goes before the
        // base fixture is torn down, and the item table is put back only after both.
        if (box) box->removeFromParentAndCleanup(true);
        box = nullptr;
        OwnMainLayerFixture::TearDown();
        items.reset();
    }

    // Takes any layout path: SetUp passes the bundled one, the last list test an edited copy. The
    // caller has to check the result for null and remove the layer; TearDown only looks after box.
    CMailBoxLayer* build(const std::string& path) {
        return Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CMailBoxLayer>(path.c_str(),
                                                                                              mainLayer);
    }

    // A notice in the hero's list, as the list reply or the full notice leaves it.
    void addNotice(long long id, const char* kind, const char* title, const char* text = "正文",
                   const char* param = "") {
        // The defaults describe a mail that is already read and has no attachments. An empty text
        // makes the box ask for the content once the mail is chosen, and a param such as "g=5"
        // gives it an attachment.
        stl::shared_ptr<Tessarine::QMTipinfoEntry> entry = stl::shared_ptr<Tessarine::QMTipinfoEntry>::make();
        entry->id = id;
        entry->kind = kind;
        entry->title = title;
        entry->text = text;
        entry->param = param;
        // Only the hero's list changes here; the box is not told. A test has to call
        // updateLists(), or reopen a box that already has rows, before the mail shows up.
        hero->notices->AddTipinfo(entry);
    }

    // The frames sent since the last call that are exactly this packet.
    int sent(Tessarine::NetPacket& packet) {
        // Frames are compared byte for byte, so a packet with the right number but another value
        // does not count.
        const std::vector<unsigned char> expected = test_support::PacketFrame(packet);
        int count = 0;
        // takeFrames() empties the capture, and frames that do not match are dropped with the
        // rest. Asking for two different packets after one step would therefore find the second
        // one missing.
        for (const auto& frame : takeFrames())
            if (frame == expected) ++count;
        return count;
    }
    // The value 1 belongs to the expected bytes; a list request carrying anything else would be
    // counted as zero.
    static Tessarine::NetPacket_Int ListRequest() {
        Tessarine::NetPacket_Int packet(CMailBoxLayer::kPacketMailList);
        packet.n1 = 1;
        return packet;
    }
    // Serves the content request and the claim, which differ in packet number but both carry a
    // mail id as their value.
    static Tessarine::NetPacket_Int64 Int64Packet(unsigned short id, long long value) {
        Tessarine::NetPacket_Int64 packet(id);
        packet.n1 = value;
        return packet;
    }

    // The index is a position in the list, not a mail id. Mails are sorted by id, so with mails 41
    // and 42 listed, row(1) is mail 42.
    MailUnitCtl* row(unsigned int index) const {
        return dynamic_cast<MailUnitCtl*>(box->getMailGrid()->getUnit(index));
    }
    std::vector<long long> rowIds() const {
        std::vector<long long> ids;
        for (cocos2d::CCNode* node : box->getMailGrid()->getUnits()) {
            MailUnitCtl* cell = dynamic_cast<MailUnitCtl*>(node);
            // A unit that is not a mail row is reported as -1, an id no test uses, so the
            // comparison fails with a readable list instead of crashing.
            ids.push_back(cell ? cell->getMailId() : -1);
        }
        return ids;
    }
    // Which rows show the highlight.
    std::vector<bool> highlighted() const {
        // Gives one entry for each row, so comparing the whole vector also proves that no second
        // row has kept its highlight.
        std::vector<bool> marks;
        for (cocos2d::CCNode* node : box->getMailGrid()->getUnits())
            marks.push_back(shown(node, MailUnitCtl::kChooseFrameTag));
        return marks;
    }
    // The grid in the content of the attachment scroll layer.
    Tessarine::CommonGrid* attachmentGrid() const {
        // The search starts at the scroll layer's container and not at the box. A grid that exists
        // but was not placed in the scrolled content comes back as null.
        Tessarine::CommonScrollLayer* scroll = dynamic_cast<Tessarine::CommonScrollLayer*>(
            NodeUtil::getDeepChildByTag(box, CMailBoxLayer::kAttachmentScrollTag));
        cocos2d::CCNode* content = scroll ? scroll->getContainer() : nullptr;
        return content ? dynamic_cast<Tessarine::CommonGrid*>(
                             NodeUtil::getDeepChildByTag(content, CMailBoxLayer::kAttachmentGridTag))
                       : nullptr;
    }
    // The names the attachment cells show, in order.
    std::vector<std::string> attachmentNames() const {
        std::vector<std::string> names;
        Tessarine::CommonGrid* grid = attachmentGrid();
        // A missing grid and an empty one both give an empty list. Tests that depend on the grid
        // assert it separately or expect names.
        if (!grid) return names;
        for (cocos2d::CCNode* node : grid->getUnits())
            names.push_back(text(node, Tessarine::ShootSunSingleItemCtl::kNameTag));
        return names;
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> items;
    CMailBoxLayer* box = nullptr;
};

// ---- the attachment text ----

TEST_F(MailBoxTest, AttachmentTextsGiveTheirItemsAndAmounts) {
    const _GUID sword = Guid(kSword), copper = Guid(kCopper), gold = Guid(kGold), pill = Guid(kPill);
    const std::string swordText = kSword;
    // Expected attachments stand in text order. In the first case the greeting before "i" is
    // skipped, since only the character next to the first "=" is the key; "*3" gives three swords,
    // and "&" starts the next entry, 50 gold. In "gold=5" that character is "d", so five pills
    // result, whereas a later "gold" is taken whole, matches no key and is passed over.
    const struct {
        std::string text;
        Attachments expected;
    } cases[] = {
        {"恭喜你获得奖励：i=" + swordText + "*3&g=50", {{sword, 3}, {gold, 50}}},
        {"I=" + swordText + "*2", {{sword, 2}}},
        {"i=" + swordText, {{sword, 1}}},
        {"i=1c000001-0000-0000-0000-000000000001*4", {{sword, 4}}},
        // A count that is not positive or no plain number gives one item.
        {"i=" + swordText + "*0", {{sword, 1}}},
        {"i=" + swordText + "*-2", {{sword, 1}}},
        {"i=" + swordText + "*", {{sword, 1}}},
        {"i=" + swordText + "*12abc", {{sword, 1}}},
        {"i=" + swordText + "*+5", {{sword, 1}}},
        {"i=" + swordText + "*99999999999", {{sword, 1}}},
        {"i=" + swordText + "*2147483647", {{sword, INT_MAX}}},
        // "*" first leaves no GUID; a GUID text that does not parse gives nothing.
        {"i=*3", {}},
        {"i=" + swordText.substr(1) + "*3", {}},
        {"i= " + swordText, {}},
        {"i=" + swordText + "x", {}},
        {"i=00000000-0000-0000-0000-000000000000*2", {}},
        // Currencies need a positive plain amount.
        {"c=100&d=7", {{copper, 100}, {pill, 7}}},
        {"G=2147483647", {{gold, INT_MAX}}},
        {"g=0", {}},
        {"g=-5", {}},
        {"g=2147483648", {}},
        {"g=12abc", {}},
        {"g=+5", {}},
        {"g=", {}},
        // The key is the one character before the first "="; later keys are whole.
        {"gold=5", {{pill, 5}}},
        {"g=1&gold=5&x=3&c=2", {{gold, 1}, {copper, 2}}},
        {"g=1&c", {{gold, 1}}},
        // No "=", or "=" first: no attachments.
        {"", {}},
        {"没有附件", {}},
        {"=g=5", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts with an empty list, so the comparison does not depend on what the call
        // does with entries already there.
        Attachments out;
        // The return value is tied to the result: true exactly when the case expects at least one
        // attachment, so an unreadable text and an empty one both give false.
        EXPECT_EQ(!c.expected.empty(), CMailBoxLayer::serializeTipParam(c.text.c_str(), out));
        EXPECT_EQ(c.expected, out);
    }
}

TEST_F(MailBoxTest, AnAttachmentTextMakesAtMostTheBoundOfAttachments) {
    std::string text = "附件：";
    // The number of entries has to stay above kMaxAttachments, or nothing is cut off and the bound
    // goes untested.
    for (int i = 0; i < 1000; ++i) text += "g=1&";
    Attachments out;
    // Reaching the bound is not a failure: the call still returns true and keeps what it has read.
    EXPECT_TRUE(CMailBoxLayer::serializeTipParam(text.c_str(), out));
    EXPECT_EQ(CMailBoxLayer::kMaxAttachments, out.size());

    // The view shows them all in the grid it scrolls.
    addNotice(5, "SystemAward", "大礼包", "正文", text.c_str());
    box->setVisible(true);
    // Building the list also chooses its only mail, and that draws the attachments into the grid
    // checked below.
    box->updateLists();
    ASSERT_NE(nullptr, attachmentGrid());
    EXPECT_EQ(CMailBoxLayer::kMaxAttachments, attachmentGrid()->getUnitCount());
}

// ---- opening and the list ----

TEST_F(MailBoxTest, OpeningWithAnEmptyListAsksTheServerEveryTime) {
    Tessarine::NetPacket_Int request = ListRequest();
    // The second round shows that a request without an answer does not keep the next opening from
    // asking. Hiding the box at the end of each round is what makes the next setVisible(true) a
    // new opening.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        box->setVisible(true);
        EXPECT_EQ(1, sent(request));
        EXPECT_FALSE(shown(box, CMailBoxLayer::kDescPaneTag));
        box->setVisible(false);
    }
    // Mails in the notice list do not count until the list is built.
    addNotice(7, "SystemAward", "系统奖励");
    box->setVisible(true);
    EXPECT_EQ(1, sent(request));
    // Opening chose the request because the grid had no rows, although mail 7 was already in the
    // hero's list; it did not build the row itself.
    EXPECT_EQ(0u, box->getMailGrid()->getUnitCount());
}

TEST_F(MailBoxTest, OpeningWithRowsOnlyRebuildsFromTheNotices) {
    addNotice(7, "SystemAward", "系统奖励");
    box->setVisible(true);
    box->updateLists();  // the list reply
    // Throws away the request of the first opening, so the count below covers only the reopening.
    takeFrames();
    box->setVisible(false);
    addNotice(9, "RedeemCode", "兑换码礼包");
    box->setVisible(true);
    Tessarine::NetPacket_Int request = ListRequest();
    EXPECT_EQ(0, sent(request));
    // Mail 9 was added while the box was hidden and no updateLists() followed, so its row can only
    // come from the reopening.
    EXPECT_EQ((std::vector<long long>{7, 9}), rowIds());
    EXPECT_TRUE(shown(box, CMailBoxLayer::kDescPaneTag)) << "the kept selection is drawn again";
    EXPECT_EQ(7, box->getSelectedMailId());
}

TEST_F(MailBoxTest, TheListHoldsMailsInIdOrderWithoutInternalNotices) {
    // Ids are added out of order, and the two kinds beginning with "_" have the lowest ids. An
    // internal notice that slipped through would therefore stand first and be chosen. An empty
    // kind still counts as a mail.
    addNotice(30, "SystemAward", "竞技场奖励", "正文", "g=5");
    addNotice(4, "_ForgeEquip", "强化提醒");
    addNotice(12, "RedeemCode", "兑换码礼包");
    addNotice(2, "_PlantRipe", "果实成熟");
    addNotice(20, "", "无类别邮件");
    box->setVisible(true);
    box->updateLists();
    EXPECT_EQ((std::vector<long long>{12, 20, 30}), rowIds());
    const char* titles[] = {"兑换码礼包", "无类别邮件", "竞技场奖励"};
    // Only mail 30 was given an attachment text, and it is sorted to the last row.
    const bool marks[] = {false, false, true};
    for (unsigned int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(nullptr, row(i));
        // A row's tag is its position, counted from 0 and independent of the mail id.
        EXPECT_EQ(static_cast<int>(i), row(i)->getTag());
        EXPECT_EQ(titles[i], text(row(i), MailUnitCtl::kTitleTag));
        EXPECT_EQ(marks[i], shown(row(i), MailUnitCtl::kAttachmentMarkTag));
    }
    // The first mail is chosen and drawn.
    EXPECT_EQ(12, box->getSelectedMailId());
    EXPECT_EQ((std::vector<bool>{true, false, false}), highlighted());
    EXPECT_EQ("兑换码礼包", text(box, CMailBoxLayer::kTitleTag));

    // Rows are reused and the surplus goes.
    MailUnitCtl* first = row(0);
    hero->notices->DelTipinfo(20);
    hero->notices->DelTipinfo(30);
    box->updateLists();
    EXPECT_EQ((std::vector<long long>{12}), rowIds());
    EXPECT_EQ(first, row(0));
    // The scroll layer takes the grid's size.
    Tessarine::CommonScrollLayer* scroll = dynamic_cast<Tessarine::CommonScrollLayer*>(
        NodeUtil::getDeepChildByTag(box, CMailBoxLayer::kMailScrollTag));
    ASSERT_NE(nullptr, scroll);
    EXPECT_EQ(box->getMailGrid()->getContentSize().height, scroll->getContentSize().height);
}

TEST_F(MailBoxTest, ChoosingARowDrawsItsMail) {
    addNotice(1, "SystemAward", "第一封", "第一封的正文");
    addNotice(2, "SystemAward", "第二封", "第二封的正文");
    box->setVisible(true);
    box->updateLists();
    // A click on the row reaches the screen.
    row(1)->rnOnNativeTouchEvent(cocos2d::CCPoint(0, 0),
                                 static_cast<unsigned int>(cocos2d::kCCTouchEventClick), nullptr);
    // The click entered through the row's own touch event, so the link from row to box is covered
    // too. Other tests call onMailListUnitClicked directly and skip it.
    EXPECT_EQ(2, box->getSelectedMailId());
    EXPECT_EQ((std::vector<bool>{false, true}), highlighted());
    EXPECT_EQ("第二封", text(box, CMailBoxLayer::kTitleTag));
    EXPECT_EQ("第二封的正文", text(box, CMailBoxLayer::kTextTag));
    // A node that is no row changes nothing.
    box->onMailListUnitClicked(box);
    EXPECT_EQ(2, box->getSelectedMailId());

    // The chosen mail stays chosen while it is listed.
    addNotice(3, "SystemAward", "第三封");
    box->updateLists();
    EXPECT_EQ(2, box->getSelectedMailId());
}

TEST_F(MailBoxTest, RemovingTheChosenMailChoosesTheFirst) {
    addNotice(1, "SystemAward", "第一封");
    addNotice(2, "SystemAward", "第二封");
    addNotice(3, "SystemAward", "第三封");
    box->setVisible(true);
    box->updateLists();
    // The last of three rows is chosen on purpose: after its removal, falling back to the first
    // mail gives 1, while moving to the neighbour would give 2.
    box->onMailListUnitClicked(row(2));
    ASSERT_EQ(3, box->getSelectedMailId());
    hero->notices->DelTipinfo(3);
    box->updateLists();  // the notice handler's call
    EXPECT_EQ(1, box->getSelectedMailId());
    EXPECT_EQ((std::vector<bool>{true, false}), highlighted());
    EXPECT_EQ("第一封", text(box, CMailBoxLayer::kTitleTag));

    // With no mail left the pane goes.
    hero->notices->DelTipinfo(1);
    hero->notices->DelTipinfo(2);
    box->updateLists();
    // Id 0 stands for no chosen mail, so test mails need other ids.
    EXPECT_EQ(0, box->getSelectedMailId());
    EXPECT_EQ(0u, box->getMailGrid()->getUnitCount());
    EXPECT_FALSE(shown(box, CMailBoxLayer::kDescPaneTag));
}

// ---- the chosen mail ----

TEST_F(MailBoxTest, AMailWithoutTextAsksForItsContentOncePerShowing) {
    // The empty text is what makes the box ask for the content.
    addNotice(77, "SystemAward", "未读邮件", "");
    box->setVisible(true);
    box->updateLists();
    Tessarine::NetPacket_Int64 request = Int64Packet(CMailBoxLayer::kPacketMailContent, 77);
    // This also drops the list request sent on opening, which leaves the capture empty for the
    // next count.
    EXPECT_EQ(1, sent(request));
    // An answer that still has no text redraws the pane without asking again.
    box->updateMailDescLayer();
    EXPECT_EQ(0, sent(request));
    // Shown again, the box asks again.
    box->setVisible(false);
    // The box already has a row, so opening rebuilds the list and the updateLists() below rebuilds
    // it again. Both fall within one showing, and together they may send only one request.
    box->setVisible(true);
    box->updateLists();
    EXPECT_EQ(1, sent(request));

    // The full notice arrives: the change redraws the pane without asking.
    stl::shared_ptr<Tessarine::QMTipinfoEntry> full = stl::shared_ptr<Tessarine::QMTipinfoEntry>::make();
    // The id is what ties this entry to the listed mail; text and param are the parts the pane has
    // to pick up.
    full->id = 77;
    full->text = "恭喜你获得了奖励";
    full->param = (std::string("i=") + kSword + "*2").c_str();
    ASSERT_TRUE(hero->notices->ChangeTipinfoData(full));
    box->updateMailDescLayer();
    EXPECT_EQ(0, sent(request));
    EXPECT_EQ("恭喜你获得了奖励", text(box, CMailBoxLayer::kTextTag));
    EXPECT_EQ((std::vector<std::string>{"青铜剑"}), attachmentNames());
}

TEST_F(MailBoxTest, AttachmentsFillTheirGridAndSwitchTheCaptions) {
    const std::string sword = kSword, potion = kPotion;
    addNotice(1, "SystemAward", "有附件", "正文", ("i=" + sword + "*3&g=50&i=" + potion).c_str());
    addNotice(2, "SystemAward", "无附件", "正文");
    // This param is not empty but yields nothing: a zero amount and an item without a GUID. The
    // captions thus have to follow the attachments read, not the mere presence of a text.
    addNotice(3, "SystemAward", "附件不可读", "正文", "g=0&i=*3");
    std::string many;
    // Nine entries of the same item with the amounts 100 to 108, so a cell can be told apart by
    // its amount. The "&" after the last entry adds no tenth cell.
    for (int i = 0; i < 9; ++i) many += "c=" + std::to_string(100 + i) + "&";
    addNotice(4, "SystemAward", "很多附件", "正文", many.c_str());
    box->setVisible(true);
    box->updateLists();

    Tessarine::CommonScrollLayer* scroll = dynamic_cast<Tessarine::CommonScrollLayer*>(
        NodeUtil::getDeepChildByTag(box, CMailBoxLayer::kAttachmentScrollTag));
    ASSERT_NE(nullptr, scroll);
    Tessarine::CommonGrid* grid = attachmentGrid();
    ASSERT_NE(nullptr, grid);
    const float viewWidth = box->getAttachmentViewSize().width;
    // With a view of zero width the comparisons of content and view width below would prove
    // nothing.
    ASSERT_GT(viewWidth, 0.0f);

    EXPECT_TRUE(shown(box, CMailBoxLayer::kWithAttachmentsTag));
    EXPECT_FALSE(shown(box, CMailBoxLayer::kNoAttachmentsTag));
    EXPECT_TRUE(scroll->isVisible());
    // The cells keep the order of the text, with the currency between the two items. The potion
    // has no "*" and so counts as one.
    EXPECT_EQ((std::vector<std::string>{"青铜剑", "元宝", "金疮药"}), attachmentNames());
    for (unsigned int i = 0; i < grid->getUnitCount(); ++i) {
        Tessarine::ShootSunSingleItemCtl* cell =
            dynamic_cast<Tessarine::ShootSunSingleItemCtl*>(grid->getUnit(i));
        ASSERT_NE(nullptr, cell);
        EXPECT_EQ(static_cast<int>(i), cell->getTag());
        Tessarine::ItemIconCtl* icon = dynamic_cast<Tessarine::ItemIconCtl*>(
            NodeUtil::getDeepChildByTag(cell, Tessarine::ShootSunSingleItemCtl::kIconTag));
        ASSERT_NE(nullptr, icon);
        EXPECT_EQ(box, icon->getDescLayerParent());
    }
    // Three cells fit: the content is as wide as the view.
    EXPECT_EQ(viewWidth, scroll->getContentSize().width);
    EXPECT_EQ(grid->getContentSize().height, scroll->getContentSize().height);

    for (long long id : {2LL, 3LL}) {
        SCOPED_TRACE(id);
        // Rows are sorted by id and ids start at 1 here, so mail 2 is row 1 and mail 3 is row 2.
        box->onMailListUnitClicked(row(static_cast<unsigned int>(id - 1)));
        EXPECT_FALSE(shown(box, CMailBoxLayer::kWithAttachmentsTag));
        EXPECT_TRUE(shown(box, CMailBoxLayer::kNoAttachmentsTag));
        EXPECT_FALSE(scroll->isVisible());
    }

    // Nine cells do not fit: the content is the grid, wider than the view.
    box->onMailListUnitClicked(row(3));
    EXPECT_TRUE(scroll->isVisible());
    // The pointer fetched for the first mail is still used: choosing another mail refills the same
    // grid instead of making a new one.
    EXPECT_EQ(9u, grid->getUnitCount());
    EXPECT_GT(grid->getContentSize().width, viewWidth);
    EXPECT_EQ(grid->getContentSize().width, scroll->getContentSize().width);
    cocos2d::CCNode* lastIcon =
        NodeUtil::getDeepChildByTag(grid->getUnit(8), Tessarine::ShootSunSingleItemCtl::kIconTag);
    ASSERT_NE(nullptr, lastIcon);
    EXPECT_EQ("108", text(lastIcon, 1)) << "the amount on the icon";
}

TEST_F(MailBoxTest, ClaimingSendsTheChosenMailsId) {
    box->setVisible(true);
    // Drops the list request of the opening, so the empty capture below speaks for the claim
    // alone.
    takeFrames();
    // Nothing chosen: nothing to claim.
    box->tabAwardCallback(nullptr);
    EXPECT_TRUE(takeFrames().empty());

    addNotice(41, "SystemAward", "奖励");
    addNotice(42, "SystemAward", "奖励");
    box->updateLists();
    box->onMailListUnitClicked(row(1));
    // Whatever the list and the choice have sent is dropped before the button is used.
    takeFrames();
    // The handler is fetched by the button's name, which covers that binding as well. It is
    // asserted first because calling through a null member pointer is undefined.
    ASSERT_NE(nullptr, box->getMenuSelectorFunc("btnAward"));
    (box->*box->getMenuSelectorFunc("btnAward"))(nullptr);
    // The value is the id of the mail in the second row, not its position 1. The packet number is
    // written out here and has to change along with the one the screen sends.
    Tessarine::NetPacket_Int64 claim = Int64Packet(136, 42);
    EXPECT_EQ(1, sent(claim));
}

TEST_F(MailBoxTest, WithoutTheListTheScreenShowsAndAsksNothing) {
    // Renaming the tag in a copy of the layout makes the lookup of the mail grid fail while the
    // rest of the dialog stays as it is.
    const std::string path =
        editedLayout(std::string(TESSARINE_BUNDLE_DIR) + "/" + CMailBoxLayer::kLayoutPath,
                     {{"t=\"32003\"", "t=\"32099\""}}, "mailbox_no_grid.xml");
    CMailBoxLayer* bare = build(path);
    ASSERT_NE(nullptr, bare);
    EXPECT_TRUE(main_layer_test_support::mainLogged(
        "CMailBoxLayer::initAfterCreate faild : cannot find node by tag[32003]"));
    // The missing grid is logged but does not stop creation, so the later calls have to cope with
    // a null grid.
    EXPECT_EQ(nullptr, bare->getMailGrid());
    // A mail without text would normally cause a content request, so the empty capture below rules
    // out both that request and the one for the list.
    addNotice(1, "SystemAward", "奖励", "");
    bare->setVisible(true);
    bare->updateLists();
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ(0, bare->getSelectedMailId());
    // bare is a second box beside the fixture's own, and TearDown does not know it.
    bare->removeFromParentAndCleanup(true);
}

// ---- picture ----

class MailBoxRender : public MailBoxTest {
protected:
    // Set in a subclass so that only the picture test runs with it; the tests above keep the base
    // fixture's setting.
    bool offscreen() const override { return true; }
};

TEST_F(MailBoxRender, TwoMailsOneWithAttachments) {
    const std::string sword = kSword, potion = kPotion;
    addNotice(1, "SystemAward", "竞技场排名奖励", "恭喜你在本周竞技场中获得第3名，奖励如下，请及时领取。",
              ("i=" + sword + "*1&i=" + potion + "*5&g=50&c=2000").c_str());
    addNotice(2, "RedeemCode", "系统公告", "服务器将于今晚维护。");
    // Unlike the other tests, this one puts the box on the UI stack before it is shown and drawn.
    mainLayer->pushUI(box, 0, true);
    box->setVisible(true);
    box->updateLists();
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(10, 1.0f / 30);
    // Delivered a second time so that pictures asked for while the first ten frames ran are also
    // there before the final two frames are drawn and read.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    // The pixels have to be read before the screenshot is saved, here and again for the second
    // picture.
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("MailBoxRender", "two_mails"));
    // What the first picture is for: both mails listed, the first open with
    // its text and its four attachments.
    ASSERT_NE(nullptr, row(0));
    ASSERT_NE(nullptr, row(1));
    EXPECT_EQ("竞技场排名奖励", text(row(0), MailUnitCtl::kTitleTag));
    EXPECT_EQ("系统公告", text(row(1), MailUnitCtl::kTitleTag));
    EXPECT_TRUE(shown(row(0), MailUnitCtl::kAttachmentMarkTag));
    EXPECT_FALSE(shown(row(1), MailUnitCtl::kAttachmentMarkTag));
    EXPECT_EQ("竞技场排名奖励", text(box, CMailBoxLayer::kTitleTag));
    EXPECT_EQ("恭喜你在本周竞技场中获得第3名，奖励如下，请及时领取。", text(box, CMailBoxLayer::kTextTag));
    EXPECT_TRUE(shown(box, CMailBoxLayer::kWithAttachmentsTag));
    const std::vector<std::string> names = attachmentNames();
    // Two items and two currencies make four cells. The count is asserted first because
    // names.end() - 1 below needs a list that is not empty.
    ASSERT_EQ(4u, names.size());
    EXPECT_EQ((std::vector<std::string>{"青铜剑", "金疮药", "元宝"}), std::vector<std::string>(names.begin(), names.end() - 1));

    box->onMailListUnitClicked(row(1));
    // The pane has changed with the choice, so new frames are drawn before the pixels are read
    // again; otherwise the second picture would still show the first mail.
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("MailBoxRender", "no_attachments"));
    // The second: the notice without attachments.
    EXPECT_EQ("系统公告", text(box, CMailBoxLayer::kTitleTag));
    EXPECT_EQ("服务器将于今晚维护。", text(box, CMailBoxLayer::kTextTag));
    EXPECT_FALSE(shown(box, CMailBoxLayer::kWithAttachmentsTag));
    EXPECT_TRUE(shown(box, CMailBoxLayer::kNoAttachmentsTag));
}

}  // namespace mailboxlayer_test
