/*
 * Runs the two prize wheels: the luxury class holds the shared spin, ticker and record list, and
 * the normal class derives from it with its own draw calls, costs, prize table, texts and figures.
 * A draw button asks the subject for a draw, and the award comes back later through PlayAnimation.
 * A single prize sets the target cell and starts a timer that moves the highlight until it stops
 * there and the result opens. Apart from that, a repeating timer scrolls the record lines through
 * three labels.
 */
#include "ui/screens/activity/LotteryWheelLayer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "net/packets/ActivityPackets.h"
#include "net/packets/WalletPackets.h"
#include "subject/QMLotteryDrawSubject.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemSetAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/RewardCells.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/activity/LotteryDrawLayer.h"
#include "ui/screens/activity/RedeemItemLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameFuncLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace lotterywheel_detail {

using kdx_singlebyte::XString;

const unsigned int kToastSeconds = 3;
// Both record formats take the player's name first and the item's name second, the order in which
// appendRecord passes them. A translation has to keep that order.
const char kLuxuryRecordFormat[] = "%s 人品爆发，在豪华转盘中获得：%s";
const char kNormalRecordFormat[] = "%s 人品爆发，在幸运转盘中获得 %s";
const char kUnknownItem[] = "未知物品";
const char kNothingWon[] = "衰神附体，什么也没得到。。";
const char kAwardCaption[] = "获得下列物品：";
const char kVipCaption[] = "VIP%d次数 ：";
// These two serve as log formats and take the missing tag as their only argument.
const char kLuxuryMissingLog[] = "CLuxuryLotteryDrawLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char kNormalMissingLog[] = "CNormalLotteryDrawLayer::initAfterCreate faild : cannot find node by tag[%d]";

template <class T>
T* Find(cocos2d::CCNode* root, int tag) {
    return dynamic_cast<T*>(NodeUtil::getDeepChildByTag(root, tag));
}

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// The hero reference ends with this call, so the pointer is meant for immediate use and should not
// be stored. NormalSubject works the same way.
QMShootSunSubject* LuxurySubject() {
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    return hero ? hero->shootSunSubject.get() : nullptr;
}

QMLotteryDrawSubject* NormalSubject() {
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    return hero ? hero->lotteryDrawSubject.get() : nullptr;
}

void Toast(const char* text) { TipInfoLayer::create(__language_translate_utf8(text), kToastSeconds, false); }

// A layout without the label is accepted, so both wheels can fill tags that only some layouts
// have.
void SetText(cocos2d::CCNode* root, int tag, const XString& text) {
    if (cocos2d::CCLabelTTF* label = Find<cocos2d::CCLabelTTF>(root, tag)) label->setString(text.c_str());
}

XString Number(long long value) {
    XString text;
    text.Format("%lld", value);
    return text;
}

void Show(cocos2d::CCNode* root, int tag, bool visible) {
    if (cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(root, tag)) node->setVisible(visible);
}

// A price shows its magnitude beside the coin (0 or less) or gold picture.
void ShowCost(cocos2d::CCNode* root, int tag, const std::vector<int>& costs, size_t index) {
    IconValueCtl* icon = Find<IconValueCtl>(root, tag);
    // A cost table that is too short leaves the price as the layout made it.
    if (!icon || index >= costs.size()) return;
    const int cost = costs[index];
    // Widened before the sign is flipped, because the lowest int has no positive counterpart in
    // int.
    const long long magnitude = cost < 0 ? -static_cast<long long>(cost) : cost;
    // A cost of 50 shows 50 with gold, -300 shows 300 with copper, and 0 shows 0 with copper. The
    // text is set after initData, which is handed a plain 0.
    icon->initData(cost > 0 ? ValueIconShow_Gold : ValueIconShow_Copper, 0);
    icon->setString(Number(magnitude));
}

const _AttributeList<ItemAttribute>& Items() {
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml");
}

const _AttributeList<ItemSetAttribute>& ItemSets() {
    return AttributeContent::__LoadAttributeList__<ItemSetAttribute>("db/ItemSetAttribute.xml");
}

// The daily normal draws of a VIP level, the level clamped to the table.
int DailyDraws(int vipLevel) {
    const VipCapability* row = theAtt.GetVipCapability(vipLevel);
    // Without a row for the level the allowance counts as zero.
    return row ? static_cast<int>(row->GetValueForDesc(VIP_DESC_NORMAL_LOTTERY_COUNT)) : 0;
}

// The cool-down's seconds for the timer: none below zero, at most what it holds.
unsigned int SecondsLeft(int64_t coolDown) {
    if (coolDown <= 0) return 0;
    // Where unsigned int has 32 bits, 5000000000 seconds become 4294967295 instead of wrapping to
    // a short time.
    return coolDown > static_cast<int64_t>(UINT_MAX) ? UINT_MAX : static_cast<unsigned int>(coolDown);
}

}  // namespace lotterywheel_detail

// ---- the luxury wheel ----

const char* const CLuxuryLotteryDrawLayer::kLayoutPath =
    "ui/config/activity/ui_config_activity_luxury_lotterydraw_layer.xml";

CLuxuryLotteryDrawLayer::CLuxuryLotteryDrawLayer()
    : m_nRecordCursor(0),
      m_nPosition(0),
      m_nLaps(0),
      m_nTarget(0),
      m_fInterval(kFirstStepSeconds),
      m_bSpinning(false),
      m_pRedeemLayer(nullptr) {
    // Cells and tickers start as null, so getCell, setRecord and the click handler can test them
    // before the layout has been searched.
    std::fill(m_pCells, m_pCells + kCellCount, nullptr);
    std::fill(m_pTickers, m_pTickers + kTickerCount, nullptr);
}

CLuxuryLotteryDrawLayer::~CLuxuryLotteryDrawLayer() {}

CLuxuryLotteryDrawLayer* CLuxuryLotteryDrawLayer::create() {
    CLuxuryLotteryDrawLayer* layer = new CLuxuryLotteryDrawLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// The normal wheel supplies its own text, so appendRecord can serve both.
const char* CLuxuryLotteryDrawLayer::recordFormat() const { return lotterywheel_detail::kLuxuryRecordFormat; }
const char* CLuxuryLotteryDrawLayer::layerName() const { return lotterywheel_detail::kLuxuryMissingLog; }

bool CLuxuryLotteryDrawLayer::drawOne() {
    QMShootSunSubject* subject = lotterywheel_detail::LuxurySubject();
    // The argument picks the kind of draw: 0 for one and 1 for ten. False means that there is no
    // subject or that Shoot returned false, and btnDrawCallback then leaves the button on.
    return subject && subject->Shoot(0);
}

bool CLuxuryLotteryDrawLayer::drawTen() {
    QMShootSunSubject* subject = lotterywheel_detail::LuxurySubject();
    return subject && subject->Shoot(1);
}

const std::vector<int>& CLuxuryLotteryDrawLayer::costs() const { return theAtt.luxuryLotteryDrawCost; }

// Rows count from 1 while cells count from 0, so cell 0 shows row 1.
void CLuxuryLotteryDrawLayer::bindCell(ShootDayItemsUnitCtrl* cell, unsigned int row) {
    const ShootDayItemAttribute* prize =
        AttributeContent::__LoadAttributeList__<ShootDayItemAttribute>("db/ShootDayItemAttribute.xml")
            .FindAttribute(row);
    cell->SetUnit(prize);
}

// A bad index, a missing cell and a cell without a prize all give a default _GUID. PlayAnimation
// skips a cell whose item set is not found.
_GUID CLuxuryLotteryDrawLayer::cellItemSet(int index) const {
    const ShootDayItemsUnitCtrl* cell = index >= 0 && index < kCellCount ? m_pCells[index] : nullptr;
    const ShootDayItemAttribute* prize = cell ? cell->getShootDayItem() : nullptr;
    return prize ? prize->Item : _GUID();
}

ShootDayItemsUnitCtrl* CLuxuryLotteryDrawLayer::getCell(int index) const {
    return index >= 0 && index < kCellCount ? m_pCells[index] : nullptr;
}

// Puts the spin and record state back to its start, then binds the cells and tickers by
// consecutive tags. Missing nodes do not make it fail: the last missing tag is logged and the
// result is still true.
bool CLuxuryLotteryDrawLayer::initAfterCreate() {
    using namespace lotterywheel_detail;
    m_nRecordCursor = 0;
    m_vecRecords.clear();
    m_vecWonItems.clear();
    m_nPosition = 0;
    m_nLaps = 0;
    m_nTarget = 0;
    m_fInterval = kFirstStepSeconds;
    m_bSpinning = false;
    int missing = 0;
    for (int i = 0; i < kCellCount; ++i) {
        m_pCells[i] = Find<ShootDayItemsUnitCtrl>(this, kFirstCellTag + i);
        if (!m_pCells[i]) {
            missing = kFirstCellTag + i;
            continue;
        }
        bindCell(m_pCells[i], static_cast<unsigned int>(i + 1));
        // A click on a cell reaches onUnitCtrlClicked, which opens the list of what that cell can
        // give.
        m_pCells[i]->setListener(this, callfuncO_selector(CLuxuryLotteryDrawLayer::onUnitCtrlClicked));
    }
    for (int i = 0; i < kTickerCount; ++i) {
        m_pTickers[i] = Find<CTTFLabel>(this, kFirstTickerTag + i);
        if (!m_pTickers[i]) missing = kFirstTickerTag + i;
    }
    // The ticker timer is separate from the spin's updateSecs, so records keep scrolling during a
    // spin.
    schedule(schedule_selector(CLuxuryLotteryDrawLayer::update), kTickerSeconds);
    if (missing != 0) cocos2d::CCLog(layerName(), missing);
    // Comes after the cells are found, since the highlight is placed from the position of cell 0.
    moveHighlight();
    return true;
}

void CLuxuryLotteryDrawLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) return;
    // The remaining time is read again at each showing, so the timer does not continue from an old
    // value.
    RefreshTime();
    InitData();
    CheckFirstDrawLabelVisible();
}

cocos2d::SEL_MenuHandler CLuxuryLotteryDrawLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "btnDraw") == 0) return menu_selector(CLuxuryLotteryDrawLayer::btnDrawCallback);
    if (std::strcmp(name, "btnTenDraws") == 0) return menu_selector(CLuxuryLotteryDrawLayer::btnTenDrawsCallback);
    // The exchange name is bound only where isLuxury holds; otherwise it goes on to the base
    // class.
    if (isLuxury() && std::strcmp(name, "btnExchange") == 0)
        return menu_selector(CLuxuryLotteryDrawLayer::btnExchangeCallback);
    return CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
}

void CLuxuryLotteryDrawLayer::keyBackClicked() {
    // The wheels live inside the container: the back key closes it.
    if (CLotteryDrawLayer* container = dynamic_cast<CLotteryDrawLayer*>(getParent()))
        container->keyBackClicked();
}

// ---- display ----

void CLuxuryLotteryDrawLayer::showCosts() {
    // The cost list holds the price of one draw at index 0 and of ten draws at index 1.
    lotterywheel_detail::ShowCost(this, kOneCostTag, costs(), 0);
    lotterywheel_detail::ShowCost(this, kTenCostTag, costs(), 1);
}

void CLuxuryLotteryDrawLayer::InitData() {
    using namespace lotterywheel_detail;
    showCosts();
    // The points figure is the subject's Shoots field, so a packet must store that before asking
    // for a refresh.
    if (QMShootSunSubject* subject = LuxurySubject()) SetText(this, kPointsTag, Number(subject->Shoots));
}

void CLuxuryLotteryDrawLayer::RefreshDatas() { InitData(); }

void CLuxuryLotteryDrawLayer::RefreshTime() {
    using namespace lotterywheel_detail;
    QMShootSunSubject* subject = LuxurySubject();
    TimeCountCtl* timer = Find<TimeCountCtl>(this, kEventTimerTag);
    if (subject && timer) timer->setSecs(subject->TimeLeft(), 1, 2);
}

// This only ever hides the label, once a first draw is on record. PlayAnimation hides it too when
// a single prize starts a spin.
void CLuxuryLotteryDrawLayer::CheckFirstDrawLabelVisible() {
    QMShootSunSubject* subject = lotterywheel_detail::LuxurySubject();
    if (subject && subject->FirstDrawLottery != 0) lotterywheel_detail::Show(this, kFirstDrawLabelTag, false);
}

// ---- records ----

bool CLuxuryLotteryDrawLayer::appendRecord(const kdx_singlebyte::XString& name, unsigned int itemId) {
    using namespace lotterywheel_detail;
    // The id comes from the server, so an item the table does not hold is refused and no line is
    // added.
    const ItemAttribute* item = Items().FindAttribute(itemId);
    if (!item) return false;
    const char* itemName = item->Name.IsEmpty() ? __language_translate_utf8(kUnknownItem) : item->Name.c_str();
    XString line;
    // The format is translated before the names go in, so the lookup sees the fixed text and not a
    // finished line.
    line.Format(__language_translate_format_utf8(recordFormat()), name.c_str(), itemName);
    m_vecRecords.push_back(line);
    // The oldest line goes; the cursor stays on the line it pointed at.
    while (m_vecRecords.size() > kMaxRecords) {
        // Erasing the first line shifts the others down by one: a cursor at 7 moves to 6 and still
        // means the same line. A cursor at 0 stays and then means the next oldest line.
        m_vecRecords.erase(m_vecRecords.begin());
        if (m_nRecordCursor > 0) --m_nRecordCursor;
    }
    return true;
}

// Adds to the lines already held instead of replacing them; appendRecord trims the list to its
// limit.
void CLuxuryLotteryDrawLayer::RefreshRecord(NetPacket_ShootSunRecords& packet) {
    for (const NetPacket_ShootSunRecords::Record& record : packet.records)
        appendRecord(record.playerName, record.itemId);
    if (m_nRecordCursor >= m_vecRecords.size()) m_nRecordCursor = 0;
}

void CLuxuryLotteryDrawLayer::InsertNewRecord(NetPacket_IntString& packet) {
    // A record of an item the table does not know adds no line.
    if (!appendRecord(packet.str1, static_cast<unsigned int>(packet.n1))) return;
    const stl::shared_ptr<QMHeroUnit> hero = lotterywheel_detail::LeadHero();
    // The packet carries no player id, so the hero's own win is recognised by comparing the shown
    // name.
    const bool own = hero && hero->get_ShowName() == packet.str1;
    // Another player's win is shown next; the hero's own is not pushed forward.
    if (!own && !m_vecRecords.empty()) m_nRecordCursor = static_cast<unsigned int>(m_vecRecords.size() - 1);
    if (m_nRecordCursor >= m_vecRecords.size()) m_nRecordCursor = 0;
}

// Each tick shows the line at the cursor, and setRecord moves the cursor on.
void CLuxuryLotteryDrawLayer::update(float) { setRecord(m_nRecordCursor); }

void CLuxuryLotteryDrawLayer::setRecord(unsigned int cursor) {
    // The ticker runs only with all three lines.
    for (CTTFLabel* ticker : m_pTickers)
        if (!ticker) return;
    // The lines move up from the third label to the first. The first must copy the second before
    // the second is overwritten, or one line would be lost.
    m_pTickers[0]->setString(m_pTickers[1]->getString());
    m_pTickers[1]->setString(m_pTickers[2]->getString());
    // With no records the bottom label keeps its text, and after two ticks all three labels show
    // that same text.
    if (m_vecRecords.empty()) return;
    if (cursor >= m_vecRecords.size()) cursor = 0;
    m_pTickers[2]->setString(m_vecRecords[cursor].c_str());
    ++cursor;
    // With five records, showing index 4 sends the cursor back to 0, so the list repeats.
    m_nRecordCursor = cursor >= m_vecRecords.size() ? 0 : cursor;
}

// ---- the spin ----

void CLuxuryLotteryDrawLayer::PlayAnimation(NetPacket_AwardItemsShowTip& packet) {
    using namespace lotterywheel_detail;
    // The won items are kept in a member because the result opens only when the spin ends, after
    // this packet has been handled.
    m_vecWonItems.clear();
    for (const AwardItemNetDefine& item : packet.items) m_vecWonItems.push_back(std::make_pair(item.itemId, item.count));
    // Only a single prize is spun for. Several prizes open the result list at once, and an empty
    // packet just gives the button back.
    if (m_vecWonItems.size() != 1) {
        // No spin: the draw button comes back at once.
        setDrawEnabled(kDrawTag, true);
        if (m_vecWonItems.size() > 1) openAwardResultLayer(m_vecWonItems);
        return;
    }
    if (isLuxury()) Show(this, kFirstDrawLabelTag, false);
    // The packet names an item while a cell holds an item set, so each cell's set is searched for
    // the item. If nothing matches, the target keeps its earlier value and the wheel still spins,
    // so the result is still shown.
    if (const ItemAttribute* item = Items().FindAttribute(m_vecWonItems.front().first)) {
        for (int i = 0; i < kCellCount; ++i) {
            const ItemSetAttribute* set = ItemSets().FindAttributeByGuid(cellItemSet(i));
            if (!set) continue;
            for (const ItemCountDroprate& entry : set->Entries) {
                if (entry.GuidItem == item->Guid) {
                    m_nTarget = i;
                    // Ends only the loop over this set's entries. The search goes on with the next
                    // cell, so an item found in cells 2 and 5 makes 5 the target.
                    break;
                }
            }
        }
    }
    startSpin();
}

// The position is not reset, so the highlight sets off from the cell where it last stopped.
void CLuxuryLotteryDrawLayer::startSpin() {
    m_nLaps = 0;
    m_fInterval = kFirstStepSeconds;
    m_bSpinning = true;
    setDrawEnabled(kDrawTag, false);
    schedule(schedule_selector(CLuxuryLotteryDrawLayer::updateSecs), m_fInterval);
}

// Resets the laps and the interval for the next spin but leaves the position, the target and the
// won items, which updateSecs still needs after this call.
void CLuxuryLotteryDrawLayer::stopSpin() {
    unschedule(schedule_selector(CLuxuryLotteryDrawLayer::updateSecs));
    m_nLaps = 0;
    m_fInterval = kFirstStepSeconds;
    m_bSpinning = false;
}

// One step of the highlight. Laps are counted each time the position wraps from the last cell to
// cell 0.
void CLuxuryLotteryDrawLayer::updateSecs(float) {
    ++m_nPosition;
    if (m_nPosition >= kCellCount) {
        m_nPosition = 0;
        ++m_nLaps;
    }
    moveHighlight();
    // Throughout this one lap every step lengthens the interval, which slows the wheel. Scheduling
    // a selector that is already running changes its interval in cocos2d. In later laps the
    // interval stays at the value reached.
    if (m_nLaps == kSlowLap) {
        m_fInterval += kStepGrowth;
        schedule(schedule_selector(CLuxuryLotteryDrawLayer::updateSecs), m_fInterval);
    }
    // The stop lap begins at cell 0 and the target is a valid cell index, so the wheel stops
    // within that lap: with target 3, three steps after the lap begins.
    if (m_nLaps >= kStopLap && m_nPosition == m_nTarget) {
        // The timer is stopped before the result opens, so no further step can move the highlight
        // or open the result again.
        stopSpin();
        setDrawEnabled(kDrawTag, true);
        openAwardResultLayer(m_vecWonItems);
    }
}

void CLuxuryLotteryDrawLayer::moveHighlight() {
    cocos2d::CCNode* highlight = getChildByTag(kHighlightTag);
    // The highlight may be nested in the layout, so the whole tree is searched when it is not a
    // direct child.
    if (!highlight) highlight = NodeUtil::getDeepChildByTag(this, kHighlightTag);
    ShootDayItemsUnitCtrl* cell = getCell(m_nPosition);
    // Both nodes need a parent, because the position is converted between their coordinate
    // systems.
    if (!highlight || !cell || !cell->getParent() || !highlight->getParent()) return;
    const cocos2d::CCSize size = cell->getContentSize();
    // The cell and the highlight may have different parents, so the cell's centre goes through
    // world coordinates into those of the highlight's parent.
    const cocos2d::CCPoint world = cell->convertToWorldSpace(cocos2d::CCPoint(size.width / 2, size.height / 2));
    const cocos2d::CCPoint local = highlight->getParent()->convertToNodeSpace(world);
    // The anchor shifts the result: a frame 40 wide with anchor x 0 is placed 20 left of the
    // centre, and with 0.5 exactly on it.
    const cocos2d::CCPoint anchor = highlight->getAnchorPoint();
    const cocos2d::CCSize own = highlight->getContentSize();
    // The frame's centre on the cell's centre, whatever its anchor.
    highlight->setPosition(cocos2d::CCPoint(local.x + (anchor.x - 0.5f) * own.width,
                                            local.y + (anchor.y - 0.5f) * own.height));
}

void CLuxuryLotteryDrawLayer::openAwardResultLayer(std::vector<std::pair<unsigned int, unsigned int>>& items) {
    using namespace lotterywheel_detail;
    // PlayAnimation does not come here with an empty list, so this message is for other callers.
    if (items.empty()) {
        Toast(kNothingWon);
        return;
    }
    AppDelegate* app = sharedAppDelegate();
    AppSceneHooks* hooks = AppDelegate::getSceneHooks();
    // The result is displayed by the main scene's function layer; without that layer nothing
    // opens.
    CMainGameFuncLayer* overlay = app && hooks ? hooks->getMainFuncLayer(app->getMainScene()) : nullptr;
    if (overlay) overlay->awardItem(XString(__language_translate_utf8(kAwardCaption)), items);
}

void CLuxuryLotteryDrawLayer::setDrawEnabled(int tag, bool enabled) {
    if (cocos2d::CCMenuItem* button = lotterywheel_detail::Find<cocos2d::CCMenuItem>(this, tag))
        button->setEnabled(enabled);
}

// ---- handlers ----

void CLuxuryLotteryDrawLayer::btnDrawCallback(cocos2d::CCObject*) {
    // The button stays off until the spin (or the reply without one) ends.
    if (drawOne()) setDrawEnabled(kDrawTag, false);
}

// The button is locked for a fixed time and not until the reply, because PlayAnimation gives back
// only the single-draw button. It comes back even if the draw was not sent.
void CLuxuryLotteryDrawLayer::btnTenDrawsCallback(cocos2d::CCObject*) {
    setDrawEnabled(kTenDrawsTag, false);
    scheduleOnce(schedule_selector(CLuxuryLotteryDrawLayer::enableTenDraws), kTenDrawsLockSeconds);
    drawTen();
}

void CLuxuryLotteryDrawLayer::enableTenDraws(float) { setDrawEnabled(kTenDrawsTag, true); }

void CLuxuryLotteryDrawLayer::btnExchangeCallback(cocos2d::CCObject*) {
    if (CRedeemItemLayer* popup = getRedeemLayer(true)) popup->setVisible(true);
}

// Passing false returns the popup only if it exists, which suits the packet handler; true builds
// it on first use. A failed build leaves the member null, so the next click tries again.
CRedeemItemLayer* CLuxuryLotteryDrawLayer::getRedeemLayer(bool create) {
    if (m_pRedeemLayer || !create) return m_pRedeemLayer;
    m_pRedeemLayer =
        UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CRedeemItemLayer>(CRedeemItemLayer::kLayoutPath, this);
    if (m_pRedeemLayer) {
        m_pRedeemLayer->setTag(kRedeemTag);
        // A z order of 100 draws the popup over siblings with a lower one.
        m_pRedeemLayer->setZOrder(100);
        m_pRedeemLayer->setVisible(false);
    }
    return m_pRedeemLayer;
}

void CLuxuryLotteryDrawLayer::onUnitCtrlClicked(cocos2d::CCObject* sender) {
    int index = -1;
    // The sender is matched by pointer against the bound cells, and a click from anything else is
    // ignored.
    for (int i = 0; i < kCellCount; ++i)
        if (m_pCells[i] && m_pCells[i] == sender) index = i;
    if (index < 0) return;
    const _GUID set = cellItemSet(index);
    AppDelegate* app = sharedAppDelegate();
    if (CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr) layer->openItemSetListDialog(set);
}

// ---- the normal wheel ----

const char* const CNormalLotteryDrawLayer::kLayoutPath =
    "ui/config/activity/ui_config_activity_normal_lotterydraw_layer.xml";

CNormalLotteryDrawLayer::CNormalLotteryDrawLayer() {}

CNormalLotteryDrawLayer::~CNormalLotteryDrawLayer() {}

CNormalLotteryDrawLayer* CNormalLotteryDrawLayer::create() {
    CNormalLotteryDrawLayer* layer = new CNormalLotteryDrawLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

const char* CNormalLotteryDrawLayer::recordFormat() const { return lotterywheel_detail::kNormalRecordFormat; }
const char* CNormalLotteryDrawLayer::layerName() const { return lotterywheel_detail::kNormalMissingLog; }

// Uses the same 0 and 1 for one and ten draws as the luxury wheel, but asks the normal draw's
// subject.
bool CNormalLotteryDrawLayer::drawOne() {
    QMLotteryDrawSubject* subject = lotterywheel_detail::NormalSubject();
    return subject && subject->Shoot(0);
}

bool CNormalLotteryDrawLayer::drawTen() {
    QMLotteryDrawSubject* subject = lotterywheel_detail::NormalSubject();
    return subject && subject->Shoot(1);
}

const std::vector<int>& CNormalLotteryDrawLayer::costs() const { return theAtt.normalLotteryDrawCost; }

// The normal wheel has its own prize table but the same pairing of cell i with row i + 1.
void CNormalLotteryDrawLayer::bindCell(ShootDayItemsUnitCtrl* cell, unsigned int row) {
    const LotteryDrawItemAttribute* prize =
        AttributeContent::__LoadAttributeList__<LotteryDrawItemAttribute>("db/LotteryDrawItemAttribute.xml")
            .FindAttribute(row);
    cell->SetUnit(prize);
}

// Reads the prize through getLotteryItem, the counterpart of what this class's bindCell sets. The
// luxury version would ask the cell for the other prize type.
_GUID CNormalLotteryDrawLayer::cellItemSet(int index) const {
    const ShootDayItemsUnitCtrl* cell = getCell(index);
    const LotteryDrawItemAttribute* prize = cell ? cell->getLotteryItem() : nullptr;
    return prize ? prize->Item : _GUID();
}

bool CNormalLotteryDrawLayer::initAfterCreate() { return CLuxuryLotteryDrawLayer::initAfterCreate(); }

void CNormalLotteryDrawLayer::setVisible(bool visible) {
    // Calls the common base directly and skips the luxury version, so the event timer and the
    // first-draw label are not touched for this wheel.
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) return;
    InitData();
    RefreshDatas();
}

cocos2d::SEL_MenuHandler CNormalLotteryDrawLayer::getMenuSelectorFunc(const char* name) {
    return CLuxuryLotteryDrawLayer::getMenuSelectorFunc(name);
}

// Fills in the day's figures and decides between the price and the free label. Without a hero or a
// subject only the prices are updated.
void CNormalLotteryDrawLayer::InitData() {
    using namespace lotterywheel_detail;
    showCosts();
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    QMLotteryDrawSubject* subject = NormalSubject();
    if (!hero || !subject) return;
    // The level the subject's day limit reads.
    const long long level = static_cast<long long>(hero->get_SingleValue(SVC_Vip));
    // A negative level counts as 0, and one too large for int is cut to the largest int before the
    // conversion.
    const int vip = level < 0 ? 0 : static_cast<int>(std::min<long long>(level, INT_MAX));
    const int daily = DailyDraws(vip);
    // With 12 draws a day and Times at 5 the label shows 7. The subtraction is done in signed
    // 64-bit arithmetic, so a larger Times cannot wrap to a huge number.
    SetText(this, kDrawsLeftTag, Number(static_cast<long long>(daily) - subject->Times));
    SetText(this, kFreeCountTag, Number(subject->Free));
    if (vip > 0) {
        XString caption;
        caption.Format(__language_translate_format_utf8(kVipCaption), vip);
        SetText(this, kVipCaptionTag, caption);
        Show(this, kVipCaptionTag, true);
        // Shows what the level adds over level 0: 12 draws against 5 gives 7.
        SetText(this, kVipExtraTag, Number(static_cast<long long>(daily) - DailyDraws(0)));
        Show(this, kVipExtraTag, true);
    } else {
        Show(this, kVipCaptionTag, false);
        Show(this, kVipExtraTag, false);
    }
    // Read once, so the timer and the choice between price and free label rest on the same value.
    const int64_t coolDownLeft = subject->CoolDownLeft();
    const bool coolingDown = coolDownLeft > 0;
    // The cool-down matters only while free draws remain, so its group is hidden when there are
    // none.
    if (subject->Free != 0) {
        Show(this, kCoolDownGroupTag, true);
        if (TimeCountCtl* timer = Find<TimeCountCtl>(this, kCoolDownTag)) {
            // The listener is set before the count starts, so the end of the count reaches
            // OnCDTimerOut.
            timer->setListener(this, static_cast<TimeCountCtl::EndHandler>(&CNormalLotteryDrawLayer::OnCDTimerOut));
            timer->setSecs(SecondsLeft(coolDownLeft), 1, 0);
            timer->setVisible(true);
        }
    } else {
        Show(this, kCoolDownGroupTag, false);
    }
    // A draw is free only with free draws left and no cool-down running: Free 2 with 30 seconds
    // left shows the price, Free 2 with none left shows the free label, and Free 0 shows the
    // price.
    const bool paid = coolingDown || subject->Free == 0;
    Show(this, kOneCostTag, paid);
    Show(this, kFreeLabelTag, !paid);
}

void CNormalLotteryDrawLayer::RefreshDatas() { InitData(); }

// Switches from the price to the free label when the countdown ends, without waiting for a packet.
// The subject is asked again because the free draws may have been used up during the count, and
// then the cool-down group is hidden instead.
void CNormalLotteryDrawLayer::OnCDTimerOut() {
    using namespace lotterywheel_detail;
    QMLotteryDrawSubject* subject = NormalSubject();
    if (subject && subject->Free != 0) {
        Show(this, kOneCostTag, false);
        Show(this, kFreeLabelTag, true);
    } else {
        Show(this, kCoolDownGroupTag, false);
    }
}

}  // namespace Tessarine
