/*
 * Gives the pet screens their shared lookups, arithmetic and icon-list handling as free functions
 * that keep no state of their own. The first group walks from the app delegate down to the hero,
 * the main layer, the pet screen and its selected pet, passing on null at a missing step. The
 * table group turns a quality, star or level into a name, colour, percent or pair, bounding the
 * number before it indexes. The combat value chains these: attribute at a level, the hero's share
 * of it, then the hero's formula. The icon functions build on one another: fill the list, bind
 * pets, choose a position.
 */
#include "ui/screens/hero/PetRules.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CommonHeader.h"
#include "app/Language.h"
#include "map/ShapeFunction.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/PetWidgets.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/hero/PetLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"

namespace Tessarine {

namespace petrules {

namespace {

// Both bounds come from the arrays themselves, so a longer list moves its own bound. Names and
// colours are checked apart because nothing here ties the two lengths together.
constexpr unsigned int kQualityCount = sizeof(c_vPegQualityClassify) / sizeof(c_vPegQualityClassify[0]);
constexpr unsigned int kColourCount = sizeof(c_vQualityColors) / sizeof(c_vQualityColors[0]);
// Every pet comes with 19 levels' worth of growth.
constexpr uint64_t kLevelBase = 19;
constexpr unsigned int kToastSeconds = 3;
// Effects stand this far above the node's other children.
constexpr int kEffectDepth = 1000;

}  // namespace

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

CPetLayer* PetScreen() {
    CMainGameLayer* layer = MainLayer();
    return layer ? layer->getPetLayer() : nullptr;
}

stl::shared_ptr<QMPetUnit> SelectedPet() {
    CPetLayer* screen = PetScreen();
    return screen ? screen->getSelectedPet() : stl::shared_ptr<QMPetUnit>();
}

unsigned int PetSlot(const QMHeroUnit& hero, const stl::shared_ptr<QMPetUnit>& pet) {
    if (!pet) return 0;
    const int32_t slot = hero.FindFirstPetSlot(pet);
    // The sign is tested before the cast: a result of -1 cast directly would become slot
    // 4294967295 instead of 0.
    return slot > 0 ? static_cast<unsigned int>(slot) : 0u;
}

void Toast(const char* source) { ToastText(__language_translate_utf8(source)); }

void ToastText(const char* text) { TipInfoLayer::create(text, kToastSeconds, false); }

void PlayEffect(cocos2d::CCNode* node, unsigned int image) {
    UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
    if (!node || !ui) return;
    const kdx_singlebyte::XString path = ui->get_ImgPath(image);
    if (path.IsEmpty()) return;
    const cocos2d::CCSize size = node->getContentSize();
    // Half the content size is the node's centre in its own coordinates, so the effect stays
    // centred whatever the node's size.
    ShapeFunction::AddDelayRemoveShape(node, path, cocos2d::CCPoint(size.width / 2, size.height / 2),
                                       kEffectDepth, 1.0f, false);
}

bool KnownQuality(uint32_t quality) { return quality < kQualityCount; }

const char* QualityName(uint32_t quality) {
    return __language_translate_utf8(KnownQuality(quality) ? c_vPegQualityClassify[quality] : "未知品质");
}

cocos2d::ccColor3B QualityColor(uint32_t quality) {
    return quality < kColourCount ? c_vQualityColors[quality] : c_vQualityColors[0];
}

void PaintQuality(CTTFLabel* label, uint32_t quality) {
    if (label) label->setColor(QualityColor(quality));
}

unsigned int SharePercent(uint32_t quality) {
    if (!theAtt.isGlobalDatabaseLoaded() || theAtt.petChangePercent.empty()) return 0;
    const std::vector<int>& list = theAtt.petChangePercent;
    // Past the list the last entry serves: with 5 entries, quality 7 reads entry 4. The empty test
    // above keeps size() - 1 from wrapping.
    const int percent = list[std::min(static_cast<size_t>(quality), list.size() - 1)];
    return percent > 0 ? static_cast<unsigned int>(percent) : 0u;
}

unsigned int Share(uint64_t attribute, unsigned int percent) {
    // An attribute of 64 bits times a percent of 32 could pass 64 bits.
    const uint64_t whole = attribute / 100u * percent;
    // Splitting off the remainder loses no precision. For 12345 at 30 percent, whole is 123 * 30 =
    // 3690 and rest is 45 * 30 / 100 = 13, together 3703, the same as 12345 * 30 / 100.
    const uint64_t rest = attribute % 100u * percent / 100u;
    // A share too big for the return type stays at UINT_MAX instead of wrapping to a small number.
    return static_cast<unsigned int>(std::min<uint64_t>(whole + rest, UINT_MAX));
}

uint64_t LevelNeed(uint64_t level) {
    if (!theAtt.isGlobalDatabaseLoaded()) return 0;
    // The level is capped before it turns signed, since a huge one would otherwise become a
    // negative level.
    const PetLevelTable* row =
        FindLevelRowUpToLast(theAtt.petLevels, static_cast<long>(std::min<uint64_t>(level, LONG_MAX)));
    return row && row->exp > 0 ? static_cast<uint64_t>(row->exp) : 0u;
}

float PercentOf(uint64_t exp, uint64_t need) {
    if (need == 0) return 0.0f;
    // The result has no upper cap: 250 of 1000 gives 25, and 1500 of 1000 gives 150.
    return static_cast<float>(static_cast<double>(exp) / static_cast<double>(need) * 100.0);
}

float ExpPercent(const QMPetUnit& pet) { return PercentOf(pet.get_Exp(), LevelNeed(pet.level)); }

uint64_t AptitudeSum(const QMPetUnit& pet) {
    // Widening the first term makes the whole sum 64-bit, so three large growths cannot wrap.
    return static_cast<uint64_t>(pet.strengthGrowth) + pet.intelligenceGrowth + pet.muscleGrowth;
}

const PetEggAttribute* EggOf(const QMPetUnit& pet) {
    // The result can be null for an egg id without a record; callers must test it.
    return AttributeContent::__LoadAttributeList__<PetEggAttribute>("db/PetEggAttribute.xml").FindAttribute(pet.eggId);
}

bool StarPair(uint32_t quality, uint32_t star, int32_t& low, int32_t& high) {
    if (!theAtt.isGlobalDatabaseLoaded() || theAtt.petUpStarTables.empty()) return false;
    // An unknown quality or a star without a pair is refused, while a known quality beyond the
    // rows falls back to the last row. On false, low and high are left unwritten.
    if (!KnownQuality(quality) || star >= static_cast<uint32_t>(PetUpStarTable::kPairs)) return false;
    const std::vector<PetUpStarTable>& rows = theAtt.petUpStarTables;
    const PetUpStarTable& row = rows[std::min(static_cast<size_t>(quality), rows.size() - 1)];
    low = row.first[star];
    high = row.second[star];
    return true;
}

uint64_t AttributeAt(uint64_t level, uint32_t growth) {
    // Growth is cut to whole units before multiplying: level 10 with growth 1250 gives 29 * 12 =
    // 348, not 362. The level cap keeps the product inside 64 bits.
    return (std::min<uint64_t>(level, UINT32_MAX) + kLevelBase) * (growth / 100u);
}

int32_t CombatValue(const QMHeroUnit& hero, const stl::shared_ptr<QMPetUnit>& pet, uint64_t level) {
    if (!pet) return 0;
    const unsigned int percent = SharePercent(pet->quality);
    auto share = [&](uint32_t growth) { return Share(AttributeAt(level, growth), percent); };
    // The hero takes physique before intelligence, unlike the order used in AptitudeSum; swapping
    // the two would compile without complaint.
    return hero.CombatValue_PetValue(pet, share(pet->strengthGrowth), share(pet->muscleGrowth),
                                     share(pet->intelligenceGrowth));
}

void FillPetIcons(CommonPageScroll* list, long count) {
    if (!list) return;
    list->clear();
    UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
    for (long i = 0; ui && i < count; ++i) {
        PetIconCtl* icon = ui->createNodeFromCommonCtlName<PetIconCtl>(CPetLayer::kIconTemplate, nullptr);
        if (!icon) break;
        icon->setTag(static_cast<int>(i));
        list->addUnit(icon, static_cast<unsigned long>(i), true, false);
    }
    list->placePages(true, true, 0);
}

std::vector<PetIconCtl*> BindPetIcons(CommonPageScroll* list, const std::vector<stl::shared_ptr<QMPetUnit>>& pets,
                                      size_t limit) {
    std::vector<PetIconCtl*> bound;
    if (!list) return bound;
    const size_t shown = std::min(pets.size(), limit);
    for (size_t i = 0; i < shown; ++i) {
        // Binding stops at the first position without an icon, so the returned icon i always shows
        // pets[i].
        PetIconCtl* icon = dynamic_cast<PetIconCtl*>(list->getUnit(static_cast<unsigned long>(i)));
        if (!icon) break;
        icon->setBindUnit(pets[i]);
        bound.push_back(icon);
    }
    return bound;
}

stl::shared_ptr<QMPetUnit> ChoosePetIcon(CommonPageScroll* list, long position) {
    PetIconCtl* chosen = list && position >= 0
                             ? dynamic_cast<PetIconCtl*>(list->getUnit(static_cast<unsigned long>(position)))
                             : nullptr;
    const stl::shared_ptr<QMPetUnit> pet = chosen ? chosen->getBindPet() : stl::shared_ptr<QMPetUnit>();
    // Without a pet the function leaves before touching any frame, so the earlier choice keeps its
    // mark.
    if (!pet) return pet;
    // Every icon is visited, not just the chosen one, because the previously framed icon must lose
    // its frame.
    const unsigned int count = list->getUnitCounts();
    for (unsigned int i = 0; i < count; ++i)
        if (PetIconCtl* icon = dynamic_cast<PetIconCtl*>(list->getUnit(i)))
            icon->setChoose(static_cast<long>(i) == position);
    return pet;
}

}  // namespace petrules

}  // namespace Tessarine
