/*
 * Turns an item record or owned goods into what the icon shows, and a click on it into a
 * description popup. The setters store the record and the goods first, then updateItemData
 * rewrites the texts and the quality frame from that state, while updateIconShow starts the
 * picture load that asynchUpdateIconShow finishes. A click runs through rnOnNativeTouchEvent to
 * openItemDesc, which asks getDescFuncs whether the popup may open and with which functions, and
 * then raises clickEvent. Parts are looked up by layout tag, and a part the layout lacks is mostly
 * skipped without an error.
 */
#include "ui/controls/ItemIconCtl.h"

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonScene.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "unit/ItemEffectors.h"
#include "unit/QMGoods.h"

namespace Tessarine {

namespace itemiconctl_detail {

const unsigned int kFirstClassify = 1;
const unsigned int kLastClassify = 15;
const int kPictureZOrder = 2;
// Above kPictureZOrder, so the lock mark is drawn over the item picture.
const int kLockZOrder = 10;
const unsigned int kQualityBgFormat = 12;
const unsigned int kQualityFrameFormat = 15;
const char* const kLockTemplate = "icon_locked";
const cocos2d::CCRect kNoMargins(0, 0, 0, 0);

// Both ends are included, so the test depends on the order of the EquipSlot values. getDescFuncs
// writes out the same range for icon class 7, and the two must change together.
bool isMagicEquipSlot(unsigned int slot) {
    return slot >= EquipSlot_FirstPresetForge && slot <= EquipSlot_LastWearable;
}

// Fills the quality number into one of the layout's path formats, so the picture for a quality is
// chosen by configuration. Callers first check that the format is not empty.
kdx_singlebyte::XString qualityPath(unsigned int index, unsigned int quality) {
    return UIXMLMgr::sharedUIXMLMgr()->formatPathFormat(index, static_cast<int>(quality));
}

void setBgPicture(cocos2d::CCNode* node, const kdx_singlebyte::XString& path) {
    NodeUtil::createBgImage(node, path.c_str(), kNoMargins, -2, -3, false, false);
}

// Scaled into the icon less its inset on each side, centred.
void fitIntoIcon(cocos2d::CCNode* picture, const cocos2d::CCSize& iconSize, const cocos2d::CCPoint& inset) {
    const cocos2d::CCSize size = picture->getContentSize();
    // The axes are scaled separately, so the picture fills the area even when its proportions
    // differ. With an icon 80 wide, an inset of 5 and a picture 140 wide, the scale is (80 - 10) /
    // 140 = 0.5. A zero inset leaves that axis at its own scale, and the size test avoids a
    // division by zero.
    if (inset.x != 0 && size.width != 0) picture->setScaleX((iconSize.width - 2 * inset.x) / size.width);
    if (inset.y != 0 && size.height != 0) picture->setScaleY((iconSize.height - 2 * inset.y) / size.height);
    picture->setPosition(cocos2d::CCPoint(iconSize.width / 2, iconSize.height / 2));
}

}  // namespace itemiconctl_detail

// Indexed by ItemDescFuncClassify, so the order must follow the enum: entry 13 is the caption of
// ItemDescFunc_Hatch. A new function needs its caption at the same position, since a missing
// trailing entry would compile as a null pointer.
const char* const c_vFuncNames[ItemDescFunc_Count] = {
    "无",   "使用", "贩卖", "装备", "卸下", "丢弃",     "镶嵌",     "合成",
    "拆卸", "装备", "卸下", "升阶", "升星", "孵化",     "吞噬",     "取消",
    "领取", "使用", "合成", "全部合成", "合成碎片", "使用", "前往",
};

const char* const ItemIconCtl::kDescLayoutPath = "ui/config/ui_config_itemdesc.xml";

// The class starts at 0, outside the valid 1 to 15, and the inset at zero, until
// initWithIconClassify sets both. An icon that skips that call shows its picture unscaled, and
// getDescFuncs gives it an empty function list.
ItemIconCtl::ItemIconCtl()
    : clickThrough(false),
      itemAttribute(nullptr),
      iconClassify(0),
      bgState(1),
      iconInset(0, 0),
      countLabel(nullptr),
      forgeLabel(nullptr),
      descLayerParent(nullptr),
      enabled(true) {
    setTouchFlags(kDefaultTouchFlags);
}

ItemIconCtl::~ItemIconCtl() {
    bindGoods.reset();
    clickEvent.clear();
}

// The returned icon is autoreleased, so the caller must add it to a parent or retain it to keep it
// past the current pool.
ItemIconCtl* ItemIconCtl::create() {
    ItemIconCtl* icon = new ItemIconCtl();
    if (icon->init()) {
        icon->autorelease();
        return icon;
    }
    cocos2d::CCReleaseFailedInit(icon);
    return nullptr;
}

bool ItemIconCtl::init() {
    return true;
}

bool ItemIconCtl::initWithIconClassify(ItemIconClassify classify) {
    using namespace itemiconctl_detail;
    // The type is unsigned, so a negative value from a layout arrives as a large number and fails
    // the upper test. On failure the class and inset keep their earlier values.
    if (classify < kFirstClassify || classify > kLastClassify) {
        cocos2d::CCLog("ItemIconCtl::initWithBgFile faild: error iconClassify=[%d] with tag=[%d]",
                       static_cast<int>(classify), getUITag());
        return false;
    }
    iconClassify = classify;
    iconInset = cocos2d::CCPoint(5, 5);
    return true;
}

// The record is stored before the two update calls because both read it from the member. The count
// goes in before updateItemData, which replaces it with the stack size when goods are bound;
// without goods the count given here stays.
bool ItemIconCtl::setItemAtt(const ItemAttribute* item, unsigned int count) {
    if (item) {
        itemAttribute = item;
    } else {
        itemAttribute = nullptr;
        setItemCount(0);
        setItemForgeLev(kdx_singlebyte::XString());
    }
    setItemCount(count);
    updateItemData();
    updateIconShow();
    return true;
}

bool ItemIconCtl::setItem(stl::shared_ptr<QMGoods> goods) {
    // Clears the binding before the record, so that the updateItemData pass inside setItemAtt no
    // longer finds goods to show.
    if (!goods) {
        bindGoods.reset();
        setItemAtt(nullptr, 0);
        return true;
    }
    // Binding the same goods again refreshes the texts without reloading the picture.
    if (goods != bindGoods) setItemAtt(goods->item, 0);
    // The setItemAtt call above ran its updates with the previous goods still bound. The texts are
    // therefore written once more after the new goods are in place; without this second pass the
    // forge level and stack would be those of the old goods.
    bindGoods = goods;
    updateItemData();
    return true;
}

// Splits the display over two icons: pictureIcon gets the record and loads the picture, while this
// icon keeps the goods, the texts and the click. Without a pictureIcon it behaves as setItem.
bool ItemIconCtl::setItem1(stl::shared_ptr<QMGoods> goods, ItemIconCtl* pictureIcon) {
    if (!pictureIcon) return setItem(goods);
    if (!goods) {
        bindGoods.reset();
        setItemAtt(nullptr, 0);
        return true;
    }
    if (goods != bindGoods) {
        pictureIcon->setItemAtt(goods->item, 0);
        // Set directly rather than through setItemAtt, which would also load the picture into this
        // icon.
        itemAttribute = goods->item;
    }
    bindGoods = goods;
    updateItemData();
    return true;
}

bool ItemIconCtl::setItemAttGuid(const _GUID& guid) {
    const _GUID none = {};
    const _GUID wanted = guid == none ? getValueItemGuid(static_cast<ValueIconShow>(0)) : guid;
    const ItemAttribute* item =
        AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml").FindAttributeByGuid(wanted);
    return setItemAtt(item, 0);
}

bool ItemIconCtl::setValueItem(ValueIconShow show, unsigned int count) {
    const ItemAttribute* item = AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml")
                                    .FindAttributeByGuid(getValueItemGuid(show));
    return setItemAtt(item, count);
}

// Looks the GUID up in the application's configuration: a show value of 3 reads "ValueItem/Value3"
// and, if that is empty, "ValueItem/ValueDefault". The null GUID comes back when there is no
// application object or when both entries are empty.
_GUID ItemIconCtl::getValueItemGuid(ValueIconShow show) {
    const _GUID none = {};
    AppDelegate* app = sharedAppDelegate();
    if (!app) return none;
    kdx_singlebyte::XString key;
    key.Format("ValueItem/Value%d", static_cast<int>(show));
    kdx_singlebyte::XString text = app->getConfig().FindAttribValueEx(key.c_str());
    if (text.IsEmpty()) text = app->getConfig().FindAttribValueEx("ValueItem/ValueDefault");
    if (text.IsEmpty()) return none;
    return _String2Guid(text.c_str());
}

bool ItemIconCtl::setItemIcon(const kdx_singlebyte::XString& path) {
    // Without a record openItemDesc returns at once, so an icon set from a plain path opens no
    // popup. It also makes a failed load log the general message rather than an item's path.
    itemAttribute = nullptr;
    setItemCount(0);
    setItemForgeLev(kdx_singlebyte::XString());
    // An empty path falls back to image path 0 of the layout manager, the same default
    // updateIconShow uses for a record without a picture.
    const kdx_singlebyte::XString file = path.IsEmpty() ? UIXMLMgr::sharedUIXMLMgr()->get_ImgPath(0) : path;
    cocos2d::CCTextureCache::sharedTextureCache()->addImageAsync(
        file.c_str(), this, callfuncO_selector(ItemIconCtl::asynchUpdateIconShow));
    return true;
}

void ItemIconCtl::setItemCount(unsigned int count) {
    // The label is searched for once and then kept as a plain pointer without a retain, so it must
    // stay in the icon's tree as long as the icon is used. While it is not found, the search is
    // repeated on each call.
    if (!countLabel) countLabel = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kCountTag));
    if (!countLabel) return;
    if (count == 0) {
        countLabel->setVisible(false);
        return;
    }
    kdx_singlebyte::XString text;
    text.Format("%d", static_cast<int>(count));
    countLabel->setString(text.c_str());
    countLabel->setVisible(true);
}

void ItemIconCtl::setItemForgeLev(const kdx_singlebyte::XString& text) {
    if (!forgeLabel) forgeLabel = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kForgeTextTag));
    if (!forgeLabel) return;
    // An empty text hides the label instead of blanking it, which is how updateItemData removes
    // the forge text from items that have none.
    if (text.IsEmpty()) {
        forgeLabel->setVisible(false);
        return;
    }
    forgeLabel->setString(text.c_str());
    forgeLabel->setVisible(true);
}

// Rewrites everything that depends on the record and the goods except the picture and the quality
// background. It starts no loading of the item picture, so it suits a refresh after the same goods
// have changed.
void ItemIconCtl::updateItemData() {
    using namespace itemiconctl_detail;
    if (CTTFLabel* number = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kForgeNumberTag))) {
        // The bare number needs goods, and is shown for level 0 too; a record alone hides it, even
        // though the record has a ForgeLev of its own.
        if (bindGoods) {
            kdx_singlebyte::XString text;
            text.Format("%d", static_cast<int>(bindGoods->get_ForgeLev()));
            number->setString(text.c_str());
            number->setVisible(true);
        } else {
            number->setVisible(false);
        }
    }

    if (cocos2d::CCNode* frame = NodeUtil::getDeepChildByTag(this, kQualityFrameTag)) {
        // With a record but an empty path format the frame is left as the layout made it.
        if (!itemAttribute) {
            frame->setVisible(false);
        } else if (!UIXMLMgr::sharedUIXMLMgr()->get_PathFormat(kQualityFrameFormat).IsEmpty()) {
            const kdx_singlebyte::XString path = qualityPath(kQualityFrameFormat, itemAttribute->Quality);
            setBgPicture(frame, path);
            frame->setVisible(!path.IsEmpty());
        }
    }

    kdx_singlebyte::XString forge;
    if (itemAttribute) {
        // Records of this class show their Level, and the test comes first, so such an item does
        // not get the grade and star text even if its slot is in the range.
        if (itemAttribute->Classify == 4) {
            forge.Format(__language_translate_format_utf8("%u级"), static_cast<unsigned int>(itemAttribute->Level));
        } else if (isMagicEquipSlot(itemAttribute->Slot)) {
            // One level number holds both grade and stars, six levels to a grade: 13 gives 13 / 6
            // + 1 = 3 and 13 % 6 = 1, so grade 3 with 1 star. Owned goods at level 0 read grade 1
            // with 0 stars, while a bare record at level 0 shows no text.
            const unsigned int level = bindGoods ? bindGoods->get_ForgeLev() : itemAttribute->ForgeLev;
            if (bindGoods || level != 0)
                forge.Format(__language_translate_format_utf8("%u阶%u星"), level / 6 + 1, level % 6);
        }
    }
    // Called for every item, so the text of an earlier item is hidden when the new one produces
    // none.
    setItemForgeLev(forge);

    if (bindGoods) {
        // A stack of 1 or less becomes 0, which hides the count. The comparison is made on the
        // signed value, so a negative stack cannot turn into a huge unsigned count.
        const int stack = bindGoods->get_Stack();
        setItemCount(stack >= 2 ? static_cast<unsigned int>(stack) : 0);
    }
}

void ItemIconCtl::updateIconShow() {
    using namespace itemiconctl_detail;
    // Clearing removes the picture sprite, so the next load builds and fits a new one, but only
    // hides the background, which belongs to the layout.
    if (!itemAttribute) {
        if (cocos2d::CCNode* picture = getChildByTag(kPictureTag)) removeChild(picture, true);
        if (cocos2d::CCNode* bg = NodeUtil::getDeepChildByTag(this, kQualityBgTag)) bg->setVisible(false);
        return;
    }
    const kdx_singlebyte::XString path =
        itemAttribute->IconPath.IsEmpty() ? UIXMLMgr::sharedUIXMLMgr()->get_ImgPath(0) : itemAttribute->IconPath;
    // The load finishes through asynchUpdateIconShow, so the code after this call must not count
    // on the new picture being there.
    cocos2d::CCTextureCache::sharedTextureCache()->addImageAsync(
        path.c_str(), this, callfuncO_selector(ItemIconCtl::asynchUpdateIconShow));
    if (cocos2d::CCNode* bg = NodeUtil::getDeepChildByTag(this, kQualityBgTag)) {
        // A quality below 1 gets an empty background path. From 1 up the path comes from the
        // format, and the background is made visible again because clearing the icon may have
        // hidden it.
        if (itemAttribute->Quality < 1) {
            setBgPicture(bg, kdx_singlebyte::XString());
        } else if (!UIXMLMgr::sharedUIXMLMgr()->get_PathFormat(kQualityBgFormat).IsEmpty()) {
            bg->setVisible(true);
            setBgPicture(bg, qualityPath(kQualityBgFormat, itemAttribute->Quality));
        }
    }
    if (cocos2d::CCNode* hidden = NodeUtil::getDeepChildByTag(this, kHiddenTag)) hidden->setVisible(false);
}

// Receives the loaded texture for updateIconShow and setItemIcon alike. Anything that is not a
// texture, null included, is logged as exactly as the record allows, by path or else by GUID, and
// the icon keeps the picture it had.
void ItemIconCtl::asynchUpdateIconShow(cocos2d::CCObject* object) {
    using namespace itemiconctl_detail;
    cocos2d::CCTexture2D* texture = dynamic_cast<cocos2d::CCTexture2D*>(object);
    if (!texture) {
        if (itemAttribute && !itemAttribute->IconPath.IsEmpty())
            cocos2d::CCLog("ItemIconCtl::updateIconShow failed: cannot find icon path [%s]",
                           itemAttribute->IconPath.c_str());
        else if (itemAttribute)
            cocos2d::CCLog("ItemIconCtl::updateIconShow failed: cannot find icon path of item which guid=[%s]",
                           _Guid2StringA(itemAttribute->Guid).c_str());
        else
            cocos2d::CCLog("ItemIconCtl::updateIconShow failed: cannot find icon path");
        return;
    }
    // An existing sprite only changes its texture, which avoids a second child under the same tag.
    if (cocos2d::CCSprite* picture = dynamic_cast<cocos2d::CCSprite*>(getChildByTag(kPictureTag))) {
        picture->setTexture(texture);
        return;
    }
    cocos2d::CCSprite* picture = cocos2d::CCSprite::createWithTexture(texture);
    if (!picture) {
        if (itemAttribute)
            cocos2d::CCLog("ItemIconCtl::updateIconShow failed: cannot create pIconImg with texture file[%s]",
                           itemAttribute->IconPath.c_str());
        else
            cocos2d::CCLog("ItemIconCtl::updateIconShow failed: cannot create pIconImg");
        return;
    }
    addChild(picture, kPictureZOrder, kPictureTag);
    // Uses the icon's content size and inset as they are now, so both must be set before the first
    // picture arrives.
    fitIntoIcon(picture, getContentSize(), iconInset);
}

void ItemIconCtl::setLocked(bool locked) {
    using namespace itemiconctl_detail;
    // The mark is built on the first lock only. Unlocking hides it for reuse, and unlocking an
    // icon that was never locked creates nothing.
    cocos2d::CCNode* mark = NodeUtil::getDeepChildByTag(this, kLockTag);
    if (!locked) {
        if (mark) mark->setVisible(false);
        return;
    }
    if (!mark) {
        CommonSprite* sprite = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<CommonSprite>(kLockTemplate,
                                                                                                     nullptr);
        if (!sprite) {
            cocos2d::CCLog("ItemIconCtl::setLocked : cannot create pLockedImg");
            return;
        }
        addChild(sprite, kLockZOrder, kLockTag);
        // The mark is fitted just once, when created, so the icon needs its final content size
        // before the first lock.
        fitIntoIcon(sprite, getContentSize(), iconInset);
        mark = sprite;
    }
    mark->setVisible(true);
}

// A null icon is allowed and leads to the running scene, like an icon without a popup parent.
ItemDescCtl* ItemIconCtl::getDescLayer(ItemIconCtl* icon) {
    return getDescLayerUnder(icon ? icon->descLayerParent : nullptr);
}

ItemDescCtl* ItemIconCtl::getDescLayerUnder(cocos2d::CCNode* host) {
    cocos2d::CCNode* parent = host;
    if (!parent) {
        // The cast gives null when no scene runs or when the scene is not a CommonScene, and then
        // there is no place for a popup.
        CommonScene* scene = dynamic_cast<CommonScene*>(cocos2d::CCDirector::sharedDirector()->getRunningScene());
        if (scene) parent = scene->getLayer(GLSLC_FuncLayer);
    }
    if (!parent) return nullptr;
    return ItemDescCtl::obtainUnder(parent, "ItemIconCtl");
}

// Returns two separate answers. False means no popup at all, as for a missing record or a class
// that needs owned goods; true with an empty list means a popup that only describes the item.
// Functions are added in the order the caller receives them. For class 1 in bag mode 0, a piece of
// equipment that may be discarded and has a null nNpcGuid yields Equip, then Discard.
bool ItemIconCtl::getDescFuncs(ItemIconClassify classify, int bagMode, const ItemAttribute* item, bool hasGoods,
                               std::vector<ItemDescFuncClassify>& funcs) {
    funcs.clear();
    if (!item) return false;
    const _GUID none = {};
    switch (classify) {
        case 1:
            if (!hasGoods) return false;
            // Mode 1 offers at most the sale, mode 0 the normal functions, and another mode leaves
            // the list empty while the popup still opens.
            if (bagMode == 1) {
                if (!item->DisableSale) funcs.push_back(ItemDescFunc_Sell);
            } else if (bagMode == 0) {
                // Equipment is tested before usability, so an item that passes both tests gets
                // Equip and not Use.
                if (ItemAttribute::isEquipment(item)) {
                    funcs.push_back(ItemDescFunc_Equip);
                } else if (ItemAttribute::isUsableItem(item)) {
                    switch (item->Classify) {
                        case ItemClassify_PetEgg: {
                            const Item_Pet_Effector* pet =
                                dynamic_cast<const Item_Pet_Effector*>(item->m_pEffector.get());
                            // The effector tells food from hatching eggs. Without one of the right
                            // type the popup stays closed, and Discard is not offered either.
                            if (!pet) return false;
                            if (pet->Classify == PetEggClassify_UpgradeFood)
                                funcs.push_back(ItemDescFunc_Use);
                            else if (pet->Classify == PetEggClassify_Hatch)
                                funcs.push_back(ItemDescFunc_Hatch);
                            break;
                        }
                        case ItemClassify_PetDan:
                            break;
                        case ItemClassify_Fragment:
                            funcs.push_back(ItemDescFunc_ComposeFragment);
                            break;
                        case ItemClassify_PlainUse:
                            funcs.push_back(ItemDescFunc_UseAndClose);
                            break;
                        default:
                            funcs.push_back(ItemDescFunc_Use);
                            break;
                    }
                } else if (item->Classify == ItemClassify_Skill) {
                    funcs.push_back(ItemDescFunc_LearnSkill);
                }
                // These two are added after the item's own function and do not depend on it, so an
                // item that is neither wearable nor usable can still be discarded.
                if (!item->DisableAbandon) funcs.push_back(ItemDescFunc_Discard);
                if (!(item->nNpcGuid == none)) funcs.push_back(ItemDescFunc_GoToNpc);
            }
            return true;
        case 2:
            if (!hasGoods) return false;
            if (bagMode == 0) funcs.push_back(ItemDescFunc_TakeOff);
            return true;
        case 5:
            if (!hasGoods) return false;
            // The gem test is made twice so that composing all gems comes after Use and Discard in
            // the list.
            if (item->Gem != GemClassify_None) {
                funcs.push_back(ItemDescFunc_Inlay);
                funcs.push_back(ItemDescFunc_Compose);
            }
            if (ItemAttribute::isUsableItem(item)) funcs.push_back(ItemDescFunc_Use);
            if (!item->DisableAbandon) funcs.push_back(ItemDescFunc_Discard);
            if (item->Gem != GemClassify_None) funcs.push_back(ItemDescFunc_GemAllCompose);
            return true;
        case 6:
            funcs.push_back(ItemDescFunc_DismountGem);
            funcs.push_back(ItemDescFunc_GemComposeInlay);
            return true;
        case 7:
            if (!hasGoods) return false;
            if (item->Slot >= EquipSlot_FirstPresetForge && item->Slot <= EquipSlot_LastWearable)
                funcs.push_back(ItemDescFunc_EquipMagicEquip);
            if (ItemAttribute::isUsableItem(item)) funcs.push_back(ItemDescFunc_Use);
            if (!item->DisableAbandon) funcs.push_back(ItemDescFunc_Discard);
            return true;
        case 8:
            if (!hasGoods) return false;
            funcs.push_back(ItemDescFunc_MagicEquipStarUp);
            funcs.push_back(ItemDescFunc_MagicEquipUp);
            funcs.push_back(ItemDescFunc_UnequipMagicEquip);
            return true;
        case 12:
            funcs.push_back(ItemDescFunc_ShootSunReceive);
            return true;
        // The other classes, 0 included, open the popup without functions, even when no goods are
        // bound.
        default:
            return true;
    }
}

void ItemIconCtl::openItemDesc() {
    if (!itemAttribute) return;
    AppDelegate* app = sharedAppDelegate();
    // Without an application object the bag counts as mode 0, the one with the normal functions.
    const int bagMode = app ? app->getBagMode() : 0;
    std::vector<ItemDescFuncClassify> funcs;
    // Asked before the popup is looked up, because getDescLayer may build it and that would be
    // wasted on an item that must not open one.
    if (!getDescFuncs(iconClassify, bagMode, itemAttribute, static_cast<bool>(bindGoods), funcs)) return;
    ItemDescCtl* desc = getDescLayer(this);
    if (!desc) return;
    desc->setItem(itemAttribute, bindGoods, this, funcs);
}

// The search starts at the parent, not at the icon itself, and goes on past ancestors that know no
// handler of this name. If none answers, nothing happens.
void ItemIconCtl::CallBackDescLayer(const kdx_singlebyte::XString& name) {
    for (cocos2d::CCNode* ancestor = getParent(); ancestor; ancestor = ancestor->getParent()) {
        CallbackNodeProtocol* callbacks = dynamic_cast<CallbackNodeProtocol*>(ancestor);
        if (!callbacks) continue;
        cocos2d::SEL_MenuHandler handler = callbacks->getMenuSelectorFunc(name.c_str());
        if (!handler) continue;
        (ancestor->*handler)(this);
        return;
    }
}

void ItemIconCtl::onExit() {
    cocos2d::CCNode::onExit();
}

unsigned int ItemIconCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event, cocos2d::CCTouch*) {
    // A disabled icon takes no event at all, so it opens no popup and raises no clickEvent.
    if (!enabled) return 0;
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventClick)) {
        CLeadInfoLayer::Close(nullptr);
        // Held: a click handler may drop the icon from its list.
        retain();
        openItemDesc();
        clickEvent(getTag(), 1u);
        // The flag and the mask are copied before the release, since that may destroy the icon if
        // a handler has dropped it. After the release no member may be read.
        const bool through = clickThrough;
        const unsigned int taken = event & getTouchFlags();
        release();
        return through ? 0 : taken;
    }
    // Events other than a click are taken according to the touch flags alone; clickThrough has no
    // effect on them.
    return event & getTouchFlags();
}

// ---- ItemIconCtlWithCount ----

ItemIconCtlWithCount* ItemIconCtlWithCount::create() {
    ItemIconCtlWithCount* node = new ItemIconCtlWithCount();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    cocos2d::CCReleaseFailedInit(node);
    return nullptr;
}

ItemIconCtl* ItemIconCtlWithCount::GetItemIconCtl() {
    return dynamic_cast<ItemIconCtl*>(NodeUtil::getDeepChildByTag(this, kIconTag));
}

// Writes "x" and the converted amount. Unlike ItemIconCtl::setItemCount it leaves the line's
// visibility alone, so a count of 0 does not hide it.
void ItemIconCtlWithCount::SetCount(int count) {
    CTTFLabel* line = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kCountTag));
    if (!line) return;
    kdx_singlebyte::XString text("x");
    text += MoneyConvert(count);
    line->setString(text.c_str());
}

}  // namespace Tessarine
