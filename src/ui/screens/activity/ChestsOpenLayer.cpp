/*
 * Plays the opening of a chest and shows the items from an award packet. Refresh puts the layout
 * back to its start, binds the known items to icons and starts a chain whose stages launch one
 * another from the end of an action sequence: PlayAction shakes the closed chest, BoxOpen raises
 * the open one and throws the icons, AddClick allows the closing tap. m_uItemCount, set by
 * Refresh, tells BoxOpen how many icons to move. The click bit in the inherited touch flags is
 * cleared at the start of the animation and set again at landing.
 */
#include "ui/screens/activity/ChestsOpenLayer.h"

#include "app/AppDelegate.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "net/packets/WalletPackets.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMGoods.h"

namespace Tessarine {

namespace chestsopenlayer_detail {

constexpr float kShakeStepSeconds = 0.1f;
// Half the step time goes with half the width, so the chest keeps one speed: 10 units in 0.05 s,
// 20 units in 0.1 s.
constexpr float kShakeEdgeSeconds = 0.05f;
constexpr float kShakeWidth = 20.0f;
constexpr unsigned int kShakeCount = 6;
constexpr float kOpenDelaySeconds = 0.1f;
constexpr float kRiseSeconds = 0.5f;
constexpr float kOpenChestScale = 0.8f;
constexpr float kIconStartScale = 0.1f;
constexpr float kIconGrowSeconds = 0.3f;
constexpr float kIconFlySeconds = 0.8f;
constexpr float kFanArc = 50.0f;
// No layout holds more icons than this; the count walk stops here.
constexpr unsigned int kIconSearchLimit = 64;

// Gives null both for a tag the layout lacks and for a node of another class; layoutIconCount
// relies on that to find the end.
ItemIconCtl* Icon(cocos2d::CCNode* root, unsigned int index) {
    return dynamic_cast<ItemIconCtl*>(
        NodeUtil::getDeepChildByTag(root, CChestsOpenLayer::kItemIconTagBase + static_cast<int>(index)));
}

}  // namespace chestsopenlayer_detail

const char* const CChestsOpenLayer::kLayoutPath = "ui/config/ui_config_boxopen.xml";

CChestsOpenLayer::CChestsOpenLayer() : m_uItemCount(0), m_bLayoutRecorded(false), m_fOpenChestScale(1.0f) {}

CChestsOpenLayer::~CChestsOpenLayer() {}

CChestsOpenLayer* CChestsOpenLayer::create() {
    CChestsOpenLayer* layer = new CChestsOpenLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// Nothing is recorded here; restoreLayout takes the positions on its first call instead.
bool CChestsOpenLayer::initAfterCreate() { return true; }

unsigned int CChestsOpenLayer::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                                    cocos2d::CCTouch* touch) {
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventClick)) {
        // Taps are refused while the chest is still opening.
        if (!isClickEnabled()) return 0;
        // Closing may lead to the release of this layer, so only the local event is used
        // afterwards.
        close();
        return event;
    }
    return CommonFullScreenFuncLayer::rnOnNativeTouchEvent(point, event, touch);
}

void CChestsOpenLayer::close() {
    AppDelegate* app = sharedAppDelegate();
    if (CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr)
        layer->popTopmostUI(this, false);
    else
        setVisible(false);
}

void CChestsOpenLayer::openChestsDropLayer(NetPacket_AwardItemsShowTip& packet) {
    // The icons are filled before the screen is pushed, so it does not appear with those of an
    // earlier chest. cocos2d keeps the actions of a node outside the running scene paused until it
    // enters, so the shake is not lost.
    Refresh(packet);
    AppDelegate* app = sharedAppDelegate();
    if (CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr) layer->pushCenterUI(this, 0);
}

unsigned int CChestsOpenLayer::layoutIconCount() {
    using namespace chestsopenlayer_detail;
    // Counts up to the first gap: with tags 310010, 310011 and 310013 the result is 2.
    unsigned int count = 0;
    while (count < kIconSearchLimit && Icon(this, count)) ++count;
    return count;
}

void CChestsOpenLayer::restoreLayout() {
    using namespace chestsopenlayer_detail;
    cocos2d::CCNode* closedChest = NodeUtil::getDeepChildByTag(this, kClosedChestTag);
    cocos2d::CCNode* openChest = NodeUtil::getDeepChildByTag(this, kOpenChestTag);
    const unsigned int icons = layoutIconCount();
    // The positions must be taken before an action has moved a node, so this happens on the first
    // call alone. The chest moves are relative, and a replay from a shifted node would drift
    // further with each packet.
    if (!m_bLayoutRecorded) {
        m_bLayoutRecorded = true;
        if (closedChest) m_tClosedChestPos = closedChest->getPosition();
        if (openChest) {
            m_tOpenChestPos = openChest->getPosition();
            m_fOpenChestScale = openChest->getScale();
        }
        m_vIconPositions.clear();
        for (unsigned int i = 0; i < icons; ++i) m_vIconPositions.push_back(Icon(this, i)->getPosition());
    }
    if (closedChest) {
        // Stopping comes first: a running action would write its own position again on the next
        // frame, and its pending call to BoxOpen would still arrive.
        closedChest->stopAllActions();
        closedChest->setPosition(m_tClosedChestPos);
        closedChest->setVisible(true);
    }
    if (openChest) {
        openChest->stopAllActions();
        openChest->setPosition(m_tOpenChestPos);
        openChest->setScale(m_fOpenChestScale);
        openChest->setVisible(false);
    }
    // The scale and rotation of the icons are not restored here; BoxOpen sets both before the
    // flight.
    for (unsigned int i = 0; i < icons && i < m_vIconPositions.size(); ++i) {
        ItemIconCtl* icon = Icon(this, i);
        icon->stopAllActions();
        icon->setPosition(m_vIconPositions[i]);
        icon->setVisible(false);
    }
    if (cocos2d::CCNode* hint = NodeUtil::getDeepChildByTag(this, kCloseHintTag)) hint->setVisible(false);
}

void CChestsOpenLayer::Refresh(NetPacket_AwardItemsShowTip& packet) {
    using namespace chestsopenlayer_detail;
    // Runs for an empty packet too, which then leaves the closed chest standing and the icons
    // hidden, with no animation started.
    restoreLayout();
    m_uItemCount = 0;
    if (packet.items.empty()) return;

    // The items with a record fill the icons in order: an id without one
    // would leave the icon of an earlier chest to fly out. A chest shows at
    // most as many items as the layout has icons; the rest are left out
    // rather than laid over one another.
    const unsigned int icons = layoutIconCount();
    const _AttributeList<ItemAttribute>& table =
        AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml");
    // known counts items with a record, shown those that also got an icon. With 5 items, one of
    // them without a record, and 3 icons, known ends at 4 and shown at 3, and both messages below
    // are logged.
    unsigned int shown = 0;
    unsigned int known = 0;
    for (const AwardItemNetDefine& entry : packet.items) {
        const ItemAttribute* item = table.FindAttribute(entry.itemId);
        if (!item) continue;
        ++known;
        ItemIconCtl* icon = shown < icons ? Icon(this, shown) : nullptr;
        if (!icon) continue;
        icon->setItem(QMGoods::make(entry.itemId));
        // A count of 1 is passed as 0; from 2 on the number goes through unchanged.
        icon->setItemCount(entry.count > 1 ? entry.count : 0);
        // Set after the goods: binding goods rewrites the icon's texts.
        if (CTTFLabel* name = dynamic_cast<CTTFLabel*>(icon->getChildByTag(kItemNameTag)))
            name->setString(item->Name.c_str());
        ++shown;
    }
    if (known < packet.items.size())
        cocos2d::CCLog("CChestsOpenLayer::Refresh: %u items without a record left out",
                       static_cast<unsigned int>(packet.items.size() - known));
    if (known > shown) cocos2d::CCLog("CChestsOpenLayer::Refresh: %u items, the layout shows %u", known, icons);
    m_uItemCount = shown;
    if (m_uItemCount == 0) return;
    PlayAction();
}

void CChestsOpenLayer::PlayAction() {
    using namespace chestsopenlayer_detail;
    // AddClick sets the bit again. Without a closed chest in the layout the shake is skipped and
    // BoxOpen runs at once.
    setTouchFlags(getTouchFlags() & ~kClickBit);
    cocos2d::CCNode* closedChest = NodeUtil::getDeepChildByTag(this, kClosedChestTag);
    if (!closedChest) {
        BoxOpen();
        return;
    }
    cocos2d::CCFiniteTimeAction* shake = cocos2d::CCSequence::create(
        cocos2d::CCMoveBy::create(kShakeStepSeconds, cocos2d::CCPoint(kShakeWidth, 0)),
        cocos2d::CCMoveBy::create(kShakeStepSeconds, cocos2d::CCPoint(-kShakeWidth, 0)), nullptr);
    // The first move shifts the chest 10 to the left, so the six swings of 20 run evenly around
    // its place, and the last move brings it back. The whole shake takes 0.05 + 6 * 0.2 + 0.05 =
    // 1.3 s before the chest hides and BoxOpen runs.
    closedChest->runAction(cocos2d::CCSequence::create(
        cocos2d::CCMoveBy::create(kShakeEdgeSeconds, cocos2d::CCPoint(-kShakeWidth / 2, 0)),
        cocos2d::CCRepeat::create(shake, kShakeCount),
        cocos2d::CCMoveBy::create(kShakeEdgeSeconds, cocos2d::CCPoint(kShakeWidth / 2, 0)),
        cocos2d::CCHide::create(), cocos2d::CCCallFunc::create(this, callfunc_selector(CChestsOpenLayer::BoxOpen)),
        nullptr));
}

float CChestsOpenLayer::ItemOffset(int index, int count) {
    if (count <= 0) return 0.0f;
    // Three icons get -150, 0 and 150. Four icons have half = 2 and get -300, -150, 150 and 300;
    // the + 1 in the last line is what keeps offset 0 unused.
    if (count % 2 == 1) return static_cast<float>(index - (count - 1) / 2) * kFanStep;
    const int half = count / 2;
    if (index < half) return -static_cast<float>(half - index) * kFanStep;
    return static_cast<float>(index - half + 1) * kFanStep;
}

void CChestsOpenLayer::BoxOpen() {
    using namespace chestsopenlayer_detail;
    cocos2d::CCNode* openChest = NodeUtil::getDeepChildByTag(this, kOpenChestTag);
    if (!openChest) return;
    // After 0.1 s the chest moves up by 100 and goes to scale 0.8 in the same half second. The
    // scale is absolute and the move relative, so both need the reset in restoreLayout before a
    // replay.
    openChest->runAction(cocos2d::CCSequence::create(
        cocos2d::CCShow::create(), cocos2d::CCDelayTime::create(kOpenDelaySeconds),
        cocos2d::CCSpawn::create(cocos2d::CCMoveBy::create(kRiseSeconds, cocos2d::CCPoint(0, kRiseHeight)),
                                 cocos2d::CCScaleTo::create(kRiseSeconds, kOpenChestScale), nullptr),
        nullptr));

    // Only the icons that were filled fly out.
    const int count = static_cast<int>(m_uItemCount);
    for (int i = 0; i < count; ++i) {
        ItemIconCtl* icon = Icon(this, static_cast<unsigned int>(i));
        if (!icon) break;
        icon->setScale(kIconStartScale);
        icon->setRotation(0.0f);
        // This is the layout position, because restoreLayout has run in Refresh and no flight has
        // started since.
        const cocos2d::CCPoint from = icon->getPosition();
        const float offset = ItemOffset(i, count);
        cocos2d::ccBezierConfig path;
        // With the first control point on the start, the second alone bends the path. For icon 2
        // of 3 it lies 150 to the right and 50 up, and the flight ends 150 to the right and 250
        // below the start.
        path.controlPoint_1 = from;
        path.controlPoint_2 = cocos2d::CCPoint(from.x + offset, from.y + kFanArc);
        path.endPosition = cocos2d::CCPoint(from.x + offset, from.y - kDropHeight);
        // The icons start together and land after 0.3 + 0.8 = 1.1 s, and each one calls AddClick.
        icon->runAction(cocos2d::CCSequence::create(
            cocos2d::CCShow::create(), cocos2d::CCScaleTo::create(kIconGrowSeconds, 1.0f),
            cocos2d::CCBezierTo::create(kIconFlySeconds, path),
            cocos2d::CCCallFunc::create(this, callfunc_selector(CChestsOpenLayer::AddClick)), nullptr));
    }
}

void CChestsOpenLayer::AddClick() {
    // Runs once per icon, so it has to bear repeated calls: setting a set bit and showing a
    // visible hint change nothing.
    setTouchFlags(getTouchFlags() | kClickBit);
    if (cocos2d::CCNode* hint = NodeUtil::getDeepChildByTag(this, kCloseHintTag)) hint->setVisible(true);
}

}  // namespace Tessarine
