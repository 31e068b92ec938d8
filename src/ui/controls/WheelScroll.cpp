/*
 * Moves a row of cells and their copies under drags, flicks and taps, and settles it with one cell
 * centred. Touch events either shift the cells directly through Move or work out a distance that
 * startTurn runs as an eased action. Each step of that action places the cells from their recorded
 * starts and lets OrderPos wrap them; its end calls SetChoose, which snaps, stores the index and
 * tells the listener. The turn action is shared state: a press stops it, a new turn replaces it,
 * and cleanup lets it go. Unit width and cells must be set before a turn can start.
 */
#include "ui/controls/WheelScroll.h"

#include <algorithm>
#include <cmath>

#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCNode.h"
#include "kazmath/GL/matrix.h"
#include "map/ShapeFunction.h"

namespace Tessarine {

namespace wheelscroll_detail {

const float kMaxSpeed = 3000.0f;
const float kMinFlickSpeed = 150.0f;
const float kEaseRate = 2.0f;
const float kSettleSeconds = 0.3f;
// A third of this is far below kMinFlickSpeed, so AnimateBySpeed treats it as a settle and adds no
// travel.
const float kSettleSpeed = 20.0f;
// A release later than this after the last move is a settle, not a flick.
const int64_t kFlickWindowMs = 21;

}  // namespace wheelscroll_detail

// ---- WheelScroll ----

WheelScroll::WheelScroll()
    : m_nCount(0),
      m_nUnitWidth(0),
      m_nMoveCount(0),
      m_nChooseIndex(-1),
      m_tLastTouch(0.0f, 0.0f),
      m_llLastMoveTime(0),
      m_pListener(nullptr),
      m_pfnListener(nullptr),
      m_pTurnAction(nullptr),
      m_fSpeed(0.0f),
      m_fLastTurnValue(0.0f),
      m_bInterrupted(false),
      m_nLastTurnDistance(0),
      m_fLastTurnDuration(0.0f) {
    setTouchFlags(kDefaultTouchFlags);
}

WheelScroll::~WheelScroll() {
    CC_SAFE_RELEASE(m_pTurnAction);
}

WheelScroll* WheelScroll::create() {
    WheelScroll* wheel = new WheelScroll();
    if (wheel->init()) {
        wheel->autorelease();
        return wheel;
    }
    cocos2d::CCReleaseFailedInit(wheel);
    return nullptr;
}

void WheelScroll::SetUnitWidth(int width) {
    // Only stored: cells already placed do not move until ResetPos or SetChoose(int) lays them out
    // again, so set the width before adding cells.
    m_nUnitWidth = width;
}

bool WheelScroll::AddUnit(cocos2d::CCNode* unit, cocos2d::CCNode* copy) {
    // Refused before anything is stored, so the two vectors stay equally long and one index serves
    // both.
    if (!unit || !copy || unit == copy || unit->getParent() || copy->getParent()) return false;
    const int index = static_cast<int>(m_vUnits.size());
    // The vectors hold plain pointers; being children is what keeps the nodes alive, so a listed
    // cell must stay a child of the carousel.
    m_vUnits.push_back(unit);
    m_vCopies.push_back(copy);
    addChild(unit, kUnitZOrder);
    addChild(copy, kUnitZOrder);
    // With the anchor at zero a position is the cell's left edge, which the centring sums rely on.
    unit->setAnchorPoint(cocos2d::CCPointZero);
    copy->setAnchorPoint(cocos2d::CCPointZero);
    unit->setPosition(cocos2d::CCPoint(static_cast<float>(index * m_nUnitWidth), 0.0f));
    copy->setPosition(cocos2d::CCPoint(static_cast<float>((index + index) * m_nUnitWidth), 0.0f));
    m_nCount = static_cast<int>(m_vUnits.size());
    return true;
}

// Call this once all cells are added, because a copy's place depends on the final count. With 3
// cells of width 100, cell 1 goes to 100 and its copy to 400.
void WheelScroll::ResetPos() {
    for (int i = 0; i < m_nCount; ++i) {
        m_vUnits[i]->setPosition(cocos2d::CCPoint(static_cast<float>(i * m_nUnitWidth), 0.0f));
        m_vCopies[i]->setPosition(cocos2d::CCPoint(static_cast<float>((i + m_nCount) * m_nUnitWidth), 0.0f));
    }
    SetChoose();
}

void WheelScroll::SetChoose(int index) {
    if (index < 0 || index >= m_nCount) return;
    m_nChooseIndex = index;
    const int width = static_cast<int>(getContentSize().width);
    // The x of cell 0 that centres the wanted cell. With carousel width 300, 5 cells of 100 and
    // index 2 it is 150 - 50 - 200 = -100.
    int x0 = width / 2 - m_nUnitWidth / 2 - index * m_nUnitWidth;
    // A positive start would leave a gap at the left, so the row moves back by its full length and
    // the copy is centred instead. Index 0 in the same example gives 100, which becomes -400 and
    // puts its copy at 100.
    if (x0 >= 1) x0 -= m_nCount * m_nUnitWidth;
    for (int i = 0; i < m_nCount; ++i) {
        m_vUnits[i]->setPosition(cocos2d::CCPoint(static_cast<float>(x0 + i * m_nUnitWidth), 0.0f));
        m_vCopies[i]->setPosition(cocos2d::CCPoint(static_cast<float>(x0 + (i + m_nCount) * m_nUnitWidth), 0.0f));
    }
}

void WheelScroll::SetChoose() {
    const float centre = getContentSize().width * 0.5f;
    const int half = m_nUnitWidth / 2;
    for (int i = 0; i < m_nCount; ++i) {
        // How far right the cell must go to be centred, cut to whole points. With width 300 and
        // cells of 100, a cell at 80 gives 150 - 130 = 20.
        int d = static_cast<int>(centre - (m_vUnits[i]->getPositionX() + half));
        if (std::abs(d) > half) d = static_cast<int>(centre - (m_vCopies[i]->getPositionX() + half));
        // Neither the cell nor its copy is within half a cell of the centre. If two cells are
        // equally near, the lower index wins.
        if (std::abs(d) > half) continue;
        m_nChooseIndex = i;
        if (d != 0) {
            moveAll(static_cast<float>(d));
            // A snap to the right can pull the row off the left edge.
            OrderPos();
        }
        break;
    }
    // Told last, when the cells are in place, and also when no cell was near enough, in which case
    // the index is the earlier one.
    if (m_pListener && m_pfnListener) (m_pListener->*m_pfnListener)(this);
}

cocos2d::CCNode* WheelScroll::GetUnit(int index) {
    if (index < 0 || index >= static_cast<int>(m_vUnits.size())) return nullptr;
    return m_vUnits[index];
}

cocos2d::CCNode* WheelScroll::GetCopy(int index) {
    if (index < 0 || index >= static_cast<int>(m_vCopies.size())) return nullptr;
    return m_vCopies[index];
}

void WheelScroll::setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncN handler) {
    m_pListener = target;
    m_pfnListener = handler;
}

// Does not wrap. OrderPos itself uses this, so it must not call OrderPos in turn.
void WheelScroll::moveAll(float dx) {
    for (cocos2d::CCNode* unit : m_vUnits) unit->setPositionX(unit->getPositionX() + dx);
    for (cocos2d::CCNode* copy : m_vCopies) copy->setPositionX(copy->getPositionX() + dx);
}

void WheelScroll::Move(float dx) {
    moveAll(dx);
    OrderPos();
}

void WheelScroll::OrderPos() {
    if (m_vUnits.empty()) return;
    // Without a row width there is nothing to wrap by.
    const double total = static_cast<double>(m_nCount) * m_nUnitWidth;
    if (total <= 0.0) return;
    const double x = m_vUnits[0]->getPositionX();
    if (!std::isfinite(x)) return;
    // Whole rows, counted instead of stepped, so far-off positions cost nothing.
    double shift = 0.0;
    // Rounding up lands x within one row left of 0. With a row of 500, x = 120 moves by -500 to
    // -380, and x = -620 moves by +500 to -120.
    if (x > 0.0)
        shift = -std::ceil(x / total) * total;
    else if (x < -total)
        shift = std::ceil((-total - x) / total) * total;
    if (shift != 0.0) moveAll(static_cast<float>(shift));
}

void WheelScroll::AnimateBySpeed(float s) {
    using namespace wheelscroll_detail;
    // No cells or no pitch: there is no cell to turn to.
    if (m_nCount <= 0 || m_nUnitWidth <= 0 || m_vUnits.empty()) return;
    if (!std::isfinite(s)) s = 0.0f;
    const int unitWidth = m_nUnitWidth;
    const int total = m_nCount * unitWidth;
    const int half = unitWidth / 2;

    // Only a third of the release speed counts, so a flick needs more than 450 points per second,
    // and the effect stops growing at 9000.
    const float v = std::min(std::fabs(s / 3.0f), kMaxSpeed);
    float seconds = 0.0f;
    float dist = 0.0f;
    if (v > kMinFlickSpeed) {
        // Runs from 0.3 seconds just above the flick threshold to 1.8 at kMaxSpeed, where the
        // travel comes to about 2700 points.
        seconds = 1.5f * (v - kMinFlickSpeed) / 2850.0f + 0.3f;
        dist = v * seconds * 0.5f;
    }
    float centre = getContentSize().width * 0.5f;
    // Adds enough whole rows to exceed the travel, so the remainder below is not taken of a
    // negative number. A row is a multiple of the unit width, so the remainder itself does not
    // change.
    if (dist > 0.0f) centre += static_cast<float>((static_cast<int>(dist) / total + 1) * total);
    if (s < 0.0f) dist = -dist;
    // How much further right the cells must go, after travelling dist, for a cell to be centred.
    const int m = static_cast<int>(centre - m_vUnits[0]->getPositionX() - half - dist) % unitWidth;

    float distance;
    float duration;
    if (dist != 0.0f) {
        // Both directions round away from the start: a right turn adds m, a left turn adds the
        // rest of the cell, so a flick never falls short of its travel.
        distance = s >= 0.0f ? dist + m : dist - (unitWidth - m);
        duration = seconds;
    } else if (m > half) {
        // Without travel the nearer side wins, whatever the sign of s. With width 300, cells of
        // 100 and cell 0 at -170, m is 70, so the row goes 30 left in 0.18 seconds; at -130, m is
        // 30 and it goes 30 right.
        distance = static_cast<float>(-(unitWidth - m));
        duration = kSettleSeconds * 2.0f * (unitWidth - m) / unitWidth;
    } else {
        distance = static_cast<float>(m);
        // m is negative when the carousel is narrower than a cell: time the
        // settle by how far it goes.
        duration = kSettleSeconds * 2.0f * std::abs(m) / unitWidth;
    }
    startTurn(duration, static_cast<int>(distance), s);
}

void WheelScroll::startTurn(float duration, int distance, float turnValue) {
    using namespace wheelscroll_detail;
    // The action records the cells' positions as it is created, so they must not be moved between
    // here and runAction.
    MoveWheelScrollAction* move = MoveWheelScrollAction::create(duration, this, distance);
    cocos2d::CCActionInterval* eased = cocos2d::CCEaseOut::create(move, kEaseRate);
    cocos2d::CCAction* turn = cocos2d::CCSequence::createWithTwoActions(
        eased, cocos2d::CCCallFunc::create(this, callfunc_selector(WheelScroll::onTurnEnded)));
    if (!turn) return;
    // Two turns at once would fight over the cells.
    if (m_pTurnAction && !m_pTurnAction->isDone()) stopAction(m_pTurnAction);
    // Held apart from the engine's own hold, so that isDone can still be asked after the engine
    // has dropped the action. Retaining comes before the old turn is released.
    turn->retain();
    CC_SAFE_RELEASE(m_pTurnAction);
    m_pTurnAction = turn;
    m_fLastTurnValue = turnValue;
    m_nLastTurnDistance = distance;
    m_fLastTurnDuration = duration;
    runAction(turn);
}

void WheelScroll::onTurnEnded() {
    cocos2d::CCAction* ended = m_pTurnAction;
    SetChoose();
    // The turn's call holds the carousel: keeping a finished turn would keep
    // the carousel alive for good. Not when the listener started a new one;
    // last, as it may be the last reference.
    if (m_pTurnAction == ended) CC_SAFE_RELEASE_NULL(m_pTurnAction);
}

void WheelScroll::cleanup() {
    CommonLayer::cleanup();
    // Stopped by the cleanup; its call would hold the carousel.
    CC_SAFE_RELEASE_NULL(m_pTurnAction);
}

bool WheelScroll::initAfterCreate() {
    sortAllChildren();
    return true;
}

unsigned int WheelScroll::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                               cocos2d::CCTouch* touch) {
    using namespace wheelscroll_detail;
    switch (event) {
        case cocos2d::kCCTouchEventPress:
            m_nMoveCount = 0;
            m_fSpeed = 0.0f;
            // A stopped turn does not reach onTurnEnded, so the listener hears nothing and the
            // cells may rest between places. The flag lets a later Leave settle them.
            if (m_pTurnAction && !m_pTurnAction->isDone()) {
                stopAction(m_pTurnAction);
                m_bInterrupted = true;
            } else {
                m_bInterrupted = false;
            }
            CC_SAFE_RELEASE_NULL(m_pTurnAction);
            break;
        case cocos2d::kCCTouchEventDrag: {
            const int64_t previous = m_llLastMoveTime;
            const int64_t now = ShapeFunction::GetTime();
            // Noted for the first two moves as well, since DragEnd measures the finger's rest from
            // it.
            m_llLastMoveTime = now;
            // The first two moves only find where the finger is.
            if (m_nMoveCount < 2) {
                ++m_nMoveCount;
                m_tLastTouch = point;
                break;
            }
            const float dx = point.x - m_tLastTouch.x;
            Move(dx);
            // Points per millisecond turned into points per second: 12 points in 16 ms give 750.
            // Two moves within the same millisecond keep the earlier speed, which avoids dividing
            // by zero.
            if (now > previous) m_fSpeed = dx / static_cast<float>(now - previous) * 1000.0f;
            m_tLastTouch = point;
            break;
        }
        case cocos2d::kCCTouchEventDragEnd:
            // The drag settles the row itself, so a Leave that follows must not start a second
            // turn.
            m_bInterrupted = false;
            if (ShapeFunction::GetTime() - m_llLastMoveTime < kFlickWindowMs) {
                AnimateBySpeed(m_fSpeed);
            } else {
                // The finger rested before letting go: settle into the nearest cell.
                m_fSpeed = m_fSpeed > 0.0f ? kSettleSpeed : -kSettleSpeed;
                AnimateBySpeed(m_fSpeed);
            }
            break;
        case cocos2d::kCCTouchEventClick: {
            // The tap that stopped a turn does nothing else.
            if (m_bInterrupted) break;
            const float width = getContentSize().width;
            const int half = m_nUnitWidth / 2;
            // Positive for a tap left of the centre, which has to bring the cells to the right.
            const float d = width * 0.5f - point.x;
            if (std::fabs(d) <= half) break;
            if (m_nCount <= 0 || m_nUnitWidth <= 0) break;
            // Rounds the distance past the centre cell's edge up to whole cells. With width 300
            // and cells of 100, a tap at 250 is 100 off: 50 + 99 = 149, cut to 100, and the row
            // goes 100 left.
            const int n = static_cast<int>(std::fabs(d) - half) + m_nUnitWidth - 1;
            int distance = n - n % m_nUnitWidth;
            if (d < 0.0f) distance = -distance;
            // A carousel without width turns at once.
            const float duration = width > 0.0f ? std::abs(distance) / width : 0.0f;
            startTurn(duration, distance, d);
            break;
        }
        case cocos2d::kCCTouchEventLeave:
            // Finishes what the press broke off: the row settles on a cell and the listener is
            // told at the end.
            if (m_bInterrupted) AnimateBySpeed(m_fLastTurnValue > 0.0f ? kSettleSpeed : -kSettleSpeed);
            break;
        default:
            break;
    }
    return event & getTouchFlags();
}

void WheelScroll::visit() {
    // Returns before the push, so the matrix stack stays balanced.
    if (!isVisible()) return;
    kmGLPushMatrix();
    transform();
    // The clip must surround the children's drawing, and afterDraw must follow to end it.
    beforeDraw();
    visitChildrenAndDraw();
    afterDraw();
    kmGLPopMatrix();
}

void WheelScroll::draw() {
    if (!getShaderProgram()) return;
    CommonLayer::draw();
}

void WheelScroll::beforeDraw() {
    cocos2d::CCNode* parent = getParent();
    // The position is in the parent's space, while the clip rectangle starts from world
    // coordinates; without a parent it is used as it is.
    const cocos2d::CCPoint origin = parent ? parent->convertToWorldSpace(getPosition()) : getPosition();
    const float sx = getScaleX();
    const float sy = getScaleY();
    const cocos2d::CCSize& size = getContentSize();
    m_tScissor =
        CommonClipLayer::beginScissor(cocos2d::CCRect(sx * origin.x, sy * origin.y, sx * size.width, sy * size.height));
}

void WheelScroll::afterDraw() {
    CommonClipLayer::endScissor(m_tScissor);
    m_tScissor = CommonClipLayer::ScissorState();
}

// ---- MoveWheelScrollAction ----

MoveWheelScrollAction::MoveWheelScrollAction() : m_pCarousel(nullptr), m_nDistance(0) {}

MoveWheelScrollAction* MoveWheelScrollAction::create(float duration, WheelScroll* carousel, int distance) {
    MoveWheelScrollAction* action = new MoveWheelScrollAction();
    if (action->initWithCarousel(duration, carousel, distance)) {
        action->autorelease();
        return action;
    }
    cocos2d::CCReleaseFailedInit(action);
    return nullptr;
}

bool MoveWheelScrollAction::initWithCarousel(float duration, WheelScroll* carousel, int distance) {
    if (!initWithDuration(duration)) return false;
    m_pCarousel = carousel;
    m_nDistance = distance;
    m_vUnitStarts.clear();
    m_vCopyStarts.clear();
    // Without a carousel the action is still valid, but update does nothing.
    if (!carousel) return true;
    for (int i = 0; i < carousel->GetUnitCount(); ++i) {
        m_vUnitStarts.push_back(carousel->GetUnit(i)->getPosition());
        m_vCopyStarts.push_back(carousel->GetCopy(i)->getPosition());
    }
    return true;
}

// Works from the recorded starts rather than the current positions, so the wrapping done by
// OrderPos does not add up from step to step. With a row of 500, a start of -100 and a distance of
// 2700, t = 0.5 gives 1250, which is wrapped to -250.
void MoveWheelScrollAction::update(float t) {
    if (!m_pCarousel) return;
    const float offset = t * static_cast<float>(m_nDistance);
    // Cells added after the turn began are left where they are.
    const int count = std::min(m_pCarousel->GetUnitCount(), static_cast<int>(m_vUnitStarts.size()));
    for (int i = 0; i < count; ++i) {
        m_pCarousel->GetUnit(i)->setPosition(
            cocos2d::CCPoint(m_vUnitStarts[i].x + offset, m_vUnitStarts[i].y));
        m_pCarousel->GetCopy(i)->setPosition(
            cocos2d::CCPoint(m_vCopyStarts[i].x + offset, m_vCopyStarts[i].y));
    }
    m_pCarousel->OrderPos();
}

}  // namespace Tessarine
