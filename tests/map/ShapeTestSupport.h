#pragma once
// Shared by the shape tests: a temporary bundle for pictures and their
// description files, a running scene on the stepped clock with one attached
// layer, and director frames until asynchronous texture loads have arrived.
//
// Several test files are compiled as one unity unit: each takes the names it
// uses with using-declarations inside its own test namespace.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/VIUnknown.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"
#include "map/Layer.h"

namespace shape_test_support {

inline std::vector<std::string>& shapeLog() {
    static std::vector<std::string> lines;
    return lines;
}

inline void captureShapeLog(const char* line) {
    shapeLog().push_back(line ? line : "");
}

inline bool shapeLogHas(const std::string& part) {
    for (const std::string& line : shapeLog())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// An RGBA picture whose left half is opaque and right half transparent.
inline image_test_support::Bytes halfOpaquePng(int w, int h) {
    image_test_support::Bytes rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgba.insert(rgba.end(), {200, 40, 40, static_cast<unsigned char>(x < w / 2 ? 255 : 0)});
    return image_test_support::encodeRgbaPng(w, h, rgba);
}

// Whether a sprite shows a picture: an untextured one has an empty rectangle.
inline bool hasPicture(cocos2d::CCSprite* sprite) {
    return sprite && sprite->getContentSize().width > 0 && sprite->getContentSize().height > 0;
}

// A parsed element, kept alive by the holder.
inline REF<kdx_singlebyte::XmlParse> parseXml(const std::string& text) {
    REF<kdx_singlebyte::XmlParse> doc;
    doc.CreateInstance();
    EXPECT_TRUE(doc->Parse(text.c_str(), text.size()) != nullptr) << text;
    return doc;
}

class ShapeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::useSteppedClock();
        cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone, 1280, 720);
        director = cocos2d::CCDirector::sharedDirector();
        director->setOpenGLView(cocos2d::CCEGLView::sharedOpenGLView());
        scene = cocos2d::CCScene::create();
        director->runWithScene(scene);
        frame(0.0f);
        layer = newLayer();
        shapeLog().clear();
        cocos2d::CCSetLogHandler(captureShapeLog);
    }
    void TearDown() override {
        deliver();
        cocos2d::CCSetLogHandler(nullptr);
        for (REF<Tessarine::Layer>& l : layers) l->Detach();
        layers.clear();
        layer = nullptr;
        engine_test_support::purgeEngine();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        engine_test_support::restoreClock();
    }

    // A further layer attached to the running scene.
    REF<Tessarine::Layer> newLayer() {
        REF<Tessarine::Layer> made;
        made.CreateInstance();
        made->Flags = 1;
        made->Attach(scene);
        layers.push_back(made);
        return made;
    }

    // Advances the clock and runs one director frame.
    void frame(float seconds) {
        cocos2d::CCClock::advance(seconds);
        director->mainLoop();
    }

    // Frames without time until every asynchronous texture load has been
    // delivered (the loader works on its own thread meanwhile).
    bool deliver() {
        cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
        for (int i = 0; i < 5000; ++i) {
            if (cache->getAsyncPendingCount() == 0) return true;
            frame(0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return cache->getAsyncPendingCount() == 0;
    }

    void writeText(const std::string& rel, const std::string& text) {
        bundle.write(rel, image_test_support::Bytes(text.begin(), text.end()));
    }
    void writePng(const std::string& rel, int w, int h) {
        bundle.write(rel, image_test_support::solidPng(w, h, 200, 40, 40));
    }

    // The engine's z-order of a node inside its parent.
    static int depthOf(cocos2d::CCNode* node) { return node ? node->getZOrder() : -1; }

    image_test_support::TempBundle bundle;
    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* scene = nullptr;
    REF<Tessarine::Layer> layer;
    std::vector<REF<Tessarine::Layer>> layers;
};

}  // namespace shape_test_support
