// Reads arbitrary bytes as a .tpxml animation and plays it on a sprite and on
// an action shape: progress values, frame indexes, the duration override and
// the run speed come from the input too. Nothing may fault, hang or leak.
//
// Input: a 32-byte header (little-endian: int32 duration override, four
// float progress values, int32 stop frame, int32 begin frame, int32 run
// speed; missing bytes read as 0), then the XML text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "map/ActionShape.h"
#include "map/AnimateAction.h"
#include "map/UnitMove.h"

namespace tpxml_fuzz {

void dropLog(const char*) {}

const size_t kHeader = 32;

struct Controls {
    int32_t durationOverride = 0;
    float t[4] = {0, 0, 0, 0};
    int32_t stopFrame = 0;
    int32_t beginFrame = 0;
    int32_t runSpeed = 0;
};

Controls ReadControls(const uint8_t* data, size_t size) {
    uint8_t header[kHeader] = {};
    std::memcpy(header, data, size < kHeader ? size : kHeader);
    Controls c;
    std::memcpy(&c.durationOverride, header, 4);
    std::memcpy(c.t, header + 4, 16);
    std::memcpy(&c.stopFrame, header + 20, 4);
    std::memcpy(&c.beginFrame, header + 24, 4);
    std::memcpy(&c.runSpeed, header + 28, 4);
    return c;
}

void Play(Tessarine::CCTpxmlAnimate& action, cocos2d::CCSprite* target, const Controls& c) {
    action.startWithTarget(target);
    for (float t : c.t) action.update(t);
    action.step(0.0f);
    for (float t : c.t) action.step(t);
    (void)action.isDone();
    (void)action.beginAtFrame(c.beginFrame);
    action.step(0.016f);
    action.stopAtFrame(c.stopFrame);
    for (float t : c.t) action.update(t);
    (void)action.isDone();
    cocos2d::CCObject* copy = action.copy();
    if (copy) {
        Tessarine::CCTpxmlAnimate* again = static_cast<Tessarine::CCTpxmlAnimate*>(copy);
        again->startWithTarget(target);
        for (float t : c.t) again->update(t);
        copy->release();
    }
    action.stop();
}

}  // namespace tpxml_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tpxml_fuzz;
    if (size > (1u << 20)) return 0;
    cocos2d::CCSetLogHandler(dropLog);
    const Controls c = ReadControls(data, size);
    const char* text = reinterpret_cast<const char*>(data) + (size < kHeader ? size : kHeader);
    const size_t length = size < kHeader ? 0 : size - kHeader;

    kdx_singlebyte::XmlParse doc;
    if (doc.Parse(text, static_cast<unsigned long>(length))) {
        std::vector<unsigned char> pixels(16 * 8 * 4, 200);
        cocos2d::CCTexture2D* texture = new cocos2d::CCTexture2D();
        texture->initWithData(pixels.data(), cocos2d::kCCTexture2DPixelFormat_RGBA8888, 16, 8,
                              cocos2d::CCSize(16, 8));

        cocos2d::CCSprite* sprite = new cocos2d::CCSprite();
        sprite->init();
        Tessarine::CCTpxmlAnimate* action = new Tessarine::CCTpxmlAnimate();
        if (action->InitFromXml(doc, texture, c.durationOverride)) Play(*action, sprite, c);
        action->release();

        // The shape variant, with the run action's timing when the speed is odd.
        const int32_t savedSpeed = Tessarine::UnitMove::sn_Speed[0];
        Tessarine::UnitMove::sn_Speed[0] = c.runSpeed;
        REF<Tessarine::ActionShape> shape;
        shape.CreateInstance();
        cocos2d::CCSprite* body = new cocos2d::CCSprite();
        body->init();
        shape->SetNode(body);
        body->release();
        shape->ActName = (c.runSpeed & 1) ? "跑" : "待机";
        Tessarine::CCActionShapeAnimate* shaped = new Tessarine::CCActionShapeAnimate();
        shaped->SetShape(shape.get());
        if (shaped->InitFromXml(doc, texture, c.durationOverride)) {
            (void)shaped->GetFirstFrameWidth();
            Play(*shaped, body, c);
        }
        shaped->release();
        shape = nullptr;
        Tessarine::UnitMove::sn_Speed[0] = savedSpeed;

        sprite->release();
        texture->release();
    }
    cocos2d::CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
