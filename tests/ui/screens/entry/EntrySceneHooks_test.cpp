// The entry screens' scene hooks that reach into the map: the lead hero's hit
// height from its action shape, and the preloading of a scene file's
// references before the loading screen.

#include "ui/screens/entry/EntrySceneHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/VIUnknown.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCCacheFileUtils.h"
#include "cocos2d/CCFileUtils.h"
#include "engine/ImageTestSupport.h"
#include "map/ActionShape.h"
#include "unit/QMHeroUnit.h"
#include "support/RecordingFileCache.h"

namespace entryscenehooks_test {

using Tessarine::ActionShape;
using Tessarine::EntrySceneHooks;
using Tessarine::QMHeroUnit;

TEST(EntrySceneHooksHitY, TheLeadHeroesActionShapeGivesTheHeight) {
    EntrySceneHooks& hooks = EntrySceneHooks::shared();
    float hitY = -7.0f;
    // No hero, or a hero without a figure: no height, and the caller's value stays.
    EXPECT_FALSE(hooks.getLeadHeroHitY(nullptr, hitY));
    stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
    EXPECT_FALSE(hooks.getLeadHeroHitY(hero.get(), hitY));
    EXPECT_FLOAT_EQ(-7.0f, hitY);

    REF<ActionShape> shape;
    shape.CreateInstance();
    shape->HitPoint = cocos2d::CCPoint(10.0f, 45.0f);
    shape->set_Scale(2.0f);
    hero->SetActionShape(shape.get());
    ASSERT_TRUE(hooks.getLeadHeroHitY(hero.get(), hitY));
    EXPECT_FLOAT_EQ(90.0f, hitY);
    EXPECT_FLOAT_EQ(shape->GetHitY(), hitY);
}

using test_support::RecordingFileCache;

class EntrySceneHooksPreload : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string scene =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Scene><Refs>effect/a.plist\r\nsound/town.ogg\r\nscene/town1.walk</Refs></Scene>";
        bundle.write("scene/town1", image_test_support::Bytes(scene.begin(), scene.end()));
        cocos2d::CCFileUtils::sharedFileUtils()->setCacheFileUtils(&cache);
    }
    void TearDown() override { cocos2d::CCFileUtils::sharedFileUtils()->setCacheFileUtils(nullptr); }

    image_test_support::TempBundle bundle;
    RecordingFileCache cache;
};

TEST_F(EntrySceneHooksPreload, TheSceneFilesReferencesAreQueued) {
    EntrySceneHooks& hooks = EntrySceneHooks::shared();
    hooks.prepareLoadScene("scene/town1");
    EXPECT_EQ((std::vector<std::string>{"effect/a.plist|rb", "sound/town.ogg|rb", "scene/town1.walk|rb"}),
              cache.files);

    // A scene file that is missing, or none at all, queues nothing.
    cache.files.clear();
    hooks.prepareLoadScene("scene/none");
    hooks.prepareLoadScene(nullptr);
    EXPECT_TRUE(cache.files.empty());
}

}  // namespace entryscenehooks_test
