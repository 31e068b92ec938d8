/*
 * Layers dialog data over the base fixture for each test. SetUp swaps in the item and skill
 * tables, enlarges wallet 1 and writes gifts, taught skills and stats into kJi's record. Tests
 * then call open or openGifts, which share one dialog kept in details, and read it back through
 * static helpers that find nodes by tag. bagItem and setWay change the hero's own state for a
 * case. TearDown drops the dialog pointer and runs the base teardown before it releases the two
 * tables.
 */
#pragma once
// Shared by the famous person's details and gift dialog tests: the famous
// fixture with 纪晓岚 (acquainted, state 2, relation 150) given what the
// dialogs show: three taught entries (the book 63 teaching 茅屋秋风, and the
// assists 71 and 72 alone), five gifts (the jade 60 for 10, the lute 61 for
// 20 or 50 gold, a gold-only gift of 50 for 100 gold, the scroll 62 for 30,
// and a fifth), five positive stats and a description. Items and skills are
// tables of the test; the details dialog is built from the bundle on the
// main game layer.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FamousTestSupport.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/equip/EquipPanelTestSupport.h"
#include "ui/screens/hero/FamousAdvancedRelationLayer.h"
#include "ui/screens/hero/FamousInfoLayer.h"
#include "unit/QMGoods.h"
#include "unit/QMWallet.h"

namespace famous_detail_test_support {

using namespace famous_test_support;

// Items of the gifts and the taught book.
enum : unsigned int { kJade = 60, kLute = 61, kScroll = 62, kBook = 63 };
// Assist skills.
enum : unsigned int { kBookSkill = 70, kAssistA = 71, kAssistB = 72 };

// The id must have two digits: 60 gives 1A000060-0000-0000-0000-000000000060, while one or three
// digits would give the first and last groups a wrong length.
inline std::string ItemGuidText(unsigned int id) {
    return "1A0000" + std::to_string(id) + "-0000-0000-0000-0000000000" + std::to_string(id);
}
// The prefix differs from that of ItemGuidText, so an item and a skill with the same number still
// get different guids. The two-digit rule holds here too.
inline std::string SkillGuidText(unsigned int id) {
    return "5C0000" + std::to_string(id) + "-0000-0000-0000-0000000000" + std::to_string(id);
}

// The equipment panel's items and the gifts, stackable.
inline std::string GiftItemTable() {
    std::string text = equip_panel_test_support::EquipItemTable();
    // Drops the closing tag so that more rows can follow the equipment rows. This cuts by length
    // alone, so the text must end exactly in "</Table>", without a trailing newline.
    text.erase(text.size() - std::string("</Table>").size());
    const struct {
        unsigned int id;
        const char* name;
        const char* icon;
    } rows[] = {{kJade, "玉如意", "ui/image/icon/item/pendant.png"},
                {kLute, "古琴", "ui/image/icon/item/magic_bell.png"},
                {kScroll, "名人字画", "ui/image/icon/item/scroll.png"},
                {kBook, "兵书", "ui/image/icon/item/famous_letter.png"}};
    // Each row takes its guid from ItemGuidText, the text that itemGuid parses, so the guids
    // written into kJi's gifts match these rows.
    for (const auto& row : rows)
        text += "<item ID=\"" + std::to_string(row.id) + "\" Guid=\"" + ItemGuidText(row.id) + "\" Name=\"" +
                row.name + "\" Wallet=\"1\" Quality=\"2\" StackEnable=\"1\" MaxStackDurable=\"99\" IconPath=\"" + row.icon + "\"/>";
    return text + "</Table>";
}

// Builds a complete table of its own, unlike GiftItemTable, which extends one. Each description is
// the skill's name plus a fixed suffix, so a test can derive the text it expects from the name.
inline std::string AssistSkillTable() {
    std::string text = "<Table>";
    const struct {
        unsigned int id;
        const char* name;
        const char* icon;
    } rows[] = {{kBookSkill, "茅屋秋风", "ui/image/skill/icon_gust.png"},
                {kAssistA, "妙笔生花", "ui/image/skill/icon_blaze.png"},
                {kAssistB, "铁齿铜牙", "ui/image/skill/icon_guard.png"}};
    for (const auto& row : rows)
        text += "<item ID=\"" + std::to_string(row.id) + "\" Guid=\"" + SkillGuidText(row.id) + "\" Name=\"" +
                row.name + "\" Desc=\"" + row.name + "的描述\" IconPath=\"" + row.icon + "\"/>";
    return text + "</Table>";
}

class FamousDetailFixture : public FamousFixture {
protected:
    typedef Tessarine::FamousInfoLayer D;
    typedef Tessarine::CFamousAdvancedRelationLayer G;

    void SetUp() override {
        FamousFixture::SetUp();
        // A fatal assertion returns only from the function it stands in, so a failed base SetUp
        // would otherwise carry on here with objects that may not exist.
        if (HasFatalFailure()) return;
        giftItems.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            Tessarine::theAtt.m_ItemAttribute, GiftItemTable()));
        assistSkills.reset(new table_test_support::StoreTableSwap<Tessarine::SkillAttribute>(
            Tessarine::AttributeContent::TableOf<Tessarine::SkillAttribute>(), AssistSkillTable()));
        hero->wallets[Tessarine::Wallet_1]->ResizeSlot(20, Tessarine::WalletSynch_Silent);

        Tessarine::FamousAttribute& ji = edit(kJi);
        ji.Like = "书画、美玉";
        ji.sSdesc = "清代学者，主持编修四库全书，机智诙谐。";
        // assign replaces the whole list, so nothing from the base row remains. Entries 1 and 2
        // never get a goodguid, which makes them skills taught without a book.
        ji.SkillGoods.assign(3, Tessarine::FamousSkillGoods());
        ji.SkillGoods[0].goodguid = itemGuid(kBook);
        ji.SkillGoods[0].skillguid = skillGuid(kBookSkill);
        ji.SkillGoods[1].skillguid = skillGuid(kAssistA);
        ji.SkillGoods[2].skillguid = skillGuid(kAssistB);
        ji.ItemGuids.assign(5, Tessarine::FamousGiftItem());
        ji.ItemGuids[0] = gift(kJade, 10, 0);
        ji.ItemGuids[1] = gift(kLute, 20, 50);
        // Item 0 leaves the item guid at its default, so this entry can be paid with gold alone.
        ji.ItemGuids[2] = gift(0, 50, 100);
        ji.ItemGuids[3] = gift(kScroll, 30, 0);
        // The scroll appears twice, for 30 and for 5, so the item alone does not identify a gift
        // entry; its index does.
        ji.ItemGuids[4] = gift(kScroll, 5, 0);
        // Five stats above zero: life, both attacks, critical and intelligence.
        ji.BD.Pair(1)->x = 100;
        ji.BD.Pair(4)->x = 30;
        ji.BD.Pair(6)->x = 20;
        ji.BD.Pair(8)->x = 5;
        ji.BD.Pair(14)->x = 7;
        // A sixth stat that is not zero but negative: a list of positive stats must still have
        // five entries.
        ji.BD.Pair(5)->x = -3;
        // The profile entry is set to "0" here and again in TearDown, so a value stored by one
        // test does not reach the next.
        app->getProfile().AddAttribEx(G::GoldAskKey(kJi).c_str()) = "0";
    }
    void TearDown() override {
        // app can still be null when the base SetUp failed, and TearDown runs even then.
        if (app) app->getProfile().AddAttribEx(G::GoldAskKey(kJi).c_str()) = "0";
        details = nullptr;
        // The base teardown comes before the table resets, so objects it destroys can still refer
        // to the swapped records. The tables then go in reverse order of their creation.
        FamousFixture::TearDown();
        assistSkills.reset();
        giftItems.reset();
    }

    // The fixture's own records: changed in place for the test.
    static Tessarine::FamousAttribute& edit(unsigned int id) {
        // The id must belong to an existing record, because the pointer is dereferenced without a
        // check.
        return *const_cast<Tessarine::FamousAttribute*>(person(id));
    }
    static _GUID itemGuid(unsigned int id) { return _String2Guid(ItemGuidText(id).c_str()); }
    static _GUID skillGuid(unsigned int id) { return _String2Guid(SkillGuidText(id).c_str()); }
    static Tessarine::FamousGiftItem gift(unsigned int item, uint32_t relation, uint32_t gold) {
        Tessarine::FamousGiftItem made;
        // With item 0 the guid is left untouched; gift(0, 50, 100) is 50 relation for 100 gold and
        // no item.
        if (item) made.GuidItem = itemGuid(item);
        made.Relation = relation;
        made.Gold = gold;
        return made;
    }
    // The unit of a person, acquainted or not.
    Tessarine::QMFamousUnit* unit(unsigned int id) {
        // The acquainted unit wins; the list of persons not yet met is asked only when there is
        // none. The result can be null, which setWay checks.
        if (Tessarine::QMFamousUnit* known = famousOf().getUnitByID(id)) return known;
        return famousOf().GetNotFamousUnit(id);
    }
    void setWay(unsigned int id, uint32_t type, uint32_t by) {
        Tessarine::QMFamousUnit* made = unit(id);
        // On failure this leaves only the helper, and the calling test goes on unless it checks
        // for fatal failures itself.
        ASSERT_NE(nullptr, made) << id;
        made->m_nType = type;
        made->m_nID = by;
    }

    // The details dialog from the bundle, showing person id.
    D* open(unsigned int id = kJi) {
        // The dialog is built on the first call only. A later call with another id switches the
        // same dialog to that person, so state kept in the dialog can carry over within a test.
        if (!details) details = build<D>(D::kLayoutPath);
        if (!details) return nullptr;
        details->setFamousGuid(FamousGuid(id));
        details->setVisible(true);
        frame(0.0f);
        // Takes and drops the frames sent while opening, so a test sees only what its own actions
        // send.
        takeFrames();
        return details;
    }
    // The gift dialog opened by the details' gift button, settled.
    G* openGifts(unsigned int id = kJi) {
        // Returns null if the details dialog cannot be built. Otherwise the button's handler is
        // called directly, and 0.6 seconds pass before the gift layer is handed out.
        if (!open(id)) return nullptr;
        details->btnGiveGoods(nullptr);
        run(0.6f);
        takeFrames();
        return details->getGiftLayer();
    }

    void bagItem(unsigned int slot, unsigned int item, unsigned int count) {
        stl::shared_ptr<Tessarine::QMGoods> made = Tessarine::QMGoods::make(item);
        // A failed make stops here, before the stack is written. The slot should lie within the 20
        // that SetUp gives wallet 1.
        ASSERT_TRUE(made) << item;
        made->stack = static_cast<int32_t>(count);
        hero->wallets[Tessarine::Wallet_1]->SwapItem(slot, made, Tessarine::WalletSynch_Silent);
    }

    static std::string labelText(cocos2d::CCNode* node) {
        cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(node);
        return label && label->getString() ? label->getString() : "<none>";
    }
    static cocos2d::CCNode* part(cocos2d::CCNode* root, int tag) {
        return Tessarine::NodeUtil::getDeepChildByTag(root, tag);
    }
    static bool shown(cocos2d::CCNode* root, int tag) {
        cocos2d::CCNode* node = part(root, tag);
        // Reads the node's own flag only: a visible node under a hidden parent still counts as
        // shown.
        return node && node->isVisible();
    }
    static std::string textOf(cocos2d::CCNode* root, int tag) {
        // The search filters by class as well as tag, so another kind of node with the same tag is
        // passed over.
        return labelText(Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::CTTFLabel>(root, tag));
    }
    static std::string buttonText(cocos2d::CCNode* root, int tag) {
        Tessarine::CMenuTTFLabel* button =
            Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::CMenuTTFLabel>(root, tag);
        return button ? labelText(button->getLabel()) : "<none>";
    }
    static std::string iconText(cocos2d::CCNode* root, int tag) {
        Tessarine::IconValueCtl* icon = Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::IconValueCtl>(root, tag);
        return icon ? labelText(icon->valueLabel) : "<none>";
    }

    // These own the table swaps, which must outlive the dialog; TearDown resets them explicitly
    // for that reason.
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> giftItems;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::SkillAttribute>> assistSkills;
    // Not owned: the scene holds the dialog, and TearDown clears this pointer before the base
    // fixture destroys it.
    D* details = nullptr;
};

}  // namespace famous_detail_test_support
