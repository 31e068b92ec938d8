#pragma once
// Fades the opacity of a target with colour and opacity between two values;
// used by the popup mask.

#include "cocos2d/CCActionInterval.h"

namespace Tessarine {

class AlphaAction : public cocos2d::CCActionInterval {
public:
    AlphaAction();

    static AlphaAction* create(float duration, cocos2d::GLubyte from, cocos2d::GLubyte to);
    bool initWithDuration(float duration, cocos2d::GLubyte from, cocos2d::GLubyte to);

    cocos2d::CCObject* copyWithZone(cocos2d::CCZone* zone) override;
    void update(float t) override;
    cocos2d::CCActionInterval* reverse() override;

    cocos2d::GLubyte getFromOpacity() const { return m_cFromOpacity; }
    cocos2d::GLubyte getToOpacity() const { return m_cToOpacity; }

protected:
    cocos2d::GLubyte m_cFromOpacity;
    cocos2d::GLubyte m_cToOpacity;
};

}  // namespace Tessarine
