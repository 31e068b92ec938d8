#include "map/ActionShape.h"

#include "cocos2d/CCNode.h"

namespace Tessarine {

ActionShape::ActionShape()
    : Flags(0),
      m_bFaceLeft(false),
      m_bVisible(true),
      m_fScale(1.0f),
      m_Location(0.0f, 0.0f),
      m_BodySize(0.0f, 0.0f),
      m_pNode(nullptr) {}

ActionShape::~ActionShape() {
    SetNode(nullptr);
}

void ActionShape::SetNode(cocos2d::CCNode* node) {
    if (node == m_pNode) return;
    if (node) node->retain();
    if (m_pNode) m_pNode->release();
    m_pNode = node;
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
    m_ActName = name;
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
