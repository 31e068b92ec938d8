// The battle HUD's status displays: the hero panel with its bars and
// warnings, the combo number, the battle timer, the boss bar, the texts, the
// pools of damage numbers and hit animations the battle model draws, the
// buff grids, the pet shown before the fight and the famous-person banner.
#include <algorithm>
#include <cstdio>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/Delegate.h"
#include "battle/BattleManager.h"
#include "battle/BattleStageAttribute.h"
#include "battle/BattleUnitsManager.h"
#include "battle/BuffAttribute.h"
#include "battle/HeroBattleManager.h"
#include "battle/QMBattleStateUnit.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCActionProgressTimer.h"
#include "cocos2d/CCLabelBMFont.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCProgressTimer.h"
#include "cocos2d/CCProtocols.h"
#include "cocos2d/CCScheduler.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "map/AnimateAction.h"
#include "map/Shape.h"
#include "map/ShapeFunction.h"
#include "subject/QMHeroStateSubject.h"
#include "tables/AttributeContent.h"
#include "tables/FamousAttribute.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/BuffWidgets.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CRollLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/SkillWidgets.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "ui/screens/battle/BattleScene.h"
#include "unit/QMBattleUnit.h"
#include "unit/QMChat.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"

namespace Tessarine {

namespace battlemainlayerstatus_detail {

// One second serves the hero's life, mana and XP bars, an experience gain that only moves forward,
// and the boss bar that ends up partly filled.
const float kBarSeconds = 1.0f;
// A level-up takes two of these steps, to 100 and then up from 0, so it lasts as long as a plain
// gain of kBarSeconds.
const float kExpStepSeconds = 0.5f;
// CCBlink spreads the two blinks over the two seconds, and updateHeroHp repeats that for as long
// as life stays low.
const float kWarningBlinkSeconds = 2.0f;
const unsigned int kWarningBlinks = 2;
const float kBossWarningSeconds = 2.0f;
// The exponent of the easing: a bar that empties completely starts slowly and speeds up, while the
// bar that stays starts fast and settles slowly.
const float kBossBarRate = 4.0f;
// Counted from the end of the drains of the upper bars. It equals kBarSeconds, so the panel hides
// just as the last bar reaches zero.
const float kBossHideDelay = 1.0f;
// Time actions of the battle timer (marker and flashes), replaced together.
const int kTimerCueAction = 0x7E51;
// The tag lets a later life change find the pending hide on the boss panel and cancel it.
const int kBossHideAction = 0x7E52;
// The share of elapsed time, not of time left: in a battle of 100 s the marker comes up after 80
// s.
const float kMarkerShare = 0.8f;
// Seconds left on the clock when the flash runs. A battle that is not longer than a lead gets no
// flash for it.
const int kFlashLeadSeconds[] = {30, 10};
const float kFlashScale = 50.0f;
const float kFlashSeconds = 1.0f;
const float kFlashHold = 0.5f;
const float kComboPulseScale = 1.6f;
const float kComboPulseUp = 0.1f;
const float kComboPulseDown = 0.02f;
const float kComboSlideSeconds = 0.05f;
// The combo group starts this far to the right of its home position and slides left into place.
const float kComboSlideFrom = 30.0f;
const unsigned int kTutorialTimerGuide = 200;
const unsigned int kStageTimerGuide = 2001;
const unsigned int kStageTimerGuideLevel = 13;
const unsigned int kFamousGuideStep = 220;
const unsigned int kDefaultHeadImage = 20;
const char* const kBossWarningSound = "Sound/battle/boss_waring01.mp3";
// Per kind: the configuration key of its font and the labels made at start.
const struct {
    const char* fontKey;
    size_t initial;
} kDamagePools[CBattleMainLayer::kDamageKinds] = {
    {"BattleEffect/DamageHeal", 1},
    {"BattleEffect/DamageEnemy", 30},
    {"BattleEffect/DamageHero", 3},
    {"BattleEffect/DamageCritialEnemy", 30},
};
// The XP point's flight.
const float kXPPointScale = 0.2f;
// The rise of 40 and the drop of 20 leave the point 20 above its start before it flies to the bar.
const float kXPPointRise = 40.0f;
const float kXPPointDrop = -20.0f;
const float kXPPointRiseSeconds = 0.1f;
const float kXPPointDropSeconds = 0.05f;
const float kXPPointHold = 0.3f;
const float kXPPointFlight = 0.8f;

// Taking long long lets callers pass both signed and unsigned 32-bit values without a change of
// sign.
kdx_singlebyte::XString Decimal(long long value) {
    kdx_singlebyte::XString text;
    text.Format("%lld", value);
    return text;
}

// The product is formed in float, so large values do not overflow an integer. A maximum of zero or
// less gives 0 instead of a division by zero. The result is not clamped: 50 of 200 gives 25, and
// 250 of 200 gives 125.
float Percent(long long current, long long maximum) {
    if (maximum <= 0) return 0.0f;
    return static_cast<float>(current) * 100.0f / static_cast<float>(maximum);
}

// Without an application object the result is an empty string, the same value the pool setup takes
// to mean that nothing is configured.
kdx_singlebyte::XString ConfigValue(const char* key) {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getConfig().FindAttribValueEx(key) : kdx_singlebyte::XString();
}

// A dynamic_cast of a null pointer gives null, so the result of part() can go in unchecked;
// callers test only the bar they get back.
cocos2d::CCProgressTimer* Bar(cocos2d::CCNode* node) {
    return dynamic_cast<cocos2d::CCProgressTimer*>(node);
}

// Buff cells: the battle's buffs, the pet's buffs and their descriptions.
// The pet grids list every buff of the hero, up to this many.
const size_t kMaxBuffCells = 32;
const float kPetBuffShowDelay = 0.5f;
// Rows open one after the other: row 3 waits 0.1 + 3 * 0.1 = 0.4 s and stays open for 1.5 + 3 *
// 0.05 = 1.65 s.
const float kInfoRowDelay = 0.1f;
const float kInfoRowDelayStep = 0.1f;
const float kInfoRowHold = 1.5f;
const float kInfoRowHoldStep = 0.05f;
const float kTouchedInfoRowHold = 2.0f;
const float kInfoRowFoldedScale = 0.3f;
const float kInfoRowScaleSeconds = 0.05f;
const int kPetBuffEffect = 2;
// The pet beside the hero before the fight.
const int kPetStageTag = 0x7E53;
const float kPetOffsetX = 100.0f;
const char* const kPetStandAction = "待机";
const unsigned int kPetLeaveEffect = 26;
const int kPetLeaveEffectZ = 1000;
const float kPetLeaveSeconds = 0.5f;
// The famous-person banner.
const float kFamousTimeScale = 0.1f;
const float kFamousSeconds = 0.1f;
const float kFamousSlideSeconds = 0.05f;
const float kFamousSlideShare = 0.9f;
const float kFamousFadeSeconds = 0.03f;
const float kFamousFlashSeconds = 0.01f;
const float kFamousFlashHold = 0.06f;
const GLubyte kFamousFlashOpacity = 200;

CommonGrid* Grid(cocos2d::CCNode* node) {
    return dynamic_cast<CommonGrid*>(node);
}

// The result is a reference, so the empty list has to be static; a local one would be gone before
// the caller could loop over it.
const std::vector<stl::shared_ptr<QMBattleBuffUnit>>& HeroBuffs(const HeroBattleManager* controller) {
    static const std::vector<stl::shared_ptr<QMBattleBuffUnit>> none;
    return controller ? controller->GetBuffs() : none;
}

// A negative stack count is passed as 0, since the cast to unsigned would turn it into a huge
// number. A permanent buff passes 0 as its expiry. Callers check the buff and its record first.
void FillBuffCell(BuffUnitCtl& cell, const QMBattleBuffUnit& buff) {
    cell.SetData(buff.record, buff.stack < 0 ? 0u : static_cast<unsigned int>(buff.stack),
                 buff.permanent ? 0 : static_cast<long long>(buff.expiry));
}

// A description row folds open after delay, stays hold seconds and folds
// away again.
void PopInfoRow(cocos2d::CCNode* row, float delay, float hold) {
    // A row touched again while it is open still has its old sequence, whose hide would cut the
    // new showing short, so that goes first.
    row->stopAllActions();
    row->setScaleX(1.0f);
    row->setScaleY(kInfoRowFoldedScale);
    // Off the stage the sequence would only wait, so the row is left folded with its visibility as
    // it was.
    if (!row->isRunning()) return;
    // The row stays hidden through the delay and then grows from 0.3 to full height. The closing
    // step shrinks only the height, to 0, and the width stays at 1. The next call sets the height
    // back to 0.3 before it starts.
    row->runAction(cocos2d::CCSequence::create(
        cocos2d::CCDelayTime::create(delay), cocos2d::CCShow::create(),
        cocos2d::CCScaleTo::create(kInfoRowScaleSeconds, 1.0f), cocos2d::CCDelayTime::create(hold),
        cocos2d::CCScaleTo::create(kInfoRowScaleSeconds, 1.0f, 0.0f), cocos2d::CCHide::create(), nullptr));
}

// Only the world-boss panel keeps the pet from the show.
bool PetShowAllowed(const CBattleScene* scene) {
    // Without a scene the answer is no, so both the pet's entrance and its leaving are skipped.
    return scene && !scene->getGlobalBossLayer();
}

// The scene's own record comes first and the one held by the battle units second. Null means
// neither exists, and initPetShow then places the pet relative to the origin.
const BattleSceneAttribute* SceneRecord(const CBattleScene* scene) {
    if (!scene) return nullptr;
    if (scene->getSceneRecord()) return scene->getSceneRecord();
    return scene->getBattleUnits() ? scene->getBattleUnits()->get_SceneRecord() : nullptr;
}

// The head image of the famous person whose skill this is; empty without one.
kdx_singlebyte::XString FamousPicture(unsigned int skillId) {
    // Two lookups in a row: the skill id finds the skill record, whose person key finds the
    // person's record with the picture path. A miss in either table ends in an empty string, and
    // the banner then appears without a face.
    const SkillAttribute* skill =
        AttributeContent::__LoadAttributeList__<SkillAttribute>("db/SkillAttribute.xml").FindAttribute(skillId);
    if (!skill || skill->FamousPerson == _GUID()) return kdx_singlebyte::XString();
    const FamousAttribute* person =
        AttributeContent::__LoadAttributeList__<FamousAttribute>("db/FamousAttribute.xml")
            .FindAttributeByGuid(skill->FamousPerson);
    return person ? person->ICONWAYS : kdx_singlebyte::XString();
}

// The scheduler of the battle scene the HUD stands in.
cocos2d::CCScheduler* FamousScheduler(cocos2d::CCNode* hud) {
    // The HUD's parent is taken to be the scene. showFamousBanner and callbackFamousEnd both ask
    // here, so time is slowed and set back on the same scheduler while the HUD keeps its parent.
    cocos2d::CCNode* scene = hud ? hud->getParent() : nullptr;
    return scene ? scene->getScheduler() : nullptr;
}

// Holds the pet's figure for as long as the HUD holds this node; the
// figure's sprite is its child, so the figure lets go of the sprite before
// the node releases it.
class PetStage : public cocos2d::CCNode {
public:
    // Follows the usual cocos2d creation pattern: the caller gets an autoreleased node and must
    // add it to a parent, or retain it, to keep it beyond the current frame.
    static PetStage* create() {
        PetStage* stage = new PetStage();
        if (!stage->init()) {
            cocos2d::CCReleaseFailedInit(stage);
            return nullptr;
        }
        // The figure is made only after init has succeeded, so the failure path above has nothing
        // but the node to dispose of.
        stage->shape.CreateInstance();
        stage->autorelease();
        return stage;
    }
    // As a member of the derived class it is destroyed before the CCNode destructor runs, and that
    // destructor is what releases the child sprite. Moving the figure to a place that outlives the
    // node would turn this order round.
    REF<ActionShape> shape;
};

}  // namespace battlemainlayerstatus_detail

// These are the names under which UIXMLMgr looks up the common control templates, so they have to
// match the layout data exactly.
const char* const CBattleMainLayer::kBuffUnitTemplate = "common_buff_unit";
const char* const CBattleMainLayer::kBuffInfoUnitTemplate = "common_buff_info_unit";
const char* const CBattleMainLayer::kFamousTemplate = "battle_famous";
const char* const CBattleMainLayer::kXPPointTemplate = "xp_point";
const char* const CBattleMainLayer::kXPFullTemplate = "xp_full";

// ---- subscriptions ----

void CBattleMainLayer::subscribeHero() {
    // Without a hero nothing is subscribed and the stored weak pointers keep their old values.
    stl::shared_ptr<QMHeroUnit> lead = hero();
    if (!lead) return;
    // The events ignore a second subscription of the same handler.
    lead->singleValueEvent +=
        QMHeroUnit::SingleValueEvent::DelegateType(this, &CBattleMainLayer::OnHeroValueChanged);
    lead->battleEvent += QMBattleUnit::BattleEvent::DelegateType(this, &CBattleMainLayer::onBattleHeroChanged);
    // The weak pointers remember exactly which objects were subscribed to. unsubscribeHero works
    // from them and not from hero(), which could return a different unit by then, and they do not
    // keep the hero alive.
    m_wpHero = lead;
    if (const stl::shared_ptr<QMBaseChat>& chat = lead->chats[ChatType_System]) {
        chat->chatEvent += QMBaseChat::ChatEventDelegate::DelegateType(this, &CBattleMainLayer::onChatChanged);
        m_wpSystemChat = chat;
    }
    if (lead->heroStateSubject) {
        lead->heroStateSubject->event +=
            QMHeroStateSubject::StateEvent::DelegateType(this, &CBattleMainLayer::onHeroStateChanged);
        m_wpHeroState = lead->heroStateSubject;
    }
}

// Takes back each handler that subscribeHero added, from the very objects it was added to. An
// object that has already been destroyed took its event along, so a failed lock needs no further
// work.
void CBattleMainLayer::unsubscribeHero() {
    if (stl::shared_ptr<QMHeroUnit> lead = m_wpHero.lock()) {
        lead->singleValueEvent -=
            QMHeroUnit::SingleValueEvent::DelegateType(this, &CBattleMainLayer::OnHeroValueChanged);
        lead->battleEvent -= QMBattleUnit::BattleEvent::DelegateType(this, &CBattleMainLayer::onBattleHeroChanged);
    }
    if (stl::shared_ptr<QMBaseChat> chat = m_wpSystemChat.lock())
        chat->chatEvent -= QMBaseChat::ChatEventDelegate::DelegateType(this, &CBattleMainLayer::onChatChanged);
    if (stl::shared_ptr<QMHeroStateSubject> state = m_wpHeroState.lock())
        state->event -= QMHeroStateSubject::StateEvent::DelegateType(this, &CBattleMainLayer::onHeroStateChanged);
    // With the pointers cleared, a second call finds nothing to lock and does nothing.
    m_wpHero = stl::weak_ptr<QMHeroUnit>();
    m_wpSystemChat = stl::weak_ptr<QMBaseChat>();
    m_wpHeroState = stl::weak_ptr<QMHeroStateSubject>();
}

// Sends a changed hero value to the matching panel update. The updates read the hero again instead
// of using the passed value; only the XP case looks at value and delta. Other kinds of value are
// ignored.
void CBattleMainLayer::OnHeroValueChanged(SingleValueClassify kind, int value, int delta) {
    switch (kind) {
        case SVC_Level:
            updateHeroLevel();
            break;
        case SVC_Exp:
            updateHeroExp();
            break;
        case SVC_XP:
            // Only a gain sends a point flying; spending XP just moves the bar.
            if (delta > 0) flyXPPoint();
            // updateHeroXp only ever adds the full effect, so an XP value of zero takes it away
            // here. The holder and the effect carry the same tag, which works because the search
            // covers just the holder's own children.
            if (value == 0)
                if (cocos2d::CCNode* holder = part(kXPFullTag)) holder->removeChildByTag(kXPFullTag, true);
            updateHeroXp();
            break;
        default:
            break;
    }
}

// The event serves only as a signal: the update methods read life and mana from the hero
// themselves.
void CBattleMainLayer::onBattleHeroChanged(QMBattleUnit*, BattleUnitEvent event, int) {
    if (event == BUE_LifeChanged)
        updateHeroHp();
    else if (event == BUE_ManaChanged)
        updateHeroMp();
}

void CBattleMainLayer::onChatChanged(ChatEvent event, ChatType, int, const kdx_singlebyte::XString& text,
                                     const kdx_singlebyte::XString&, const kdx_singlebyte::XString&, bool,
                                     unsigned int, unsigned int, unsigned char) {
    // The handler hears every event of the system chat, but only broadcasts belong in the rolling
    // line.
    if (event != ChatEvent_SystemBroadcast) return;
    if (CRollLabel* line = dynamic_cast<CRollLabel*>(part(kSystemLineTag))) line->setString(text.c_str());
}

void CBattleMainLayer::onHeroStateChanged(PassiveSkillState, int, int, int) {}

// ---- the hero panel ----

void CBattleMainLayer::setLabelText(int tag, const kdx_singlebyte::XString& text) const {
    // CCLabelProtocol is an interface beside CCNode, so this cross cast accepts any kind of label.
    // A missing part or a node that is no label is passed over silently.
    if (cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(part(tag)))
        label->setString(text.c_str());
}

void CBattleMainLayer::runBar(cocos2d::CCProgressTimer* bar, float percent, float seconds) {
    if (!bar) return;
    // Two progress actions on one bar would both write its percentage every frame, so the earlier
    // one has to go first.
    bar->stopAllActions();
    // An action given to a node off the stage would never run nor let it go.
    if (!bar->isRunning()) {
        bar->setPercentage(percent);
        return;
    }
    // Starting from the percentage now on show keeps a bar from jumping when it is interrupted. If
    // it was on its way from 80 to 60 and stands at 70 when 40 comes in, it goes from 70 to 40.
    bar->runAction(cocos2d::CCProgressFromTo::create(seconds, bar->getPercentage(), percent));
}

void CBattleMainLayer::updateHeroLevel() {
    stl::shared_ptr<QMHeroUnit> lead = hero();
    if (!lead) return;
    setLabelText(kLevelTag, battlemainlayerstatus_detail::Decimal(lead->get_Level()));
    if (cocos2d::CCNode* head = part(kHeadTag)) {
        // The picture comes from the hero's attribute record. Without a record or a path the
        // default head image is used, and if that is empty too, the picture on show stays.
        kdx_singlebyte::XString image = lead->attribute ? lead->attribute->HeadIcon2 : kdx_singlebyte::XString();
        if (image.IsEmpty()) image = UIXMLMgr::sharedUIXMLMgr()->get_ImgPath(battlemainlayerstatus_detail::kDefaultHeadImage);
        if (!image.IsEmpty())
            NodeUtil::createBgImage(head, image.c_str(), cocos2d::CCRect(0, 0, 0, 0), -2, -3, false, false);
    }
}

void CBattleMainLayer::updateHeroVIP() {
    if (stl::shared_ptr<QMHeroUnit> lead = hero())
        setLabelText(kVipTag, battlemainlayerstatus_detail::Decimal(lead->get_SingleValue(SVC_Vip)));
}

void CBattleMainLayer::updateHeroName() {
    if (stl::shared_ptr<QMHeroUnit> lead = hero()) setLabelText(kNameTag, lead->get_ShowName());
}

void CBattleMainLayer::updateHeroCombatValue() {
    if (stl::shared_ptr<QMHeroUnit> lead = hero())
        setLabelText(kCombatValueTag, battlemainlayerstatus_detail::Decimal(lead->CombatValue_TotalValue()));
}

void CBattleMainLayer::updateHeroExp() {
    using namespace battlemainlayerstatus_detail;
    stl::shared_ptr<QMHeroUnit> lead = hero();
    if (!lead) return;
    // With 150 points of 600 this gives 25, which both the bar and the label use.
    const float pct = Percent(lead->get_SingleValue(SVC_Exp), lead->get_MaxExp());
    if (cocos2d::CCProgressTimer* bar = Bar(part(kExpBarTag))) {
        // The stop comes before the comparison below, which uses the percentage the bar has
        // reached at this moment. If it shows 90 and the new share is 20, it runs from 90 to 100
        // and then from 0 to 20. The margin of 0.01 keeps float rounding from passing for a
        // level-up.
        bar->stopAllActions();
        if (!bar->isRunning()) {
            bar->setPercentage(pct);
        } else if (bar->getPercentage() > pct + 0.01f) {
            // Fewer points than shown: a level went by, so the bar fills up first.
            bar->runAction(cocos2d::CCSequence::create(cocos2d::CCProgressTo::create(kExpStepSeconds, 100.0f),
                                                       cocos2d::CCProgressFromTo::create(kExpStepSeconds, 0.0f, pct),
                                                       nullptr));
        } else {
            bar->runAction(cocos2d::CCProgressTo::create(kBarSeconds, pct));
        }
    }
    kdx_singlebyte::XString text;
    // The label takes the final value at once while the bar is still moving. The doubled percent
    // sign prints a single one.
    text.Format("%.2f%%", static_cast<double>(pct));
    setLabelText(kExpLabelTag, text);
}

void CBattleMainLayer::updateHeroXp() {
    stl::shared_ptr<QMHeroUnit> lead = hero();
    if (!lead) return;
    const unsigned int value = lead->get_SingleValue(SVC_XP);
    // The bar is scaled against the fixed kFullXP, not against a value of the hero.
    runBar(battlemainlayerstatus_detail::Bar(part(kXPBarTag)),
           battlemainlayerstatus_detail::Percent(value, kFullXP), battlemainlayerstatus_detail::kBarSeconds);
    cocos2d::CCNode* holder = part(kXPFullTag);
    // The effect appears only at exactly the full value. The check for an existing child keeps
    // repeated updates at full XP from stacking a second effect on the first.
    if (value != static_cast<unsigned int>(kFullXP) || !holder || holder->getChildByTag(kXPFullTag)) return;
    if (cocos2d::CCNode* full = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<CommonNode>(kXPFullTemplate, holder))
        full->setTag(kXPFullTag);
}

// Sends a small point from above the hero's figure to the XP bar; OnHeroValueChanged calls it for
// each gain. It is decoration only, as the bar itself is moved by updateHeroXp.
void CBattleMainLayer::flyXPPoint() {
    using namespace battlemainlayerstatus_detail;
    stl::shared_ptr<QMHeroUnit> lead = hero();
    ActionShape* shape = lead ? lead->GetActionShape() : nullptr;
    cocos2d::CCNode* figure = shape ? shape->GetNode() : nullptr;
    cocos2d::CCNode* target = part(kXPBarTag);
    // The figure needs a parent for the conversion of its position. Off the stage the flight would
    // not run, and the point would stay on the HUD because its removal is the last step of the
    // flight.
    if (!figure || !figure->getParent() || !target || !isRunning()) return;
    cocos2d::CCNode* point = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<CommonNode>(kXPPointTemplate, this);
    if (!point) return;
    // Above the hero's head, where its name stands.
    const cocos2d::CCPoint head(figure->getPositionX(), figure->getPositionY() + figure->getContentSize().height);
    // The figure and the HUD have different parents, so the position goes from the figure's parent
    // to world space and from there into the HUD's own space.
    point->setPosition(convertToNodeSpace(figure->getParent()->convertToWorldSpace(head)));
    point->setScale(kXPPointScale);
    // The target is fixed when the point starts; if the bar moves during the flight, the point
    // does not follow it.
    const cocos2d::CCPoint end =
        convertToNodeSpace(target->getParent() ? target->getParent()->convertToWorldSpace(target->getPosition())
                                               : target->getPosition());
    // The steps add up to 0.1 + 0.1 + 0.05 + 0.3 + 0.8 = 1.35 s. An easing exponent of 1 makes the
    // last flight linear. The callback at the end takes the point off the HUD.
    point->runAction(cocos2d::CCSequence::create(
        cocos2d::CCMoveBy::create(kXPPointRiseSeconds, cocos2d::CCPoint(0, kXPPointRise)),
        cocos2d::CCScaleTo::create(kXPPointRiseSeconds, 1.0f),
        cocos2d::CCMoveBy::create(kXPPointDropSeconds, cocos2d::CCPoint(0, kXPPointDrop)),
        cocos2d::CCDelayTime::create(kXPPointHold),
        cocos2d::CCEaseIn::create(cocos2d::CCMoveTo::create(kXPPointFlight, end), 1.0f),
        cocos2d::CCCallFuncN::create(this, callfuncN_selector(CBattleMainLayer::removeNode)), nullptr));
}

// Serves as the last step of sequences that run on the node itself. The cleanup also stops the
// node's remaining actions, so nothing placed after this step in a sequence would run.
void CBattleMainLayer::removeNode(cocos2d::CCNode* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

// Updates the life bar, its label, the low-life warning and the potion hint, and starts the
// famous-person guide at the first drop.
void CBattleMainLayer::updateHeroHp() {
    using namespace battlemainlayerstatus_detail;
    stl::shared_ptr<QMHeroUnit> lead = hero();
    if (!lead) return;
    const int maximum = lead->GetBattleDataWithBuff(1);
    const float pct = Percent(lead->life, maximum);
    cocos2d::CCProgressTimer* bar = Bar(part(kLifeBarTag));
    // This has to be read before runBar, which on a bar off the stage sets the new percentage at
    // once and would hide the drop. The comparison is between shares, so a higher maximum with
    // unchanged life counts as a drop too.
    const bool dropped = bar && bar->getPercentage() > pct;
    runBar(bar, pct, kBarSeconds);
    kdx_singlebyte::XString text;
    text.Format("%u/%d", lead->life, maximum);
    setLabelText(kLifeLabelTag, text);

    cocos2d::CCNode* warning = part(kLowLifeTag);
    // The hint is used only when there is a potion key for it to point at.
    cocos2d::CCNode* hint = keyPart(kPotionKeyTag) ? part(kPotionHintTag) : nullptr;
    // m_bLowLife remembers which side of the limit the hero is on, so only a crossing changes the
    // warning. Without it, each hit at low life would start the blinking over. A share exactly at
    // the limit counts as low.
    if (pct <= kLowLifePercent && !m_bLowLife) {
        m_bLowLife = true;
        if (warning) {
            warning->stopAllActions();
            warning->setVisible(true);
            if (isRunning())
                warning->runAction(
                    cocos2d::CCRepeatForever::create(cocos2d::CCBlink::create(kWarningBlinkSeconds, kWarningBlinks)));
        }
        if (hint) hint->setVisible(true);
    } else if (m_bLowLife && pct > kLowLifePercent) {
        m_bLowLife = false;
        if (warning) {
            // The blink switches the visibility itself every frame, so it must stop before the
            // hiding or it could show the warning again.
            warning->stopAllActions();
            warning->setVisible(false);
        }
        if (hint) hint->setVisible(false);
    }
    // The flag is set before the call, so the guide gets one attempt per HUD, even if no key is
    // usable at that moment.
    if (dropped && !m_bFamousGuideDone) {
        m_bFamousGuideDone = true;
        showFamousGuide();
    }
}

// Looks at the two famous-person keys in order and points the guide at the first one that is
// visible and enabled. The step is saved only if the guide really came up, and the second key is
// not tried after a usable first one.
void CBattleMainLayer::showFamousGuide() {
    for (int tag = kFirstFamousKeyTag; tag < kFirstFamousKeyTag + 2; ++tag) {
        SkillKeyCtl* key = keyPart(tag);
        if (!key || !key->isVisible() || !key->getEnable()) continue;
        if (CLeadInfoLayer::ShowLead(battlemainlayerstatus_detail::kFamousGuideStep, static_cast<unsigned>(tag), 0, 0,
                                     this, nullptr))
            CLeadInfoLayer::SaveLeadInfo(battlemainlayerstatus_detail::kFamousGuideStep);
        return;
    }
}

void CBattleMainLayer::updateHeroMp() {
    using namespace battlemainlayerstatus_detail;
    stl::shared_ptr<QMHeroUnit> lead = hero();
    if (!lead) return;
    const int maximum = lead->GetBattleDataWithBuff(2);
    const float pct = Percent(lead->mana, maximum);
    runBar(Bar(part(kManaBarTag)), pct, kBarSeconds);
    kdx_singlebyte::XString text;
    text.Format("%u/%d", lead->mana, maximum);
    setLabelText(kManaLabelTag, text);
    // Unlike the life warning this needs no remembered state: the visibility is set afresh on
    // every mana change. It is the same hint node that updateHeroHp switches when life crosses its
    // limit.
    if (keyPart(kPotionKeyTag))
        if (cocos2d::CCNode* hint = part(kPotionHintTag)) hint->setVisible(pct <= kLowManaPercent);
}

// ---- combo ----

void CBattleMainLayer::initComboShow() {
    // Stores the resting place of the combo group. This has to run before the first
    // onComboChanged, which moves the group relative to that place. A label sitting directly on
    // the HUD is left out, since moving its parent would move the whole HUD.
    cocos2d::CCNode* number = part(kComboTag);
    cocos2d::CCNode* group = number ? number->getParent() : nullptr;
    if (group && group != this) m_ComboHome = group->getPosition();
}

void CBattleMainLayer::onComboChanged(int count) {
    using namespace battlemainlayerstatus_detail;
    cocos2d::CCNode* number = part(kComboTag);
    cocos2d::CCNode* group = number ? number->getParent() : nullptr;
    if (!group || group == this) return;
    // A count of zero means the combo has ended; the group disappears without an animation.
    if (count == 0) {
        group->setVisible(false);
        return;
    }
    if (cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(number))
        label->setString(Decimal(count).c_str());
    // A quick second hit can catch the slide or the pulse halfway. Both are stopped and the
    // number's scale is put back to 1, and each branch below sets the position again, so nothing
    // stays shifted or enlarged.
    group->stopAllActions();
    number->stopAllActions();
    number->setScale(1.0f);
    // The action is autoreleased, so the branch that does not use it has nothing to free.
    cocos2d::CCFiniteTimeAction* pulse = cocos2d::CCSequence::create(
        cocos2d::CCEaseSineIn::create(cocos2d::CCScaleTo::create(kComboPulseUp, kComboPulseScale)),
        cocos2d::CCScaleTo::create(kComboPulseDown, 1.0f), nullptr);
    if (!group->isRunning()) {
        group->setPosition(m_ComboHome);
        group->setVisible(true);
        return;
    }
    // The group is already on show, so only the number pulses; the slide belongs to the first hit
    // of a combo.
    if (group->isVisible()) {
        group->setPosition(m_ComboHome);
        number->runAction(pulse);
        return;
    }
    group->setPosition(m_ComboHome + cocos2d::CCPoint(kComboSlideFrom, 0));
    group->setVisible(true);
    group->runAction(cocos2d::CCEaseSineIn::create(cocos2d::CCMoveTo::create(kComboSlideSeconds, m_ComboHome)));
    // The pulse waits for the slide to finish: 0.05 s of sliding, 0.1 s of growing to 1.6 and 0.02
    // s back to 1, in all 0.17 s.
    number->runAction(cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(kComboSlideSeconds), pulse, nullptr));
}

// ---- timer and texts ----

void CBattleMainLayer::setBattleCounter(int secs) {
    using namespace battlemainlayerstatus_detail;
    // The value is stored before the timer is looked up, so the counter is right even in a layout
    // without a timer.
    m_nBattleCounter = secs;
    TimeCountCtl* timer = dynamic_cast<TimeCountCtl*>(part(kTimerTag));
    if (!timer) return;
    while (timer->getActionByTag(kTimerCueAction)) timer->stopActionByTag(kTimerCueAction);
    // Zero or a negative number ends the display. The cues have been stopped above, so no marker
    // or flash comes up after it.
    if (secs < 1) {
        timer->setSecs(0, 0, 0);
        timer->setVisible(false);
        return;
    }
    timer->setSecs(static_cast<unsigned int>(secs), 1, 0);
    timer->setVisible(true);
    CBattleScene* scene = battleScene();
    const stl::shared_ptr<BattleUnitsManager> field = scene ? scene->getBattleUnits() : nullptr;
    // Cues are set only when the counter equals the full time of the battle, which marks its
    // start. Any other value just shows the time, and the cues set before it have already been
    // dropped above.
    if (field && secs == field->GetTimeCondition() && timer->isRunning()) {
        // The start of a timed battle: the marker at 80 % of its time, the
        // flashes 30 s and 10 s before its end.
        if (cocos2d::CCNode* marker = part(kTimerMarkerTag)) marker->setVisible(false);
        // All cues carry one tag. Stopping by tag removes a single action at a time, which is why
        // the loop above runs until none is left. The actions live on the timer node, while the
        // callbacks go to the HUD.
        auto cue = [timer](float delay, cocos2d::SEL_CallFunc call, CBattleMainLayer* self) {
            cocos2d::CCAction* action = cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(delay),
                                                                    cocos2d::CCCallFunc::create(self, call), nullptr);
            action->setTag(kTimerCueAction);
            timer->runAction(action);
        };
        // The product is cut to whole seconds: 120 s puts the marker at 96 s, and 33 s gives 26.4
        // and so 26. At 1 s the result is 0 and no marker is set.
        const int markerAt = static_cast<int>(kMarkerShare * static_cast<float>(secs));
        if (markerAt > 0) cue(static_cast<float>(markerAt), callfunc_selector(CBattleMainLayer::onTimerMarker), this);
        // For 120 s the flashes come after 90 s and 110 s. A battle of 25 s skips the first and
        // flashes once, after 15 s.
        for (int lead : kFlashLeadSeconds)
            if (secs > lead)
                cue(static_cast<float>(secs - lead), callfunc_selector(CBattleMainLayer::flashCountdown), this);
    }
    if (m_nNewbieStep == 0) CLeadInfoLayer::ShowLead(kTutorialTimerGuide, this, nullptr);
    const BattleStageDLevelAttribute* level = field ? field->get_StageLevel() : nullptr;
    // The stage guide is tied to one stage level and asks CheckShow first, while the tutorial
    // guide above depends only on the newbie step.
    if (level && level->ID == kStageTimerGuideLevel && CLeadInfoLayer::CheckShow(kStageTimerGuide, this) >= 0)
        CLeadInfoLayer::ShowLead(kStageTimerGuide, this, nullptr);
}

void CBattleMainLayer::onTimerMarker() {
    if (cocos2d::CCNode* marker = part(kTimerMarkerTag)) marker->setVisible(true);
}

void CBattleMainLayer::flashCountdown() {
    using namespace battlemainlayerstatus_detail;
    cocos2d::CCNode* flash = part(kTimerFlashTag);
    // Off the stage the closing hide would not run and the flash would stay on the screen, so it
    // is not started at all.
    if (!flash || !flash->isRunning()) return;
    flash->stopAllActions();
    // The flash begins at fifty times its size, shrinks to normal within a second, stays for half
    // a second and disappears.
    flash->setScale(kFlashScale);
    flash->setVisible(true);
    flash->runAction(cocos2d::CCSequence::create(cocos2d::CCScaleTo::create(kFlashSeconds, 1.0f),
                                                 cocos2d::CCDelayTime::create(kFlashHold), cocos2d::CCHide::create(),
                                                 nullptr));
}

void CBattleMainLayer::showMiddleInfo(const kdx_singlebyte::XString& text) {
    cocos2d::CCNode* node = part(kMiddleInfoTag);
    if (!node) return;
    // An empty text hides the line, so callers clear it by passing an empty string.
    if (text.IsEmpty()) {
        node->setVisible(false);
        return;
    }
    if (cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(node)) label->setString(text.c_str());
    node->setVisible(true);
}

void CBattleMainLayer::ShowBossWarning() {
    using namespace battlemainlayerstatus_detail;
    cocos2d::CCNode* warning = part(kBossWarningTag);
    if (warning && warning->isRunning()) {
        // A second warning within the two seconds starts the time over instead of being hidden by
        // the first one's end.
        warning->stopAllActions();
        warning->setVisible(true);
        warning->runAction(cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(kBossWarningSeconds),
                                                       cocos2d::CCHide::create(), nullptr));
    }
    // The sound does not depend on the warning node; it plays even when the layout has none or the
    // HUD is off the stage.
    if (AppDelegate* app = sharedAppDelegate()) app->PlayConfiguredSound(kBossWarningSound);
}

// ---- boss bar ----

void CBattleMainLayer::initBossShow(unsigned int id, const kdx_singlebyte::XString& head, int life, int lifePerBar) {
    cocos2d::CCNode* root = part(kBossRootTag);
    if (!root) return;
    // A per-bar life below 1 would divide by zero.
    const int perBar = std::max(1, lifePerBar);
    // A repeated call for the same boss with the same life per bar changes nothing, so bars that
    // are still moving are not reset. A change of either value sets the panel up again.
    if (perBar == m_nBossLifePerBar && id == m_nBossId) return;
    m_nBossId = id;
    m_nBossLifePerBar = perBar;
    life = std::max(0, life);
    // This is the index of the bar now being emptied. With 1500 life at 1000 per bar it is 1: bar
    // 1 stands at 50 %, bar 0 is full behind it, and all higher bars are hidden.
    const int shown = life / perBar;
    for (int j = kBossBarCount - 1; j >= 0; --j) {
        cocos2d::CCProgressTimer* bar = battlemainlayerstatus_detail::Bar(NodeUtil::getDeepChildByTag(root, kFirstBossBarTag + j));
        if (!bar) continue;
        if (j > shown) {
            bar->setVisible(false);
        } else if (j == shown) {
            bar->setPercentage(static_cast<float>(life % perBar) * 100.0f / static_cast<float>(perBar));
            bar->setVisible(true);
        } else if (j == shown - 1) {
            bar->setPercentage(100.0f);
            bar->setVisible(true);
        }
    }
    if (cocos2d::CCProgressTimer* meter = battlemainlayerstatus_detail::Bar(NodeUtil::getDeepChildByTag(root, kBossMeterTag)))
        meter->setPercentage(static_cast<float>(shown + 1) / kBossBarCount * 100.0f);
    if (cocos2d::CCNode* headNode = NodeUtil::getDeepChildByTag(root, kBossHeadTag)) {
        const kdx_singlebyte::XString image =
            head.IsEmpty() ? UIXMLMgr::sharedUIXMLMgr()->get_ImgPath(battlemainlayerstatus_detail::kDefaultHeadImage) : head;
        if (!image.IsEmpty())
            NodeUtil::createBgImage(headNode, image.c_str(), cocos2d::CCRect(0, 0, 0, 0), -2, -3, false, false);
    }
}

// Brings the bars to the new life, from the topmost down. Bars above the current one run empty one
// after another, then the current one moves to its share. It relies on the life per bar that
// initBossShow stored and on the bars it set up.
void CBattleMainLayer::onHpBarChanged(int life, int) {
    using namespace battlemainlayerstatus_detail;
    cocos2d::CCNode* root = part(kBossRootTag);
    if (!root) return;
    root->setVisible(true);
    const int perBar = std::max(1, m_nBossLifePerBar);
    life = std::max(0, life);
    const int shown = life / perBar;
    const bool live = root->isRunning();
    // Adds up the drain times, so each bar waits until those above it are empty. At 1000 per bar a
    // fall from 2500 to 400 drains bar 2 from 50 % in 0.5 s and bar 1 from 100 % in 1 s; bar 0
    // starts after 1.5 s and goes to 40 %.
    float delay = 0.0f;
    for (int j = kBossBarCount - 1; j >= 0; --j) {
        cocos2d::CCProgressTimer* bar = Bar(NodeUtil::getDeepChildByTag(root, kFirstBossBarTag + j));
        if (!bar) continue;
        if (j > shown && bar->isVisible()) {
            // The drain takes a hundredth of a second per percent shown, so a bar interrupted
            // halfway needs only the rest of its time.
            const float p = bar->getPercentage();
            bar->stopAllActions();
            if (!live) {
                bar->setPercentage(0.0f);
                bar->setVisible(false);
                continue;
            }
            bar->runAction(cocos2d::CCSequence::create(
                cocos2d::CCDelayTime::create(delay),
                cocos2d::CCEaseIn::create(cocos2d::CCProgressTo::create(p * 0.01f, 0.0f), kBossBarRate),
                cocos2d::CCHide::create(), nullptr));
            delay += p * 0.01f;
        } else if (j == shown) {
            // A bar that was hidden and is now the current one, as after a gain of life, starts
            // full and then moves to its share.
            if (!bar->isVisible()) {
                bar->setPercentage(100.0f);
                bar->setVisible(true);
            }
            // If the boss regains life, this bar may still have a drain with a closing hide
            // waiting; stopping it keeps the current bar visible.
            bar->stopAllActions();
            const float pct = static_cast<float>(life % perBar) * 100.0f / static_cast<float>(perBar);
            if (!live) {
                bar->setPercentage(pct);
                continue;
            }
            bar->runAction(cocos2d::CCSequence::create(
                cocos2d::CCDelayTime::create(delay),
                cocos2d::CCEaseOut::create(cocos2d::CCProgressTo::create(kBarSeconds, pct), kBossBarRate), nullptr));
        }
    }
    // Every life change cancels a hide left from an earlier zero, or the panel would vanish while
    // the boss still has life.
    root->stopActionByTag(kBossHideAction);
    if (life == 0 && !live) {
        root->setVisible(false);
    } else if (life == 0) {
        // The panel waits for all upper drains and then for the last bar. If those drains take 1.5
        // s, it hides after 2.5 s.
        cocos2d::CCAction* hide = cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(delay + kBossHideDelay),
                                                              cocos2d::CCHide::create(), nullptr);
        hide->setTag(kBossHideAction);
        root->runAction(hide);
    }
    // The meter counts bars that are at least partly filled: at 1000 per bar, a life of 2000
    // counts as 2 bars and 2001 as 3.
    if (cocos2d::CCProgressTimer* meter = Bar(NodeUtil::getDeepChildByTag(root, kBossMeterTag)))
        meter->setPercentage(static_cast<float>((life - 1) / perBar + 1) / kBossBarCount * 100.0f);
}

// ---- damage numbers and hit animations ----

void CBattleMainLayer::initDamagePools() {
    using namespace battlemainlayerstatus_detail;
    // Emptying the pools first lets this run again without losing the references held from an
    // earlier run.
    releaseDamagePools();
    for (int kind = 0; kind < kDamageKinds; ++kind) {
        const kdx_singlebyte::XString font = ConfigValue(kDamagePools[kind].fontKey);
        // A kind without a configured font keeps an empty pool, and getValidDamageLabel then
        // returns null for it.
        if (font.IsEmpty()) continue;
        for (size_t i = 0; i < kDamagePools[kind].initial; ++i) {
            cocos2d::CCLabelBMFont* label = cocos2d::CCLabelBMFont::create("0", font.c_str());
            if (!label) break;
            label->setAnchorPoint(cocos2d::CCPoint(0.5f, 0.0f));
            // The pool holds its own reference, so a label survives being taken off its parent
            // after a hit and can be used again. releaseDamagePools gives that reference back.
            label->retain();
            m_vDamageLabels[kind].push_back(label);
        }
    }
    for (int i = 0; i < kHitEffectCount; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "BattleEffect/Hit%d", i);
        const kdx_singlebyte::XString file = ConfigValue(key);
        if (file.IsEmpty()) continue;
        // One animation is kept per index and handed out again for every hit of that kind; a
        // missing file leaves the slot null.
        if (CCTpxmlAnimate* effect = CCTpxmlAnimate::CreateWithFile(file)) {
            effect->retain();
            m_pHitEffects[i] = effect;
        }
    }
}

void CBattleMainLayer::releaseDamagePools() {
    for (std::vector<cocos2d::CCLabelBMFont*>& pool : m_vDamageLabels) {
        // Only the pool's reference goes; a number still on the stage lives on until its parent
        // lets go of it.
        for (cocos2d::CCLabelBMFont* label : pool) label->release();
        pool.clear();
    }
    // The loop variable refers to the slot itself, so setting it to null makes a second call
    // harmless.
    for (cocos2d::CCObject*& effect : m_pHitEffects) {
        if (effect) effect->release();
        effect = nullptr;
    }
}

cocos2d::CCObject* CBattleMainLayer::getValidDamageLabel(int kind) {
    using namespace battlemainlayerstatus_detail;
    // The kind comes from the caller and is used as an index into both the pools and the font
    // table, so it is checked first.
    if (kind < 0 || kind >= kDamageKinds) return nullptr;
    std::vector<cocos2d::CCLabelBMFont*>& pool = m_vDamageLabels[kind];
    // An empty pool means its font was not set up, so there is nothing to make further labels
    // from.
    if (pool.empty()) return nullptr;
    for (cocos2d::CCLabelBMFont* label : pool)
        if (!label->getParent()) return label;
    // All in use: one more, up to the bound (a flood of hits skips numbers
    // rather than growing without end).
    if (pool.size() >= kMaxDamageLabels) return nullptr;
    cocos2d::CCLabelBMFont* label = cocos2d::CCLabelBMFont::create("0", ConfigValue(kDamagePools[kind].fontKey).c_str());
    if (!label) return nullptr;
    label->setAnchorPoint(cocos2d::CCPoint(0.5f, 0.0f));
    // An added label joins the pool for good, which means a busy fight raises the number of labels
    // kept until the pools are released.
    label->retain();
    pool.push_back(label);
    return label;
}

// Null stands for both an index out of range and an animation that was not loaded, so callers have
// to check the result.
cocos2d::CCObject* CBattleMainLayer::getValidBeAttackEffect(int index) {
    return index >= 0 && index < kHitEffectCount ? m_pHitEffects[index] : nullptr;
}

size_t CBattleMainLayer::getDamagePoolSize(int kind) const {
    return kind >= 0 && kind < kDamageKinds ? m_vDamageLabels[kind].size() : 0;
}

// ---- buffs, pet and famous banner ----

void CBattleMainLayer::initBuffGrids() {
    // A HUD built while the hero already carries buffs shows them at once.
    flushBattleBuffGrid(true);
}

void CBattleMainLayer::flushBattleBuffGrid(bool created) {
    using namespace battlemainlayerstatus_detail;
    CommonGrid* grid = Grid(part(kBuffGridTag));
    if (!grid) return;
    const std::vector<stl::shared_ptr<QMBattleBuffUnit>>& buffs = HeroBuffs(heroController());
    // A new layout is needed only if cells were added or removed, or on the first fill. Refilling
    // cells in place leaves their positions alone.
    bool changed = created;
    // Cells follow the order of the buff list, and buffs past kBattleBuffCells are not shown.
    const unsigned int used = static_cast<unsigned int>(std::min<size_t>(buffs.size(), kBattleBuffCells));
    for (unsigned int a = 0; a < static_cast<unsigned int>(kBattleBuffCells); ++a) {
        cocos2d::CCNode* cell = grid->getUnit(a);
        if (a >= used) {
            if (cell) cell->setVisible(false);
            continue;
        }
        if (!cell) {
            cell = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<BuffUnitCtl>(kBuffUnitTemplate, nullptr);
            // If a cell cannot be made or added, the loop ends, since later cells could no longer
            // stand at their own index.
            if (!cell || !grid->addUnit(cell, a, 0, false)) break;
            changed = true;
        }
        const QMBattleBuffUnit* buff = buffs[a].get();
        // A pet buff shows in the pet's grid; its cell here only keeps the
        // later buffs in their places, and must not go on showing the buff
        // that held it before.
        if (!buff || !buff->record || buff->record->Pet) {
            cell->setVisible(false);
            continue;
        }
        if (BuffUnitCtl* unit = dynamic_cast<BuffUnitCtl*>(cell)) FillBuffCell(*unit, *buff);
        cell->setVisible(true);
    }
    // Surplus cells go from the end, so the remaining ones keep their index and still match the
    // buff list.
    while (grid->getUnitCount() > used) {
        grid->removeUnit(grid->getUnitCount() - 1);
        changed = true;
    }
    if (changed) grid->placeUnits(false);
}

void CBattleMainLayer::addPetBuffGrid() {
    using namespace battlemainlayerstatus_detail;
    CommonGrid* grid = Grid(part(kPetBuffGridTag));
    if (!grid) return;
    // A second call (the pet-buff-end packet) starts from an empty grid; the
    // cells it drops leave the touch list with it.
    for (cocos2d::CCNode* old : grid->getUnits())
        m_vInnerControls.erase(std::remove_if(m_vInnerControls.begin(), m_vInnerControls.end(),
                                              [old](const HitControl& control) { return control.first == old; }),
                               m_vInnerControls.end());
    grid->clear();
    const std::vector<stl::shared_ptr<QMBattleBuffUnit>>& buffs = HeroBuffs(heroController());
    // Every buff gets a cell here, not just the pet's. The cells of other buffs stay hidden, which
    // keeps the cell index equal to the buff index.
    const size_t count = std::min(buffs.size(), kMaxBuffCells);
    for (size_t i = 0; i < count; ++i) {
        BuffUnitCtl* cell = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<BuffUnitCtl>(kBuffUnitTemplate, nullptr);
        if (!cell) break;
        cell->setVisible(false);
        if (!grid->addUnit(cell, static_cast<unsigned int>(i), 0, false)) break;
        const QMBattleBuffUnit* buff = buffs[i].get();
        if (buff && buff->record && buff->record->Pet) {
            FillBuffCell(*cell, *buff);
            // On the stage the cell appears after half a second; off the stage that action would
            // not run, so the cell is shown at once.
            if (isRunning())
                cell->runAction(cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(kPetBuffShowDelay),
                                                            cocos2d::CCShow::create(), nullptr));
            else
                cell->setVisible(true);
        }
        // The index is what onBuffGridTouched reads to find the description row at the same place
        // in the other grid.
        cell->setUITag(static_cast<int>(i));
        addControl(m_vInnerControls, cell);
    }
    grid->placeUnits(false);
}

void CBattleMainLayer::addPetBuffInfoGrid() {
    using namespace battlemainlayerstatus_detail;
    CommonGrid* grid = Grid(part(kBuffInfoGridTag));
    if (!grid) return;
    grid->clear();
    const std::vector<stl::shared_ptr<QMBattleBuffUnit>>& buffs = HeroBuffs(heroController());
    const size_t count = std::min(buffs.size(), kMaxBuffCells);
    // Other buffs get an empty, hidden row, so that row i describes the same buff as cell i of the
    // pet grid.
    for (size_t i = 0; i < count; ++i) {
        BuffInfoUnitCtl* cell =
            UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<BuffInfoUnitCtl>(kBuffInfoUnitTemplate, nullptr);
        if (!cell) break;
        cell->setVisible(false);
        if (!grid->addUnit(cell, static_cast<unsigned int>(i), 0, false)) break;
        const QMBattleBuffUnit* buff = buffs[i].get();
        if (!buff || !buff->record || !buff->record->Pet) continue;
        cell->SetData(buff->record);
        const float index = static_cast<float>(i);
        PopInfoRow(cell, kInfoRowDelayStep * index + kInfoRowDelay, kInfoRowHoldStep * index + kInfoRowHold);
    }
    grid->placeUnits(false);
}

void CBattleMainLayer::onBuffGridTouched(cocos2d::CCNode* cell) {
    using namespace battlemainlayerstatus_detail;
    UITagProtocol* tagged = dynamic_cast<UITagProtocol*>(cell);
    CommonGrid* grid = Grid(part(kBuffInfoGridTag));
    // A negative tag belongs to a cell without an index and would become a huge number in the cast
    // below.
    if (!tagged || !grid || tagged->getUITag() < 0) return;
    const int i = tagged->getUITag();
    cocos2d::CCNode* row = grid->getUnit(static_cast<unsigned int>(i));
    if (!row) return;
    // A touched row waits as long as its place in the grid demands, so row 3 opens after 0.4 s,
    // but it stays for a fixed 2 s.
    PopInfoRow(row, kInfoRowDelayStep * static_cast<float>(i) + kInfoRowDelay, kTouchedInfoRowHold);
}

void CBattleMainLayer::initPetShow() {
    using namespace battlemainlayerstatus_detail;
    stl::shared_ptr<QMHeroUnit> lead = hero();
    // The hero holds the pet only weakly; the locked pointer keeps it alive until this method
    // returns.
    stl::shared_ptr<QMPetUnit> pet = lead ? lead->carriedPet.lock() : stl::shared_ptr<QMPetUnit>();
    const PetAttribute* record = pet ? pet->petAttribute : nullptr;
    if (!record || !PetShowAllowed(battleScene())) return;
    const kdx_singlebyte::XString stand = __language_translate_utf8(kPetStandAction);
    // The stage and figure are built once. A later call, such as after a change of pet, only swaps
    // the sprite file, the scale and the action below.
    if (!m_pPetShape) {
        PetStage* stage = PetStage::create();
        if (!stage) return;
        addChild(stage, 0, kPetStageTag);
        ActionShape* shape = stage->shape.get();
        // A figure on the HUD, not on the ground of a map.
        shape->Flags |= kShapeNoShadow;
        shape->set_SpriteFile(record->Action, false);
        shape->set_ActName(stand, true, false, 0);
        if (cocos2d::CCSprite* sprite = shape->GetSprite()) stage->addChild(sprite);
        shape->SetAnchor(0.5f, 0.0f);
        const BattleSceneAttribute* place = SceneRecord(battleScene());
        const cocos2d::CCPoint born = place ? place->BornLocation : cocos2d::CCPoint(0, 0);
        // The pet stands 100 to the left of the scene's birth place, at the same height: 300
        // becomes 200. Without a scene record the origin takes its place.
        shape->set_Location(cocos2d::CCPoint(born.x - kPetOffsetX, born.y), 0);
        m_pPetShape = shape;
    }
    m_pPetShape->set_SpriteFile(record->Action, false);
    // The record holds the scale in percent, so 80 becomes 0.8.
    m_pPetShape->set_Scale(static_cast<float>(record->Scale) / 100.0f);
    // setPetDisapper hides the figure without deleting it, so a repeated show has to make it
    // visible again.
    m_pPetShape->set_Visible(1);
    m_pPetShape->set_ActName(stand, true, false, 0);
}

void CBattleMainLayer::setPetDisapper() {
    using namespace battlemainlayerstatus_detail;
    stl::shared_ptr<QMHeroUnit> lead = hero();
    // The flag is set even when the show is skipped below, because callbackPetDisappeared refuses
    // to fill the pet grids without it.
    m_bPetDisappeared = true;
    if (!lead || !lead->carriedPet.lock() || !PetShowAllowed(battleScene())) return;
    cocos2d::CCPoint at(0, 0);
    if (m_pPetShape) {
        m_pPetShape->set_Visible(0);
        at = m_pPetShape->get_Location();
        // The leave effect is placed at the top of the pet's figure, one sprite height above its
        // feet.
        if (cocos2d::CCSprite* sprite = m_pPetShape->GetSprite()) at.y += sprite->boundingBox().size.height;
    }
    const kdx_singlebyte::XString effect = UIXMLMgr::sharedUIXMLMgr()->get_ImgPath(kPetLeaveEffect);
    if (!effect.IsEmpty()) ShapeFunction::AddDelayRemoveShape(this, effect, at, kPetLeaveEffectZ, 1.0f, false);
    // Off the stage the delayed action would not run, so the grids are filled right away.
    if (!isRunning()) {
        callbackPetDisappeared();
        return;
    }
    runAction(cocos2d::CCSequence::create(
        cocos2d::CCDelayTime::create(kPetLeaveSeconds),
        cocos2d::CCCallFunc::create(this, callfunc_selector(CBattleMainLayer::callbackPetDisappeared)), nullptr));
}

void CBattleMainLayer::callbackPetDisappeared() {
    if (!m_bPetDisappeared) return;
    // Both grids are built from the same buff list in one go, which is what keeps their indices in
    // step for a touch.
    addPetBuffGrid();
    addPetBuffInfoGrid();
    bool pet = false;
    for (const stl::shared_ptr<QMBattleBuffUnit>& buff : battlemainlayerstatus_detail::HeroBuffs(heroController()))
        if (buff && buff->record && buff->record->Pet) pet = true;
    // The hero's effect plays only if at least one of the buffs came from the pet; one match in
    // the list is enough.
    if (!pet) return;
    if (stl::shared_ptr<QMHeroUnit> lead = hero()) lead->ShowEffect(battlemainlayerstatus_detail::kPetBuffEffect);
}

void CBattleMainLayer::showFamousBanner(unsigned int skillId) {
    using namespace battlemainlayerstatus_detail;
    // Time slowed here comes back only through the banner's own end.
    if (!isRunning()) return;
    const kdx_singlebyte::XString picture = FamousPicture(skillId);
    cocos2d::CCNode* banner = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<CommonNode>(kFamousTemplate, this);
    // Without a picture the banner still appears, just without the face and flash animations.
    if (banner && !picture.IsEmpty()) {
        if (CommonNode* face = dynamic_cast<CommonNode*>(NodeUtil::getDeepChildByTag(banner, kFamousPictureTag))) {
            NodeUtil::createBgImage(face, picture.c_str(), cocos2d::CCRect(0, 0, 0, 0), -2, -3, false, false);
            // The face starts transparent so that the fade has something to do; it moves in by
            // nine tenths of its width at the same time.
            face->setOpacity(0);
            face->runAction(cocos2d::CCSpawn::create(
                cocos2d::CCEaseSineOut::create(cocos2d::CCMoveBy::create(
                    kFamousSlideSeconds, cocos2d::CCPoint(kFamousSlideShare * face->getContentSize().width, 0))),
                cocos2d::CCFadeIn::create(kFamousFadeSeconds), nullptr));
        }
        if (cocos2d::CCLayerColor* flash =
                dynamic_cast<cocos2d::CCLayerColor*>(NodeUtil::getDeepChildByTag(banner, kFamousFlashTag))) {
            flash->setOpacity(0);
            // The flash lasts 0.01 + 0.06 + 0.01 = 0.08 s and so ends before the banner's 0.1 s
            // are over.
            flash->runAction(cocos2d::CCSequence::create(
                cocos2d::CCFadeTo::create(kFamousFlashSeconds, kFamousFlashOpacity),
                cocos2d::CCDelayTime::create(kFamousFlashHold),
                cocos2d::CCFadeTo::create(kFamousFlashSeconds, 0), nullptr));
        }
    }
    // The banner's times are short because they are measured in slowed time: for actions driven by
    // this scheduler, 0.1 s at a tenth of the speed takes a full second.
    if (cocos2d::CCScheduler* scheduler = FamousScheduler(this)) scheduler->setTimeScale(kFamousTimeScale);
    // If the template could not be built, the HUD runs the closing sequence itself, so the speed
    // is set back in that case too.
    cocos2d::CCNode* host = banner ? banner : this;
    // The speed is restored before the banner is removed, since the removal ends the sequence
    // running on it. Without a banner the null in third place simply ends the argument list early.
    host->runAction(cocos2d::CCSequence::create(
        cocos2d::CCDelayTime::create(kFamousSeconds),
        cocos2d::CCCallFunc::create(this, callfunc_selector(CBattleMainLayer::callbackFamousEnd)),
        banner ? cocos2d::CCCallFuncN::create(this, callfuncN_selector(CBattleMainLayer::removeNode)) : nullptr,
        nullptr));
}

// Sets the speed to the normal value of 1 and does not remember what it was before the banner.
void CBattleMainLayer::callbackFamousEnd() {
    if (cocos2d::CCScheduler* scheduler = battlemainlayerstatus_detail::FamousScheduler(this))
        scheduler->setTimeScale(1.0f);
}

}  // namespace Tessarine
