/*
 * Plays the end of a battle as a chain of timed cocos2d actions: a panel drops in, smaller parts
 * follow, stars or arena effects play, then the layer shrinks away and may ask its parent for the
 * chest screen. Becoming visible starts the chain, and the steps hand control on through
 * CCCallFunc at the end of a sequence. The arena layer shares the reset, sweep and fade helpers
 * but brings its own fall and effects. Resting positions are recorded in initAfterCreate, so that
 * has to run before the first showing, and initResult has to store the outcome before the stars
 * are played.
 */
#include "ui/screens/battle/BattleResultLayer.h"

#include "app/AppDelegate.h"
#include "battle/BattleUnitsManager.h"
#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "base/XString.h"
#include "net/packets/BattlePackets.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace battleresultlayer_detail {

// Both result screens lift the panel by this much before dropping it, so the moves that follow
// must add up to -800 for it to land where the layout put it.
const float kRise = 800.0f;
const float kEntryDelay = 0.2f;
const float kDropSeconds = 0.3f;
const float kPartRise = 50.0f;
const float kPartFade = 0.1f;
const float kPartDrop = 0.2f;
const float kSecondPartDelay = 0.05f;
const float kFadePartDelay = 0.2f;
const float kStarStepDelay = 0.4f;
// Has to stay above kStarSettleSeconds: the panel pulses for successive stars run as separate
// actions on one node, and with 0.25 against 0.1 one pulse is over before the next begins.
const float kStarInterval = 0.25f;
const float kStarStartScale = 10.0f;
const float kStarSettleScale = 0.9f;
const float kStarSettleSeconds = 0.1f;
const float kPanelPulseScale = 0.95f;
const float kSweepDelay = 1.25f;
const float kSweepDelay2 = 1.6f;
const float kSweepSeconds = 0.2f;
const float kSweepStep = 250.0f;
const float kClosingDelay = 1.8f;
const float kClosingFade = 0.5f;
const float kFadeAwaySeconds = 0.1f;
// The arena's panel falls past its place and springs back.
const float kArenaFall = 1000.0f;
const float kArenaFallSeconds = 0.3f;
const float kArenaBounce = 200.0f;
const float kArenaBounceSeconds = 0.1f;
const float kArenaEffectDelay = 0.2f;
const float kPulseScale = 1.2f;
const float kPulseSeconds = 0.3f;
const float kSwingDelay = 0.6f;
const cocos2d::CCPoint kSwingJump(-20.0f, 20.0f);
const int kWorldBossKind = 2;

// Gives an empty pointer when there is no app delegate, so callers test the result before using
// it.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// A hero without attributes yields an empty string, which callers treat as no picture to load.
kdx_singlebyte::XString Portrait(const QMHeroUnit& hero) {
    return hero.attribute ? hero.attribute->HeadIcon : kdx_singlebyte::XString();
}

// The cast turns a null node, or one that is not a label, into null, so the result of part() can
// be passed in unchecked.
void SetText(cocos2d::CCNode* node, const kdx_singlebyte::XString& text) {
    if (cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(node)) label->setString(text.c_str());
}

// Nodes that do not implement CCRGBAProtocol, and null ones, are left as they are.
void SetOpacity(cocos2d::CCNode* node, cocos2d::GLubyte opacity) {
    if (cocos2d::CCRGBAProtocol* rgba = dynamic_cast<cocos2d::CCRGBAProtocol*>(node)) rgba->setOpacity(opacity);
}

cocos2d::CCFiniteTimeAction* Delay(float seconds) {
    return cocos2d::CCDelayTime::create(seconds);
}

// With no app or no battle the answer is false, which makes callbackAnimeEnd take the branch that
// brings up the chests.
bool IsWorldBossBattle() {
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<BattleUnitsManager> battle = app ? app->get_Battle() : stl::shared_ptr<BattleUnitsManager>();
    return battle && battle->get_Kind() == kWorldBossKind;
}

}  // namespace battleresultlayer_detail

CBattleResultLayer::CBattleResultLayer() : m_nStarCount(0), m_nFirstClear(0), m_cShade(0) {
    for (int i = 0; i < kStarCount; ++i) {
        m_pStars[i] = nullptr;
        m_pStarEffects[i] = nullptr;
    }
    // The swing part belongs to the arena layer but is listed here because both classes share
    // m_Homes and resetParts. A tag absent from the layout simply stays unknown and is skipped.
    // The list must match kMovingParts in length, since a shorter one would be padded with tag 0.
    const int moving[kMovingParts] = {kPanelTag, kDropPartTag, kDropPartTag2, kSweepTag, kSweepTag2,
                                      CJJCResultLayer::kSwingPartTag};
    for (int i = 0; i < kMovingParts; ++i) m_Homes[i] = Home{moving[i], cocos2d::CCPoint(), 0.0f, false};
}

CBattleResultLayer::~CBattleResultLayer() {}

// On success the layer belongs to the autorelease pool, so the caller must add it to a parent or
// retain it before the pool drains. Null means init failed.
CBattleResultLayer* CBattleResultLayer::create() {
    CBattleResultLayer* layer = new CBattleResultLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// Searches the tree again on every call and may find nothing, so each caller copes with null. The
// const_cast lets const methods use the search.
cocos2d::CCNode* CBattleResultLayer::part(int tag) const {
    return NodeUtil::getDeepChildByTag(const_cast<CBattleResultLayer*>(this), tag);
}

cocos2d::CCNode* CBattleResultLayer::getStar(int index) const {
    return index >= 0 && index < kStarCount ? m_pStars[index] : nullptr;
}

CommonSprite* CBattleResultLayer::getStarEffect(int index) const {
    return index >= 0 && index < kStarCount ? m_pStarEffects[index] : nullptr;
}

bool CBattleResultLayer::initAfterCreate() {
    int missing = 0;
    for (int i = 0; i < kStarCount; ++i) {
        // Stars and their effects are cached as plain pointers without a retain here, so they are
        // usable just as long as those children stay in the tree.
        m_pStars[i] = part(kFirstStarTag + i);
        if (!m_pStars[i]) missing = kFirstStarTag + i;
        m_pStarEffects[i] = dynamic_cast<CommonSprite*>(part(kFirstStarEffectTag + i));
        if (!m_pStarEffects[i]) missing = kFirstStarEffectTag + i;
    }
    // The animations use relative moves, so the layout's own position and rotation are saved while
    // nothing has moved yet. Saving them later could record a half-finished move as the resting
    // place.
    for (Home& home : m_Homes) {
        if (cocos2d::CCNode* node = part(home.tag)) {
            home.at = node->getPosition();
            home.rotation = node->getRotation();
            home.known = true;
        }
    }
    // fadeAway drives the layer's opacity to 0, so the starting value is kept for resetParts to
    // put back.
    m_cShade = getOpacity();
    setTouchEnabled(true);
    // A missing node is logged but does not fail the setup, because later steps check for null.
    // The variable holds the last missing tag, so one log line can stand for several nodes.
    if (missing != 0) cocos2d::CCLog("CBattleResultLayer::initAfterCreate faild : cannot find node by tag[%d]", missing);
    return true;
}

void CBattleResultLayer::setTimeAndCombo(unsigned int seconds, unsigned int highestCombo) {
    using namespace battleresultlayer_detail;
    kdx_singlebyte::XString time;
    // For example 3725 seconds gives 1 hour, 3725 / 60 % 60 = 2 minutes and 5 seconds, shown as
    // "01 : 02 : 05". Hours do not wrap and simply grow wider from 100 on.
    time.Format("%.2d : %.2d : %.2d", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60));
    SetText(part(kTimeTag), time);
    kdx_singlebyte::XString combo;
    combo.Format("%u", highestCombo);
    SetText(part(kComboTag), combo);
}

void CBattleResultLayer::initResult(const NetPacket_BattleCompleteResult& packet, unsigned int highestCombo) {
    using namespace battleresultlayer_detail;
    // Stored before the hero check, so the star step has its count even when there is no hero. In
    // that case the portrait, time and combo keep their current content.
    m_nStarCount = packet.result;
    m_nFirstClear = packet.resultExtra;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    cocos2d::CCNode* portrait = part(kPortraitTag);
    const kdx_singlebyte::XString image = Portrait(*hero);
    if (portrait && !image.IsEmpty())
        NodeUtil::createBgImage(portrait, image.c_str(), cocos2d::CCRect(0, 0, 0, 0), -1, -3, false, true);
    setTimeAndCombo(packet.duration, highestCombo);
}

// Every call with true replays the whole sequence from the start, even if the layer was already
// showing, because showStartAnimation resets the parts first.
void CBattleResultLayer::setVisible(bool visible) {
    CommonLayer::setVisible(visible);
    if (!visible) {
        CLeadInfoLayer::Close(nullptr);
        return;
    }
    if (AppDelegate* app = sharedAppDelegate()) {
        app->StopPlayMusic();
        app->PlayConfiguredSound("Sound/BattleEnd");
    }
    showStartAnimation();
}

unsigned int CBattleResultLayer::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event, cocos2d::CCTouch*) {
    // The result takes the touches and answers none, the back key included.
    return getTouchFlags() & event;
}

// Brings the layer back to its state before any animation, so a replay can start after a finished
// or an interrupted run. It undoes the zero scale, zero opacity and disabled touch left by
// fadeAway.
void CBattleResultLayer::resetParts() {
    using namespace battleresultlayer_detail;
    stopAllActions();
    setScale(1.0f);
    setOpacity(m_cShade);
    setTouchEnabled(true);
    for (const Home& home : m_Homes) {
        cocos2d::CCNode* node = home.known ? part(home.tag) : nullptr;
        if (!node) continue;
        // Actions are stopped before the position is restored, otherwise a move still running
        // would carry the node away from its home again.
        node->stopAllActions();
        node->setPosition(home.at);
        node->setRotation(home.rotation);
        node->setScale(1.0f);
    }
    const int hidden[] = {kDropPartTag, kDropPartTag2, kFadePartTag, kFadePartTag2, kSweepTag, kSweepTag2,
                          kClosingPartTag};
    for (int tag : hidden) {
        if (cocos2d::CCNode* node = part(tag)) {
            node->stopAllActions();
            node->setVisible(false);
            // The fade-ins that follow start from transparent. The arena version depends on this,
            // as it makes its parts visible before their fade has begun.
            SetOpacity(node, 0);
        }
    }
    for (int i = 0; i < kStarCount; ++i) {
        if (m_pStars[i]) {
            m_pStars[i]->stopAllActions();
            m_pStars[i]->setVisible(false);
        }
        if (m_pStarEffects[i]) {
            m_pStarEffects[i]->stopAllActions();
            m_pStarEffects[i]->setVisible(false);
        }
    }
}

void CBattleResultLayer::showStartAnimation() {
    using namespace battleresultlayer_detail;
    // Must come first: the lift below is added to the current position, so a panel left in
    // mid-drop would otherwise land in the wrong place.
    resetParts();
    cocos2d::CCNode* panel = part(kPanelTag);
    if (!panel) return;
    panel->setVisible(false);
    panel->setPosition(panel->getPosition() + cocos2d::CCPoint(0, kRise));
    // Hidden for 0.2 s, then down 800 in 0.3 s with a slight overshoot from the easing. The next
    // step hangs on the panel's own sequence, so stopping the panel's actions also cancels that
    // step.
    panel->runAction(cocos2d::CCSequence::create(
        Delay(kEntryDelay), cocos2d::CCShow::create(),
        cocos2d::CCEaseBackOut::create(cocos2d::CCMoveBy::create(kDropSeconds, cocos2d::CCPoint(0, -kRise))),
        cocos2d::CCCallFunc::create(this, callfunc_selector(CBattleResultLayer::callbackMoveEnd)), nullptr));
}

void CBattleResultLayer::callbackMoveEnd() {
    using namespace battleresultlayer_detail;
    const int drops[2] = {kDropPartTag, kDropPartTag2};
    for (int i = 0; i < 2; ++i) {
        cocos2d::CCNode* node = part(drops[i]);
        if (!node) continue;
        // Raised 50 now and lowered 50 by the action, so the part ends at home. The second part
        // starts 0.05 s after the first.
        node->setPosition(node->getPosition() + cocos2d::CCPoint(0, kPartRise));
        node->runAction(cocos2d::CCSequence::create(
            Delay(kSecondPartDelay * i), cocos2d::CCShow::create(), cocos2d::CCFadeIn::create(kPartFade),
            cocos2d::CCEaseBackOut::create(cocos2d::CCMoveBy::create(kPartDrop, cocos2d::CCPoint(0, -kPartRise))),
            nullptr));
    }
    for (int tag : {kFadePartTag, kFadePartTag2}) {
        if (cocos2d::CCNode* node = part(tag))
            node->runAction(cocos2d::CCSequence::create(Delay(kFadePartDelay), cocos2d::CCShow::create(),
                                                        cocos2d::CCFadeIn::create(kPartFade), nullptr));
    }
    // The slowest part above settles after 0.05 + 0.1 + 0.2 = 0.35 s, so the stars at 0.4 s begin
    // once everything is at rest.
    runAction(cocos2d::CCSequence::create(
        Delay(kStarStepDelay), cocos2d::CCCallFunc::create(this, callfunc_selector(CBattleResultLayer::callbackStarAction)),
        nullptr));
}

// Sends two streaks across, one after the other, stretching to double width on the first half and
// shrinking back on the second. Delays count from this call: the first runs from 1.25 to 1.65 s,
// the second from 1.6 to 2.0 s.
void CBattleResultLayer::runSweeps() {
    using namespace battleresultlayer_detail;
    const int tags[2] = {kSweepTag, kSweepTag2};
    const float delays[2] = {kSweepDelay, kSweepDelay2};
    for (int i = 0; i < 2; ++i) {
        cocos2d::CCNode* sweep = part(tags[i]);
        if (!sweep) continue;
        // Two steps of 250 to the right are cancelled by the instant move of -500, made after
        // CCHide so the jump back is not seen.
        sweep->runAction(cocos2d::CCSequence::create(
            Delay(delays[i]), cocos2d::CCShow::create(),
            cocos2d::CCSpawn::create(cocos2d::CCFadeIn::create(kSweepSeconds),
                                     cocos2d::CCMoveBy::create(kSweepSeconds, cocos2d::CCPoint(kSweepStep, 0)),
                                     cocos2d::CCScaleTo::create(kSweepSeconds, 2.0f, 1.0f), nullptr),
            cocos2d::CCSpawn::create(cocos2d::CCFadeOut::create(kSweepSeconds),
                                     cocos2d::CCMoveBy::create(kSweepSeconds, cocos2d::CCPoint(kSweepStep, 0)),
                                     cocos2d::CCScaleTo::create(kSweepSeconds, 1.0f), nullptr),
            cocos2d::CCHide::create(), cocos2d::CCMoveBy::create(0.0f, cocos2d::CCPoint(-2.0f * kSweepStep, 0)),
            nullptr));
    }
}

void CBattleResultLayer::callbackStarAction() {
    using namespace battleresultlayer_detail;
    cocos2d::CCNode* panel = part(kPanelTag);
    // The count comes from the packet, so it is capped to keep the array index in range. Zero
    // lights no star and leaves just the sweeps and the closing part.
    const unsigned int shown = m_nStarCount < static_cast<unsigned int>(kStarCount) ? m_nStarCount : kStarCount;
    for (unsigned int i = 0; i < shown; ++i) {
        const float delay = kStarInterval * static_cast<float>(i);
        if (cocos2d::CCNode* star = m_pStars[i]) {
            // resetParts hides the stars but does not reset their scale, so the large starting
            // size is set here. Star 2, for instance, waits 0.5 s, shrinks from 10 to 0.9 in 0.1
            // s, then snaps to 1.
            star->setScale(kStarStartScale);
            star->runAction(cocos2d::CCSequence::create(
                Delay(delay), cocos2d::CCShow::create(),
                cocos2d::CCEaseBackOut::create(cocos2d::CCScaleTo::create(kStarSettleSeconds, kStarSettleScale)),
                cocos2d::CCScaleTo::create(0.0f, 1.0f), nullptr));
        }
        CommonSprite* effect = m_pStarEffects[i];
        cocos2d::CCFiniteTimeAction* play = effect ? effect->copyManualAnimationOnce() : nullptr;
        // Without an animation to play, the effect stays hidden as resetParts left it.
        if (play) {
            effect->setVisible(false);
            effect->runAction(cocos2d::CCSequence::create(Delay(delay), cocos2d::CCShow::create(), play,
                                                          cocos2d::CCHide::create(), nullptr));
        }
        if (panel)
            panel->runAction(cocos2d::CCSequence::create(Delay(delay),
                                                         cocos2d::CCScaleTo::create(kStarSettleSeconds, kPanelPulseScale),
                                                         cocos2d::CCScaleTo::create(0.0f, 1.0f), nullptr));
    }
    runSweeps();
    if (cocos2d::CCNode* closing = part(kClosingPartTag))
        closing->runAction(cocos2d::CCSequence::create(Delay(kClosingDelay), cocos2d::CCShow::create(),
                                                       cocos2d::CCFadeIn::create(kClosingFade), nullptr));
    // The time counts from this step, not from the first showing. The closing part is fully in
    // after 1.8 + 0.5 = 2.3 s, so a kAnimeSeconds below that would cut it short.
    runAction(cocos2d::CCSequence::create(
        Delay(kAnimeSeconds), cocos2d::CCCallFunc::create(this, callfunc_selector(CBattleResultLayer::callbackAnimeEnd)),
        nullptr));
}

// Null when the layer has no parent or sits under another kind of node; fadeAway then opens no
// chests.
CBattleMainLayer* CBattleResultLayer::hud() const {
    return dynamic_cast<CBattleMainLayer*>(const_cast<CBattleResultLayer*>(this)->getParent());
}

// Cancels what is pending on the panel and the layer, so no later step of the chain can fire, then
// shrinks the layer to nothing in 0.1 s. The layer is not hidden: it stays visible at scale 0 with
// touch off until resetParts restores it.
void CBattleResultLayer::fadeAway(bool chestsFollow) {
    using namespace battleresultlayer_detail;
    if (cocos2d::CCNode* panel = part(kPanelTag)) panel->stopAllActions();
    stopAllActions();
    setTouchEnabled(false);
    runAction(cocos2d::CCSpawn::create(cocos2d::CCFadeOut::create(kFadeAwaySeconds),
                                       cocos2d::CCScaleTo::create(kFadeAwaySeconds, 0.0f), nullptr));
    if (!chestsFollow) return;
    // Called at once, without waiting for the fade, so the chest screen comes up while this layer
    // is still shrinking.
    if (CBattleMainLayer* host = hud()) host->showTreasureBoxLayer();
}

void CBattleResultLayer::callbackAnimeEnd() {
    // A world boss pays out by ranking, not by chests.
    fadeAway(!battleresultlayer_detail::IsWorldBossBattle());
}

// ---- the arena result ----

CJJCResultLayer* CJJCResultLayer::create() {
    // The base create() would build a CBattleResultLayer, so this class needs its own, with the
    // same ownership rule.
    CJJCResultLayer* layer = new CJJCResultLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

void CJJCResultLayer::initResult(const NetPacket_JJCBattleCompleteResult& packet, unsigned int highestCombo) {
    using namespace battleresultlayer_detail;
    m_bWin = packet.win != 0;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    if (CommonSprite* portrait = dynamic_cast<CommonSprite*>(part(kPortraitTag))) {
        const kdx_singlebyte::XString image = Portrait(*hero);
        // The sprite serves merely to load the texture. If there is no image name or loading
        // fails, the portrait keeps its present picture and still gets the win or loss tint below.
        cocos2d::CCSprite* picture = image.IsEmpty() ? nullptr : cocos2d::CCSprite::create(image.c_str());
        if (picture && picture->getTexture()) {
            portrait->setTexture(picture->getTexture());
            const cocos2d::CCSize size = picture->getTexture()->getContentSize();
            // Changing the texture does not change the visible rectangle, so it is set to the full
            // size of the new image; otherwise the old crop would be applied to it.
            portrait->setTextureRect(cocos2d::CCRect(0, 0, size.width, size.height));
        }
        portrait->setColor(m_bWin ? cocos2d::ccWHITE : cocos2d::ccGRAY);
    }
    SetText(part(kNameTag), hero->get_ShowName());
    if (cocos2d::CCNode* mark = part(kWinMarkTag)) mark->setVisible(m_bWin);
    if (cocos2d::CCNode* mark = part(kLossMarkTag)) mark->setVisible(!m_bWin);
    setTimeAndCombo(packet.duration, highestCombo);
}

void CJJCResultLayer::showStartAnimation() {
    using namespace battleresultlayer_detail;
    resetParts();
    cocos2d::CCNode* panel = part(kPanelTag);
    if (!panel) return;
    panel->setVisible(false);
    panel->setPosition(panel->getPosition() + cocos2d::CCPoint(0, kRise));
    // Up 800 beforehand, down 1000, then up 200 comes to 0, so the panel ends at home. Changing
    // one of the three distances means adjusting another.
    panel->runAction(cocos2d::CCSequence::create(
        Delay(kEntryDelay), cocos2d::CCShow::create(),
        cocos2d::CCMoveBy::create(kArenaFallSeconds, cocos2d::CCPoint(0, -kArenaFall)),
        cocos2d::CCMoveBy::create(kArenaBounceSeconds, cocos2d::CCPoint(0, kArenaBounce)),
        cocos2d::CCCallFunc::create(this, callfunc_selector(CBattleResultLayer::callbackMoveEnd)), nullptr));
}

void CJJCResultLayer::callbackMoveEnd() {
    using namespace battleresultlayer_detail;
    const int drops[2] = {kDropPartTag, kDropPartTag2};
    for (int i = 0; i < 2; ++i) {
        cocos2d::CCNode* node = part(drops[i]);
        if (!node) continue;
        node->setVisible(true);
        node->setPosition(node->getPosition() + cocos2d::CCPoint(0, kPartRise));
        // Fade and drop run together here, taking 0.1 s, where the base version fades first and
        // drops afterwards.
        node->runAction(cocos2d::CCSequence::create(
            Delay(kSecondPartDelay * i),
            cocos2d::CCEaseBackOut::create(cocos2d::CCSpawn::create(
                cocos2d::CCMoveBy::create(kPartFade, cocos2d::CCPoint(0, -kPartRise)),
                cocos2d::CCFadeIn::create(kPartFade), nullptr)),
            nullptr));
    }
    for (int tag : {kFadePartTag, kFadePartTag2}) {
        if (cocos2d::CCNode* node = part(tag)) {
            node->setVisible(true);
            node->runAction(cocos2d::CCSequence::create(Delay(kFadePartDelay), cocos2d::CCFadeIn::create(kPartFade),
                                                        nullptr));
        }
    }
    // The effects start at 0.2 s, just as the two fading parts begin to appear. The star step is
    // not used, so the stars and the closing part stay hidden as resetParts left them.
    runAction(cocos2d::CCSequence::create(
        Delay(kArenaEffectDelay),
        cocos2d::CCCallFunc::create(this, callfunc_selector(CJJCResultLayer::callbackResultEffect)), nullptr));
}

void CJJCResultLayer::callbackResultEffect() {
    using namespace battleresultlayer_detail;
    if (cocos2d::CCNode* pulse = part(kPulsePartTag))
        pulse->runAction(cocos2d::CCSequence::create(cocos2d::CCScaleTo::create(kPulseSeconds, kPulseScale),
                                                     cocos2d::CCScaleTo::create(kPulseSeconds, 1.0f), nullptr));
    // Starts at 0.6 s, when the pulse of 0.3 + 0.3 s has ended. The turns add up to 50 - 20 + 20 =
    // 50 degrees and the jump is not undone, so the part comes to rest away from home; resetParts
    // puts it back before a replay.
    if (cocos2d::CCNode* swing = part(kSwingPartTag))
        swing->runAction(cocos2d::CCSequence::create(
            Delay(kSwingDelay), cocos2d::CCMoveBy::create(0.0f, kSwingJump), cocos2d::CCRotateBy::create(0.3f, 50.0f),
            cocos2d::CCRotateBy::create(0.2f, -20.0f), cocos2d::CCRotateBy::create(0.2f, 20.0f), nullptr));
    runSweeps();
    runAction(cocos2d::CCSequence::create(
        Delay(kAnimeSeconds), cocos2d::CCCallFunc::create(this, callfunc_selector(CBattleResultLayer::callbackAnimeEnd)),
        nullptr));
}

// Unlike the base version this asks for the chests whatever the battle kind.
void CJJCResultLayer::callbackAnimeEnd() {
    fadeAway(true);
}

}  // namespace Tessarine
