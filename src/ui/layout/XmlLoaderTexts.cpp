// The built-in loaders of texts, images and buttons: `bmplabel`,
// `talk_label`, `roll_label`, `loading_tips`, `textfield`, `sprite`,
// `sprite9`, `progress`, `btn`, `lbbtn` and `cmdbtn`.

#include <climits>
#include <cstdlib>
#include <vector>

#include "app/AppDelegate.h"
#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/CCLabelBMFont.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/ccTypes.h"
#include "map/AnimateAction.h"
#include "ui/controls/CBMPLabel.h"
#include "ui/controls/CLoadingTips.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CRollLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CTalkLabel.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/ImageButton.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoaderSupport.h"
#include "ui/layout/XmlLoader.h"

namespace Tessarine {

namespace xmlloadertexts_detail {

// Builds text, image and button nodes from XML elements in two steps. initFromXml casts the node,
// reads the attributes that decide its content and initialises it; setDataFromXml then applies the
// common attributes and whatever depends on the resulting size or position, so it has to follow a
// successful init. loadNodeFromXml and createNodeFromXml pass the loader itself to
// createTypeNodeByXmlLoader, which ties a node class to these steps. Attributes are mostly looked
// up through the element and its template together, but some loaders read the element alone. The
// steps work on their arguments and locals and pass nothing to each other except through the node.
typedef kdx_singlebyte::XString XString;
typedef kdx_singlebyte::XmlNode XmlNode;

// cocos2d draws children with a negative z-order before the node itself, so a background added at
// -2 lies behind the text. A value of 0 or more would draw it over the text.
const int kTextBackgroundZOrder = -2;
// Differs from -1, which cocos2d uses for a node without a tag, so a lookup by this tag does not
// hit untagged children.
const int kTextBackgroundTag = -3;
// Default of talk_label. The marquee, the tips and the text field fall back to kBundleDefaultFont
// instead, so changing one constant leaves the other group as it was.
const char* const kTtfDefaultFont = "default.ttf";
const char* const kBundleDefaultFont = "font/default.ttf";
const float kTextDefaultFontSize = 20.0f;
const float kTalkDefaultInterval = 0.1f;
const float kTalkDefaultPause = 0.5f;
// Used when color3 is absent, and parsed like a given value. kRollFallbackColor is the other case:
// a text that was there but did not parse. No attribute thus gives 255,200,20, an unreadable one
// 255,127,0.
const char* const kRollDefaultColor = "255,200,20";
const float kRollDefaultSpeed = 10.0f;
const int kProgressDefaultType = 2;
const float kProgressDefaultPercent = 100.0f;
const cocos2d::ccColor3B kRollFallbackColor = {255, 127, 0};
// A sprite's color multiplies its texture, so each channel drops to 120/255, about 47 percent: a
// channel of 200 is drawn as about 94.
const cocos2d::ccColor3B kDisabledTint = {120, 120, 120};

// A button's images from the element that supplied img_normal: false
// without one. An empty selected image is the normal one, and so is an empty
// disabled image (`defaultDisabled` then tells the caller).
bool readButtonImages(XmlNode* element, XmlNode* tmpl, XString& normal, XString& selected, XString& disabled,
                      bool& defaultDisabled) {
    // One node supplies all three images. If the element gives just img_normal while its template
    // has img_sel, the template's img_sel is not mixed in and the selected image is the element's
    // normal one. On false the output arguments are left untouched.
    XmlNode* source = UIXMLMgr::getAttribSource(element, tmpl, "img_normal");
    if (!source) return false;
    normal = source->FindAttribValue("img_normal");
    selected = XmlLoaderSupport::textOr(source->FindAttribValue("img_sel"), normal.c_str());
    const XString disabledText = source->FindAttribValue("img_dis");
    // Kept apart from the path because afterwards `disabled` holds a usable file name either way,
    // and a caller could not tell a default from an explicit image that equals the normal one.
    defaultDisabled = disabledText.IsEmpty();
    disabled = defaultDisabled ? normal : disabledText;
    return true;
}

// initWithNormalImage, and all three images present afterwards.
bool initButtonImages(ImageButton* button, const XString& normal, const XString& selected,
                      const XString& disabled) {
    // The two null arguments leave the button without a target and handler; those are bound in the
    // loaders' setDataFromXml through bindMenuItemHandler.
    if (!button->initWithNormalImage(normal.c_str(), selected.c_str(), disabled.c_str(), nullptr, nullptr))
        return false;
    // A true result of the init alone is not enough: an image that did not load shows up as a null
    // getter, and that makes the whole init fail.
    return button->getNormalImage() && button->getSelectedImage() && button->getDisabledImage();
}

// The texture a `.tpxml` document names in its root's `File`, beside the
// document, loaded at once; null when the document or the texture cannot be
// read.
cocos2d::CCTexture2D* loadAnimationTexture(kdx_singlebyte::XmlParse& doc, const XString& file) {
    // `doc` belongs to the caller and stays filled after the return, because playSpriteAnimation
    // reads the frames from the same document.
    if (!LoadXmlFromFile(doc, file.c_str(), true, true)) return nullptr;
    const XString texturePath =
        _kdxFileGetFullPathA(_kdxFileGetRootA(file.c_str()).c_str(), doc.FindAttribValue("File").c_str());
    // The texture cache owns the texture, so the caller must not release it; asking for the same
    // path again returns the cached one.
    return cocos2d::CCTextureCache::sharedTextureCache()->addImage(texturePath.c_str());
}

// A manual animation plays once and stays with the sprite for screens to
// replay; any other loops with its first frame shown at once. A document
// whose frames do not load leaves the still texture.
void playSpriteAnimation(CommonSprite* sprite, kdx_singlebyte::XmlParse& doc, cocos2d::CCTexture2D* texture,
                         bool manual) {
    // Handed to the autorelease pool at once, so the early return below needs no cleanup. When the
    // animation is run, the action manager retains it for as long as it runs.
    CCTpxmlAnimate* animation = new CCTpxmlAnimate();
    animation->autorelease();
    // Leaves before scale and blending are touched, so the sprite stays exactly as initWithTexture
    // set it up.
    if (!animation->InitFromXml(doc, texture, -1)) return;
    if (manual) {
        // The action manager drops the action once it has finished. The sprite is therefore given
        // the same object, since a replay would otherwise have nothing to run.
        sprite->runAction(animation);
        sprite->setManualAnimation(animation);
    } else {
        // runAction has to come before update(0): starting the repeat action also gives the inner
        // animation its target. Without the update the whole texture would be visible until the
        // first tick.
        sprite->runAction(cocos2d::CCRepeatForever::create(animation));
        animation->update(0.0f);
    }
    // Scale and highlight are read from the animation after InitFromXml has succeeded, not from
    // the element's attributes.
    sprite->setScale(animation->GetScale());
    // Additive blending: the source times its alpha is added to what is behind it, so black adds
    // nothing. A channel of 200 at half alpha over 100 gives 200. It must follow initWithTexture,
    // which resets a sprite's blend function.
    if (animation->IsHeightLight()) sprite->setBlendFunc(cocos2d::ccBlendFunc{GL_SRC_ALPHA, GL_ONE});
}

}  // namespace xmlloadertexts_detail

// ---- bmplabel ----

CBMPLabelXmlLoader* CBMPLabelXmlLoader::create() {
    // The loader is returned autoreleased, so a caller that keeps it beyond the current pool has
    // to retain it. The other create methods here follow the same rule.
    CBMPLabelXmlLoader* loader = new CBMPLabelXmlLoader();
    loader->autorelease();
    return loader;
}

// Passes the given parent and true, where createNodeFromXml passes no parent and false; otherwise
// the two calls are the same. The template argument picks the class that the nodeAs cast in the
// steps expects, so both must name the same type.
cocos2d::CCNode* CBMPLabelXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element,
                                                     XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CBMPLabel>(parent, this, element, tmpl, true);
}

cocos2d::CCNode* CBMPLabelXmlLoader::createNodeFromXml(XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CBMPLabel>(nullptr, this, element, tmpl, false);
}

// Fails for a foreign node, for an empty font or when the label refuses its data. An empty text is
// accepted here, unlike in talk_label, which puts a space in its place.
bool CBMPLabelXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadertexts_detail;
    CBMPLabel* label = XmlLoaderSupport::nodeAs<CBMPLabel>(node);
    if (!label) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(label, element, tmpl);
    const XString text = XmlLoaderSupport::readLabelText(element, tmpl, "");
    // The bitmap font is required.
    const XString font = UIXMLMgr::getAttrib(element, tmpl, "font");
    if (font.IsEmpty()) return false;
    // A missing alignH reads as 0 and so means left. Of the given numbers 0 to 2 are taken as they
    // are, while 7 or -1 also end up as left.
    const int alignH = XmlLoaderSupport::readInt(UIXMLMgr::getAttrib(element, tmpl, "alignH"));
    // Without a width the label does not wrap. An explicit 0 is not the same as a missing
    // attribute: it is passed on as 0.
    const float width = XmlLoaderSupport::readFloatOr(UIXMLMgr::getAttrib(element, tmpl, "width"), kCCLabelAutomaticWidth);
    return label->initWithString(text.c_str(), font.c_str(), width, XmlLoaderSupport::hAlignment(alignH),
                                 cocos2d::CCPoint(0, 0));
}

// Reports true once the cast has succeeded; the results of the common attributes and of the
// background do not count.
bool CBMPLabelXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadertexts_detail;
    CBMPLabel* label = XmlLoaderSupport::nodeAs<CBMPLabel>(node);
    if (!label) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    mgr->setCommonDataFromXml(label, element, tmpl);
    // The label itself refuses a background it cannot draw.
    mgr->createBgImage(label, element, tmpl, kTextBackgroundZOrder, kTextBackgroundTag);
    return true;
}

// ---- talk_label ----

CTalkLabelXmlLoader* CTalkLabelXmlLoader::create() {
    CTalkLabelXmlLoader* loader = new CTalkLabelXmlLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CTalkLabelXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element,
                                                      XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CTalkLabel>(parent, this, element, tmpl, true);
}

cocos2d::CCNode* CTalkLabelXmlLoader::createNodeFromXml(XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CTalkLabel>(nullptr, this, element, tmpl, false);
}

// Each attribute has a fallback, so an element without any of its own still reaches
// initWithString, with a single space as text, the default font at 20 and a (0, 0) box.
bool CTalkLabelXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadertexts_detail;
    CTalkLabel* label = XmlLoaderSupport::nodeAs<CTalkLabel>(node);
    if (!label) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(label, element, tmpl);
    const XString text = XmlLoaderSupport::readLabelText(element, tmpl, " ");
    const XString font = XmlLoaderSupport::textOr(UIXMLMgr::getAttrib(element, tmpl, "font"), kTtfDefaultFont);
    const float fontSize =
        XmlLoaderSupport::readFloatOr(UIXMLMgr::getAttrib(element, tmpl, "fontSize"), kTextDefaultFontSize);
    // "200,50" gives a box 200 wide and 50 high; "200" alone or three numbers give (0, 0).
    // setDataFromXml later replaces this box by the content size.
    const cocos2d::CCSize dimensions = XmlLoaderSupport::readDimensions(UIXMLMgr::getAttrib(element, tmpl, "dimSize"));
    const int alignH = XmlLoaderSupport::readInt(UIXMLMgr::getAttrib(element, tmpl, "alignH"));
    const int alignV = XmlLoaderSupport::readInt(UIXMLMgr::getAttrib(element, tmpl, "alignV"));
    // No outline for a talk.
    return label->initWithString(text.c_str(), font.c_str(), fontSize, dimensions, XmlLoaderSupport::hAlignment(alignH),
                                 XmlLoaderSupport::vAlignment(alignV));
}

bool CTalkLabelXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadertexts_detail;
    CTalkLabel* label = XmlLoaderSupport::nodeAs<CTalkLabel>(node);
    if (!label) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    mgr->setCommonDataFromXml(label, element, tmpl);
    // Has to follow the common attributes, which can change the content size. From here on the
    // text wraps in the node's final size, whatever dimSize said at init.
    label->setDimensions(label->getContentSize());
    // 0 stands for the usual pace.
    const XString interval = UIXMLMgr::getAttrib(element, tmpl, "update_time");
    // An absent attribute leaves the label's own interval alone, which is not the same as "0",
    // which sets 0.1 seconds. Text that is no number reads as 0 too, while "0.05" is taken as it
    // is.
    if (!interval.IsEmpty()) {
        const float seconds = static_cast<float>(std::atof(interval.c_str()));
        label->interval = seconds == 0.0f ? kTalkDefaultInterval : seconds;
    }
    const XString pause = UIXMLMgr::getAttrib(element, tmpl, "sleep_time");
    // Same rule as for update_time, with 0.5 seconds in place of 0.
    if (!pause.IsEmpty()) {
        const float seconds = static_cast<float>(std::atof(pause.c_str()));
        label->pause = seconds == 0.0f ? kTalkDefaultPause : seconds;
    }
    mgr->createBgImage(label, element, tmpl, kTextBackgroundZOrder, kTextBackgroundTag);
    return true;
}

// ---- roll_label ----

CRollLabelXmlLoader* CRollLabelXmlLoader::create() {
    CRollLabelXmlLoader* loader = new CRollLabelXmlLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CRollLabelXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element,
                                                      XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CRollLabel>(parent, this, element, tmpl, true);
}

// The common attributes may come from the template, but text, font, size, color and speed do not:
// a template that sets `speed` has no effect on a marquee.
bool CRollLabelXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadertexts_detail;
    CRollLabel* label = XmlLoaderSupport::nodeAs<CRollLabel>(node);
    if (!label) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(label, element, tmpl);
    // The attributes below are read straight from the element, without the lookup that takes a
    // template too, so a null element must end here.
    if (!element) return false;
    // The marquee's own attributes come from the element alone.
    XString text = __replaceAtString(element->FindAttribValue("str"));
    // Tested after the key was resolved, so a translation that comes out empty also becomes a
    // space.
    if (text.IsEmpty()) text = " ";
    const XString font = XmlLoaderSupport::textOr(element->FindAttribValue("font"), kBundleDefaultFont);
    const float fontSize = XmlLoaderSupport::readFloatOr(element->FindAttribValue("fontSize"), kTextDefaultFontSize);
    cocos2d::ccColor3B color = kRollFallbackColor;
    // The color is set again after a failed parse, so that channels the parser may already have
    // written do not reach the label.
    if (!SplitStringToColor3B(XmlLoaderSupport::textOr(element->FindAttribValue("color3"), kRollDefaultColor).c_str(), color))
        color = kRollFallbackColor;
    const float speed = XmlLoaderSupport::readFloatOr(element->FindAttribValue("speed"), kRollDefaultSpeed);
    return label->init(text.c_str(), font.c_str(), fontSize, color, speed);
}

bool CRollLabelXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadertexts_detail;
    CRollLabel* label = XmlLoaderSupport::nodeAs<CRollLabel>(node);
    if (!label) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    // Comes before setOrigin, which copies the position: in the reverse order the marquee would
    // run on the line it had before the layout moved it.
    mgr->setCommonDataFromXml(label, element, tmpl);
    // Where the layout put it: the marquee's line.
    label->setOrigin(label->getPosition());
    mgr->createBgImage(label, element, tmpl, kTextBackgroundZOrder, kTextBackgroundTag);
    return true;
}

// ---- loading_tips ----

CLoadingTipsXmlLoader* CLoadingTipsXmlLoader::create() {
    CLoadingTipsXmlLoader* loader = new CLoadingTipsXmlLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CLoadingTipsXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element,
                                                        XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CLoadingTips>(parent, this, element, tmpl, true);
}

// Like the marquee, takes its own attributes from the element alone, and so fails for a null
// element even when there is a template.
bool CLoadingTipsXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadertexts_detail;
    CLoadingTips* tips = XmlLoaderSupport::nodeAs<CLoadingTips>(node);
    if (!tips) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(tips, element, tmpl);
    if (!element) return false;
    const XString font = XmlLoaderSupport::textOr(element->FindAttribValue("font"), kBundleDefaultFont);
    const float fontSize = XmlLoaderSupport::readFloatOr(element->FindAttribValue("fontSize"), kTextDefaultFontSize);
    // The icon image; without one that loads the init fails.
    const XString icon = XmlLoaderSupport::textOr(element->FindAttribValue("tips"), " ");
    // A missing offset counts as 1, an explicit "0" as 0.
    const float offset = XmlLoaderSupport::readFloatOr(element->FindAttribValue("offset"), 1.0f);
    return tips->init(font.c_str(), fontSize, icon.c_str(), offset);
}

// Applies the common attributes and nothing more; unlike the text loaders above, it creates no
// background image.
bool CLoadingTipsXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CLoadingTips* tips = XmlLoaderSupport::nodeAs<CLoadingTips>(node);
    if (!tips) return false;
    UIXMLMgr::sharedUIXMLMgr()->setCommonDataFromXml(tips, element, tmpl);
    return true;
}

// ---- textfield ----

CTextFieldXmlLoader* CTextFieldXmlLoader::create() {
    CTextFieldXmlLoader* loader = new CTextFieldXmlLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CTextFieldXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element,
                                                      XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CTextField>(parent, this, element, tmpl, true);
}

cocos2d::CCNode* CTextFieldXmlLoader::createNodeFromXml(XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CTextField>(nullptr, this, element, tmpl, false);
}

// Sets up two nodes: the outer field, which takes the common data of element and template, and the
// inner CTTFTextField, which it hands to the field before the text data are set.
bool CTextFieldXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadertexts_detail;
    CTextField* field = XmlLoaderSupport::nodeAs<CTextField>(node);
    if (!field) return false;
    // The qualified name calls the base class init directly, even if CTextField overrides it; the
    // field's own set-up follows in initWithTextFieldData.
    if (!field->cocos2d::CCLayerColor::init()) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    // A failure of the common data ends the init here, while the other loaders that make this call
    // ignore its result.
    if (!mgr->initCommonDataFromXml(field, element, tmpl)) return false;
    // The label inside takes the element's own tag and z-order only.
    CTTFTextField* inner = CTTFTextField::create();
    field->setTextField(inner);
    mgr->initCommonDataFromXml(inner, element, nullptr);

    // `str` is the hint of the field and not its content, and str_file is not looked at, as it is
    // for the labels read through readLabelText.
    XString placeholder = __replaceAtString(UIXMLMgr::getAttrib(element, tmpl, "str"));
    if (placeholder.IsEmpty()) placeholder = " ";
    const XString font = XmlLoaderSupport::textOr(UIXMLMgr::getAttrib(element, tmpl, "font"), kBundleDefaultFont);
    const float fontSize =
        XmlLoaderSupport::readFloatOr(UIXMLMgr::getAttrib(element, tmpl, "fontSize"), kTextDefaultFontSize);
    const cocos2d::CCSize dimensions = XmlLoaderSupport::readDimensions(UIXMLMgr::getAttrib(element, tmpl, "dimSize"));
    const int alignH = XmlLoaderSupport::readInt(UIXMLMgr::getAttrib(element, tmpl, "alignH"));
    const int alignV = XmlLoaderSupport::readInt(UIXMLMgr::getAttrib(element, tmpl, "alignV"));
    // Mind the order: box and alignments come before font and size, the reverse of
    // CTalkLabel::initWithString.
    return field->initWithTextFieldData(placeholder.c_str(), dimensions, XmlLoaderSupport::hAlignment(alignH),
                                        XmlLoaderSupport::vAlignment(alignV), font.c_str(), fontSize);
}

bool CTextFieldXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadertexts_detail;
    CTextField* field = XmlLoaderSupport::nodeAs<CTextField>(node);
    if (!field) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    // Put before the common attributes, so that the lower left corner is just the starting value
    // and anything they set afterwards stands.
    field->setAnchorPoint(cocos2d::CCPoint(0, 0));
    mgr->setCommonDataFromXml(field, element, tmpl);
    mgr->createBgImage(field, element, tmpl, kTextBackgroundZOrder, kTextBackgroundTag);
    cocos2d::ccColor3B placeholderColor;
    // placeholderColor has no initial value, so it may be read just after the parser has returned
    // true. Otherwise the inner field keeps the color it had.
    if (SplitStringToColor3B(UIXMLMgr::getAttrib(element, tmpl, "space_color3").c_str(), placeholderColor) &&
        field->getTextField())
        field->getTextField()->setColorSpaceHolder(placeholderColor);
    const XString maxCount = UIXMLMgr::getAttrib(element, tmpl, "max_count");
    // Without the attribute the field keeps its present limit.
    if (!maxCount.IsEmpty()) {
        // Negative counts wrap to the no-limit end, as the field's unsigned limit takes them.
        const unsigned int length = static_cast<unsigned int>(XmlLoaderSupport::readInt(maxCount));
        field->setMaxLength(length);
    }
    return true;
}

// ---- sprite ----

CSpriteXmlLoader* CSpriteXmlLoader::create() {
    CSpriteXmlLoader* loader = new CSpriteXmlLoader();
    loader->autorelease();
    return loader;
}

// Compares the extension with "tpxml" regardless of case, so "TpXml" matches as well. A null path
// counts as no animation.
bool CSpriteXmlLoader::isAnimationFile(const char* path) {
    if (!path) return false;
    const kdx_singlebyte::XString ext = _kdxFileGetExtA(path);
    static const char kAnimationExt[] = "tpxml";
    // sizeof counts the closing zero, hence 6 - 1 = 5 characters. Equal lengths keep the loop
    // inside the array and stop a longer extension that merely begins with tpxml from matching.
    if (ext.GetLength() != static_cast<long>(sizeof(kAnimationExt) - 1)) return false;
    for (long i = 0; i < ext.GetLength(); ++i) {
        char c = ext.c_str()[i];
        // Folds ASCII letters by hand, independent of the locale: 'T' is 84 - 65 + 97 = 116, which
        // is 't'. Other characters stay as they are.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kAnimationExt[i]) return false;
    }
    return true;
}

cocos2d::CCNode* CSpriteXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CommonSprite>(parent, this, element, tmpl, true);
}

cocos2d::CCNode* CSpriteXmlLoader::createNodeFromXml(XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CommonSprite>(nullptr, this, element, tmpl, false);
}

bool CSpriteXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadertexts_detail;
    CommonSprite* sprite = XmlLoaderSupport::nodeAs<CommonSprite>(node);
    if (!sprite) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(sprite, element, tmpl);
    // The image is required; its rectangle comes from the same element.
    XmlNode* source = UIXMLMgr::getAttribSource(element, tmpl, "tfile");
    // getAttribSource tells which node supplied tfile, so a trect in the template is not applied
    // to an image that the element names itself.
    if (!source) return false;
    const XString file = source->FindAttribValue("tfile");
    const XString rectText = source->FindAttribValue("trect");
    // Tested before the extension, so a .tpxml file with a trect goes to the plain file init and
    // is not played.
    if (!rectText.IsEmpty()) {
        // Starts as the zero rectangle, because the outcome of parseRectData is not checked and
        // the rectangle is passed on either way.
        cocos2d::CCRect rect(0, 0, 0, 0);
        UIXMLMgr::parseRectData(rectText.c_str(), rect);
        return sprite->initWithFile(file.c_str(), rect);
    }
    if (isAnimationFile(file.c_str())) {
        kdx_singlebyte::XmlParse doc;
        cocos2d::CCTexture2D* texture = loadAnimationTexture(doc, file);
        // When the document or its texture cannot be read, the plain init gets the document's own
        // path and its result decides.
        if (!texture) return sprite->initWithFile(file.c_str());
        // The sprite needs its texture before the animation runs on it, and this init would also
        // undo the blending that playSpriteAnimation sets.
        if (!sprite->initWithTexture(texture)) return false;
        // Any non-empty value makes the animation manual, even manual="0". The attribute may come
        // from the template although tfile came from the element.
        playSpriteAnimation(sprite, doc, texture, !UIXMLMgr::getAttrib(element, tmpl, "manual").IsEmpty());
        return true;
    }
    return sprite->initWithFile(file.c_str());
}

bool CSpriteXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadertexts_detail;
    CommonSprite* sprite = XmlLoaderSupport::nodeAs<CommonSprite>(node);
    if (!sprite) return false;
    // Before the common attributes, so csize still wins.
    std::vector<float> subsize;
    SplitStringToFloatVector(UIXMLMgr::getAttrib(element, tmpl, "subsize").c_str(), ',', subsize, 1);
    // Takes the first two numbers and ignores further ones: "64,32,9" gives 64 by 32. With fewer
    // than two the size from the init stays.
    if (subsize.size() >= 2) sprite->setContentSize(cocos2d::CCSize(subsize[0], subsize[1]));
    UIXMLMgr::sharedUIXMLMgr()->setCommonDataFromXml(sprite, element, tmpl);
    return true;
}

// ---- sprite9 ----

CSprite9XmlLoader* CSprite9XmlLoader::create() {
    CSprite9XmlLoader* loader = new CSprite9XmlLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CSprite9XmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element,
                                                    XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CommonSprite9>(parent, this, element, tmpl, true);
}

cocos2d::CCNode* CSprite9XmlLoader::createNodeFromXml(XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CommonSprite9>(nullptr, this, element, tmpl, false);
}

bool CSprite9XmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadertexts_detail;
    CommonSprite9* sprite = XmlLoaderSupport::nodeAs<CommonSprite9>(node);
    if (!sprite) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(sprite, element, tmpl);
    // Without an image: an empty node. The slice data come from the element
    // that named the image.
    XmlNode* source = UIXMLMgr::getAttribSource(element, tmpl, "bg9Img");
    // Counts as success, so an element without bg9Img still gives a node that can take the common
    // attributes.
    if (!source) return true;
    const XString image = source->FindAttribValue("bg9Img");
    // Both rectangles need exactly four numbers: "10,10,20,30" starts at (10, 10) and is 20 wide
    // and 30 high, while three numbers give the zero rectangle.
    const cocos2d::CCRect capInsets = XmlLoaderSupport::readRectOrZero(source->FindAttribValue("bg9Inset"));
    const cocos2d::CCRect rect = XmlLoaderSupport::readRectOrZero(source->FindAttribValue("bg9Rect"));
    // The attribute is the negative of the setter: a missing or 0 HideCenter shows the centre, any
    // other number hides it. It is set ahead of initWithFile, so the choice is in place when the
    // image is loaded.
    sprite->setShowCenter(XmlLoaderSupport::readInt(source->FindAttribValue("HideCenter")) == 0);
    // The image rectangle goes before the insets here. Both have the same type, so swapping them
    // would compile without notice.
    return sprite->initWithFile(image.c_str(), rect, capInsets);
}

bool CSprite9XmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CommonSprite9* sprite = XmlLoaderSupport::nodeAs<CommonSprite9>(node);
    if (!sprite) return false;
    UIXMLMgr::sharedUIXMLMgr()->setCommonDataFromXml(sprite, element, tmpl);
    return true;
}

// ---- progress ----

CProgressTimerXmlLoader* CProgressTimerXmlLoader::create() {
    CProgressTimerXmlLoader* loader = new CProgressTimerXmlLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CProgressTimerXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element,
                                                          XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CProgressTimer>(parent, this, element, tmpl, true);
}

bool CProgressTimerXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadertexts_detail;
    CProgressTimer* bar = XmlLoaderSupport::nodeAs<CProgressTimer>(node);
    if (!bar) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(bar, element, tmpl);
    // The bar's own attributes come from the element alone.
    const XString file = element ? element->FindAttribValue("filename") : XString();
    if (file.IsEmpty()) {
        cocos2d::CCLog("CProgressTimerXmlLoader::initFromXml failed: cannot find filename");
        return false;
    }
    // The defaults apply to absent attributes only; text that is no number reads as 0. An element
    // with just a filename gives type 2, no duration, a full bar and one pass.
    const int type = XmlLoaderSupport::readIntOr(element->FindAttribValue("ptype"), kProgressDefaultType);
    const float duration = XmlLoaderSupport::readFloatOr(element->FindAttribValue("duration"), 0.0f);
    const float percent = XmlLoaderSupport::readFloatOr(element->FindAttribValue("percent"), kProgressDefaultPercent);
    const int times = XmlLoaderSupport::readIntOr(element->FindAttribValue("times"), 1);
    if (!bar->init(file.c_str(), type, duration, percent, times)) {
        cocos2d::CCLog("CProgressTimerXmlLoader::initFromXml failed: pTypeNode->init return false");
        return false;
    }
    // A successful init can still leave the bar without its sprite, so that is tested separately
    // and fails the load.
    if (!bar->getSprite()) {
        cocos2d::CCLog(
            "CProgressTimerXmlLoader::initFromXml failed: sprite isnot exit, may be cause of the wrong "
            "filename");
        return false;
    }
    return true;
}

bool CProgressTimerXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadertexts_detail;
    (void)tmpl;
    CProgressTimer* bar = XmlLoaderSupport::nodeAs<CProgressTimer>(node);
    if (!bar) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    // Must be taken before the common attributes change the size, as the scale below is the ratio
    // of the two.
    const cocos2d::CCSize before = bar->getContentSize();
    // The null template keeps the bar's layout to the element alone, in line with its own
    // attributes in initFromXml; the background below follows the same rule.
    mgr->setCommonDataFromXml(bar, element, nullptr);
    const cocos2d::CCSize after = bar->getContentSize();
    cocos2d::CCSprite* image = bar->getSprite();
    // An unchanged size leaves the sprite's scale alone. A bar that goes from 200 by 20 to 300 by
    // 20 gets scale 1.5 across and 1 upwards. The scale is set and not multiplied, so it replaces
    // an earlier one.
    if (image && (after.width != before.width || after.height != before.height)) {
        // The bar image fills the new size; an empty side has nothing to stretch.
        if (before.width > 0.0f) image->setScaleX(after.width / before.width);
        if (before.height > 0.0f) image->setScaleY(after.height / before.height);
        bar->setSprite(image);
    }
    mgr->createBgImage(bar, element, nullptr, kTextBackgroundZOrder, kTextBackgroundTag);
    return true;
}

// ---- btn ----

CButtonXmlLoader* CButtonXmlLoader::create() {
    CButtonXmlLoader* loader = new CButtonXmlLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CButtonXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<ImageButton>(parent, this, element, tmpl, true);
}

// Fails without an img_normal or when one of the three images is absent after the init; just a
// button that passed both can be tinted.
bool CButtonXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadertexts_detail;
    ImageButton* button = XmlLoaderSupport::nodeAs<ImageButton>(node);
    if (!button) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(button, element, tmpl);
    XString normal, selected, disabled;
    bool defaultDisabled = false;
    if (!readButtonImages(element, tmpl, normal, selected, disabled, defaultDisabled)) return false;
    if (!initButtonImages(button, normal, selected, disabled)) return false;
    // Without an image of its own the disabled button is the normal one greyed.
    if (defaultDisabled) {
        // The cast finds out whether the image can take a color at all; one that cannot stays
        // untinted and the init still succeeds.
        if (cocos2d::CCRGBAProtocol* image =
                dynamic_cast<cocos2d::CCRGBAProtocol*>(button->getDisabledImage()))
            image->setColor(kDisabledTint);
    }
    return true;
}

bool CButtonXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadertexts_detail;
    ImageButton* button = XmlLoaderSupport::nodeAs<ImageButton>(node);
    if (!button) return false;
    UIXMLMgr::sharedUIXMLMgr()->setCommonDataFromXml(button, element, tmpl);
    // Binding also enables the button, so it comes after the common attributes and has the last
    // word on that state. Without a handler the button is left as it is, and the step still
    // succeeds.
    XmlLoaderSupport::bindMenuItemHandler(button, element, tmpl);
    const XString clickAction = UIXMLMgr::getAttrib(element, tmpl, "click_action");
    // An absent click_action keeps the button's own setting; "0" switches the effect off and any
    // other number, even a negative one, switches it on.
    if (!clickAction.IsEmpty()) button->pressEffect = XmlLoaderSupport::readInt(clickAction) != 0;
    return true;
}

// ---- lbbtn ----

CLabelBtnXmlLoader* CLabelBtnXmlLoader::create() {
    CLabelBtnXmlLoader* loader = new CLabelBtnXmlLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CLabelBtnXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element,
                                                     XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CMenuTTFLabel>(parent, this, element, tmpl, true);
}

bool CLabelBtnXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadertexts_detail;
    CMenuTTFLabel* item = XmlLoaderSupport::nodeAs<CMenuTTFLabel>(node);
    if (!item) return false;
    // The text is a label made by the label element's own init step (its t
    // and zorder included); the item takes that tag and z-order.
    CTTFLabel* label = new CTTFLabel();
    label->autorelease();
    // Using the registered label loader gives the button every text attribute a label has, without
    // a second copy of the parsing. Its init step alone is run; the layout step is left to the
    // item.
    CXmlLoader* labelLoader = UIXMLMgr::sharedUIXMLMgr()->getXmlLoader("label");
    // The label is already in the autorelease pool, so both failures can leave without releasing
    // it.
    if (!labelLoader || !labelLoader->initFromXml(label, element, tmpl)) {
        cocos2d::CCLog("read xml failed: createTypeNodeByXmlLoader");
        return false;
    }
    // Target and handler stay null until setDataFromXml binds the callback.
    if (!item->initWithLabel(label, nullptr, nullptr)) return false;
    // The common init step was run for the label and not for the item, so tag and z-order have to
    // be copied or the item would lack the element's values.
    item->setUITag(label->getUITag());
    item->setUIZOrder(label->getUIZOrder());
    return true;
}

bool CLabelBtnXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadertexts_detail;
    CMenuTTFLabel* item = XmlLoaderSupport::nodeAs<CMenuTTFLabel>(node);
    if (!item) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    // Has to precede the resize of the text box below, which copies the item's content size;
    // otherwise the text would be laid out in the old size.
    mgr->setCommonDataFromXml(item, element, tmpl);
    // The text box follows the button's size.
    if (cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(item->getLabel()))
        label->setDimensions(item->getContentSize());
    XmlLoaderSupport::bindMenuItemHandler(item, element, tmpl);
    mgr->createBgImage(item, element, tmpl, kTextBackgroundZOrder, kTextBackgroundTag);
    return true;
}

// ---- cmdbtn ----

CCmdBtnXmlLoader* CCmdBtnXmlLoader::create() {
    CCmdBtnXmlLoader* loader = new CCmdBtnXmlLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CCmdBtnXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CommandButton>(parent, this, element, tmpl, true);
}

// Shares the image rules of the image button. defaultDisabled is filled because readButtonImages
// asks for it, but it has no effect here.
bool CCmdBtnXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadertexts_detail;
    CommandButton* button = XmlLoaderSupport::nodeAs<CommandButton>(node);
    if (!button) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(button, element, tmpl);
    XString normal, selected, disabled;
    bool defaultDisabled = false;
    if (!readButtonImages(element, tmpl, normal, selected, disabled, defaultDisabled)) return false;
    // Unlike the image button, a missing disabled image is not tinted.
    return initButtonImages(button, normal, selected, disabled);
}

bool CCmdBtnXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadertexts_detail;
    CommandButton* button = XmlLoaderSupport::nodeAs<CommandButton>(node);
    if (!button) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    mgr->setCommonDataFromXml(button, element, tmpl);
    // Comes after the common attributes, since binding a handler enables the button. A button
    // without one still gets its background and counts as set up.
    XmlLoaderSupport::bindMenuItemHandler(button, element, tmpl);
    mgr->createBgImage(button, element, tmpl, kTextBackgroundZOrder, kTextBackgroundTag);
    return true;
}

}  // namespace Tessarine
