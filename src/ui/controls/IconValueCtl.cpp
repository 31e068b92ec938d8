/*
 * An icon shows either a kind of value or an item next to a number, and opens a popup that
 * explains it. The layout hook finds the label first; the two initData overloads then choose which
 * picture is visible, and the setters change the text and colour. A press opens a text popup for
 * the value kind, which the icon builds on demand, retains and reuses; a click opens the item
 * description when both an item and a parent for it were given. The popup keeps a plain pointer
 * back to the icon, which the icon clears when it lets the popup go.
 */
#include "ui/controls/IconValueCtl.h"

#include <vector>

#include "app/AppDelegate.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/rnNativeTouchDispatcher.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "unit/QMGoods.h"

namespace Tessarine {

namespace iconvaluectl_detail {

const cocos2d::ccColor3B kBlinkGreen = {10, 255, 10};
const cocos2d::ccColor3B kBlinkRed = {255, 10, 10};
const unsigned int kLastValueIconShow = 22;

const cocos2d::CCRect kNoMargins(0, 0, 0, 0);

// Shared by the label setters, which log and return when onAfterChildPrepared found no label.
void logNoLabel() {
    cocos2d::CCLog("IconValueCtl::setString failed: should call initData() first");
}

// The picture of a part: its background image child.
void setPartImageOpacity(cocos2d::CCNode* part, GLubyte opacity) {
    // A hidden part is passed over, so its image keeps the opacity it had.
    if (!part || !part->isVisible()) return;
    cocos2d::CCRGBAProtocol* image =
        dynamic_cast<cocos2d::CCRGBAProtocol*>(NodeUtil::getBgImg(part, IconValueCtl::kImageTag));
    if (image) image->setOpacity(opacity);
}

cocos2d::CCTintTo* tint(const cocos2d::ccColor3B& color) {
    // A new action for every step: each holds its own progress and start colour, so one object
    // cannot stand in several places of a sequence.
    return cocos2d::CCTintTo::create(IconValueCtl::kBlinkStepSeconds, color.r, color.g, color.b);
}

}  // namespace iconvaluectl_detail

const char* const c_vValueIconShow[24] = {
    "铜币",   "元宝",     "",       "",       "",           "",     "",       "",
    "",       "背包",     "体力",   "经验",   "宗门贡献度", "元气", "关系值", "竞技点",
    "培养丹", "偷菜次数", "宠物蛋", "铁和布", "宝石",       "战力", "潜能",   "",
};

const char* const IconValueCtl::kNoDescText = "no";
const char* const IconValueCtl::kDescLayoutPath = "ui/config/ui_config_iconvaluectrl.xml";

// ---- IconValueCtl ----

IconValueCtl::IconValueCtl()
    : stringColor(cocos2d::ccc3(255, 255, 255)),
      originalColor(cocos2d::ccc3(255, 255, 255)),
      value(0),
      valueLabel(nullptr),
      valueClassify(ValueIconShow_None),
      itemAttribute(nullptr),
      descLayerParent(nullptr),
      valueDescParent(nullptr),
      valueDesc(nullptr) {}

IconValueCtl::~IconValueCtl() {
    releaseValueDesc();
}

IconValueCtl* IconValueCtl::create() {
    IconValueCtl* icon = new IconValueCtl();
    if (icon->init()) {
        icon->autorelease();
        return icon;
    }
    cocos2d::CCReleaseFailedInit(icon);
    return nullptr;
}

// Gives up the icon's one reference and does not take the popup off its parent. Clearing the
// pointer makes a repeated call harmless, which matters because the destructor, the layout hook
// and obtainValueDesc all come here.
void IconValueCtl::releaseValueDesc() {
    if (!valueDesc) return;
    // The popup may outlive the icon under its own parent.
    if (valueDesc->anchorNode == this) valueDesc->anchorNode = nullptr;
    valueDesc->release();
    valueDesc = nullptr;
}

bool IconValueCtl::onAfterChildPrepared() {
    releaseValueDesc();
    valueDescParent = nullptr;
    // A plain pointer to a descendant, valid only while that child stays in the tree. An icon
    // without a label is still accepted and can show its picture.
    valueLabel = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kLabelTag));
    if (!valueLabel) {
        cocos2d::CCLog("IconValueCtl cannot find m_pLabel");
        return true;
    }
    stringColor = valueLabel->getColor();
    // The layout's colour is kept apart from the current one so that ReSetColor can return to it.
    originalColor = stringColor;
    return true;
}

bool IconValueCtl::initData(ValueIconShow show, int amount) {
    using namespace iconvaluectl_detail;
    value = amount;
    // Zero leaves the label's text and visibility alone, so a caller can pass 0 and write its own
    // text with setString, as ContributionCtl does for its cost.
    if (amount != 0 && valueLabel) {
        valueLabel->setString(MoneyConvert(amount).c_str());
        valueLabel->setVisible(true);
    }
    if (cocos2d::CCNode* picture = NodeUtil::getDeepChildByTag(this, kValuePictureTag)) {
        // Kinds up to 22 look up a picture; 23 and above hide the part.
        if (show > kLastValueIconShow) {
            picture->setVisible(false);
        } else {
            picture->setVisible(true);
            const kdx_singlebyte::XString path = UIXMLMgr::sharedUIXMLMgr()->get_IconPath(show);
            // An empty path takes the old picture away.
            NodeUtil::createBgImage(picture, path.c_str(), kNoMargins, -2, kImageTag, false, false);
            if (path.IsEmpty())
                cocos2d::CCLog("IconValueCtl::initData cannot find strIconPath, valueClassify=[%d]",
                               static_cast<int>(show));
        }
    }
    if (cocos2d::CCNode* itemPicture = NodeUtil::getDeepChildByTag(this, kItemPictureTag))
        itemPicture->setVisible(false);
    valueClassify = show;
    // Dropping the item and its parent ends the item mode: a later click no longer opens an item
    // description.
    itemAttribute = nullptr;
    descLayerParent = nullptr;
    return true;
}

bool IconValueCtl::initData(const ItemAttribute* item, int amount, cocos2d::CCNode* descParent) {
    using namespace iconvaluectl_detail;
    value = amount;
    if (amount != 0 && valueLabel) {
        valueLabel->setString(IntegerConvert(amount).c_str());
        valueLabel->setVisible(true);
    }
    if (item) {
        if (cocos2d::CCNode* itemPicture = NodeUtil::getDeepChildByTag(this, kItemPictureTag)) {
            itemPicture->setVisible(true);
            kdx_singlebyte::XString path = item->IconPath;
            // An item without an icon path gets image entry 0 instead of an empty picture.
            if (path.IsEmpty()) path = UIXMLMgr::sharedUIXMLMgr()->get_ImgPath(0);
            NodeUtil::createBgImage(itemPicture, path.c_str(), kNoMargins, -2, kImageTag, false, false);
        }
    }
    if (cocos2d::CCNode* picture = NodeUtil::getDeepChildByTag(this, kValuePictureTag))
        picture->setVisible(false);
    // Neither the item nor the parent is retained or copied; both must outlive their use by a
    // click. A null parent shows the item but leaves it without a description.
    itemAttribute = item;
    descLayerParent = descParent;
    return true;
}

void IconValueCtl::setValue(int amount) {
    value = amount;
    if (!valueLabel) {
        iconvaluectl_detail::logNoLabel();
        return;
    }
    // Unlike initData, this writes a zero as well, and it does not make a hidden label visible.
    valueLabel->setString(IntegerConvert(amount).c_str());
}

void IconValueCtl::setString(const kdx_singlebyte::XString& text) {
    if (!valueLabel) {
        iconvaluectl_detail::logNoLabel();
        return;
    }
    valueLabel->setString(text.c_str());
}

void IconValueCtl::setStringPic(const kdx_singlebyte::XString& text, bool show) {
    if (cocos2d::CCNode* picture = NodeUtil::getDeepChildByTag(this, kValuePictureTag))
        picture->setVisible(show);
    setString(text);
}

void IconValueCtl::setStringColor(const cocos2d::ccColor3B& color) {
    // Remembered as the colour that blink returns to.
    stringColor = color;
    if (!valueLabel) {
        iconvaluectl_detail::logNoLabel();
        return;
    }
    valueLabel->setColor(stringColor);
}

void IconValueCtl::ReSetColor() {
    stringColor = originalColor;
    if (!valueLabel) {
        iconvaluectl_detail::logNoLabel();
        return;
    }
    valueLabel->setColor(stringColor);
}

void IconValueCtl::setFontSize(int size) {
    if (!valueLabel) {
        iconvaluectl_detail::logNoLabel();
        return;
    }
    valueLabel->setFontSize(static_cast<float>(size));
}

void IconValueCtl::blink() {
    using namespace iconvaluectl_detail;
    if (!valueLabel) return;
    // Six steps of kBlinkStepSeconds: green, red and the text colour, twice over. The text colour
    // is read when the blink starts, so a colour set meanwhile is painted over by the running
    // steps, and the label ends on the earlier one. The closing nullptr ends the argument list and
    // must stay last.
    valueLabel->runAction(cocos2d::CCSequence::create(tint(kBlinkGreen), tint(kBlinkRed), tint(stringColor),
                                                      tint(kBlinkGreen), tint(kBlinkRed), tint(stringColor),
                                                      nullptr));
}

void IconValueCtl::openItemDesc() {
    if (!itemAttribute) return;
    ItemDescCtl* desc = getDescLayer(this);
    if (!desc) return;
    std::vector<ItemDescFuncClassify> funcs;
    // The empty pointer and the empty list mean that the item is described from its table record
    // alone, with no owned goods and no functions offered.
    desc->setItem(itemAttribute, stl::shared_ptr<QMGoods>(), this, funcs);
}

ItemDescCtl* IconValueCtl::getDescLayer(IconValueCtl* icon) {
    // Without a parent there is nowhere to put the description, and openItemDesc then quietly does
    // nothing.
    if (!icon || !icon->descLayerParent) return nullptr;
    return ItemDescCtl::obtainUnder(icon->descLayerParent, "IconValueCtl");
}

IconValueCtrlDesc* IconValueCtl::obtainValueDesc() {
    // A popup whose parent let it go is built again.
    if (valueDesc && valueDesc->getParent()) return valueDesc;
    // Reached with no popup or with one that has lost its parent; the old reference goes before
    // the pointer is overwritten, or it would leak.
    releaseValueDesc();
    cocos2d::CCNode* parent = valueDescParent;
    // Without a parent of its own the popup belongs on the main game layer;
    // without that there is no popup.
    if (!parent) {
        AppDelegate* app = sharedAppDelegate();
        if (CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr)
            parent = AppDelegate::getSceneHooks()->getMainGameLayerNode(layer);
    }
    if (!parent) return nullptr;
    IconValueCtrlDesc* desc =
        UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<IconValueCtrlDesc>(kDescLayoutPath, parent);
    if (!desc) return nullptr;
    // The icon's own reference keeps the pointer valid after the parent drops the popup. The
    // getParent test at the top of this method relies on it.
    desc->retain();
    valueDesc = desc;
    return valueDesc;
}

unsigned int IconValueCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event,
                                                cocos2d::CCTouch*) {
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventPress)) {
        const kdx_singlebyte::XString text = UIXMLMgr::sharedUIXMLMgr()->get_IconStr(valueClassify);
        // The text "no" marks a kind without an explanation. An empty text is not the same: it
        // opens the popup with its label hidden.
        if (text != kNoDescText) {
            IconValueCtrlDesc* desc = obtainValueDesc();
            if (!desc) return event;
            // Filled and placed before it is shown, so it does not appear with the text or
            // position of its last use.
            desc->SetStr(valueClassify, this);
            desc->setVisible(true);
        }
    } else if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventClick) && itemAttribute &&
               descLayerParent) {
        openItemDesc();
        // Zero answers none of the event bits; other events, and a press whose popup was handled,
        // get the masked answer below.
        return 0;
    }
    return event & getTouchFlags();
}

const cocos2d::ccColor3B& IconValueCtl::getColor() {
    return m_tColor;
}

void IconValueCtl::setColor(const cocos2d::ccColor3B& color) {
    m_tColor = color;
    // Tints the icon's own background image only; the number has its colour from setStringColor.
    cocos2d::CCRGBAProtocol* image =
        dynamic_cast<cocos2d::CCRGBAProtocol*>(NodeUtil::getBgImg(this, kImageTag));
    if (image) image->setColor(m_tColor);
}

GLubyte IconValueCtl::getOpacity() {
    return m_cOpacity;
}

void IconValueCtl::setOpacity(GLubyte opacity) {
    using namespace iconvaluectl_detail;
    m_cOpacity = opacity;
    cocos2d::CCRGBAProtocol* image =
        dynamic_cast<cocos2d::CCRGBAProtocol*>(NodeUtil::getBgImg(this, kImageTag));
    if (image) image->setOpacity(opacity);
    if (valueLabel) valueLabel->setOpacity(opacity);
    // The value and item pictures are separate parts with their own images, so the opacity has to
    // be carried to each of them.
    setPartImageOpacity(NodeUtil::getDeepChildByTag(this, kValuePictureTag), opacity);
    setPartImageOpacity(NodeUtil::getDeepChildByTag(this, kItemPictureTag), opacity);
}

// ---- IconValueCtrlDesc ----

IconValueCtrlDesc::IconValueCtrlDesc() : textLabel(nullptr), margin(kDefaultMargin), anchorNode(nullptr) {}

IconValueCtrlDesc::~IconValueCtrlDesc() {}

bool IconValueCtrlDesc::initAfterCreate() {
    margin = kDefaultMargin;
    textLabel = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTextTag));
    anchorNode = nullptr;
    // The text label is the one part the popup cannot do without, so its absence is reported as
    // failure.
    return textLabel != nullptr;
}

void IconValueCtrlDesc::SetStr(ValueIconShow show, cocos2d::CCNode* anchor) {
    text = UIXMLMgr::sharedUIXMLMgr()->get_IconStr(show);
    anchorNode = anchor;
    NodeUtil::hookPopupEvents(this, kHookMask);
    // The content comes first because it sets the popup's height, and the placement beside the
    // anchor should work with the final size.
    updateContent();
    updatePosition(anchor);
}

void IconValueCtrlDesc::updateContent() {
    if (!textLabel) return;
    if (text.IsEmpty()) {
        textLabel->setVisible(false);
        return;
    }
    textLabel->setVisible(true);
    textLabel->autoHeight = true;
    textLabel->setString(text.c_str());
    // Read after setString, since with autoHeight the label's height follows its text. A text 40
    // high with a margin of 10 makes the popup 60 high and puts the label at 60 - 10 - 40 = 10, so
    // its y equals the margin for any text height.
    const float h = textLabel->getContentSize().height;
    // Saved before the resize because the background update needs the former size; the width stays
    // as the layout gave it.
    const cocos2d::CCSize old = getContentSize();
    setContentSize(cocos2d::CCSize(old.width, 2 * margin + h));
    NodeUtil::updateBgImageSize(this, old, IconValueCtl::kImageTag);
    textLabel->setPosition(cocos2d::CCPoint(textLabel->getPositionX(), getContentSize().height - margin - h));
}

void IconValueCtrlDesc::updatePosition(cocos2d::CCNode* anchor) {
    NodeUtil::placeBesideAnchor(this, anchor, kGap);
}

// Hides the popup without removing it, so the icon can show it again at the next press. The hook
// taken in SetStr is given back here.
void IconValueCtrlDesc::close() {
    setVisible(false);
    NodeUtil::unhookPopupEvents(this);
}

unsigned int IconValueCtrlDesc::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                                     cocos2d::CCTouch* touch) {
    if (NodeUtil::isPopupDismissEvent(this, point, event)) {
        // Worked out while the popup is still visible and hooked, because close changes both.
        const unsigned int answer = NodeUtil::popupDismissAnswer(this, event);
        close();
        return answer;
    }
    return CommonLayer::rnOnNativeTouchEvent(point, event, touch);
}

}  // namespace Tessarine
