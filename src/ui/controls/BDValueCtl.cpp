/*
 * Shows one statistic as a title and a number, and flashes the number when it changes. setData
 * formats the value, compares it with lastValue and passes the text and direction to setDataStr,
 * which writes the label and runs the tints. onAfterChildPrepared has to run before the first
 * flash, because it stores the colour that a flash returns to.
 */
#include "ui/controls/BDValueCtl.h"

#include "cocos2d/CCActionInterval.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/NodeUtil.h"

namespace Tessarine {

namespace bdvaluectl_detail {

const cocos2d::ccColor3B kRiseColor = {20, 255, 20};
const cocos2d::ccColor3B kFallColor = {255, 20, 20};

cocos2d::CCTintTo* tint(const cocos2d::ccColor3B& color) {
    return cocos2d::CCTintTo::create(BDValueCtl::kFlashStepSeconds, color.r, color.g, color.b);
}

}  // namespace bdvaluectl_detail

BDValueCtl::BDValueCtl()
    : dataClassify(BDC_None),
      lastValue(0),
      signedFormat(false),
      unifyAttack(false),
      labelColor(cocos2d::ccc3(255, 255, 255)) {}

BDValueCtl::~BDValueCtl() {}

BDValueCtl* BDValueCtl::create() {
    BDValueCtl* ctl = new BDValueCtl();
    if (ctl->init()) {
        ctl->autorelease();
        return ctl;
    }
    cocos2d::CCReleaseFailedInit(ctl);
    return nullptr;
}

bool BDValueCtl::onAfterChildPrepared() {
    CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kValueTag));
    // Kept from the start rather than read at each flash, since a label in the middle of a flash
    // would give a tint instead of its own colour.
    labelColor = label ? label->getColor() : cocos2d::ccc3(255, 255, 255);
    return true;
}

void BDValueCtl::setTitle(BattleDataClassify kind) {
    if (kind < BDC_None || kind > BDC_Count) kind = BDC_None;
    if (CTTFLabel* title = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTitleTag)))
        title->setString(BattleDataTitle(kind, unifyAttack, false).c_str());
    dataClassify = kind;
}

void BDValueCtl::setTitle(const kdx_singlebyte::XString& text) {
    if (CTTFLabel* title = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTitleTag)))
        title->setString(text.c_str());
}

void BDValueCtl::setData(BattleDataClassify kind, int value, bool flash) {
    setTitle(kind);
    setData(value, flash);
}

void BDValueCtl::setData(int value, bool flash) {
    kdx_singlebyte::XString text;
    text.Format(signedFormat ? "%+d" : "%d", value);
    // The old value is saved before lastValue is overwritten. Going from 120 to 150 counts as a
    // rise, 150 to 120 as a fall, and 150 again does not flash even when asked to.
    const int old = lastValue;
    lastValue = value;
    setDataStr(text, flash && value != old, old < value);
}

void BDValueCtl::setDataStr(const kdx_singlebyte::XString& text, bool flash, bool rise) {
    using namespace bdvaluectl_detail;
    CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kValueTag));
    if (!label) return;
    label->setString(text.c_str());
    if (!flash) return;
    const cocos2d::ccColor3B& flashColor = rise ? kRiseColor : kFallColor;
    // Four tints of 0.3 seconds, to the flash colour and back twice, take 1.2 seconds and end on
    // labelColor. The nullptr closes the argument list.
    label->runAction(cocos2d::CCSequence::create(tint(flashColor), tint(labelColor), tint(flashColor),
                                                 tint(labelColor), nullptr));
}

}  // namespace Tessarine
