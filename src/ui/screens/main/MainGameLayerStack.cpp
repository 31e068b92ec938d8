// The main game layer's UI stack: pushing, replacing and closing dialogs, the
// corner mask that decides which HUD groups stay visible, the registry of
// cached dialogs that are destroyed when they leave the stack, and the back key.

#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/mission/CMissionTrackLayer.h"

#include <cstddef>
#include <map>
#include <vector>

#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"

namespace Tessarine {

namespace mainstack_detail {

// Corner bits of the mask.
const unsigned int kChatBit = 0x02u;
const unsigned int kTrackerBit = 0x40u;
const unsigned int kStatusBit = 0x80u;
const unsigned int kGiftGroupBit = 0x100u;
// The main mission track control shows for any bit outside these.
const unsigned int kTrackCtlQuietBits = 0x42u;

const int kChatCorner = 1;
const int kTrackerCorner = 6;
const int kStatusCorner = 7;
const int kGiftCorner = 8;
const int kFirstBitCorner = 9;
// A locked button of this function keeps whatever state it has.
const int kUntouchedLockedClassify = 7;

const float kChatShowDelay = 0.5f;
const float kChatMoveSeconds = 0.25f;

// The chat parts slide in from below after a pause, or slide down and hide.
void moveChatPart(cocos2d::CCNode* node, const cocos2d::CCPoint& home, bool show) {
    if (!node) return;
    node->stopActionByTag(CMainGameLayer::kChatGroupActionTag);
    cocos2d::CCAction* action = nullptr;
    if (show) {
        action = cocos2d::CCSequence::create(
            cocos2d::CCDelayTime::create(kChatShowDelay), cocos2d::CCShow::create(),
            cocos2d::CCEaseBackOut::create(cocos2d::CCMoveTo::create(kChatMoveSeconds, home)), nullptr);
    } else {
        action = cocos2d::CCSequence::create(
            cocos2d::CCEaseBackIn::create(cocos2d::CCMoveTo::create(kChatMoveSeconds, cocos2d::CCPoint(home.x, 0.0f))),
            cocos2d::CCHide::create(), nullptr);
    }
    action->setTag(CMainGameLayer::kChatGroupActionTag);
    node->runAction(action);
}

bool isReleasedOnClose(cocos2d::CCNode* node) {
    CommonLayer* layer = dynamic_cast<CommonLayer*>(node);
    return layer && layer->releaseOnClose;
}

// Index of node in the stack, or -1.
long findStacked(const std::vector<CMainGameLayer::ui_stack_info>& stack, cocos2d::CCNode* node) {
    for (std::size_t i = 0; i < stack.size(); ++i)
        if (stack[i].node == node) return static_cast<long>(i);
    return -1;
}

// Drops one entry and lets its dialog go: hidden, destroyed when it is a
// registered dialog released on close, and the stack's retain given back.
// The entry leaves first, so a dialog that reacts to its hide sees the stack
// without it.
void removeStackEntry(CMainGameLayer* layer, std::vector<CMainGameLayer::ui_stack_info>& stack, std::size_t index) {
    cocos2d::CCNode* node = stack[index].node;
    stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(index));
    if (node->isVisible()) node->setVisible(false);
    if (isReleasedOnClose(node)) layer->removeExistLayer(node);
    node->release();
}

}  // namespace mainstack_detail

void CMainGameLayer::pushUI(cocos2d::CCNode* node, unsigned int mask, bool fullscreen) {
    if (!node || mainstack_detail::findStacked(uiStack, node) >= 0) return;
    if (fullscreen) {
        for (const ui_stack_info& entry : uiStack)
            if (entry.node->isVisible()) entry.node->setVisible(false);
    }
    node->retain();
    uiStack.push_back(ui_stack_info{node, mask, fullscreen});
    // Every dialog sits above every corner, the newest on top.
    node->removeFromParentAndCleanup(false);
    addChild(node, kStackZOrderBase + static_cast<int>(uiStack.size()));
    if (!node->isVisible()) node->setVisible(true);
    customShowCorner();
    closeScdBtns(!fullscreen);
}

void CMainGameLayer::pushCenterUI(cocos2d::CCNode* node) {
    pushUI(node, kCenterMask, false);
}

void CMainGameLayer::pushCenterUI(cocos2d::CCNode* node, unsigned int mask) {
    pushUI(node, mask, false);
}

void CMainGameLayer::pushFullscreenUI(cocos2d::CCNode* node, unsigned int mask) {
    pushUI(node, mask, true);
}

void CMainGameLayer::replaceUI(cocos2d::CCNode* node, unsigned int mask, bool fullscreen) {
    if (!node || mainstack_detail::findStacked(uiStack, node) >= 0) return;
    // Bottom first; taken out of the stack first, so a dialog that reacts to
    // its hide sees an empty stack.
    std::vector<ui_stack_info> old;
    old.swap(uiStack);
    for (const ui_stack_info& entry : old) {
        if (entry.node->isVisible()) entry.node->setVisible(false);
        if (mainstack_detail::isReleasedOnClose(entry.node)) removeExistLayer(entry.node);
        entry.node->release();
    }
    // On the empty stack the push hides nothing and stacks the node at the bottom.
    pushUI(node, mask, fullscreen);
}

void CMainGameLayer::replaceCenterUI(cocos2d::CCNode* node) {
    replaceUI(node, kCenterMask, false);
}

void CMainGameLayer::closeUI(cocos2d::CCNode* node) {
    if (!node) return;
    if (node->isVisible()) node->setVisible(false);
    const long index = mainstack_detail::findStacked(uiStack, node);
    if (index < 0) return;
    mainstack_detail::removeStackEntry(this, uiStack, static_cast<std::size_t>(index));
    if (!uiStack.empty()) {
        for (std::size_t i = 0; i < uiStack.size(); ++i)
            reorderChild(uiStack[i].node, kStackZOrderBase + static_cast<int>(i));
        customshowTopmostUI();
    }
    customShowCorner();
}

void CMainGameLayer::popTopmostUI(cocos2d::CCNode* node, bool) {
    if (!node) return;
    if (node->isVisible()) node->setVisible(false);
    if (mainstack_detail::findStacked(uiStack, node) < 0) return;
    while (!uiStack.empty()) {
        const bool last = uiStack.back().node == node;
        mainstack_detail::removeStackEntry(this, uiStack, uiStack.size() - 1);
        if (last) break;
    }
    customshowTopmostUI();
    customShowCorner();
}

void CMainGameLayer::closeTopmostUI() {
    if (!uiStack.empty()) {
        mainstack_detail::removeStackEntry(this, uiStack, uiStack.size() - 1);
        customshowTopmostUI();
    }
    customShowCorner();
}

void CMainGameLayer::closeAllUI() {
    while (!uiStack.empty()) mainstack_detail::removeStackEntry(this, uiStack, uiStack.size() - 1);
    customShowCorner();
}

void CMainGameLayer::customshowTopmostUI() {
    if (uiStack.empty()) return;
    const ui_stack_info& top = uiStack.back();
    if (!top.node->isVisible()) top.node->setVisible(true);
    if (top.fullscreen || uiStack.size() == 1) return;
    // Down to the first full-screen entry, which is shown too.
    for (std::size_t i = uiStack.size() - 1; i-- > 0;) {
        cocos2d::CCNode* node = uiStack[i].node;
        if (!node->isVisible()) node->setVisible(true);
        if (uiStack[i].fullscreen) break;
    }
}

void CMainGameLayer::customShowCorner() {
    unsigned int mask = kAllCorners;
    for (std::size_t i = uiStack.size(); i-- > 0;) {
        mask &= uiStack[i].mask;
        if (uiStack[i].fullscreen) break;
    }
    cornerMask = mask;
    // With the last dialog gone, the area is as the player left it, so the
    // button pressed a moment ago is where it was.
    showCorner(mask & ~(uiStack.empty() && funcAreaUnfolded ? kUnfoldClearedBits : kStackClearedBits));
}

void CMainGameLayer::showCorner(unsigned int mask) {
    using namespace mainstack_detail;

    if (cocos2d::CCNode* chat = corners[kChatCorner]) {
        const bool show = (mask & kChatBit) != 0;
        moveChatPart(chat, chatButtonHome, show);
        moveChatPart(chatTicker, chatTickerHome, show);
    }

    applyFuncAreaMask(mask);

    if (CMissionTrackLayer* tracker = dynamic_cast<CMissionTrackLayer*>(corners[kTrackerCorner])) {
        if (mask & kTrackerBit)
            tracker->setHide(false, 0.5f, true);
        else
            tracker->setHide(true, 0.01f, true);
    }

    if (cocos2d::CCNode* trackCtl = NodeUtil::getDeepChildByTag(this, kTagMissionTrackCtl))
        trackCtl->setVisible((mask & ~kTrackCtlQuietBits) != 0);

    if (cocos2d::CCNode* status = corners[kStatusCorner]) {
        const bool show = (mask & kStatusBit) != 0;
        status->setVisible(show);
        if (buffGrid) buffGrid->setVisible(show);
        if (talkButton && talkButton->getValid()) talkButton->setVisible(show);
    }

    if (cocos2d::CCNode* group = corners[kGiftCorner]) {
        const bool show = (mask & kGiftGroupBit) != 0;
        cocos2d::CCArray* children = group->getChildren();
        for (unsigned int i = 0; children && i < children->count(); ++i) {
            MainFuncBtn* button = dynamic_cast<MainFuncBtn*>(static_cast<cocos2d::CCObject*>(children->objectAtIndex(i)));
            if (button && button->getValid()) button->setVisible(show);
        }
    }

    for (int index = kFirstBitCorner; index < kCornerCount; ++index) {
        cocos2d::CCNode* node = corners[index];
        if (!node) continue;
        MainFuncBtn* button = dynamic_cast<MainFuncBtn*>(node);
        if (button && !button->getValid() && static_cast<int>(button->getFuncClassify()) == kUntouchedLockedClassify)
            continue;
        node->setVisible((mask & (1u << index)) != 0);
    }
}

void CMainGameLayer::setCorner(unsigned long index, cocos2d::CCNode* node) {
    if (index >= static_cast<unsigned long>(kCornerCount)) return;
    corners[index] = node;
    if (!node) return;
    // Held across the move so the old parent's release cannot free it.
    node->retain();
    node->removeFromParentAndCleanup(false);
    addChild(node, kCornerZOrderBase + static_cast<int>(index));
    node->release();
}

bool CMainGameLayer::isFullscreenUIShowed() const {
    for (const ui_stack_info& entry : uiStack)
        if (entry.fullscreen && entry.node->isVisible()) return true;
    return false;
}

cocos2d::CCNode* CMainGameLayer::addExistLayer(cocos2d::CCNode** slot) {
    if (!slot || !*slot) return nullptr;
    cocos2d::CCNode* node = *slot;
    // Registered again: the earlier retain is given back, one retain stays.
    if (existLayers.count(node)) node->autorelease();
    existLayers[node] = slot;
    node->retain();
    return node;
}

void CMainGameLayer::removeExistLayer(cocos2d::CCNode* node) {
    auto found = existLayers.find(node);
    if (!node || found == existLayers.end()) return;
    cocos2d::CCNode** slot = found->second;
    existLayers.erase(found);
    // The getter builds a new dialog next time.
    *slot = nullptr;
    node->removeFromParentAndCleanup(true);
    node->autorelease();
}

void CMainGameLayer::keyBackClicked() {
    if (uiStack.empty()) {
        // The cache slot holds the settings dialog as a node.
        if (getSetUpLayer()) pushFullscreenUI(m_pSetUpLayer, 0);
        return;
    }
    closeTopmostUI();
}

}  // namespace Tessarine
