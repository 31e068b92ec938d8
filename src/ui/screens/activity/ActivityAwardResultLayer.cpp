/*
 * Shows awarded items as a list of rows and lets the player equip or use them one at a time
 * through the hero's wallet. setDatas keeps the id and count pairs that the item table knows and
 * builds one grid row per kept pair. A row's button handler counts its items down and, at zero,
 * hands its index to RemoveUsedData, which drops the pair and the row, renumbers the rest and
 * shrinks the panel. Pair index, grid index and row index must therefore stay equal.
 * initAfterCreate has to succeed first, because it records the layout sizes and positions from
 * which later sizes and positions are worked out.
 */
#include "ui/screens/activity/ActivityAwardResultLayer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "extensions/CCScrollView.h"
#include "net/packets/WalletPackets.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/ItemEffectors.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

namespace activityawardresult_detail {

constexpr const char* kNoNodeLog = "ActivityAwardResultLayer::initAfterCreate faild : cannot find node by tag[%d]";
constexpr int kBgImageTag = -3;
constexpr unsigned short kPacketUseGoods = 69;
constexpr unsigned char kOperationEquip = 1;
constexpr int kToastMode = 3;
// Item classes that are never taken from the award list.
constexpr unsigned int kNotTakenClassifies[] = {10, 11, 12};

// Gives an empty pointer when there is no app delegate, so callers test the result before using
// the hero.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

// "x %d", the translated format used only when it takes the same arguments.
kdx_singlebyte::XString CountText(int count) {
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8("x %d"), count);
    return text;
}

// The old size is read before the new one is set, because the background image update needs it. A
// null node is skipped.
void Resize(cocos2d::CCNode* node, const cocos2d::CCSize& size) {
    if (!node) return;
    const cocos2d::CCSize previous = node->getContentSize();
    node->setContentSize(size);
    NodeUtil::updateBgImageSize(node, previous, kBgImageTag);
}

}  // namespace activityawardresult_detail

// ---- AwardResultUnitCtl ----

AwardResultUnitCtl::AwardResultUnitCtl()
    : m_nButtonKind(Button_None), m_bEnabled(true), m_pRecord(nullptr), m_nCount(0), m_pOwner(nullptr),
      m_nRowIndex(0) {}

AwardResultUnitCtl::~AwardResultUnitCtl() {}

// The returned row is autoreleased, so it has to be retained or added to a parent to outlive the
// current pool. A failed init gives null.
AwardResultUnitCtl* AwardResultUnitCtl::create() {
    AwardResultUnitCtl* row = new AwardResultUnitCtl();
    if (row->init()) {
        row->autorelease();
        return row;
    }
    cocos2d::CCReleaseFailedInit(row);
    return nullptr;
}

bool AwardResultUnitCtl::init() {
    if (!CommonNode::init()) return false;
    // The row's flags are added to those the base init set, so the base flags stay in force.
    setTouchFlags(getTouchFlags() | kRowTouchFlags);
    return true;
}

// Ties the layout's "btnUse" name to btnCallback; a null or different name gets no handler.
cocos2d::SEL_MenuHandler AwardResultUnitCtl::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnUse") == 0) return menu_selector(AwardResultUnitCtl::btnCallback);
    return nullptr;
}

bool AwardResultUnitCtl::getEnable() { return m_bEnabled; }

void AwardResultUnitCtl::setEnable(bool enable) { m_bEnabled = enable; }

bool AwardResultUnitCtl::IsTakeable(const ItemAttribute* record) {
    using namespace activityawardresult_detail;
    if (!record) return false;
    for (unsigned int classify : kNotTakenClassifies)
        if (static_cast<unsigned int>(record->Classify) == classify) return false;
    if (!ItemAttribute::isUsableItem(record)) return false;
    // An item without an effector is handled by the casts: dynamic_cast of a null pointer gives
    // null, so valueOrDrop is false and the return line stops before it calls IsAutoUse on it.
    const ItemEffector* effector = record->m_pEffector.get();
    const bool valueOrDrop = dynamic_cast<const Item_AddValue_Effector*>(effector) != nullptr ||
                             dynamic_cast<const Item_Drop_Effector*>(effector) != nullptr;
    return valueOrDrop && !effector->IsAutoUse();
}

void AwardResultUnitCtl::showCount() {
    using namespace activityawardresult_detail;
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kCountTag)))
        label->setString(CountText(m_nCount).c_str());
}

// Fills the row and picks its button. The icon, name, count and button nodes are each optional,
// and a null record gives an empty name and no button.
void AwardResultUnitCtl::SetUnit(const ItemAttribute* record, int count, cocos2d::CCNode* descParent,
                                 ActivityAwardResultLayer* owner) {
    m_pRecord = record;
    m_nCount = count;
    m_pOwner = owner;
    if (ItemIconCtl* icon = dynamic_cast<ItemIconCtl*>(NodeUtil::getDeepChildByTag(this, kIconTag))) {
        icon->setItemAtt(record, 0);
        icon->setDescLayerParent(descParent);
    }
    if (CTTFLabel* name = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kNameTag)))
        name->setString(record ? record->Name.c_str() : "");
    showCount();

    // Reset first, so that a row filled a second time does not keep the kind of its earlier item.
    m_nButtonKind = Button_None;
    cocos2d::CCMenuItemLabel* button =
        dynamic_cast<cocos2d::CCMenuItemLabel*>(NodeUtil::getDeepChildByTag(this, kButtonTag));
    // The equip slot is tested before IsTakeable, so an item with a slot gets the equip button
    // even if it would also pass as usable. btnCallback branches in the same order, and the two
    // must agree.
    if (record && record->Slot != EquipSlot_None) {
        m_nButtonKind = Button_Equip;
        if (button) button->setString(__language_translate_utf8("装 备"));
    } else if (IsTakeable(record)) {
        m_nButtonKind = Button_Use;
        if (button) button->setString(__language_translate_utf8("收 取"));
    }
    if (button) button->setVisible(m_nButtonKind != Button_None);
}

// Handles one item per press. With a count of 3, the first two successful presses leave 2 and then
// 1 on the label, and the third reaches 0 and removes the row. An early return leaves the count
// and the button as they were, so the player can press again.
void AwardResultUnitCtl::btnCallback(cocos2d::CCObject*) {
    using namespace activityawardresult_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!m_pRecord || m_nCount <= 0 || !hero) return;

    // The item is looked up again on each press, since the row holds only the table record and not
    // the goods in the wallet. A missing wallet and a missing item both end in the mailbox tip.
    stl::shared_ptr<QMWallet> wallet = hero->GetWallet(m_pRecord->Wallet);
    unsigned long pos = 0;
    stl::shared_ptr<QMGoods> goods = wallet ? wallet->FindNextSlot(pos, m_pRecord) : stl::shared_ptr<QMGoods>();
    if (!goods) {
        // The server sent it to the mailbox: the bag was full.
        TipInfoLayer::create(__language_translate_utf8("背包满了，请至邮箱查看"), kToastMode, false);
        return;
    }
    if (m_pRecord->Slot != EquipSlot_None) {
        // A refused test ends the press before a packet is built, so nothing is sent or counted.
        if (!hero->Wallet_TestEquipGoods(goods)) return;
        NetPacket_WalletUseGoods packet(kPacketUseGoods);
        packet.unitIndex = 0;
        packet.walletNumber = static_cast<unsigned char>(m_pRecord->Wallet);
        packet.operation = kOperationEquip;
        // The packet names the goods by wallet number and slot index, so both must come from the
        // lookup just made.
        packet.slot = static_cast<unsigned int>(goods->slotIndex);
        if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
    } else {
        // Usability is checked again here because this branch takes in every item without an equip
        // slot, including those for which SetUnit chose no button.
        if (!IsTakeable(m_pRecord) || !hero->Wallet_TestUseGoods(goods)) return;
        if (!hero->Wallet_UseGoods(static_cast<unsigned>(goods->slotIndex), m_pRecord->Wallet, WalletSynch_Silent))
            return;
    }

    // Reached once the equip branch is done or the wallet has accepted the use. The equip branch
    // does not wait for a reply before the count drops.
    --m_nCount;
    if (m_nCount > 0) {
        showCount();
        return;
    }
    // Needed even though the row is about to be dropped: for the last pair RemoveUsedData closes
    // the layer before it removes anything from the grid, so that row stays there and must no
    // longer offer its button.
    m_nButtonKind = Button_None;
    if (cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(this, kButtonTag)) button->setVisible(false);
    // The owner may drop this row: keep it alive to the end of the call.
    retain();
    if (m_pOwner) m_pOwner->RemoveUsedData(m_nRowIndex);
    release();
}

// ---- ActivityAwardResultLayer ----

const char* const ActivityAwardResultLayer::kLayoutPath =
    "ui/config/activity/ui_config_activity_award_result_layer.xml";
const char* const ActivityAwardResultLayer::kRowTemplate = "common_award_result_unit";

ActivityAwardResultLayer::ActivityAwardResultLayer() : m_pGrid(nullptr), m_pScroll(nullptr), m_pCaption(nullptr) {}

ActivityAwardResultLayer::~ActivityAwardResultLayer() {}

ActivityAwardResultLayer* ActivityAwardResultLayer::create() {
    ActivityAwardResultLayer* layer = new ActivityAwardResultLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// Finds the nodes the popup works with and records their layout geometry, failing at the first one
// that is missing. It must run before AutoUpdateSize or AutoUpdatePosition moves anything, or the
// recorded values would already contain extra height.
bool ActivityAwardResultLayer::initAfterCreate() {
    using namespace activityawardresult_detail;
    cocos2d::CCNode* moved = NodeUtil::getDeepChildByTag(this, kMovedTag);
    if (!moved) {
        cocos2d::CCLog(kNoNodeLog, kMovedTag);
        return false;
    }
    m_tMovedPos = moved->getPosition();
    m_pCaption = dynamic_cast<cocos2d::CCLabelTTF*>(NodeUtil::getDeepChildByTag(this, kCaptionTag));
    if (!m_pCaption) {
        cocos2d::CCLog(kNoNodeLog, kCaptionTag);
        return false;
    }
    m_tCaptionPos = m_pCaption->getPosition();
    cocos2d::CCNode* halfMoved = NodeUtil::getDeepChildByTag(this, kHalfMovedTag);
    if (!halfMoved) {
        cocos2d::CCLog(kNoNodeLog, kHalfMovedTag);
        return false;
    }
    m_tHalfMovedPos = halfMoved->getPosition();
    cocos2d::CCNode* panel = NodeUtil::getDeepChildByTag(this, kPopupPanelTag);
    if (!panel) {
        cocos2d::CCLog(kNoNodeLog, kPopupPanelTag);
        return false;
    }
    m_tPanelPos = panel->getPosition();
    m_tPanelSize = panel->getContentSize();
    cocos2d::CCNode* outer = NodeUtil::getDeepChildByTag(this, kOuterBackTag);
    if (!outer) {
        cocos2d::CCLog(kNoNodeLog, kOuterBackTag);
        return false;
    }
    m_tOuterBackSize = outer->getContentSize();
    cocos2d::CCNode* inner = NodeUtil::getDeepChildByTag(this, kInnerBackTag);
    if (!inner) {
        cocos2d::CCLog(kNoNodeLog, kInnerBackTag);
        return false;
    }
    m_tInnerBackSize = inner->getContentSize();
    m_pScroll = dynamic_cast<CommonScrollLayer*>(NodeUtil::getDeepChildByTag(this, kScrollTag));
    if (!m_pScroll) {
        cocos2d::CCLog(kNoNodeLog, kScrollTag);
        return false;
    }
    // The view size as laid out is the base to which AutoUpdateSize adds the extra height.
    m_tViewSize = m_pScroll->getViewSize();
    if (!m_pScroll->getContainer()) {
        cocos2d::CCLog(kNoNodeLog, kContainerTag);
        return false;
    }
    m_pGrid = CommonGrid::FindInScroll(m_pScroll, kGridTag);
    if (!m_pGrid) {
        cocos2d::CCLog(kNoNodeLog, kGridTag);
        return false;
    }
    return true;
}

// Zero or one row fits the layout as it is. Two rows add 100, three add 200, and four or more add
// 250, after which the panel stops growing and the rest is reached by scrolling.
float ActivityAwardResultLayer::ExtraHeight(int rows) {
    if (rows <= 1) return 0.0f;
    if (rows == 2) return 100.0f;
    if (rows == 3) return 200.0f;
    return 250.0f;
}

AwardResultUnitCtl* ActivityAwardResultLayer::getRow(unsigned int index) const {
    return m_pGrid ? dynamic_cast<AwardResultUnitCtl*>(m_pGrid->getUnit(index)) : nullptr;
}

// An empty or null text leaves the previous caption in place.
bool ActivityAwardResultLayer::setContentData(const char* text) {
    if (!text || !*text || !m_pCaption) return false;
    m_pCaption->setString(text);
    return true;
}

// Each size is the layout size plus the extra, never the current size plus the extra, so repeated
// calls do not add up. Going from three rows to two changes the extra from 200 to 100 and so
// shrinks the panel by 100.
void ActivityAwardResultLayer::AutoUpdateSize(int rows) {
    using namespace activityawardresult_detail;
    const float extra = ExtraHeight(rows);
    Resize(NodeUtil::getDeepChildByTag(this, kPopupPanelTag),
           cocos2d::CCSize(m_tPanelSize.width, m_tPanelSize.height + extra));
    Resize(NodeUtil::getDeepChildByTag(this, kOuterBackTag),
           cocos2d::CCSize(m_tOuterBackSize.width, m_tOuterBackSize.height + extra));
    Resize(NodeUtil::getDeepChildByTag(this, kInnerBackTag),
           cocos2d::CCSize(m_tInnerBackSize.width, m_tInnerBackSize.height + extra));
    if (m_pScroll) m_pScroll->setViewSize(cocos2d::CCSize(m_tViewSize.width, m_tViewSize.height + extra));
}

// Works from the layout positions, as AutoUpdateSize does from the sizes, and must be given the
// same row count. With three rows the extra is 200: the caption and the moved node go up by 200,
// the half-moved node goes up by 100 and the panel goes down by 100.
void ActivityAwardResultLayer::AutoUpdatePosition(int rows) {
    const float extra = ExtraHeight(rows);
    if (m_pCaption) m_pCaption->setPosition(cocos2d::CCPoint(m_tCaptionPos.x, m_tCaptionPos.y + extra));
    if (cocos2d::CCNode* moved = NodeUtil::getDeepChildByTag(this, kMovedTag))
        moved->setPosition(cocos2d::CCPoint(m_tMovedPos.x, m_tMovedPos.y + extra));
    if (cocos2d::CCNode* halfMoved = NodeUtil::getDeepChildByTag(this, kHalfMovedTag))
        halfMoved->setPosition(cocos2d::CCPoint(m_tHalfMovedPos.x, m_tHalfMovedPos.y + extra * 0.5f));
    if (cocos2d::CCNode* panel = NodeUtil::getDeepChildByTag(this, kPopupPanelTag))
        panel->setPosition(cocos2d::CCPoint(m_tPanelPos.x, m_tPanelPos.y - extra * 0.5f));
}

// Replaces the whole list. The first number of a pair is the item id and the second its count; the
// caller's vector is only read.
void ActivityAwardResultLayer::setDatas(std::vector<std::pair<unsigned int, unsigned int>>& pairs) {
    // A guide step shown by RefreshGoodsLead has a row as its target, so it is closed before the
    // grid is cleared.
    CLeadInfoLayer::Close(nullptr);
    const _AttributeList<ItemAttribute>& table =
        AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml");
    // Only items the table knows get a row; the kept pairs stay in step with
    // the rows, so a row's index is its pair's index.
    m_vPairs.clear();
    std::vector<const ItemAttribute*> records;
    for (const std::pair<unsigned int, unsigned int>& pair : pairs) {
        // With three pairs of which the second is unknown, the first and third are kept as indexes
        // 0 and 1, and the panel is sized for two rows.
        const ItemAttribute* record = table.FindAttribute(pair.first);
        if (!record) {
            cocos2d::CCLog("ActivityAwardResultLayer::setDatas: no item %u", pair.first);
            continue;
        }
        m_vPairs.push_back(pair);
        records.push_back(record);
    }
    const int rows = static_cast<int>(m_vPairs.size());
    AutoUpdateSize(rows);
    AutoUpdatePosition(rows);
    if (!m_pGrid) return;
    m_pGrid->clear();
    for (size_t i = 0; i < m_vPairs.size(); ++i) {
        AwardResultUnitCtl* row =
            UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<AwardResultUnitCtl>(kRowTemplate, nullptr);
        // Stopping, rather than going on to the next pair, keeps every row already added at the
        // index of its own pair.
        if (!row) break;
        // A count beyond the row's number range shows as the largest one.
        const int count = static_cast<int>(std::min<unsigned int>(m_vPairs[i].second, INT_MAX));
        // This layer serves both as the parent for the icon's description and as the owner that is
        // told when the row is used up.
        row->SetUnit(records[i], count, this, this);
        if (!m_pGrid->addUnit(row, static_cast<unsigned int>(i), static_cast<unsigned int>(i), false)) break;
        row->setRowIndex(static_cast<int>(i));
    }
    m_pGrid->Resize();
    m_pGrid->placeUnits(true);
    // The grid's size is read after Resize and placeUnits, so the scroll range matches the new
    // rows.
    if (m_pScroll) m_pScroll->setContentSize(m_pGrid->getContentSize());
    leadIfNewbie();
}

// A missing hero counts as a beginner. Level 9 still gets the guide and level 10 does not. Nothing
// is closed here above that level, which is why setDatas and RemoveUsedData close the old guide
// themselves.
void ActivityAwardResultLayer::leadIfNewbie() {
    using namespace activityawardresult_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero || hero->get_Level() <= kGuideMaxLevel) RefreshGoodsLead();
}

// Called from the row's own button handler, which holds a reference to the row, since removing it
// from the grid may drop the last other one.
void ActivityAwardResultLayer::RemoveUsedData(int index) {
    CLeadInfoLayer::Close(nullptr);
    // An index outside the list erases no pair. The check for an empty list still follows.
    if (index >= 0 && static_cast<size_t>(index) < m_vPairs.size()) m_vPairs.erase(m_vPairs.begin() + index);
    if (m_vPairs.empty()) {
        btnCloseCallback(nullptr);
        return;
    }
    if (!m_pGrid || !m_pScroll) return;
    // Taken before the row is removed and the view resized, so that the player's place can be
    // restored afterwards.
    const cocos2d::CCPoint offset = m_pScroll->getContentOffset();
    if (index >= 0) m_pGrid->removeUnit(static_cast<unsigned int>(index));
    m_pGrid->placeUnits(true);
    // Rows after the removed one have moved up. If row 1 of 0, 1, 2 goes, the old row 2 must
    // become 1, or its next press would erase the wrong pair.
    for (unsigned int i = 0; i < m_pGrid->getUnitCount(); ++i)
        if (AwardResultUnitCtl* row = getRow(i)) row->setRowIndex(static_cast<int>(i));
    const int rows = static_cast<int>(m_vPairs.size());
    AutoUpdateSize(rows);
    AutoUpdatePosition(rows);
    m_pScroll->setContentSize(m_pGrid->getContentSize());
    // Keep the place in the list, but never leave empty space under the
    // last row.
    cocos2d::CCPoint restored = offset;
    const float viewHeight = m_pScroll->getViewSize().height;
    const float gridHeight = m_pGrid->getContentSize().height;
    // The lowest offset allowed is the view height less the grid height. With a view of 200 and a
    // grid cut from 500 to 400, an old offset of -300 gives 100, which is below 200, so it is
    // raised to -200.
    if (restored.y + gridHeight < viewHeight) restored.y = viewHeight - gridHeight;
    m_pScroll->setContentOffset(restored, false);
    leadIfNewbie();
}

// Points the guide at one row, and only while the list has one or two rows. An equip row beats a
// use row wherever it stands: with use at row 0 and equip at row 1, row 0 is picked first and then
// replaced. Of two use rows the first is taken, of two equip rows the last.
void ActivityAwardResultLayer::RefreshGoodsLead() {
    const size_t rows = m_pGrid ? m_pGrid->getUnitCount() : 0;
    if (rows < 1 || rows > 2) {
        CLeadInfoLayer::Close(nullptr);
        return;
    }
    AwardResultUnitCtl* target = nullptr;
    unsigned int step = 0;
    for (unsigned int i = 0; i < rows; ++i) {
        AwardResultUnitCtl* row = getRow(i);
        if (!row) continue;
        if (row->getButtonKind() == AwardResultUnitCtl::Button_Equip) {
            target = row;
            step = kEquipGuideStep;
        } else if (row->getButtonKind() == AwardResultUnitCtl::Button_Use && !target) {
            target = row;
            step = kUseGuideStep;
        }
    }
    if (target)
        CLeadInfoLayer::ShowLead(step, target, nullptr);
    else
        CLeadInfoLayer::Close(nullptr);
}

// Besides the close button, RemoveUsedData and the touch handler call this with a null sender, so
// the sender must not be relied on.
void ActivityAwardResultLayer::btnCloseCallback(cocos2d::CCObject* sender) {
    using namespace activityawardresult_detail;
    // Not on the UI stack: the common close only hides it.
    if (MainLayer())
        CommonFullScreenFuncLayer::btnCloseCallback(sender);
    else
        setVisible(false);
}

// The item guide is closed before the main layer is asked to open its mission lead, so the popup's
// own step is gone by then.
void ActivityAwardResultLayer::callbackVisibleFalse() {
    using namespace activityawardresult_detail;
    CommonFullScreenFuncLayer::callbackVisibleFalse();
    CLeadInfoLayer::Close(nullptr);
    if (CMainGameLayer* layer = MainLayer()) layer->openLeadLayerForMainMissionTrack(0, 0);
}

// The back key, or a press outside the panel, closes the popup and returns the event without
// passing it to the base class. Other touches go on to the base.
unsigned int ActivityAwardResultLayer::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                                            cocos2d::CCTouch* touch) {
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventKeyBack)) {
        btnCloseCallback(nullptr);
        return event;
    }
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventPress)) {
        // Only direct children are searched, which suits the test below: boundingBox is in the
        // parent's coordinates, so the point must be in this layer's. The box follows the panel as
        // it grows, and without a panel no press closes the popup here.
        cocos2d::CCNode* panel = getChildByTag(kPopupPanelTag);
        if (panel && !panel->boundingBox().containsPoint(point)) {
            btnCloseCallback(nullptr);
            return event;
        }
    }
    return CommonFullScreenFuncLayer::rnOnNativeTouchEvent(point, event, touch);
}

}  // namespace Tessarine
