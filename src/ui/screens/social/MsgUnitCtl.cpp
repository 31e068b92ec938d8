/*
 * Builds a single line of chat as a label that can carry a VIP badge and report clicks. The create
 * functions all go through create; createTagged and createVip then measure the text before the
 * badge and hand its width to addBadge. The click target is set separately, and until then a click
 * calls nothing.
 */
#include "ui/screens/social/MsgUnitCtl.h"

#include "app/Language.h"
#include "cocos2d/CCNode.h"
#include "ui/screens/social/ChatLines.h"
#include "unit/QMChat.h"

namespace Tessarine {

const char* const MsgUnitCtl::kBadgeFormat = "icon/vip/v%u.png";
const char* const MsgUnitCtl::kOwnPrivateInfix = "我对";

MsgUnitCtl::MsgUnitCtl() : target(nullptr), handler(nullptr), vip(0), badge(nullptr) {}

MsgUnitCtl::~MsgUnitCtl() {}

// A null line becomes an empty label. Touch flags are set only after the label has initialised,
// and rnOnNativeTouchEvent later masks events with them.
bool MsgUnitCtl::initLine(const char* line, const char* fontName, float fontSize,
                          const cocos2d::CCSize& dimensions) {
    if (!initWithString(line ? line : "", fontName, fontSize, dimensions, cocos2d::kCCTextAlignmentLeft,
                        cocos2d::kCCVerticalTextAlignmentCenter))
        return false;
    setTouchFlags(kTouchFlags);
    return true;
}

// The level is stored even when no picture exists for it, so getVip can be nonzero while getBadge
// is null. The child list owns the sprite; badge is only a borrowed pointer.
void MsgUnitCtl::addBadge(unsigned char level, float x) {
    vip = level;
    if (level == 0) return;
    kdx_singlebyte::XString path;
    path.Format(kBadgeFormat, static_cast<unsigned int>(level));
    cocos2d::CCSprite* sprite = cocos2d::CCSprite::create(path.c_str());
    if (!sprite) return;
    sprite->setAnchorPoint(cocos2d::CCPoint(0.0f, 0.0f));
    sprite->setPosition(cocos2d::CCPoint(x, 0.0f));
    addChild(sprite, kBadgeZOrder, kBadgeTag);
    badge = sprite;
}

// The result belongs to the autorelease pool, so the caller has to add it to a parent or retain it
// to keep it.
MsgUnitCtl* MsgUnitCtl::create(const char* line, const char* fontName, float fontSize,
                               const cocos2d::CCSize& dimensions) {
    MsgUnitCtl* unit = new MsgUnitCtl();
    if (!unit->initLine(line, fontName, fontSize, dimensions)) {
        cocos2d::CCReleaseFailedInit(unit);
        return nullptr;
    }
    unit->autorelease();
    return unit;
}

// A null tag measures as empty text. If the tag is 50 wide and the own infix adds 30, the badge of
// an own line stands at x = 80, otherwise at 50.
MsgUnitCtl* MsgUnitCtl::createTagged(const char* tag, const char* line, const char* fontName, float fontSize,
                                     const cocos2d::CCSize& dimensions, bool own, unsigned char vip) {
    MsgUnitCtl* unit = create(line, fontName, fontSize, dimensions);
    if (!unit || vip == 0) return unit;
    kdx_singlebyte::XString before(tag ? tag : "");
    if (own) before += __language_translate_utf8(kOwnPrivateInfix);
    unit->addBadge(vip, static_cast<float>(ChatLines::TextWidth(before.c_str(), fontName, static_cast<int>(fontSize))));
    return unit;
}

// Always measures the world channel's name, whatever is passed as the first argument.
MsgUnitCtl* MsgUnitCtl::createVip(const char*, const char* line, const char* fontName, float fontSize,
                                  const cocos2d::CCSize& dimensions, unsigned char vip) {
    MsgUnitCtl* unit = create(line, fontName, fontSize, dimensions);
    if (!unit || vip == 0) return unit;
    const char* world = __language_translate_utf8(c_vMsgNames[ChatType_World]);
    unit->addBadge(vip, static_cast<float>(ChatLines::TextWidth(world, fontName, static_cast<int>(fontSize))));
    return unit;
}

void MsgUnitCtl::setClickTarget(cocos2d::CCObject* object, cocos2d::SEL_CallFuncN function) {
    target = object;
    handler = function;
}

// The answer is worked out before the handler runs, so nothing of this line is read afterwards,
// even if the handler removes it. The comparison is exact: a click code with further bits set does
// not reach the target.
unsigned int MsgUnitCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event, cocos2d::CCTouch*) {
    const unsigned int taken = event & getTouchFlags();
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventClick) && target && handler) (target->*handler)(this);
    return taken;
}

}  // namespace Tessarine
