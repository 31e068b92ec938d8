// Units updated per second by the battle field's update: N monsters driven
// by their AI tables (party 0, the same seed) against one fighter of party 1
// with an AI table of its own, headless on a battle map with walk tiles,
// N = 10 and 50 side by side. The ratio of the per-unit rates at 50 and at
// 10 shows whether the update grows faster than the number of units.
#include <benchmark/benchmark.h>

#include "PlainGL.h"
#include "RatioReporter.h"

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/AppDelegate.h"
#include "base/RandomSource.h"
#include "base/VIUnknown.h"
#include "base/shared_ptr.h"
#include "battle/BattleNpcAttribute.h"
#include "battle/BattlePassCondition.h"
#include "battle/BattleStageAttribute.h"
#include "battle/BattleUnitsManager.h"
#include "battle/BattleSimulationScene.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "map/SceneHosts.h"
#include "map/WalkTileTestSupport.h"
#include "net/TcpClient.h"
#include "unit/QMBattleNpc.h"

namespace battle_bench {

const float kStep = 1.0f / 30.0f;
// Field updates per timed batch; the engine's frame runs between batches.
const int kBatch = 20;
// Updates before timing starts: the monsters reach the fighter.
const int kWarmUp = 150;
const unsigned kSeed = 20141;
const unsigned kFighterId = 1001;

// Sounds are never played.
class QuietApp : public Tessarine::AppDelegate {
public:
    unsigned int PlaySound(const char*, bool) override { return 0; }
};

std::unique_ptr<QuietApp> g_app;
// Cast and attack reports sent so far: the units fight, not only stand.
int64_t g_reports = 0;

// The engine frame between batches: the clock moves on by the batch's time.
void EngineFrame(float seconds) {
    cocos2d::CCClock::advance(seconds);
    cocos2d::CCDirector::sharedDirector()->mainLoop();
    Iocp::Android::TcpClient& game = g_app->getGameClient();
    g_reports += static_cast<int64_t>(game.GetCapturedFrames().size());
    game.ClearCapturedFrames();
}

// A battle map on the running scene, a field and its units.
class Battle {
public:
    ~Battle() {
        field_ = stl::shared_ptr<Tessarine::BattleUnitsManager>();
        for (const stl::shared_ptr<Tessarine::QMBattleNpc>& unit : units_) unit->ClearShow();
        units_.clear();
        if (map_) map_->DetachScene();
        map_ = nullptr;
        if (host_) host_->removeFromParentAndCleanup(true);
    }

    bool Build(int monsters) {
        cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
        if (!running || !tables_.ok()) return false;
        host_ = cocos2d::CCNode::create();
        host_->setContentSize(cocos2d::CCSize(1280, 720));
        running->addChild(host_);
        map_.CreateInstance();
        map_->AttachScene(host_);
        if (!walktile_test_support::LoadGroundScene(*map_, battle_simulation::Ground(),
                                                    battle_simulation::kGroundSize,
                                                    battle_simulation::kAreaPoints))
            return false;
        level_.CreateInstance(Tessarine::_Ctor());
        field_ = Tessarine::BattleUnitsManager::make();
        if (!field_->InitBattle(map_.get(), level_.get(), nullptr, 1)) return false;
        KDX::RandomSource::Seed(kSeed);

        REF<Tessarine::BattleNpcAttribute> fighter =
            battle_simulation::FighterRecord(1900, battle_simulation::kFighter);
        if (!Add(fighter.get(), kFighterId, 1, cocos2d::CCPoint(200.0f, 128.0f))) return false;
        REF<Tessarine::BattleNpcAttribute> wolf =
            battle_simulation::FighterRecord(1901, battle_simulation::kWolf);
        REF<Tessarine::BattleNpcAttribute> archer =
            battle_simulation::FighterRecord(1902, battle_simulation::kArcher);
        // Ranks of five right of the pillar, wolves and archers in turn.
        for (int i = 0; i < monsters; ++i) {
            const cocos2d::CCPoint at(600.0f + static_cast<float>(i / 5) * 64.0f,
                                      24.0f + static_cast<float>(i % 5) * 48.0f);
            if (!Add(i % 2 ? archer.get() : wolf.get(), static_cast<unsigned>(i + 1), 0, at)) return false;
        }
        for (int i = 0; i < kWarmUp; ++i) {
            field_->update(kStep);
            if (i % kBatch == 0) EngineFrame(kStep * kBatch);
        }
        return true;
    }

    void Update() { field_->update(kStep); }
    int UnitCount() const { return static_cast<int>(units_.size()); }

private:
    bool Add(Tessarine::BattleNpcAttribute* record, unsigned id, int party, const cocos2d::CCPoint& at) {
        stl::shared_ptr<Tessarine::QMBattleNpc> unit =
            battle_simulation::AddFighter(*map_, field_, record, id, party, at);
        if (!unit) return false;
        units_.push_back(unit);
        return true;
    }

    battle_simulation::SimulationTables tables_;
    cocos2d::CCNode* host_ = nullptr;
    REF<Tessarine::SceneWithBattle> map_;
    REF<Tessarine::BattleStageDLevelAttribute> level_;
    stl::shared_ptr<Tessarine::BattleUnitsManager> field_;
    std::vector<stl::shared_ptr<Tessarine::QMBattleNpc>> units_;
};

void BM_BattleFieldUpdate(benchmark::State& state) {
    std::unique_ptr<Battle> battle(new Battle());
    if (!battle->Build(static_cast<int>(state.range(0)))) {
        state.SkipWithError("battle setup failed");
        return;
    }
    g_reports = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) battle->Update();
        state.PauseTiming();
        EngineFrame(kStep * kBatch);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch * battle->UnitCount());
    state.counters["reports_per_update"] =
        static_cast<double>(g_reports) /
        static_cast<double>(state.iterations() ? state.iterations() * kBatch : 1);
    battle.reset();
    EngineFrame(0.0f);
}

BENCHMARK(BM_BattleFieldUpdate)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace battle_bench

int main(int argc, char** argv) {
    if (!bench_plain_gl::InitializeBenchmarks(argc, argv)) return 1;
    cocos2d::CCClock::useSteppedTime();
    cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone, 1280, 720);
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
    char pattern[] = "/tmp/bench_battle_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    const std::string writable = made ? made : "";
    cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(writable);
    battle_bench::g_app.reset(new battle_bench::QuietApp());
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    director->setOpenGLView(cocos2d::CCEGLView::sharedOpenGLView());
    director->runWithScene(cocos2d::CCScene::create());
    director->mainLoop();
    Tessarine::BattleHeroInAreaEffector::RegisterEffectors();
    Tessarine::BattlePassCondition::RegisterEffectors();
    // Reports go to a capturing connection, emptied every engine frame.
    Iocp::Android::TcpClient& game = battle_bench::g_app->getGameClient();
    game.SetCaptureMode(true);
    game.Connect("127.0.0.1", 1);
    game.Update();

    RatioReporter reporter("items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    battle_bench::g_app.reset();
    cocos2d::CCTextureCache::purgeSharedTextureCache();
    std::error_code ec;
    if (!writable.empty()) std::filesystem::remove_all(writable, ec);
    std::printf("ratio per_unit_50_vs_10 %.3f\n",
                reporter.Ratio("BM_BattleFieldUpdate/50", "BM_BattleFieldUpdate/10"));
    return 0;
}
