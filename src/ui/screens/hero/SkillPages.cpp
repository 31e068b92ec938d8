/*
 * Connects the skill chosen on the skill screen to the own hero's skill subject through three
 * pages: shortcut keys, passive slots and the XP button. The screen passes in a hero to display
 * and a chosen id; a click turns the key's tag into an index and asks the subject for the change.
 * Click handlers never rebind a key themselves: the bindings are read back from the subject by
 * updateSkillShortcutKey and updateKey, which must run again after a change. Writes go to the lead
 * hero's subject, while the keys display whichever hero was passed in.
 */
#include "ui/screens/hero/SkillPages.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCGeometry.h"
#include "map/ShapeFunction.h"
#include "subject/QMSkillSubject.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/SkillWidgets.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace skillpages_detail {

const char* const kActiveNoNodeLog = "ActiveSkillsLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kPassiveNoNodeLog = "PassiveSkillsLayer::initAfterCreate faild : cannot find node by tag[%d]";
// Kept untranslated here; Toast passes them through the language lookup at the moment they are
// shown.
const char* const kNoSkillToast = "找不到技能";
const char* const kNormalKeySetToast = "普通攻击技能快捷键不能配置";
const char* const kNormalKeyClearToast = "普通攻击技能快捷键不能取消";
const char* const kKeySetSound = "Sound/Btn";

constexpr unsigned int kToastSeconds = 3;
constexpr uint32_t kSetEffectImg = 24;
// Above the key's own parts, as the other success effects.
constexpr int kSetEffectZOffset = 1000;
constexpr unsigned int kPassiveGuideStep = 330;
// Offered on the skill screen once a key of the chain 310 or 340 is set.
constexpr unsigned int kNextGuideStep = 320;

// The guide steps a successful key set finishes, by key tag.
struct KeyGuide {
    int tag;
    unsigned int steps[2];
    bool offerNext;
};
// A clicked key's tag picks at most one row. Tag 11003 saves steps 310 and 311 and then offers
// 320; tag 11002 saves 300 and 301 and offers nothing; a tag without a row saves nothing.
const KeyGuide kKeyGuides[] = {
    {11002, {300, 301}, false},
    {11003, {310, 311}, true},
    {11004, {340, 341}, true},
};

void Toast(const char* text) { TipInfoLayer::create(__language_translate_utf8(text), kToastSeconds, false); }

// The player's own hero, or empty.
stl::shared_ptr<QMHeroUnit> OwnHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// The own hero's skill subject, or null.
QMSkillSubject* OwnSkills() {
    // The pointer does not own the subject, and the local hero reference ends on return. Use it
    // within the calling handler and do not store it.
    const stl::shared_ptr<QMHeroUnit> hero = OwnHero();
    return hero && hero->skillSubject ? hero->skillSubject.get() : nullptr;
}

// Compares identity, not contents. The first test matters when there is no lead hero: without it,
// an empty hero would equal the empty lead hero and count as own.
bool IsOwnHero(const stl::shared_ptr<QMHeroUnit>& hero) {
    return hero && hero.get() == OwnHero().get();
}

// The index of key under first..first+count-1, or -1 for any other node.
int IndexOf(cocos2d::CCNode* key, int firstTag, int count) {
    if (!key) return -1;
    // With a count of 4, firstTag + 2 gives 2, while firstTag - 1 and firstTag + 4 fall outside
    // and give -1.
    const int index = key->getTag() - firstTag;
    return index >= 0 && index < count ? index : -1;
}

// Finds the keys of tags first.. (a missing one is left null) and hooks
// them to target; the last missing tag, or 0.
template <class T>
int FindKeys(T* target, int firstTag, int count, SkillKeyCtl** keys) {
    int missing = 0;
    for (int i = 0; i < count; ++i) {
        keys[i] = dynamic_cast<SkillKeyCtl*>(NodeUtil::getDeepChildByTag(target, firstTag + i));
        if (!keys[i]) {
            // A gap does not stop the loop, so the remaining keys are still hooked. If several are
            // missing only the highest tag is reported, and every later use of the array has to
            // test for null.
            missing = firstTag + i;
            continue;
        }
        // The casts turn T's member functions into the listener's handler type, so T must derive
        // from that handler's class and the target must really be a T.
        keys[i]->setListener(target, static_cast<SkillKeyCtl::KeyHandler>(&T::onSkillKeyClicked),
                             static_cast<SkillKeyCtl::KeyHandler>(&T::onSkillKeyDoubleClicked));
        keys[i]->setUseInBattle(false);
    }
    return missing;
}

}  // namespace skillpages_detail

// ---- ActiveSkillsLayer ----

ActiveSkillsLayer::ActiveSkillsLayer() : m_nChoosedSkillId(0), m_pKeys(), m_bEditable(false) {}

ActiveSkillsLayer::~ActiveSkillsLayer() {}

// The returned page is autoreleased: the caller has to add it to a parent or retain it. A failed
// init gives null.
ActiveSkillsLayer* ActiveSkillsLayer::create() {
    ActiveSkillsLayer* layer = new ActiveSkillsLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool ActiveSkillsLayer::initAfterCreate() {
    using namespace skillpages_detail;
    const int missing = FindKeys(this, kFirstKeyTag, kKeyCount, m_pKeys);
    // A missing key is only logged; the page still opens and works with the keys it found.
    if (missing != 0) cocos2d::CCLog(kActiveNoNodeLog, missing);
    return true;
}

void ActiveSkillsLayer::setVisible(bool visible) {
    // A page shows inside the skill screen: no opening sound of its own.
    CommonLayer::setVisible(visible);
}

void ActiveSkillsLayer::updateSkillShortcutKey(stl::shared_ptr<QMHeroUnit> hero) {
    if (hero && hero->skillSubject) {
        for (int i = 0; i < kKeyCount; ++i)
            if (m_pKeys[i]) m_pKeys[i]->setBindUnit(hero->skillSubject->GetConfigSkill(static_cast<unsigned int>(i)));
    }
    // Recomputed even when the bindings above were left alone, so an empty hero keeps the old
    // pictures but switches editing off.
    m_bEditable = skillpages_detail::IsOwnHero(hero);
}

// 0 stands for no choice. The id is read only when a key is clicked, so a new choice alone changes
// no key.
void ActiveSkillsLayer::setChoosedSkillId(unsigned int id) { m_nChoosedSkillId = id; }

// Call it after the keys are rebound, since it looks at what each key holds now. The match is on
// the record's ID, not its family, and every key holding that record gets the effect, centred: an
// 80 by 60 key gets it at (40, 30).
void ActiveSkillsLayer::updateeffectsetkey(unsigned int skillId) {
    using namespace skillpages_detail;
    const kdx_singlebyte::XString path = UIXMLMgr::sharedUIXMLMgr()->get_ImgPath(kSetEffectImg);
    for (SkillKeyCtl* key : m_pKeys) {
        if (!key || !key->getBindUnit()) continue;
        const SkillAttribute* record = key->getBindUnit()->GetSkillAttribute();
        if (!record || record->ID != skillId) continue;
        const cocos2d::CCSize& size = key->getContentSize();
        ShapeFunction::AddDelayRemoveShape(key, path, cocos2d::CCPoint(size.width / 2, size.height / 2),
                                           kSetEffectZOffset, 1.0f, false);
    }
}

void ActiveSkillsLayer::btnUpgradeSkillCallBack(cocos2d::CCObject*) {
    // The skill screen's upgrade does it all; the keys follow its events.
}

void ActiveSkillsLayer::onSkillKeyClicked(cocos2d::CCNode* key) {
    using namespace skillpages_detail;
    // Must come before any write: the subject used below is the own hero's, even while the keys
    // show another hero.
    if (!m_bEditable) return;
    const int index = IndexOf(key, kFirstKeyTag, kKeyCount);
    QMSkillSubject* skills = OwnSkills();
    if (index < 0 || !skills) return;
    if (m_nChoosedSkillId == 0) {
        Toast(kNoSkillToast);
        return;
    }
    // Index 0 holds the normal attack and is refused here as well as on a double click.
    if (index == 0) {
        Toast(kNormalKeySetToast);
        return;
    }
    // A refusal by the subject ends the click here, leaving the guide open, its steps unsaved and
    // the sound unplayed.
    if (!skills->SetShortcutKey(m_nChoosedSkillId, static_cast<unsigned int>(index))) return;
    CLeadInfoLayer::Close(nullptr);
    for (const KeyGuide& guide : kKeyGuides) {
        if (guide.tag != key->getTag()) continue;
        for (unsigned int step : guide.steps) CLeadInfoLayer::SaveLeadInfo(step);
        // The parent is the node the next step is offered on, so the page must already be attached
        // to the skill screen.
        if (guide.offerNext) CLeadInfoLayer::ShowLead(kNextGuideStep, getParent(), nullptr);
        break;
    }
    if (AppDelegate* app = sharedAppDelegate()) app->PlayConfiguredSound(kKeySetSound);
}

// Clears a key by storing c_NoSkill at its index. No chosen skill is needed, and the guide steps
// are not touched.
void ActiveSkillsLayer::onSkillKeyDoubleClicked(cocos2d::CCNode* key) {
    using namespace skillpages_detail;
    if (!m_bEditable) return;
    const int index = IndexOf(key, kFirstKeyTag, kKeyCount);
    QMSkillSubject* skills = OwnSkills();
    if (index < 0 || !skills) return;
    if (index == 0) {
        Toast(kNormalKeyClearToast);
        return;
    }
    skills->SetShortcutKey(QMSkillSubject::c_NoSkill, static_cast<unsigned int>(index));
}

// ---- PassiveSkillsLayer ----

PassiveSkillsLayer::PassiveSkillsLayer() : m_nChoosedSkillId(0), m_pSlots() {}

PassiveSkillsLayer::~PassiveSkillsLayer() {}

PassiveSkillsLayer* PassiveSkillsLayer::create() {
    PassiveSkillsLayer* layer = new PassiveSkillsLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool PassiveSkillsLayer::initAfterCreate() {
    using namespace skillpages_detail;
    const int missing = FindKeys(this, kFirstSlotTag, kSlotCount, m_pSlots);
    if (missing != 0) cocos2d::CCLog(kPassiveNoNodeLog, missing);
    return true;
}

void PassiveSkillsLayer::setVisible(bool visible) { CommonLayer::setVisible(visible); }

// An empty hero keeps the previous master and its slots. The page shares ownership of the hero
// until another one replaces it.
void PassiveSkillsLayer::SetMaster(stl::shared_ptr<QMHeroUnit> hero) {
    if (!hero) return;
    m_spMaster = hero;
    updateKey(kAllSlots);
}

// Passing 2 rebinds only the slot at index 2, and kAllSlots rebinds them all; any other number
// outside the range matches nothing.
void PassiveSkillsLayer::updateKey(unsigned int slot) {
    if (!m_spMaster || !m_spMaster->skillSubject) return;
    const QMSkillSubject& skills = *m_spMaster->skillSubject;
    for (int i = 0; i < kSlotCount; ++i) {
        if (slot != kAllSlots && slot != static_cast<unsigned int>(i)) continue;
        if (m_pSlots[i]) m_pSlots[i]->setBindUnit(skills.GetPassiveSkill(static_cast<unsigned int>(i)));
    }
}

void PassiveSkillsLayer::setChoosedSkillId(unsigned int id) { m_nChoosedSkillId = id; }

void PassiveSkillsLayer::onSkillKeyClicked(cocos2d::CCNode* slot) {
    using namespace skillpages_detail;
    const int index = IndexOf(slot, kFirstSlotTag, kSlotCount);
    QMSkillSubject* skills = OwnSkills();
    // Ownership is tested at each click against the current master, not kept in a flag as on the
    // active page. Refusals are silent, and slot 0 is an ordinary slot.
    if (index < 0 || !skills || !IsOwnHero(m_spMaster) || m_nChoosedSkillId == 0) return;
    skills->SetPassiveSkill(m_nChoosedSkillId, static_cast<unsigned int>(index));
    // The player has acted on the slot guide, whatever the subject answered.
    CLeadInfoLayer::Close(nullptr);
    CLeadInfoLayer::SaveLeadInfo(kPassiveGuideStep);
}

// Unlike a single click, this works without a chosen skill and leaves the slot guide open.
void PassiveSkillsLayer::onSkillKeyDoubleClicked(cocos2d::CCNode* slot) {
    using namespace skillpages_detail;
    const int index = IndexOf(slot, kFirstSlotTag, kSlotCount);
    QMSkillSubject* skills = OwnSkills();
    if (index < 0 || !skills || !IsOwnHero(m_spMaster)) return;
    // An empty slot sends nothing (the subject's test).
    skills->SetPassiveSkill(QMSkillSubject::c_NoSkill, static_cast<unsigned int>(index));
}

// ---- XPSkillsLayer ----

XPSkillsLayer::XPSkillsLayer() : m_nChoosedSkillId(0) {}

XPSkillsLayer::~XPSkillsLayer() {}

XPSkillsLayer* XPSkillsLayer::create() {
    XPSkillsLayer* layer = new XPSkillsLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// There are no keys to look up; the page's button is tied to its handler by name in
// getMenuSelectorFunc.
bool XPSkillsLayer::initAfterCreate() { return true; }

void XPSkillsLayer::setVisible(bool visible) { CommonLayer::setVisible(visible); }

cocos2d::SEL_MenuHandler XPSkillsLayer::getMenuSelectorFunc(const char* name) {
    // strcmp must not be given null. Names other than btnSetXP go on to the base class, so
    // inherited buttons keep their handlers.
    if (!name) return nullptr;
    if (std::strcmp(name, "btnSetXP") == 0) return menu_selector(XPSkillsLayer::btnSetXPCallBack);
    return CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
}

void XPSkillsLayer::setChoosedSkillId(unsigned int id) { m_nChoosedSkillId = id; }

void XPSkillsLayer::btnSetXPCallBack(cocos2d::CCObject*) {
    QMSkillSubject* skills = skillpages_detail::OwnSkills();
    // Not learned: the subject sends nothing.
    if (m_nChoosedSkillId != 0 && skills) skills->SetXPSkill(m_nChoosedSkillId);
}

}  // namespace Tessarine
