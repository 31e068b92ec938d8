/*
 * Plays the count-in by giving each stage node its own delayed grow-and-fade action, all started
 * at once by doAction. A separate tagged action on the layer waits out the whole count-in and then
 * calls onCountInEnd, which hands control back through the stored callback.
 */
#include "ui/screens/battle/BattleBeginLayer.h"

#include "cocos2d/CCAction.h"
#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/NodeUtil.h"

namespace Tessarine {

namespace battlebeginlayer_detail {

// Grows while it fades: the fade waits a little so the stage is seen whole.
cocos2d::CCFiniteTimeAction* StageRun(float delay) {
    using namespace cocos2d;
    // Easing out makes the growth fast at first and slow at the end.
    CCFiniteTimeAction* grow =
        CCEaseOut::create(CCScaleTo::create(BattleBeginLayer::kStageScaleSeconds, BattleBeginLayer::kStageScale),
                          BattleBeginLayer::kStageEaseRate);
    // Delay and fade add up to 0.2 + 0.5 = 0.7 seconds, the same as the growth, so both end
    // together.
    CCFiniteTimeAction* fade = CCSequence::create(CCDelayTime::create(BattleBeginLayer::kStageFadeDelay),
                                                  CCFadeOut::create(BattleBeginLayer::kStageFadeSeconds), nullptr);
    return CCSequence::create(CCDelayTime::create(delay), CCShow::create(), CCSpawn::create(grow, fade, nullptr),
                              nullptr);
}

}  // namespace battlebeginlayer_detail

const char* const BattleBeginLayer::kLayoutPath = "ui/config/battle/ui_config_battle_begin.xml";

bool BattleBeginLayer::initAfterCreate() {
    for (int i = 0; i < kStageCount; ++i) {
        if (cocos2d::CCNode* stage = NodeUtil::getDeepChildByTag(this, kFirstStageTag + i)) stage->setVisible(false);
    }
    return CommonLayer::initAfterCreate();
}

void BattleBeginLayer::doAction(const CountInEnd& onEnd) {
    m_nStagesPlayed = 0;
    for (int i = 0; i < kStageCount; ++i) {
        cocos2d::CCNode* stage = NodeUtil::getDeepChildByTag(this, kFirstStageTag + i);
        if (!stage) continue;
        // The delay follows the index, not the number found: stages start at 0, 0.7 and 1.4
        // seconds, and a missing one leaves its gap.
        stage->runAction(battlebeginlayer_detail::StageRun(kStageInterval * static_cast<float>(i)));
        ++m_nStagesPlayed;
    }
    // A replay restarts the wait for the end.
    stopActionByTag(kCountInEndActionTag);
    m_onEnd = onEnd;
    if (m_onEnd) {
        cocos2d::CCAction* end = cocos2d::CCSequence::create(
            cocos2d::CCDelayTime::create(kCountInSeconds),
            cocos2d::CCCallFunc::create(this, callfunc_selector(BattleBeginLayer::onCountInEnd)), nullptr);
        end->setTag(kCountInEndActionTag);
        runAction(end);
    }
}

void BattleBeginLayer::onCountInEnd() {
    // Taken first: the scene may remove the banner from the callback.
    CountInEnd onEnd = m_onEnd;
    // Emptied before the call, so a callback that starts doAction again does not have its new
    // handler wiped afterwards.
    m_onEnd = CountInEnd();
    if (onEnd) onEnd();
}

}  // namespace Tessarine
