// Animations: frames with delay units, durations, copies, and the animation
// cache with its property-list formats.

#include <gtest/gtest.h>

#include <string>

#include "SpriteTestSupport.h"
#include "cocos2d/CCAnimation.h"
#include "cocos2d/CCAnimationCache.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCDictionary.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCSpriteFrame.h"
#include "cocos2d/CCSpriteFrameCache.h"
#include "cocos2d/CCString.h"

using namespace cocos2d;

namespace ccanimation_test {

// Builds animations out of small solid-colour sprite frames and checks their delay units,
// durations, loop counts, copies and named storage. Before each test the fixture cuts four 16x16
// frames from one 64x16 texture and registers them as f0 to f3 in the shared sprite frame cache.
// The early tests hold animations directly, while the later ones go through the shared animation
// cache, whose property lists name their frames by string. Those names resolve only if the frame
// or its sprite sheet was registered first, so set-up and sheet loading come before any lookup.
class CCAnimationTest : public sprite_test_support::SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        texture = sprite_test_support::solidTexture(64, 16, false);
        for (int i = 0; i < 4; ++i) {
            // Frames lie side by side: frame 2 covers x from 32 to 48, and the fourth ends at the
            // texture's right edge, 64.
            frames[i] = CCSpriteFrame::createWithTexture(texture, CCRect(16.f * i, 0, 16, 16));
            // The format 1 property list finds its frames by these names, so without this step its
            // walk animation would have nothing to show.
            CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(frames[i],
                                                                         ("f" + std::to_string(i)).c_str());
        }
    }

    // The cast is unchecked and the index must be below the frame count, which is why tests assert
    // the count before they call this.
    CCAnimationFrame* frameAt(CCAnimation* a, unsigned int i) {
        return static_cast<CCAnimationFrame*>(a->getFrames()->objectAtIndex(i));
    }

    CCTexture2D* texture = nullptr;
    CCSpriteFrame* frames[4] = {};
};

TEST_F(CCAnimationTest, SpriteFramesLastOneUnitEach) {
    CCArray* list = CCArray::create();
    for (int i = 0; i < 3; ++i) list->addObject(frames[i]);
    // An entry that is no sprite frame is skipped, so four entries give three frames.
    list->addObject(CCString::create("not a frame"));
    CCAnimation* animation = CCAnimation::createWithSpriteFrames(list, 0.1f);
    ASSERT_EQ(animation->getFrames()->count(), 3u);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 3.f);
    EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), 0.1f);
    // Duration is total delay units times delay per unit: 3 * 0.1 = 0.3 seconds.
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.3f);
    EXPECT_EQ(animation->getLoops(), 1u);
    EXPECT_FALSE(animation->getRestoreOriginalFrame());
    EXPECT_EQ(frameAt(animation, 2)->getSpriteFrame(), frames[2]);
    EXPECT_FLOAT_EQ(frameAt(animation, 2)->getDelayUnits(), 1.f);
    EXPECT_EQ(frameAt(animation, 2)->getUserInfo(), nullptr);

    // Each frame added this way lasts one unit, so the total goes from 3 to 5 and the duration to
    // 5 * 0.1 = 0.5.
    animation->addSpriteFrame(frames[3]);
    animation->addSpriteFrameWithTexture(texture, CCRect(0, 0, 8, 8));
    EXPECT_EQ(animation->getFrames()->count(), 5u);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.5f);
    EXPECT_TRUE(frameAt(animation, 4)->getSpriteFrame()->getRect().equals(CCRect(0, 0, 8, 8)));

    // Changing the unit rescales the whole animation, since 5 units * 0.2 = 1.0; the frames
    // themselves keep their unit counts.
    animation->setDelayPerUnit(0.2f);
    EXPECT_FLOAT_EQ(animation->getDuration(), 1.0f);

    CCAnimation* empty = CCAnimation::create();
    EXPECT_EQ(empty->getFrames()->count(), 0u);
    EXPECT_FLOAT_EQ(empty->getDuration(), 0.f);
    // A null list yields an empty animation, not a null pointer; the chained call depends on that.
    EXPECT_EQ(CCAnimation::createWithSpriteFrames(nullptr, 1.f)->getFrames()->count(), 0u);
}

TEST_F(CCAnimationTest, AnimationFramesWithDelayUnitsLoopsAndCopies) {
    // Uneven units tell a sum of units from a plain frame count: 1 + 2 + 1 = 4 units for 3 frames.
    const float units[] = {1, 2, 1};
    CCArray* list = CCArray::create();
    for (int i = 0; i < 3; ++i) {
        CCAnimationFrame* f = new CCAnimationFrame();
        CCDictionary* info = nullptr;
        // Only the middle frame carries user info, so the copy checks further down use index 1.
        if (i == 1) {
            info = CCDictionary::create();
            info->setObject(CCString::create("hit"), "event");
        }
        f->initWithSpriteFrame(frames[i], units[i], info);
        list->addObject(f);
        // The array holds its own reference, so dropping the one from new leaves the frame to the
        // array.
        f->release();
    }
    CCAnimation* animation = CCAnimation::create(list, 0.1f, 3);
    animation->setRestoreOriginalFrame(true);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 4.f);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.4f);
    EXPECT_EQ(animation->getLoops(), 3u);
    // The same 4 units at 0.5 seconds each last 2 seconds.
    EXPECT_FLOAT_EQ(CCAnimation::create(list, 0.5f)->getDuration(), 2.f);

    // A copy comes back with a reference owned by the caller, hence the release after the checks.
    CCAnimation* copy = static_cast<CCAnimation*>(animation->copy());
    EXPECT_FLOAT_EQ(copy->getDuration(), 0.4f);
    EXPECT_EQ(copy->getLoops(), 3u);
    EXPECT_TRUE(copy->getRestoreOriginalFrame());
    EXPECT_EQ(copy->getFrames()->count(), 3u);
    copy->release();

    // A copied frame has its own sprite frame and user info.
    CCAnimationFrame* second = frameAt(animation, 1);
    CCAnimationFrame* frameCopy = static_cast<CCAnimationFrame*>(second->copy());
    EXPECT_NE(frameCopy->getSpriteFrame(), second->getSpriteFrame());
    EXPECT_TRUE(frameCopy->getSpriteFrame()->getRect().equals(frames[1]->getRect()));
    ASSERT_NE(frameCopy->getUserInfo(), nullptr);
    // Different dictionaries with equal content show that the user info was copied and not shared.
    EXPECT_NE(frameCopy->getUserInfo(), second->getUserInfo());
    EXPECT_STREQ(frameCopy->getUserInfo()->valueForKey("event")->getCString(), "hit");
    EXPECT_FLOAT_EQ(frameCopy->getDelayUnits(), 2.f);
    frameCopy->release();

    // Replacing the frames recomputes the length.
    CCArray* shorter = CCArray::createWithObject(list->objectAtIndex(1));
    // The one remaining frame has 2 units and the delay per unit is still 0.1, so the duration
    // becomes 0.2.
    animation->setFrames(shorter);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.2f);
}

TEST_F(CCAnimationTest, FramesFromImageFiles) {
    image_test_support::TempBundle bundle;
    bundle.write("anim/a.png", image_test_support::solidPng(12, 6, 0, 255, 0));
    CCAnimation* animation = CCAnimation::create();
    animation->addSpriteFrameWithFileName("anim/a.png");
    // A file that can't be loaded adds no frame, which keeps the count at 1.
    animation->addSpriteFrameWithFileName("anim/missing.png");
    ASSERT_EQ(animation->getFrames()->count(), 1u);
    // A frame made from a file covers the whole image, here 12x6.
    EXPECT_TRUE(frameAt(animation, 0)->getSpriteFrame()->getRect().equals(CCRect(0, 0, 12, 6)));
}

TEST_F(CCAnimationTest, CacheStoresReplacesAndRemovesByName) {
    CCAnimationCache* cache = CCAnimationCache::sharedAnimationCache();
    // Both animations use the same list, so only comparing pointers can tell which one the cache
    // returns.
    CCArray* list = CCArray::createWithObject(frames[0]);
    CCAnimation* walk = CCAnimation::createWithSpriteFrames(list, 0.1f);
    CCAnimation* run = CCAnimation::createWithSpriteFrames(list, 0.05f);
    cache->addAnimation(walk, "walk");
    EXPECT_EQ(cache->animationByName("walk"), walk);
    // Adding under a name already in use replaces the earlier animation.
    cache->addAnimation(run, "walk");
    EXPECT_EQ(cache->animationByName("walk"), run);
    EXPECT_EQ(cache->animationByName("none"), nullptr);
    EXPECT_EQ(cache->animationByName(nullptr), nullptr);
    cache->removeAnimationByName("walk");
    EXPECT_EQ(cache->animationByName("walk"), nullptr);
    // Removing an unknown name must do nothing.
    cache->removeAnimationByName("none");

    cache->addAnimation(walk, "walk");
    // The purge discards the shared instance, so the local pointer must not be used afterwards;
    // the next line asks for the instance again and finds it empty.
    CCAnimationCache::purgeSharedAnimationCache();
    EXPECT_EQ(CCAnimationCache::sharedAnimationCache()->animationByName("walk"), nullptr);
}

// Format 1 has no properties entry and lists frames as bare names. The walk entry mixes known and
// unknown names, ghost has only an unknown one, and bare has no frame list at all.
const char kAnimationsV1[] =
    "<plist><dict><key>animations</key><dict>"
    "<key>walk</key><dict><key>delay</key><real>0.25</real>"
    "<key>frames</key><array><string>f0</string><string>nope</string><string>f2</string></array></dict>"
    "<key>ghost</key><dict><key>delay</key><real>0.25</real>"
    "<key>frames</key><array><string>nope</string></array></dict>"
    "<key>bare</key><dict><key>delay</key><real>1</real></dict>"
    "</dict></dict></plist>";

// Format 2 names its sprite sheets and gives each frame its own delay units and optional
// notification. The missing frame carries 5 units, so counting it by mistake would turn the
// expected total of 4 into 9. The idle entry holds a delay that is no number and a negative loop
// count.
const char kAnimationsV2[] =
    "<plist><dict>"
    "<key>properties</key><dict><key>format</key><integer>2</integer>"
    "<key>spritesheets</key><array><string>anim/sheet.plist</string></array></dict>"
    "<key>animations</key><dict>"
    "<key>attack</key><dict><key>delayPerUnit</key><real>0.1</real><key>loops</key><integer>2</integer>"
    "<key>restoreOriginalFrame</key><true/><key>frames</key><array>"
    "<dict><key>spriteframe</key><string>s0</string><key>delayUnits</key><real>1</real></dict>"
    "<dict><key>spriteframe</key><string>s1</string><key>delayUnits</key><real>3</real>"
    "<key>notification</key><dict><key>hit</key><string>1</string></dict></dict>"
    "<dict><key>spriteframe</key><string>missing</string><key>delayUnits</key><real>5</real></dict>"
    "</array></dict>"
    "<key>idle</key><dict><key>delayPerUnit</key><real>nan</real><key>loops</key><integer>-4</integer>"
    "<key>frames</key><array><dict><key>spriteframe</key><string>s0</string></dict></array></dict>"
    "</dict></dict></plist>";

// Two 8x8 frames side by side fill the 16x8 image. The texture name is given relative to the
// sheet's own folder.
const char kSheet[] =
    "<plist><dict><key>frames</key><dict>"
    "<key>s0</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key><string>{0,0}</string>"
    "<key>sourceSize</key><string>{8,8}</string></dict>"
    "<key>s1</key><dict><key>frame</key><string>{{8,0},{8,8}}</string><key>offset</key><string>{0,0}</string>"
    "<key>sourceSize</key><string>{8,8}</string></dict>"
    "</dict><key>metadata</key><dict><key>format</key><integer>1</integer>"
    "<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>";

TEST_F(CCAnimationTest, CacheReadsBothPlistFormats) {
    image_test_support::TempBundle bundle;
    auto write = [&](const char* name, const char* text) {
        // The length leaves out the terminating zero, so the file holds just the text.
        bundle.write(name, image_test_support::Bytes(text, text + std::char_traits<char>::length(text)));
    };
    write("anim/v1.plist", kAnimationsV1);
    write("anim/v2.plist", kAnimationsV2);
    write("anim/sheet.plist", kSheet);
    // The XML stops before its elements are closed, to exercise the parse failure path.
    write("anim/bad.plist", "<plist><dict><key>animations</key>");
    write("anim/format9.plist",
          "<plist><dict><key>properties</key><dict><key>format</key><integer>9</integer></dict>"
          "<key>animations</key><dict/></dict></plist>");
    bundle.write("anim/sheet.png", image_test_support::solidPng(16, 8, 255, 0, 0));
    CCAnimationCache* cache = CCAnimationCache::sharedAnimationCache();

    cache->addAnimationsWithFile("anim/v1.plist");
    CCAnimation* walk = cache->animationByName("walk");
    ASSERT_NE(walk, nullptr);
    // The unknown frame is left out.
    ASSERT_EQ(walk->getFrames()->count(), 2u);
    EXPECT_EQ(frameAt(walk, 1)->getSpriteFrame(), frames[2]);
    // Two frames remain at 0.25 seconds each; counting the unknown one would give 0.75.
    EXPECT_FLOAT_EQ(walk->getDuration(), 0.5f);
    // An animation left with no usable frame is not stored, whether its names were unknown or its
    // list was absent.
    EXPECT_EQ(cache->animationByName("ghost"), nullptr);
    EXPECT_EQ(cache->animationByName("bare"), nullptr);

    // Format 2 loads its sprite sheet first.
    cache->addAnimationsWithFile("anim/v2.plist");
    CCAnimation* attack = cache->animationByName("attack");
    ASSERT_NE(attack, nullptr);
    ASSERT_EQ(attack->getFrames()->count(), 2u);
    // Frames s0 and s1 contribute 1 + 3 = 4 units, which at 0.1 last 0.4 seconds.
    EXPECT_FLOAT_EQ(attack->getTotalDelayUnits(), 4.f);
    EXPECT_FLOAT_EQ(attack->getDuration(), 0.4f);
    EXPECT_EQ(attack->getLoops(), 2u);
    EXPECT_TRUE(attack->getRestoreOriginalFrame());
    ASSERT_NE(frameAt(attack, 1)->getUserInfo(), nullptr);
    // The notification dictionary of a frame arrives as its user info.
    EXPECT_STREQ(frameAt(attack, 1)->getUserInfo()->valueForKey("hit")->getCString(), "1");
    EXPECT_TRUE(frameAt(attack, 1)->getSpriteFrame()->getRect().equals(CCRect(8, 0, 8, 8)));
    // Values that are no numbers read as 0; a negative loop count as once.
    CCAnimation* idle = cache->animationByName("idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_FLOAT_EQ(idle->getDelayPerUnit(), 0.f);
    EXPECT_EQ(idle->getLoops(), 1u);

    // A sprite shows a frame of a cached animation.
    CCSprite* sprite = CCSprite::createWithSpriteFrameName("s0");
    // This name exists only because loading the format 2 file brought in its sheet.
    ASSERT_NE(sprite, nullptr);
    // Index 1 counts from zero and picks s1, whose rectangle starts at x = 8.
    sprite->setDisplayFrameWithAnimationName("attack", 1);
    EXPECT_TRUE(sprite->getTextureRect().equals(CCRect(8, 0, 8, 8)));

    // Broken XML, an unknown format, an absent file, a null dictionary and an empty one must each
    // be ignored without disturbing the animations stored before.
    cache->addAnimationsWithFile("anim/bad.plist");
    cache->addAnimationsWithFile("anim/format9.plist");
    cache->addAnimationsWithFile("anim/none.plist");
    cache->addAnimationsWithDictionary(nullptr);
    cache->addAnimationsWithDictionary(CCDictionary::create());
    EXPECT_NE(cache->animationByName("attack"), nullptr);
}

}  // namespace ccanimation_test
