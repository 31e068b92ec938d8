#include "map/ActionShape.h"

#include "cocos2d/CCNode.h"
#include "cocos2d/CCSprite.h"

namespace Tessarine {

ActionShape::ActionShape()
    : Flags(0),
      HitPoint(0.0f, 0.0f),
      m_ptAnchor(0.5f, 0.5f),
      m_bFaceLeft(false),
      m_bVisible(true),
      m_fScale(1.0f),
      m_Location(0.0f, 0.0f),
      m_BodySize(0.0f, 0.0f),
      m_pSprite(nullptr) {}

ActionShape::~ActionShape() {
    SetNode(nullptr);
}

cocos2d::CCNode* ActionShape::GetNode() const {
    return m_pSprite;
}

void ActionShape::SetNode(cocos2d::CCSprite* sprite) {
    if (sprite == m_pSprite) return;
    if (sprite) sprite->retain();
    if (m_pSprite) m_pSprite->release();
    m_pSprite = sprite;
}

void ActionShape::SetAnchor(float ax, float ay) {
    if (!m_pSprite) return;
    m_ptAnchor = cocos2d::CCPoint(ax, ay);
    m_pSprite->setAnchorPoint(m_ptAnchor);
}

bool ActionShape::set_SpriteFile(const char* file, bool reload) {
    (void)reload;
    const char* name = file ? file : "";
    if (m_SpriteFile == name) return false;
    // The animation files are read when the figure is placed in a layer;
    // the current action carries over to the new file.
    m_SpriteFile = name;
    return true;
}

bool ActionShape::set_ActName(const char* name, bool loop, bool restart, int flag) {
    (void)loop;
    (void)restart;
    (void)flag;
    if (!name) return false;
    ActName = name;
    return true;
}

void ActionShape::SetFlip(bool faceLeft) {
    m_bFaceLeft = faceLeft;
}

void ActionShape::set_Visible(bool visible) {
    m_bVisible = visible;
}

void ActionShape::PrepareFile(int flag) {
    (void)flag;
}

void ActionShape::PrepareFileByActName(const char* name) {
    (void)name;
}

}  // namespace Tessarine
