/*
 * Shows the outcome of a fight from one battle award packet. Each setResult call starts from a
 * neutral state in setCommon, which rebuilds the role rows and hides the amounts, then goes to
 * lose or win; the order matters because both fill the rows made there. A loss picks a hint suited
 * to the hero's level and puts it on a button that can open the matching dialog, while a win fills
 * the money, the second amount and a fixed set of reusable item cells. Roles are held weakly and
 * locked when needed, so the dialog doesn't keep a hero alive.
 */
#include "ui/screens/main/FightResultLayer.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/RandomSource.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCSprite.h"
#include "net/packets/BattlePackets.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMEquipableUnit.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace fightresultlayer_detail {

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

// The translated prefix is passed as an argument, not as the format, so a percent sign in a
// translation is harmless. With an unchanged prefix, "Lv" and 12 give "Lv12".
kdx_singlebyte::XString Number(const char* prefix, int value) {
    kdx_singlebyte::XString text;
    text.Format("%s%d", __language_translate_utf8(prefix), value);
    return text;
}

void SetLabel(cocos2d::CCNode* node, const kdx_singlebyte::XString& text) {
    // The cast gives null for a missing node as well as for one that is no label, so both are
    // ignored.
    if (cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(node)) label->setString(text.c_str());
}

}  // namespace fightresultlayer_detail

// ---- the hint ----

const FightFailedPrompt::Hint FightFailedPrompt::kHints[12] = {
    {"强 化", 2}, {"宝 石", 19}, {"菜 肴", 20},  {"鬼 器", 28}, {"阵 型", 4},  {"天 魂", 10},
    {"地 魂", 40}, {"命 魂", 30}, {"收天灯", 45}, {"技 能", 30}, {"招 募", 4}, {"鬼 品", 14},
};
const char* const FightFailedPrompt::kFallback = "强 化";

// The table is not sorted by level, so every entry is tested. Level 4 gives three hints (those at
// 2, 4 and 4), level 1 none. The pointers refer to the static table and must not be freed.
std::vector<const char*> FightFailedPrompt::Candidates(int level) {
    std::vector<const char*> texts;
    for (const Hint& hint : kHints)
        if (hint.minLevel <= level) texts.push_back(hint.text);
    return texts;
}

FightFailedPrompt* FightFailedPrompt::create(const char* text) {
    FightFailedPrompt* prompt = new FightFailedPrompt();
    prompt->autorelease();
    // A given text is used as it stands, without the level test.
    if (text && *text) {
        prompt->m_strText = text;
        return prompt;
    }
    const stl::shared_ptr<QMHeroUnit> hero = fightresultlayer_detail::LeadHero();
    // Without a hero or its attributes the level is 0, which no hint accepts, so the fallback is
    // used.
    const int level = hero && hero->attribute ? hero->attribute->Level : 0;
    const std::vector<const char*> texts = Candidates(level);
    // The empty case must be taken first, since the remainder by a size of 0 is undefined. The
    // cast makes the remainder unsigned, keeping the index between 0 and size - 1.
    prompt->m_strText = texts.empty()
                            ? kFallback
                            : texts[static_cast<size_t>(KDX::RandomSource::Next()) % texts.size()];
    return prompt;
}

// The hint's text is also its key, so an edit to one of these texts in kHints must be repeated
// here. Hints not listed are advice only and open nothing.
void FightFailedPrompt::DoPrompt() {
    CMainGameLayer* layer = fightresultlayer_detail::MainLayer();
    if (!layer) return;
    if (m_strText == "强 化")
        layer->openEquipForgeDialg(0);
    else if (m_strText == "宝 石")
        layer->openEquipGemDialg(0);
    else if (m_strText == "鬼 器")
        layer->openMagicEquipDialg();
    else if (m_strText == "技 能")
        layer->openSkillDialog(-1, -1);
}

// ---- a role's row ----

cocos2d::CCNode* FightResultLayer::RoleState::part(int offset) const {
    // Rows are 10 tags apart and parts are small offsets from the row's base: the level label of
    // the third row has the tag kFirstRowTag + 20 + 2. An offset of 10 or more would run into the
    // next row.
    return NodeUtil::getDeepChildByTag(m_pDialog, m_nBase + offset);
}

void FightResultLayer::RoleState::setVisible(bool visible) {
    // The row's root is looked up among the dialog's direct children only, while its parts are
    // searched for at any depth.
    if (cocos2d::CCNode* root = m_pDialog->getChildByTag(m_nBase)) root->setVisible(visible);
}

void FightResultLayer::RoleState::setLevelUpVisible(bool visible) {
    if (cocos2d::CCNode* mark = part(3)) mark->setVisible(visible);
}

void FightResultLayer::RoleState::hideRewards() {
    // These tags belong to the dialog, not to the row, so calling this for several rows hides the
    // same two labels again.
    for (int tag : {kSecondLabelTag, kSecondAmountTag})
        if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(m_pDialog->getChildByTag(tag))) label->setVisible(false);
}

void FightResultLayer::RoleState::setExp(const RoleAttribute* record, int exp, bool levelUp) {
    using namespace fightresultlayer_detail;
    // Each part needs the one before it.
    cocos2d::CCNode* expLabel = part(4);
    // A role that is gone arrives as a null record and leaves the row's earlier texts untouched.
    if (!expLabel || !record) return;
    SetLabel(expLabel, Number("经验+", exp));
    CommonSprite* head = dynamic_cast<CommonSprite*>(part(5));
    if (!head) return;
    // The sprite is made only to load the picture and lend its texture. If the picture can't be
    // loaded, the head keeps its present texture and the row is still filled.
    if (cocos2d::CCSprite* picture = cocos2d::CCSprite::create(record->HeadIcon.c_str()))
        head->setTexture(picture->getTexture());
    cocos2d::CCNode* name = part(1);
    if (!name) return;
    SetLabel(name, record->Name);
    cocos2d::CCNode* level = part(2);
    if (!level) return;
    SetLabel(level, Number("Lv", record->Level));
    // Reached only when the parts above were found; otherwise the mark stays as setCommon left it,
    // hidden.
    setLevelUpVisible(levelUp);
}

// ---- the dialog ----

const char* const FightResultLayer::kItemTemplate = "common_item_icon";

FightResultLayer::FightResultLayer() : m_pPrompt(nullptr), m_bWon(true) {}

FightResultLayer::~FightResultLayer() {
    // Matches the retain in lose; after a win the pointer is already null.
    if (m_pPrompt) m_pPrompt->release();
}

bool FightResultLayer::initAfterCreate() {
    CommonGrid* grid = dynamic_cast<CommonGrid*>(getChildByTag(kItemGridTag));
    // A layout without the grid is accepted, and setRewards then skips the items.
    if (!grid) return true;
    for (int i = 0; i < kItemCells; ++i) {
        ItemIconCtl* cell = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<ItemIconCtl>(kItemTemplate, nullptr);
        // After a failed creation the grid just has fewer cells; setRewards asks for each index
        // and passes over the missing ones.
        if (!cell) break;
        cell->setIconClassify(kItemIconClass);
        cell->setDescLayerParent(this);
        // The cell's index is the item's position in the packet's list, which setRewards relies on
        // when it reuses these cells for each result.
        grid->addUnit(cell, static_cast<unsigned int>(i), static_cast<unsigned int>(i), false);
    }
    grid->placeUnits(false);
    return true;
}

cocos2d::SEL_MenuHandler FightResultLayer::getMenuSelectorFunc(const char* name) {
    // All buttons share this one handler, and btnCallback tells them apart by tag.
    if (name && std::strcmp(name, "btnCallback") == 0) return menu_selector(FightResultLayer::btnCallback);
    return nullptr;
}

void FightResultLayer::setResult(const NetPacket_BattleAward& packet, bool chest) {
    m_vRows.clear();
    m_vRoles.clear();
    setCommon();
    // Copper of -1 marks a lost fight; 0 is still a win, just without money to show.
    if (packet.copper == -1) {
        lose();
        m_bWon = false;
    } else {
        win(packet, chest);
        m_bWon = true;
    }
}

void FightResultLayer::setCommon() {
    // Only the lead hero is added, so at most one row is shown. Without a hero the list stays
    // empty and every row is hidden.
    if (const stl::shared_ptr<QMHeroUnit> hero = fightresultlayer_detail::LeadHero())
        m_vRoles.push_back(stl::weak_ptr<QMEquipableUnit>(stl::shared_ptr<QMEquipableUnit>(hero)));
    const size_t shown = m_vRoles.size() < kRowCount ? m_vRoles.size() : static_cast<size_t>(kRowCount);
    for (int r = 0; r < kRowCount; ++r) {
        stl::shared_ptr<RoleState> row = stl::shared_ptr<RoleState>::make(this, kFirstRowTag + 10 * r);
        if (static_cast<size_t>(r) >= shown) {
            row->setVisible(false);
            continue;
        }
        row->setVisible(true);
        row->setLevelUpVisible(false);
        row->hideRewards();
        // Only shown rows are kept, so m_vRows[r] and m_vRoles[r] belong together in lose and win.
        m_vRows.push_back(row);
    }
    setMoney(0);
    // Hidden here for both outcomes; only setRewards shows it again.
    if (IconValueCtl* second = dynamic_cast<IconValueCtl*>(getChildByTag(kSecondAmountTag))) second->setVisible(false);
}

void FightResultLayer::lose() {
    setTitle("失败");
    if (m_pPrompt) m_pPrompt->release();
    m_pPrompt = FightFailedPrompt::create(nullptr);
    // create returns an autoreleased hint, and it must last until the button is pressed, possibly
    // many frames later.
    m_pPrompt->retain();
    if (cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(this, kPromptTag)) {
        button->setVisible(true);
        if (cocos2d::CCMenuItemLabel* item = dynamic_cast<cocos2d::CCMenuItemLabel*>(button))
            item->setString(m_pPrompt->getText().c_str());
    }
    for (size_t r = 0; r < m_vRows.size() && r < m_vRoles.size(); ++r) {
        const stl::shared_ptr<QMEquipableUnit> role = m_vRoles[r].lock();
        // The row still shows the role's name, level and head, with an experience gain of 0.
        m_vRows[r]->setExp(role ? role->attribute.get() : nullptr, 0, false);
    }
    if (cocos2d::CCNode* grid = getChildByTag(kItemGridTag)) grid->setVisible(false);
    if (cocos2d::CCNode* mark = getChildByTag(kWinMarkTag)) mark->setVisible(false);
    if (cocos2d::CCNode* mark = getChildByTag(kLoseMarkTag)) mark->setVisible(true);
}

void FightResultLayer::win(const NetPacket_BattleAward& packet, bool chest) {
    setTitle(chest ? "宝箱奖励" : "胜利");
    if (m_pPrompt) {
        m_pPrompt->release();
        // Must be nulled after the release, because the destructor, lose and btnCallback all test
        // this pointer.
        m_pPrompt = nullptr;
    }
    for (size_t r = 0; r < m_vRows.size() && r < m_vRoles.size(); ++r) {
        const stl::shared_ptr<QMEquipableUnit> role = m_vRoles[r].lock();
        const QMHeroUnit* hero = dynamic_cast<const QMHeroUnit*>(role.get());
        // Less experience than just gained: the counter started again at a new level.
        const long long now = hero ? static_cast<long long>(hero->get_SingleValue(SVC_Exp)) : 0;
        // Relies on the hero's experience already including this award. From 900 of 1000, a gain
        // of 300 leaves 200, which is below 300, so the mark shows. From 0, a gain of 300 leaves
        // exactly 300, and equality means no new level.
        m_vRows[r]->setExp(role ? role->attribute.get() : nullptr, packet.experience, now < packet.experience);
    }
    setRewards(packet);
    // A chest shows neither the win nor the lose mark; its title alone tells it apart.
    if (cocos2d::CCNode* mark = getChildByTag(kWinMarkTag)) mark->setVisible(!chest);
    if (cocos2d::CCNode* mark = getChildByTag(kLoseMarkTag)) mark->setVisible(false);
    if (cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(this, kPromptTag)) button->setVisible(false);
}

void FightResultLayer::setRewards(const NetPacket_BattleAward& packet) {
    setMoney(packet.copper);
    if (IconValueCtl* second = dynamic_cast<IconValueCtl*>(getChildByTag(kSecondAmountTag))) {
        second->setVisible(packet.secondAmount != 0);
        second->setValue(packet.secondAmount);
    }
    CommonGrid* grid = dynamic_cast<CommonGrid*>(getChildByTag(kItemGridTag));
    if (!grid) return;
    // Needed because an earlier loss shown in the same dialog has hidden the grid.
    grid->setVisible(true);
    const _AttributeList<ItemAttribute>& table =
        AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml");
    for (unsigned int i = 0; i < static_cast<unsigned int>(kItemCells); ++i) {
        ItemIconCtl* cell = dynamic_cast<ItemIconCtl*>(grid->getUnit(i));
        if (!cell) continue;
        // Items beyond kItemCells are not shown. Cells past the end of the list are emptied, or
        // they would keep the items of the previous result.
        if (i < packet.items.size())
            cell->setItemAtt(table.FindAttribute(packet.items[i].itemId), packet.items[i].count);
        else
            cell->setItemAtt(nullptr, 0);
    }
}

void FightResultLayer::setMoney(int money) {
    IconValueCtl* node = dynamic_cast<IconValueCtl*>(getChildByTag(kMoneyTag));
    if (!node) return;
    // Zero and negative amounts hide the node, which is how setCommon blanks it with 0.
    node->setVisible(money > 0);
    node->setValue(money);
}

void FightResultLayer::setTitle(const char* text) {
    if (cocos2d::CCLabelTTF* title = dynamic_cast<cocos2d::CCLabelTTF*>(getChildByTag(kTitleTag)))
        title->setString(__language_translate_utf8(text));
}

void FightResultLayer::btnCallback(cocos2d::CCObject* sender) {
    cocos2d::CCNode* node = dynamic_cast<cocos2d::CCNode*>(sender);
    // A sender that is not a node gets tag 0, meant to match none of the buttons.
    const int tag = node ? node->getTag() : 0;
    if (tag == kPromptTag) {
        // Closed after the hint's dialog opened, as the hint asks.
        if (m_pPrompt) m_pPrompt->DoPrompt();
        close();
    } else if (tag == kCloseTag || tag == kCloseTag2) {
        close();
    }
}

void FightResultLayer::close() {
    // The main layer takes the dialog off its stack; without a main layer, closing does nothing.
    if (CMainGameLayer* layer = fightresultlayer_detail::MainLayer()) layer->popTopmostUI(this, false);
}

}  // namespace Tessarine
