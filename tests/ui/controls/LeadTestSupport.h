#pragma once
// Shared by the guide overlay and level-up notice tests: a bundle made of the
// sample bundle's layouts, pictures and font with a fresh writable folder, the
// application object (sounds noted, never played), a lead hero with a mission
// subject, the step and rule tables of each test (put back afterwards), a
// running scene on the stepped clock (no renderer, or offscreen for
// screenshots), and the engine log.
//
// Several test files are compiled as one unity unit: each takes the names it
// uses with using-declarations inside its own test namespace.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "base/VIUnknown.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"
#include "engine/RenderTestSupport.h"
#include "subject/QMMissionSubject.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/MissionAttribute.h"
#include "tables/MissionPurpose.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/layout/UIXMLMgr.h"
#include "unit/QMHeroUnit.h"

namespace lead_test_support {

const char* const kLeadCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

inline std::string AssetsDir() {
    return std::string(TEST_FIXTURES_DIR) + "/../../assets";
}

inline std::vector<std::string>& leadLog() {
    static std::vector<std::string> lines;
    return lines;
}
inline void captureLeadLog(const char* line) {
    leadLog().push_back(line ? line : "");
}
inline size_t leadLogCount(const std::string& line) {
    size_t n = 0;
    for (const std::string& l : leadLog())
        if (l == line) ++n;
    return n;
}

// The application object; sounds are noted instead of played.
class QuietApp : public Tessarine::AppDelegate {
public:
    unsigned int PlaySound(const char* file, bool) override {
        sounds.push_back(file ? file : "");
        return 0;
    }
    std::vector<std::string> sounds;
};

// A mission goal met or not as the test says.
class FixedPurpose : public Tessarine::MissionPurpose {
public:
    signed char SerializeXml(kdx_singlebyte::XmlNode&, signed char) override { return 1; }
    bool IsPayable(Tessarine::QMMission*, const Tessarine::QMMissionSubject*) const override { return met; }
    kdx_singlebyte::XString GetDescription(Tessarine::QMMission*, Tessarine::QMMissionSubject*,
                                           bool) override {
        return kdx_singlebyte::XString();
    }
    void GetNavigateRefs(const Tessarine::NavigateNpcMap&, Tessarine::NavigateRefPopulace&) const override {}
    bool met = false;
};

// One guide step row, built by meaning.
struct StepRow {
    Tessarine::LeadInfoAttribute r;
    explicit StepRow(int id) {
        r.id = id;
        r.value5 = 2;
        r.text4 = "点这里";
    }
    StepRow& target(int v) {
        r.value2 = v;
        return *this;
    }
    StepRow& host(int v) {
        r.value3 = v;
        return *this;
    }
    StepRow& pointerText(const char* v) {
        r.text4 = v;
        return *this;
    }
    StepRow& direction(int v) {
        r.value5 = v;
        return *this;
    }
    StepRow& shade(int v) {
        r.value6 = v;
        return *this;
    }
    StepRow& mission(int id, int state) {
        r.value7 = id;
        r.value12 = state;
        return *this;
    }
    StepRow& anchorFix(int v) {
        r.value8 = v;
        return *this;
    }
    StepRow& container(int kind, int unit) {
        r.value10 = kind;
        r.value11 = unit;
        return *this;
    }
    StepRow& talk(const char* text, int position) {
        r.text14 = text;
        r.value13 = position;
        return *this;
    }
    StepRow& maxLevel(int v) {
        r.value17 = v;
        return *this;
    }
};

class LeadFixture : public ::testing::Test {
protected:
    // Offscreen fixtures render; the others run with no renderer at all.
    virtual bool offscreen() const { return false; }

    void SetUp() override {
        if (offscreen()) {
            ASSERT_TRUE(renderer.start(1280, 720, 1280, 720));
        } else {
            engine_test_support::purgeEngine();
            engine_test_support::useSteppedClock();
            cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone, 1280, 720);
        }
        Tessarine::UIXMLMgr::purgeData();
        cocos2d::CCImage::purgeFontCached();
        bundle.reset(new image_test_support::TempBundle());
        bundle->link("ui", AssetsDir() + "/ui");
        bundle->link("fx", AssetsDir() + "/fx");
        bundle->link("font/default.ttf", kLeadCjkFont);
        writable = bundle->path("data");
        std::filesystem::create_directories(writable);
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(writable);
        app.reset(new QuietApp());
        // Templates built without a parent size themselves against anchor 0.
        app->createAnchorNodes(cocos2d::CCPoint(0, 0), cocos2d::CCSize(1280, 720));
        director = cocos2d::CCDirector::sharedDirector();
        director->setOpenGLView(cocos2d::CCEGLView::sharedOpenGLView());
        scene = cocos2d::CCScene::create();
        director->runWithScene(scene);
        frame(0.0f);
        if (offscreen()) renderer.drawOnlyWhenRead();

        Tessarine::AttributeContent& store = Tessarine::theAtt;
        savedSteps = store.leadInfos;
        savedRules = store.mainBtnOpenRules;
        savedLoaded = store.globalDatabaseLoaded.load();
        store.leadInfos.clear();
        store.mainBtnOpenRules.clear();
        store.globalDatabaseLoaded.store(true);

        hero = MakeHero(10, "Hero");
        app->setLeadHero(hero);
        leadLog().clear();
        cocos2d::CCSetLogHandler(captureLeadLog);
    }

    void TearDown() override {
        deliverPictures();
        cocos2d::CCSetLogHandler(nullptr);
        if (app) app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
        hero = stl::shared_ptr<Tessarine::QMHeroUnit>();
        missionRecords.clear();
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        store.leadInfos = savedSteps;
        store.mainBtnOpenRules = savedRules;
        store.globalDatabaseLoaded.store(savedLoaded);
        Tessarine::CLeadInfoLayer::ForgetSessionSteps();
        Tessarine::UIXMLMgr::purgeData();
        if (offscreen()) {
            renderer.stop();
        } else {
            engine_test_support::purgeEngine();
        }
        app.reset();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        cocos2d::CCImage::purgeFontCached();
        engine_test_support::restoreClock();
        bundle.reset();
    }

    // A hero whose record has this level and name, with a mission subject.
    static stl::shared_ptr<Tessarine::QMHeroUnit> MakeHero(int level, const char* name) {
        stl::shared_ptr<Tessarine::QMHeroUnit> made = Tessarine::QMHeroUnit::make();
        REF<Tessarine::RoleAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->Name = name;
        record->Level = level;
        made->attribute = record.get();
        made->profession = Tessarine::Profession_1;
        stl::shared_ptr<Tessarine::QMMissionSubject> missions =
            stl::shared_ptr<Tessarine::QMMissionSubject>::make();
        EXPECT_TRUE(made->AddSubject(missions));
        made->missionSubject = missions;
        return made;
    }

    void SetLevel(int level) { hero->attribute->Level = level; }

    static void SetSteps(const std::vector<StepRow>& rows) {
        Tessarine::theAtt.leadInfos.clear();
        for (const StepRow& row : rows) Tessarine::theAtt.leadInfos.push_back(row.r);
    }

    // The mission is accepted, its goal met or not.
    void AcceptMission(unsigned int id, bool met) {
        REF<Tessarine::MissionAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->ID = id;
        REF<FixedPurpose> purpose;
        purpose.CreateInstance();
        purpose->met = met;
        record->purpose = purpose;
        missionRecords.push_back(record);
        hero->missionSubject->accepted.push_back(Tessarine::QMMission::make(record.get()));
    }
    void FinishMission(unsigned int id) {
        std::vector<uint32_t>& bits = hero->missionSubject->completed;
        if (bits.size() <= id / 32) bits.resize(id / 32 + 1, 0);
        bits[id / 32] |= 1u << (id % 32);
    }

    // Advances the clock and runs one director frame.
    void frame(float seconds) {
        cocos2d::CCClock::advance(seconds);
        director->mainLoop();
    }
    // Frames of at most 1/30 s until that much time has passed.
    void run(float seconds) {
        while (seconds > 1e-6f) {
            const float step = seconds < 1.0f / 30 ? seconds : 1.0f / 30;
            frame(step);
            seconds -= step;
        }
    }

    // Frames until every asynchronous picture load has been delivered.
    bool deliverPictures() {
        if (!cocos2d::CCDirector::hasSharedDirector()) return true;
        cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
        for (int i = 0; i < 5000; ++i) {
            if (cache->getAsyncPendingCount() == 0) return true;
            frame(0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return cache->getAsyncPendingCount() == 0;
    }

    bool profileFileExists() const { return std::filesystem::exists(writable + "/rn_profile.xml"); }
    void removeProfileFile() const { std::filesystem::remove(writable + "/rn_profile.xml"); }

    // The recorded value of step under the role's element ("" when none).
    std::string ProfileStep(const char* role, unsigned int step) {
        kdx_singlebyte::XmlNode* root = app->getProfile().FindFirstNode("CLeadInfoLayer");
        kdx_singlebyte::XmlNode* node = root ? root->FindFirstNode(role) : nullptr;
        return node ? node->FindAttribValue(std::to_string(step).c_str()).c_str() : "";
    }

    render_test_support::OffscreenRenderer renderer;
    std::unique_ptr<image_test_support::TempBundle> bundle;
    std::string writable;
    std::unique_ptr<QuietApp> app;
    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* scene = nullptr;
    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
    std::vector<REF<Tessarine::MissionAttribute>> missionRecords;
    std::vector<Tessarine::LeadInfoAttribute> savedSteps;
    std::vector<Tessarine::MainBtnOpenRuleAtt> savedRules;
    bool savedLoaded = false;
};

}  // namespace lead_test_support
