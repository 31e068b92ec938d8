// The action shape on a running scene and the stepped clock: its sprite file
// and actions, asynchronous and synchronous texture loads (late and stale
// ones), one-shot and timed actions returning to idle, the colour change, the
// facing, scale, depth, shadow and halo, its looks, copies, scene-file keys,
// leaving and entering the scene, and what it does to its unit's labels.
//
// The sprite files and animations are under tests/fixtures/scene/actor; the
// figure's idle frames are 32 x 32 points cut from a 64 x 32 texture whose
// columns 0-15 of each frame are opaque, drawn at twice their size (Box 128),
// standing a quarter of the frame above its feet.

#include "map/ActionShape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCAction.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCGLProgram.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "map/CCHSLPretreatment.h"
#include "map/Layer.h"
#include "map/Scene.h"
#include "map/Shape.h"
#include "map/ShapeFunction.h"
#include "map/ShapeTestSupport.h"
#include "tables/SceneAttribute.h"
#include "unit/QMUnit.h"

namespace actionshape_test {

using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCSprite;
using cocos2d::CCTextureCache;
using kdx_singlebyte::XString;
using Tessarine::ActionShape;
using Tessarine::Layer;
using Tessarine::QMUnit;

// The idle action of kActor shows kIdleTexture and that of kPlain shows scene/actor/air.png, so
// the texture name tells the tests which sprite file is in force.
const char* const kActor = "scene/actor/actor.xml";
const char* const kPlain = "scene/actor/plain.xml";
const char* const kIdleTexture = "scene/actor/actor.png";

bool SameColour(const cocos2d::ccColor3B& a, int r, int g, int b) {
    return a.r == r && a.g == g && a.b == b;
}

// Adds the actor files, a shadow picture and some helpers to the shape fixture. Tests that load
// asynchronously call deliver() before they look at the new action or its scale; tests that pass
// false for the asynchronous flag can look at once.
class ActionShapeTest : public shape_test_support::ShapeFixture {
protected:
    void SetUp() override {
        ShapeFixture::SetUp();
        bundle.link("scene/actor", TEST_FIXTURES_DIR "/scene/actor");
        // The size matters: the halo test expects the halo at half of 40 x 20.
        writePng("fx/shadow/shade.png", 40, 20);
    }
    void TearDown() override {
        // Gives back the references taken by KeptNode, and then the units, before the base fixture
        // takes down what they were used with.
        for (CCNode* node : nodes) node->release();
        nodes.clear();
        units.clear();
        ShapeFixture::TearDown();
    }

    // A figure owned by (and listed in) a layer, standing at p.
    REF<ActionShape> NewFigure(Layer* owner, const CCPoint& p = CCPoint(100, 100)) {
        REF<ActionShape> figure;
        figure.CreateInstance();
        // The owner has to be known before a sprite file is set, because the sprite made then is
        // added to the owner's node. With a null owner the figure stays unlisted.
        figure->m_pOwner = owner;
        figure->set_Location(p, 0);
        if (owner) owner->m_vShapes.push_back(REF<Tessarine::Shape>(figure.get()));
        return figure;
    }
    // The same with the sprite file loaded and idle playing.
    REF<ActionShape> ReadyFigure(const CCPoint& p = CCPoint(100, 100)) {
        REF<ActionShape> figure = NewFigure(layer.get(), p);
        // Loaded synchronously, so the idle action is already there for the check on the next
        // line.
        figure->set_SpriteFile(XString(kActor), false);
        EXPECT_TRUE(figure->GetAnimAction());
        return figure;
    }

    // A unit showing the figure, with an overhead label container.
    stl::shared_ptr<QMUnit> LinkUnit(ActionShape* figure) {
        // Links both ways. The figure refers to its unit weakly (GetUnit() has to be locked), so
        // the units list is what keeps the unit alive until the teardown.
        stl::shared_ptr<QMUnit> unit = stl::shared_ptr<QMUnit>::make();
        unit->SetActionShape(figure);
        figure->SetUnit(unit);
        unit->nameContainer = CCNode::create();
        // create() returns an autoreleased node, which would go when the pool is drained without
        // this reference.
        unit->nameContainer->retain();
        units.push_back(unit);
        return unit;
    }
    CCNode* KeptNode() {
        CCNode* node = CCNode::create();
        node->retain();
        nodes.push_back(node);
        return node;
    }
    // Drops a texture so that its next load goes to the loader thread.
    static void Forget(const char* path) { CCTextureCache::sharedTextureCache()->removeTextureForKey(path); }
    static bool Cached(const std::string& key) {
        return CCTextureCache::sharedTextureCache()->textureForKey(key.c_str()) != nullptr;
    }

    std::vector<stl::shared_ptr<QMUnit>> units;
    std::vector<CCNode*> nodes;
};

// ---- sprite file ----

TEST_F(ActionShapeTest, ASpriteFileGivesTheActionsAndAMirroredSpriteThatIdles) {
    // Loads asynchronously to show the two stages. The sprite, the action name and the texture
    // name are there at once, while the animation, the scale and the body measures wait for the
    // texture to be delivered.
    REF<ActionShape> figure = NewFigure(layer.get(), CCPoint(100, 200));
    figure->SetFlip(true);  // before there is a sprite: applied to the first one
    EXPECT_EQ(figure->GetNode(), nullptr);
    figure->set_SpriteFile(XString(kActor), true);

    // Twelve names; the comments are no rows; the later "攻击" row wins.
    EXPECT_EQ(figure->m_mapActions.size(), 12u);
    // Checked first, because operator[] would add an empty entry for a missing name.
    ASSERT_TRUE(figure->m_mapActions.count(XString("攻击")));
    EXPECT_STREQ(figure->m_mapActions[XString("攻击")]->File.c_str(), "scene/actor/attack.tpxml");

    CCSprite* sprite = figure->GetSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getParent(), layer->GetNode());
    // Depth falls as y grows, so figures lower on the screen are drawn in front: 1048576 - 200
    // here.
    EXPECT_EQ(sprite->getZOrder(), 0x100000 - 200);
    EXPECT_TRUE(sprite->getPosition().equals(CCPoint(100, 200)));
    EXPECT_STREQ(figure->get_ActName().c_str(), "待机");
    EXPECT_TRUE(figure->m_bLoop);
    EXPECT_STREQ(figure->m_strTexture.c_str(), kIdleTexture);
    // -1 marks a width not yet known; the file's value arrives with the animation.
    EXPECT_FLOAT_EQ(figure->BodyWidth, -1.0f);

    ASSERT_TRUE(deliver());
    ASSERT_NE(figure->GetAnimAction(), nullptr);
    EXPECT_FLOAT_EQ(figure->m_fActScale, 2.0f);     // Box 128 over a 64-point texture
    EXPECT_FLOAT_EQ(figure->BodyWidth, 1.5f);       // "AbsParams/BodyWidth" 150
    EXPECT_FLOAT_EQ(figure->FootHeight, 8.0f);      // 32 x anchor 0.25
    EXPECT_FLOAT_EQ(figure->IdleSize.width, 32.0f);
    EXPECT_FLOAT_EQ(figure->IdleSize.height, 32.0f);
    // Mirroring is a negative x scale, so width and direction share one number and the y scale
    // stays positive.
    EXPECT_FLOAT_EQ(sprite->getScaleX(), -2.0f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 2.0f);
    EXPECT_TRUE(figure->IsFlip());

    // The same file again changes nothing; a file that does not parse keeps
    // the sprite and the actions.
    figure->set_SpriteFile(XString(kActor), true);
    EXPECT_EQ(figure->GetSprite(), sprite);
    figure->set_SpriteFile(XString("scene/actor/broken.tpxml"), true);
    EXPECT_EQ(figure->GetSprite(), sprite);
    EXPECT_EQ(figure->m_mapActions.size(), 12u);
    // The new name is remembered although the parse failed; the sprite and its actions still come
    // from the previous file.
    EXPECT_STREQ(figure->get_SpriteFile().c_str(), "scene/actor/broken.tpxml");
}

TEST_F(ActionShapeTest, ANewSpriteFileReplaysTheCurrentActionOrFallsBackToIdle) {
    struct Case {
        const char* first;
        const char* action;
        const char* second;
        const char* playing;
        const char* texture;
    };
    const Case cases[] = {
        {kActor, "跑", kPlain, "待机", "scene/actor/air.png"},  // plain.xml has no run
        {kPlain, "待机", kActor, "待机", kIdleTexture},
        {kPlain, "待机", kPlain, "待机", "scene/actor/air.png"},  // the same file: nothing new
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " -> " + c.second);
        REF<ActionShape> figure = NewFigure(layer.get());
        figure->set_SpriteFile(XString(c.first), false);
        // The first row leaves the run playing. Since kPlain has no action of that name the figure
        // must idle, whereas an action found in both files is played again from the new one.
        ASSERT_TRUE(figure->set_ActName(XString(c.action), true, false, 0));
        figure->set_SpriteFile(XString(c.second), false);
        EXPECT_STREQ(figure->get_ActName().c_str(), c.playing);
        EXPECT_STREQ(figure->m_strTexture.c_str(), c.texture);
    }
}

TEST_F(ActionShapeTest, FiguresShareTheParsedFilesUntilTheFilesMayBeOthers) {
    // The parsed files are shared by all figures, so earlier tests may have left some behind. The
    // counts below need an empty start.
    ActionShape::PurgeParsedFiles();
    REF<ActionShape> first = NewFigure(layer.get());
    REF<ActionShape> second = NewFigure(layer.get());
    first->set_SpriteFile(XString(kPlain), false);
    second->set_SpriteFile(XString(kPlain), false);
    EXPECT_EQ(ActionShape::ParsedFileCount(), 2u);  // the sprite file and its idle
    // The same document object, not merely an equal one: the second figure did not parse the file
    // again.
    EXPECT_EQ(first->m_xmlAct.get(), second->m_xmlAct.get());

    // A file that was missing is read once it is there.
    REF<ActionShape> late = NewFigure(layer.get());
    late->set_SpriteFile(XString("scene/late.xml"), false);
    // The failed read leaves no actions, and must not be remembered as the answer for this name
    // either.
    EXPECT_TRUE(late->m_mapActions.empty());
    writeText("scene/late.xml",
              "<sprite><item ID=\"1\" Name=\"待机\" File=\"scene/actor/idle.tpxml\"/></sprite>");
    late->set_SpriteFile(XString("scene/x.xml"), false);  // another name, so the next is read again
    late->set_SpriteFile(XString("scene/late.xml"), false);
    EXPECT_STREQ(late->m_strTexture.c_str(), kIdleTexture);

    // An update's folder, searched before the bundle, holds another file of the same name.
    writeText("update/scene/actor/plain.xml",
              "<sprite><item ID=\"1\" Name=\"待机\" File=\"scene/actor/idle.tpxml\"/></sprite>");
    ASSERT_TRUE(cocos2d::CCFileUtils::sharedFileUtils()->addDownloadPath(bundle.path("update")));
    REF<ActionShape> updated = NewFigure(layer.get());
    updated->set_SpriteFile(XString(kPlain), false);
    // The name is the same but now leads to another file, so the document parsed earlier must not
    // be handed out. The first figure keeps its old texture, since it was not asked to load again.
    EXPECT_STREQ(updated->m_strTexture.c_str(), kIdleTexture);
    EXPECT_STREQ(first->m_strTexture.c_str(), "scene/actor/air.png");

    // A download replaces a file in place: the application forgets it.
    ASSERT_NE(Tessarine::AppDelegate::s_pfnForgetParsedFiles, nullptr);
    writeText("update/scene/actor/plain.xml",
              "<sprite><item ID=\"1\" Name=\"待机\" File=\"scene/actor/run.tpxml\"/></sprite>");
    // Name and place are both unchanged, so this call is what tells the figures that the contents
    // differ. A path forgets one file; null, used below, forgets them all.
    Tessarine::AppDelegate::s_pfnForgetParsedFiles("scene/actor/plain.xml");
    REF<ActionShape> downloaded = NewFigure(layer.get());
    downloaded->set_SpriteFile(XString(kPlain), false);
    EXPECT_STREQ(downloaded->m_strTexture.c_str(), "scene/actor/run.png");

    // The application's purge of cached data lets them all go.
    ASSERT_NE(ActionShape::ParsedFileCount(), 0u);
    Tessarine::AppDelegate::s_pfnForgetParsedFiles(nullptr);
    EXPECT_EQ(ActionShape::ParsedFileCount(), 0u);
}

// ---- actions ----

TEST_F(ActionShapeTest, ActionsThatCannotPlayAreRefusedAndLeaveTheRunningOne) {
    REF<ActionShape> bare = NewFigure(layer.get());
    // Two overloads are in play. The one with two flags takes loop, asynchronous and a duration in
    // milliseconds and returns whether the action was accepted. The one with two numbers takes a
    // duration and a repeat count, plays at once and returns the animation, or null.
    EXPECT_FALSE(bare->set_ActName(XString("待机"), true, true, 0));  // no sprite file yet
    EXPECT_EQ(bare->set_ActName(XString("待机"), 0, 1), nullptr);

    REF<ActionShape> figure = ReadyFigure();
    cocos2d::CCAction* running = figure->GetAnimAction();
    // Holds a reference, so that the document's address cannot be reused and make the comparison
    // below pass by chance.
    const REF<kdx_singlebyte::XmlParse> document = figure->m_xmlAct;
    struct Case {
        const char* name;
        const char* why;
    };
    const Case cases[] = {
        {"", "no name"},
        {"飞", "not in the sprite file"},
        {"头像", "a picture, not a .tpxml"},
        {"大写", "the extension test is case-sensitive"},
        {"坏", "the .tpxml does not parse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(figure->set_ActName(XString(c.name), true, true, 0));
        EXPECT_EQ(figure->set_ActName(XString(c.name), 0, 1), nullptr);
        EXPECT_STREQ(figure->get_ActName().c_str(), "待机");
        // The playing action's document is kept, whatever failed to parse.
        EXPECT_EQ(figure->m_xmlAct.get(), document.get());
        EXPECT_EQ(figure->GetAnimAction(), running);
    }

    // A texture that is missing is found out by the load: nothing new plays.
    EXPECT_TRUE(figure->set_ActName(XString("无图"), true, true, 0));
    ASSERT_TRUE(deliver());
    EXPECT_EQ(figure->GetAnimAction(), running);
}

TEST_F(ActionShapeTest, TheRunningLoopIsNotReloadedAndTheHitReactionDoesNotCutAOneShotAction) {
    REF<ActionShape> figure = ReadyFigure();
    cocos2d::CCAction* idle = figure->GetAnimAction();
    // Asking for the loop that is already running succeeds without a restart: the same action
    // object stays and no load is queued.
    EXPECT_TRUE(figure->set_ActName(XString("待机"), true, true, 0));
    EXPECT_EQ(figure->GetAnimAction(), idle);
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->getAsyncPendingCount(), 0);

    ASSERT_TRUE(figure->set_ActName(XString("攻击"), false, true, 300));
    // Refused although the attack's texture has not come yet: the one-shot action counts as
    // current from the moment it is accepted.
    EXPECT_FALSE(figure->set_ActName(XString("挨打"), true, true, 0));
    EXPECT_STREQ(figure->get_ActName().c_str(), "攻击");
    ASSERT_TRUE(deliver());
    EXPECT_NE(figure->GetAnimAction(), idle);
    EXPECT_FALSE(figure->set_ActName(XString("挨打"), false, true, 200));

    // The attack runs its 300 ms (the first frame starts the clock), then idles.
    frame(0.0f);
    // 0.25 s lies within the 300 ms; the next step reaches 0.35 s and ends the attack.
    frame(0.25f);
    EXPECT_STREQ(figure->get_ActName().c_str(), "攻击");
    frame(0.1f);
    EXPECT_STREQ(figure->get_ActName().c_str(), "待机");
    // The hit reaction, refused twice above, is accepted once the figure idles again.
    EXPECT_TRUE(figure->set_ActName(XString("挨打"), false, true, 200));
}

TEST_F(ActionShapeTest, ACompletionOfAnOlderActionIsIgnored) {
    REF<ActionShape> figure = ReadyFigure();
    ASSERT_TRUE(figure->set_ActName(XString("攻击"), true, true, 0));
    // Overtakes the attack before any texture is delivered. Both textures end up in the cache, but
    // just the run may be played.
    ASSERT_TRUE(figure->set_ActName(XString("跑"), true, true, 0));
    ASSERT_TRUE(deliver());
    cocos2d::CCAction* run = figure->GetAnimAction();
    ASSERT_NE(run, nullptr);
    // Held, so that an action started again cannot take its address.
    run->retain();
    EXPECT_STREQ(figure->m_strTexture.c_str(), "scene/actor/run.png");
    EXPECT_FLOAT_EQ(figure->m_fActScale, 1.0f);

    cocos2d::CCTexture2D* attack = CCTextureCache::sharedTextureCache()->textureForKey("scene/actor/attack.png");
    cocos2d::CCTexture2D* runTexture = CCTextureCache::sharedTextureCache()->textureForKey("scene/actor/run.png");
    ASSERT_NE(attack, nullptr);
    ASSERT_NE(runTexture, nullptr);
    const long long now = Tessarine::ShapeFunction::GetTime();
    struct Case {
        cocos2d::CCTexture2D* texture;
        const char* path;
        const char* name;
        bool starts;
    };
    // A completion counts when it brings a texture and both its path and its action name match the
    // current action. The first four rows each break at least one of these, and the last meets
    // them all.
    const Case cases[] = {
        {attack, "scene/actor/attack.png", "攻击", false},
        {runTexture, "scene/actor/run.png", "攻击", false},
        {attack, "scene/actor/attack.png", "跑", false},
        {nullptr, "scene/actor/run.png", "跑", false},
        {runTexture, "scene/actor/run.png", "跑", true},  // the current one starts again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.name);
        // Called directly, as the loader would call it, to control exactly which completion
        // arrives.
        figure->OnAsynchLoadFinished_ActionShape(c.texture, XString(c.path), 0, now, XString(c.name), 0);
        EXPECT_EQ(figure->GetAnimAction() != run, c.starts);
    }
    run->release();
}

TEST_F(ActionShapeTest, AOneShotActionWhoseTextureComesTooLateIsNeverShown) {
    struct Case {
        int durationMs;
        double loadSeconds;
        bool shown;
    };
    // The attack's file says 300 ms.
    const Case cases[] = {{300, 0.2, true}, {300, 0.4, false}, {0, 0.29, true}, {0, 0.31, false}, {1000, 0.4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.durationMs) + " ms loaded in " + std::to_string(c.loadSeconds) + " s");
        // The previous row may have left the texture in the cache, and then there would be no wait
        // to measure.
        Forget("scene/actor/attack.png");
        REF<ActionShape> figure = ReadyFigure();
        cocos2d::CCAction* idle = figure->GetAnimAction();
        ASSERT_TRUE(figure->set_ActName(XString("攻击"), false, true, c.durationMs));
        // Time passes between the request and its delivery, which stands for a slow load.
        cocos2d::CCClock::advance(c.loadSeconds);
        ASSERT_TRUE(deliver());
        EXPECT_EQ(figure->GetAnimAction() != idle, c.shown);
    }
}

TEST_F(ActionShapeTest, AOneShotActionIdlesWithTheMirroringItStartedWith) {
    REF<ActionShape> figure = ReadyFigure();
    ASSERT_TRUE(figure->set_ActName(XString("挨打"), false, true, 200));
    ASSERT_TRUE(deliver());
    // Turned while the hit reaction plays. The return to idle brings back the mirroring from the
    // start of the action, so this change does not last.
    figure->SetFlip(true);
    frame(0.0f);
    frame(0.25f);
    EXPECT_STREQ(figure->get_ActName().c_str(), "待机");
    EXPECT_FALSE(figure->IsFlip());
    EXPECT_GT(figure->GetSprite()->getScaleX(), 0.0f);
}

TEST_F(ActionShapeTest, SynchronousLoadsPlayAtOnceAndRefuseHugeTextures) {
    REF<ActionShape> figure = ReadyFigure();
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->getAsyncPendingCount(), 0);
    cocos2d::CCAction* idle = figure->GetAnimAction();
    // No delivery is needed: the new action is in place when the call returns.
    EXPECT_TRUE(figure->set_ActName(XString("攻击"), true, false, 0));
    EXPECT_NE(figure->GetAnimAction(), idle);
    EXPECT_FLOAT_EQ(figure->m_fActScale, 1.0f);

    cocos2d::CCAction* attack = figure->GetAnimAction();
    EXPECT_FALSE(figure->set_ActName(XString("巨"), true, false, 0));  // 2050 points wide
    // The refusal comes without leaving the oversized texture in the cache.
    EXPECT_FALSE(Cached("scene/actor/huge.png"));
    // Unlike the asynchronous call, this one knows at once that the texture is missing and can
    // refuse.
    EXPECT_FALSE(figure->set_ActName(XString("无图"), true, false, 0));
    EXPECT_EQ(figure->GetAnimAction(), attack);

    // Additive light when the animation asks for it.
    EXPECT_TRUE(figure->set_ActName(XString("亮"), true, false, 0));
    EXPECT_EQ(figure->GetSprite()->getBlendFunc().src, static_cast<GLenum>(CC_GL_SRC_ALPHA));
    EXPECT_EQ(figure->GetSprite()->getBlendFunc().dst, static_cast<GLenum>(CC_GL_ONE));
}

TEST_F(ActionShapeTest, TimedAndRepeatedActionsPlayAtOnceThenIdle) {
    struct Case {
        int ms;
        int repeats;
        float seconds;
        bool sequence;
    };
    // A repeat count plays whole cycles, so 2 x 300 ms last 0.6 s. Without one, the duration sets
    // the end, and a duration of 0 stands for one cycle.
    const Case cases[] = {
        {0, 2, 0.6f, true},     // two 300 ms cycles
        {500, 0, 0.5f, false},  // cycles for 500 ms
        {0, 0, 0.3f, false},    // one cycle's time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ms) + " ms x " + std::to_string(c.repeats));
        REF<ActionShape> figure = ReadyFigure();
        cocos2d::CCFiniteTimeAction* animation = figure->set_ActName(XString("攻击"), c.ms, c.repeats);
        ASSERT_NE(animation, nullptr);
        EXPECT_TRUE(figure->m_bLoop);  // left as the idle loop set it
        EXPECT_STREQ(figure->get_ActName().c_str(), "攻击");
        // The kind of composite tells the two ways apart: repeats are followed by the return to
        // idle in a sequence, while a timed action runs beside its timer in a spawn.
        EXPECT_EQ(dynamic_cast<cocos2d::CCSequence*>(figure->GetAnimAction()) != nullptr, c.sequence);
        EXPECT_EQ(dynamic_cast<cocos2d::CCSpawn*>(figure->GetAnimAction()) != nullptr, !c.sequence);
        frame(0.0f);
        // Stops 50 ms before the end, and the next step goes 50 ms past it: for two cycles, 0.55 s
        // and then 0.65 s.
        frame(c.seconds - 0.05f);
        EXPECT_STREQ(figure->get_ActName().c_str(), "攻击");
        frame(0.1f);
        EXPECT_STREQ(figure->get_ActName().c_str(), "待机");
    }

    REF<ActionShape> figure = ReadyFigure();
    for (const char* name : {"空", "无图"}) {
        SCOPED_TRACE(name);
        // This overload loads synchronously, so an empty animation and a missing texture both show
        // at once, and the action name stays as it was.
        EXPECT_EQ(figure->set_ActName(XString(name), 0, 1), nullptr);
        EXPECT_STREQ(figure->get_ActName().c_str(), "待机");
    }
}

TEST_F(ActionShapeTest, TheColourChangeRecoloursTheActionTextures) {
    struct Case {
        float h, s, l;
        bool recoloured;
        float hue;
    };
    // The expected hue is (H + 360) / 360, less 1 when that exceeds 1: 350 gives 710 / 360 - 1,
    // about 0.972, and -90 gives 0.75. H = 0 gives exactly 1, which is not reduced. In the last
    // row all three values are too small to count as a change.
    const Case cases[] = {
        {350, 0, 0, true, 710.0f / 360.0f - 1.0f},
        {-90, 0, 0, true, 0.75f},
        {0, 50, -20, true, 1.0f},  // a hue of exactly 1 is kept
        {0.00005f, -0.00005f, 0.00009f, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + " " + std::to_string(c.s) + " " + std::to_string(c.l));
        // Textures kept from the previous row would make the cache checks below meaningless.
        CCTextureCache::sharedTextureCache()->removeAllTextures();
        REF<ActionShape> figure = NewFigure(layer.get());
        // Set before the sprite file, because the first texture load already has to use them.
        figure->H = c.h;
        figure->S = c.s;
        figure->L = c.l;
        figure->set_SpriteFile(XString(kActor), false);
        if (c.recoloured) {
            // Built just for its cache key. A recoloured texture is stored under a key of its own,
            // so the plain key must stay empty.
            Tessarine::CCHSLPretreatment* want = Tessarine::CCHSLPretreatment::create(c.hue, c.s / 100, c.l / 100);
            EXPECT_TRUE(Cached(CCTextureCache::cacheKey(kIdleTexture, want)));
            EXPECT_FALSE(Cached(kIdleTexture));
        } else {
            EXPECT_TRUE(Cached(kIdleTexture));
        }
    }
}

TEST_F(ActionShapeTest, PrepareFileWarmsTheActionsOfItsMode) {
    struct Case {
        int mode;
        bool run, air, hit, attack;
    };
    // The modes build on each other: 0 warms idle and run, 1 adds the air and hit actions, 2 adds
    // the attack.
    const Case cases[] = {
        {0, true, false, false, false},
        {1, true, true, true, false},
        {2, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        REF<ActionShape> figure = ReadyFigure();
        // Emptied after the figure is ready, so that an idle texture found later must have come
        // from PrepareFile.
        CCTextureCache::sharedTextureCache()->removeAllTextures();
        figure->PrepareFile(c.mode);
        figure->PrepareFileByActName(XString("飞"));  // unknown: nothing
        ASSERT_TRUE(deliver());
        EXPECT_TRUE(Cached(kIdleTexture));
        EXPECT_EQ(Cached("scene/actor/run.png"), c.run);
        EXPECT_EQ(Cached("scene/actor/air.png"), c.air);
        EXPECT_EQ(Cached("scene/actor/hit.png"), c.hit);
        EXPECT_EQ(Cached("scene/actor/attack.png"), c.attack);
    }
}

// ---- facing, scale, depth ----

TEST_F(ActionShapeTest, FacingFlipsOnceAndKeepsTheUnitsLabelsReadable) {
    REF<ActionShape> figure = ReadyFigure();
    stl::shared_ptr<QMUnit> unit = LinkUnit(figure.get());
    // A second unit, the owner of this figure as a pet, whose pet label has to follow the same
    // turns.
    stl::shared_ptr<QMUnit> petOwner = stl::shared_ptr<QMUnit>::make();
    petOwner->petLabelContainer = KeptNode();
    figure->SetPetOwner(petOwner);
    units.push_back(petOwner);
    const float labelX = unit->nameContainer->getScaleX();

    figure->SetFaceLeftOrRight(true);
    // The repeat is the point: mirroring works by negating scales, so turning left twice without a
    // check would face the figure right again.
    figure->SetFaceLeftOrRight(true);
    EXPECT_TRUE(figure->IsFaceLeft());
    EXPECT_TRUE(figure->IsFlip());
    EXPECT_FLOAT_EQ(figure->GetSprite()->getScaleX(), -2.0f);
    // Negated together with the sprite, so that the two reversals cancel out and the text reads
    // the right way round.
    EXPECT_FLOAT_EQ(unit->nameContainer->getScaleX(), -labelX);
    EXPECT_FLOAT_EQ(petOwner->petLabelContainer->getScaleX(), -1.0f);

    figure->SetFlip(true);  // no change: nothing is negated again
    EXPECT_FLOAT_EQ(figure->GetSprite()->getScaleX(), -2.0f);
    figure->SetFaceLeftOrRight(false);
    EXPECT_FALSE(figure->IsFlip());
    EXPECT_FLOAT_EQ(figure->GetSprite()->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(unit->nameContainer->getScaleX(), labelX);
    EXPECT_FLOAT_EQ(petOwner->petLabelContainer->getScaleX(), 1.0f);
}

TEST_F(ActionShapeTest, ScaleIsLayerTimesAnimationTimesOwnAndSizesShadowAndLabels) {
    // Set before the figure loads, so the layer's factor is part of the scale from the start.
    layer->Scale = 0.5f;
    REF<ActionShape> figure = ReadyFigure();
    stl::shared_ptr<QMUnit> unit = LinkUnit(figure.get());
    figure->SetShadow(7);
    ASSERT_NE(figure->GetShadow(), nullptr);
    figure->SetFlip(true);
    figure->set_Scale(3.0f);

    CCSprite* sprite = figure->GetSprite();
    EXPECT_FLOAT_EQ(sprite->getScaleX(), -3.0f);  // 0.5 x 2 x 3, mirrored
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 3.0f);
    // The last factor is the body width of 1.5 from the actor's file, which gives 2.25. The shadow
    // is not mirrored.
    EXPECT_FLOAT_EQ(figure->GetShadow()->getScaleX(), 0.5f * 3.0f * 1.5f);  // without the animation's scale
    // The inverse of the figure's own scale keeps the labels at a constant size: 3 x 1/3 is 1. The
    // sign cancels the mirroring.
    EXPECT_FLOAT_EQ(unit->nameContainer->getScaleX(), -1.0f / 3.0f);
    EXPECT_FLOAT_EQ(unit->nameContainer->getScaleY(), 1.0f / 3.0f);
    // The 32-point idle frame times the y scale of 3.
    EXPECT_FLOAT_EQ(figure->BoundBox.size.width, 96.0f);
    EXPECT_FLOAT_EQ(figure->BoundBox.size.height, 96.0f);
    // The hit point 16 points up the frame, the feet 8: 8 x 3 in layer units.
    EXPECT_FLOAT_EQ(figure->GetHitY(), 24.0f);

    // A scale of 0 flattens the figure without giving its labels an infinite scale.
    figure->set_Scale(0.0f);
    // The labels keep the 1/3 from the previous scale, since the inverse of 0 cannot be used.
    EXPECT_FLOAT_EQ(unit->nameContainer->getScaleY(), 1.0f / 3.0f);
}

TEST_F(ActionShapeTest, DepthInTheLayerFollowsBiasAndHeight) {
    REF<Tessarine::Scene> map;
    map.CreateInstance();
    map->AttachScene(scene);
    REF<ActionShape> figure = NewFigure(map->GetLayer(Tessarine::Scene::kRoleLayer));
    figure->set_SpriteFile(XString(kActor), false);
    // Given a scene, the shadow goes to that scene's ground layer and not to the layer of the
    // figure.
    figure->SetShadow(map.get());
    ASSERT_NE(figure->GetShadow(), nullptr);
    EXPECT_EQ(figure->GetShadow()->getParent(), map->GetLayer(Tessarine::Scene::kGroundLayer)->GetNode());
    struct Case {
        int bias;
        float x, y;
        int lift;
        float shadowY;
    };
    // The lift moves the shadow and not the sprite: y 300 with a lift of 30 puts the shadow at
    // 330, and y 120 with -40 puts it at 80. The second row has a fraction, to show that depth
    // uses the whole part of y.
    const Case cases[] = {
        {0, 10, 80, 0, 80}, {5, 10, 80.7f, 0, 80.7f}, {-3, 20, 300, 30, 330}, {0, 20, 120, -40, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bias) + " " + std::to_string(c.y));
        figure->set_ZBias(c.bias);
        figure->set_Location(CCPoint(c.x, c.y), c.lift);
        const int y = static_cast<int>(c.y);
        // For the second row this is 5 + 1048576 - 80. The shadow uses the same formula from a
        // higher base, and takes y without the lift.
        EXPECT_EQ(figure->GetSprite()->getZOrder(), c.bias + 0x100000 - y);
        EXPECT_EQ(figure->GetShadow()->getZOrder(), c.bias + 0x200000 - y);
        EXPECT_TRUE(figure->GetSprite()->getPosition().equals(CCPoint(c.x, c.y)));
        EXPECT_TRUE(figure->GetShadow()->getPosition().equals(CCPoint(c.x, c.shadowY)));
    }
    // The bias alone re-sorts the sprite, not the shadow.
    figure->set_ZBias(100);
    // The last row left y at 120. The shadow still has the bias of 0 from that move and takes the
    // new one at the next set_Location.
    EXPECT_EQ(figure->GetSprite()->getZOrder(), 100 + 0x100000 - 120);
    EXPECT_EQ(figure->GetShadow()->getZOrder(), 0 + 0x200000 - 120);
    // Takes the sprite and the shadow out of the map's layers before the map lets go of the scene.
    figure->Detach();
    map->DetachScene();
}

// ---- shadow and halo ----

TEST_F(ActionShapeTest, OneShadowPerFigureInTheSpritesLayerOrTheGround) {
    REF<Tessarine::Scene> map;
    map.CreateInstance();
    map->AttachScene(scene);
    CCNode* ground = map->GetLayer(Tessarine::Scene::kGroundLayer)->GetNode();

    REF<ActionShape> bare = NewFigure(layer.get());
    bare->SetShadow(5);  // no sprite
    EXPECT_EQ(bare->GetShadow(), nullptr);

    REF<ActionShape> noShadow = ReadyFigure();
    noShadow->Flags |= Tessarine::kShapeNoShadow;
    // The flag blocks both forms: a number puts the shadow in the sprite's own layer at that
    // depth, a scene puts it in the ground layer.
    noShadow->SetShadow(5);
    noShadow->SetShadow(map.get());
    EXPECT_EQ(noShadow->GetShadow(), nullptr);

    REF<ActionShape> figure = ReadyFigure(CCPoint(30, 40));
    figure->SetShadow(7);
    CCSprite* first = figure->GetShadow();
    ASSERT_NE(first, nullptr);
    // Held so that it can still be asked for its parent after the figure has let it go.
    first->retain();
    EXPECT_EQ(first->getParent(), layer->GetNode());
    EXPECT_EQ(first->getZOrder(), 7);
    EXPECT_TRUE(first->getPosition().equals(CCPoint(30, 40)));
    EXPECT_EQ(figure->m_pShadowLayer, layer->GetNode());

    // A second shadow replaces the first, in the ground layer this time.
    const unsigned onGround = ground->getChildrenCount();
    figure->SetShadow(map.get());
    EXPECT_EQ(first->getParent(), nullptr);
    first->release();
    ASSERT_NE(figure->GetShadow(), nullptr);
    EXPECT_EQ(figure->GetShadow()->getParent(), ground);
    EXPECT_EQ(figure->GetShadow()->getZOrder(), 0x200000 - 40);
    EXPECT_EQ(ground->getChildrenCount(), onGround + 1);
    figure->SetShadow(map.get());
    // Setting the shadow again in the same layer replaces it too, so the number of children does
    // not grow.
    EXPECT_EQ(ground->getChildrenCount(), onGround + 1);

    // A sprite outside any CCLayer has no layer for a shadow.
    REF<ActionShape> loose;
    loose.CreateInstance();
    loose->set_SpriteFile(XString(kActor), false);
    // The parent is a plain node, so looking upwards from the sprite finds no CCLayer.
    KeptNode()->addChild(loose->GetSprite());
    loose->SetShadow(3);
    EXPECT_EQ(loose->GetShadow(), nullptr);
    EXPECT_EQ(loose->m_pShadowLayer, nullptr);

    figure->Detach();
    map->DetachScene();
}

TEST_F(ActionShapeTest, TheHaloStandsAtTheShadowsCentre) {
    REF<Tessarine::Scene> map;
    map.CreateInstance();
    map->AttachScene(scene);
    REF<ActionShape> figure = NewFigure(map->GetLayer(Tessarine::Scene::kRoleLayer));
    figure->set_SpriteFile(XString(kActor), false);
    // The request is dropped, not kept for later: the shadow made on the next line has no child.
    figure->SetHalo(XString("scene/actor/halo.png"));  // no shadow yet: nowhere to stand
    figure->SetShadow(map.get());
    ASSERT_NE(figure->GetShadow(), nullptr);
    EXPECT_EQ(figure->GetShadow()->getChildrenCount(), 0u);

    figure->SetHalo(XString("scene/actor/halo.png"));
    // The halo is attached to the shadow at once and gets its picture with the delivery, so its
    // size is checked after that.
    ASSERT_EQ(figure->GetShadow()->getChildrenCount(), 1u);
    ASSERT_TRUE(deliver());
    CCNode* halo = static_cast<CCNode*>(figure->GetShadow()->getChildren()->objectAtIndex(0));
    EXPECT_TRUE(halo->getPosition().equals(CCPoint(20, 10)));  // half of the 40 x 20 shadow
    // The figure stands at y 100, so this is the depth its shadow has in the ground layer.
    EXPECT_EQ(halo->getZOrder(), 0x200000 - 100);
    EXPECT_FLOAT_EQ(halo->getContentSize().width, 8.0f);
    figure->Detach();
    map->DetachScene();
}

// ---- visibility, hits, looks ----

TEST_F(ActionShapeTest, VisibilityCarriesToShadowLabelAndPet) {
    REF<ActionShape> figure = ReadyFigure();
    figure->SetShadow(1);
    stl::shared_ptr<QMUnit> unit = LinkUnit(figure.get());
    // A pet figure hanging on the unit, to show that visibility passes through the unit to another
    // figure.
    unit->petActionShape = NewFigure(layer.get());
    unit->petActionShape->set_SpriteFile(XString(kPlain), false);
    // Hidden first and shown second, so both steps are real changes from the visible start.
    for (int v : {0, 1}) {
        SCOPED_TRACE(v);
        figure->set_Visible(v);
        EXPECT_EQ(figure->get_Visible(), v != 0);
        EXPECT_EQ(figure->GetSprite()->isVisible(), v != 0);
        EXPECT_EQ(figure->GetShadow()->isVisible(), v != 0);
        EXPECT_EQ(unit->nameContainer->isVisible(), v != 0);
        EXPECT_EQ(unit->petActionShape->get_Visible(), v != 0);
        EXPECT_EQ(unit->petActionShape->GetSprite()->isVisible(), v != 0);
    }
}

TEST_F(ActionShapeTest, HitsTestTheFramesPixelsUnlessNeverHit) {
    REF<ActionShape> figure = ReadyFigure(CCPoint(100, 100));
    // Drawn twice its size, anchored at (0.5, 0.25): the box spans 68..132 by
    // 84..148, its left half opaque.
    struct Case {
        float x, y;
        int result;
    };
    // 2 is an opaque pixel, 1 a clear pixel inside the box, 0 outside. For x 84 the column is (84
    // - 68) / 2 = 8, in the opaque half; for 116 it is 24, in the clear half. The last point is
    // below the lower edge at 84.
    const Case cases[] = {{84, 110, 2}, {116, 110, 1}, {150, 110, 0}, {84, 80, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(figure->HitTest(CCPoint(c.x, c.y)), c.result);
    }
    // The flag wins over the pixels: the point that gave 2 above now gives 0.
    figure->Flags |= Tessarine::kShapeNeverHit;
    EXPECT_EQ(figure->HitTest(CCPoint(84, 110)), 0);
}

TEST_F(ActionShapeTest, LightenGrayAndDefaultLooksAndTheirReturnOnANewSprite) {
    REF<ActionShape> figure = ReadyFigure();
    CCSprite* sprite = figure->GetSprite();
    cocos2d::CCShaderCache* shaders = cocos2d::CCShaderCache::sharedShaderCache();
    // Fetched so that the sprite's program can be compared with the two it switches between.
    cocos2d::CCGLProgram* normal = shaders->programForKey(kCCShader_PositionTextureColor);
    cocos2d::CCGLProgram* grey = shaders->programForKey(kCCShader_PositionTextureDot3Color);

    figure->SetBlendLighten();
    EXPECT_TRUE(SameColour(sprite->getColor(), 66, 255, 255));
    EXPECT_EQ(sprite->getBlendFunc().dst, static_cast<GLenum>(CC_GL_ONE_MINUS_SRC_ALPHA));
    figure->SetGray(true);
    EXPECT_TRUE(SameColour(sprite->getColor(), 76, 150, 29));
    EXPECT_EQ(sprite->getShaderProgram(), grey);
    EXPECT_TRUE(sprite->IsUseShader());
    figure->SetBlendLighten();  // gray wins
    EXPECT_TRUE(SameColour(sprite->getColor(), 76, 150, 29));
    // Clears the lightened look and leaves gray alone; the two are separate states, and gray
    // decides the colour while it is on.
    figure->SetBlendDefault();
    EXPECT_FALSE(figure->m_bLighten);
    EXPECT_TRUE(SameColour(sprite->getColor(), 76, 150, 29));
    figure->SetGray(false);
    // White because the lightened look was cleared before, so no other look is left to show.
    EXPECT_TRUE(SameColour(sprite->getColor(), 255, 255, 255));
    EXPECT_EQ(sprite->getShaderProgram(), normal);
    EXPECT_FALSE(sprite->IsUseShader());

    // A new sprite takes the looks that are on.
    figure->SetBlendLighten();
    // Another file makes another sprite with default colours. The looks are kept in the figure and
    // must be applied to it again.
    figure->set_SpriteFile(XString(kPlain), false);
    EXPECT_TRUE(SameColour(figure->GetSprite()->getColor(), 66, 255, 255));
    figure->SetGray(true);
    figure->set_SpriteFile(XString(kActor), false);
    EXPECT_TRUE(SameColour(figure->GetSprite()->getColor(), 76, 150, 29));
    EXPECT_TRUE(figure->GetSprite()->IsUseShader());
}

TEST_F(ActionShapeTest, FadeOutAndActionsRunOnSpriteAndShadow) {
    REF<ActionShape> figure = ReadyFigure(CCPoint(10, 10));
    figure->SetShadow(1);
    stl::shared_ptr<QMUnit> unit = LinkUnit(figure.get());
    figure->RunCCAction(cocos2d::CCMoveBy::create(0.1f, CCPoint(20, 0)));
    frame(0.0f);
    frame(0.2f);
    // Both start at 10 and move by 20, so the shadow stays under the figure.
    EXPECT_FLOAT_EQ(figure->GetSprite()->getPositionX(), 30.0f);
    EXPECT_FLOAT_EQ(figure->GetShadow()->getPositionX(), 30.0f);

    figure->FadeOut();
    // The shadow and the label vanish at once, while the sprite takes a moment to fade; its
    // opacity is checked after 0.1 s.
    EXPECT_FALSE(figure->GetShadow()->isVisible());
    EXPECT_FALSE(unit->nameContainer->isVisible());
    frame(0.0f);
    frame(0.1f);
    EXPECT_EQ(figure->GetSprite()->getOpacity(), 0);

    // A hidden figure keeps its shadow's state.
    REF<ActionShape> hidden = ReadyFigure();
    hidden->SetShadow(1);
    // Hides the sprite alone. set_Visible would hide the shadow as well and leave nothing to see
    // of what FadeOut does.
    hidden->GetSprite()->setVisible(false);
    hidden->FadeOut();
    EXPECT_TRUE(hidden->GetShadow()->isVisible());
}

// ---- copies and scene files ----

TEST_F(ActionShapeTest, ACloneHasItsOwnSpriteInTheSameLayerAndStartsIdle) {
    REF<ActionShape> original = ReadyFigure(CCPoint(40, 50));
    original->Name = "npc";
    // Fields are written without their setters here, so the original's sprite keeps its old look.
    // The copy has to build its own sprite from these values.
    original->ZBias = 4;
    original->Scale = 2.0f;
    original->SetFlip(true);
    original->FaceLeft = true;
    original->H = 20;
    ASSERT_TRUE(original->set_ActName(XString("跑"), true, false, 0));
    original->SetGray(true);
    LinkUnit(original.get());
    // Changed after the original was sized, so the copy's scale shows that it asks the layer anew.
    layer->Scale = 0.5f;

    const size_t listed = layer->m_vShapes.size();
    REF<Tessarine::Shape> made = original->Clone();
    ActionShape* copy = dynamic_cast<ActionShape*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(layer->m_vShapes.size(), listed + 1);
    EXPECT_EQ(layer->m_vShapes.back().get(), copy);
    ASSERT_NE(copy->GetSprite(), nullptr);
    EXPECT_NE(copy->GetSprite(), original->GetSprite());
    EXPECT_EQ(copy->GetSprite()->getParent(), layer->GetNode());
    // Bias 4, at y 50: 4 + 1048576 - 50.
    EXPECT_EQ(copy->GetSprite()->getZOrder(), 4 + 0x100000 - 50);
    EXPECT_STREQ(copy->get_ActName().c_str(), "待机");
    EXPECT_STREQ(copy->Name.c_str(), "npc");
    EXPECT_TRUE(copy->IsFlip());
    EXPECT_TRUE(copy->IsFaceLeft());
    EXPECT_FLOAT_EQ(copy->H, 20.0f);
    // Gray and the unit belong to the original's present state and are not copied, unlike the
    // name, the facing and the colour change.
    EXPECT_FALSE(copy->m_bGray);
    EXPECT_FALSE(copy->GetUnit().lock());
    ASSERT_TRUE(deliver());
    // Layer 0.5, idle animation 2, own scale 2, with the sign for the mirroring: -2.
    EXPECT_FLOAT_EQ(copy->GetSprite()->getScaleX(), -0.5f * 2.0f * 2.0f);  // owner scale, mirrored

    REF<ActionShape> assigned = NewFigure(nullptr);
    *assigned = *original;
    EXPECT_STREQ(assigned->get_SpriteFile().c_str(), kActor);
    // Assignment takes over the owner as well, even for a figure that had none, and starts idle
    // like a clone.
    EXPECT_EQ(assigned->m_pOwner, layer.get());
    EXPECT_STREQ(assigned->get_ActName().c_str(), "待机");
}

TEST_F(ActionShapeTest, SceneFileKeysLoadTheFigureAndWriteBack) {
    struct Case {
        const char* scale;
        float want;
    };
    // A scale of 0 or next to nothing would make the figure invisible, so it is read as 1, as if
    // the key were absent.
    const Case cases[] = {{"0", 1.0f}, {"0.000001", 1.0f}, {"0.5", 0.5f}, {nullptr, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale ? c.scale : "no Scale");
        std::string text = "<Shape Flags=\"1\" Location=\"10,20\" ZBias=\"3\" m_strFile=\"scene/actor/actor.xml\" "
                           "ActName=\"跑\"";
        if (c.scale) text += std::string(" Scale=\"") + c.scale + "\"";
        text += "/>";
        REF<kdx_singlebyte::XmlParse> element = shape_test_support::parseXml(text);
        REF<ActionShape> figure = NewFigure(layer.get());
        // True reads the element into the figure; false, used further down, writes the figure out.
        EXPECT_TRUE(figure->SerializeXml(*element, true));
        EXPECT_FLOAT_EQ(figure->Scale, c.want);
        EXPECT_EQ(figure->ZBias, 3);
        EXPECT_TRUE(figure->get_Location().equals(CCPoint(10, 20)));
        ASSERT_NE(figure->GetSprite(), nullptr);
        EXPECT_EQ(figure->GetSprite()->getParent(), layer->GetNode());
        // The depth uses the ZBias and Location read from the same element, so it is right
        // whatever the order in which they are applied.
        EXPECT_EQ(figure->GetSprite()->getZOrder(), 3 + 0x100000 - 20);
        EXPECT_STREQ(figure->get_ActName().c_str(), "跑");
        EXPECT_TRUE(figure->get_Visible());
    }

    REF<ActionShape> figure = ReadyFigure(CCPoint(7, 8));
    ASSERT_TRUE(figure->set_ActName(XString("跑"), true, false, 0));
    kdx_singlebyte::XmlNode out;
    EXPECT_TRUE(figure->SerializeXml(out, false));
    EXPECT_STREQ(out.FindAttribValue("Flags").c_str(), "1");
    EXPECT_STREQ(out.FindAttribValue("m_strFile").c_str(), kActor);
    EXPECT_STREQ(out.FindAttribValue("ActName").c_str(), "跑");
    EXPECT_NE(out.FindAttrib("Location"), nullptr);
    EXPECT_NE(out.FindAttrib("Scale"), nullptr);
    EXPECT_EQ(out.FindAttrib("ZBias"), nullptr);  // zero values are left out
}

// ---- the scene's comings and goings ----

TEST_F(ActionShapeTest, LeavingDropsTheSpriteAndEnteringRebuildsIt) {
    REF<ActionShape> figure = ReadyFigure();
    figure->SetShadow(1);
    ASSERT_TRUE(figure->set_ActName(XString("跑"), true, false, 0));
    CCNode* node = layer->GetNode();
    // Counts the sprite and the shadow; the checks below take them off one at a time.
    const unsigned children = node->getChildrenCount();

    figure->onExit();
    EXPECT_EQ(figure->GetSprite(), nullptr);
    EXPECT_EQ(node->getChildrenCount(), children - 1);  // the shadow stays
    EXPECT_NE(figure->GetShadow(), nullptr);
    // Must work without a sprite. The new place is kept in the figure, and the hit test has
    // nothing to hit.
    figure->set_Location(CCPoint(5, 6), 0);  // without a sprite
    EXPECT_TRUE(figure->HitTest(CCPoint(5, 16)) == 0);

    figure->onEnter();
    ASSERT_NE(figure->GetSprite(), nullptr);
    EXPECT_EQ(figure->GetSprite()->getParent(), node);
    // The action name outlives the sprite, so the figure goes on running and does not fall back to
    // idle. Its texture is loaded asynchronously, hence the delivery.
    EXPECT_STREQ(figure->get_ActName().c_str(), "跑");
    ASSERT_TRUE(deliver());
    EXPECT_NE(figure->GetAnimAction(), nullptr);
    CCSprite* sprite = figure->GetSprite();
    figure->onEnter();  // with a sprite: nothing new
    EXPECT_EQ(figure->GetSprite(), sprite);

    figure->Detach();
    EXPECT_EQ(figure->GetSprite(), nullptr);
    EXPECT_EQ(figure->GetShadow(), nullptr);
    EXPECT_EQ(figure->m_pOwner, nullptr);
    // Leaving the scene removed just the sprite; Detach removes the shadow too and clears the
    // owner.
    EXPECT_EQ(node->getChildrenCount(), children - 2);
}

TEST_F(ActionShapeTest, AnotherOwnerTakesTheFigureAndItsSprite) {
    REF<ActionShape> figure = ReadyFigure();
    REF<Layer> other = newLayer();
    // Ignored: without a target the figure stays where it is, still owned and listed.
    figure->SetOwner(nullptr);  // no layer to go to
    EXPECT_EQ(figure->m_pOwner, layer.get());

    figure->SetOwner(other.get());
    EXPECT_EQ(figure->m_pOwner, other.get());
    ASSERT_NE(figure->GetSprite(), nullptr);
    EXPECT_EQ(figure->GetSprite()->getParent(), other->GetNode());
    EXPECT_EQ(other->m_vShapes.size(), 1u);
    // The move has to take the figure off the old layer's list, or two layers would both claim it.
    for (const REF<Tessarine::Shape>& s : layer->m_vShapes) EXPECT_NE(s.get(), figure.get());
    EXPECT_STREQ(figure->get_ActName().c_str(), "待机");
}

TEST_F(ActionShapeTest, AFigureDroppedWhileItsSpriteIsShownElsewhereStopsItsAnimation) {
    REF<ActionShape> figure;
    figure.CreateInstance();
    figure->set_SpriteFile(XString(kActor), false);
    CCSprite* sprite = figure->GetSprite();
    ASSERT_NE(sprite, nullptr);
    // The node takes its own reference, so the sprite outlives the figure and can still be asked
    // about its actions.
    layer->GetNode()->addChild(sprite);  // as a screen shows a figure
    ASSERT_TRUE(figure->set_ActName(XString("攻击"), false, false, 300));
    EXPECT_GT(sprite->numberOfRunningActions(), 0u);
    // A one-shot action ends by sending its figure back to idle. The sprite lives on, so the
    // figure has to stop its actions as it goes, or that step would reach a destroyed object.
    figure = nullptr;
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
    frame(0.0f);
    frame(0.5f);  // nothing left to reach the dropped figure
}

}  // namespace actionshape_test
