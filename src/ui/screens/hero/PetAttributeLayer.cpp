/*
 * Fills the page of the selected pet and runs the dialog that rolls new aptitudes for it. The page
 * is drawn field by field: a widget tag picks one case in a switch, and a negative tag walks a
 * fixed list of them. Both layers subscribe to the hero's pet event, so the numbers follow the pet
 * after feeding, carrying or resetting, and the dialog also follows the backpack for its material
 * count. Neither layer stores the pet: refreshes and buttons ask for the selected one again. In
 * the dialog a roll request locks the roll button until the roll is accepted or cancelled or the
 * dialog is opened again, and accepting sends back the whole numbers read from the labels.
 */
#include "ui/screens/hero/PetAttributeLayer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/CommonHeader.h"
#include "app/Language.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCActionProgressTimer.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCProgressTimer.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "map/Shape.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/GlobalTables.h"
#include "tables/ItemAttribute.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/PetWidgets.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/hero/PetLayer.h"
#include "ui/screens/hero/PetRules.h"
#include "ui/screens/hero/PetUpgradeLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/shop/StoreLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

const char* const PetAttributeLayer::kUpgradeLayoutPath = "ui/config/pet/ui_config_pet_upgrade.xml";
const char* const PetAttributeLayer::kResetLayoutPath = "ui/config/pet/ui_config_pet_reset.xml";

namespace petattributelayer_detail {

using kdx_singlebyte::XString;
using namespace petrules;

const char* const kNoLeadLog = "PetHatchLayer::initAfterCreate() failed: LeadPlayer is null";
const char* const kNoPetToast = "未选中宠物";
const char* const kIdleAction = "待机";
const char* const kCarrySound = "Sound/OpenFight";
// Length of one leg of the bar's movement: a plain rise takes one leg, a fill followed by a
// restart takes two.
constexpr float kBarSeconds = 1.0f;
// The model stands this high above the bottom of its layer.
constexpr float kModelLift = 20.0f + 100.0f;
// The reset dialog's material icon background.
constexpr int kMaterialIconZ = -2;
constexpr int kMaterialIconBgTag = -3;
// The operation log entry of a reset request.
constexpr unsigned int kLogPet = 9;
constexpr unsigned int kLogReset = 2;

// The fields that a negative tag refreshes, in this order. A new field needs an entry here as well
// as a case in updateData, or a full refresh passes it by.
const int kRefreshOrder[] = {
    PetAttributeLayer::kShareTag,         PetAttributeLayer::kLevelTag,
    PetAttributeLayer::kNameTag,          PetAttributeLayer::kQualityTag,
    PetAttributeLayer::kModelTag,         PetAttributeLayer::kStrengthTag,
    PetAttributeLayer::kIntelligenceTag,  PetAttributeLayer::kMuscleTag,
    PetAttributeLayer::kCombatTag,        PetAttributeLayer::kStrengthShareTag,
    PetAttributeLayer::kIntelligenceShareTag, PetAttributeLayer::kMuscleShareTag,
    PetAttributeLayer::kAptitudeSumTag,   PetAttributeLayer::kStrengthAptTag,
    PetAttributeLayer::kIntelligenceAptTag, PetAttributeLayer::kPhysiqueAptTag,
    PetAttributeLayer::kExpBarTag,        PetAttributeLayer::kCarriedMarkTag,
};

// Emptied before a refill. The name depends on this: updateData writes it only when the pet has
// its table record, so without the clearing the previous pet's name would stay.
const int kClearedLabels[] = {
    PetAttributeLayer::kLevelTag,           PetAttributeLayer::kNameTag,
    PetAttributeLayer::kQualityTag,         PetAttributeLayer::kStrengthTag,
    PetAttributeLayer::kIntelligenceTag,    PetAttributeLayer::kMuscleTag,
    PetAttributeLayer::kStrengthShareTag,   PetAttributeLayer::kIntelligenceShareTag,
    PetAttributeLayer::kMuscleShareTag,     PetAttributeLayer::kAptitudeSumTag,
    PetAttributeLayer::kStrengthAptTag,     PetAttributeLayer::kIntelligenceAptTag,
    PetAttributeLayer::kPhysiqueAptTag,
};

const int kButtons[] = {
    PetAttributeLayer::kGobbleUpButtonTag,
    PetAttributeLayer::kCarryButtonTag,
    PetAttributeLayer::kRestButtonTag,
    PetAttributeLayer::kResetButtonTag,
};

// The rolled part of the reset dialog, hidden until a roll arrives.
const int kRolledParts[] = {
    PetResetLayer::kSumPanelTag,          PetResetLayer::kStrengthPanelTag,
    PetResetLayer::kIntelligencePanelTag, PetResetLayer::kPhysiquePanelTag,
    PetResetLayer::kSumRolledTag,         PetResetLayer::kSumRangeTag,
    PetResetLayer::kStrengthRolledTag,    PetResetLayer::kStrengthRangeTag,
    PetResetLayer::kIntelligenceRolledTag, PetResetLayer::kIntelligenceRangeTag,
    PetResetLayer::kPhysiqueRolledTag,    PetResetLayer::kPhysiqueRangeTag,
};

// The hero's 1-based slot of the selected pet; without a selected pet the
// player is told and 0 is given, as for a pet the hero does not hold.
int32_t SelectedPetSlot(const QMHeroUnit& hero) {
    // Callers must test for a slot below 1 before they cast it to unsigned for a request.
    const stl::shared_ptr<QMPetUnit> pet = SelectedPet();
    if (!pet) {
        Toast(kNoPetToast);
        return 0;
    }
    return hero.FindFirstPetSlot(pet);
}

CTTFLabel* LabelOf(cocos2d::CCNode* host, int tag) {
    // The cast gives null for a missing node and for a node of another type alike, so callers need
    // a single test.
    return dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(host, tag));
}

void SetLabel(cocos2d::CCNode* host, int tag, const char* text) {
    if (CTTFLabel* label = LabelOf(host, tag)) label->setString(text);
}

void SetColoredLabel(cocos2d::CCNode* host, int tag, const char* text, const cocos2d::ccColor3B& color) {
    if (CTTFLabel* label = LabelOf(host, tag)) {
        label->setString(text);
        label->setColor(color);
    }
}

XString Number(long long value) {
    // The labels print ints; values past that range show its bound.
    const long long bounded = std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value));
    XString text;
    text.Format("%d", static_cast<int>(bounded));
    return text;
}

// Takes the pointer by reference and nulls it: a second call does nothing, and the next refresh of
// the model field builds a new model. The release matches the reference that updateData got from
// new.
void DeleteModel(ActionShape*& model) {
    if (!model) return;
    if (cocos2d::CCNode* node = model->GetNode()) node->stopAllActions();
    model->Detach();
    model->Release();
    model = nullptr;
}

// The reset material and the count a roll takes.
PetOptionConsume ResetCost() {
    // Only the first record of the table counts. With the tables not loaded or empty a default
    // record is returned, so callers always have a cost to read.
    if (!theAtt.isGlobalDatabaseLoaded() || theAtt.petOptionConsumes.empty()) return PetOptionConsume();
    return theAtt.petOptionConsumes.front();
}

// An aptitude bound scaled by a percent, shown in whole units.
long long ScaledWhole(int32_t percent, uint32_t aptitude) {
    // Percent times hundredths, so one division removes the percent and the other the hundredths.
    // With 80 and 12345: 987600, then 9876, then 98. The product is formed in 64 bits, because 32
    // bits could overflow, and fractions are cut, not rounded.
    return static_cast<long long>(percent) * static_cast<long long>(aptitude) / 100 / 100;
}

XString RangeText(long long low, long long high) {
    // The format prints ints, so each bound is clamped before the cast, as Number does for single
    // values.
    auto bounded = [](long long v) { return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v))); };
    XString text;
    text.Format(__language_translate_format_utf8("(%d-%d)"), bounded(low), bounded(high));
    return text;
}

// A shown whole aptitude back in hundredths; 0 for a missing label.
unsigned int ShownAptitude(cocos2d::CCNode* host, int tag) {
    CTTFLabel* label = LabelOf(host, tag);
    if (!label) return 0;
    // The label holds whole units, so the hundredths lost in display are not recovered: an
    // aptitude of 12345 is shown as 123 and comes back as 12300. Empty or non-numeric text reads
    // as 0, and a product past the unsigned range is held at its maximum.
    const long value = std::atol(label->getString());
    if (value <= 0) return 0;
    return static_cast<unsigned int>(std::min<long long>(static_cast<long long>(value) * 100, UINT_MAX));
}

void ShowNode(cocos2d::CCNode* host, int tag, bool visible) {
    if (cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(host, tag)) node->setVisible(visible);
}

void EnableButton(cocos2d::CCNode* host, int tag, bool enabled) {
    // Only a node that really is a CMenuTTFLabel is switched; a missing or different node is
    // passed over.
    if (CMenuTTFLabel* button = dynamic_cast<CMenuTTFLabel*>(NodeUtil::getDeepChildByTag(host, tag)))
        button->setEnabled(enabled);
}

}  // namespace petattributelayer_detail

// ---- PetAttributeLayer ----

PetAttributeLayer::PetAttributeLayer() : m_pModel(nullptr), m_pResetLayer(nullptr), m_pUpgradeLayer(nullptr) {}

PetAttributeLayer::~PetAttributeLayer() {
    // The delegate has to come off the hero it was added to, so that hero is taken from the weak
    // pointer and not looked up again. If it no longer exists, there is nothing to remove.
    if (stl::shared_ptr<QMHeroUnit> hero = m_wpSubscribed.lock())
        hero->petEvent -= QMHeroUnit::PetEventT::DelegateType(this, &PetAttributeLayer::OnPetChanged);
    petattributelayer_detail::DeleteModel(m_pModel);
}

PetAttributeLayer* PetAttributeLayer::create() {
    PetAttributeLayer* layer = new PetAttributeLayer();
    // The result is autoreleased, so a caller that wants to keep the layer must retain it or add
    // it to a parent. On failure the half-built layer is released here and null is returned.
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool PetAttributeLayer::initAfterCreate() {
    using namespace petattributelayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) {
        cocos2d::CCLog("%s", kNoLeadLog);
        return false;
    }
    hero->petEvent += QMHeroUnit::PetEventT::DelegateType(this, &PetAttributeLayer::OnPetChanged);
    // Held weakly, so the page does not keep the hero alive just to be able to unsubscribe.
    m_wpSubscribed = hero;
    return true;
}

void PetAttributeLayer::setVisible(bool visible) {
    if (!visible) {
        CommonLayer::setVisible(false);
        CLeadInfoLayer::Close(nullptr);
        return;
    }
    // A page inside the pet screen: no opening sound of its own.
    CommonLayer::setVisible(true);
    updateDatas(-1);
    // Does what the refresh above does not: it drops the old model so that a new one is built, and
    // chooses between the carry and the rest button.
    updatePetAtt();
}

cocos2d::SEL_MenuHandler PetAttributeLayer::getMenuSelectorFunc(const char* name) {
    // The base class is asked first, so a name it resolves never reaches the comparisons below.
    if (cocos2d::SEL_MenuHandler handler = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return handler;
    if (!name) return nullptr;
    if (std::strcmp(name, "btnPetGobbleUp") == 0) return menu_selector(PetAttributeLayer::btnPetUpgradeCallback);
    if (std::strcmp(name, "btnPetBattle") == 0) return menu_selector(PetAttributeLayer::btnPetBattleCallback);
    if (std::strcmp(name, "btnCancelBattle") == 0)
        return menu_selector(PetAttributeLayer::btnPetCancelBattleCallback);
    if (std::strcmp(name, "btnPetReset") == 0) return menu_selector(PetAttributeLayer::btnPetResetCallback);
    return nullptr;
}

void PetAttributeLayer::updateDatas(int tag) {
    // Any negative tag means the whole list; zero and above refreshes that one field.
    if (tag >= 0) {
        updateData(tag);
        return;
    }
    for (int each : petattributelayer_detail::kRefreshOrder) updateData(each);
}

void PetAttributeLayer::updateData(int tag) {
    using namespace petattributelayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // Without a hero, a main layer or a selected pet nothing is touched, so the field keeps what
    // it showed. Blanking the page is the work of cleanDatas.
    if (!hero || !MainLayer()) return;
    const stl::shared_ptr<QMPetUnit> pet = SelectedPet();
    if (!pet) return;
    const PetAttribute* record = pet->petAttribute;
    const cocos2d::ccColor3B color = QualityColor(pet->quality);
    const unsigned int percent = SharePercent(pet->quality);
    XString text;
    switch (tag) {
        case kLevelTag:
            // The level is unsigned and the format takes an int, so it is bounded before the cast.
            text.Format(__language_translate_format_utf8("LV: %d"), static_cast<int>(std::min<uint32_t>(pet->level, INT_MAX)));
            SetLabel(this, tag, text.c_str());
            break;
        case kNameTag:
            if (record) SetColoredLabel(this, tag, record->Name.c_str(), color);
            break;
        case kQualityTag:
            text.Format(__language_translate_format_utf8("品质:%s"), QualityName(pet->quality));
            SetColoredLabel(this, tag, text.c_str(), color);
            break;
        case kModelTag: {
            CommonLayer* stage = dynamic_cast<CommonLayer*>(NodeUtil::getDeepChildByTag(this, tag));
            if (!stage || !record) break;
            const XString idle(__language_translate_utf8(kIdleAction));
            // The model is built on the first refresh and reused by later ones until DeleteModel
            // drops it. Its sprite hangs under the stage node, while m_pModel keeps the reference
            // that came from new.
            if (!m_pModel) {
                ActionShape* model = new ActionShape();
                model->Flags |= kShapeNoShadow;
                model->set_SpriteFile(record->Action, false);
                model->set_ActName(idle, true, true, 0);
                cocos2d::CCSprite* sprite = model->GetSprite();
                // A model without a sprite is released and not stored, so m_pModel stays null and
                // the next refresh tries again.
                if (!sprite) {
                    model->Release();
                    break;
                }
                // Together with the anchor at bottom centre this puts the feet in the middle of
                // the stage: a stage 300 wide gives x 150, y 120.
                model->set_Location(cocos2d::CCPoint(stage->getContentSize().width * 0.5f, kModelLift), 0);
                model->SetAnchor(0.5f, 0.0f);
                stage->addChild(sprite);
                m_pModel = model;
            }
            // Set again even for a model just built, because this path also serves a kept model,
            // and the selected pet may have a different figure by now.
            m_pModel->set_SpriteFile(record->Action, false);
            // The table holds the scale in percent. The cast before the division keeps the
            // fraction: 75 gives 0.75, where an integer division would give 0.
            m_pModel->set_Scale(static_cast<float>(record->Scale) / 100.0f);
            m_pModel->set_Visible(1);
            m_pModel->set_ActName(idle, true, true, 0);
            break;
        }
        case kCarriedMarkTag:
            // Only the value 1 counts as carried; updatePetAtt uses the same test for the buttons,
            // and the two must agree.
            ShowNode(this, tag, pet->carried == 1);
            break;
        case kShareTag:
            text.Format(__language_translate_format_utf8("(角色获得加成 %d%%)"), static_cast<int>(std::min<unsigned>(percent, INT_MAX)));
            SetColoredLabel(this, tag, text.c_str(), color);
            break;
        case kStrengthTag:
            SetLabel(this, tag, Number(pet->get_Strenth()).c_str());
            break;
        case kIntelligenceTag:
            SetLabel(this, tag, Number(pet->get_Intelligence()).c_str());
            break;
        case kMuscleTag:
            SetLabel(this, tag, Number(pet->get_Muscle()).c_str());
            break;
        case kCombatTag: {
            const int32_t value = CombatValue(*hero, pet, pet->level);
            SetLabel(this, tag, Number(value).c_str());
            break;
        }
        case kStrengthShareTag:
            SetLabel(this, tag, Number(Share(pet->get_Strenth(), percent)).c_str());
            break;
        case kIntelligenceShareTag:
            SetLabel(this, tag, Number(Share(pet->get_Intelligence(), percent)).c_str());
            break;
        case kMuscleShareTag:
            SetLabel(this, tag, Number(Share(pet->get_Muscle(), percent)).c_str());
            break;
        case kAptitudeSumTag:
            // Each aptitude is cut to whole units before adding, so the sum matches the separate
            // labels. Three aptitudes of 199 show 1 each and a sum of 3, while adding first would
            // give 5. The first term is widened so that the additions run in 64 bits.
            SetLabel(this, tag,
                     Number(static_cast<long long>(pet->strengthGrowth / 100) + pet->intelligenceGrowth / 100 +
                            pet->muscleGrowth / 100)
                         .c_str());
            break;
        case kStrengthAptTag:
            SetLabel(this, tag, Number(pet->strengthGrowth / 100).c_str());
            break;
        case kIntelligenceAptTag:
            SetLabel(this, tag, Number(pet->intelligenceGrowth / 100).c_str());
            break;
        case kPhysiqueAptTag:
            SetLabel(this, tag, Number(pet->muscleGrowth / 100).c_str());
            break;
        case kExpBarTag: {
            cocos2d::CCProgressTimer* bar =
                dynamic_cast<cocos2d::CCProgressTimer*>(NodeUtil::getDeepChildByTag(this, tag));
            if (!bar) break;
            bar->setVisible(true);
            // Refreshes can follow each other within a second. An earlier run is stopped first, or
            // two actions would drive the same bar; the new run then starts from wherever the bar
            // stood.
            bar->stopAllActions();
            const float percentage = ExpPercent(*pet);
            // A lower target than the bar shows is read as a new level, with 0.01 of slack for
            // float error. A bar at 80 with a target of 30 runs to 100, then from 0 to 30; a bar
            // at 30 with a target of 80 simply rises.
            if (bar->getPercentage() > percentage + 0.01f) {
                if (percentage != 0.0f) {
                    // A level was gained: fill the bar, then run it from empty.
                    bar->runAction(cocos2d::CCSequence::create(
                        cocos2d::CCProgressTo::create(kBarSeconds, 100.0f),
                        cocos2d::CCProgressFromTo::create(kBarSeconds, 0.0f, percentage), nullptr));
                } else {
                    // With no experience in the new level there is nothing to run up to, so the
                    // bar is set to empty without movement.
                    bar->setPercentage(0.0f);
                }
            } else {
                bar->runAction(cocos2d::CCProgressTo::create(kBarSeconds, percentage));
            }
            // The text gives the final percentage at once, while the bar may still be moving
            // towards it.
            text.Format("%.2f%%", static_cast<double>(percentage));
            if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(bar->getChildByTag(kExpLabelTag)))
                label->setString(text.c_str());
            break;
        }
        default:
            break;
    }
}

void PetAttributeLayer::updatePetAtt() {
    // Cleared before the pet is looked up, so with no pet selected the labels stay blank and the
    // model stays gone.
    cleanDatas();
    const stl::shared_ptr<QMPetUnit> pet = petattributelayer_detail::SelectedPet();
    if (!pet) return;
    updateDatas(-1);
    setBattleBtnState(pet->carried != 1);
}

void PetAttributeLayer::cleanDatas() {
    using namespace petattributelayer_detail;
    for (int tag : kClearedLabels) SetLabel(this, tag, "");
    // Dropping the model here makes the next refresh build a fresh one instead of changing the old
    // one.
    DeleteModel(m_pModel);
}

void PetAttributeLayer::setBattleBtnState(bool canCarry) {
    // The two buttons get opposite states, so just one of them shows at a time.
    petattributelayer_detail::ShowNode(this, kCarryButtonTag, canCarry);
    petattributelayer_detail::ShowNode(this, kRestButtonTag, !canCarry);
}

void PetAttributeLayer::DisableBtns() {
    // The buttons stay in view and only stop reacting, unlike setBattleBtnState, which hides.
    for (int tag : petattributelayer_detail::kButtons) petattributelayer_detail::EnableButton(this, tag, false);
}

void PetAttributeLayer::OnPetChanged(const stl::shared_ptr<QMPetUnit>& pet, PetEvent event, int, int) {
    using namespace petattributelayer_detail;
    // The event's pet serves as a check and, after feeding, as the search key; the fields
    // themselves are filled from the selected pet.
    if (!pet || !LeadHero()) return;
    switch (event) {
        case PetEvent_GobbleUp: {
            // The pet that grew keeps the selection.
            CPetLayer* screen = PetScreen();
            CommonPageScroll* list = screen ? screen->getList() : nullptr;
            if (list) {
                const unsigned int count = list->getUnitCounts();
                for (unsigned int i = 0; i < count; ++i) {
                    PetIconCtl* icon = dynamic_cast<PetIconCtl*>(list->getUnit(i));
                    // The icon is found by comparing the pet objects, not by a remembered index,
                    // so a list whose order or length has changed still gives the right row. The
                    // frame is moved before the refresh below, which reads the selected pet.
                    if (icon && icon->getBindPet() == pet) {
                        screen->updateChooseFrame(static_cast<long>(i));
                        break;
                    }
                }
            }
            updateDatas(-1);
            break;
        }
        case PetEvent_Carry:
            updateDatas(-1);
            if (AppDelegate* app = sharedAppDelegate()) app->PlayConfiguredSound(kCarrySound);
            break;
        case PetEvent_CancelCarry:
        case PetEvent_Reset:
            updateDatas(-1);
            break;
        default:
            break;
    }
}

void PetAttributeLayer::btnPetUpgradeCallback(cocos2d::CCObject*) {
    using namespace petattributelayer_detail;
    const stl::shared_ptr<QMPetUnit> pet = SelectedPet();
    if (!pet) {
        Toast(kNoPetToast);
        return;
    }
    // The dialog is created at the first click and kept; later clicks only give it the current
    // pet. If creation fails, the pointer stays null and the next click tries again.
    if (!m_pUpgradeLayer) {
        m_pUpgradeLayer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<PetUpgradeLayer>(kUpgradeLayoutPath, this);
        if (!m_pUpgradeLayer) return;
    }
    m_pUpgradeLayer->setDatas(pet);
    m_pUpgradeLayer->setVisible(true);
}

void PetAttributeLayer::btnPetBattleCallback(cocos2d::CCObject*) {
    // The page leaves the request to the pet screen and changes nothing itself; its fields are
    // refreshed when PetEvent_Carry arrives.
    if (CPetLayer* screen = petattributelayer_detail::PetScreen()) screen->carrySelected(this);
}

void PetAttributeLayer::btnPetCancelBattleCallback(cocos2d::CCObject*) {
    if (CPetLayer* screen = petattributelayer_detail::PetScreen()) screen->restSelected(this);
}

void PetAttributeLayer::btnPetResetCallback(cocos2d::CCObject*) {
    using namespace petattributelayer_detail;
    CLeadInfoLayer::Close(nullptr);
    const stl::shared_ptr<QMPetUnit> pet = SelectedPet();
    if (!pet) {
        Toast(kNoPetToast);
        return;
    }
    if (!m_pResetLayer) {
        m_pResetLayer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<PetResetLayer>(kResetLayoutPath, this);
        if (!m_pResetLayer) return;
    }
    // Filled before it is shown, so the previous pet's numbers and an old roll do not appear on
    // opening.
    m_pResetLayer->setDatas(pet);
    m_pResetLayer->setVisible(true);
}

// ---- PetResetLayer ----

PetResetLayer::PetResetLayer() {}

PetResetLayer::~PetResetLayer() {
    // Hero and wallet are checked separately, since either may be gone while the other still holds
    // a delegate to this dialog.
    if (stl::shared_ptr<QMHeroUnit> hero = m_wpSubscribed.lock())
        hero->petEvent -= QMHeroUnit::PetEventT::DelegateType(this, &PetResetLayer::OnPetChanged);
    if (stl::shared_ptr<QMWallet> wallet = m_wpWallet.lock())
        wallet->changeEvent -= QMWallet::ChangeEvent::DelegateType(this, &PetResetLayer::OnWalletChanged);
}

PetResetLayer* PetResetLayer::create() {
    PetResetLayer* layer = new PetResetLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool PetResetLayer::initAfterCreate() {
    const stl::shared_ptr<QMHeroUnit> hero = petattributelayer_detail::LeadHero();
    if (!hero) return false;
    hero->petEvent += QMHeroUnit::PetEventT::DelegateType(this, &PetResetLayer::OnPetChanged);
    m_wpSubscribed = hero;
    // The backpack is optional: without it the dialog still opens, but its material count does not
    // follow later changes.
    if (stl::shared_ptr<QMWallet> wallet = hero->GetWallet(Wallet_1)) {
        wallet->changeEvent += QMWallet::ChangeEvent::DelegateType(this, &PetResetLayer::OnWalletChanged);
        m_wpWallet = wallet;
    }
    return true;
}

void PetResetLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    // Every opening starts ready to roll.
    if (visible) SetResetEnable(true);
}

cocos2d::SEL_MenuHandler PetResetLayer::getMenuSelectorFunc(const char* name) {
    if (cocos2d::SEL_MenuHandler handler = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return handler;
    if (!name) return nullptr;
    if (std::strcmp(name, "btnReset") == 0) return menu_selector(PetResetLayer::btnResetCallback);
    if (std::strcmp(name, "btnBuy") == 0) return menu_selector(PetResetLayer::btnBuyCallback);
    if (std::strcmp(name, "btnSure") == 0) return menu_selector(PetResetLayer::btnSureCallback);
    if (std::strcmp(name, "btnCancel") == 0) return menu_selector(PetResetLayer::btnCancelCallback);
    return nullptr;
}

// The back key takes the same path as the close button, with no sender.
void PetResetLayer::keyBackClicked() { btnCloseCallback(nullptr); }

void PetResetLayer::setDatas(const stl::shared_ptr<QMPetUnit>& pet) {
    using namespace petattributelayer_detail;
    if (!pet) return;
    // The material cost does not depend on the pet, but it is refreshed here so that each opening
    // and each finished reset shows the current count.
    updateData();
    if (pet->petAttribute)
        SetColoredLabel(this, kNameTag, pet->petAttribute->Name.c_str(), QualityColor(pet->quality));
    const long long strength = pet->strengthGrowth / 100;
    const long long intelligence = pet->intelligenceGrowth / 100;
    const long long physique = pet->muscleGrowth / 100;
    SetLabel(this, kSumTag, Number(strength + physique + intelligence).c_str());
    SetLabel(this, kStrengthTag, Number(strength).c_str());
    SetLabel(this, kIntelligenceTag, Number(intelligence).c_str());
    SetLabel(this, kPhysiqueTag, Number(physique).c_str());
    // Hiding the rolled part returns the dialog to its state before a roll; setChangeDatas shows
    // it again.
    for (int tag : kRolledParts) ShowNode(this, tag, false);
}

void PetResetLayer::setChangeDatas(unsigned int strength, unsigned int intelligence, unsigned int physique) {
    using namespace petattributelayer_detail;
    const stl::shared_ptr<QMPetUnit> pet = SelectedPet();
    if (!pet) return;
    // The ranges come from the pet's egg record. Without one the method leaves before anything is
    // shown, so the rolled values stay hidden too.
    const PetEggAttribute* egg = EggOf(*pet);
    if (!egg) return;
    int32_t low = 0;
    int32_t high = 0;
    // Low and high are percents: low scales the egg's minimum, high its maximum. With 80 and 120,
    // a minimum of 5000 and a maximum of 10000, the label reads (40-120). Without a pair the
    // rolled values still show, only their ranges are hidden.
    const bool ranged = StarPair(pet->quality, pet->stars, low, high);

    auto show = [this](int panel, int valueTag, long long value, int rangeTag, bool hasRange, long long min,
                       long long max) {
        ShowNode(this, panel, true);
        if (CTTFLabel* label = LabelOf(this, valueTag)) {
            label->setString(Number(value).c_str());
            label->setVisible(true);
        }
        if (CTTFLabel* label = LabelOf(this, rangeTag)) {
            // Without a pair for the pet's quality and star there is no range to show.
            label->setString(hasRange ? RangeText(min, max).c_str() : "");
            label->setVisible(hasRange);
        }
    };
    // The roll arrives in hundredths and is cut to whole units before the sum is made, so the sum
    // equals the three numbers shown. btnSureCallback later reads these same labels.
    const long long s = strength / 100;
    const long long i = intelligence / 100;
    const long long p = physique / 100;
    show(kSumPanelTag, kSumRolledTag, s + i + p, kSumRangeTag, ranged,
         ScaledWhole(low, egg->IntelligenceAptMinValue) + ScaledWhole(low, egg->StrengthAptMinValue) +
             ScaledWhole(low, egg->PhysiqueAptMinValue),
         ScaledWhole(high, egg->IntelligenceAptMaxValue) + ScaledWhole(high, egg->StrengthAptMaxValue) +
             ScaledWhole(high, egg->PhysiqueAptMaxValue));
    show(kStrengthPanelTag, kStrengthRolledTag, s, kStrengthRangeTag, ranged,
         ScaledWhole(low, egg->StrengthAptMinValue), ScaledWhole(high, egg->StrengthAptMaxValue));
    show(kPhysiquePanelTag, kPhysiqueRolledTag, p, kPhysiqueRangeTag, ranged,
         ScaledWhole(low, egg->PhysiqueAptMinValue), ScaledWhole(high, egg->PhysiqueAptMaxValue));
    show(kIntelligencePanelTag, kIntelligenceRolledTag, i, kIntelligenceRangeTag, ranged,
         ScaledWhole(low, egg->IntelligenceAptMinValue), ScaledWhole(high, egg->IntelligenceAptMaxValue));
}

void PetResetLayer::updateData() {
    using namespace petattributelayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    const PetOptionConsume cost = ResetCost();
    const ItemAttribute* item =
        AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml").FindAttributeByGuid(cost.itemGuid);
    // If the item is not found, the icon and name keep their state, but the count below is still
    // written.
    if (item) {
        if (cocos2d::CCNode* icon = NodeUtil::getDeepChildByTag(this, kMaterialIconTag))
            NodeUtil::createBgImage(icon, item->IconPath.c_str(), cocos2d::CCRect(0, 0, 0, 0), kMaterialIconZ,
                                    kMaterialIconBgTag, false, false);
        SetLabel(this, kMaterialNameTag, item->Name.c_str());
    }
    const stl::shared_ptr<QMWallet> backpack = hero->GetWallet(Wallet_1);
    // No backpack counts as owning none. Owning 3 with a cost of 5 gives 3/5.
    const unsigned int owned = backpack ? backpack->NumOfItem(cost.itemGuid) : 0u;
    XString text;
    text.Format(__language_translate_format_utf8("%d/%d"), static_cast<int>(std::min<unsigned>(owned, INT_MAX)),
                static_cast<int>(cost.count));
    SetLabel(this, kMaterialCountTag, text.c_str());
}

void PetResetLayer::SetResetEnable(bool enable) {
    using namespace petattributelayer_detail;
    CMenuTTFLabel* roll = dynamic_cast<CMenuTTFLabel*>(NodeUtil::getDeepChildByTag(this, kRollButtonTag));
    // Without the roll button the accept and cancel buttons are left alone as well, so the three
    // never change in part because of it.
    if (!roll) return;
    roll->setEnabled(enable);
    // Accept and cancel always take the opposite state of the roll button: either a new roll can
    // be asked for or the last one decided.
    EnableButton(this, kSureButtonTag, !enable);
    EnableButton(this, kCancelButtonTag, !enable);
}

void PetResetLayer::OnPetChanged(const stl::shared_ptr<QMPetUnit>& pet, PetEvent event, int, int) {
    // Other pet events leave the dialog alone. A null pet needs no test here, as setDatas returns
    // on it.
    if (event == PetEvent_Reset) setDatas(pet);
}

void PetResetLayer::OnWalletChanged(QMWallet*, WalletEvent kind, long) {
    // Only a change of slots can alter the number of materials shown, so other wallet events are
    // ignored.
    if (kind == WalletEvent_Slots) updateData();
}

void PetResetLayer::btnResetCallback(cocos2d::CCObject*) {
    using namespace petattributelayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    const int32_t slot = SelectedPetSlot(*hero);
    // SelectedPetSlot has already told the player when no pet is selected; a pet the hero does not
    // hold ends here silently.
    if (slot < 1) return;
    // The buttons switch only when the call reports success; after a failure the roll button stays
    // usable for another try.
    if (hero->Pet_ResetAtt(static_cast<unsigned int>(slot), true)) SetResetEnable(false);
    if (AppDelegate* app = sharedAppDelegate()) app->WriteOperateLog(kLogPet, kLogReset, 0);
}

void PetResetLayer::btnBuyCallback(cocos2d::CCObject*) {
    CMainGameLayer* layer = petattributelayer_detail::MainLayer();
    if (!layer) return;
    layer->btnOpenStoreCallback(nullptr);
    // The store is asked for after the call that opens it, and the page is switched only if the
    // layer exists.
    if (StoreLayer* store = layer->getStoreLayer()) store->SwitchPage(2);
}

void PetResetLayer::btnSureCallback(cocos2d::CCObject*) {
    using namespace petattributelayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    const int32_t slot = SelectedPetSlot(*hero);
    if (slot < 1) return;
    // The whole numbers shown are what the player accepts.
    const unsigned int strength = ShownAptitude(this, kStrengthRolledTag);
    const unsigned int intelligence = ShownAptitude(this, kIntelligenceRolledTag);
    const unsigned int physique = ShownAptitude(this, kPhysiqueRolledTag);
    // Accept and cancel turn off only when the call succeeds. After a failure they stay on and the
    // labels keep the roll, so the player can press accept again.
    if (hero->Pet_SureReset(static_cast<unsigned int>(slot), strength, intelligence, physique, true))
        SetResetEnable(true);
}

// Cancelling sends no request from here: it only frees the roll button, and the rolled numbers
// remain on view until the next setDatas or roll.
void PetResetLayer::btnCancelCallback(cocos2d::CCObject*) { SetResetEnable(true); }

}  // namespace Tessarine
