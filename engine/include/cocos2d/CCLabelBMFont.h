#pragma once
// Bitmap-font labels: a text laid out from a BMFont ".fnt" description (text
// format) as one sprite per character in a batch node over the font's page.
// Font descriptions are parsed once and cached by file name.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCObject.h"
#include "cocos2d/CCProtocols.h"
#include "cocos2d/CCSpriteBatchNode.h"
#include "cocos2d/ccTypes.h"

namespace cocos2d {

// Width that lets the text run without wrapping.
#define kCCLabelAutomaticWidth -1

// One character of a font: its rect in the page (pixels) and its placement.
struct ccBMFontDef {
    unsigned int charID;
    CCRect rect;
    int xOffset;
    int yOffset;
    int xAdvance;
};

struct ccBMFontPadding {
    int left;
    int top;
    int right;
    int bottom;
};

class CCBMFontConfiguration : public CCObject {
public:
    // Largest number of characters and kerning pairs kept from one file.
    static const size_t kMaxChars = 65536;
    static const size_t kMaxKernings = 262144;

    CCBMFontConfiguration();
    ~CCBMFontConfiguration() override;

    // Autoreleased; null when the file can't be read or names no page.
    static CCBMFontConfiguration* create(const char* FNTfile);
    bool initWithFNTfile(const char* FNTfile);
    // Parses the text of a .fnt file; the page file is taken relative to the
    // folder of fntFile. Malformed or out-of-range lines are skipped; false
    // when no page 0 file is named.
    bool initWithData(const char* data, size_t length, const char* fntFile);

    // Null for a character the font doesn't have.
    const ccBMFontDef* fontDefForChar(unsigned int charID) const;
    // 0 when the pair has no kerning.
    int kerningAmount(unsigned int first, unsigned int second) const;
    std::set<unsigned int>* getCharacterSet() { return &m_characterSet; }
    size_t getCharCount() const { return m_fontDefs.size(); }
    size_t getKerningCount() const { return m_kerning.size(); }

    const char* getAtlasName() { return m_sAtlasName.c_str(); }
    void setAtlasName(const char* name) { m_sAtlasName = name ? name : ""; }
    int getCommonHeight() const { return m_nCommonHeight; }
    int getBase() const { return m_nBase; }
    int getScaleW() const { return m_nScaleW; }
    int getScaleH() const { return m_nScaleH; }
    int getPages() const { return m_nPages; }
    const ccBMFontPadding& getPadding() const { return m_tPadding; }
    const std::string& getFace() const { return m_sFace; }

protected:
    void parseLine(const std::string& line, const std::string& folder);

    std::map<unsigned int, ccBMFontDef> m_fontDefs;
    std::set<unsigned int> m_characterSet;
    std::map<uint64_t, int> m_kerning;  // (first << 32 | second) -> amount
    std::string m_sAtlasName;
    std::string m_sFace;
    int m_nCommonHeight;
    int m_nBase;
    int m_nScaleW;
    int m_nScaleH;
    int m_nPages;
    ccBMFontPadding m_tPadding;
};

// The configuration of a .fnt file, parsed on first use and kept (not
// autoreleased; the cache owns it). Null when it can't be loaded.
CCBMFontConfiguration* FNTConfigLoadFile(const char* file);
// Drops every cached configuration.
void FNTConfigRemoveCache();

class CCLabelBMFont : public CCSpriteBatchNode, public CCLabelProtocol, public CCRGBAProtocol {
public:
    CCLabelBMFont();
    ~CCLabelBMFont() override;

    // Drops the cached font configurations (the director's purge calls it).
    static void purgeCachedData();

    // Autoreleased; null when the font or its page can't be loaded.
    static CCLabelBMFont* create();
    static CCLabelBMFont* create(const char* str, const char* fntFile);
    static CCLabelBMFont* create(const char* str, const char* fntFile, float width);
    static CCLabelBMFont* create(const char* str, const char* fntFile, float width, CCTextAlignment alignment);
    static CCLabelBMFont* create(const char* str, const char* fntFile, float width, CCTextAlignment alignment,
                                 CCPoint imageOffset);

    // An empty label without a font.
    bool init() override;
    // width > 0 wraps lines at that width (in the parent's space, so scale
    // counts); imageOffset shifts every character's rect in the page.
    bool initWithString(const char* str, const char* fntFile, float width = kCCLabelAutomaticWidth,
                        CCTextAlignment alignment = kCCTextAlignmentLeft, CCPoint imageOffset = CCPointZero);

    // ---- CCLabelProtocol ----
    // UTF-8; invalid bytes and characters missing from the font are skipped.
    void setString(const char* newString) override;
    const char* getString() override { return m_sString.c_str(); }

    void setAlignment(CCTextAlignment alignment);
    CCTextAlignment getAlignment() { return m_pAlignment; }
    void setWidth(float width);
    float getWidth() { return m_fWidth; }
    // On: a line too wide breaks before any character, not only at spaces.
    void setLineBreakWithoutSpace(bool breakWithoutSpace);
    bool isLineBreakWithoutSpace() { return m_bLineBreakWithoutSpace; }
    const char* getFntFile() { return m_sFntFile.c_str(); }
    CCBMFontConfiguration* getConfiguration() { return m_pConfiguration; }

    using CCSpriteBatchNode::setScale;
    void setScale(float scale) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;

    // ---- CCRGBAProtocol: applied to every character ----
    void setColor(const ccColor3B& color) override;
    const ccColor3B& getColor() override { return m_tColor; }
    GLubyte getOpacity() override { return m_cOpacity; }
    void setOpacity(GLubyte opacity) override;
    void setOpacityModifyRGB(bool bValue) override;
    bool isOpacityModifyRGB() override { return m_bIsOpacityModifyRGB; }

    // The code points shown, after line breaking ('\n' between lines).
    const std::vector<unsigned int>& getLaidOutText() const { return m_laidOut; }

protected:
    // Breaks lines, then places one sprite per drawn character.
    void updateLabel();
    void breakLines(const std::vector<unsigned int>& text);
    void createFontChars();
    void applyColorToChars();

    std::string m_sString;
    std::string m_sFntFile;
    std::vector<unsigned int> m_laidOut;
    CCBMFontConfiguration* m_pConfiguration;  // retained
    CCTextAlignment m_pAlignment;
    float m_fWidth;
    bool m_bLineBreakWithoutSpace;
    CCPoint m_tImageOffset;
    GLubyte m_cOpacity;
    ccColor3B m_tColor;
    bool m_bIsOpacityModifyRGB;
};

}  // namespace cocos2d
