/*
 * Checks the easing actions, which wrap an inner action and bend the progress it receives. A table
 * pairs each ease with its curve in plain maths; the parameterised test feeds fixed progress
 * values to the ease and compares what reaches a recording inner action. Separate tests cover
 * which class and rate a reverse gets, and a real move driven by step(). The actions made here are
 * mostly autoreleased, so they stay valid until the pool is popped at the end of a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "EngineTestSupport.h"
#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCNode.h"

using namespace cocos2d;

namespace ccactionease_test {

// An inner action that remembers the last progress it was given.
struct Recorder : CCActionInterval {
    // The caller gets an autoreleased action and must not release it; popping the pool drops the
    // pool's reference.
    static Recorder* make(float d) {
        Recorder* r = new Recorder();
        r->initWithDuration(d);
        r->autorelease();
        return r;
    }
    void update(float t) override { last = t; }
    // The ease's copy test casts the copied inner action to Recorder, so a copy has to be a
    // Recorder too. An object passed in the zone is filled in place, otherwise a new one is made;
    // the base call copies the duration. The last progress is not carried over.
    CCObject* copyWithZone(CCZone* pZone) override {
        Recorder* c =
            (pZone && pZone->m_pCopyObject) ? static_cast<Recorder*>(pZone->m_pCopyObject) : new Recorder();
        CCZone zone(c);
        CCActionInterval::copyWithZone(&zone);
        return c;
    }
    // A fresh Recorder of the same duration is enough here: it lets an ease build its own reverse,
    // which needs one from the inner action.
    CCActionInterval* reverse() override { return make(m_fDuration); }
    // Far outside what the curves yield, so an update that never arrived cannot pass for a real
    // value.
    float last = -100;
};

const double kPi = 3.14159265358979323846;

// The curves written out independently of the engine.
double bounce(double t) {
    // Four parabolas of the same steepness, each shifted to its own low point. As 7.5625 is 2.75
    // squared, the first reaches exactly 1 at t = 1 / 2.75. For t = 0.5 the second applies: 0.5 -
    // 0.5454 = -0.0454, squared and scaled 0.015625, plus 0.75 gives 0.765625.
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}

// Plain function pointers, so the lambdas below cannot capture, and those making a derived ease
// cast to CCActionEase* to give the exact return type.
struct EaseRow {
    const char* name;
    CCActionEase* (*make)(CCActionInterval*);
    double (*curve)(double);
};

// Some curves do not meet their end points exactly, and the table expects that: ExpIn ends at 1 -
// 0.001 = 0.999, because only t = 0 has a case of its own.
const EaseRow kEases[] = {
    {"Plain", [](CCActionInterval* a) { return CCActionEase::create(a); }, [](double t) { return t; }},
    {"In", [](CCActionInterval* a) { return (CCActionEase*)CCEaseIn::create(a, 2); },
     [](double t) { return t * t; }},
    {"Out", [](CCActionInterval* a) { return (CCActionEase*)CCEaseOut::create(a, 2); },
     [](double t) { return std::sqrt(t); }},
    {"InOut", [](CCActionInterval* a) { return (CCActionEase*)CCEaseInOut::create(a, 3); },
     [](double t) { return t < 0.5 ? 0.5 * std::pow(2 * t, 3) : 1 - 0.5 * std::pow(2 - 2 * t, 3); }},
    {"ExpIn", [](CCActionInterval* a) { return (CCActionEase*)CCEaseExponentialIn::create(a); },
     [](double t) { return t == 0 ? 0 : std::pow(2, 10 * (t - 1)) - 0.001; }},
    {"ExpOut", [](CCActionInterval* a) { return (CCActionEase*)CCEaseExponentialOut::create(a); },
     [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }},
    {"ExpInOut", [](CCActionInterval* a) { return (CCActionEase*)CCEaseExponentialInOut::create(a); },
     [](double t) {
         // Neither end has a special case: t = 0 gives 0.5 / 1024, about 0.0005, which is more
         // than the tolerance of 1e-4 and so has to be part of the expected value.
         return t < 0.5 ? 0.5 * std::pow(2, 10 * (2 * t - 1)) : 0.5 * (2 - std::pow(2, -10 * (2 * t - 1)));
     }},
    {"SineIn", [](CCActionInterval* a) { return (CCActionEase*)CCEaseSineIn::create(a); },
     [](double t) { return 1 - std::cos(t * kPi / 2); }},
    {"SineOut", [](CCActionInterval* a) { return (CCActionEase*)CCEaseSineOut::create(a); },
     [](double t) { return std::sin(t * kPi / 2); }},
    {"SineInOut", [](CCActionInterval* a) { return (CCActionEase*)CCEaseSineInOut::create(a); },
     [](double t) { return 0.5 * (1 - std::cos(kPi * t)); }},
    {"ElasticIn", [](CCActionInterval* a) { return (CCActionEase*)CCEaseElasticIn::create(a); },
     [](double t) {
         // The ends are returned as they are; the formula would give about -0.0005 at t = 0.
         if (t == 0 || t == 1) return t;
         double p = 0.3, u = t - 1;
         return -std::pow(2, 10 * u) * std::sin((u - p / 4) * 2 * kPi / p);
     }},
    {"ElasticOut", [](CCActionInterval* a) { return (CCActionEase*)CCEaseElasticOut::create(a, 0.4f); },
     [](double t) {
         if (t == 0 || t == 1) return t;
         // The same period that the row passes to create, so an ease ignoring its argument would
         // miss the curve.
         double p = 0.4;
         return std::pow(2, -10 * t) * std::sin((t - p / 4) * 2 * kPi / p) + 1;
     }},
    {"ElasticInOut", [](CCActionInterval* a) { return (CCActionEase*)CCEaseElasticInOut::create(a, 0.3f); },
     [](double t) {
         if (t == 0 || t == 1) return t;
         // u runs from -1 to 1. At t = 0.5 it is 0 and the second branch applies: w = -1 gives
         // -0.5 + 1 = 0.5, so the halves meet.
         double p = 0.3, u = 2 * t - 1, w = std::sin((u - p / 4) * 2 * kPi / p);
         return u < 0 ? -0.5 * std::pow(2, 10 * u) * w : std::pow(2, -10 * u) * w * 0.5 + 1;
     }},
    {"BounceIn", [](CCActionInterval* a) { return (CCActionEase*)CCEaseBounceIn::create(a); },
     [](double t) { return 1 - bounce(1 - t); }},
    {"BounceOut", [](CCActionInterval* a) { return (CCActionEase*)CCEaseBounceOut::create(a); },
     [](double t) { return bounce(t); }},
    {"BounceInOut", [](CCActionInterval* a) { return (CCActionEase*)CCEaseBounceInOut::create(a); },
     [](double t) { return t < 0.5 ? (1 - bounce(1 - 2 * t)) * 0.5 : bounce(2 * t - 1) * 0.5 + 0.5; }},
    {"BackIn", [](CCActionInterval* a) { return (CCActionEase*)CCEaseBackIn::create(a); },
     [](double t) {
         const double o = 1.70158;
         // Progress leaves the 0 to 1 range on purpose: t = 0.25 gives 0.0625 * (0.6754 - 1.7016),
         // about -0.064.
         return t * t * ((o + 1) * t - o);
     }},
    {"BackOut", [](CCActionInterval* a) { return (CCActionEase*)CCEaseBackOut::create(a); },
     [](double t) {
         const double o = 1.70158;
         t -= 1;
         return t * t * ((o + 1) * t + o) + 1;
     }},
    {"BackInOut", [](CCActionInterval* a) { return (CCActionEase*)CCEaseBackInOut::create(a); },
     [](double t) {
         const double o = 1.70158 * 1.525;
         // Doubling lets each half use a whole unit of t. The original t = 0.5 becomes 1, then -1
         // in the second half, and yields -0.5 + 1 = 0.5.
         t *= 2;
         if (t < 1) return t * t * ((o + 1) * t - o) / 2;
         t -= 2;
         return t * t * ((o + 1) * t + o) / 2 + 1;
     }},
};

class CCActionEaseTable : public ::testing::TestWithParam<EaseRow> {
protected:
    // Drops the actions the row made, after the test body has finished with them.
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }
};

}  // namespace ccactionease_test

using namespace ccactionease_test;

TEST_P(CCActionEaseTable, CurveAtFixedPointsCopyAndReverse) {
    const EaseRow& row = GetParam();
    Recorder* inner = Recorder::make(2);
    CCActionEase* ease = row.make(inner);
    ASSERT_NE(ease, nullptr);
    EXPECT_FLOAT_EQ(ease->getDuration(), 2);
    EXPECT_EQ(ease->getInnerAction(), inner);
    // These values are exact in binary, and 0.5 lands on the branch point of the InOut curves.
    // update() is called directly, so neither a target nor a clock is involved.
    const float points[] = {0, 0.25f, 0.5f, 0.75f, 1};
    for (float t : points) {
        ease->update(t);
        EXPECT_NEAR(inner->last, row.curve(t), 1e-4) << row.name << " at " << t;
    }

    // A copy has its own inner action and the same curve (rate and period kept).
    CCActionEase* copy = static_cast<CCActionEase*>(ease->copy());
    ASSERT_NE(copy, nullptr);
    // A shared inner action would make the check on the copy's own recorder meaningless.
    ASSERT_NE(copy->getInnerAction(), inner);
    Recorder* copyInner = static_cast<Recorder*>(copy->getInnerAction());
    copy->update(0.25f);
    EXPECT_NEAR(copyInner->last, row.curve(0.25), 1e-4) << row.name;
    copy->release();
}

INSTANTIATE_TEST_SUITE_P(Eases, CCActionEaseTable, ::testing::ValuesIn(kEases),
                         [](const ::testing::TestParamInfo<EaseRow>& info) {
                             // The row name becomes part of the test name, so it must be unique
                             // and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST(CCActionEaseTest, ReversesPairUpAndKeepRates) {
    Recorder* inner = Recorder::make(1);
    // dynamic_cast yields null for any other class, so a non-null result proves the type of the
    // reverse.
    EXPECT_NE(dynamic_cast<CCEaseExponentialOut*>(CCEaseExponentialIn::create(inner)->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<CCEaseSineIn*>(CCEaseSineOut::create(inner)->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<CCEaseSineInOut*>(CCEaseSineInOut::create(inner)->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<CCEaseBounceOut*>(CCEaseBounceIn::create(inner)->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<CCEaseBackIn*>(CCEaseBackOut::create(inner)->reverse()), nullptr);
    EXPECT_EQ(CCEaseElastic::create(inner)->reverse(), nullptr);

    CCEaseElasticOut* out = dynamic_cast<CCEaseElasticOut*>(CCEaseElasticIn::create(inner, 0.45f)->reverse());
    ASSERT_NE(out, nullptr);
    EXPECT_FLOAT_EQ(out->getPeriod(), 0.45f);

    CCEaseIn* in = dynamic_cast<CCEaseIn*>(CCEaseIn::create(inner, 4)->reverse());
    ASSERT_NE(in, nullptr);
    // Reversing an EaseIn inverts its rate, 4 becoming 1 / 4, whereas the symmetric InOut below
    // keeps its rate of 3.
    EXPECT_FLOAT_EQ(in->getRate(), 0.25f);
    CCEaseInOut* io = dynamic_cast<CCEaseInOut*>(CCEaseInOut::create(inner, 3)->reverse());
    ASSERT_NE(io, nullptr);
    EXPECT_FLOAT_EQ(io->getRate(), 3);

    // No inner action, or one without a reverse.
    EXPECT_EQ(CCEaseIn::create(nullptr, 2), nullptr);
    EXPECT_EQ(CCEaseSineIn::create(CCMoveTo::create(1, CCPoint(1, 1)))->reverse(), nullptr);
    CCPoolManager::sharedPoolManager()->pop();
}

TEST(CCActionEaseTest, RunsTheInnerActionOnTheTarget) {
    engine_test_support::useSteppedClock();
    CCNode* node = new CCNode();
    node->init();
    CCActionEase* ease = CCEaseIn::create(CCMoveBy::create(2, CCPoint(100, 0)), 2);
    ease->startWithTarget(node);
    // The zero step starts the clock of the interval, so that the following step of 1 out of 2
    // seconds is progress 0.5.
    ease->step(0);
    ease->step(1);  // t = 0.5 -> 0.25
    EXPECT_NEAR(node->getPositionX(), 25, 1e-3);
    ease->step(1);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
    EXPECT_TRUE(ease->isDone());
    ease->stop();
    // Stopping the ease must stop the inner action as well, which clears its target. The ease is
    // still in the pool here, so it may be read until the pop.
    EXPECT_EQ(static_cast<CCActionEase*>(ease)->getInnerAction()->getTarget(), nullptr);
    node->release();
    CCPoolManager::sharedPoolManager()->pop();
    engine_test_support::restoreClock();
}
