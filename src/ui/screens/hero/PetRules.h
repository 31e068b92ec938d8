#pragma once
// What the pet screens read alike from a pet and the pet tables: quality
// names and colours, the hero's share, the level table, the aptitude sum,
// the egg record, the star table's pairs and the combat value; and the list
// of pet icons the pet screen and the pet picker share. Qualities and stars
// come from packets: they index names, colours and pairs only in range.

#include <cstdint>
#include <vector>

#include "base/shared_ptr.h"
#include "cocos2d/ccTypes.h"
#include "ui/layout/UIXMLMgr.h"

namespace cocos2d {
class CCNode;
}

namespace Tessarine {

class CMainGameLayer;
class CPetLayer;
class CTTFLabel;
class CommonPageScroll;
class PetIconCtl;
class PetEggAttribute;
class QMHeroUnit;
class QMPetUnit;

namespace petrules {

// The player's own hero, the main game layer, its pet screen and the pet that
// screen has chosen; none when one of them is missing.
stl::shared_ptr<QMHeroUnit> LeadHero();
CMainGameLayer* MainLayer();
// A screen's dialog built from its layout as the screen's child; null when
// the layout does not build.
template <class Dialog>
Dialog* CreateDialog(const char* path, cocos2d::CCNode* parent) {
    UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
    return ui ? ui->createLayerWithXmlByPath<Dialog>(path, parent) : nullptr;
}
CPetLayer* PetScreen();
stl::shared_ptr<QMPetUnit> SelectedPet();
// The pet's 1-based slot among the hero's pets; 0 (which the hero's tests
// refuse) for none or a pet the hero does not hold.
unsigned int PetSlot(const QMHeroUnit& hero, const stl::shared_ptr<QMPetUnit>& pet);

// A toast of the system's text (translated here), and of a text that is
// already the player's.
void Toast(const char* source);
void ToastText(const char* text);
// The one-shot picture number image of the ImgPath list, centred on node.
void PlayEffect(cocos2d::CCNode* node, unsigned int image);

bool KnownQuality(uint32_t quality);
// Translated; "未知品质" past the names.
const char* QualityName(uint32_t quality);
// The first colour past the list.
cocos2d::ccColor3B QualityColor(uint32_t quality);
void PaintQuality(CTTFLabel* label, uint32_t quality);

// The hero's share of the pet's attributes in percent ("PetChangePercent":
// the quality's entry, the last one past the list); 0 without the list.
unsigned int SharePercent(uint32_t quality);
unsigned int Share(uint64_t attribute, unsigned int percent);

// Experience to leave the level: its row's, the last row's past the table;
// 0 for a level the table does not list.
uint64_t LevelNeed(uint64_t level);
// exp / need in percent; 0 when the level needs nothing.
float PercentOf(uint64_t exp, uint64_t need);
float ExpPercent(const QMPetUnit& pet);

// strength + intelligence + physique growth, in hundredths.
uint64_t AptitudeSum(const QMPetUnit& pet);
const PetEggAttribute* EggOf(const QMPetUnit& pet);

// The (minimum, maximum) percent pair of "PetUpStarTable" for a quality at a
// star: the quality's row (the last row past the table); none for an unknown
// quality, a star without a pair or an empty table.
bool StarPair(uint32_t quality, uint32_t star, int32_t& low, int32_t& high);

// An attribute at a level: (level + 19) x whole units of the growth.
uint64_t AttributeAt(uint64_t level, uint32_t growth);

// The pet's combat value at a level: the hero's shares of its strength,
// physique and intelligence there, as the attribute page shows it.
int32_t CombatValue(const QMHeroUnit& hero, const stl::shared_ptr<QMPetUnit>& pet, uint64_t level);

// Empties the list and fills it with count icons of "common_pet_icon", each
// tagged with its position (an icon's click reports its tag).
void FillPetIcons(CommonPageScroll* list, long count);
// Binds the first pets (at most limit) to the list's icons in order; the
// icons bound.
std::vector<PetIconCtl*> BindPetIcons(CommonPageScroll* list, const std::vector<stl::shared_ptr<QMPetUnit>>& pets,
                                      size_t limit);
// The pet of the icon at position; with one, that icon alone gets the choose
// frame. None for an empty icon or a position outside the list.
stl::shared_ptr<QMPetUnit> ChoosePetIcon(CommonPageScroll* list, long position);

}  // namespace petrules

}  // namespace Tessarine
