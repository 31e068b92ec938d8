/*
 * Runs the pet screen: a sorted list of one hero's pets, three tabbed pages made on first use, the
 * carry and rest actions, and a separate card for a single pet. SetMaster names the hero and
 * subscribes to its pet events; showing the screen then fills the icons, binds the sorted pets and
 * chooses one, which refreshes the attribute and dan pages. The selection is held twice, as a list
 * position and as a pet, and a rebuild goes by the position. List positions are not the hero's pet
 * slots, so carrying and resting look the slot up first.
 */
#include "ui/screens/hero/PetLayer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/CommonHeader.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/PetWidgets.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/hero/PetAttributeLayer.h"
#include "ui/screens/hero/PetInternalDanLayer.h"
#include "ui/screens/hero/PetRules.h"
#include "ui/screens/hero/PetUpStarLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"

namespace Tessarine {

namespace petlayer_detail {

using kdx_singlebyte::XString;
using namespace petrules;

const char* const kNoListLog = "CPetLayer::initAfterCreate : cannot find node by tag[%d]";
// Function-open ids of the tabs; any other tab index asks kOtherTabFunction.
const int kTabFunctions[] = {3, 40, 42};
const int kOtherTabFunction = 48;
const int kPetFunction = 3;
const unsigned int kStarUpTab = 2;
// Step ids for CLeadInfoLayer. The card shows 154 and saves it on its open button; the attribute
// page shows 155, and a successful carry saves that, then shows and saves 156.
const unsigned int kPageShownStep = 155;
const unsigned int kCarriedStep = 156;
const unsigned int kCardStep = 154;
const char* const kIdleAction = "待机";
const float kModelLift = 20.0f + 100.0f;

template <class T>
T* Find(cocos2d::CCNode* root, int tag) {
    return dynamic_cast<T*>(NodeUtil::getDeepChildByTag(root, tag));
}

}  // namespace petlayer_detail

const char* const CPetLayer::kLayoutPath = "ui/config/pet/ui_config_pet.xml";
const char* const CPetLayer::kAttributeLayoutPath = "ui/config/pet/ui_config_pet_attribute.xml";
const char* const CPetLayer::kInternalDanLayoutPath = "ui/config/pet/ui_config_pet_internal_dan.xml";
const char* const CPetLayer::kUpStarLayoutPath = "ui/config/pet/ui_config_pet_upstar_layer.xml";
const char* const CPetLayer::kIconTemplate = "common_pet_icon";

// Null pets go last, carried ones first, then higher quality, then the larger aptitude sum: a
// carried pet of quality 2 stands before a resting one of quality 5. Two nulls compare as equal,
// which std::sort needs for a valid ordering. Full ties have no fixed order, since std::sort is
// not stable.
bool _SortPetsHelper(const stl::shared_ptr<QMPetUnit>& a, const stl::shared_ptr<QMPetUnit>& b) {
    if (!a) return false;
    if (!b) return true;
    const bool aCarried = a->carried == 1;
    const bool bCarried = b->carried == 1;
    if (aCarried != bCarried) return aCarried;
    if (a->quality != b->quality) return a->quality > b->quality;
    return petlayer_detail::AptitudeSum(*a) > petlayer_detail::AptitudeSum(*b);
}

CPetLayer::CPetLayer()
    : m_pAttributePage(nullptr),
      m_pInternalDanPage(nullptr),
      m_pUpStarPage(nullptr),
      m_pTabs(nullptr),
      m_pList(nullptr),
      m_nSelectedPosition(0) {}

// The handler is bound to this object, so it must come off before the screen goes. A hero that has
// already gone leaves lock() empty and nothing to undo.
CPetLayer::~CPetLayer() {
    if (const stl::shared_ptr<QMHeroUnit> hero = m_wpSubscribed.lock())
        hero->petEvent -= QMHeroUnit::PetEventT::DelegateType(this, &CPetLayer::OnPetChanged);
    m_wpSubscribed = stl::weak_ptr<QMHeroUnit>();
}

CPetLayer* CPetLayer::create() {
    CPetLayer* layer = new CPetLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool CPetLayer::initAfterCreate() {
    using namespace petlayer_detail;
    m_pTabs = Find<CTabControlButton>(this, kTabsTag);
    if (!m_pTabs) return false;
    m_pTabs->setDelegate(this);
    // Without the list the screen still opens; nothing can be selected.
    m_pList = Find<CommonPageScroll>(this, kListTag);
    if (!m_pList) cocos2d::CCLog(kNoListLog, kListTag);
    return true;
}

// The base class is asked first, so a name it knows wins over the same name here. strcmp must not
// get null, hence the test in between; an unknown name gives null.
cocos2d::SEL_MenuHandler CPetLayer::getMenuSelectorFunc(const char* name) {
    if (cocos2d::SEL_MenuHandler base = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return base;
    if (!name) return nullptr;
    if (std::strcmp(name, "tabPetAttribute") == 0) return menu_selector(CPetLayer::tabPetAttributeCallback);
    if (std::strcmp(name, "tabPetInternalDan") == 0) return menu_selector(CPetLayer::tabPetInternalDanCallback);
    if (std::strcmp(name, "tabPetStarLvUp") == 0) return menu_selector(CPetLayer::tabPetUpStarCallback);
    return nullptr;
}

// Compares the objects, not their contents. With no master set it is false, so the screen then
// behaves as for another player's hero.
bool CPetLayer::isOwnMaster() const { return m_spMaster && m_spMaster == petlayer_detail::LeadHero(); }

// Null is ignored and the former hero stays. Nothing is redrawn here; the list follows at the next
// updatePets, which setVisible(true) runs.
void CPetLayer::SetMaster(stl::shared_ptr<QMHeroUnit> hero) {
    if (!hero) return;
    m_spMaster = hero;
    const stl::shared_ptr<QMHeroUnit> previous = m_wpSubscribed.lock();
    // Setting the same hero again must stop here, or the handler would be added twice and each
    // event handled twice.
    if (previous == hero) return;
    // One hero at a time: events of a hero no longer shown must not reach the screen.
    if (previous) previous->petEvent -= QMHeroUnit::PetEventT::DelegateType(this, &CPetLayer::OnPetChanged);
    hero->petEvent += QMHeroUnit::PetEventT::DelegateType(this, &CPetLayer::OnPetChanged);
    m_wpSubscribed = hero;
}

// ---- showing ----

void CPetLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) {
        CLeadInfoLayer::Close(nullptr);
        return;
    }
    if (CMainGameLayer* main = petlayer_detail::MainLayer())
        main->setMainBtnEffect(static_cast<OpenMainBtnClassify>(petlayer_detail::kPetFunction), false);
    updatePets();
}

void CPetLayer::keyBackClicked() {
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
}

// ---- the list ----

void CPetLayer::initPetWallet(long count) {
    if (!m_pList) return;
    petlayer_detail::FillPetIcons(m_pList, count);
    // An empty icon answers a click too: a click there clears the selection.
    for (long i = 0; i < count; ++i)
        if (PetIconCtl* icon = dynamic_cast<PetIconCtl*>(m_pList->getUnit(static_cast<unsigned long>(i))))
            icon->clickEvent +=
                KDX::MultDelegate<void(int, unsigned int)>::DelegateType(this, &CPetLayer::OnPetIconCtlClicked);
}

void CPetLayer::SortPets(std::vector<stl::shared_ptr<QMPetUnit>>& pets) {
    pets.clear();
    if (!m_spMaster) return;
    pets = m_spMaster->pets;
    std::sort(pets.begin(), pets.end(), _SortPetsHelper);
}

void CPetLayer::updatePets() {
    initPetWallet(kIconCount);
    if (!m_pList) return;
    std::vector<stl::shared_ptr<QMPetUnit>> pets;
    SortPets(pets);
    petlayer_detail::BindPetIcons(m_pList, pets, static_cast<size_t>(kIconCount));
    // Goes by position, not by pet. If position 2 held pet A and sorting has put B there, B
    // becomes the selected pet; a caller that wants A kept must look it up again, as the gobble-up
    // case does.
    updateChooseFrame(m_nSelectedPosition);
}

// The position is stored even when its icon is empty. A click on an empty icon 5 leaves position 5
// and no pet, so carrySelected and restSelected answer with a message until a pet is chosen.
void CPetLayer::updateChooseFrame(long position) {
    m_spSelectedPet = petlayer_detail::ChoosePetIcon(m_pList, position);
    m_nSelectedPosition = position;
    // An empty icon keeps the frame and the pages as they were.
    if (!m_spSelectedPet) return;
    updateDatas();
}

void CPetLayer::updateDatas() {
    if (m_pAttributePage) {
        m_pAttributePage->updateDatas(-1);
        m_pAttributePage->updatePetAtt();
    }
    if (m_pInternalDanPage) {
        m_pInternalDanPage->updateDatas();
        m_pInternalDanPage->updateUnits();
        m_pInternalDanPage->setUnitData();
    }
}

// Goes from the hero's slot to the pet and from the pet to its icon, as sorting breaks the link
// between slot and position: the pet of slot 3 may sit at position 0. Slots start at 1. The icons
// must already be bound, so this works only after updatePets.
void CPetLayer::setSelectUnit(int slot) {
    if (!m_spMaster || !m_pList || slot <= 0) return;
    const stl::shared_ptr<QMPetUnit> pet = m_spMaster->get_PetUnit(static_cast<unsigned>(slot));
    if (!pet) return;
    const unsigned int count = m_pList->getUnitCounts();
    for (unsigned int i = 0; i < count; ++i) {
        PetIconCtl* icon = dynamic_cast<PetIconCtl*>(m_pList->getUnit(i));
        if (icon && icon->getBindPet() == pet) updateChooseFrame(static_cast<long>(i));
    }
}

void CPetLayer::OnPetIconCtlClicked(int position, unsigned int) { updateChooseFrame(position); }

void CPetLayer::OnPetChanged(const stl::shared_ptr<QMPetUnit>& pet, PetEvent event, int, int) {
    if (!pet || !m_spMaster) return;
    switch (event) {
    case PetEvent_GobbleUp: {
        // This first chooses whatever pet now stands at the old position. If the fed pet moved
        // from position 4 to 2, the loop finds it at 2 and chooses again; the test inside skips
        // that second refresh when it has not moved.
        updatePets();
        // The fed pet keeps the selection wherever the rebuild put it.
        const unsigned int count = m_pList ? m_pList->getUnitCounts() : 0;
        for (unsigned int i = 0; i < count; ++i) {
            PetIconCtl* icon = dynamic_cast<PetIconCtl*>(m_pList->getUnit(i));
            if (icon && icon->getBindPet() == pet) {
                if (static_cast<long>(i) != m_nSelectedPosition || m_spSelectedPet != pet)
                    updateChooseFrame(static_cast<long>(i));
                break;
            }
        }
        break;
    }
    case PetEvent_Carry:
    case PetEvent_CancelCarry:
    case PetEvent_StarUp:
        // Carrying reorders the list: the carried pet comes first.
        m_nSelectedPosition = 0;
        // Ends in the choice of position 0, so the pages turn to the first pet even if the event
        // was about another one. After a cancelled carry that is a pet of the highest quality, if
        // none is carried.
        updatePets();
        break;
    case PetEvent_Reset:
        m_spSelectedPet = pet;
        break;
    default:
        break;
    }
}

// ---- tabs and pages ----

bool CPetLayer::BeforeUnitBtnActive(unsigned int index) {
    using namespace petlayer_detail;
    const stl::shared_ptr<QMHeroUnit> lead = LeadHero();
    if (!lead) return false;
    if (!isOwnMaster()) {
        // Another player's pets: their star-up page is not for others to see.
        if (index != kStarUpTab) return true;
        Toast("其他人的升星不能开放,无法查看");
        return false;
    }
    // Tabs 0, 1 and 2 ask functions 3, 40 and 42; the bound keeps a larger index from reading past
    // the table, so 3 asks 48.
    const int function = index < 3 ? kTabFunctions[index] : kOtherTabFunction;
    const OpenMainBtnClassify classify = static_cast<OpenMainBtnClassify>(function);
    if (lead->IsFuncOpened(classify)) return true;
    ToastText(lead->GetFuncOpenRuleDescription(classify).c_str());
    return false;
}

// The sign is tested before the cast, as -1 would turn into 4294967295. An already chosen tab is
// left alone, so the handlers can call this after a click without activating the tab again.
void CPetLayer::setChoosedLayer(int index) {
    if (!m_pTabs || index < 0) return;
    if (m_pTabs->getChoosedIndex() == static_cast<unsigned int>(index)) return;
    m_pTabs->activateBtn(static_cast<unsigned int>(index), true);
}

namespace petlayer_detail {

// The tab road shared by the three handlers.
void OpenTab(CPetLayer& screen, int index, int pageTag) {
    // The permission test comes before any change, so a refused tab leaves the page and the side
    // node as they were.
    if (!screen.getTabs() || !screen.BeforeUnitBtnActive(static_cast<unsigned int>(index))) return;
    if (cocos2d::CCNode* side = NodeUtil::getDeepChildByTag(&screen, CPetLayer::kSideNodeTag))
        side->setVisible(index != static_cast<int>(kStarUpTab));
    screen.switchChildLayer(pageTag);
    screen.setChoosedLayer(index);
}

}  // namespace petlayer_detail

void CPetLayer::tabPetAttributeCallback(cocos2d::CCObject*) { petlayer_detail::OpenTab(*this, 0, kAttributePageTag); }

void CPetLayer::tabPetInternalDanCallback(cocos2d::CCObject*) {
    petlayer_detail::OpenTab(*this, 1, kInternalDanPageTag);
}

void CPetLayer::tabPetUpStarCallback(cocos2d::CCObject*) { petlayer_detail::OpenTab(*this, 2, kUpStarPageTag); }

// The pages are hidden first, so at most one is left showing. A page that cannot be created stays
// null: the switch ends with none shown, and the next one tries again. An unknown tag also shows
// none.
void CPetLayer::switchChildLayer(int pageTag) {
    if (m_pAttributePage) m_pAttributePage->setVisible(false);
    if (m_pInternalDanPage) m_pInternalDanPage->setVisible(false);
    if (m_pUpStarPage) m_pUpStarPage->setVisible(false);

    switch (pageTag) {
    case kAttributePageTag: {
        if (!m_pAttributePage) {
            UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
            m_pAttributePage = ui ? ui->createLayerWithXmlByPath<PetAttributeLayer>(kAttributeLayoutPath, this) : nullptr;
            if (!m_pAttributePage) return;
            m_pAttributePage->setTag(kAttributePageTag);
        }
        m_pAttributePage->setVisible(true);
        if (!isOwnMaster()) m_pAttributePage->DisableBtns();
        if (m_spSelectedPet) CLeadInfoLayer::ShowLead(petlayer_detail::kPageShownStep, m_pAttributePage, nullptr);
        break;
    }
    case kInternalDanPageTag: {
        if (!m_pInternalDanPage) {
            UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
            m_pInternalDanPage =
                ui ? ui->createLayerWithXmlByPath<PetInternalDanLayer>(kInternalDanLayoutPath, this) : nullptr;
            if (!m_pInternalDanPage) return;
            m_pInternalDanPage->setTag(kInternalDanPageTag);
        }
        m_pInternalDanPage->setVisible(true);
        if (!isOwnMaster()) m_pInternalDanPage->DisableBtns();
        break;
    }
    case kUpStarPageTag: {
        if (!m_pUpStarPage) {
            UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
            m_pUpStarPage = ui ? ui->createLayerWithXmlByPath<PetUpStarLayer>(kUpStarLayoutPath, this) : nullptr;
            if (!m_pUpStarPage) return;
            m_pUpStarPage->setTag(kUpStarPageTag);
        }
        m_pUpStarPage->setVisible(true);
        break;
    }
    default:
        break;
    }
}

// ---- carrying and resting ----

void CPetLayer::carrySelected(PetAttributeLayer* page) {
    using namespace petlayer_detail;
    if (!m_spSelectedPet) {
        Toast("请选择要出战的宠物");
        return;
    }
    // The request goes to the player's own hero, not to m_spMaster, so another player's pet is not
    // found there and ends as slot 0.
    const stl::shared_ptr<QMHeroUnit> lead = LeadHero();
    if (!lead) return;
    // A pet the hero does not list goes as slot 0, which the test refuses.
    const int32_t slot = std::max<int32_t>(0, lead->FindFirstPetSlot(m_spSelectedPet));
    // The clamp before this cast matters: a slot of -1 would otherwise become 4294967295. A
    // refused carry leaves the button and the saved steps untouched.
    if (!lead->Pet_Carry(static_cast<unsigned>(slot), true)) return;
    if (page) page->setBattleBtnState(false);
    CLeadInfoLayer::SaveLeadInfo(kPageShownStep);
    CLeadInfoLayer::ShowLead(kCarriedStep, page && page->getParent() ? page->getParent() : this, nullptr);
    CLeadInfoLayer::SaveLeadInfo(kCarriedStep);
}

void CPetLayer::restSelected(PetAttributeLayer* page) {
    using namespace petlayer_detail;
    if (!m_spSelectedPet) {
        Toast("未选中宠物");
        return;
    }
    const stl::shared_ptr<QMHeroUnit> lead = LeadHero();
    if (!lead) return;
    const int32_t slot = std::max<int32_t>(0, lead->FindFirstPetSlot(m_spSelectedPet));
    if (!lead->Pet_CancelCarry(static_cast<unsigned>(slot), true)) return;
    if (page) page->setBattleBtnState(true);
}

// ---- the details card ----

const char* const CPetInfoLayer::kLayoutPath = "ui/config/pet/ui_config_pet_info.xml";

namespace petlayer_detail {

void SetLabel(cocos2d::CCNode* root, int tag, const XString& text) {
    if (CTTFLabel* label = Find<CTTFLabel>(root, tag)) label->setString(text.c_str());
}

// The value travels as unsigned long long through variable arguments, so the format must use %llu,
// in its translations too; %d would read the wrong size.
XString Formatted(const char* format, unsigned long long value) {
    XString text;
    text.Format(__language_translate_format_utf8(format), value);
    return text;
}

}  // namespace petlayer_detail

CPetInfoLayer::CPetInfoLayer() : m_pModel(nullptr) {}

// The card owns the reference that new gave the model, so it is detached and released here and,
// when another pet is set, in InitDatas.
CPetInfoLayer::~CPetInfoLayer() {
    if (m_pModel) {
        m_pModel->Detach();
        m_pModel->Release();
        m_pModel = nullptr;
    }
}

CPetInfoLayer* CPetInfoLayer::create() {
    CPetInfoLayer* layer = new CPetInfoLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool CPetInfoLayer::initAfterCreate() { return true; }

cocos2d::SEL_MenuHandler CPetInfoLayer::getMenuSelectorFunc(const char* name) {
    if (cocos2d::SEL_MenuHandler base = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return base;
    if (name && std::strcmp(name, "btnOpen") == 0) return menu_selector(CPetInfoLayer::btnOpenCallback);
    return nullptr;
}

void CPetInfoLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) CLeadInfoLayer::Close(nullptr);
}

void CPetInfoLayer::callbackVisibleTrue() {
    CommonFullScreenFuncLayer::callbackVisibleTrue();
    CLeadInfoLayer::ShowLead(petlayer_detail::kCardStep, this, nullptr);
}

void CPetInfoLayer::keyBackClicked() {
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
}

// Can be called again for another pet; null keeps the former card. A pet without a record still
// gets its numbers, with an empty name and no model.
void CPetInfoLayer::InitDatas(const stl::shared_ptr<QMPetUnit>& pet) {
    using namespace petlayer_detail;
    if (!pet) return;
    m_spPet = pet;
    const PetAttribute* record = pet->petAttribute;
    const uint32_t quality = pet->quality;

    if (CTTFLabel* name = Find<CTTFLabel>(this, kNameTag)) {
        XString text;
        text.Format(__language_translate_format_utf8("%s"), record ? record->Name.c_str() : "");
        name->setString(text.c_str());
        PaintQuality(name, quality);
    }

    // Dropped before the test for a stage and a record, so that a pet without a model is not shown
    // with the figure of the previous one.
    if (m_pModel) {
        m_pModel->Detach();
        m_pModel->Release();
        m_pModel = nullptr;
    }
    CommonLayer* stage = Find<CommonLayer>(this, kModelTag);
    if (stage && record) {
        // The new shape starts with one reference, which either passes to m_pModel or is given up
        // in the else branch when there is no sprite.
        ActionShape* model = new ActionShape();
        model->set_SpriteFile(record->Action, false);
        const XString idle = __language_translate_utf8(kIdleAction);
        model->set_ActName(idle, true, true, 0);
        if (cocos2d::CCSprite* sprite = model->GetSprite()) {
            m_pModel = model;
            // Placed before it joins the stage: the shape would otherwise sort
            // the sprite by its map depth.
            model->set_Location(cocos2d::CCPoint(stage->getContentSize().width * 0.5f, kModelLift), 0);
            model->SetAnchor(0.5f, 0.0f);
            stage->addChild(sprite);
            // Scale is in percent: 80 becomes 0.8.
            model->set_Scale(static_cast<float>(record->Scale) / 100.0f);
            model->set_Visible(1);
            model->set_ActName(idle, true, true, 0);
        } else {
            model->Release();
        }
    }

    if (CTTFLabel* share = Find<CTTFLabel>(this, kShareTag)) {
        const std::vector<int>& percents = theAtt.petChangePercent;
        if (!percents.empty()) {
            // A quality past the table takes its last entry: with 5 entries, quality 7 reads index
            // 4. The empty test above is needed because size() - 1 would wrap round to a huge
            // number.
            const size_t at = std::min(static_cast<size_t>(quality), percents.size() - 1);
            XString text;
            text.Format(__language_translate_format_utf8("(角色获得加成%d%%)"), percents[at]);
            share->setString(text.c_str());
        }
        PaintQuality(share, quality);
    }

    // Aptitudes are shown in whole hundreds with the rest dropped. The list sorts by the undivided
    // sum, so between otherwise equal pets 1299 stands before 1250 though both show 12.
    SetLabel(this, kAptitudeSumTag, Formatted("%llu", AptitudeSum(*pet) / 100));
    SetLabel(this, kStrengthAptTag, Formatted("%llu", pet->strengthGrowth / 100));
    SetLabel(this, kIntelligenceAptTag, Formatted("%llu", pet->intelligenceGrowth / 100));
    SetLabel(this, kPhysiqueAptTag, Formatted("%llu", pet->muscleGrowth / 100));

    if (CTTFLabel* label = Find<CTTFLabel>(this, kQualityTag)) {
        XString text;
        text.Format(__language_translate_format_utf8("品质:%s"), QualityName(quality));
        label->setString(text.c_str());
        PaintQuality(label, quality);
    }

    SetLabel(this, kStrengthTag, Formatted("%llu", pet->get_Strenth()));
    SetLabel(this, kIntelligenceTag, Formatted("%llu", pet->get_Intelligence()));
    SetLabel(this, kMuscleTag, Formatted("%llu", pet->get_Muscle()));
}

void CPetInfoLayer::btnOpenCallback(cocos2d::CCObject*) {
    using namespace petlayer_detail;
    const stl::shared_ptr<QMHeroUnit> lead = LeadHero();
    if (!lead) return;
    const int32_t slot = std::max<int32_t>(0, lead->FindFirstPetSlot(m_spPet));
    // One close: the card may be destroyed once it leaves the stack, and a
    // second pop would take the screen under it.
    retain();
    keyBackClicked();
    if (CMainGameLayer* main = MainLayer()) main->openPetDialog(slot);
    CLeadInfoLayer::SaveLeadInfo(kCardStep);
    // Comes last, since it may destroy the card; no member may be touched after it.
    release();
}

}  // namespace Tessarine
