/*
 * Runs AttributeContent::initGlobalDatabase() on db/ folders laid out on disk and checks the lists
 * and records it fills. The fixture points the shared CCFileUtils at a new temp folder, so a test
 * first puts files into the bundle, then creates a store and loads it. global.xml acts as the
 * gate: without one that parses, the loaded flag stays down and a later call starts again, while
 * an absent vip.xml costs only its own lists. Further tests load from several threads at once and
 * load the sample bundle.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/KdxHelper.h"
#include "cocos2d/CCFileUtils.h"
#include "tables/AttributeContent.h"

using namespace Tessarine;

namespace globaldatabase_test {

// A store of its own per test: theAtt fills its global database only once
// per process.
struct StoreReleaser {
    // unique_ptr would use delete by default; the store is given up through Release() instead,
    // also when an ASSERT ends the test early.
    void operator()(AttributeContent* store) const { store->Release(); }
};
typedef std::unique_ptr<AttributeContent, StoreReleaser> StorePtr;

StorePtr NewStore() { return StorePtr(new AttributeContent()); }

// The two GUIDs differ only in their last digit, so a record that picked up the other one fails
// its comparison.
const char kFixtureGuid8[] = "1A2B3C4D-0001-00ab-0102-030405060708";
const char kFixtureGuid9[] = "1A2B3C4D-0001-00ab-0102-030405060709";

// The bundle is a temp folder that starts as a copy of the fixture db/
// (optionally without some files), and the writable folder a fresh one.
class GlobalDatabaseFixture : public ::testing::Test {
protected:
    // mkdtemp overwrites the X's in place, hence the writable array instead of a pointer to a
    // literal. Both roots must be set before a store loads, because db/ is looked up through the
    // shared CCFileUtils.
    void SetUp() override {
        char tmpl[] = "/tmp/globaldatabase_test.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        bundle = root + "/bundle";
        std::filesystem::create_directories(bundle);
        std::filesystem::create_directories(root + "/data");
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(bundle);
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(root + "/data");
    }
    // The shared file utils are purged so that the next test does not inherit roots inside a
    // deleted folder. The error_code overload keeps a failed removal from throwing out of
    // TearDown.
    void TearDown() override {
        cocos2d::CCFileUtils::purgeFileUtils();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // overwrite_existing lets a test call this twice: the second call puts back a file the test
    // removed, where a plain copy would throw on the files that are still there.
    void copyFixtureDb() {
        std::filesystem::copy(TEST_FIXTURES_DIR "/db", bundle + "/db",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }
    std::string root;
    std::string bundle;
};

}  // namespace globaldatabase_test

using namespace globaldatabase_test;

TEST_F(GlobalDatabaseFixture, FixtureDbLoadsEveryPart) {
    copyFixtureDb();
    StorePtr store = NewStore();
    EXPECT_FALSE(store->isGlobalDatabaseLoaded());
    store->initGlobalDatabase();
    ASSERT_TRUE(store->isGlobalDatabaseLoaded());

    // db/global.xml
    EXPECT_EQ(store->chestCost, (std::vector<int>{5, 10}));
    // Zeros survive in this list and the next, while chestCost above and timeActivity below drop
    // theirs.
    EXPECT_EQ(store->hpRegainList, (std::vector<int>{0, 5, 10, 0}));
    EXPECT_EQ(store->homeFarmChickenGold, (std::vector<int>{0, 5, 10, 0}));
    EXPECT_EQ(store->timeActivity, (std::vector<int>{12, 18}));
    EXPECT_EQ(store->hpMpRegain, (std::vector<int>{5, 10}));
    ASSERT_EQ(store->godConsumes.size(), 1u);
    EXPECT_EQ(store->godConsumes[0].value4, 4);
    ASSERT_EQ(store->landRewards.size(), 1u);
    EXPECT_EQ(store->landRewards[0].itemGuid, _String2Guid(kFixtureGuid8));
    ASSERT_EQ(store->petUpStarTables.size(), 1u);
    // Index 5 is the last of the six pairs in a sub-row; a piece such as 6&60 there gives
    // second[5] = 60.
    EXPECT_EQ(store->petUpStarTables[0].second[5], 60);
    ASSERT_EQ(store->jjcHeatRates.size(), 1u);
    EXPECT_FLOAT_EQ(store->jjcHeatRates[0].value2, 1.25f);
    ASSERT_EQ(store->firstDrawLotteryAwards.size(), 1u);
    EXPECT_EQ(store->firstDrawLotteryAwards[0].itemGuid, _String2Guid(kFixtureGuid9));
    EXPECT_EQ(store->farmfieldOpens.size(), 3u);
    EXPECT_EQ(store->activityOpenBoxCosts.size(), 1u);

    // db/vip.xml
    EXPECT_EQ(store->hometownCostGold, (std::vector<int>{10, 20}));
    EXPECT_EQ(store->buyStamina, (std::vector<int>{20, 40, 80}));

    // db/csv/vip.csv: four level columns become four records.
    ASSERT_EQ(store->vipCapabilities.size(), 4u);
    const int kCharge[] = {0, 100, 500, 1000};
    for (size_t l = 0; l < 4; ++l) {
        const VipCapability& v = store->vipCapabilities[l];
        EXPECT_EQ(v.chargeGold, kCharge[l]) << l;
        // The expected cells follow row * 100 + level, so level 2 wants 402 from row 4 and 7002
        // from row 70. Reading a neighbouring row would be off by 100.
        EXPECT_EQ(v.buyStaminaCount, 400 + static_cast<int>(l)) << l;            // row 4
        EXPECT_EQ(v.extraChest3, 7000 + static_cast<int>(l)) << l;               // row 70
        EXPECT_EQ(v.GetValueForDesc(VIP_DESC_ORIGINAL_SPIRIT_HATCH), l == 0 ? 0 : 1) << l;  // "0" sets it too
        // (1u << 20) - 1 has bits 0 to 19 set, one for each flag cell with text in it. Level 0
        // expects 0, which is what empty cells give.
        EXPECT_EQ(v.flags, l == 0 ? 0u : (1u << 20) - 1) << l;
        EXPECT_STREQ(v.GetStrValueForDesc(VIP_DESC_TEXT51).c_str(), ("name" + std::to_string(l)).c_str());
        // The '&' is part of the returned text: level 2 gives "a2&b2" in one piece, and splitting
        // it is left to the caller.
        EXPECT_STREQ(v.GetStrValueForDesc(VIP_DESC_TEXT52).c_str(),
                     ("a" + std::to_string(l) + "&b" + std::to_string(l)).c_str());
    }
    // Records exist for levels 0 to 3 only, so level 12 is clamped to the last one, which holds
    // 1000.
    EXPECT_EQ(store->GetVipCapability(12)->chargeGold, 1000);
    ASSERT_EQ(store->vipCapabilityDescs.size(), 3u);
    EXPECT_EQ(store->vipCapabilityDescs[2].kind, VIP_DESC_TEXT52);

    // The CSV tables on either side of the VIP tables.
    EXPECT_FALSE(store->heroLevels.empty());
    EXPECT_EQ(store->attFromLevelByProfession.size(), 3u);
    EXPECT_FALSE(store->activityLists.empty());
    EXPECT_FALSE(store->cultureGods.empty());

    // The forge, advance and magic-forge lookups over the fixture tables.
    const ItemForgeAttribute* forge = store->GetItemForgeData(static_cast<EquipSlotClassify>(1), 1, 1);
    ASSERT_NE(forge, nullptr);
    EXPECT_EQ(forge->forgeValue, 25u);
    // No row matches these keys. The lookup answers with nullptr, so a caller has to test the
    // result before using it.
    EXPECT_EQ(store->GetItemForgeData(static_cast<EquipSlotClassify>(1), 3, 0), nullptr);
    const ItemAdvanced* advance = store->GetItemAdvancedData(1, 2);
    ASSERT_NE(advance, nullptr);
    EXPECT_EQ(advance->materialCount, 5u);
    EXPECT_EQ(advance->materialGuid, _String2Guid("1A2B3C4D-0001-00ab-0102-030405060709"));
    EXPECT_EQ(store->GetItemAdvancedData(2, 2), nullptr);
    const MagicEquipForgeAttribute* magic = store->GetMagicEquipForgeData(static_cast<EquipSlotClassify>(7), 2);
    ASSERT_NE(magic, nullptr);
    EXPECT_EQ(magic->value1, 300);
    EXPECT_EQ(store->GetMagicEquipForgeData(static_cast<EquipSlotClassify>(8), 2), nullptr);
    EXPECT_EQ(store->guildSkillFirstRows.size(), 2u);
    EXPECT_EQ(store->sceneRandCoordinatesByScene.size(), 2u);
}

// Without global.xml the load stops before it keeps anything and leaves the flag down. That is
// what lets the second call on the same store do the full load once the file is back.
TEST_F(GlobalDatabaseFixture, MissingGlobalXmlReadsNothingAndALaterRunRetries) {
    copyFixtureDb();
    std::filesystem::remove(bundle + "/db/global.xml");
    StorePtr store = NewStore();
    store->initGlobalDatabase();
    EXPECT_FALSE(store->isGlobalDatabaseLoaded());
    // Nothing else was read either, though the files are there.
    EXPECT_TRUE(store->chestCost.empty());
    EXPECT_TRUE(store->vipCapabilities.empty());
    EXPECT_TRUE(store->hometownCostGold.empty());
    EXPECT_TRUE(store->itemForges.empty());
    EXPECT_TRUE(store->guildSkills.empty());

    copyFixtureDb();
    store->initGlobalDatabase();
    ASSERT_TRUE(store->isGlobalDatabaseLoaded());
    EXPECT_EQ(store->chestCost, (std::vector<int>{5, 10}));
    EXPECT_EQ(store->vipCapabilities.size(), 4u);
    EXPECT_EQ(store->hometownCostGold, (std::vector<int>{10, 20}));
    EXPECT_FALSE(store->itemForges.empty());

    // Once loaded, a further run reads nothing (the lists would grow).
    store->initGlobalDatabase();
    EXPECT_EQ(store->chestCost, (std::vector<int>{5, 10}));
    EXPECT_EQ(store->guildSkillFirstRows.size(), 2u);
}

TEST_F(GlobalDatabaseFixture, MalformedGlobalXmlCountsAsMissing) {
    copyFixtureDb();
    {
        std::FILE* f = std::fopen((bundle + "/db/global.xml").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // ChestCost is still open when the closing global tag arrives, so the parse fails as a
        // whole and the 5 is not kept.
        std::fputs("<global><ChestCost>5</global>", f);
        std::fclose(f);
    }
    StorePtr store = NewStore();
    store->initGlobalDatabase();
    EXPECT_FALSE(store->isGlobalDatabaseLoaded());
    EXPECT_TRUE(store->chestCost.empty());
}

TEST_F(GlobalDatabaseFixture, MissingVipXmlLeavesOnlyItsListsEmpty) {
    copyFixtureDb();
    std::filesystem::remove(bundle + "/db/vip.xml");
    StorePtr store = NewStore();
    store->initGlobalDatabase();
    ASSERT_TRUE(store->isGlobalDatabaseLoaded());
    // Empty, not a single 0: the list reader leaves one 0 for an element it cannot find in a
    // parsed document, so these lists were not read at all.
    EXPECT_TRUE(store->hometownCostGold.empty());
    EXPECT_TRUE(store->hometownExchangeCopper.empty());
    EXPECT_TRUE(store->buyStamina.empty());
    // The level records come from db/csv/vip.csv and do not depend on vip.xml.
    EXPECT_EQ(store->vipCapabilities.size(), 4u);
}

// Several workers at once: exactly one fills the database, and a reader that
// sees the flag sees every table complete.
TEST_F(GlobalDatabaseFixture, ConcurrentWorkersFillOnceAndPublishWhenComplete) {
    copyFixtureDb();
    // A store fills only once, so each round needs a new one to give the threads another chance to
    // interleave differently.
    for (int round = 0; round < 4; ++round) {
        StorePtr store = NewStore();
        std::atomic<bool> go{false};
        std::atomic<int> readerChecks{0};
        // The reader starts before the workers and spins on the flag, so it looks at the tables
        // soon after they are published. Each one found complete adds one to readerChecks.
        std::thread reader([&] {
            while (!store->isGlobalDatabaseLoaded()) std::this_thread::yield();
            // Filled last: complete only if the flag was published after it.
            if (store->hometownCostGold == std::vector<int>{10, 20}) ++readerChecks;
            if (store->vipCapabilities.size() == 4u) ++readerChecks;
            if (store->guildSkillFirstRows.size() == 2u) ++readerChecks;
        });
        std::vector<std::thread> workers;
        for (int i = 0; i < 3; ++i) {
            workers.emplace_back([&] {
                while (!go.load()) std::this_thread::yield();
                store->initGlobalDatabase();
            });
        }
        // The workers spin on go so that they enter initGlobalDatabase() close together rather
        // than in the order they were created.
        go = true;
        for (std::thread& t : workers) t.join();
        // The reader leaves its loop only when the flag is up, so this join returns only if a
        // worker has published the database. After it readerChecks no longer changes.
        reader.join();
        ASSERT_TRUE(store->isGlobalDatabaseLoaded());
        EXPECT_EQ(readerChecks.load(), 3) << round;
        // Read once: appended lists would be doubled.
        EXPECT_EQ(store->chestCost, (std::vector<int>{5, 10})) << round;
        EXPECT_EQ(store->buyStamina, (std::vector<int>{20, 40, 80})) << round;
        EXPECT_EQ(store->guildSkills.size(), 3u) << round;
        EXPECT_EQ(store->guildSkillFirstRows.size(), 2u) << round;
    }
}

// The sample bundle carries the same tables.
TEST_F(GlobalDatabaseFixture, TheSampleBundlesDbLoads) {
    // Replaces the bundle root from SetUp, so nothing is copied and the files are read where they
    // lie. TearDown removes only the temp root.
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR "/../../assets");
    StorePtr store = NewStore();
    store->initGlobalDatabase();
    ASSERT_TRUE(store->isGlobalDatabaseLoaded());
    EXPECT_EQ(store->vipCapabilities.size(), 13u);  // VIP 0 to 12
    EXPECT_FALSE(store->chestCost.empty());
    EXPECT_FALSE(store->itemForges.empty());
}
