/*
 * Switches tabs in a grid: a touch is matched to a cell, activateBtn asks the delegate, turns that
 * unit on and then turns the other units off. Each unit shows one of two faces, which it picks up
 * from its children in onAfterChildPrepared, so that has to run before On, Off or setString can
 * affect them. Handlers run in the middle of a switch and may release the bar or the unit, which
 * is why both retain themselves around the call.
 */
#include "ui/controls/CTabControlButton.h"

#include "app/AppDelegate.h"
#include "cocos2d/CCTouch.h"
#include "ui/controls/CTTFLabel.h"

namespace Tessarine {

namespace ctabcontrolbutton_detail {

// Replaces a held face, keeping a reference while the unit holds it.
void holdFace(cocos2d::CCNode*& slot, cocos2d::CCNode* face) {
    // Retained before the old one is released, so putting the same face in again can't destroy it.
    if (face) face->retain();
    if (slot) slot->release();
    slot = face;
}

void setFaceText(cocos2d::CCNode* face, const kdx_singlebyte::XString& text) {
    // A null face or one of another type is skipped, so a tab may have a picture for one face and
    // a label for the other.
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(face)) label->setString(text.c_str());
}

}  // namespace ctabcontrolbutton_detail

// ---------------------------------------------------------------- CTabBtnUnit

CTabBtnUnit::CTabBtnUnit() : chosenFace(nullptr), normalFace(nullptr), target(nullptr), handler(nullptr) {}

// Gives back the references that holdFace took.
CTabBtnUnit::~CTabBtnUnit() {
    if (chosenFace) chosenFace->release();
    if (normalFace) normalFace->release();
}

CTabBtnUnit* CTabBtnUnit::create() {
    CTabBtnUnit* unit = new CTabBtnUnit();
    unit->autorelease();
    return unit;
}

void CTabBtnUnit::On(bool fire) {
    if (normalFace) normalFace->setVisible(false);
    if (chosenFace) chosenFace->setVisible(true);
    // The handler may drop the last other reference to the unit.
    retain();
    // A null target or handler simply means that nothing is called; the face has changed by then,
    // so the handler sees the tab as on.
    if (fire && target && handler) (target->*handler)(this);
    if (!clickSound.IsEmpty()) {
        if (AppDelegate* app = sharedAppDelegate()) app->PlaySound(clickSound.c_str(), false);
    }
    release();
}

void CTabBtnUnit::Off() {
    if (normalFace) normalFace->setVisible(true);
    if (chosenFace) chosenFace->setVisible(false);
}

void CTabBtnUnit::setTarget(cocos2d::CCObject* newTarget, cocos2d::SEL_MenuHandler newHandler) {
    target = newTarget;
    handler = newHandler;
}

void CTabBtnUnit::setString(const kdx_singlebyte::XString& text) {
    ctabcontrolbutton_detail::setFaceText(chosenFace, text);
    ctabcontrolbutton_detail::setFaceText(normalFace, text);
}

// May run again after the children change: each slot takes the current child with its tag, and
// becomes null when there is none.
void CTabBtnUnit::onAfterChildPrepared() {
    ctabcontrolbutton_detail::holdFace(chosenFace, getChildByTag(kChosenFaceTag));
    ctabcontrolbutton_detail::holdFace(normalFace, getChildByTag(kNormalFaceTag));
}

// ---------------------------------------------------------- CTabControlButton

CTabControlButton::CTabControlButton() : choosedIndex(0), delegate(nullptr) {
    // Assigned rather than added, so the bar answers exactly these events, whatever the base class
    // had set.
    m_uTouchFlags = kTouchFlags;
}

CTabControlButton::~CTabControlButton() {}

CTabControlButton* CTabControlButton::createWithData(const cocos2d::CCSize& unitSize, unsigned int rows,
                                                     unsigned int cols, const cocos2d::CCSize& margin,
                                                     unsigned int rowSpace, unsigned int colSpace) {
    CTabControlButton* bar = new CTabControlButton();
    if (bar->initWithData(unitSize, rows, cols, margin, rowSpace, colSpace)) {
        bar->autorelease();
        return bar;
    }
    cocos2d::CCReleaseFailedInit(bar);
    return nullptr;
}

unsigned int CTabControlButton::getChoosedIndex() {
    return choosedIndex;
}

void CTabControlButton::setChoosedIndex(unsigned int index) {
    choosedIndex = index;
    // The delegate is asked here too, and the unit's click sound plays even though its handler
    // isn't run.
    activateBtn(index, false);
}

void CTabControlButton::setDelegate(CTabControlButtonDelegate* newDelegate) {
    // As null is ignored, a delegate can be replaced but not cleared here; it must live as long as
    // the bar can switch tabs.
    if (newDelegate) delegate = newDelegate;
}

bool CTabControlButton::activateBtn(unsigned int index, bool fire) {
    if (index >= m_vUnits.size()) return false;
    cocos2d::CCNode* chosen = m_vUnits[index];
    // The tab's handler may change the bar or drop the last other reference
    // to it: hold both and walk the cells as they are afterwards.
    retain();
    chosen->retain();
    // A cell that isn't a tab unit skips the delegate and leaves choosedIndex alone, but the other
    // tabs are still turned off and the answer is true.
    if (CTabBtnUnit* unit = dynamic_cast<CTabBtnUnit*>(chosen)) {
        // Asked before anything changes, so a refusal leaves the faces and choosedIndex as they
        // were; both references must be given back on this path as well.
        if (delegate && !delegate->BeforeUnitBtnActive(index)) {
            chosen->release();
            release();
            return false;
        }
        // Stored before On, so a handler that reads getChoosedIndex gets the new tab.
        choosedIndex = index;
        unit->On(fire);
    }
    for (size_t i = 0; i < m_vUnits.size(); ++i) {
        // Compared by pointer, not by index, since the handler may have moved the cells.
        if (m_vUnits[i] == chosen) continue;
        if (CTabBtnUnit* other = dynamic_cast<CTabBtnUnit*>(m_vUnits[i])) other->Off();
    }
    chosen->release();
    release();
    return true;
}

bool CTabControlButton::activateBtnByTag(int tag, bool fire) {
    for (size_t i = 0; i < m_vUnits.size(); ++i) {
        // The first match decides: if its switch is refused, later units with the same tag aren't
        // tried.
        if (m_vUnits[i] && m_vUnits[i]->getTag() == tag) return activateBtn(static_cast<unsigned int>(i), fire);
    }
    return false;
}

int CTabControlButton::getBtnTagByIndex(unsigned int index) {
    cocos2d::CCNode* unit = getUnit(index);
    return unit ? unit->getTag() : -1;
}

unsigned int CTabControlButton::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                                     cocos2d::CCTouch* touch) {
    if (m_vUnits.empty()) return 0;
    // Worked out now, because the member can't be read once a handler has released the bar.
    const unsigned int answer = event & m_uTouchFlags;
    if (event != cocos2d::kCCTouchEventClick && event != cocos2d::kCCTouchEventDragEnd) return answer;
    // Without a touch the dispatcher's point (in the bar's space) stands in.
    const cocos2d::CCPoint location = touch ? touch->getLocation() : convertToWorldSpace(point);
    for (size_t i = 0; i < m_vUnits.size(); ++i) {
        cocos2d::CCNode* unit = m_vUnits[i];
        if (!unit) continue;
        // In the unit's own space the box starts at (0, 0): for an unscaled unit whose left edge
        // is at x 100, a touch at x 130 becomes 30.
        const cocos2d::CCPoint local = unit->convertToNodeSpace(location);
        const cocos2d::CCSize& size = unit->getContentSize();
        const cocos2d::CCRect box(0, 0, size.width, size.height);
        if (box.containsPoint(local)) {
            // The bar may be gone after this: touch nothing of it afterwards.
            activateBtn(static_cast<unsigned int>(i), true);
            break;
        }
    }
    return answer;
}

}  // namespace Tessarine
