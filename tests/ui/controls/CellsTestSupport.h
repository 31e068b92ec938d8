#pragma once
// Shared by the value icon and list cell tests: a temporary bundle with the
// cell fixtures (templates, path lists, the value popup layout), pictures of
// distinct sizes, the CJK font, a running scene on the stepped clock, the
// engine log line by line, and director frames until background pictures
// have arrived.
//
// Several test files are compiled as one unity unit: each takes the names it
// uses with using-declarations inside its own test namespace.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"
#include "ui/layout/UIXMLMgr.h"

namespace cells_test_support {

const char* const kCellsCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

inline std::vector<std::string>& cellsLog() {
    static std::vector<std::string> lines;
    return lines;
}

inline void captureCellsLog(const char* line) {
    cellsLog().push_back(line ? line : "");
}

inline size_t cellsLogCount(const std::string& line) {
    size_t count = 0;
    for (const std::string& l : cellsLog())
        if (l == line) ++count;
    return count;
}

// A square picture: its size tells which file a background came from.
struct Picture {
    const char* path;
    int size;
};

const Picture kCellPictures[] = {
    {"cells/value_0.png", 5},      {"cells/value_1.png", 6},    {"cells/value_2.png", 7},
    {"cells/item_default.png", 9}, {"cells/item_icon.png", 11}, {"cells/desc_bg.png", 4},
    {"cells/state_3.png", 13},     {"cells/state_5.png", 15},   {"cells/state_0.png", 10},
    {"cells/special_1.png", 21},   {"cells/special_2.png", 22}, {"cells/prof_1.png", 31},
    {"cells/prof_2.png", 32},
};

class CellsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        Tessarine::UIXMLMgr::purgeData();
        cocos2d::CCImage::purgeFontCached();
        bundle.link("font/default.ttf", kCellsCjkFont);
        copyFixture("ui/config/ui_config_cells_common.xml", "ui/config/ui_config_common.xml");
        copyFixture("ui/config/ui_data_cells.xml", "ui/config/ui_data.xml");
        copyFixture("ui/config/ui_config_iconvaluectrl.xml", "ui/config/ui_config_iconvaluectrl.xml");
        copyFixture("ui/config/scene_path_config.xml", "ui/config/scene_path_config.xml");
        for (const Picture& p : kCellPictures)
            bundle.write(p.path, image_test_support::solidPng(p.size, p.size, 200, 40, 40));
        cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone, 1280, 720);
        director = cocos2d::CCDirector::sharedDirector();
        director->setOpenGLView(cocos2d::CCEGLView::sharedOpenGLView());
        scene = cocos2d::CCScene::create();
        director->runWithScene(scene);
        frame(0.0f);
        cellsLog().clear();
        cocos2d::CCSetLogHandler(captureCellsLog);
    }
    void TearDown() override {
        deliverPictures();
        cocos2d::CCSetLogHandler(nullptr);
        Tessarine::UIXMLMgr::purgeData();
        engine_test_support::purgeEngine();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        cocos2d::CCImage::purgeFontCached();
        engine_test_support::restoreClock();
    }

    void copyFixture(const std::string& from, const std::string& to) {
        const image_test_support::Bytes bytes =
            image_test_support::readFile(std::string(TEST_FIXTURES_DIR) + "/" + from);
        ASSERT_FALSE(bytes.empty()) << from;
        bundle.write(to, bytes);
    }
    // Replaces a file of the bundle (before the layout manager reads it).
    void writeText(const std::string& rel, const std::string& text) {
        bundle.write(rel, image_test_support::Bytes(text.begin(), text.end()));
    }
    // The sample bundle's shared templates with a test's own added.
    void writeBundleCommonWith(const std::string& templates) {
        const image_test_support::Bytes common = image_test_support::readFile(
            std::string(TEST_FIXTURES_DIR) + "/../../assets/ui/config/ui_config_common.xml");
        std::string text(common.begin(), common.end());
        text.insert(text.rfind("</common>"), templates);
        writeText("ui/config/ui_config_common.xml", text);
    }

    Tessarine::UIXMLMgr* mgr() { return Tessarine::UIXMLMgr::sharedUIXMLMgr(); }

    // Advances the clock and runs one director frame.
    void frame(float seconds) {
        cocos2d::CCClock::advance(seconds);
        director->mainLoop();
    }

    // Frames until every asynchronous picture load has been delivered (the
    // loader works on its own thread meanwhile).
    bool deliverPictures() {
        cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
        for (int i = 0; i < 5000; ++i) {
            if (cache->getAsyncPendingCount() == 0) return true;
            frame(0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return cache->getAsyncPendingCount() == 0;
    }

    // The pixel size of a node's background picture (tag -3), 0 without one.
    static int pictureSize(cocos2d::CCNode* part) {
        cocos2d::CCNode* image = part ? part->getChildByTag(-3) : nullptr;
        return image ? static_cast<int>(image->getContentSize().width) : 0;
    }

    image_test_support::TempBundle bundle;
    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* scene = nullptr;
};

}  // namespace cells_test_support
