#include "cocos2d/CCLabelTTF.h"

#include "cocos2d/CCTexture2D.h"

namespace cocos2d {

CCLabelTTF::CCLabelTTF()
    : m_tDimensions(CCSizeZero),
      m_hAlignment(kCCTextAlignmentCenter),
      m_vAlignment(kCCVerticalTextAlignmentTop),
      m_fontName("Helvetica"),
      m_fFontSize(12.0f),
      m_bOutline(false),
      m_uTextureUpdates(0) {}

CCLabelTTF::~CCLabelTTF() {}

CCLabelTTF* CCLabelTTF::create() {
    CCLabelTTF* label = new CCLabelTTF();
    if (label->init()) {
        label->autorelease();
        return label;
    }
    CCReleaseFailedInit(label);
    return nullptr;
}

CCLabelTTF* CCLabelTTF::create(const char* string, const char* fontName, float fontSize) {
    return create(string, fontName, fontSize, CCSizeZero, kCCTextAlignmentCenter, kCCVerticalTextAlignmentTop,
                  false);
}

CCLabelTTF* CCLabelTTF::create(const char* string, const char* fontName, float fontSize,
                               const CCSize& dimensions, CCTextAlignment hAlignment) {
    return create(string, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop, false);
}

CCLabelTTF* CCLabelTTF::create(const char* string, const char* fontName, float fontSize,
                               const CCSize& dimensions, CCTextAlignment hAlignment,
                               CCVerticalTextAlignment vAlignment) {
    return create(string, fontName, fontSize, dimensions, hAlignment, vAlignment, false);
}

CCLabelTTF* CCLabelTTF::create(const char* string, const char* fontName, float fontSize,
                               const CCSize& dimensions, CCTextAlignment hAlignment,
                               CCVerticalTextAlignment vAlignment, bool outline) {
    CCLabelTTF* label = new CCLabelTTF();
    if (label->initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment, outline)) {
        label->autorelease();
        return label;
    }
    CCReleaseFailedInit(label);
    return nullptr;
}

bool CCLabelTTF::init() {
    return initWithString("", "Helvetica", 12.0f);
}

bool CCLabelTTF::initWithString(const char* string, const char* fontName, float fontSize) {
    return initWithString(string, fontName, fontSize, CCSizeZero, kCCTextAlignmentLeft,
                          kCCVerticalTextAlignmentTop, false);
}

bool CCLabelTTF::initWithString(const char* string, const char* fontName, float fontSize,
                                const CCSize& dimensions, CCTextAlignment hAlignment) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop,
                          false);
}

bool CCLabelTTF::initWithString(const char* string, const char* fontName, float fontSize,
                                const CCSize& dimensions, CCTextAlignment hAlignment,
                                CCVerticalTextAlignment vAlignment) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment, false);
}

bool CCLabelTTF::initWithString(const char* string, const char* fontName, float fontSize,
                                const CCSize& dimensions, CCTextAlignment hAlignment,
                                CCVerticalTextAlignment vAlignment, bool outline) {
    if (!CCSprite::init()) return false;
    m_tDimensions = CCSizeMake(dimensions.width, dimensions.height);
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    m_fontName = fontName ? fontName : "";
    m_fFontSize = fontSize;
    m_bOutline = outline;
    m_string = string ? string : "";
    updateTexture();
    return true;
}

void CCLabelTTF::setString(const char* label) {
    const char* text = label ? label : "";
    if (m_string == text) return;
    m_string = text;
    updateTexture();
}

void CCLabelTTF::setHorizontalAlignment(CCTextAlignment alignment) {
    if (alignment == m_hAlignment) return;
    m_hAlignment = alignment;
    if (!m_string.empty()) updateTexture();
}

void CCLabelTTF::setVerticalAlignment(CCVerticalTextAlignment verticalAlignment) {
    if (verticalAlignment == m_vAlignment) return;
    m_vAlignment = verticalAlignment;
    if (!m_string.empty()) updateTexture();
}

void CCLabelTTF::setDimensions(const CCSize& dim) {
    if (dim.width == m_tDimensions.width && dim.height == m_tDimensions.height) return;
    m_tDimensions = dim;
    if (!m_string.empty()) updateTexture();
}

void CCLabelTTF::setFontSize(float fontSize) {
    if (fontSize == m_fFontSize) return;
    m_fFontSize = fontSize;
    if (!m_string.empty()) updateTexture();
}

void CCLabelTTF::setFontName(const char* fontName) {
    const char* name = fontName ? fontName : "";
    if (m_fontName == name) return;
    m_fontName = name;
    if (!m_string.empty()) updateTexture();
}

void CCLabelTTF::setOutline(bool outline) {
    if (outline == m_bOutline) return;
    m_bOutline = outline;
    if (!m_string.empty()) updateTexture();
}

bool CCLabelTTF::updateTexture() {
    ++m_uTextureUpdates;
    CCTexture2D* tex = new CCTexture2D();
    const bool ok = !m_string.empty() &&
                    tex->initWithString(m_string.c_str(), m_fontName.c_str(), m_fFontSize, m_tDimensions,
                                        m_hAlignment, m_vAlignment, m_bOutline);
    if (!ok) {
        // Nothing to show: no texture of stale text, an empty rect.
        tex->release();
        setTexture(nullptr);
        setTextureRect(CCRectZero);
        return false;
    }
    setTexture(tex);
    tex->release();
    CCRect rect = CCRectZero;
    rect.size = m_pobTexture->getContentSize();
    setTextureRect(rect);
    return true;
}

}  // namespace cocos2d
