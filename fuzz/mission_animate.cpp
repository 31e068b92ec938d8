// Cut-scene scripts from arbitrary text: the input is read as a script table,
// its records are played by the cut-scene player from the sample bundle's
// layout over the bundle's town scene, tapping through waiting steps and
// running out the delays of timed ones, and then skipped. Scene, portrait and
// sprite names are held to bundle files (they are bundle data, not input);
// words, names, delays, roles, locations and every step-language command are
// the input's. Checks that a played script stays within its talks, that the
// black layer belongs to a black step only, and that a script played to its
// end closes exactly once. Frames run on the stepped clock, from the same
// time and with the same random draws for every input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzOptions.h"
#include "GameFrameRecords.h"
#include "app/AppDelegate.h"
#include "base/KdxHelper.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCScene.h"
#include "net/TcpClient.h"
#include "platform/StartupRegistrations.h"
#include "tables/AttributeContent.h"
#include "map/SceneHosts.h"
#include "tables/MissionAttribute.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/mission/MissionAnimateLayer.h"
#include "unit/QMHeroUnit.h"

namespace mission_animate_fuzz {

using Tessarine::MissionAnimateAttribute;
using Tessarine::MissionAnimateLayer;

const size_t kMaxInput = 8192;
const size_t kMaxScripts = 4;
const double kSettleSeconds = 1.0;

int g_closes = 0;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void quietLog(const char*) {}

void CountClose() {
    ++g_closes;
}

MissionAnimateLayer* Setup() {
    cocos2d::CCSetLogHandler(quietLog);
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
    Tessarine::RunStartupRegistrations();
    Tessarine::AppDelegate* app = new Tessarine::AppDelegate();
    fuzz_support::StartInputClock();
    app->mainLoop();
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    cocos2d::CCScene* scene = cocos2d::CCScene::create();
    director->runWithScene(scene);
    director->mainLoop();
    stl::shared_ptr<Tessarine::QMHeroUnit> hero = Tessarine::QMHeroUnit::make();
    if (!hero->PrepareLoad(static_cast<Tessarine::ProfessionClassify>(1))) Fail("no hero record");
    app->setLeadHero(hero);
    MissionAnimateLayer* player =
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<MissionAnimateLayer>(
            MissionAnimateLayer::kLayoutPath, scene);
    if (!player) Fail("the layout does not build");
    player->closeCallback = &CountClose;
    return player;
}

bool Is(const kdx_singlebyte::XString& text, const char* word) {
    return std::strcmp(text.c_str(), word) == 0;
}

// Files stay those of the bundle; the keywords stay what they are.
void HoldToBundle(MissionAnimateAttribute& script) {
    script.Scene = "scene/town1";
    for (Tessarine::MissionAnimateAttribute_SingleTalk& talk : script.talks) {
        if (!Is(talk.Head, "hero") && !Is(talk.Head, "black"))
            talk.Head = talk.Head.IsEmpty() ? "icon/head/no_such.png" : "icon/head/zahuoshang.png";
        for (Tessarine::MissionAnimate_Role& role : talk.roles)
            if (!Is(role.File, "hero")) role.File = role.File.IsEmpty() ? "act/no_such.act" : "act/npc1.act";
    }
}

void Play(MissionAnimateLayer* player, const MissionAnimateAttribute& script) {
    g_closes = 0;
    const bool loaded = player->SetId(script.Guid, true);
    if (!loaded) Fail("a script over the town did not load");
    const int talks = static_cast<int>(script.talks.size());
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    for (int turn = 0; turn <= talks + 1 && g_closes == 0; ++turn) {
        const int step = player->getCurrentStep();
        if (step < 0 || step >= talks) Fail("a shown step outside the script");
        if (player->getBlackLayer() && !Is(script.talks[static_cast<size_t>(step)].Head, "black"))
            Fail("a black layer on a step that is not black");
        if (player->isAutoNext()) {
            // A tap waits; the delay, however long, runs out.
            player->rnOnNativeTouchEvent(cocos2d::CCPoint(10, 10), 1, nullptr);
            if (player->getCurrentStep() != step) Fail("a tap moved a timed step on");
            player->update(1e9f);
            player->update(1e9f);
        } else {
            player->rnOnNativeTouchEvent(cocos2d::CCPoint(10, 10), 1, nullptr);
        }
        fuzz_support::RunFrame();
    }
    if (g_closes != 1) Fail("a script played to its end did not close exactly once");
    player->ShowFamousStep("title", -50.0f, 1e30f, "text");
    player->btnIgnoreCallback(nullptr);
    if (g_closes != 2) Fail("the skip did not close");
    // Long enough for the bar, walks and shakes the script started to end, so
    // none runs on into the next script.
    cocos2d::CCClock::advance(kSettleSeconds);
    director->mainLoop();
}

}  // namespace mission_animate_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace f = mission_animate_fuzz;
    static Tessarine::MissionAnimateLayer* const player = f::Setup();
    if (size > f::kMaxInput) return 0;
    fuzz_support::StartInputClock();

    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(reinterpret_cast<const char*>(data), static_cast<unsigned long>(size))) return 0;
    Tessarine::_AttributeList<Tessarine::MissionAnimateAttribute> read;
    read.SerializeXml(doc, 1);
    for (const REF<Tessarine::MissionAnimateAttribute>& script : read.records)
        if (script) f::HoldToBundle(*script);

    // The store's table holds the scripts while they play.
    Tessarine::_AttributeList<Tessarine::MissionAnimateAttribute>& store =
        Tessarine::theAtt.m_MissionAnimateAttribute;
    store.records.swap(read.records);
    store.guidMap.swap(read.guidMap);
    store.loaded.store(1);
    size_t played = 0;
    for (const REF<Tessarine::MissionAnimateAttribute>& script : store.records) {
        if (!script || played == f::kMaxScripts) continue;
        // Only the record its GUID finds is played by that GUID.
        if (store.FindAttributeByGuid(script->Guid) != script.get()) continue;
        f::Play(player, *script);
        ++played;
    }
    store.records.swap(read.records);
    store.guidMap.swap(read.guidMap);
    // Nothing may keep a script that goes now.
    const _GUID none = {};
    player->SetId(none, false);
    if (player->getCurrentRecord()) f::Fail("a script outlives its table");
    // The last script's actors go now rather than with the next input's
    // first script, so that each input frees what it made.
    if (Tessarine::CopyCCLayer* host = player->getSceneLayer())
        if (Tessarine::SceneWithRole* scene = host->GetScene()) scene->DeleteAllUnit();
    fuzz_support::RunFrame();
    return 0;
}
