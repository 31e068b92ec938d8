/*
 * Fills an arena ranking screen with player cells and claimable award rows. initAfterCreate finds
 * the grids, builds the cells and the popup, and must succeed before the rest has anything to
 * fill; SetTopList then hands a ranking packet to the cells, while RefreshArwardList builds the
 * rows from the award table and the lead hero's Athletics subject. An award's index ties the steps
 * together: it picks the table row, the bit in the taken mask and the grid tag. A claim goes from
 * a row's button to the subject, and SetArwardReceived later marks that row.
 */
#include "ui/screens/main/TopListLayer.h"

#include <cstring>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "net/NetPacket.h"
#include "net/packets/ArenaPackets.h"
#include "subject/QMAthleticsSubject.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TopListUnit.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/TopListBtn.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace toplistlayer_detail {

typedef kdx_singlebyte::XString XString;

const char* const kThresholdFormat = "排名达到：%d";
const char* const kValueFormat = "%d";
const cocos2d::ccColor3B kReachedColor = {0, 255, 0};
const cocos2d::ccColor3B kNotReachedColor = {255, 20, 20};
const cocos2d::CCRect kNoMargins(0, 0, 0, 0);
const int kImageZOrder = -2;
const int kImageTag = -3;

// Walks from the app to the lead hero to its subject; a missing app or hero gives a null pointer,
// which the callers test.
stl::shared_ptr<QMAthleticsSubject> HeroSubject() {
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (!hero) return stl::shared_ptr<QMAthleticsSubject>();
    return hero->QuerySubject<QMAthleticsSubject>("Athletics");
}

// The award row for index, the last one past the table's end; null for an
// empty table.
const TopListAwardAtt* AwardRow(unsigned int index) {
    const std::vector<TopListAwardAtt>& rows = theAtt.topListAwards;
    if (rows.empty()) return nullptr;
    // With 5 rows, index 2 gives row 2 and index 9 gives row 4. The empty check above keeps size()
    // - 1 from wrapping.
    return &rows[index < rows.size() ? index : rows.size() - 1];
}

const ItemAttribute* AwardItem(const TopListAwardAtt& row) {
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml")
        .FindAttributeByGuid(row.itemGuid);
}

// The mask has one bit per award; later awards are never marked taken.
bool Received(uint32_t mask, unsigned int index) {
    // The bound is tested before the shift, because shifting a 32-bit one by 32 or more is
    // undefined. Index 3 tests the value 8, so a mask of 10 (8 + 2) counts as received.
    return index < QMAthleticsSubject::c_AwardBits && (mask & (1u << index)) != 0;
}

void SetText(cocos2d::CCNode* owner, int tag, const char* text) {
    if (cocos2d::CCLabelTTF* label =
            dynamic_cast<cocos2d::CCLabelTTF*>(NodeUtil::getDeepChildByTag(owner, tag)))
        label->setString(text ? text : "");
}

}  // namespace toplistlayer_detail

// ---- TopAwardListUnit ----

const char* const TopAwardListUnit::kTemplateName = "jjc_list_award_unit";

TopAwardListUnit::TopAwardListUnit()
    : m_uIndex(0), m_pHost(nullptr), m_bEnabled(true), m_pListener(nullptr), m_pfnListener(nullptr) {
    // Adds to the flags the base already set; rnOnNativeTouchEvent masks events with the sum, so
    // this decides which ones the row takes.
    setTouchFlags(getTouchFlags() | kClickTouchFlags);
}

TopAwardListUnit::~TopAwardListUnit() {}

TopAwardListUnit* TopAwardListUnit::create() {
    TopAwardListUnit* row = new TopAwardListUnit();
    if (row->init()) {
        row->autorelease();
        return row;
    }
    cocos2d::CCReleaseFailedInit(row);
    return nullptr;
}

bool TopAwardListUnit::getEnable() {
    return m_bEnabled;
}

void TopAwardListUnit::setEnable(bool enable) {
    m_bEnabled = enable;
}

void TopAwardListUnit::setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncO selector) {
    m_pListener = target;
    m_pfnListener = selector;
}

cocos2d::SEL_MenuHandler TopAwardListUnit::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "btnReceive") == 0) return menu_selector(TopAwardListUnit::btnReceiveCallback);
    if (std::strcmp(name, "btnAward") == 0) return menu_selector(TopAwardListUnit::btnAwardCallback);
    return nullptr;
}

void TopAwardListUnit::SetUnit(unsigned int index) {
    using namespace toplistlayer_detail;
    // Stored even when the table is empty, since btnAwardCallback looks the row up again by this
    // index.
    m_uIndex = index;
    const TopListAwardAtt* row = AwardRow(index);
    if (!row) return;

    XString text;
    text.Format(__language_translate_format_utf8(kThresholdFormat), row->value1);
    // Qualified: in a unity build another screen's SetText is visible too.
    toplistlayer_detail::SetText(this, kThresholdTag, text.c_str());
    if (IconValueCtl* value = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(this, kValueTag))) {
        XString amount;
        amount.Format(kValueFormat, row->value2);
        value->setString(amount);
    }

    if (const ItemAttribute* item = AwardItem(*row)) {
        // Items without their own picture show the common item frame.
        const XString icon =
            item->IconPath.IsEmpty() ? UIXMLMgr::sharedUIXMLMgr()->get_ImgPath(0) : item->IconPath;
        if (cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(this, kItemButtonTag))
            NodeUtil::createBgImageNoDelay(button, icon.c_str(), kNoMargins, kImageZOrder, kImageTag, false);
        toplistlayer_detail::SetText(this, kItemNameTag, item->Name.c_str());
    }

    // From here on the row depends on the hero: without a subject the texts and the picture stay
    // filled, but the button and the threshold colour keep their earlier state.
    const stl::shared_ptr<QMAthleticsSubject> subject = HeroSubject();
    if (!subject) return;
    // No best rank yet counts as reached, as the claim itself allows.
    const bool reached = subject->bestRank == 0 ||
                         static_cast<long long>(subject->bestRank) <= static_cast<long long>(row->value1);
    // With a threshold of 100, a best rank of 80 or 0 turns the button on and 101 turns it off. An
    // award already taken is not considered here, so setFinished has to follow SetUnit, not
    // precede it.
    setBtnState(reached);
    if (cocos2d::CCLabelTTF* label =
            dynamic_cast<cocos2d::CCLabelTTF*>(NodeUtil::getDeepChildByTag(this, kThresholdTag)))
        label->setColor(reached ? kReachedColor : kNotReachedColor);
}

void TopAwardListUnit::setFinished() {
    if (cocos2d::CCNode* mark = NodeUtil::getDeepChildByTag(this, kReceivedMarkTag)) mark->setVisible(true);
    setBtnState(false);
}

void TopAwardListUnit::setBtnState(bool enable) {
    if (cocos2d::CCMenuItem* button =
            dynamic_cast<cocos2d::CCMenuItem*>(NodeUtil::getDeepChildByTag(this, kReceiveButtonTag)))
        button->setEnabled(enable);
}

ItemDescCtl* TopAwardListUnit::getDescLayer() {
    return ItemIconCtl::getDescLayerUnder(m_pHost);
}

void TopAwardListUnit::btnReceiveCallback(cocos2d::CCObject*) {
    // The grid tags each row with its award index.
    const int index = getTag();
    // Nodes in cocos2d start with tag -1, so a row that no grid has tagged claims nothing.
    if (index < 0) return;
    // The row is left as it is; the received mark comes through SetArwardReceived or the next
    // rebuild.
    if (const stl::shared_ptr<QMAthleticsSubject> subject = toplistlayer_detail::HeroSubject())
        subject->ReceiveAward(static_cast<unsigned int>(index));
}

void TopAwardListUnit::btnAwardCallback(cocos2d::CCObject*) {
    using namespace toplistlayer_detail;
    // Goes by the index from SetUnit, not the grid tag, and AwardRow clamps it the same way, so
    // the description matches the item drawn on the row.
    const TopListAwardAtt* row = AwardRow(m_uIndex);
    const ItemAttribute* item = row ? AwardItem(*row) : nullptr;
    if (!item) return;
    ItemDescCtl* desc = getDescLayer();
    if (!desc) return;
    std::vector<ItemDescFuncClassify> funcs;
    desc->setItem(item, QMGoods::make(row->itemGuid), this, funcs);
}

unsigned int TopAwardListUnit::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event,
                                                    cocos2d::CCTouch*) {
    // A disabled row or one without a listener still reports the event as taken, because only the
    // flags decide this.
    const unsigned int taken = event & getTouchFlags();
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventClick) && getEnable() && m_pListener &&
        m_pfnListener)
        (m_pListener->*m_pfnListener)(this);
    return taken;
}

// ---- TopListLayer ----

const char* const TopListLayer::kLayoutPath = "ui/config/activity/ui_config_toplist.xml";
const char* const TopListLayer::kCellTemplate = "jjc_list_unit";

TopListLayer::TopListLayer()
    : m_pPopup(nullptr), m_pAwardScroll(nullptr), m_pAwardGrid(nullptr), m_pCellGrid(nullptr) {
    // The array is not in the initialiser list and would otherwise hold garbage until
    // InitTopListUnit; SetTopList and getCell rely on null for an absent cell.
    for (TopListUnit*& cell : m_vCells) cell = nullptr;
}

TopListLayer::~TopListLayer() {}

TopListLayer* TopListLayer::create() {
    TopListLayer* layer = new TopListLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool TopListLayer::initAfterCreate() {
    m_pAwardScroll = dynamic_cast<CommonScrollLayer*>(NodeUtil::getDeepChildByTag(this, kAwardScrollTag));
    if (!m_pAwardScroll) {
        cocos2d::CCLog("TopListLayer::initAfterCreate() failed: cannot find node by tag[%d]",
                       kAwardScrollTag);
        return false;
    }
    // The award grid is looked up in the scroll layer's container, so an equally tagged node
    // elsewhere on the screen is not picked up.
    cocos2d::CCNode* container = m_pAwardScroll->getContainer();
    m_pAwardGrid = container
                       ? dynamic_cast<CommonGrid*>(NodeUtil::getDeepChildByTag(container, kAwardGridTag))
                       : nullptr;
    if (!m_pAwardGrid) {
        cocos2d::CCLog("TopListLayer::initAfterCreate() failed: cannot find node by tag[%d]", kAwardGridTag);
        return false;
    }
    m_pCellGrid = dynamic_cast<CommonGrid*>(NodeUtil::getDeepChildByTag(this, kCellGridTag));
    if (!m_pCellGrid) {
        cocos2d::CCLog("TopListLayer::initAfterCreate() failed: cannot find node by tag[%d]", kCellGridTag);
        return false;
    }

    // May be null when the layout cannot be built; the screen still opens, and
    // btnTopListUnitCallback then ignores taps.
    m_pPopup = TopListBtn::createHidden(this);
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    // The layout supplies the first cell, so nine places need eight created ones: i runs from 0 to
    // 7 and also serves as the grid tag.
    for (unsigned int i = 0; i + 1 < kCellCount; ++i) {
        TopListUnit* cell = mgr->createNodeFromCommonCtlName<TopListUnit>(kCellTemplate, nullptr);
        if (cell) m_pCellGrid->addUnit(cell, m_pCellGrid->getUnitCount(), i, false);
    }
    m_pCellGrid->placeUnits(true);
    // Comes after the grid is filled, because the cells are read back from it by position.
    InitTopListUnit();
    return true;
}

void TopListLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) return;
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    // The three common rankings are asked for; their answers show nothing here.
    for (int kind = 0; kind < 3; ++kind) {
        // One packet goes out for each kind 0, 1 and 2, again on each call with true, even if the
        // screen was already visible.
        NetPacket_Int packet(kCommonTopListPacket);
        packet.n1 = kind;
        app->netSend(packet);
    }
}

void TopListLayer::InitTopListUnit() {
    for (unsigned int i = 0; i < kCellCount; ++i) {
        // Cell 0 is the layout node tagged 1001; cell 1 is grid unit 0 and cell 8 is grid unit 7.
        cocos2d::CCNode* node = i == 0 ? NodeUtil::getDeepChildByTag(this, kFirstCellTag)
                                       : (m_pCellGrid ? m_pCellGrid->getUnit(i - 1) : nullptr);
        TopListUnit* cell = dynamic_cast<TopListUnit*>(node);
        m_vCells[i] = cell;
        if (!cell) continue;
        cell->setListener(this, callfuncO_selector(TopListLayer::btnTopListUnitCallback));
        cell->SetUnit(i);
    }
}

void TopListLayer::SetTopList(NetPacket_AthleticsTopList& packet) {
    for (unsigned int i = 0; i < kCellCount; ++i)
        if (m_vCells[i]) m_vCells[i]->SetUnit(i, packet);
}

void TopListLayer::btnTopListUnitCallback(cocos2d::CCObject* sender) {
    TopListUnit* cell = dynamic_cast<TopListUnit*>(sender);
    // NPCs have nobody to look at, chat with or befriend.
    if (!cell || cell->getProfession() == 0 || !m_pPopup) return;
    cocos2d::CCLabelTTF* name =
        dynamic_cast<cocos2d::CCLabelTTF*>(NodeUtil::getDeepChildByTag(cell, TopListUnit::kNameTag));
    m_pPopup->ShowOver(cell, kdx_singlebyte::XString(name && name->getString() ? name->getString() : ""));
}

void TopListLayer::RefreshArwardList() {
    using namespace toplistlayer_detail;
    if (!m_pAwardGrid) return;
    // Cleared before the subject is asked for, so without a hero the list ends up empty rather
    // than showing old awards.
    m_pAwardGrid->clear();
    const stl::shared_ptr<QMAthleticsSubject> subject = HeroSubject();
    if (subject) {
        // Only as many awards as the taken mask has bits can ever be claimed.
        size_t count = theAtt.topListAwards.size();
        if (count > QMAthleticsSubject::c_AwardBits) count = QMAthleticsSubject::c_AwardBits;
        UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
        for (unsigned int i = 0; i < count; ++i) {
            TopAwardListUnit* row =
                mgr->createNodeFromCommonCtlName<TopAwardListUnit>(TopAwardListUnit::kTemplateName, nullptr);
            if (!row) continue;
            row->SetUnit(i);
            row->setHost(this);
            // i becomes the tag that btnReceiveCallback and SetArwardReceived go by. The position
            // is the current unit count, so a skipped row leaves no gap.
            if (!m_pAwardGrid->addUnit(row, m_pAwardGrid->getUnitCount(), i, false)) continue;
            // Last, because SetUnit may have turned the button on for a rank that is good enough.
            if (Received(subject->awardFlags, i)) row->setFinished();
        }
    }
    // Must run before the size is read below, which takes the result of this layout.
    m_pAwardGrid->placeUnits(true);
    if (!m_pAwardScroll) return;
    // An empty grid keeps its last size: the list then scrolls nothing.
    cocos2d::CCSize content = m_pAwardGrid->getContentSize();
    if (m_pAwardGrid->getUnitCount() == 0) content.height = 0;
    m_pAwardScroll->setContentSize(content);
}

void TopListLayer::SetArwardReceived(int index) {
    if (!m_pAwardGrid || index < 0) return;
    // An index without a row, or a unit of another type, gives a null cast and changes nothing.
    if (TopAwardListUnit* row = dynamic_cast<TopAwardListUnit*>(m_pAwardGrid->getUnitByTag(index)))
        row->setFinished();
}

}  // namespace Tessarine
