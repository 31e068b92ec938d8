/*
 * Moves a text leftwards across its parent, one pass per setString. setString sets the start and
 * endPoint and schedules update; update moves the label by the velocity from seek until seek
 * clears rolling, and the next update ends the run. setOrigin has to come before setString, which
 * reads origin for the line of the run.
 */
#include "ui/controls/CRollLabel.h"

#include <cmath>

#include "cocos2d/CCPointExtension.h"

using namespace cocos2d;

namespace Tessarine {

CRollLabel::CRollLabel() : rolling(true), endPoint(0, 0), speed(0), origin(0, 0) {}

CRollLabel::~CRollLabel() {}

CRollLabel* CRollLabel::create(const char* text, const char* fontName, float fontSize, const ccColor3B& color,
                               float speed) {
    CRollLabel* label = new CRollLabel();
    if (label->init(text, fontName, fontSize, color, speed)) {
        label->autorelease();
        return label;
    }
    cocos2d::CCReleaseFailedInit(label);
    return nullptr;
}

bool CRollLabel::init(const char* text, const char* fontName, float fontSize, const ccColor3B& color,
                      float speed) {
    if (!initWithString(text, fontName, fontSize)) return false;
    setColor(color);
    this->speed = speed;
    return true;
}

void CRollLabel::setOrigin(const CCPoint& origin) {
    this->origin = origin;
}

void CRollLabel::setString(const char* text) {
    setVisible(false);
    CCLabelTTF::setString(text);
    // Read after the base call, because the new text decides the width.
    const float width = getContentSize().width;
    CCNode* parent = getParent();
    CCPoint start;
    if (parent) {
        // With a parent 300 wide at x 0 and a text 100 wide, the run goes from x 350 to x -50.
        const float parentWidth = parent->getContentSize().width;
        const float parentX = parent->getPositionX();
        start = CCPoint(parentWidth + parentX + width * 0.5f, origin.y);
        endPoint = CCPoint(parentX - width * 0.5f, origin.y);
    } else {
        start = origin;
        endPoint = CCPoint(origin.x - width, origin.y);
    }
    setPosition(start);
    setVisible(true);
    if (parent) parent->setVisible(true);
    rolling = true;
    scheduleUpdate();
}

void CRollLabel::update(float dt) {
    if (rolling) {
        const CCPoint velocity = seek();
        setPosition(ccpAdd(getPosition(), ccpMult(velocity, dt)));
        return;
    }
    setVisible(false);
    if (CCNode* parent = getParent()) parent->setVisible(false);
    unscheduleUpdate();
}

CCPoint CRollLabel::seek() {
    const CCPoint& at = getPosition();
    // Only x is tested, so a step past the end also finishes the run. This needs a positive speed:
    // at zero the label never arrives.
    if (at.x <= endPoint.x) {
        rolling = false;
        return CCPointZero;
    }
    // x is right of the end, so the distance is never zero.
    const CCPoint toEnd = ccpSub(endPoint, at);
    // On a level run 400 points from the end, speed 50 gives (-400 * 50 / 400, 0) = (-50, 0).
    const float length = std::sqrt(toEnd.x * toEnd.x + toEnd.y * toEnd.y);
    // Scaled before dividing, so a level run moves by exactly speed.
    return CCPoint(toEnd.x * speed / length, toEnd.y * speed / length);
}

}  // namespace Tessarine
