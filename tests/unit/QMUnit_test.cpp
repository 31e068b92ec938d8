/*
 * Checks the unit's logic on bare objects, mostly without a scene, an app or a running clock. The
 * pet's walk is taken apart into the timer that update() feeds, the static functions for speed and
 * plan, and the callback that ends the move. The casts are tested with small derived classes that
 * set the kind word, one of them with the unit at an offset. Units live on the stack or in shared
 * pointers, while shapes and nodes are counted by reference, so the tests release their own hold
 * once the unit or shape has taken one. The speed table is static and is restored after use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCSprite.h"
#include "tables/ItemAttribute.h"
#include "unit/QMUnit.h"

using Tessarine::ActionShape;
using Tessarine::QMObject;
using Tessarine::QMUnit;
using Tessarine::QMUnitClassify;
using Tessarine::RoleAttribute;

namespace qmunit_test {

// Stand-ins for the unit classes that set their kind word.
class KindUnit : public QMUnit {
public:
    // The kind is assigned after the QMUnit constructor has run, so it replaces the default
    // QMUC_Unit. The cast tests need classes whose word and C++ type can be matched or mismatched
    // independently.
    explicit KindUnit(QMUnitClassify k) { kind = k; }
};
class PopulaceLike : public KindUnit {
public:
    PopulaceLike() : KindUnit(Tessarine::QMUC_Populace) {}
};
class BattleLike : public KindUnit {
public:
    BattleLike() : KindUnit(Tessarine::QMUC_Battle) {}
};
// A second base ahead of the unit puts the unit at a non-zero offset.
struct Padding {
    // The virtual destructor gives this base its own table pointer, so as the first base it sits
    // at the start of the object and pushes the unit behind it. The known values in pad reveal a
    // pointer that was not adjusted correctly.
    virtual ~Padding() {}
    int pad[4] = {1, 2, 3, 4};
};
class OffsetUnit : public Padding, public KindUnit {
public:
    OffsetUnit() : KindUnit(Tessarine::QMUC_Player) {}
};

// Counts its final teardown.
class FinalCountUnit : public QMUnit {
public:
    // The base call must stay: it carries out the real teardown. The counter shows whether a later
    // update runs it again.
    void OnFinalDestroy() override {
        ++finals;
        QMUnit::OnFinalDestroy();
    }
    int finals = 0;
};

// The caller gets the only reference. NamesAndVipFromRecord passes .get() of the temporary
// straight to u.attribute, which works because the unit takes its own reference before the
// temporary ends with the statement.
REF<RoleAttribute> MakeRecord(const char* name, const char* showName, uint32_t vip) {
    REF<RoleAttribute> r;
    r.CreateInstance();
    r->Name = name;
    r->ShowName = showName;
    r->VipLevel = vip;
    return r;
}

}  // namespace qmunit_test

using namespace qmunit_test;

TEST(QMUnitBasicsTest, ConstructionDefaults) {
    QMUnit u;
    EXPECT_EQ(u.state, QMObject::kStateAlive);
    EXPECT_EQ(u.flags, 0u);
    EXPECT_EQ(u.kind, Tessarine::QMUC_Unit);
    EXPECT_EQ(u.unitId, 0u);
    EXPECT_EQ(u.scene, nullptr);
    EXPECT_EQ(u.attribute.get(), nullptr);
    EXPECT_EQ(u.GetActionShape(), nullptr);
    EXPECT_EQ(u.GetPetActionShape(), nullptr);
    EXPECT_EQ(u.namePoint.x, 0.0f);
    EXPECT_EQ(u.namePoint.y, 0.0f);
    EXPECT_EQ(u.petNamePoint.x, 0.0f);
    EXPECT_EQ(u.petNamePoint.y, 0.0f);
    EXPECT_TRUE(u.effects.empty());
    // The effect table starts with room for at least 100 buckets though it is empty. A lower bound
    // is tested because the library may round the number up.
    EXPECT_GE(u.effects.bucket_count(), 100u);
    EXPECT_TRUE(u.battleEffects.empty());
    EXPECT_EQ(u.petFollowTimer, 0.0f);
    EXPECT_FALSE(u.move.IsMoving());
    EXPECT_EQ(u.GetShapeZOrder(), 0);
    EXPECT_TRUE(u.GetGuildName().IsEmpty());
    kdx_singlebyte::XString pos;
    // The text comes back through the argument, which is also what the call returns. A plain unit
    // has no guild, so it stays empty.
    EXPECT_TRUE(u.GetGuildPosition(pos).IsEmpty());
    EXPECT_EQ(u.GetAthleticsRank(), 0u);
}

TEST(QMUnitBasicsTest, NamesAndVipFromRecord) {
    struct Case {
        bool hasRecord;
        const char* name;
        const char* showName;
        uint32_t vip;
        const char* expectName;
        const char* expectShow;
    };
    // ShowName falls back to Name when it is empty: "Wolf" with no show name gives "Wolf" for
    // both. Without a record the names are empty and the level is 0, so callers need not check for
    // a record first.
    const Case cases[] = {
        {false, "", "", 0, "", ""},
        {true, "Wolf", "", 0, "Wolf", "Wolf"},
        {true, "Wolf", "Grey Wolf", 7, "Wolf", "Grey Wolf"},
        {true, "", "", 3, "", ""},
    };
    for (const Case& c : cases) {
        QMUnit u;
        if (c.hasRecord) u.attribute = MakeRecord(c.name, c.showName, c.vip).get();
        EXPECT_STREQ(u.get_Name().c_str(), c.expectName) << c.name << "/" << c.showName;
        EXPECT_STREQ(u.get_ShowName().c_str(), c.expectShow) << c.name << "/" << c.showName;
        EXPECT_EQ(u.GetVipLevel(), c.vip) << c.name;
    }
}

TEST(QMUnitBasicsTest, SetActionShapeTakesReferenceAndResetsHeadPoint) {
    QMUnit u;
    // A new shape starts with one reference, held by the test. SetActionShape adds the unit's own,
    // which makes 2, and gives it back when the shape is replaced or cleared.
    ActionShape* first = new ActionShape;  // our reference: 1
    u.namePoint = cocos2d::CCPoint(12.0f, 34.0f);
    u.SetActionShape(first);
    EXPECT_EQ(u.GetActionShape(), first);
    EXPECT_EQ(first->GetRefCount(), 2);
    // The head point belongs to the old body, so setting a new one puts it back to 0,0.
    EXPECT_EQ(u.namePoint.x, 0.0f);
    EXPECT_EQ(u.namePoint.y, 0.0f);

    ActionShape* second = new ActionShape;
    u.SetActionShape(second);
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(second->GetRefCount(), 2);
    u.SetActionShape(nullptr);
    EXPECT_EQ(u.GetActionShape(), nullptr);
    EXPECT_EQ(second->GetRefCount(), 1);
    first->Release();
    second->Release();
}

TEST(QMUnitBasicsTest, ShapeZOrderComesFromBodyNode) {
    QMUnit u;
    EXPECT_EQ(u.GetShapeZOrder(), 0);
    ActionShape* shape = new ActionShape;
    u.SetActionShape(shape);
    // The test gives up its reference but goes on using the pointer. That works because the unit
    // now holds the shape and lives to the end of the test.
    shape->Release();
    EXPECT_EQ(u.GetShapeZOrder(), 0);  // no engine node yet

    cocos2d::CCSprite* node = new cocos2d::CCSprite();
    node->init();
    node->setZOrder(17);
    shape->SetNode(node);
    node->release();  // the shape keeps it
    EXPECT_EQ(u.GetShapeZOrder(), 17);
    // Taking the node away brings the default 0 back, so the order is read from the node on each
    // call and not remembered.
    shape->SetNode(nullptr);
    EXPECT_EQ(u.GetShapeZOrder(), 0);
}

TEST(QMUnitBasicsTest, UpdateOnDestroyPendingRunsFinalDestroyOnce) {
    FinalCountUnit u;
    // Destroy only marks the unit as pending; the teardown happens in the next update, even one of
    // zero time. After that the state is done and further updates leave it alone.
    u.Destroy();
    EXPECT_EQ(u.state, QMObject::kStateDestroyPending);
    u.update(0.0f);
    EXPECT_EQ(u.state, QMObject::kStateDone);
    EXPECT_EQ(u.finals, 1);
    u.update(0.1f);
    EXPECT_EQ(u.finals, 1);
}

TEST(QMUnitBasicsTest, PetFollowTimerAccumulatesAndResets) {
    struct Case {
        float steps[4];
        float expect;
    };
    // Each row feeds up to four steps; the zeros at the end add nothing. For 0.3, 0.3, 0.3 the
    // second step brings the sum to 0.6, which runs a step and clears the timer, and the third
    // leaves 0.3.
    const Case cases[] = {
        {{0.2f, 0.0f, 0.0f, 0.0f}, 0.2f},   {{0.2f, 0.2f, 0.0f, 0.0f}, 0.4f},
        {{0.25f, 0.25f, 0.0f, 0.0f}, 0.0f},  // reaching 0.5 runs a step
        {{0.6f, 0.0f, 0.0f, 0.0f}, 0.0f},    // the excess is not carried over
        {{0.6f, 0.1f, 0.0f, 0.0f}, 0.1f},   {{0.3f, 0.3f, 0.3f, 0.0f}, 0.3f},
    };
    for (const Case& c : cases) {
        QMUnit u;
        for (float dt : c.steps) u.update(dt);
        EXPECT_FLOAT_EQ(u.petFollowTimer, c.expect) << c.steps[0] << " " << c.steps[1] << " " << c.steps[2];
    }
}

// Without a pet shape, or while no lead hero carries a pet, the step leaves
// the pet where it is.
TEST(QMUnitBasicsTest, PetFollowStepWithoutCarriedPetMovesNothing) {
    QMUnit u;
    ActionShape* body = new ActionShape;
    u.SetActionShape(body);
    body->Release();
    // One second is past the 0.5 limit, so the follow step really runs in both updates and has to
    // cope with what is absent.
    u.update(1.0f);  // no pet shape
    u.petActionShape.CreateInstance();
    cocos2d::CCSprite* node = new cocos2d::CCSprite();
    node->init();
    node->setPosition(cocos2d::CCPoint(5.0f, 6.0f));
    u.petActionShape->SetNode(node);
    // The shape holds the node now, so the pointer stays valid for the checks below.
    node->release();
    u.update(1.0f);
    EXPECT_EQ(node->getPosition().x, 5.0f);
    EXPECT_EQ(node->getPosition().y, 6.0f);
    // Besides the position, neither an action nor the facing may have been touched, so the step
    // gave up before starting anything.
    EXPECT_TRUE(u.petActionShape->get_ActName().IsEmpty());
    EXPECT_FALSE(u.petActionShape->IsFaceLeft());
}

// UnitMove::sn_Speed is shared by the whole process and the rows below overwrite it, so it is
// saved and put back around each test.
class QMUnitPetSpeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 4; ++i) saved_[i] = Tessarine::UnitMove::sn_Speed[i];
    }
    void TearDown() override {
        for (int i = 0; i < 4; ++i) Tessarine::UnitMove::sn_Speed[i] = saved_[i];
    }
    int32_t saved_[4];
};

TEST_F(QMUnitPetSpeedTest, SpeedByProfessionWithFallback) {
    const int32_t configured[4] = {300, 310, 320, 330};
    struct Case {
        bool hasRecord;
        unsigned profession;
        bool configure;
        float expect;
    };
    // The profession is used as an index into the four speeds: 2 gives 320. A missing record, or a
    // number past the end such as 4 or the largest unsigned value, must give 450 and not read
    // outside the table.
    const Case cases[] = {
        {false, 0, true, 450.0f}, {true, 0, true, 300.0f}, {true, 2, true, 320.0f},
        {true, 3, true, 330.0f},  {true, 4, true, 450.0f}, {true, 0xFFFFFFFFu, true, 450.0f},
        {true, 1, false, 450.0f},  // an unconfigured table never stops the pet
    };
    for (const Case& c : cases) {
        // The table is written anew for each row, so no row depends on the one before. A speed of
        // 0 counts as not configured and also gives 450.
        for (int i = 0; i < 4; ++i) Tessarine::UnitMove::sn_Speed[i] = c.configure ? configured[i] : 0;
        REF<RoleAttribute> r;
        if (c.hasRecord) {
            r.CreateInstance();
            r->Profession = static_cast<Tessarine::ProfessionClassify>(c.profession);
        }
        EXPECT_EQ(QMUnit::PetFollowSpeed(r.get()), c.expect) << c.hasRecord << " " << c.profession;
    }
}

// PlanPetFollow is static and takes plain numbers, so the arithmetic can be tested without shapes.
// It returns whether the pet has to move and fills in target, facing and duration.
TEST(QMUnitPetPlanTest, TargetFacingAndDuration) {
    struct Case {
        const char* what;
        float bodyX, bodyY;
        bool bodyLeft;
        float bodyW, petW;
        uint32_t scale;
        float petX, petY;
        float speed;
        bool moves;
        float targetX;
        bool petLeft;
        float duration;
    };
    // w = petW * scale / 100 + bodyW; the pet stands half of w behind the body.
    const Case cases[] = {
        {"facing right, pet ahead", 100, 50, false, 60, 40, 100, 200, 50, 100, true, 50, true, 1.5f},
        {"facing left", 100, 50, true, 60, 40, 100, 0, 50, 150, true, 150, false, 1.0f},
        {"half-size pet", 100, 50, false, 60, 40, 50, 0, 50, 100, true, 60, false, 0.6f},
        {"diagonal distance", 0, 40, false, 0, 0, 100, 30, 0, 10, true, 0, true, 5.0f},
        {"already at target x", 100, 50, false, 60, 40, 100, 50, 999, 450, false, 0, false, 0},
        {"speed zero walks at once", 100, 50, false, 60, 40, 100, 0, 50, 0, true, 50, false, 0.0f},
    };
    for (const Case& c : cases) {
        QMUnit::PetFollowPlan plan;
        // Preset to values that no moving row expects as a whole, so a field left unfilled shows
        // up. For a row without a move the plan isn't looked at.
        plan.target = cocos2d::CCPoint(-1, -1);
        plan.faceLeft = false;
        plan.duration = -1;
        bool moves = QMUnit::PlanPetFollow(cocos2d::CCPoint(c.bodyX, c.bodyY), c.bodyLeft, c.bodyW, c.petW,
                                           c.scale, cocos2d::CCPoint(c.petX, c.petY), c.speed, plan);
        EXPECT_EQ(moves, c.moves) << c.what;
        if (!c.moves) continue;
        EXPECT_FLOAT_EQ(plan.target.x, c.targetX) << c.what;
        EXPECT_FLOAT_EQ(plan.target.y, c.bodyY) << c.what;
        EXPECT_EQ(plan.faceLeft, c.petLeft) << c.what;
        EXPECT_FLOAT_EQ(plan.duration, c.duration) << c.what;
        EXPECT_TRUE(std::isfinite(plan.duration)) << c.what;
    }
}

TEST(QMUnitPetPlanTest, MoveEndTakesBodyMirroringAndIdles) {
    QMUnit u;
    // The callback has to bear a null unit and a unit without a pet. These calls have no check of
    // their own; they pass by returning.
    QMUnit::actionCallback(nullptr, nullptr);  // no unit: nothing
    QMUnit::actionCallback(nullptr, &u);       // no pet: nothing

    // The pet plays its actions from a sprite file of the fixtures.
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
    u.petActionShape.CreateInstance();
    u.petActionShape->set_SpriteFile("scene/actor/actor.xml", true);
    u.petActionShape->SetFlip(true);
    // The running action is set first, so that finding the idle action afterwards proves the
    // callback changed it.
    u.petActionShape->set_ActName("跑", true, true, 0);
    QMUnit::actionCallback(nullptr, &u);  // no body: the pet keeps its mirroring
    EXPECT_TRUE(u.petActionShape->IsFlip());
    EXPECT_STREQ(u.petActionShape->get_ActName().c_str(), "待机");

    ActionShape* body = new ActionShape;
    u.SetActionShape(body);
    body->Release();
    // Going left, right and left again shows that the mirroring is copied in both directions, not
    // just switched on.
    for (bool left : {true, false, true}) {
        body->SetFlip(left);
        u.petActionShape->set_ActName("跑", true, true, 0);
        QMUnit::actionCallback(nullptr, &u);
        EXPECT_EQ(u.petActionShape->IsFlip(), left);
        EXPECT_STREQ(u.petActionShape->get_ActName().c_str(), "待机");
    }
}

// A cast succeeds when two things hold: the kind passed is 0 or equal to the unit's own word, and
// the object really is of the wanted class. Either one alone gives an empty result.
TEST(QMUnitCastTest, KindWordAndClassDecide) {
    struct Case {
        const char* what;
        int make;  // 0 plain unit, 1 populace, 2 battle, 3 offset player
        QMUnitClassify passed;
        bool toPopulace;  // else to BattleLike / OffsetUnit by make
        bool expect;
    };
    const Case cases[] = {
        {"kind 0 accepts a matching class", 1, Tessarine::QMUC_Unit, true, true},
        {"own kind", 1, Tessarine::QMUC_Populace, true, true},
        {"other kind though the class matches", 1, Tessarine::QMUC_Hero, true, false},
        {"kind 0 but the class differs", 2, Tessarine::QMUC_Unit, true, false},
        {"kind matches the word, class differs", 2, Tessarine::QMUC_Battle, true, false},
        {"plain unit, kind 0", 0, Tessarine::QMUC_Unit, true, false},
        {"battle kind", 2, Tessarine::QMUC_Battle, false, true},
        {"unit at an offset", 3, Tessarine::QMUC_Player, false, true},
    };
    for (const Case& c : cases) {
        stl::shared_ptr<QMUnit> p;
        switch (c.make) {
            case 0:
                p = stl::shared_ptr<QMUnit>::make();
                break;
            case 1:
                p = stl::shared_ptr<PopulaceLike>::make();
                break;
            case 2:
                p = stl::shared_ptr<BattleLike>::make();
                break;
            default:
                p = stl::shared_ptr<OffsetUnit>::make();
                break;
        }
        // The owners are counted before the cast: a success adds one, and a failure must not leave
        // an extra one behind.
        long before = p.use_count();
        if (c.toPopulace) {
            stl::shared_ptr<PopulaceLike> r =
                QMUnit::_CastSelector<false>::_SAFE_UNITCASTP_<PopulaceLike>(p, c.passed);
            EXPECT_EQ(static_cast<bool>(r), c.expect) << c.what;
            EXPECT_EQ(p.use_count(), before + (c.expect ? 1 : 0)) << c.what;
            if (r) {
                EXPECT_EQ(static_cast<QMUnit*>(r.get()), p.get()) << c.what;
            }
        } else if (c.make == 2) {
            auto r = QMUnit::_CastSelector<false>::_SAFE_UNITCASTP_<BattleLike>(p, c.passed);
            EXPECT_EQ(static_cast<bool>(r), c.expect) << c.what;
            EXPECT_EQ(p.use_count(), before + (c.expect ? 1 : 0)) << c.what;
        } else {
            auto r = QMUnit::_CastSelector<false>::_SAFE_UNITCASTP_<OffsetUnit>(p, c.passed);
            // This one is an ASSERT because the lines below use the result, which would be null
            // after a failed cast.
            ASSERT_EQ(static_cast<bool>(r), c.expect) << c.what;
            EXPECT_EQ(static_cast<QMUnit*>(r.get()), p.get()) << c.what;
            // The result points to the start of the whole object, and the unit lies behind
            // Padding, so the raw addresses differ though both mean the same unit. Reading pad[3]
            // as 4 confirms the adjusted pointer.
            EXPECT_NE(static_cast<void*>(r.get()), static_cast<void*>(p.get())) << c.what;
            EXPECT_EQ(r->pad[3], 4) << c.what;
            EXPECT_EQ(p.use_count(), before + 1) << c.what;
        }
    }
    // An empty pointer gives an empty result, even with kind 0, which accepts any word.
    stl::shared_ptr<QMUnit> none;
    EXPECT_FALSE(QMUnit::_CastSelector<false>::_SAFE_UNITCASTP_<PopulaceLike>(none, Tessarine::QMUC_Unit));
}

// The cast result keeps the unit alive on its own, through the same block.
TEST(QMUnitCastTest, ResultSharesOwnership) {
    stl::shared_ptr<QMUnit> p = stl::shared_ptr<OffsetUnit>::make();
    stl::weak_ptr<QMUnit> watch = p;
    auto r = QMUnit::_CastSelector<false>::_SAFE_UNITCASTP_<OffsetUnit>(p, Tessarine::QMUC_Player);
    // The original pointer is dropped while the cast result remains. The watcher, made from the
    // original, must still see the unit alive and must expire only when the result goes too.
    p.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(r->kind, Tessarine::QMUC_Player);
    r.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(QMUnitCastTest, WeakFormLocksAndChecks) {
    stl::shared_ptr<QMUnit> p = stl::shared_ptr<PopulaceLike>::make();
    stl::weak_ptr<QMUnit> w = p;
    stl::weak_ptr<PopulaceLike> ok =
        QMUnit::_CastSelector<false>::_SAFE_UNITCASTWP_<PopulaceLike>(w, Tessarine::QMUC_Populace);
    EXPECT_FALSE(ok.expired());
    // lock() makes a temporary owner that is gone at the end of the statement, so the count below
    // is back to 1.
    EXPECT_EQ(static_cast<QMUnit*>(ok.lock().get()), p.get());
    EXPECT_EQ(p.use_count(), 1);  // a weak result adds no owner

    // The same rules as in the strong form: a different kind gives an expired result, and kind 0
    // leaves the decision to the class.
    EXPECT_TRUE(
        QMUnit::_CastSelector<false>::_SAFE_UNITCASTWP_<PopulaceLike>(w, Tessarine::QMUC_Battle).expired());
    EXPECT_FALSE(
        QMUnit::_CastSelector<false>::_SAFE_UNITCASTWP_<PopulaceLike>(w, Tessarine::QMUC_Unit).expired());

    p.reset();  // the unit is gone: the result follows it, and a new cast is empty
    EXPECT_TRUE(ok.expired());
    EXPECT_TRUE(
        QMUnit::_CastSelector<false>::_SAFE_UNITCASTWP_<PopulaceLike>(w, Tessarine::QMUC_Unit).expired());
}
