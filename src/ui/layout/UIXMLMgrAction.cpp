// The touch words of the `touch` attribute and the action text of layout
// animations: keyword(arguments), nested for the composite actions.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "cocos2d/CCActionCamera.h"
#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCArray.h"
#include "map/CCColorAction.h"
#include "map/CCColorAlphaAction.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/UIProtocols.h"
#include "ui/layout/UIXMLMgr.h"

namespace uixmlmgraction_detail {

using cocos2d::CCAction;
using cocos2d::CCActionInterval;
using cocos2d::CCFiniteTimeAction;
using cocos2d::CCNode;
using kdx_singlebyte::XString;

// One word of the touch attribute and the flag bits it stands for.
struct TouchWord {
    const char* word;
    unsigned int bits;
};

// The words from click to drag each include the 0xE00 bits that kTouchReplaceStart also has, so
// "+click" on a node with no flags gives 0xE01. The words child, keyback and keymenu are single
// bits of their own.
const TouchWord kTouchWords[] = {
    {"child", 0x40000000u}, {"click", 0xE01u}, {"dclick", 0xE02u},     {"sliding", 0xE0Cu},
    {"push", 0xE30u},       {"drag", 0xFC0u},  {"keyback", 0x100000u}, {"keymenu", 0x200000u},
};

// Replacing starts from: hit-testable, with the touch-down, leave and
// reserved kinds every touchable node takes.
const unsigned int kTouchReplaceStart = 0x20000E00u;

// The kind decides which builder buildAction calls: composite, repeat, wrapper or number list. A
// new kind without a case there goes to buildFromNumbers and needs a case in that switch.
enum ActionKind {
    kActSequence,
    kActSpawn,
    kActRepeatForever,
    kActRepeat,
    kActReverse,
    kActDelay,
    kActFadeIn,
    kActFadeOut,
    kActMoveBy,
    kActMoveTo,
    kActTpxml,
    kActScaleTo,
    kActScaleBy,
    kActRotateTo,
    kActRotateBy,
    kActEaseOut,
    kActEaseIn,
    kActShow,
    kActHide,
    kActBlink,
    kActColor,
    kActOpa,
    kActJumpBy,
    kActJumpTo,
    kActBezierTo,
    kActBezierBy,
    kActTintTo,
    kActTintBy,
    kActOrbitCamera,
    kActCallFunc,
    kActUnknown
};

// Ties a keyword to its kind, so the table and the enum may be ordered independently.
struct ActionKeyword {
    const char* name;
    ActionKind kind;
};

const ActionKeyword kActionKeywords[] = {
    {"sequence", kActSequence},
    {"spawn", kActSpawn},
    {"repeatforever", kActRepeatForever},
    {"repeat", kActRepeat},
    {"reverse", kActReverse},
    {"delay", kActDelay},
    {"fadein", kActFadeIn},
    {"fadeout", kActFadeOut},
    {"moveby", kActMoveBy},
    {"moveto", kActMoveTo},
    {"tpxml", kActTpxml},
    {"scaleto", kActScaleTo},
    {"scaleby", kActScaleBy},
    {"rotateto", kActRotateTo},
    {"rotateby", kActRotateBy},
    {"easeout", kActEaseOut},
    {"easein", kActEaseIn},
    {"show", kActShow},
    {"hide", kActHide},
    {"blink", kActBlink},
    {"color", kActColor},
    {"opa", kActOpa},
    {"jumpby", kActJumpBy},
    {"jumpto", kActJumpTo},
    {"bezierto", kActBezierTo},
    {"bezierby", kActBezierBy},
    {"tintto", kActTintTo},
    {"tintby", kActTintBy},
    {"orbitcamera", kActOrbitCamera},
    {"callfunc", kActCallFunc},
};

// Layout animations nest a few levels; a text nesting deeper than this is
// refused rather than allowed to exhaust the stack.
const int kMaxActionNesting = 64;

// The match is exact in length and case and nothing is trimmed, so " delay" or "Delay" is unknown.
ActionKind findActionKind(const XString& keyword) {
    const size_t length = static_cast<size_t>(keyword.GetLength());
    for (const ActionKeyword& entry : kActionKeywords) {
        // Comparing the length first keeps "repeat" and "repeatforever" apart, whichever comes
        // first in the table.
        if (std::strlen(entry.name) == length && std::memcmp(entry.name, keyword.c_str(), length) == 0)
            return entry.kind;
    }
    return kActUnknown;
}

// Keeps the low eight bits instead of clamping: 300 becomes 44 and -1 becomes 255.
GLubyte lowByte(float value) {
    return static_cast<GLubyte>(static_cast<unsigned int>(_kdxTruncToInt32(value)) & 0xFFu);
}

// Keeps the low sixteen bits and reads them as signed, so a tint change of -20 stays -20 while
// 40000 becomes -25536.
short lowShort(float value) {
    return static_cast<short>(static_cast<uint16_t>(static_cast<unsigned int>(_kdxTruncToInt32(value)) & 0xFFFFu));
}

unsigned int unsignedPart(float value) {
    return static_cast<unsigned int>(_kdxTruncToInt32(value));
}

// Declared ahead because the composite, repeat and wrapper builders call back into it for their
// inner actions, each time with nesting one higher.
CCAction* buildAction(const XString& text, CCNode* node, int nesting);

// The handler named `name` on the node or its nearest ancestor that knows it.
CCAction* buildCallFunc(const XString& name, CCNode* node) {
    // Starts at the node itself and climbs to the root. An ancestor that implements the protocol
    // but does not know the name is passed over, and the search goes on above it.
    for (CCNode* current = node; current; current = current->getParent()) {
        ActionCallbackProtocol* callbacks = dynamic_cast<ActionCallbackProtocol*>(current);
        if (!callbacks) continue;
        cocos2d::SEL_CallFunc handler = callbacks->getActionCallBackFunc(name.c_str());
        // The target is the ancestor that supplied the handler, not the node that runs the action,
        // because the member function pointer belongs to that object.
        if (handler) return cocos2d::CCCallFunc::create(current, handler);
    }
    return nullptr;
}

// Builds each item on its own and joins the results one after another or side by side. An item
// that yields nothing is left out and the rest still run: "delay(1),show(),foo(2)" becomes a
// sequence of the first two. Only when no item can be built is the result null.
CCAction* buildComposite(ActionKind kind, const XString& args, CCNode* node, int nesting) {
    if (args.IsEmpty()) return nullptr;
    std::vector<XString> items;
    Tessarine::SplitMethodAndParamToVector(args, items);
    cocos2d::CCArray* actions = cocos2d::CCArray::createWithCapacity(static_cast<unsigned int>(items.size()));
    for (const XString& item : items) {
        CCAction* action = buildAction(item, node, nesting + 1);
        if (action) actions->addObject(action);
    }
    if (actions->count() == 0) return nullptr;
    if (kind == kActSequence) return cocos2d::CCSequence::create(actions);
    return cocos2d::CCSpawn::create(actions);
}

CCAction* buildRepeat(const XString& args, CCNode* node, int nesting) {
    std::vector<XString> items;
    // The action has to come first and the count last. For "blink(1,3),5" the items are
    // "blink(1,3)" and "5". In "5,blink(1,3)" the splitter drops the short leading piece, one item
    // is left and nothing is built.
    if (Tessarine::SplitMethodAndParamToVector(args, items) < 2) return nullptr;
    // Instant actions such as show are not intervals, so they cannot be repeated. The cast also
    // passes on a null from an inner text that failed.
    CCActionInterval* inner = dynamic_cast<CCActionInterval*>(buildAction(items[0], node, nesting + 1));
    if (!inner) return nullptr;
    // Read like atoi, but a count beyond the int range is held at its ends.
    const int times = _kdxClampToInt32(std::strtoll(items[1].c_str(), nullptr, 10));
    return cocos2d::CCRepeat::create(inner, static_cast<unsigned int>(times));
}

// The one-action wrappers: repeatforever, reverse, easeout, easein.
CCAction* buildWrapper(ActionKind kind, const XString& args, CCNode* node, int nesting) {
    if (args.IsEmpty()) return nullptr;
    // The argument text is handed over whole rather than split, so it must be a single action;
    // several have to be wrapped in a sequence or spawn first.
    CCAction* inner = buildAction(args, node, nesting + 1);
    if (kind == kActReverse) {
        // Reverse takes any finite action, while the other three wrappers need an interval. The
        // action is played backwards in time, so it does not need a reverse of its own.
        CCFiniteTimeAction* finite = dynamic_cast<CCFiniteTimeAction*>(inner);
        return finite ? cocos2d::CCReverseTime::create(finite) : nullptr;
    }
    CCActionInterval* interval = dynamic_cast<CCActionInterval*>(inner);
    if (!interval) return nullptr;
    if (kind == kActRepeatForever) return cocos2d::CCRepeatForever::create(interval);
    if (kind == kActEaseOut) return cocos2d::CCEaseBackOut::create(interval);
    return cocos2d::CCEaseBackIn::create(interval);
}

// Requires at least seven numbers, which both callers check; n[0] is the duration and is not used
// here. For "2,0,100,50,100,50,0" the control points are (0,100) and (50,100) and the end is
// (50,0).
cocos2d::ccBezierConfig bezierFrom(const std::vector<float>& n) {
    cocos2d::ccBezierConfig config;
    config.controlPoint_1 = cocos2d::CCPoint(n[1], n[2]);
    config.controlPoint_2 = cocos2d::CCPoint(n[3], n[4]);
    config.endPosition = cocos2d::CCPoint(n[5], n[6]);
    return config;
}

// The keywords whose arguments are a number list, and show, hide, tpxml and
// callfunc, which still refuse an argument text of commas alone.
CCAction* buildFromNumbers(ActionKind kind, const XString& args, CCNode* node) {
    // Stays empty for an empty argument text, which is how "show()" and "hide()" get through while
    // the kinds that need numbers fail their count check.
    std::vector<float> n;
    if (!args.IsEmpty()) {
        SplitStringToFloatVector(args.c_str(), ',', n, 1);
        if (n.empty()) return nullptr;
    }
    // Each case tests this count before it indexes n. Surplus numbers are ignored except by the
    // two scale kinds, which accept exactly two or three.
    const size_t count = n.size();
    switch (kind) {
        case kActDelay:
            return count >= 1 ? cocos2d::CCDelayTime::create(n[0]) : nullptr;
        case kActFadeIn:
            return count >= 1 ? cocos2d::CCFadeIn::create(n[0]) : nullptr;
        case kActFadeOut:
            return count >= 1 ? cocos2d::CCFadeOut::create(n[0]) : nullptr;
        case kActMoveBy:
            return count >= 3 ? cocos2d::CCMoveBy::create(n[0], cocos2d::CCPoint(n[1], n[2])) : nullptr;
        case kActMoveTo:
            return count >= 3 ? cocos2d::CCMoveTo::create(n[0], cocos2d::CCPoint(n[1], n[2])) : nullptr;
        case kActTpxml: {
            // A copy of the animation a manual tpxml sprite keeps for replays.
            Tessarine::CommonSprite* sprite = dynamic_cast<Tessarine::CommonSprite*>(node);
            CCAction* animation = sprite ? dynamic_cast<CCAction*>(sprite->getManualAnimation()) : nullptr;
            if (!animation) return nullptr;
            // An action object keeps track of the one target it runs on, so the stored animation
            // is not handed out itself. copy() returns an object the caller owns, and the
            // autorelease brings it in line with what the create methods return.
            CCAction* copy = dynamic_cast<CCAction*>(animation->copy());
            if (copy) copy->autorelease();
            return copy;
        }
        case kActScaleTo:
            // Two numbers are a duration and one scale for both axes; three give x and y
            // separately.
            if (count == 2) return cocos2d::CCScaleTo::create(n[0], n[1]);
            if (count == 3) return cocos2d::CCScaleTo::create(n[0], n[1], n[2]);
            return nullptr;
        case kActScaleBy:
            if (count == 2) return cocos2d::CCScaleBy::create(n[0], n[1]);
            if (count == 3) return cocos2d::CCScaleBy::create(n[0], n[1], n[2]);
            return nullptr;
        case kActRotateTo:
            return count >= 2 ? cocos2d::CCRotateTo::create(n[0], n[1]) : nullptr;
        case kActRotateBy:
            return count >= 2 ? cocos2d::CCRotateBy::create(n[0], n[1]) : nullptr;
        case kActShow:
            return cocos2d::CCShow::create();
        case kActHide:
            return cocos2d::CCHide::create();
        case kActBlink:
            return count >= 2 ? cocos2d::CCBlink::create(n[0], unsignedPart(n[1])) : nullptr;
        case kActColor:
            if (count < 7) return nullptr;
            // The number list is the duration followed by two colours of three channels each,
            // seven in all.
            return Tessarine::CCColorAction::create(
                n[0], cocos2d::ccc3(lowByte(n[1]), lowByte(n[2]), lowByte(n[3])),
                cocos2d::ccc3(lowByte(n[4]), lowByte(n[5]), lowByte(n[6])));
        case kActOpa:
            return count >= 3 ? Tessarine::CCColorAlphaAction::create(n[0], lowByte(n[1]), lowByte(n[2]))
                              : nullptr;
        case kActJumpBy:
            if (count < 5) return nullptr;
            // For "1,100,0,40,3" the node travels by (100,0) in one second, making 3 jumps of
            // height 40.
            return cocos2d::CCJumpBy::create(n[0], cocos2d::CCPoint(n[1], n[2]), n[3], unsignedPart(n[4]));
        case kActJumpTo:
            if (count < 5) return nullptr;
            return cocos2d::CCJumpTo::create(n[0], cocos2d::CCPoint(n[1], n[2]), n[3], _kdxTruncToInt32(n[4]));
        case kActBezierTo:
            return count >= 7 ? cocos2d::CCBezierTo::create(n[0], bezierFrom(n)) : nullptr;
        case kActBezierBy:
            return count >= 7 ? cocos2d::CCBezierBy::create(n[0], bezierFrom(n)) : nullptr;
        case kActTintTo:
            if (count < 4) return nullptr;
            return cocos2d::CCTintTo::create(n[0], lowByte(n[1]), lowByte(n[2]), lowByte(n[3]));
        case kActTintBy:
            if (count < 4) return nullptr;
            // Changes may be negative, so they go through lowShort; tintto above sets absolute
            // channels and uses lowByte.
            return cocos2d::CCTintBy::create(n[0], lowShort(n[1]), lowShort(n[2]), lowShort(n[3]));
        case kActOrbitCamera:
            if (count < 7) return nullptr;
            return cocos2d::CCOrbitCamera::create(n[0], n[1], n[2], n[3], n[4], n[5], n[6]);
        case kActCallFunc:
            // The handler name is the raw argument text, not the parsed numbers.
            return node ? buildCallFunc(args, node) : nullptr;
        default:
            return nullptr;
    }
}

// The outermost text has nesting 0, so levels 0 to 64 are built and level 65 gives null. The
// keyword is what precedes the first '(' and the arguments reach to the last ')'. In
// "repeat(delay(1),3)" these stand at 6 and 17, which leaves the keyword "repeat" and the
// arguments "delay(1),3".
CCAction* buildAction(const XString& text, CCNode* node, int nesting) {
    if (text.IsEmpty() || nesting > kMaxActionNesting) return nullptr;
    // A '(' in the first place names no keyword.
    const long open = text.Find('(', 1);
    if (open < 0) return nullptr;
    const long close = text.ReverseFind(')');
    // Covers a missing ')' as well, since a failed search gives a negative position.
    if (close <= open) return nullptr;
    const XString keyword = text.Left(open);
    const XString args = text.Mid(open + 1, close - open - 1);

    const ActionKind kind = findActionKind(keyword);
    CCAction* action = nullptr;
    switch (kind) {
        case kActSequence:
        case kActSpawn:
            action = buildComposite(kind, args, node, nesting);
            break;
        case kActRepeat:
            action = buildRepeat(args, node, nesting);
            break;
        case kActRepeatForever:
        case kActReverse:
        case kActEaseOut:
        case kActEaseIn:
            action = buildWrapper(kind, args, node, nesting);
            break;
        case kActUnknown:
            return nullptr;
        default:
            action = buildFromNumbers(kind, args, node);
            break;
    }
    // A NaN or infinite duration ("nan", "inf", or sums and repeats that
    // overflow) would turn the progress of the action and of any sequence
    // around it into NaN; such an action is not built.
    CCFiniteTimeAction* finite = dynamic_cast<CCFiniteTimeAction*>(action);
    if (finite && !std::isfinite(finite->getDuration())) return nullptr;
    return action;
}

}  // namespace uixmlmgraction_detail

namespace Tessarine {

// A leading '+' adds the named bits to the node's flags, '-' clears them, and '=' or no sign
// replaces the flags. "click" therefore sets 0x20000E01 whatever the node had before. An empty
// text turns all flags off.
void UIXMLMgr::setTouchFlagsFromString(cocos2d::CCNode* node, const XString& text) {
    if (!node) return;
    if (text.IsEmpty()) {
        node->setTouchFlags(0);
        return;
    }
    enum { kReplace, kAdd, kRemove } mode = kReplace;
    unsigned int value = uixmlmgraction_detail::kTouchReplaceStart;
    const char* words = text.c_str();
    if (words[0] == '+' || words[0] == '-') {
        mode = words[0] == '+' ? kAdd : kRemove;
        // Adding and removing must touch only the bits of the named words, so the replacement
        // start value is dropped.
        value = 0;
        ++words;
    } else if (words[0] == '=') {
        ++words;
    }

    std::vector<XString> pieces;
    _kdxSplitStringA(words, ';', pieces, 1);
    for (const XString& piece : pieces) {
        for (const uixmlmgraction_detail::TouchWord& entry : uixmlmgraction_detail::kTouchWords) {
            // A piece that matches no word adds no bits and the others still count. With '+' and
            // only unknown words the flags stay as they were.
            if (piece.Compare(entry.word) == 0) {
                value |= entry.bits;
                break;
            }
        }
    }

    if (mode == kAdd)
        node->setTouchFlags(node->getTouchFlags() | value);
    else if (mode == kRemove)
        node->setTouchFlags(node->getTouchFlags() & ~value);
    else
        node->setTouchFlags(value);
}

cocos2d::CCAction* UIXMLMgr::createActionFromString(const XString& text, cocos2d::CCNode* node) {
    return uixmlmgraction_detail::buildAction(text, node, 0);
}

// Reports false for a missing node and for a text that builds nothing, and in both cases runs no
// action. Actions already running on the node are not stopped here.
bool UIXMLMgr::setActionFromString(cocos2d::CCNode* node, const XString& text) {
    if (!node) return false;
    cocos2d::CCAction* action = createActionFromString(text, node);
    if (!action) return false;
    node->runAction(action);
    return true;
}

// Scans once and treats a name with brackets as one item, however many commas it holds. For
// "moveby(1,2,3),5" the closing bracket at 12 stores the call, the comma at 13 moves the start to
// 14, and the tail stores "5".
int SplitMethodAndParamToVector(const kdx_singlebyte::XString& text,
                                std::vector<kdx_singlebyte::XString>& list) {
    list.clear();
    const char* chars = text.c_str();
    const long length = text.GetLength();
    long pieceStart = 0;
    long itemStart = 0;
    long depth = 0;
    long firstParen = -1;  // the current item's first '(' (a call item)
    for (long i = 0; i < length; ++i) {
        const char c = chars[i];
        if (c == '(') {
            ++depth;
            // Only a bracket with text before it in the item starts a call.
            if (firstParen < 0 && i != itemStart) firstParen = i;
        } else if (c == ',') {
            // Within a call a comma separates arguments and must not end the item.
            if (firstParen >= 0) {
                pieceStart = i + 1;
            } else {
                // Short plain pieces between items are separators' leftovers.
                if (i - pieceStart >= 3)
                    list.push_back(kdx_singlebyte::XString(chars + pieceStart, i - pieceStart));
                pieceStart = itemStart = i + 1;
            }
        } else if (c == ')' && firstParen >= 0) {
            // Only the bracket that closes the outermost call ends the item. In
            // "spawn(fadein(1),show())" the depth goes 1, 2, 1, 2, 1, and the last ')' stores the
            // whole text.
            if (depth == 1) {
                list.push_back(kdx_singlebyte::XString(chars + itemStart, i + 1 - itemStart));
                // Past the ')' and the comma expected after it; this may
                // point past the end, which the tail below allows for.
                pieceStart = i + 2;
                depth = 0;
                firstParen = -1;
                itemStart = 0;
            } else {
                --depth;
            }
        }
    }
    // The last plain piece is kept whatever its length, unlike the pieces before a comma, and this
    // is what lets a one-digit repeat count through.
    if (pieceStart < length) list.push_back(kdx_singlebyte::XString(chars + pieceStart, length - pieceStart));
    return static_cast<int>(list.size());
}

}  // namespace Tessarine
