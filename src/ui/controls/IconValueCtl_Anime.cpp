/*
 * Counts a change of the amount up on a plus or minus label in timed steps. addValue cancels a
 * running count, works out step and interval, shows the first step and runs a tagged action whose
 * callback schedules updateValue. Each tick goes through setAddValueLabel, which records the shown
 * amount the next tick builds on. The labels are found in onAfterChildPrepared, so that has to run
 * before addValue.
 */
#include "ui/controls/IconValueCtl_Anime.h"

#include "app/Language.h"
#include "base/KdxHelper.h"
#include "base/XString.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCProtocols.h"
#include "ui/controls/CBMPLabel.h"
#include "ui/controls/NodeUtil.h"

namespace Tessarine {

namespace iconvaluectl_anime_detail {

// Takes long long so that negating the smallest int cannot overflow.
long long magnitude(long long v) {
    return v < 0 ? -v : v;
}

}  // namespace iconvaluectl_anime_detail

IconValueCtl_Anime::IconValueCtl_Anime()
    : opacity(255),
      targetValue(0),
      startValue(0),
      step(0),
      delta(0),
      shownDelta(0),
      stepInterval(0.1f),
      plusLabel(nullptr),
      minusLabel(nullptr) {}

IconValueCtl_Anime::~IconValueCtl_Anime() {}

IconValueCtl_Anime* IconValueCtl_Anime::create() {
    IconValueCtl_Anime* icon = new IconValueCtl_Anime();
    if (icon->init()) {
        icon->autorelease();
        return icon;
    }
    cocos2d::CCReleaseFailedInit(icon);
    return nullptr;
}

bool IconValueCtl_Anime::onAfterChildPrepared() {
    const bool ok = IconValueCtl::onAfterChildPrepared();
    plusLabel = dynamic_cast<CBMPLabel*>(NodeUtil::getDeepChildByTag(this, kPlusLabelTag));
    minusLabel = dynamic_cast<CBMPLabel*>(NodeUtil::getDeepChildByTag(this, kMinusLabelTag));
    return ok;
}

void IconValueCtl_Anime::addValue(int newValue, int change) {
    using namespace iconvaluectl_anime_detail;
    // Both halves of an earlier count are cancelled: the ticks, and the start action that may not
    // have scheduled them yet.
    unschedule(schedule_selector(IconValueCtl_Anime::updateValue));
    stopActionByTag(kAnimeActionTag);
    targetValue = newValue;
    delta = change;
    if (change == 0) {
        setAddValueLabel(0);
        return;
    }
    // Subtracted in 64 bits and clamped, because 2147483647 with a change of -1 would give a start
    // that no int holds.
    startValue = _kdxClampToInt32(static_cast<long long>(newValue) - change);
    setValue(startValue);
    // Larger changes take larger, quicker steps. A change of 57 has step 5: 5 is shown at once,
    // ticks give 10 to 55, and the last one is cut to 57. A change of 25000 has step 1000 every
    // 0.04 s, about a second in all.
    const long long size = magnitude(change);
    if (size < 10) {
        step = change > 0 ? 1 : -1;
        stepInterval = 0.1f;
    } else if (size < 1000) {
        step = change / 10;
        stepInterval = 0.1f;
    } else if (size < 10000) {
        step = change / 20;
        stepInterval = 0.05f;
    } else {
        step = change / 25;
        stepInterval = 0.04f;
    }
    if (!plusLabel || !minusLabel) return;
    CBMPLabel* label = change > 0 ? plusLabel : minusLabel;
    label->stopAllActions();
    setAddValueLabel(step);
    label->setVisible(true);
    cocos2d::CCAction* start =
        cocos2d::CCCallFunc::create(this, callfunc_selector(IconValueCtl_Anime::callbackAnimeStart));
    start->setTag(kAnimeActionTag);
    runAction(start);
}

void IconValueCtl_Anime::setAddValueLabel(int shown) {
    if (plusLabel) plusLabel->setVisible(false);
    if (minusLabel) minusLabel->setVisible(false);
    shownDelta = shown;
    if (!plusLabel || !minusLabel) return;
    kdx_singlebyte::XString text;
    if (shown > 0) {
        text.Format(__language_translate_format_utf8("+%d"), shown);
        plusLabel->setString(text.c_str());
        plusLabel->setVisible(true);
    } else if (shown < 0) {
        // Negated in 64 bits and clamped, as the smallest int has no positive counterpart; the
        // format supplies the minus sign.
        text.Format(__language_translate_format_utf8("-%d"), _kdxClampToInt32(-static_cast<long long>(shown)));
        minusLabel->setString(text.c_str());
        minusLabel->setVisible(true);
    }
}

void IconValueCtl_Anime::callbackAnimeStart() {
    schedule(schedule_selector(IconValueCtl_Anime::updateValue), stepInterval);
}

void IconValueCtl_Anime::updateValue(float) {
    using namespace iconvaluectl_anime_detail;
    long long next = static_cast<long long>(shownDelta) + step;
    // Division drops the remainder, so the last step can pass delta; cutting it back also makes
    // the stop test below come true.
    if (delta > 0 && next > delta) next = delta;
    if (delta < 0 && next < delta) next = delta;
    setAddValueLabel(static_cast<int>(next));
    if (magnitude(shownDelta) >= magnitude(delta))
        unschedule(schedule_selector(IconValueCtl_Anime::updateValue));
}

GLubyte IconValueCtl_Anime::getOpacity() {
    return opacity;
}

void IconValueCtl_Anime::setOpacity(GLubyte value) {
    IconValueCtl::setOpacity(value);
    opacity = value;
    if (plusLabel) plusLabel->setOpacity(value);
    cocos2d::CCNode* extra = NodeUtil::getDeepChildByTag(this, kExtraPictureTag);
    if (extra && extra->isVisible()) {
        cocos2d::CCRGBAProtocol* image =
            dynamic_cast<cocos2d::CCRGBAProtocol*>(NodeUtil::getBgImg(extra, kImageTag));
        if (image) image->setOpacity(value);
    }
}

}  // namespace Tessarine
