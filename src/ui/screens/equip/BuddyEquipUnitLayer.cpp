/*
 * Draws the equipment page of one character: item icons, level bar, combat values, figure, guild
 * line and VIP badge. BindUnit picks the unit, sets the buttons and subscribes to its wallet and,
 * for the hero, to the hero's events; the handlers lead back to updateEquipUnits, updateDatas or
 * updateData, which redraw from m_pUnit. The subscribed hero and wallet are held apart from the
 * bound unit so that they can be unsubscribed later. Buttons open other screens through the main
 * game layer, or ask first and then send a packet to dismiss a buddy. initAfterCreate has to run
 * before binding, since drawing uses the nodes it finds.
 */
#include "ui/screens/equip/BuddyEquipUnitLayer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "battle/BattleData.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCActionProgressTimer.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCProgressTimer.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "net/NetPacket.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/StandFigure.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/equip/EquipLayer.h"
#include "ui/screens/equip/RoleAttLayer.h"
#include "ui/screens/hero/FamousLayer.h"
#include "ui/screens/hero/OriginalspiritLayer.h"
#include "ui/screens/hero/PetLayer.h"
#include "ui/screens/hero/SkillLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/FashionPacketHandlers.h"
#include "unit/QMEquipableUnit.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"
#include "unit/ScenePacketHandlers.h"

namespace Tessarine {

namespace buddyequipunit_detail {

typedef kdx_singlebyte::XString XString;

const char* const kProfessionFormat = "职业:%s";
const char* const kGuildFormat = "< %s >";
const char* const kNoCostumeFormat = "load battle player err 时装不对 profession %d, fashion %d";
const char* const kFireQuestionFormat = "确定要解雇 %s 吗？\n解雇后，你还可以重新召回他(她)";
const char* const kFireButtonText = "解  雇";
const char* const kMissingTagFormat =
    "BuddyEquipUnitLayer::initAfterCreate faild : cannot find node by tag[%d]";
// Both buttons of the box.
const unsigned int kConfirmAndCancel = 3;

// The value labels in the order the page keeps them.
const int kValueTags[6] = {BuddyEquipUnitLayer::kLifeTag,         BuddyEquipUnitLayer::kPhysicAttackTag,
                           BuddyEquipUnitLayer::kMagicAttackTag,  BuddyEquipUnitLayer::kPhysicDefenceTag,
                           BuddyEquipUnitLayer::kMagicDefenceTag, BuddyEquipUnitLayer::kManaTag};

// Shown numbers are ints; a larger value stops at the edge instead of wrapping.
int Shown(long value) {
    // Where long has 64 bits, 3000000000 is shown as 2147483647; where it has 32 bits, neither
    // test can be true and the value passes unchanged.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// The first number of the battle value a value label shows.
long ValueOf(const BattleData& data, int tag) {
    switch (tag) {
        case BuddyEquipUnitLayer::kPhysicAttackTag:
            return data.PhysicDamage.x;
        case BuddyEquipUnitLayer::kMagicAttackTag:
            return data.MagicDamage.x;
        case BuddyEquipUnitLayer::kPhysicDefenceTag:
            return data.PhysicDefence.x;
        case BuddyEquipUnitLayer::kMagicDefenceTag:
            return data.MagicDefence.x;
        case BuddyEquipUnitLayer::kLifeTag:
            return data.MaxLife.x;
        // Mana has no case of its own, so callers must pass one of the six value tags; updateData
        // does so by calling this only from those cases.
        default:
            return data.MaxMana.x;
    }
}

void SetText(cocos2d::CCNode* node, const char* text) {
    // A missing node or one of another type makes the cast null and the call does nothing, so
    // callers may pass a lookup result unchecked. Null text empties the label.
    if (cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(node))
        label->setString(text ? text : "");
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

// The hero whose data the server last sent, for the view-only links.
stl::shared_ptr<QMHeroUnit> TargetHero(CMainGameLayer* layer) {
    return layer ? layer->getShownPlayer().hero : stl::shared_ptr<QMHeroUnit>();
}

// The role panel when the main game layer has built it; never builds it.
RoleAttLayer* BuiltRoleAttLayer(CMainGameLayer* layer) {
    // Only direct children are searched. A missing layer or child array ends the loop before its
    // first step, and the first panel of the right type wins.
    cocos2d::CCArray* children = layer ? layer->getChildren() : nullptr;
    for (unsigned int i = 0; children && i < children->count(); ++i)
        if (RoleAttLayer* panel =
                dynamic_cast<RoleAttLayer*>(static_cast<cocos2d::CCNode*>(children->objectAtIndex(i))))
            return panel;
    return nullptr;
}

// The bound unit as the hero, or empty.
stl::shared_ptr<QMHeroUnit> AsHero(const stl::shared_ptr<QMEquipableUnit>& unit) {
    return QMUnit::_CastSelector<true>::_SAFE_UNITCASTP_<QMHeroUnit>(unit, QMUC_Hero);
}

}  // namespace buddyequipunit_detail

const char* const BuddyEquipUnitLayer::kLayoutPath = "ui/config/equip/ui_config_equip_grid_unit.xml";

BuddyEquipUnitLayer::BuddyEquipUnitLayer()
    : m_pUnit(),
      m_pFigure(),
      m_pLevelBar(nullptr),
      m_pProfession(nullptr),
      m_pEventHero(),
      m_pEventWallet(),
      m_FireGuid() {
    // Both arrays start as null, so a redraw before the nodes are found skips them and does not
    // follow stray pointers.
    std::fill(m_pIcons, m_pIcons + kIconCount, nullptr);
    std::fill(m_pValues, m_pValues + 6, nullptr);
}

BuddyEquipUnitLayer::~BuddyEquipUnitLayer() {
    // The delegates point at this page, and a hero or wallet may outlive it; without this step a
    // later event would call into a destroyed object.
    removeSubscriptions();
    removeFigure();
}

bool BuddyEquipUnitLayer::initAfterCreate() {
    using namespace buddyequipunit_detail;
    int missing = 0;
    for (int k = 0; k < kIconCount; ++k) {
        m_pIcons[k] = dynamic_cast<ItemIconCtl*>(NodeUtil::getDeepChildByTag(this, kFirstIconTag + k));
        if (!m_pIcons[k]) {
            missing = kFirstIconTag + k;
            // The icon search stops at the first gap and leaves the remaining icons null. The
            // other nodes are still looked for, and a later miss replaces the tag, so the log
            // names one missing node even when several are absent.
            break;
        }
    }
    m_pLevelBar = dynamic_cast<cocos2d::CCProgressTimer*>(NodeUtil::getDeepChildByTag(this, kLevelBarTag));
    if (!m_pLevelBar) missing = kLevelBarTag;
    m_pProfession = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kProfessionTag));
    if (!m_pProfession) missing = kProfessionTag;
    for (int i = 0; i < 6; ++i) {
        // Position i means the same value in m_pValues and in kValueTags; updateData relies on
        // this pairing to find the label for a tag.
        m_pValues[i] = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kValueTags[i]));
        if (!m_pValues[i]) missing = kValueTags[i];
    }
    // The starting state equals setLinkBtnState(false): the attribute link is offered and the bag
    // link is hidden.
    showNode(kLinkAttButtonTag, true);
    showNode(kLinkBagButtonTag, false);
    if (missing) cocos2d::CCLog(kMissingTagFormat, missing);
    // A missing node is no failure, because the drawing code tests each of these pointers before
    // using it.
    return true;
}

void BuddyEquipUnitLayer::setVisible(bool visible) {
    CommonLayer::setVisible(visible);
    // Showing the page redraws it in full. Hiding it keeps the subscriptions, so events go on
    // updating the hidden nodes.
    if (visible) updateEquipUnits(-1);
}

cocos2d::SEL_MenuHandler BuddyEquipUnitLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    struct Row {
        const char* name;
        cocos2d::SEL_MenuHandler handler;
    };
    // Names are compared with strcmp, so case counts. A name outside this table gives null without
    // asking the base class.
    static const Row kRows[] = {
        {"Link2Att", menu_selector(BuddyEquipUnitLayer::btnLink2AttCallback)},
        {"Link2Bag", menu_selector(BuddyEquipUnitLayer::btnLink2BagCallback)},
        {"Link2Skill", menu_selector(BuddyEquipUnitLayer::btLink2SkillCallback)},
        {"FireBuddy", menu_selector(BuddyEquipUnitLayer::btnFireBuddyCallback)},
        {"Forge", menu_selector(BuddyEquipUnitLayer::btnLink2ForgeCallback)},
        {"Fashion", menu_selector(BuddyEquipUnitLayer::btnLink2FashionCallback)},
        {"Link2OtherPet", menu_selector(BuddyEquipUnitLayer::Link2OtherPet)},
        {"Link2OtherSkill", menu_selector(BuddyEquipUnitLayer::Link2OtherSkill)},
        {"Link2OtherFamous", menu_selector(BuddyEquipUnitLayer::Link2OtherFamous)},
        {"Link2OtherOriginal", menu_selector(BuddyEquipUnitLayer::Link2OtherOriginal)},
    };
    for (const Row& row : kRows)
        if (std::strcmp(name, row.name) == 0) return row.handler;
    return nullptr;
}

ItemIconCtl* BuddyEquipUnitLayer::getIcon(int index) const {
    // The index counts from 0 while wallet slots count from 1, so index 0 is the icon of slot 1.
    return index >= 0 && index < kIconCount ? m_pIcons[index] : nullptr;
}

void BuddyEquipUnitLayer::showNode(int tag, bool visible) {
    if (cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(this, tag)) node->setVisible(visible);
}

void BuddyEquipUnitLayer::removeFigure() {
    if (!m_pFigure) return;
    // Detaching has to come first, because once the pointer is dropped the page can no longer
    // reach the figure.
    m_pFigure->Detach();
    m_pFigure = nullptr;
}

void BuddyEquipUnitLayer::removeSubscriptions() {
    // Each removal builds a delegate for the same object and method that BindUnit added. The two
    // lists must stay mirror images: a subscription added there needs its removal here.
    // m_pEventHero is used and not m_pUnit, so this works whatever the page is bound to by then.
    if (m_pEventHero) {
        QMHeroUnit& hero = *m_pEventHero;
        hero.singleValueEvent -=
            QMHeroUnit::SingleValueEvent::DelegateType(this, &BuddyEquipUnitLayer::OnSingleValueChanged);
        hero.petEvent -= QMHeroUnit::PetEventT::DelegateType(this, &BuddyEquipUnitLayer::OnPetChanged);
        hero.fashionEvent -=
            QMHeroUnit::FashionEvent::DelegateType(this, &BuddyEquipUnitLayer::OnFashionChanged);
        hero.playerEvent -=
            QMHeroUnit::PlayerEventT::DelegateType(this, &BuddyEquipUnitLayer::OnPlayerChanged);
        // Clearing the pointer makes a second call harmless, as when UnbindUnit is followed by the
        // destructor.
        m_pEventHero.reset();
    }
    if (m_pEventWallet) {
        m_pEventWallet->changeEvent -=
            QMWallet::ChangeEvent::DelegateType(this, &BuddyEquipUnitLayer::OnWalletChanged);
        m_pEventWallet.reset();
    }
}

// The nodes keep what was last drawn, but with m_pUnit empty the update methods return early until
// another unit is bound.
void BuddyEquipUnitLayer::UnbindUnit() {
    removeSubscriptions();
    m_pUnit.reset();
}

void BuddyEquipUnitLayer::BindUnit(const stl::shared_ptr<QMEquipableUnit>& unit) {
    using namespace buddyequipunit_detail;
    // Binding the same unit again keeps the subscriptions, so no handler is added twice, and
    // redraws the values but not the icons. Null on an unbound page also ends here, where
    // updateDatas finds no unit and returns false.
    if (unit.get() == m_pUnit.get()) {
        updateDatas(-1);
        return;
    }
    // The old unit's events are dropped before the new one's are added, so the page does not
    // listen to two units at once.
    removeSubscriptions();
    m_pUnit = unit;
    if (!unit) return;

    // Three kinds of unit get three sets of buttons: the hero, a unit that has a master, and one
    // that is neither. The last gets the links to another player's screens and loses the player's
    // own buttons. The hero test comes first, so get_Master decides only between the other two.
    if (stl::shared_ptr<QMHeroUnit> hero = AsHero(unit)) {
        showNode(kHeroButtonTag, true);
        showNode(kOwnButtonTag, true);
        hero->singleValueEvent +=
            QMHeroUnit::SingleValueEvent::DelegateType(this, &BuddyEquipUnitLayer::OnSingleValueChanged);
        hero->petEvent += QMHeroUnit::PetEventT::DelegateType(this, &BuddyEquipUnitLayer::OnPetChanged);
        hero->fashionEvent +=
            QMHeroUnit::FashionEvent::DelegateType(this, &BuddyEquipUnitLayer::OnFashionChanged);
        hero->playerEvent +=
            QMHeroUnit::PlayerEventT::DelegateType(this, &BuddyEquipUnitLayer::OnPlayerChanged);
        m_pEventHero = hero;
    } else if (unit->get_Master()) {
        showNode(kLinkAttButtonTag, true);
        showNode(kOwnButtonTag, true);
        showNode(kLinkBagButtonTag, false);
        showNode(kHeroButtonTag, false);
        showNode(kGuildTag, false);
    } else {
        for (int tag :
             {kOtherPetButtonTag, kOtherSkillButtonTag, kOtherFamousButtonTag, kOtherOriginalButtonTag})
            showNode(tag, true);
        for (int tag : {kLinkAttButtonTag, kLinkBagButtonTag, kHeroButtonTag, kOwnButtonTag, kBuddyButtonTag})
            showNode(tag, false);
    }
    // This runs after the branches, so a non-empty guild name brings the guild line back even
    // where the branch above hid it.
    updateGuildName(unit->GetGuildName());
    if (stl::shared_ptr<QMWallet> wallet = unit->GetWallet(0)) {
        wallet->changeEvent +=
            QMWallet::ChangeEvent::DelegateType(this, &BuddyEquipUnitLayer::OnWalletChanged);
        // The wallet is remembered here because removal must reach this same object, even if the
        // unit hands out another one later.
        m_pEventWallet = wallet;
    }
    updateEquipUnits(-1);
}

// Slots count from 1 and icons from 0, so slot 3 refreshes m_pIcons[2]. A negative slot refreshes
// the whole page, and 0 names no slot and returns false. A slot beyond the last icon changes no
// icon, but the values are still redrawn, as that slot may matter to them.
bool BuddyEquipUnitLayer::updateEquipUnits(long slot) {
    const stl::shared_ptr<QMWallet> wallet = m_pUnit ? m_pUnit->GetWallet(0) : stl::shared_ptr<QMWallet>();
    if (!wallet || slot == 0) return false;
    if (slot >= 1 && slot <= kIconCount) {
        if (ItemIconCtl* icon = m_pIcons[slot - 1])
            icon->setItem((*wallet)[static_cast<unsigned long>(slot)]);
    } else if (slot < 0) {
        // The smaller of the two counts is used, so neither the icon array nor the wallet is read
        // past its end. Icon k takes slot k + 1, and icons beyond the wallet's last slot are left
        // as they are.
        const unsigned long count = std::min<unsigned long>(kIconCount, wallet->get_SlotCount());
        for (unsigned long k = 0; k < count; ++k)
            if (ItemIconCtl* icon = m_pIcons[k]) icon->setItem((*wallet)[k + 1]);
    }
    updateDatas(-1);
    return true;
}

bool BuddyEquipUnitLayer::updateDatas(int tag) {
    if (!m_pUnit) return false;
    // A tag of 0 or more redraws that one element, and a negative one redraws them all. True says
    // that a unit was bound, not that the tag was known.
    if (tag >= 0) {
        updateData(tag);
        return true;
    }
    static const int kOrder[] = {kNameTag,         kProfessionTag,  kLevelBarTag,      kLifeTag,
                                 kPhysicAttackTag, kMagicAttackTag, kPhysicDefenceTag, kMagicDefenceTag,
                                 kLifeTag,         kManaTag,        kFigureHolderTag,  kHiddenLabelTag,
                                 kNoElementTag};
    for (int each : kOrder) updateData(each);
    // updateData has no case for the badge, so it changes only with a full redraw.
    SetVip();
    return true;
}

void BuddyEquipUnitLayer::updateData(int tag) {
    using namespace buddyequipunit_detail;
    // OnPlayerChanged calls this directly, without the test in updateDatas, so the unit is checked
    // again. updateFigure and updateLevelBar use m_pUnit unchecked and depend on it.
    if (!m_pUnit) return;
    switch (tag) {
        case kNameTag:
            SetText(NodeUtil::getDeepChildByTag(this, kNameTag), m_pUnit->get_ShowName().c_str());
            break;
        case kProfessionTag: {
            if (!m_pProfession) break;
            // Another player's profession comes from the server: only a known one is named.
            const unsigned int profession =
                m_pUnit->attribute ? static_cast<unsigned int>(m_pUnit->attribute->Profession) : 0u;
            const unsigned int known = sizeof(c_vProfNames) / sizeof(c_vProfNames[0]);
            // A table of n names covers professions 0 to n - 1. A negative number turns into a
            // huge unsigned one and fails the same test; the name is then empty and the label
            // shows only the text around it.
            const char* name = profession < known ? __language_translate_utf8(c_vProfNames[profession]) : "";
            XString text;
            text.Format(__language_translate_format_utf8(kProfessionFormat), name);
            m_pProfession->setString(text.c_str());
            break;
        }
        case kFigureHolderTag:
            updateFigure();
            break;
        case kLevelBarTag:
            updateLevelBar();
            break;
        case kPhysicAttackTag:
        case kMagicAttackTag:
        case kPhysicDefenceTag:
        case kMagicDefenceTag:
        case kLifeTag:
        case kManaTag: {
            // Without battle data the label keeps its earlier text.
            if (!m_pUnit->battleData) break;
            for (int i = 0; i < 6; ++i)
                if (kValueTags[i] == tag && m_pValues[i])
                    m_pValues[i]->setString(
                        IntegerConvert(Shown(ValueOf(*m_pUnit->battleData, tag))).c_str());
            break;
        }
        case kHiddenLabelTag:
            showNode(kHiddenLabelTag, false);
            break;
        default:
            break;
    }
}

float BuddyEquipUnitLayer::LevelPercent(unsigned int exp, int need) {
    // A missing level row arrives here as a need of 0 and gives an empty bar instead of a division
    // by zero. Otherwise 250 of 1000 gives 0.25 * 100 = 25.
    if (need <= 0) return 0.0f;
    return static_cast<float>(exp) / static_cast<float>(need) * 100.0f;
}

void BuddyEquipUnitLayer::updateLevelBar() {
    if (!m_pLevelBar) return;
    // The bar is for units with a master; for others it is hidden and its text is left alone.
    if (!m_pUnit->get_Master()) {
        m_pLevelBar->setVisible(false);
        return;
    }
    m_pLevelBar->setVisible(true);
    // The experience needed comes from the table row for the unit's level. With no attribute or no
    // row the need is 0, which LevelPercent turns into 0 percent.
    const HeroLevelTable* row =
        m_pUnit->attribute ? FindLevelRowUpToLast(theAtt.heroLevels, m_pUnit->attribute->Level) : nullptr;
    const int need = row ? row->exp : 0;
    const float percent = LevelPercent(m_pUnit->get_Exp(), need);
    // An animation still running from an earlier redraw is stopped, so two never drive the bar
    // together. The new one starts from wherever the bar stands now.
    m_pLevelBar->stopAllActions();
    // The 0.01 margin keeps float rounding from looking like a drop. Going from 80 to 20 fills the
    // bar to 100 and then runs it from 0 to 20, each part taking kBarSeconds; going from 20 to 80
    // is a single move.
    if (m_pLevelBar->getPercentage() > percent + 0.01f) {
        // Less shown than before: a level went by, so the bar fills up first.
        m_pLevelBar->runAction(cocos2d::CCSequence::create(
            cocos2d::CCProgressTo::create(kBarSeconds, 100.0f),
            cocos2d::CCProgressFromTo::create(kBarSeconds, 0.0f, percent), nullptr));
    } else {
        m_pLevelBar->runAction(cocos2d::CCProgressTo::create(kBarSeconds, percent));
    }
    kdx_singlebyte::XString text;
    // The text takes its final value at once while the bar is still moving. With 1 of 3 it reads
    // 33.33%, the doubled sign in the format printing a single one.
    text.Format("%.2f%%", static_cast<double>(percent));
    buddyequipunit_detail::SetText(NodeUtil::getDeepChildByTag(m_pLevelBar, kLevelTextTag), text.c_str());
}

void BuddyEquipUnitLayer::updateFigure() {
    using namespace buddyequipunit_detail;
    const unsigned int profession =
        m_pUnit->attribute ? static_cast<unsigned int>(m_pUnit->attribute->Profession) : 0u;
    const unsigned int fashion = m_pUnit->fashionClassify;
    XString file;
    // The costume record for this profession and fashion names the figure's file. When there is
    // none, the pair is logged and the unit's own Action is used; without an attribute the name
    // stays empty.
    if (const FashionAttribute* record = FindFashionRecord(profession, fashion, false)) {
        file = record->ActFile;
    } else {
        XString line;
        line.Format(__language_translate_format_utf8(kNoCostumeFormat), static_cast<int>(profession),
                    static_cast<int>(fashion));
        cocos2d::CCLog("%s", line.c_str());
        if (m_pUnit->attribute) file = m_pUnit->attribute->Action;
    }
    cocos2d::CCNode* holder = NodeUtil::getDeepChildByTag(this, kFigureHolderTag);
    // This test stands before removeFigure, so a layout without a holder does not lose a figure
    // already shown.
    if (!holder) return;
    removeFigure();
    StandFigurePlace place;
    place.lift = kFigureLift;
    place.raise = kFigureRaise;
    place.zOrder = kFigureZOrder;
    place.scale = kFigureScale;
    // On failure the page is left without a figure, since the old one is already gone, and
    // m_pFigure is not used any further.
    if (!PlaceStandFigure(m_pFigure, *this, *holder, file, place)) return;
    m_pFigure->UpdateScale(1.0f);
}

void BuddyEquipUnitLayer::updateGuildName(const kdx_singlebyte::XString& name) {
    cocos2d::CCNode* label = NodeUtil::getDeepChildByTag(this, kGuildTag);
    if (!label) return;
    if (name.IsEmpty()) {
        label->setVisible(false);
        return;
    }
    kdx_singlebyte::XString text;
    // With the format untranslated, a guild called Dawn is shown as < Dawn >.
    text.Format(__language_translate_format_utf8(buddyequipunit_detail::kGuildFormat), name.c_str());
    buddyequipunit_detail::SetText(label, text.c_str());
    label->setVisible(true);
}

void BuddyEquipUnitLayer::SetVip() {
    if (!m_pUnit) return;
    cocos2d::CCSprite* badge =
        dynamic_cast<cocos2d::CCSprite*>(NodeUtil::getDeepChildByTag(this, kVipBadgeTag));
    if (!badge) return;
    const stl::shared_ptr<QMHeroUnit> hero = buddyequipunit_detail::AsHero(m_pUnit);
    // The hero's level is the SVC_Vip value, whose change event leads back here through
    // OnSingleValueChanged; other units give theirs through GetVipLevel.
    const unsigned int level = hero ? hero->get_SingleValue(SVC_Vip) : m_pUnit->GetVipLevel();
    if (level == 0) {
        badge->setVisible(false);
        return;
    }
    const kdx_singlebyte::XString path = QMUnit::GetVipSpritePath(level);
    // The texture cache returns a picture it has already loaded, so frequent redraws do not read
    // the file again.
    cocos2d::CCTexture2D* texture = cocos2d::CCTextureCache::sharedTextureCache()->addImage(path.c_str());
    if (!texture) {
        // No picture for that level: no badge rather than another level's.
        badge->setVisible(false);
        return;
    }
    // setTexture leaves the sprite's old rectangle in place, so the rectangle is set to the whole
    // new picture; otherwise a badge of another size would be cut wrongly.
    badge->setTexture(texture);
    badge->setTextureRect(
        cocos2d::CCRect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
    badge->setVisible(true);
}

// One of the two links is shown at a time: true hides the attribute link and offers the bag, false
// does the reverse.
void BuddyEquipUnitLayer::setLinkBtnState(bool attributes) {
    showNode(kLinkAttButtonTag, !attributes);
    showNode(kLinkBagButtonTag, attributes);
}

// ---- events ----

void BuddyEquipUnitLayer::OnWalletChanged(QMWallet* wallet, WalletEvent event, long slot) {
    using namespace buddyequipunit_detail;
    // Only slot changes matter to this page; other wallet events stop here.
    if (!wallet || event != WalletEvent_Slots) return;
    updateEquipUnits(slot);
    if (!m_pUnit) return;
    const stl::shared_ptr<QMHeroUnit> master = m_pUnit->get_Master();
    // The panel is looked up among nodes that exist already, so a wallet event does not create it,
    // and it is refreshed only while visible.
    RoleAttLayer* panel = BuiltRoleAttLayer(MainLayer());
    if (!panel || !panel->isVisible() || !master) return;
    // The attributes are those of the bound unit, while the combat values are taken from its
    // master.
    panel->refresh(dynamic_cast<const BattleAttribute*>(m_pUnit->attribute.get()),
                   RoleAttLayer::CombatValuesOf(*master));
}

void BuddyEquipUnitLayer::OnSingleValueChanged(SingleValueClassify kind, int, int) {
    // Level sets the need behind the bar and Vip sets the badge; other kinds cause no redraw.
    if (kind == SVC_Level || kind == SVC_Vip) updateDatas(-1);
}

void BuddyEquipUnitLayer::OnPetChanged(const stl::shared_ptr<QMPetUnit>& pet, PetEvent event, int, int) {
    if (pet && (event == PetEvent_Carry || event == PetEvent_CancelCarry)) updateDatas(-1);
}

void BuddyEquipUnitLayer::OnFashionChanged(FashionClassify, int) {
    // The arguments are not needed, because updateFigure reads fashionClassify from the unit. The
    // unit must therefore hold the new costume before it raises the event.
    updateDatas(-1);
}

void BuddyEquipUnitLayer::OnPlayerChanged(PlayerEvent event, int) {
    if (event == PlayerEvent_NameChanged) updateData(kNameTag);
}

// ---- buttons ----

void BuddyEquipUnitLayer::btnLink2AttCallback(cocos2d::CCObject*) {
    CLeadInfoLayer::Close(nullptr);
    CMainGameLayer* layer = buddyequipunit_detail::MainLayer();
    if (!layer) return;
    layer->openRoleAttDialog();
    // The title is switched once the dialog has been opened: true here for the attributes, false
    // in the bag handler.
    if (CEquipLayer* equip = layer->getEquipLayer()) equip->setLinkTitleState(true);
}

void BuddyEquipUnitLayer::btnLink2BagCallback(cocos2d::CCObject*) {
    if (!m_pUnit || !m_pUnit->get_Master()) return;
    CMainGameLayer* layer = buddyequipunit_detail::MainLayer();
    if (!layer) return;
    layer->openEquipKitbagDialog();
    if (CEquipLayer* equip = layer->getEquipLayer()) equip->setLinkTitleState(false);
}

void BuddyEquipUnitLayer::btLink2SkillCallback(cocos2d::CCObject*) {
    if (CMainGameLayer* layer = buddyequipunit_detail::MainLayer()) layer->openSkillDialog(-1, -1);
}

void BuddyEquipUnitLayer::btnFireBuddyCallback(cocos2d::CCObject*) {
    using namespace buddyequipunit_detail;
    if (!m_pUnit || !m_pUnit->attribute) return;
    const stl::shared_ptr<QMHeroUnit> master = m_pUnit->get_Master();
    // The question is put only when the master's test returns zero; any other result ends the
    // request without a box.
    if (!master || !master->Buddy_TestFire(m_pUnit->unitIndex)) return;
    XString text;
    text.Format(__language_translate_format_utf8(kFireQuestionFormat), m_pUnit->attribute->Name.c_str());
    MessageLayer* box = MessageLayer::create(text.c_str(), kConfirmAndCancel, nullptr);
    if (!box) return;
    // The answer dismisses the buddy asked about, whatever the page shows by then.
    m_FireGuid = m_pUnit->attribute->Guid;
    box->setBtnText(1, __language_translate_utf8(kFireButtonText));
    box->setMessageCallback(
        this, static_cast<MessageLayer::SEL_MessageCallback>(&BuddyEquipUnitLayer::OnFireBuddyBoxClosed));
}

void BuddyEquipUnitLayer::OnFireBuddyBoxClosed(unsigned int result) {
    // The result is a set of bits, so the first button is tested with a mask; a comparison for
    // equality would miss a press that also carries the switch-off or countdown bit.
    if (!(result & MessageLayer::kResultFirst)) return;
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    // This only sends the request with the remembered Guid; the page itself is not changed here.
    NetPacket_Guid packet(kFireBuddyPacketId);
    packet.guid = m_FireGuid;
    app->netSend(packet);
}

void BuddyEquipUnitLayer::btnLink2ForgeCallback(cocos2d::CCObject*) {
    if (CMainGameLayer* layer = buddyequipunit_detail::MainLayer()) layer->openEquipForgeDialg(0);
}

void BuddyEquipUnitLayer::btnLink2FashionCallback(cocos2d::CCObject*) {
    if (CMainGameLayer* layer = buddyequipunit_detail::MainLayer()) layer->openFashionDialog();
}

void BuddyEquipUnitLayer::Link2OtherPet(cocos2d::CCObject*) {
    CMainGameLayer* layer = buddyequipunit_detail::MainLayer();
    if (!layer) return;
    const stl::shared_ptr<QMHeroUnit> target = buddyequipunit_detail::TargetHero(layer);
    // Without a target the screen would show the player's own pets as another's.
    if (!target) return;
    CPetLayer* pets = layer->getPetLayer();
    if (!pets) return;
    // The master is set before the screen is pushed, so it opens on the target's pets. The first
    // one is then selected before the attribute tab is called.
    pets->SetMaster(target);
    layer->pushUI(pets, 0, true);
    pets->setSelectUnit(0);
    pets->tabPetAttributeCallback(nullptr);
}

void BuddyEquipUnitLayer::Link2OtherSkill(cocos2d::CCObject*) {
    CMainGameLayer* layer = buddyequipunit_detail::MainLayer();
    if (!layer) return;
    const stl::shared_ptr<QMHeroUnit> target = buddyequipunit_detail::TargetHero(layer);
    // Without a target the screen would keep its last master, maybe the
    // player's own hero with its buttons live.
    if (!target) return;
    CSkillLayer* skills = layer->getSkillLayer();
    if (!skills) return;
    skills->SetMaster(target);
    // The grid is refilled for the new master before the screen is pushed, so the last master's
    // skills do not appear.
    skills->updateSkillGrid();
    layer->pushUI(skills, 0, true);
}

void BuddyEquipUnitLayer::Link2OtherFamous(cocos2d::CCObject*) {
    CMainGameLayer* layer = buddyequipunit_detail::MainLayer();
    if (!layer) return;
    const stl::shared_ptr<QMHeroUnit> target = buddyequipunit_detail::TargetHero(layer);
    // Without a target the screen would keep its last master, maybe the
    // player's own hero.
    if (!target) return;
    CFamousLayer* famous = layer->getFamousLayer();
    if (!famous) return;
    famous->SetMaster(target);
    layer->pushUI(famous, 0, true);
}

void BuddyEquipUnitLayer::Link2OtherOriginal(cocos2d::CCObject*) {
    CMainGameLayer* layer = buddyequipunit_detail::MainLayer();
    if (!layer) return;
    const stl::shared_ptr<QMHeroUnit> target = buddyequipunit_detail::TargetHero(layer);
    // The same rule as for the other three links: without a target nothing is opened.
    if (!target) return;
    OriginalspiritLayer* spirit = layer->getOriginalspiritLayer();
    if (!spirit) return;
    spirit->SetMaster(target);
    layer->pushUI(spirit, 0, true);
}

}  // namespace Tessarine
