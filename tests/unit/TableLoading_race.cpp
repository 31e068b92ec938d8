// The table loader fills the global database on its own thread while the
// main thread makes goods and describes skills; only meaningful under
// ThreadSanitizer (scripts/tsan.sh). A reader never touches a table before
// the loader has published it, and a forge level set meanwhile gets its
// bonus afterwards.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/TPoint.h"
#include "base/VIUnknown.h"
#include "battle/QMSkillUnit.h"
#include "cocos2d/CCFileUtils.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "unit/QMGoods.h"

namespace tableloading_race {

using Tessarine::QMGoods;

// The fixture's forge_data.csv: slot 1, forge level 1, item level 0 adds 20.
const long kForgeStep = 20;
// Waiting goods kept to be given their bonus after the loading; the rest are only checked.
const size_t kKeptWaiting = 64;

}  // namespace tableloading_race

TEST(TableLoadingRace, MainThreadReadersNeverSeeATableBeingFilled) {
    using namespace tableloading_race;
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
    REF<Tessarine::ItemAttribute> armour;
    armour.CreateInstance(Tessarine::_Ctor());
    armour->ID = 1;
    armour->Slot = static_cast<Tessarine::EquipSlotClassify>(1);
    armour->Level = 0;
    armour->BD.PhysicDefence = TPoint<long>(40, 0);
    // State 1 has a display row in the fixture's battle_buff.csv.
    const auto describe = [] {
        return std::string(Tessarine::QMSkillUnit::GetSkillEffectDesc(
                               static_cast<Tessarine::PassiveSkillState>(1), TPoint<long>(5, 0))
                               .c_str());
    };

    std::atomic<bool> loaderDone(false);
    std::thread loader([&] {
        Tessarine::theAtt.initGlobalDatabase();
        loaderDone = true;
    });
    std::vector<stl::shared_ptr<QMGoods>> waiting;
    std::set<std::string> texts;
    int halfRead = 0;
    for (bool last = false; !last;) {
        last = loaderDone;
        stl::shared_ptr<QMGoods> goods = QMGoods::make(armour.get());
        goods->set_ForgeLev(1);
        if (goods->isForgeBonusPending()) {
            if (!(goods->forgeBonus == Tessarine::BattleData())) ++halfRead;
            if (waiting.size() < kKeptWaiting) waiting.push_back(goods);
        } else if (goods->forgeBonus.PhysicDefence != TPoint<long>(kForgeStep, 0)) {
            ++halfRead;
        }
        texts.insert(describe());
    }
    loader.join();

    ASSERT_TRUE(Tessarine::theAtt.isGlobalDatabaseLoaded());
    EXPECT_EQ(halfRead, 0);
    const std::string loadedText = describe();
    EXPECT_FALSE(loadedText.empty());
    for (const std::string& text : texts) EXPECT_TRUE(text.empty() || text == loadedText) << text;
    for (const stl::shared_ptr<QMGoods>& goods : waiting) {
        EXPECT_TRUE(goods->ApplyPendingForge());
        EXPECT_EQ(goods->forgeBonus.PhysicDefence, TPoint<long>(kForgeStep, 0));
    }
    cocos2d::CCFileUtils::purgeFileUtils();
}
