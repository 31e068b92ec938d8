#pragma once
// The market fixture scene (scene/market/market.xml under the fixture folder)
// and its records: shared by the headless scene test and the offscreen render.
//
// The street is 960 x 320 points, twice as wide as a 480 x 320 view. Layer 0
// sky, 1 far hills (a red tower at x 160..192, y 128..176), 2 mist (no
// "Flags": hidden), 4 ground (y 0..96) with a 30 x 10 walk grid, 5 the
// figures (hero, shopkeeper, a guard switched off with Flags 257, a bandit)
// and a .tpxml lantern, 6 a tree cut from a props sheet by a .pic and
// chimney smoke. Figures are 32 x 48 cells standing on their feet: a body
// 16 wide and 32 high above the feet, clear pixels around it.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "battle/BattleNpcAttribute.h"
#include "cocos2d/CCGeometry.h"
#include "map/PlacementTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/PopulaceAttribute.h"

namespace market_scene_support {

const char* const kMarketFile = "scene/market/market.xml";
const char* const kShopkeeperGuid = "4D000001-0000-0000-0000-000000000001";
const char* const kBanditGuid = "B0000101-0000-0000-0000-000000000101";

// Where the file puts the figures (their feet).
const cocos2d::CCPoint kHeroAt(120, 40);
const cocos2d::CCPoint kShopkeeperAt(300, 40);
const cocos2d::CCPoint kGuardAt(200, 40);  // switched off: never shown
const cocos2d::CCPoint kBanditAt(700, 40);

// A point on a figure's body standing at p.
inline cocos2d::CCPoint BodyPoint(const cocos2d::CCPoint& p) {
    return cocos2d::CCPoint(p.x, p.y + 16);
}

inline std::string FixtureText(const std::string& rel) {
    std::ifstream in(std::string(TEST_FIXTURES_DIR) + "/" + rel, std::ios::binary);
    EXPECT_TRUE(in.good()) << rel;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// For its lifetime the store's NPC and battle NPC tables hold the market's
// records, and the NPC functions are registered.
class MarketRecords {
public:
    MarketRecords()
        : m_npcs(Tessarine::theAtt.m_PopulaceAttribute, FixtureText("db/market/populaceattribute.xml")),
          m_monsters(Tessarine::theAtt.m_BattleNpcAttribute, FixtureText("db/market/battlenpcattribute.xml")) {
        Tessarine::PopulaceFunctionEffector::RegisterEffectors();
    }

private:
    placement_test_support::StoreTableSwap<Tessarine::PopulaceAttribute> m_npcs;
    placement_test_support::StoreTableSwap<Tessarine::BattleNpcAttribute> m_monsters;
};

}  // namespace market_scene_support
