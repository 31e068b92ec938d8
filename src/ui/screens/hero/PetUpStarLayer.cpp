/*
 * Runs the page that raises a pet's star by consuming a second pet, and the picker that fills the
 * page's two cells. Clicking a cell opens the picker for it; the picker lists the lead hero's pets
 * outside both cells, and its confirm button hands the selection to the page, whose answer decides
 * whether the picker closes. The cells hold the chosen pets, and the preview, the star-up button
 * and the picker read them from there. The main pet has to be chosen first, because the second is
 * tested against it and choosing a main pet empties both cells.
 */
#include "ui/screens/hero/PetUpStarLayer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/CommonHeader.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCProgressTimer.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "tables/ItemAttribute.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/PetWidgets.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/hero/PetLayer.h"
#include "ui/screens/hero/PetRules.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"

namespace Tessarine {

const char* const PetUpStarLayer::kChooseLayoutPath = "ui/config/pet/ui_config_pet_choose_layer.xml";

namespace petupstarlayer_detail {

using kdx_singlebyte::XString;
using namespace petrules;

const char* const kMissingLabelLog = "PetUpStarLayer::initAfterCreate faild : cannot find node by tag[%d]";
// From this star the second pet must also be of the main pet's kind.
constexpr uint32_t kSameKindFromStar = 3;
// A pet with this many inlaid dans cannot be consumed.
constexpr unsigned int kDanLimit = 2;
// The star mark's background image.
constexpr int kStarImageZ = -2;
constexpr int kStarImageTag = -3;

// Labels initAfterCreate checks, in the order it reports the first missing.
const int kCheckedLabels[] = {
    PetUpStarLayer::kSecondLevelTag,
    PetUpStarLayer::kSecondNameTag,
    PetUpStarLayer::kMainLevelTag,
    PetUpStarLayer::kMainNameTag,
};

// The preview: each mark with its value, then the new star.
const int kPreviewNodes[] = {
    PetUpStarLayer::kSumMarkTag,          PetUpStarLayer::kSumNewTag,
    PetUpStarLayer::kStrengthMarkTag,     PetUpStarLayer::kStrengthNewTag,
    PetUpStarLayer::kIntelligenceMarkTag, PetUpStarLayer::kIntelligenceNewTag,
    PetUpStarLayer::kPhysiqueMarkTag,     PetUpStarLayer::kPhysiqueNewTag,
    PetUpStarLayer::kNewStarMarkTag,      PetUpStarLayer::kNewStarTag,
};

// The picker's details.
const int kDetailLabels[] = {
    PetChooseLayer::kNameTag,        PetChooseLayer::kLevelTag,       PetChooseLayer::kQualityTag,
    PetChooseLayer::kAptitudeSumTag, PetChooseLayer::kStrengthAptTag, PetChooseLayer::kIntelligenceAptTag,
    PetChooseLayer::kPhysiqueAptTag, PetChooseLayer::kCombatTag,      PetChooseLayer::kExpLabelTag,
};

// The picker reaches the page through the main layer and the pet screen, so it gets null when
// either of them is gone.
PetUpStarLayer* UpStarPage() {
    CMainGameLayer* main = MainLayer();
    CPetLayer* screen = main ? main->getPetLayer() : nullptr;
    return screen ? screen->getUpStarPage() : nullptr;
}

template <class T>
T* Find(cocos2d::CCNode* root, int tag) {
    // A node with the right tag but another class counts as missing, which is why callers test the
    // result even when the layout has the tag.
    return dynamic_cast<T*>(NodeUtil::getDeepChildByTag(root, tag));
}

void ShowNode(cocos2d::CCNode* root, int tag, bool visible) {
    if (cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(root, tag)) node->setVisible(visible);
}

// Changes the text only. The picker uses it, since its detail labels are blanked between showings
// and not hidden.
void SetLabel(cocos2d::CCNode* root, int tag, const char* text) {
    if (CTTFLabel* label = Find<CTTFLabel>(root, tag)) label->setString(text);
}

// Also makes the label visible, which the page needs because CleanAllDatas and CleanChangeDatas
// hide the value labels.
void ShowLabel(cocos2d::CCNode* root, int tag, const XString& text) {
    if (CTTFLabel* label = Find<CTTFLabel>(root, tag)) {
        label->setString(text.c_str());
        label->setVisible(true);
    }
}

// Brings a wide value into the int that %d reads; 3000000000 shows as 2147483647 instead of a
// wrapped negative number.
int Bounded(long long value) {
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

void ShowName(CTTFLabel* label, const QMPetUnit& pet) {
    if (!label) return;
    // A pet without its attribute record still gets a visible label, only with an empty name.
    label->setString(pet.petAttribute ? pet.petAttribute->Name.c_str() : "");
    PaintQuality(label, pet.quality);
    label->setVisible(true);
}

void ShowLevel(CTTFLabel* label, const QMPetUnit& pet) {
    if (!label) return;
    XString text;
    text.Format(__language_translate_format_utf8("LV:%d"), Bounded(pet.level));
    label->setString(text.c_str());
    label->setVisible(true);
}

// The star's pair as factors (percent / 100).
bool StarFactors(uint32_t quality, uint32_t star, float& low, float& high) {
    int32_t lowPercent = 0;
    int32_t highPercent = 0;
    // On failure the caller's factors keep their old values, so they may be used only after a true
    // result.
    if (!StarPair(quality, star, lowPercent, highPercent)) return false;
    low = static_cast<float>(lowPercent) / 100.0f;
    high = static_cast<float>(highPercent) / 100.0f;
    return true;
}

// An egg bound scaled by a pair's factor, in hundredths, as the star-up
// answer computes it (single precision, cut towards zero). A percent of 32
// bits over 100 times a 32-bit bound stays far inside 64 bits.
long long Scaled(float factor, uint32_t bound) {
    // The cut drops the fraction: a factor of 1.5 on a bound of 1001 gives 1501.5, kept as 1501.
    return static_cast<long long>(factor * static_cast<float>(bound));
}

struct Aptitudes {
    long long strength = 0;
    long long intelligence = 0;
    long long physique = 0;
    // Each part is cut to whole units before adding, so the total matches the three lines shown
    // beside it. Growths of 1250, 1380 and 1199 give 12 + 13 + 11 = 36, although their plain sum
    // of 3829 would show as 38.
    long long sum() const { return strength / 100 + intelligence / 100 + physique / 100; }
};

// The egg's minimums and maximums scaled by the pair.
void Range(const PetEggAttribute& egg, float low, float high, Aptitudes& min, Aptitudes& max) {
    // The low factor scales only minimums and the high factor only maximums. With a pair of 50 and
    // 150 percent, an egg range of 1000 to 1200 becomes 500 to 1800.
    min.strength = Scaled(low, egg.StrengthAptMinValue);
    min.intelligence = Scaled(low, egg.IntelligenceAptMinValue);
    min.physique = Scaled(low, egg.PhysiqueAptMinValue);
    max.strength = Scaled(high, egg.StrengthAptMaxValue);
    max.intelligence = Scaled(high, egg.IntelligenceAptMaxValue);
    max.physique = Scaled(high, egg.PhysiqueAptMaxValue);
}

// "%d(%d-%d)": a value in hundredths with its range in whole units.
XString ValueText(long long value, long long min, long long max) {
    XString text;
    // No division happens here: callers pass whole units. A growth of 1250 with bounds 1000 and
    // 1500 arrives as 12, 10 and 15 and reads 12(10-15).
    text.Format(__language_translate_format_utf8("%d(%d-%d)"), Bounded(value), Bounded(min), Bounded(max));
    return text;
}

XString PlainValue(long long value) {
    XString text;
    text.Format("%d", Bounded(value));
    return text;
}

// The star mark for a star 1..5 (the picture of star - 1); hidden otherwise.
void ShowStar(cocos2d::CCNode* root, int tag, uint32_t star) {
    cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(root, tag);
    if (!node) return;
    // Hiding comes first, so each early return below leaves the mark hidden instead of showing the
    // star of an earlier pet.
    node->setVisible(false);
    if (star == 0 || star > PetUpStarLayer::kMaxStar) return;
    UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
    const XString path =
        ui ? ui->formatPathFormat(petwidgets_paths::kStarFormat, static_cast<int>(star) - 1) : XString();
    if (path.IsEmpty()) return;
    // The pictures hold one square a star: the mark is as wide as its stars.
    const float side = node->getContentSize().height;
    // For star 3 and a height of 20 the mark becomes 60 by 20. The height itself is kept, so
    // calling this again for another star starts from the same side.
    node->setContentSize(cocos2d::CCSize(side * static_cast<float>(star), side));
    NodeUtil::createBgImage(node, path.c_str(), cocos2d::CCRect(0, 0, 0, 0), kStarImageZ, kStarImageTag,
                            false, false);
    node->setVisible(true);
}

}  // namespace petupstarlayer_detail

// ---- the page ----

PetUpStarLayer::PetUpStarLayer()
    : m_pMainCell(nullptr),
      m_pSecondCell(nullptr),
      m_pMainName(nullptr),
      m_pMainLevel(nullptr),
      m_pSecondName(nullptr),
      m_pSecondLevel(nullptr),
      m_pChooseLayer(nullptr) {}

// Nothing is deleted here: the cells, labels and picker are nodes of the layer's tree, and these
// pointers only borrow them.
PetUpStarLayer::~PetUpStarLayer() {}

PetUpStarLayer* PetUpStarLayer::create() {
    PetUpStarLayer* layer = new PetUpStarLayer();
    if (layer->init()) {
        // The new layer is handed to the autorelease pool, so a caller that wants to keep it must
        // add it to a parent or retain it.
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool PetUpStarLayer::initAfterCreate() {
    using namespace petupstarlayer_detail;
    m_pMainCell = Find<PetChooseCtl>(this, kMainCellTag);
    if (m_pMainCell) {
        // The number identifies the cell on the whole way through the picker: 0 for the main pet,
        // 1 for the second. OnUnitCtlClicked passes it to SetUnitClassify, and btnSureCallback
        // picks the setter by it.
        m_pMainCell->setUITag(0);
        m_pMainCell->setListener(this, menu_selector(PetUpStarLayer::OnUnitCtlClicked));
    }
    m_pSecondCell = Find<PetChooseCtl>(this, kSecondCellTag);
    if (m_pSecondCell) {
        m_pSecondCell->setUITag(1);
        m_pSecondCell->setListener(this, menu_selector(PetUpStarLayer::OnUnitCtlClicked));
    }
    m_pSecondLevel = Find<CTTFLabel>(this, kSecondLevelTag);
    m_pSecondName = Find<CTTFLabel>(this, kSecondNameTag);
    m_pMainLevel = Find<CTTFLabel>(this, kMainLevelTag);
    m_pMainName = Find<CTTFLabel>(this, kMainNameTag);
    // The order must match kCheckedLabels, since index i is used for both the pointer and the tag
    // that is logged.
    const CTTFLabel* const found[] = {m_pSecondLevel, m_pSecondName, m_pMainLevel, m_pMainName};
    for (size_t i = 0; i < sizeof(found) / sizeof(found[0]); ++i) {
        if (found[i]) continue;
        cocos2d::CCLog(kMissingLabelLog, kCheckedLabels[i]);
        // Only the first missing label is reported. Missing cells or labels do not fail the init,
        // so the other methods test these pointers before use.
        break;
    }
    return true;
}

cocos2d::SEL_MenuHandler PetUpStarLayer::getMenuSelectorFunc(const char* name) {
    // The base class is asked first, so a button name it already handles never reaches the test
    // below.
    if (cocos2d::SEL_MenuHandler base = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return base;
    if (name && std::strcmp(name, "btnPetUpStar") == 0)
        return menu_selector(PetUpStarLayer::btnPetUpStarCallback);
    return nullptr;
}

void PetUpStarLayer::setVisible(bool visible) {
    // A page inside the pet screen: no opening sound of its own.
    CommonLayer::setVisible(visible);
    // Each showing starts with empty cells and no values; hiding leaves the contents in place
    // until the next showing.
    if (visible) CleanAllDatas();
}

// The result tells the picker whether to close: true once the pet is taken, false to keep the
// picker open for another choice.
bool PetUpStarLayer::SetFirstUnit(const stl::shared_ptr<QMPetUnit>& pet) {
    if (!pet) return false;
    // A pet at the top star has no next star to preview, so it is turned away before the page is
    // cleared and the current choice survives.
    if (pet->stars >= kMaxStar) {
        petupstarlayer_detail::Toast("主宠星级已满，请选择其他宠物");
        return false;
    }
    // This also empties the second cell, because the pet in it was tested against the former main
    // pet.
    SetAttDatas(pet);
    return true;
}

// Tests the candidate against the main pet and the hero's state, and binds it only after the last
// test. A refusal returns false and leaves the cells and the preview as they were.
bool PetUpStarLayer::SetSecondUnit(const stl::shared_ptr<QMPetUnit>& pet) {
    using namespace petupstarlayer_detail;
    if (!pet) return false;
    const stl::shared_ptr<QMPetUnit> main =
        m_pMainCell ? m_pMainCell->getBindPet() : stl::shared_ptr<QMPetUnit>();
    if (!main) {
        Toast("请先选择主宠");
        // True closes the picker although nothing was bound, which brings the player back to the
        // page where the main cell can be clicked.
        return true;
    }
    // A pet cannot be consumed by its own rise.
    const bool sameStarAndQuality = pet != main && pet->stars == main->stars && pet->quality == main->quality;
    if (!sameStarAndQuality) {
        Toast("副宠不符合条件，请重新选择");
        return false;
    }
    // The identifier is compared byte by byte as a whole _GUID. With the main pet at star 2, a
    // second pet of another kind passes if quality and star agree; at star 3 it is refused.
    if (main->stars >= kSameKindFromStar &&
        std::memcmp(&pet->GetPetIdentify(), &main->GetPetIdentify(), sizeof(_GUID)) != 0) {
        Toast("4-5星需要同品质同星级同名副宠，请重新选择");
        return false;
    }
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return false;
    // With no carried pet the weak pointer locks to null, which cannot equal the candidate,
    // already known to be non-null.
    if (pet == hero->carriedPet.lock()) {
        Toast("出战状态的宠物不能成为副宠，请取消出战");
        return false;
    }
    if (pet->GetInternalDanCount() >= kDanLimit) {
        Toast("当前宠物身上镶嵌有内丹，不能成为副宠，请摘除内丹");
        return false;
    }
    // The cell has to be bound before SetChangeAttDatas runs, because the preview reads the second
    // pet from the cell.
    if (m_pSecondCell) m_pSecondCell->setBindUnit(pet);
    ShowName(m_pSecondName, *pet);
    ShowLevel(m_pSecondLevel, *pet);
    // The preview can stop early, for example without an egg record; clearing first keeps the
    // numbers of a former second pet from staying on screen.
    CleanChangeDatas();
    SetChangeAttDatas(main);
    return true;
}

void PetUpStarLayer::SetAttDatas(const stl::shared_ptr<QMPetUnit>& pet) {
    using namespace petupstarlayer_detail;
    // Clearing unbinds both cells, so it must come before the new pet is bound. A null pet
    // therefore just leaves an empty page.
    CleanAllDatas();
    if (!pet) return;
    if (m_pMainCell) m_pMainCell->setBindUnit(pet);
    ShowName(m_pMainName, *pet);
    ShowLevel(m_pMainLevel, *pet);

    const PetEggAttribute* egg = EggOf(*pet);
    // Without an egg record the name and level stay visible, but no aptitudes and no star mark are
    // shown.
    if (!egg) return;
    // The growths stay in hundredths here and are divided only when shown, so they share one scale
    // with the bounds from Range.
    const Aptitudes now{pet->strengthGrowth, pet->intelligenceGrowth, pet->muscleGrowth};
    float low = 0.0f;
    float high = 0.0f;
    // Without a pair for the pet's star the values show without a range.
    if (StarFactors(pet->quality, pet->stars, low, high)) {
        Aptitudes min;
        Aptitudes max;
        Range(*egg, low, high, min, max);
        ShowLabel(this, kSumTag, ValueText(now.sum(), min.sum(), max.sum()));
        ShowLabel(this, kStrengthTag, ValueText(now.strength / 100, min.strength / 100, max.strength / 100));
        ShowLabel(this, kIntelligenceTag,
                  ValueText(now.intelligence / 100, min.intelligence / 100, max.intelligence / 100));
        ShowLabel(this, kPhysiqueTag, ValueText(now.physique / 100, min.physique / 100, max.physique / 100));
    } else {
        ShowLabel(this, kSumTag, PlainValue(now.sum()));
        ShowLabel(this, kStrengthTag, PlainValue(now.strength / 100));
        ShowLabel(this, kIntelligenceTag, PlainValue(now.intelligence / 100));
        ShowLabel(this, kPhysiqueTag, PlainValue(now.physique / 100));
    }
    ShowStar(this, kStarTag, pet->stars);
}

void PetUpStarLayer::CleanAllDatas() {
    CTTFLabel* const labels[] = {m_pMainName, m_pMainLevel, m_pSecondName, m_pSecondLevel};
    for (CTTFLabel* label : labels)
        if (label) label->setVisible(false);
    if (m_pMainCell) m_pMainCell->setBindUnit(stl::shared_ptr<QMPetUnit>());
    if (m_pSecondCell) m_pSecondCell->setBindUnit(stl::shared_ptr<QMPetUnit>());
    // The loop relies on the value tags forming one run from kSumTag to kNewStarTag. A value node
    // with a tag outside that run would stay visible after clearing.
    for (int tag = kSumTag; tag <= kNewStarTag; ++tag) petupstarlayer_detail::ShowNode(this, tag, false);
}

void PetUpStarLayer::CleanChangeDatas() {
    // Hides just the new values and their marks; the main pet's current values stay, since only
    // the second pet has changed.
    for (int tag : petupstarlayer_detail::kPreviewNodes) petupstarlayer_detail::ShowNode(this, tag, false);
}

void PetUpStarLayer::SetChangeAttDatas(const stl::shared_ptr<QMPetUnit>&) {
    using namespace petupstarlayer_detail;
    // Both pets come from the cells, so the preview matches what btnPetUpStarCallback will submit.
    const stl::shared_ptr<QMPetUnit> main =
        m_pMainCell ? m_pMainCell->getBindPet() : stl::shared_ptr<QMPetUnit>();
    const stl::shared_ptr<QMPetUnit> second =
        m_pSecondCell ? m_pSecondCell->getBindPet() : stl::shared_ptr<QMPetUnit>();
    // The star limit is tested before adding one, so the lookup below never asks for a star above
    // kMaxStar.
    if (!main || !second || main->stars >= kMaxStar) return;
    const PetEggAttribute* egg = EggOf(*main);
    if (!egg) return;
    // The range is that of the star being reached: a main pet at star 2 is previewed with the pair
    // of star 3.
    const uint32_t star = main->stars + 1;
    float low = 0.0f;
    float high = 0.0f;
    if (!StarFactors(main->quality, star, low, high)) return;
    Aptitudes min;
    Aptitudes max;
    Range(*egg, low, high, min, max);
    // The rule the star-up applies: at least the new star's minimum and at
    // least the better of the two pets.
    Aptitudes next;
    // With a new minimum of 1100 and growths of 1000 and 1200 the result is 1200; with 1000 and
    // 1050 it is 1100. The range's maximum is only displayed and does not cap the result.
    next.strength = std::max<long long>(min.strength, std::max(main->strengthGrowth, second->strengthGrowth));
    next.intelligence =
        std::max<long long>(min.intelligence, std::max(main->intelligenceGrowth, second->intelligenceGrowth));
    next.physique = std::max<long long>(min.physique, std::max(main->muscleGrowth, second->muscleGrowth));

    const struct {
        int mark, value;
        long long shown, low, high;
    } rows[] = {
        {kSumMarkTag, kSumNewTag, next.sum(), min.sum(), max.sum()},
        {kStrengthMarkTag, kStrengthNewTag, next.strength / 100, min.strength / 100, max.strength / 100},
        {kIntelligenceMarkTag, kIntelligenceNewTag, next.intelligence / 100, min.intelligence / 100,
         max.intelligence / 100},
        {kPhysiqueMarkTag, kPhysiqueNewTag, next.physique / 100, min.physique / 100, max.physique / 100},
    };
    // Showing is all this loop has to do, as CleanChangeDatas or CleanAllDatas has hidden the rows
    // before.
    for (const auto& row : rows) {
        ShowNode(this, row.mark, true);
        ShowLabel(this, row.value, ValueText(row.shown, row.low, row.high));
    }
    ShowNode(this, kNewStarMarkTag, true);
    ShowStar(this, kNewStarTag, star);
}

void PetUpStarLayer::btnPetUpStarCallback(cocos2d::CCObject*) {
    using namespace petupstarlayer_detail;
    const stl::shared_ptr<QMPetUnit> main =
        m_pMainCell ? m_pMainCell->getBindPet() : stl::shared_ptr<QMPetUnit>();
    const stl::shared_ptr<QMPetUnit> second =
        m_pSecondCell ? m_pSecondCell->getBindPet() : stl::shared_ptr<QMPetUnit>();
    if (!main || !second) {
        Toast("未选择宠物");
        return;
    }
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    // The slots are looked up at the click because the cells hold pets, not positions, and a pet's
    // slot may have changed since it was chosen. A pet the hero no longer holds yields slot 0.
    hero->Pet_UpStar(PetSlot(*hero, main), PetSlot(*hero, second), true);
}

void PetUpStarLayer::OnUnitCtlClicked(cocos2d::CCObject* sender) {
    PetChooseCtl* cell = dynamic_cast<PetChooseCtl*>(sender);
    if (!cell) return;
    // The picker is built on the first click and reused afterwards. If the build fails the pointer
    // stays null, so the next click tries again.
    if (!m_pChooseLayer) {
        UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
        m_pChooseLayer = ui ? ui->createLayerWithXmlByPath<PetChooseLayer>(kChooseLayoutPath, this) : nullptr;
        if (!m_pChooseLayer) return;
    }
    m_pChooseLayer->setVisible(true);
    // The cell number may follow the showing, since filling the list does not read it; only the
    // confirm button does.
    m_pChooseLayer->SetUnitClassify(static_cast<unsigned int>(cell->getUITag()));
}

// ---- the picker ----

bool _SortPets(const stl::shared_ptr<QMPetUnit>& a, const stl::shared_ptr<QMPetUnit>& b) {
    // Null entries sort behind all pets, and two nulls compare as equal. std::sort needs such a
    // strict order: answering true both ways round for a pair would be undefined behaviour.
    if (!a) return false;
    if (!b) return true;
    if (a->quality != b->quality) return a->quality > b->quality;
    // Quality decides first, so a pet of quality 3 with sum 4000 stands before one of quality 2
    // with sum 9000. The sums are in hundredths, so pets showing the same whole total can still
    // differ here.
    return petupstarlayer_detail::AptitudeSum(*a) > petupstarlayer_detail::AptitudeSum(*b);
}

PetChooseLayer::PetChooseLayer() : m_pList(nullptr), m_nPosition(0), m_nUnitClassify(0) {}

PetChooseLayer::~PetChooseLayer() {}

PetChooseLayer* PetChooseLayer::create() {
    PetChooseLayer* layer = new PetChooseLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool PetChooseLayer::initAfterCreate() {
    m_pList = petupstarlayer_detail::Find<CommonPageScroll>(this, kListTag);
    // Unlike the page, which goes on without its labels, the picker fails its init when the list
    // is missing.
    return m_pList != nullptr;
}

cocos2d::SEL_MenuHandler PetChooseLayer::getMenuSelectorFunc(const char* name) {
    if (cocos2d::SEL_MenuHandler base = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return base;
    if (name && std::strcmp(name, "btnSure") == 0) return menu_selector(PetChooseLayer::btnSureCallback);
    return nullptr;
}

void PetChooseLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) return;
    // The list is refilled at each showing, so pets gained, lost or placed in a cell since the
    // last one are taken into account.
    m_nPosition = 0;
    updatePets();
}

void PetChooseLayer::keyBackClicked() {
    // The back key takes the same way out as the close button; btnSureCallback also leaves through
    // here.
    btnCloseCallback(nullptr);
}

void PetChooseLayer::SetUnitClassify(unsigned int cell) {
    m_nUnitClassify = cell;
}

void PetChooseLayer::initPetWallet(long count) { petupstarlayer_detail::FillPetIcons(m_pList, count); }

void PetChooseLayer::SortPets(std::vector<stl::shared_ptr<QMPetUnit>>& pets) {
    using namespace petupstarlayer_detail;
    // Emptied before the early return, so a caller without a hero or page gets an empty list and
    // not its old contents.
    pets.clear();
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    PetUpStarLayer* page = UpStarPage();
    if (!hero || !page) return;
    const stl::shared_ptr<QMPetUnit> main =
        page->getMainCell() ? page->getMainCell()->getBindPet() : stl::shared_ptr<QMPetUnit>();
    const stl::shared_ptr<QMPetUnit> second =
        page->getSecondCell() ? page->getSecondCell()->getBindPet() : stl::shared_ptr<QMPetUnit>();
    // A pet already in either cell is left out, so the same pet cannot be offered for both. The
    // comparison is by object, so another pet with equal values remains in the list.
    for (const stl::shared_ptr<QMPetUnit>& pet : hero->pets)
        if (!(main && pet == main) && !(second && pet == second)) pets.push_back(pet);
    std::sort(pets.begin(), pets.end(), _SortPets);
}

void PetChooseLayer::updatePets() {
    // The icons are rebuilt before pets are bound, so each icon starts without a click handler and
    // the loop below adds exactly one. Icons beyond the last bound pet get none.
    initPetWallet(kIconCount);
    if (!m_pList) return;
    // A new showing starts without details: the pet shown last may be gone.
    m_spPet.reset();
    if (PetIconCtl* icon = petupstarlayer_detail::Find<PetIconCtl>(this, kIconTag))
        icon->setBindUnit(stl::shared_ptr<QMPetUnit>());
    for (int tag : petupstarlayer_detail::kDetailLabels) petupstarlayer_detail::SetLabel(this, tag, "");
    if (cocos2d::CCProgressTimer* bar =
            petupstarlayer_detail::Find<cocos2d::CCProgressTimer>(this, kExpBarTag))
        bar->setPercentage(0.0f);

    std::vector<stl::shared_ptr<QMPetUnit>> pets;
    SortPets(pets);
    for (PetIconCtl* icon : petupstarlayer_detail::BindPetIcons(m_pList, pets, kPetCount))
        icon->clickEvent += KDX::MultDelegate<void(int, unsigned int)>::DelegateType(
            this, &PetChooseLayer::OnPetIconCtlClicked);
    // The first pet is chosen at once. If there are no pets, the blank details set above remain.
    updateChooseFrame(0);
}

void PetChooseLayer::updateChooseFrame(long position) {
    // A position without a pet leaves m_spPet null. Confirming then passes null to the page, whose
    // setters answer false, so the picker stays open.
    m_spPet = petupstarlayer_detail::ChoosePetIcon(m_pList, position);
    m_nPosition = position;
    if (!m_spPet) return;
    updateDatas();
}

void PetChooseLayer::updateDatas() {
    using namespace petupstarlayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const stl::shared_ptr<QMPetUnit> pet = m_spPet;
    // The hero is required as well as the pet, because the combat value at the end is computed by
    // the hero.
    if (!hero || !pet) return;
    XString text;

    if (PetIconCtl* icon = Find<PetIconCtl>(this, kIconTag)) icon->setBindUnit(pet);
    if (CTTFLabel* label = Find<CTTFLabel>(this, kQualityTag)) {
        text.Format(__language_translate_format_utf8("品质:%s"), QualityName(pet->quality));
        label->setString(text.c_str());
        PaintQuality(label, pet->quality);
    }
    if (CTTFLabel* label = Find<CTTFLabel>(this, kNameTag)) {
        label->setString(pet->petAttribute ? pet->petAttribute->Name.c_str() : "");
        PaintQuality(label, pet->quality);
    }
    if (CTTFLabel* label = Find<CTTFLabel>(this, kLevelTag)) {
        // Stopping running actions and restoring full opacity keeps a fade in progress from
        // dimming the new text. The bar below is treated the same way.
        label->stopAllActions();
        label->setOpacity(255);
        text.Format(__language_translate_format_utf8("LV:%d"), Bounded(pet->level));
        label->setString(text.c_str());
    }
    if (cocos2d::CCProgressTimer* bar = Find<cocos2d::CCProgressTimer>(this, kExpBarTag)) {
        bar->stopAllActions();
        const float percentage = ExpPercent(*pet);
        bar->setPercentage(percentage);
        bar->setOpacity(255);
        // The percent label is looked up as a direct child of the bar, so it is filled only when
        // the bar itself exists.
        if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(bar->getChildByTag(kExpLabelTag))) {
            text.Format("%.2f%%", static_cast<double>(percentage));
            label->setString(text.c_str());
        }
    }
    // Cutting each growth before adding makes the total agree with the three values shown, the
    // same rounding as Aptitudes::sum on the page.
    const long long strength = pet->strengthGrowth / 100;
    const long long intelligence = pet->intelligenceGrowth / 100;
    const long long physique = pet->muscleGrowth / 100;
    SetLabel(this, kAptitudeSumTag, PlainValue(physique + strength + intelligence).c_str());
    SetLabel(this, kStrengthAptTag, PlainValue(strength).c_str());
    SetLabel(this, kIntelligenceAptTag, PlainValue(intelligence).c_str());
    SetLabel(this, kPhysiqueAptTag, PlainValue(physique).c_str());
    const int32_t combat = CombatValue(*hero, pet, pet->level);
    SetLabel(this, kCombatTag, PlainValue(combat).c_str());
}

void PetChooseLayer::OnPetIconCtlClicked(int position, unsigned int) {
    // The reported position is the icon's tag, which FillPetIcons set to its place in the list, so
    // it can be used as an index directly.
    updateChooseFrame(position);
}

void PetChooseLayer::btnSureCallback(cocos2d::CCObject*) {
    // The page is looked up at each confirm; without one the picker stays open and nothing is set.
    PetUpStarLayer* page = petupstarlayer_detail::UpStarPage();
    if (!page) return;
    bool close = false;
    if (m_nUnitClassify == 0)
        close = page->SetFirstUnit(m_spPet);
    else if (m_nUnitClassify == 1)
        close = page->SetSecondUnit(m_spPet);
    // Closing depends on the page's answer, so after a refused pet the player can pick another
    // from the same list.
    if (close) keyBackClicked();
}

}  // namespace Tessarine
