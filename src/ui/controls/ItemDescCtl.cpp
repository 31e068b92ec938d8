/*
 * Fills, sizes, places and shows the item popup, and runs what its buttons ask for. setItem is the
 * way in: it keeps the goods, item and anchor, assigns the buttons, then measures the content,
 * lays it out from the top, shows the popup and hooks its events. A button click is matched to the
 * function list and becomes a server packet, a call on the hero's unit, a scene action or a
 * request to the anchor icon. The gem and obtain-way rows are built once and refilled for each
 * item; close() hides the popup and unhooks it.
 */
#include "ui/controls/ItemDescCtl.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "battle/BattleStageAttribute.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/rnNativeTouchDispatcher.h"
#include "net/packets/WalletPackets.h"
#include "subject/QMBattleSchedule.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/FamousAttribute.h"
#include "tables/ItemAttribute.h"
#include "tables/MissionPurpose.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/MagicEquipLevCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/ItemEffectors.h"
#include "unit/QMEquipableUnit.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace itemdescctl_detail {

const unsigned short kPacketUseGoods = 69;
// Operation codes of the goods packet; taking off sends the equip code too, with wallet number 0.
const unsigned char kOperationAbandon = 0;
const unsigned char kOperationEquip = 1;
const unsigned char kOperationSell = 3;
const float kShowSeconds = 0.2f;
const float kShowStartScale = 0.1f;
const float kSeparatorIndent = 20.0f;
const float kTextBgIndent = 15.0f;
const int kToastSeconds = 3;
// The navigation kind of a material's stage (the stage choice opens on its material page).
const uint32_t kObtainWayNavigateKind = 11;
const unsigned int kConfirmAndCancel = 3;
// The two-character escape a description uses for a line break, as stored.
const char* const kLineMarker = "\\r\\n";

// Magic equipment is the upper part of the wearable slots, up to the last one, so this test
// separates it from ordinary gear once a slot is known to be wearable.
bool isMagicEquipSlot(unsigned int slot) {
    return slot >= EquipSlot_FirstPresetForge && slot <= EquipSlot_LastWearable;
}

const char* translate(const char* text) {
    return __language_translate_utf8(text);
}

void toast(const char* text) {
    TipInfoLayer::create(translate(text), kToastSeconds, false);
}

// The owner requests by function.
const char* ownerRequest(unsigned int func) {
    // Functions the popup does not carry out itself are passed by these names to the anchor icon.
    // A null result makes btnCallback's default branch send nothing, so a new owner function needs
    // an entry here.
    switch (func) {
        case ItemDescFunc_Inlay: return "itemcallback_Inlay";
        case ItemDescFunc_Compose: return "itemcallback_Compose";
        case ItemDescFunc_DismountGem: return "itemcallback_DismountGem";
        case ItemDescFunc_EquipMagicEquip: return "itemcallback_EquipMagicEquip";
        case ItemDescFunc_UnequipMagicEquip: return "itemcallback_UnequipMagicEquip";
        case ItemDescFunc_MagicEquipUp: return "itemcallback_MagicEquipUp";
        case ItemDescFunc_MagicEquipStarUp: return "itemcallback_MagicEquipStarUp";
        case ItemDescFunc_GobbleUp: return "itemcallback_PetEgg_GobbleUp";
        case ItemDescFunc_GobbleUpCancel: return "itemcallback_PetEgg_GobbleUp_Cancel";
        case ItemDescFunc_ShootSunReceive: return "itemcallback_ShootSun_Award_Receive";
        case ItemDescFunc_GemComposeInlay: return "itemcallback_Gem_ComposeInlay";
        case ItemDescFunc_GemAllCompose: return "itemcallback_Gem_AllCompose";
        default: return nullptr;
    }
}

// The pieces before each marker, each ended by a real line break; text after
// the last marker is dropped. Without a marker the text stays as it is.
kdx_singlebyte::XString convertLineMarkers(const kdx_singlebyte::XString& text) {
    const long markerLength = static_cast<long>(std::strlen(kLineMarker));
    long at = text.Find(kLineMarker);
    if (at < 0) return text;
    kdx_singlebyte::XString out;
    long start = 0;
    while (at >= 0) {
        out += text.Mid(start, at - start);
        out += "\r\n";
        // Skips the stored marker, four characters long (backslash, r, backslash, n): one found at
        // 5 lets the next piece start at 9.
        start = at + markerLength;
        at = text.Find(kLineMarker, start);
    }
    return out;
}

// A pair holds a plain number in x or a rate in y, and a y other than 0 wins. The rate is in
// tenths of a percent and the division drops the rest: y = 125 is shown as 12%.
kdx_singlebyte::XString pairText(const kdx_singlebyte::XString& title, const TPoint<long>& pair) {
    kdx_singlebyte::XString text;
    if (pair.y != 0)
        text.Format(__language_translate_format_utf8("%s: %d%%"), title.c_str(), static_cast<int>(pair.y / 10));
    else
        text.Format(__language_translate_format_utf8("%s: %ld"), title.c_str(), pair.x);
    return text;
}

float heightOf(cocos2d::CCNode* node) {
    return node ? node->getContentSize().height : 0.0f;
}

// The unit whose wallets the popup acts on: the hero's own.
QMEquipableUnit* heroUnit(const stl::shared_ptr<QMHeroUnit>& hero, stl::shared_ptr<QMEquipableUnit>& hold) {
    // hold keeps the returned unit alive while the caller uses the raw pointer. Without such a
    // unit the hero itself is used, so the caller must also keep the hero's pointer.
    hold = hero->get_EquipableUnit(0u);
    return hold ? hold.get() : hero.get();
}

}  // namespace itemdescctl_detail

// Indexed by the bit number in RequireProf, so the order must follow the profession bits.
const char* const c_vProfNames[4] = {"无", "力煞", "武魂", "冥炎"};

const char* const ItemDescCtl::kGemRowTemplate = "gem_info_ctl";
const char* const ItemDescCtl::kObtainWayRowTemplate = "obtain_way_info_ctl";

ItemDescCtl::ItemDescCtl()
    : gemGrid(nullptr),
      magicEquipLev(nullptr),
      obtainWayGrid(nullptr),
      buttonOrigin(0, 0),
      bottomMargin(0),
      anchorNode(nullptr),
      itemAttribute(nullptr) {
    // initAfterCreate stops at the first missing part, so the entries after it must already be
    // null for the checks in the other methods.
    for (CMenuTTFLabel*& b : funcButtons) b = nullptr;
    for (CTTFLabel*& l : lines) l = nullptr;
}

// Gives back the reference on the anchor taken by setAnchorNode.
ItemDescCtl::~ItemDescCtl() {
    setAnchorNode(nullptr);
}

// One popup serves all icons under the same parent: a popup already there under the tag is reused,
// otherwise one is built from the layout, added to the parent and left hidden. The parent owns it.
// Null comes back without a parent or when the layout cannot be built.
ItemDescCtl* ItemDescCtl::obtainUnder(cocos2d::CCNode* parent, const char* ownerName) {
    if (!parent) return nullptr;
    // Another node under the tag does not hide the popup.
    if (ItemDescCtl* desc = NodeUtil::getChildOfClassByTag<ItemDescCtl>(parent, ItemIconCtl::kDescLayerTag))
        return desc;
    ItemDescCtl* desc =
        UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<ItemDescCtl>(ItemIconCtl::kDescLayoutPath, nullptr);
    if (!desc) {
        cocos2d::CCLog("%s::getDescLayer() failed: cannot create m_sItemDescLayer from path[%s]",
                       ownerName ? ownerName : "ItemIconCtl", ItemIconCtl::kDescLayoutPath);
        return nullptr;
    }
    parent->addChild(desc, desc->getUIZOrder(), ItemIconCtl::kDescLayerTag);
    // A plain hide: never shown yet, so there is no guide pointer to close.
    desc->cocos2d::CCNode::setVisible(false);
    return desc;
}

// The popup holds a reference on its anchor, because button handlers and obtain rows read it long
// after setItem. The new node is retained before the old one is released, in case letting go of
// the old one would destroy the new one too.
void ItemDescCtl::setAnchorNode(cocos2d::CCNode* anchor) {
    if (anchor == anchorNode) return;
    if (anchor) anchor->retain();
    if (anchorNode) anchorNode->release();
    anchorNode = anchor;
}

// Looks up the parts by tag and builds the reusable rows. A missing grid or level control ends it
// at once; a missing line or button is only remembered, and makes it log the tag and return false
// at the end.
bool ItemDescCtl::initAfterCreate() {
    using namespace itemdescctl_detail;
    int missingTag = 0;
    for (int i = 0; i < kLineCount; ++i) {
        lines[i] = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, i + 1));
        if (!lines[i]) {
            missingTag = i + 1;
            break;
        }
    }

    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    gemGrid = dynamic_cast<CommonGrid*>(NodeUtil::getDeepChildByTag(this, kGemGridTag));
    if (!gemGrid) {
        cocos2d::CCLog("ItemDescCtl::initAfterCreate failed: cannot find child by tag[%d]", kGemGridTag);
        return false;
    }
    // The rows are created once here. fillGemRows and later the obtain rows only change their data
    // and visibility, so kRowCount is the most that can be shown.
    for (int i = 0; i < kRowCount; ++i) {
        InlayedGemInfoCtl* row = mgr->createNodeFromCommonCtlName<InlayedGemInfoCtl>(kGemRowTemplate, nullptr);
        if (row) gemGrid->addUnit(row, static_cast<unsigned int>(i), static_cast<unsigned int>(i), false);
    }
    gemGrid->placeUnits(false);

    magicEquipLev = dynamic_cast<MagicEquipLevCtl*>(NodeUtil::getDeepChildByTag(this, kMagicEquipLevTag));
    if (!magicEquipLev) {
        cocos2d::CCLog("ItemDescCtl::initAfterCreate failed: cannot find child by tag[%d]", kMagicEquipLevTag);
        return false;
    }

    for (int i = 0; i < kButtonCount; ++i) {
        funcButtons[i] = dynamic_cast<CMenuTTFLabel*>(NodeUtil::getDeepChildByTag(this, kFirstButtonTag + i));
        if (!funcButtons[i]) {
            missingTag = kFirstButtonTag + i;
            break;
        }
        // setBtnFunc computes button centres (left edge plus half the width), so the anchor point
        // has to be the middle. The layout positions are recorded here because later calls move
        // the buttons.
        funcButtons[i]->setAnchorPoint(cocos2d::CCPoint(0.5f, 0.5f));
        funcButtons[i]->setVisible(false);
        buttonLayoutPos[i] = funcButtons[i]->getPosition();
        if (i == 0) {
            // The button's lower left corner, taken through world space because the button may sit
            // deeper than a direct child. Its x is the left edge that setBtnFunc starts from.
            const cocos2d::CCPoint corner =
                convertToNodeSpace(funcButtons[0]->convertToWorldSpace(cocos2d::CCPoint(0, 0)));
            buttonOrigin.x = corner.x;
        } else if (i == 2) {
            // Despite the name, y holds the gap between the two button rows. With centres at 100
            // and 50 and a height of 40 it is 100 - 50 - 40 = 10.
            buttonOrigin.y = funcButtons[0]->getPositionY() - funcButtons[2]->getPositionY() -
                             funcButtons[0]->getContentSize().height;
            // The distance from the popup's lower edge to the lower button row; updateContent uses
            // it again above the buttons and at the top.
            bottomMargin = convertToNodeSpace(funcButtons[2]->convertToWorldSpace(cocos2d::CCPoint(0, 0))).y;
        }
    }

    obtainWayGrid = dynamic_cast<CommonGrid*>(NodeUtil::getDeepChildByTag(this, kObtainGridTag));
    if (!obtainWayGrid) {
        cocos2d::CCLog("ItemDescCtl::initAfterCreate failed: cannot find child by tag[%d]", kObtainGridTag);
        return false;
    }
    for (int i = 0; i < kRowCount; ++i) {
        ObtainWayInfoCtl* row = mgr->createNodeFromCommonCtlName<ObtainWayInfoCtl>(kObtainWayRowTemplate, nullptr);
        if (row) obtainWayGrid->addUnit(row, static_cast<unsigned int>(i), static_cast<unsigned int>(i), false);
    }
    obtainWayGrid->placeUnits(false);
    itemAttribute = nullptr;

    if (missingTag != 0) {
        cocos2d::CCLog("ItemDescCtl::initAfterCreate failed: cannot find child by tag[%d]", missingTag);
        return false;
    }
    return true;
}

// Shows the item beside anchor, with one button for each function in funcList, whose entries are
// taken over. False, with nothing changed, when there is no item, no anchor or no parent.
bool ItemDescCtl::setItem(const ItemAttribute* item, const stl::shared_ptr<QMGoods>& goods, cocos2d::CCNode* anchor,
                          std::vector<ItemDescFuncClassify>& funcList) {
    if (!item || !anchor || !getParent()) return false;
    bindGoods = goods;
    setAnchorNode(anchor);
    itemAttribute = item;
    // The order matters: updateContent reads which buttons are visible to get the height,
    // updatePosition needs the finished size, and setVisible then restarts the popup from a tenth
    // of its scale.
    setBtnFunc(funcList);
    updateContent();
    updatePosition(anchor);
    setVisible(true);
    NodeUtil::hookPopupEvents(this, kHookMask);
    return true;
}

// Takes the functions and puts the buttons in one or two rows. Button i carries function i, which
// is the link btnCallback relies on.
void ItemDescCtl::setBtnFunc(std::vector<ItemDescFuncClassify>& funcList) {
    const size_t n = funcList.size();
    // The swap hands the caller a list of the same length filled with ItemDescFunc_None: {Use,
    // Sell} comes back as {None, None}. A caller that needs its list again has to copy it first.
    funcs.assign(n, ItemDescFunc_None);
    funcs.swap(funcList);
    for (int i = 0; i < kButtonCount; ++i) {
        CMenuTTFLabel* button = funcButtons[i];
        if (!button) continue;
        if (static_cast<size_t>(i) >= n) {
            button->setVisible(false);
            continue;
        }
        const unsigned int func = funcs[static_cast<size_t>(i)];
        // The range check keeps an unknown function from reading past the name table; its button
        // then has an empty caption.
        const char* caption = func < ItemDescFunc_Count ? c_vFuncNames[func] : "";
        if (cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(button->getLabel()))
            label->setString(__language_translate_utf8(caption));
        button->setVisible(true);
    }
    if (n == 0 || !funcButtons[0]) return;
    CMenuTTFLabel* first = funcButtons[0];
    const float w = first->getContentSize().width;
    const float h = first->getContentSize().height;
    // Button 3 stands in the lower row of the layout, and its recorded place gives that row's
    // height. Its current position will not do, since earlier calls may have moved buttons.
    const cocos2d::CCPoint pos23 = funcButtons[3] ? buttonLayoutPos[3] : cocos2d::CCPoint(0, 0);
    const float y23 = pos23.y;
    // One button is centred in the lower row. Two share that row, the second taking the place of
    // button 3.
    if (n == 1) {
        first->setPosition(cocos2d::CCPoint(getContentSize().width / 2, y23));
    } else if (n == 2) {
        first->setPosition(cocos2d::CCPoint(buttonOrigin.x + w / 2, y23));
        if (funcButtons[1]) funcButtons[1]->setPosition(pos23);
    } else if (n <= 4) {
        // With three or four functions the first two go to an upper row and the others keep their
        // layout places. For a lower row at 50, a height of 40 and a gap of 10, the upper row is
        // at 50 + 40 + 10 = 100.
        const float upper = y23 + h + buttonOrigin.y;
        first->setPosition(cocos2d::CCPoint(buttonOrigin.x + w / 2, upper));
        if (funcButtons[1]) funcButtons[1]->setPosition(cocos2d::CCPoint(funcButtons[1]->getPositionX(), upper));
        for (int i = 2; i < kButtonCount; ++i)
            if (funcButtons[i]) funcButtons[i]->setPosition(buttonLayoutPos[i]);
    } else {
        for (int i = 0; i < kButtonCount; ++i)
            if (funcButtons[i]) funcButtons[i]->setPosition(buttonLayoutPos[i]);
    }
}

// Returns the height after the text is set, so a wrapped text counts with its real size; 0 when
// the label is missing. updateContent adds the result to the popup's height.
float ItemDescCtl::showLine(int tag, const kdx_singlebyte::XString& text) {
    CTTFLabel* label = line(tag);
    if (!label) return 0.0f;
    label->setString(text.c_str());
    label->setVisible(true);
    return label->getContentSize().height;
}

void ItemDescCtl::hideLine(int tag) {
    if (CTTFLabel* label = line(tag)) label->setVisible(false);
}

// Colour of the item name. Qualities without a case of their own, 0 and 4 among them, are white.
cocos2d::ccColor3B ItemDescCtl::getEquality(unsigned int quality) {
    switch (quality) {
        case 1: return cocos2d::ccc3(102, 255, 131);
        case 2: return cocos2d::ccc3(107, 191, 255);
        case 3: return cocos2d::ccc3(235, 102, 255);
        case 5: return cocos2d::ccc3(255, 30, 30);
        default: return cocos2d::ccc3(255, 255, 255);
    }
}

// Shows one row for each entry of the goods' gem list, up to kRowCount, and returns the height of
// the rows shown. An entry without a gem still gets a row, which setData fills with the text for
// an empty socket. Without goods or entries the grid is hidden and the result is 0.
float ItemDescCtl::fillGemRows() {
    float height = 0.0f;
    const bool withGems = bindGoods && !bindGoods->gems.empty();
    if (gemGrid) gemGrid->setVisible(withGems);
    if (withGems && gemGrid) {
        for (int i = 0; i < kRowCount; ++i) {
            InlayedGemInfoCtl* row = dynamic_cast<InlayedGemInfoCtl*>(gemGrid->getUnit(static_cast<unsigned int>(i)));
            if (!row) continue;
            if (static_cast<size_t>(i) < bindGoods->gems.size()) {
                row->setData(bindGoods->gems[static_cast<size_t>(i)].get());
                row->setVisible(true);
                height += row->getContentSize().height;
            } else {
                row->setVisible(false);
            }
        }
    }
    return height;
}

// Obtain ways appear only for icons of class 1, 14 or 15; for others the title and the grid are
// hidden. The result covers the rows alone, and updateContent adds the title's height itself.
// itemAttribute must be set.
float ItemDescCtl::fillObtainRows(unsigned int anchorClassify) {
    const bool classMatches = anchorClassify == 1 || anchorClassify == 14 || anchorClassify == 15;
    const bool hasWays = !itemAttribute->ObtainWays.empty();
    const bool hasFamous = !itemAttribute->ObtainByFamous.empty();
    if (classMatches && (hasWays || hasFamous))
        showLine(11, kdx_singlebyte::XString(line(11) ? line(11)->getString() : ""));
    else
        hideLine(11);
    if (!obtainWayGrid) return 0.0f;
    obtainWayGrid->setVisible(false);
    if (!classMatches || (!hasWays && !hasFamous)) return 0.0f;
    obtainWayGrid->setVisible(true);

    // Obtain ways first, then famous persons in the rows left.
    const _AttributeList<ObtainWayAttribute>& ways =
        AttributeContent::__LoadAttributeList__<ObtainWayAttribute>("db/ObtainWayAttribute.xml");
    const _AttributeList<FamousAttribute>& persons =
        AttributeContent::__LoadAttributeList__<FamousAttribute>("db/FamousAttribute.xml");
    const size_t wayCount = itemAttribute->ObtainWays.size();
    const size_t famousCount = itemAttribute->ObtainByFamous.size();
    float height = 0.0f;
    for (int i = 0; i < kRowCount; ++i) {
        ObtainWayInfoCtl* row = dynamic_cast<ObtainWayInfoCtl*>(obtainWayGrid->getUnit(static_cast<unsigned int>(i)));
        if (!row) continue;
        const size_t at = static_cast<size_t>(i);
        // Rows are reused, and their button acts on whichever pointer is set, so the one from the
        // last item has to go first.
        row->obtainWay = nullptr;
        row->famous = nullptr;
        // Rows count through both lists in turn. With two ways and one person, rows 0 and 1 are
        // ways, row 2 is person 2 - 2 = 0, and later rows are hidden. In the second branch the
        // index is at least wayCount, so the unsigned subtraction cannot wrap.
        if (at < wayCount) {
            const ObtainWayUnit* unit = itemAttribute->ObtainWays[at].get();
            if (const ObtainWayAttribute* way = unit ? ways.FindAttributeByGuid(unit->ObtainWayGuid) : nullptr)
                row->setData(way);
        } else if (at - wayCount < famousCount) {
            if (const FamousAttribute* person = persons.FindAttributeByGuid(itemAttribute->ObtainByFamous[at - wayCount]))
                row->setData(person);
        } else {
            row->setVisible(false);
            continue;
        }
        row->setVisible(true);
        height += row->getContentSize().height;
    }
    return height;
}

// Adds the pet lines and their height. False means the egg could not be described, and the caller
// hides both lines. An egg of another class than Hatch counts as handled, with both lines hidden
// here.
bool ItemDescCtl::fillPetLines(float& height) {
    const Item_Pet_Effector* pet = dynamic_cast<const Item_Pet_Effector*>(itemAttribute->m_pEffector.get());
    if (!pet) return false;
    if (pet->Classify != PetEggClassify_Hatch) {
        hideLine(9);
        hideLine(10);
        return true;
    }
    // GetPetAtt is not a const method while the item table hands out const objects, hence the
    // cast. It is checked first, so that no line is shown for an egg without pet data.
    if (!const_cast<Item_Pet_Effector*>(pet)->GetPetAtt()) return false;
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8("%s %s"), __language_translate_utf8("宠物品质: "),
                __language_translate_utf8(GetQualityName(itemAttribute->Quality)));
    height += showLine(9, text);
    if (CTTFLabel* quality = line(9)) quality->setColor(GetQualityColor(itemAttribute->Quality));
    if (bindGoods) {
        // Added in 64 bits, then divided by 100 without rounding: a sum of 12345 is shown as 123.
        // Only concrete goods have these values, so a bare item hides the line.
        const unsigned long long sum = static_cast<unsigned long long>(bindGoods->petStrength) +
                                       bindGoods->petIntelligence + bindGoods->petPhysique;
        text.Format(__language_translate_format_utf8("%s %d"), __language_translate_utf8("宠物资质: "),
                    static_cast<int>(sum / 100));
        height += showLine(10, text);
    } else {
        hideLine(10);
    }
    return true;
}

// Works in two passes. This one sets each part's text and visibility and adds up the height of
// what is shown; layoutContent then hands out the same height from the top. A part added here must
// be placed there too, or the content shifts against the frame. Without an item or a lead hero
// nothing changes.
void ItemDescCtl::updateContent() {
    using namespace itemdescctl_detail;
    AppDelegate* app = sharedAppDelegate();
    if (!itemAttribute || !app || !app->getLeadHero()) return;
    const stl::shared_ptr<QMHeroUnit>& hero = app->getLeadHero();
    const ItemAttribute* item = itemAttribute;

    // Space for the buttons. With a margin of 20, a button height of 40 and a gap of 10, one row
    // gives 20 + 20 + 40 = 80 and a second adds 50. Button 0 stands for the first row and button 2
    // for the second, so setBtnFunc has to run before.
    float H = bottomMargin;
    if (funcButtons[0] && funcButtons[0]->isVisible()) H += bottomMargin + heightOf(funcButtons[0]);
    if (funcButtons[2] && funcButtons[2]->isVisible()) H += buttonOrigin.y + heightOf(funcButtons[2]);

    // 1. Name and the separator under it.
    H += showLine(1, item->Name);
    if (CTTFLabel* name = line(1)) name->setColor(getEquality(item->Quality));
    if (cocos2d::CCNode* separator = getChildByTag(kNameSeparatorTag)) {
        separator->setVisible(true);
        H += heightOf(separator);
    }

    // 2. Forge level, or the tier of magic equipment.
    if (bindGoods && item->Slot >= EquipSlot_FirstWearable && item->Slot <= EquipSlot_LastWearable) {
        if (!isMagicEquipSlot(item->Slot)) {
            kdx_singlebyte::XString text;
            text.Format(__language_translate_format_utf8("%s %d"), translate("强化等级:"),
                        static_cast<int>(bindGoods->get_ForgeLev()));
            H += showLine(2, text);
            if (magicEquipLev) magicEquipLev->setVisible(false);
        } else {
            if (magicEquipLev) {
                magicEquipLev->setData(bindGoods->get_ForgeLev());
                magicEquipLev->setVisible(true);
                H += heightOf(magicEquipLev);
            }
            hideLine(2);
        }
    } else {
        hideLine(2);
        if (magicEquipLev) magicEquipLev->setVisible(false);
    }

    // 3. Main attribute.
    const int valueIndex = item->getValidValueIndex();
    if (valueIndex == 0) {
        hideLine(3);
    } else {
        TPoint<long> pair;
        // Forged goods give their own value; unforged goods and bare items use the item table.
        if (bindGoods && bindGoods->get_ForgeLev() != 0) {
            pair = bindGoods->getValue();
        } else {
            pair = item->getValueByIndex(static_cast<unsigned long>(valueIndex));
            // Magic equipment with a level in the item table adds that level's bonus. Levels count
            // from 1 and the rows from 0, so ForgeLev 3 reads row 2, and 0 is excluded because 0 -
            // 1 is no row.
            if (isMagicEquipSlot(item->Slot) && item->ForgeLev > 0) {
                if (const MagicEquipForgeAttribute* row =
                        theAtt.GetMagicEquipForgeData(item->Slot, static_cast<unsigned>(item->ForgeLev - 1)))
                    pair.x += row->value4;
            }
        }
        H += showLine(3, pairText(BattleDataTitleWide(static_cast<BattleDataClassify>(valueIndex), false, false),
                                  pair));
    }

    // 4. Inlaid gems.
    const float G = fillGemRows();
    H += G;
    if (cocos2d::CCNode* separator = getChildByTag(kGemSeparatorTag)) {
        // fillGemRows has just decided whether the grid is visible, and the separator follows it.
        const bool shown = gemGrid && gemGrid->isVisible();
        separator->setVisible(shown);
        if (shown) H += heightOf(separator);
    }

    // 5. Required level.
    if (item->RequireLevel != 0) {
        kdx_singlebyte::XString text;
        text.Format(__language_translate_format_utf8("%s %d"), translate("需求等级:"),
                    static_cast<int>(item->RequireLevel));
        H += showLine(4, text);
    } else {
        hideLine(4);
    }

    // 6. Required professions.
    if (item->RequireProf & hero->get_ProfessionBit()) {
        hideLine(5);
    } else {
        kdx_singlebyte::XString text(translate("需求职业:"));
        for (unsigned int bit = 0; bit < 4; ++bit)
            if (item->RequireProf & (1u << bit)) text += translate(c_vProfNames[bit]);
        H += showLine(5, text);
    }

    // 7. Use effect.
    if (!item->m_pEffector) {
        hideLine(8);
    } else {
        const kdx_singlebyte::XString effect = item->m_pEffector->GetDescription();
        kdx_singlebyte::XString text;
        // The effect text of a PetDan item is used as it is; other items get the words for "after
        // use" in front.
        if (item->Classify == ItemClassify_PetDan)
            text = effect;
        else
            text.Format(__language_translate_format_utf8("%s%s"), translate("使用后"), effect.c_str());
        H += showLine(8, text);
    }

    // 8. The separator above the description.
    cocos2d::CCNode* descSeparator = getChildByTag(kDescSeparatorTag);
    H += heightOf(descSeparator);

    // 9. Description (any length).
    kdx_singlebyte::XString desc;
    if (!item->Desc.IsEmpty()) {
        // Markers are converted before the text is set, because showLine's height has to include
        // the line breaks.
        desc = convertLineMarkers(item->Desc);
    } else if (item->Classify == ItemClassify_Fragment) {
        // A fragment without a description gets a sentence made from its effector: how many pieces
        // make which item. If the effector or the target item is not found, desc stays empty and
        // the line is hidden.
        const Item_Fragment_Effector* fragment =
            dynamic_cast<const Item_Fragment_Effector*>(item->m_pEffector.get());
        const ItemAttribute* target =
            fragment ? AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml")
                           .FindAttributeByGuid(fragment->guidItem)
                     : nullptr;
        if (target)
            desc.Format(__language_translate_format_utf8("%d个%s可以合成一个%s"), static_cast<int>(fragment->nNum),
                        item->Name.c_str(), target->Name.c_str());
    }
    if (!desc.IsEmpty()) {
        H += showLine(6, desc);
        if (descSeparator) descSeparator->setVisible(true);
    } else {
        hideLine(6);
        if (descSeparator) descSeparator->setVisible(false);
    }

    // 10. Sell price of the whole stack.
    if (item->SellPrice != 0) {
        // Multiplied in 64 bits and capped at the largest int, which is what MoneyConvert is
        // given: 3000000 each for a stack of 999 is 2997000000 and is shown as 2147483647. A bare
        // item counts as a stack of 1.
        const long long stack = bindGoods ? bindGoods->get_Stack() : 1;
        const long long price = static_cast<long long>(item->SellPrice) * stack;
        kdx_singlebyte::XString text;
        text.Format(__language_translate_format_utf8("%s %s"), translate("出售价格:"),
                    MoneyConvert(price > 0x7FFFFFFFLL ? 0x7FFFFFFF : static_cast<int>(price)).c_str());
        H += showLine(7, text);
    } else {
        hideLine(7);
    }

    // 11. Ways to obtain the item.
    ItemIconCtl* icon = dynamic_cast<ItemIconCtl*>(anchorNode);
    // An anchor that is not an item icon passes class 0, for which no obtain ways are shown.
    const float O = fillObtainRows(icon ? icon->getIconClassify() : 0u);
    H += O;
    // fillObtainRows drops the height showLine returns for the title, so it is counted here, and
    // only here.
    if (CTTFLabel* title = line(11))
        if (title->isVisible()) H += heightOf(title);

    // 12. Pet egg; an egg that cannot be described shows neither pet line.
    if (item->Classify == ItemClassify_PetEgg) {
        if (!fillPetLines(H)) {
            hideLine(9);
            hideLine(10);
        }
    } else {
        hideLine(9);
        hideLine(10);
    }

    // 13. Size.
    const cocos2d::CCSize old = getContentSize();
    setContentSize(cocos2d::CCSize(old.width, H + bottomMargin));
    NodeUtil::updateBgImageSize(this, old, kBgImageTag);

    layoutContent(H);
    if (CTTFLabel* hidden = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kHiddenLabelTag)))
        hidden->setVisible(false);
}

// Places the visible parts from top downwards; the order of the calls here, not that in
// updateContent, is the order on screen. Hidden parts are skipped and take no room.
void ItemDescCtl::layoutContent(float top) {
    using namespace itemdescctl_detail;
    float y = top;
    const float nameX = line(1) ? line(1)->getPositionX() : 0.0f;
    auto place = [&y](cocos2d::CCNode* node) {
        if (!node || !node->isVisible()) return;
        // The running height is lowered first and then used as the position, so it marks the
        // node's lower edge: from 300, parts of 20 and 10 land at 280 and 270.
        y -= node->getContentSize().height;
        node->setPosition(cocos2d::CCPoint(node->getPositionX(), y));
    };
    auto placeAt = [&y](cocos2d::CCNode* node, float x) {
        if (!node || !node->isVisible()) return;
        y -= node->getContentSize().height;
        node->setPosition(cocos2d::CCPoint(x, y));
    };
    place(line(1));
    // Lower edge of the name; the text background spans from here to the end of the rows.
    const float y0 = y;
    placeAt(getChildByTag(kNameSeparatorTag), nameX + kSeparatorIndent);
    place(line(2));
    place(magicEquipLev);
    place(line(3));
    place(line(9));
    place(line(10));
    place(line(4));
    place(line(5));
    place(line(8));
    place(line(7));
    placeAt(getChildByTag(kDescSeparatorTag), nameX + kSeparatorIndent);
    place(line(6));
    placeAt(getChildByTag(kGemSeparatorTag), nameX + kSeparatorIndent);
    place(line(11));
    for (CommonGrid* grid : {gemGrid, obtainWayGrid}) {
        if (!grid || !grid->isVisible()) continue;
        float rows = 0.0f;
        for (int i = 0; i < kRowCount; ++i) {
            cocos2d::CCNode* row = grid->getUnit(static_cast<unsigned int>(i));
            if (row && row->isVisible()) rows += row->getContentSize().height;
        }
        // The grid hangs down by its full height, but the running height drops only by the visible
        // rows. Starting at 200, a grid of 160 with two visible rows of 40 is put at 40, and the
        // next part continues at 120, so hidden rows cost no space.
        grid->setPosition(cocos2d::CCPoint(grid->getPositionX(), y - grid->getContentSize().height));
        y -= rows;
    }
    const float y1 = y;
    if (cocos2d::CCNode* textBg = getChildByTag(kTextBgTag)) {
        // The background starts 3 below the last row and is 5 higher than the span, so it also
        // reaches 2 above y0.
        textBg->setPosition(cocos2d::CCPoint(nameX + kTextBgIndent, y1 - 3));
        textBg->setVisible(true);
        setLableBgSize(cocos2d::CCSize(0, y0 - y1 + 5), kTextBgTag);
    }
}

// Stretches the child to the wanted height by scaling; the width in size is ignored. Scaling
// leaves the content size alone, so repeated calls do not build up: a child of 50 asked for 200
// gets scale 4 each time. A height of 0 is left out because of the division.
void ItemDescCtl::setLableBgSize(cocos2d::CCSize size, int tag) {
    cocos2d::CCNode* child = getChildByTag(tag);
    if (!child) return;
    const float height = child->getContentSize().height;
    if (height == 0) return;
    child->setScaleY(size.height / height);
}

void ItemDescCtl::updatePosition(cocos2d::CCNode* anchor) {
    NodeUtil::placeBesideAnchor(this, anchor, kGap);
}

// Showing grows the popup from a tenth to full size with a slight overshoot, then runs
// callbackVisibleTrue. Hiding takes effect at once and also closes the guide pointer, which may
// point at a button of this popup.
void ItemDescCtl::setVisible(bool visible) {
    using namespace itemdescctl_detail;
    if (visible) {
        cocos2d::CCNode::setVisible(true);
        // A popup shown again while still growing starts over; otherwise two scale actions would
        // run against each other and the callback would come twice.
        stopAllActions();
        setScale(kShowStartScale);
        runAction(cocos2d::CCSequence::create(
            cocos2d::CCEaseBackOut::create(cocos2d::CCScaleTo::create(kShowSeconds, 1.0f)),
            cocos2d::CCCallFunc::create(this, callfunc_selector(ItemDescCtl::callbackVisibleTrue)), nullptr));
        return;
    }
    cocos2d::CCNode::setVisible(false);
    CLeadInfoLayer::Close(nullptr);
}

// Hiding and unhooking belong together: after setVisible(false) alone the hidden popup would stay
// hooked to the events setItem registered.
void ItemDescCtl::close() {
    setVisible(false);
    NodeUtil::unhookPopupEvents(this);
}

// Runs when the popup has reached full size, and may start the beginner's guide. Only the first
// button's function is looked at, and the guide appears only if its step is due and its table row
// names this very item.
void ItemDescCtl::callbackVisibleTrue() {
    CommonLayer::callbackVisibleTrue();
    if (funcs.empty() || !itemAttribute) return;
    unsigned int step = 0;
    switch (funcs[0]) {
        case ItemDescFunc_Equip: step = kEquipGuideStep; break;
        case ItemDescFunc_Hatch: step = kHatchGuideStep; break;
        case ItemDescFunc_Inlay: step = kInlayGuideStep; break;
        default: return;
    }
    if (CLeadInfoLayer::CheckShow(step, this) < 0) return;
    const LeadInfoAttribute* row = CLeadInfoLayer::GetLeadInfoAtt(step);
    if (!row || !(row->guid == itemAttribute->Guid)) return;
    CLeadInfoLayer::ShowLead(step, this, nullptr);
    if (step == kInlayGuideStep) {
        CLeadInfoLayer::SaveLeadInfo(510);
        CLeadInfoLayer::SaveLeadInfo(511);
        CLeadInfoLayer::SaveLeadInfo(512);
    }
}

unsigned int ItemDescCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                               cocos2d::CCTouch* touch) {
    if (NodeUtil::isPopupDismissEvent(this, point, event)) {
        // Asked before close(), while the popup is still visible and hooked, since the answer is
        // about that state.
        const unsigned int answer = NodeUtil::popupDismissAnswer(this, event);
        close();
        return answer;
    }
    return CommonLayer::rnOnNativeTouchEvent(point, event, touch);
}

// Ties the handler name in the layout to the method; other names go on to the base class.
cocos2d::SEL_MenuHandler ItemDescCtl::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnCallback") == 0) return menu_selector(ItemDescCtl::btnCallback);
    return CommonLayer::getMenuSelectorFunc(name);
}

// Shared handler of all function buttons: the sender gives the index, the index the function.
// Clicks with no matching or valid function, or without a lead hero, are ignored. closeAfter
// decides whether the popup goes; cases that were refused or still wait for an answer clear it.
void ItemDescCtl::btnCallback(cocos2d::CCObject* sender) {
    using namespace itemdescctl_detail;
    int index = -1;
    for (int i = 0; i < kButtonCount; ++i)
        if (funcButtons[i] && sender == funcButtons[i]) index = i;
    if (index < 0 || static_cast<size_t>(index) >= funcs.size()) return;
    const unsigned int func = funcs[static_cast<size_t>(index)];
    if (func == ItemDescFunc_None || func >= ItemDescFunc_Count) return;
    AppDelegate* app = sharedAppDelegate();
    if (!app || !app->getLeadHero()) return;
    // Held: a handler below may drop the popup's parent.
    retain();
    // Hero, unit and goods are held in local pointers, so that a handler changing the popup's own
    // fields cannot pull them away. From retain() on, every path has to reach release() at the
    // end; a return in between would leak the popup.
    const stl::shared_ptr<QMHeroUnit> hero = app->getLeadHero();
    stl::shared_ptr<QMEquipableUnit> hold;
    QMEquipableUnit* unit = heroUnit(hero, hold);
    const stl::shared_ptr<QMGoods> goods = bindGoods;
    const WalletClassify kind = static_cast<WalletClassify>(goods ? goods->walletKind : 1);
    const unsigned int slot = goods ? static_cast<unsigned int>(goods->slotIndex) : 0u;
    // Prepared for the cases that send it; each of them fills in the operation. Without goods it
    // names wallet 1 and slot 0.
    NetPacket_WalletUseGoods packet(kPacketUseGoods);
    packet.unitIndex = static_cast<unsigned char>(unit->unitIndex);
    packet.walletNumber = static_cast<unsigned char>(kind);
    packet.slot = slot;

    bool closeAfter = true;
    switch (func) {
        case ItemDescFunc_Use:
        case ItemDescFunc_Hatch:
            if (unit->Wallet_TestUseGoods(goods)) {
                unit->Wallet_UseGoods(slot, kind, WalletSynch_Silent);
                // The popup stays open while the stack, read after the use, is above 1, so that
                // several can be used in a row.
                closeAfter = !goods || goods->get_Stack() <= 1;
            } else {
                closeAfter = false;
            }
            break;
        case ItemDescFunc_Sell:
            if (!hero->TestChgCurrency(MoneyClassify_Copper, static_cast<int>(itemAttribute->SellPrice))) {
                toast("你的金钱不能再多了");
                closeAfter = false;
                break;
            }
            packet.operation = kOperationSell;
            app->netSend(packet);
            app->PlaySound(app->getConfig().FindAttribValueEx("Sound/SellGoods").c_str(), false);
            break;
        case ItemDescFunc_Equip:
            if (unit->Wallet_TestEquipGoods(goods)) {
                packet.operation = kOperationEquip;
                app->netSend(packet);
            } else {
                closeAfter = false;
            }
            break;
        case ItemDescFunc_TakeOff:
            // The same operation as equipping; wallet number 0 in place of the goods' own wallet
            // tells the two apart.
            packet.operation = kOperationEquip;
            packet.walletNumber = 0;
            app->netSend(packet);
            break;
        case ItemDescFunc_Discard:
            // Nothing is sent yet. The popup stays open under the question, and
            // onDelItemConfirmCallback sends the packet and closes it.
            closeAfter = false;
            if (unit->Wallet_TestAbandonGoods(slot, kind)) {
                if (MessageLayer* box = MessageLayer::create(translate("确定要丢弃物品？"), kConfirmAndCancel, nullptr))
                    box->setMessageCallback(this, static_cast<MessageLayer::SEL_MessageCallback>(
                                                      &ItemDescCtl::onDelItemConfirmCallback));
            } else {
                toast("你不能丢弃这件物品");
            }
            break;
        case ItemDescFunc_LearnSkill:
            if (const SkillAttribute* skill =
                    AttributeContent::__LoadAttributeList__<SkillAttribute>("db/SkillAttribute.xml")
                        .FindAttributeByGuid(itemAttribute->GuidForge)) {
                if (CMainGameLayer* layer = app->getMainGameLayer())
                    AppDelegate::getSceneHooks()->openSkillDialog(layer, 1, static_cast<int>(skill->ID));
            }
            break;
        case ItemDescFunc_ComposeFragment:
            unit->Wallet_ComposeFragment(goods, WalletSynch_Notify);
            break;
        case ItemDescFunc_UseAndClose:
            // Unlike Use, this closes the popup whatever the test says and however many are left.
            if (unit->Wallet_TestUseGoods(goods)) unit->Wallet_UseGoods(slot, kind, WalletSynch_Silent);
            break;
        case ItemDescFunc_GoToNpc:
            // The hero walks to the item's dealer and every dialog closes.
            if (cocos2d::CCScene* mainScene = app->getMainScene()) {
                NavigateRefPopulace ref;
                ref.target = itemAttribute->nNpcGuid;
                AppDelegate::getSceneHooks()->navigateToNpc(mainScene, ref);
            }
            if (CMainGameLayer* layer = app->getMainGameLayer())
                AppDelegate::getSceneHooks()->closeAllUI(layer);
            break;
        default:
            if (const char* request = ownerRequest(func)) {
                if (ItemIconCtl* icon = dynamic_cast<ItemIconCtl*>(anchorNode)) icon->CallBackDescLayer(request);
            }
            break;
    }
    if (closeAfter) close();
    release();
}

// Answer to the discard question. Any result without the first button's bit leaves goods and popup
// as they are. The packet is built anew from bindGoods, because the one in btnCallback was local
// to that call.
void ItemDescCtl::onDelItemConfirmCallback(unsigned int result) {
    using namespace itemdescctl_detail;
    if (!(result & MessageLayer::kResultFirst)) return;
    AppDelegate* app = sharedAppDelegate();
    if (app && app->getLeadHero()) {
        stl::shared_ptr<QMEquipableUnit> hold;
        QMEquipableUnit* unit = heroUnit(app->getLeadHero(), hold);
        NetPacket_WalletUseGoods packet(kPacketUseGoods);
        packet.unitIndex = static_cast<unsigned char>(unit->unitIndex);
        packet.walletNumber = static_cast<unsigned char>(bindGoods ? bindGoods->walletKind : 1);
        packet.operation = kOperationAbandon;
        packet.slot = bindGoods ? static_cast<unsigned int>(bindGoods->slotIndex) : 0u;
        app->netSend(packet);
    }
    close();
}

// ---- InlayedGemInfoCtl ----

void InlayedGemInfoCtl::setData(const ItemAttribute* gem) {
    if (ItemIconCtl* icon = dynamic_cast<ItemIconCtl*>(NodeUtil::getDeepChildByTag(this, kIconTag)))
        icon->setItemAtt(gem, 0);
    CTTFLabel* text = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTextTag));
    if (!text) return;
    if (!gem) {
        text->setString(__language_translate_utf8("未镶嵌"));
        return;
    }
    const int index = gem->getValidValueIndex();
    if (index == 0) {
        text->setString(__language_translate_utf8("无属性"));
        return;
    }
    const TPoint<long> pair = gem->getValueByIndex(static_cast<unsigned long>(index));
    const kdx_singlebyte::XString title = BattleDataTitle(static_cast<BattleDataClassify>(index), true, false);
    kdx_singlebyte::XString line;
    if (pair.y != 0)
        line.Format(__language_translate_format_utf8("%s %d%%"), title.c_str(), static_cast<int>(pair.y / 10));
    else
        line.Format(__language_translate_format_utf8("%s %ld"), title.c_str(), pair.x);
    text->setString(line.c_str());
}

// ---- ObtainWayInfoCtl ----

ObtainWayInfoCtl::ObtainWayInfoCtl() : obtainWay(nullptr), famous(nullptr) {}

// Shows an obtain way and remembers it for the button. False for no way, or for a stage way whose
// level is not given or not found; picture and text are already set in the latter cases. The
// pointer refers to the loaded table and is not owned.
bool ObtainWayInfoCtl::setData(const ObtainWayAttribute* way) {
    if (!way) return false;
    obtainWay = way;
    if (!way->IconPath.IsEmpty())
        if (cocos2d::CCNode* picture = NodeUtil::getDeepChildByTag(this, kIconTag))
            NodeUtil::createBgImage(picture, way->IconPath.c_str(), cocos2d::CCRect(0, 0, 0, 0), -2, -3, false, false);
    if (CTTFLabel* text = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTextTag)))
        text->setString(way->ObtainWayDes.c_str());
    if (way->Classify != ItemObtain_StageDLevel) return true;
    if (way->DLvels.empty()) return false;
    const BattleStageDLevelAttribute* level =
        AttributeContent::__LoadAttributeList__<BattleStageDLevelAttribute>("db/BattleStageDLevelAttribute.xml")
            .FindAttribute(way->DLvels[0]);
    if (!level) return false;
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (hero && hero->battleSchedule) {
        // Any schedule value other than 0 counts as done: the button is disabled and the mark
        // shown. Only the first level of the way is looked at, the same one btnCallback walks to.
        const bool done = hero->battleSchedule->GetSchedule(level->ID) != 0;
        if (CMenuTTFLabel* go = dynamic_cast<CMenuTTFLabel*>(NodeUtil::getDeepChildByTag(this, kButtonTag)))
            go->setEnabled(!done);
        if (cocos2d::CCNode* mark = NodeUtil::getDeepChildByTag(this, kDoneMarkTag)) mark->setVisible(done);
    }
    return true;
}

// The same row for a person to talk to; there is no done state to work out here.
bool ObtainWayInfoCtl::setData(const FamousAttribute* person) {
    if (!person) return false;
    famous = person;
    if (!person->ICONWAYS.IsEmpty())
        if (cocos2d::CCNode* picture = NodeUtil::getDeepChildByTag(this, kIconTag))
            NodeUtil::createBgImage(picture, person->ICONWAYS.c_str(), cocos2d::CCRect(0, 0, 0, 0), -2, -3, false,
                                    false);
    if (CTTFLabel* text = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTextTag))) {
        kdx_singlebyte::XString line;
        line.Format(__language_translate_format_utf8("与 %s 交流"), person->Name.c_str());
        text->setString(line.c_str());
    }
    return true;
}

cocos2d::SEL_MenuHandler ObtainWayInfoCtl::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnCallback") == 0) return menu_selector(ObtainWayInfoCtl::btnCallback);
    return nullptr;
}

void ObtainWayInfoCtl::btnCallback(cocos2d::CCObject*) {
    // The popup (the row's grandparent) goes through its one close routine,
    // which also unhooks it.
    cocos2d::CCNode* grid = getParent();
    ItemDescCtl* desc = grid ? dynamic_cast<ItemDescCtl*>(grid->getParent()) : nullptr;
    // close() leaves the anchor in place, which the stage case below still needs for its class.
    if (desc) desc->close();
    AppDelegate* app = sharedAppDelegate();
    AppSceneHooks* hooks = AppDelegate::getSceneHooks();
    // The main scene's material popup goes with it.
    if (app) {
        if (CMainGameFuncLayer* overlay = hooks->getMainFuncLayer(app->getMainScene()))
            hooks->setMaterialVisible(overlay, false);
    }
    CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr;
    if (layer) {
        if (obtainWay) {
            switch (obtainWay->Classify) {
                case ItemObtain_LevelReward:
                    hooks->openGameActivity(layer);
                    hooks->setGameActivitySign(layer, __language_translate_utf8("升级奖励"));
                    break;
                case ItemObtain_StageDLevel: {
                    const BattleStageDLevelAttribute* level =
                        obtainWay->DLvels.empty()
                            ? nullptr
                            : AttributeContent::__LoadAttributeList__<BattleStageDLevelAttribute>(
                                  "db/BattleStageDLevelAttribute.xml")
                                  .FindAttribute(obtainWay->DLvels[0]);
                    ItemIconCtl* icon = desc ? dynamic_cast<ItemIconCtl*>(desc->getAnchorNode()) : nullptr;
                    // The class goes into the command that brings the dialog back: 14 without a
                    // popup or anchor, the icon's own class if the anchor is an item icon, 0 for
                    // any other node. Class 14 gives "Info 14 0".
                    const unsigned int classify =
                        !desc || !desc->getAnchorNode() ? 14u : (icon ? icon->getIconClassify() : 0u);
                    // The hero walks to the stage; once under way the dialogs close and the
                    // dialog comes back when the battle is left.
                    NavigateRefPopulace ref;
                    if (level) ref.target = level->RefPopulace;
                    ref.kind = itemdescctl_detail::kObtainWayNavigateKind;
                    ref.SetValueNumber(level ? level->ID : 0);
                    // Only if the walk has really begun are the dialogs closed and the command
                    // stored; otherwise the player keeps the open screens.
                    if (hooks->navigateToNpc(app->getMainScene(), ref)) {
                        hooks->closeAllUI(layer);
                        kdx_singlebyte::XString reopen;
                        reopen.Format("Info %d %d", static_cast<int>(classify), 0);
                        hooks->setReopenCommand(app->getMainScene(), reopen);
                    }
                    break;
                }
                case ItemObtain_TimedActivity:
                    hooks->openGameActivity(layer);
                    hooks->setGameActivitySign(layer, __language_translate_utf8("截教来袭"));
                    break;
                case ItemObtain_DailyActivity:
                    hooks->openEveryDayGameActivity(layer);
                    hooks->setEveryDayActivitySign(layer, __language_translate_utf8("抓捕逃犯"));
                    break;
                case ItemObtain_Store:
                    hooks->btnOpenStoreCallback(layer);
                    break;
                default:
                    break;
            }
        } else if (famous) {
            hooks->openFamousInfoDialog(layer, famous->ID);
        }
    }
    // The row forgets its target after a click; until setData fills it again, another click leads
    // nowhere.
    obtainWay = nullptr;
    famous = nullptr;
}

}  // namespace Tessarine
