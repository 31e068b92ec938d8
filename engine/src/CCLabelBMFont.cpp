#include "cocos2d/CCLabelBMFont.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "cocos2d/CCArray.h"
#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"

namespace cocos2d {

namespace cclabelbmfont_detail {

const long kMaxCodePoint = 0x10FFFF;
const long kMaxSide = CCImage::kMaxImageSide;

typedef std::map<std::string, std::string> FntFields;

// "key=value key2="quoted value"" after the line's first word.
FntFields splitFields(const std::string& line, size_t pos) {
    FntFields fields;
    const size_t n = line.size();
    while (pos < n) {
        while (pos < n && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        const size_t keyStart = pos;
        while (pos < n && line[pos] != '=' && line[pos] != ' ' && line[pos] != '\t') ++pos;
        std::string key = line.substr(keyStart, pos - keyStart);
        if (pos >= n || line[pos] != '=') continue;  // a bare word: no value
        ++pos;
        std::string value;
        if (pos < n && line[pos] == '"') {
            const size_t end = line.find('"', pos + 1);
            if (end == std::string::npos) {
                value = line.substr(pos + 1);
                pos = n;
            } else {
                value = line.substr(pos + 1, end - pos - 1);
                pos = end + 1;
            }
        } else {
            const size_t valueStart = pos;
            while (pos < n && line[pos] != ' ' && line[pos] != '\t') ++pos;
            value = line.substr(valueStart, pos - valueStart);
        }
        if (!key.empty()) fields[key] = value;
    }
    return fields;
}

// The field as a whole decimal integer within [lo, hi].
bool intField(const FntFields& fields, const char* key, long lo, long hi, long& out) {
    FntFields::const_iterator it = fields.find(key);
    if (it == fields.end() || it->second.empty()) return false;
    const char* s = it->second.c_str();
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (errno != 0 || end == s || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Next code point of UTF-8 text; invalid sequences give -1 and skip one byte.
long nextCodePoint(const unsigned char* s, size_t len, size_t& i) {
    const unsigned c = s[i];
    if (c < 0x80) {
        ++i;
        return static_cast<long>(c);
    }
    int extra = 0;
    long cp = 0;
    long minimum = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1, cp = c & 0x1F, minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2, cp = c & 0x0F, minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3, cp = c & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return -1;
    }
    if (i + static_cast<size_t>(extra) >= len) {
        ++i;
        return -1;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned cc = s[i + static_cast<size_t>(k)];
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | static_cast<long>(cc & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    if (cp < minimum || cp > kMaxCodePoint || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    return cp;
}

std::vector<unsigned int> decodeUtf8(const std::string& text) {
    std::vector<unsigned int> out;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
    while (i < text.size()) {
        const long cp = nextCodePoint(s, text.size(), i);
        if (cp >= 0) out.push_back(static_cast<unsigned int>(cp));
    }
    return out;
}

float contentScale() {
    return CCDirector::hasSharedDirector() ? CCDirector::sharedDirector()->getContentScaleFactor() : 1.0f;
}

std::map<std::string, CCBMFontConfiguration*>& configCache() {
    static std::map<std::string, CCBMFontConfiguration*> cache;
    return cache;
}

}  // namespace cclabelbmfont_detail

// ---- configuration ----

CCBMFontConfiguration::CCBMFontConfiguration()
    : m_nCommonHeight(0), m_nBase(0), m_nScaleW(0), m_nScaleH(0), m_nPages(0), m_tPadding{0, 0, 0, 0} {}

CCBMFontConfiguration::~CCBMFontConfiguration() {}

CCBMFontConfiguration* CCBMFontConfiguration::create(const char* FNTfile) {
    CCBMFontConfiguration* config = new CCBMFontConfiguration();
    if (config->initWithFNTfile(FNTfile)) {
        config->autorelease();
        return config;
    }
    CCReleaseFailedInit(config);
    return nullptr;
}

bool CCBMFontConfiguration::initWithFNTfile(const char* FNTfile) {
    if (!FNTfile || !*FNTfile) return false;
    CCByteArray* data = CCFileUtils::sharedFileUtils()->getFileData(FNTfile, "rb", false);
    if (!data) {
        CCLog("CCLabelBMFont: can't read '%s'", FNTfile);
        return false;
    }
    const bool ok = initWithData(reinterpret_cast<const char*>(data->getData()), data->getLength(), FNTfile);
    data->release();
    if (!ok) CCLog("CCLabelBMFont: '%s' names no page", FNTfile);
    return ok;
}

bool CCBMFontConfiguration::initWithData(const char* data, size_t length, const char* fntFile) {
    m_fontDefs.clear();
    m_characterSet.clear();
    m_kerning.clear();
    m_sAtlasName.clear();
    if (!data) return false;

    std::string folder;
    if (fntFile) {
        const char* slash = std::strrchr(fntFile, '/');
        if (slash) folder.assign(fntFile, static_cast<size_t>(slash - fntFile + 1));
    }
    size_t start = 0;
    while (start < length) {
        const void* nl = std::memchr(data + start, '\n', length - start);
        const size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) : length;
        std::string line(data + start, end - start);
        if (!line.empty() && line[line.size() - 1] == '\r') line.erase(line.size() - 1);
        parseLine(line, folder);
        start = end + 1;
    }
    return !m_sAtlasName.empty();
}

void CCBMFontConfiguration::parseLine(const std::string& line, const std::string& folder) {
    using namespace cclabelbmfont_detail;
    size_t wordEnd = 0;
    while (wordEnd < line.size() && line[wordEnd] != ' ' && line[wordEnd] != '\t') ++wordEnd;
    const std::string word = line.substr(0, wordEnd);
    const FntFields f = splitFields(line, wordEnd);
    long v = 0;

    if (word == "info") {
        FntFields::const_iterator face = f.find("face");
        if (face != f.end()) m_sFace = face->second;
        FntFields::const_iterator padding = f.find("padding");
        if (padding != f.end()) {
            long p[4] = {0, 0, 0, 0};
            const char* s = padding->second.c_str();
            bool ok = true;
            for (int k = 0; k < 4 && ok; ++k) {
                char* end = nullptr;
                errno = 0;
                p[k] = std::strtol(s, &end, 10);
                ok = errno == 0 && end != s && p[k] >= -kMaxSide && p[k] <= kMaxSide &&
                     (k == 3 ? *end == '\0' : *end == ',');
                s = end + (k == 3 ? 0 : 1);
            }
            if (ok)
                m_tPadding = {static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2]),
                              static_cast<int>(p[3])};
        }
    } else if (word == "common") {
        if (intField(f, "lineHeight", 0, kMaxSide, v)) m_nCommonHeight = static_cast<int>(v);
        if (intField(f, "base", 0, kMaxSide, v)) m_nBase = static_cast<int>(v);
        if (intField(f, "scaleW", 0, kMaxSide, v)) m_nScaleW = static_cast<int>(v);
        if (intField(f, "scaleH", 0, kMaxSide, v)) m_nScaleH = static_cast<int>(v);
        if (intField(f, "pages", 0, 256, v)) m_nPages = static_cast<int>(v);
    } else if (word == "page") {
        // Only the first page is drawn (one texture per label).
        FntFields::const_iterator file = f.find("file");
        if (!intField(f, "id", 0, 256, v) || v != 0 || file == f.end() || file->second.empty()) return;
        m_sAtlasName = folder + file->second;
    } else if (word == "char") {
        long id, x, y, w, h, xo, yo, adv, page = 0;
        if (!intField(f, "id", 0, kMaxCodePoint, id) || !intField(f, "x", 0, kMaxSide, x) ||
            !intField(f, "y", 0, kMaxSide, y) || !intField(f, "width", 0, kMaxSide, w) ||
            !intField(f, "height", 0, kMaxSide, h) || !intField(f, "xoffset", -kMaxSide, kMaxSide, xo) ||
            !intField(f, "yoffset", -kMaxSide, kMaxSide, yo) ||
            !intField(f, "xadvance", -kMaxSide, kMaxSide, adv))
            return;
        if (f.count("page") && !intField(f, "page", 0, 256, page)) return;
        if (page != 0) return;
        const unsigned int charID = static_cast<unsigned int>(id);
        if (!m_fontDefs.count(charID) && m_fontDefs.size() >= kMaxChars) return;
        ccBMFontDef def;
        def.charID = charID;
        def.rect = CCRectMake(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                              static_cast<float>(h));
        def.xOffset = static_cast<int>(xo);
        def.yOffset = static_cast<int>(yo);
        def.xAdvance = static_cast<int>(adv);
        m_fontDefs[charID] = def;
        m_characterSet.insert(charID);
    } else if (word == "kerning") {
        long first, second, amount;
        if (!intField(f, "first", 0, kMaxCodePoint, first) || !intField(f, "second", 0, kMaxCodePoint, second) ||
            !intField(f, "amount", -kMaxSide, kMaxSide, amount))
            return;
        const uint64_t key = (static_cast<uint64_t>(first) << 32) | static_cast<uint64_t>(second);
        if (!m_kerning.count(key) && m_kerning.size() >= kMaxKernings) return;
        m_kerning[key] = static_cast<int>(amount);
    }
    // "chars count=" and unknown lines carry nothing needed: the map grows
    // with the char lines actually read.
}

const ccBMFontDef* CCBMFontConfiguration::fontDefForChar(unsigned int charID) const {
    std::map<unsigned int, ccBMFontDef>::const_iterator it = m_fontDefs.find(charID);
    return it == m_fontDefs.end() ? nullptr : &it->second;
}

int CCBMFontConfiguration::kerningAmount(unsigned int first, unsigned int second) const {
    if (m_kerning.empty()) return 0;
    std::map<uint64_t, int>::const_iterator it =
        m_kerning.find((static_cast<uint64_t>(first) << 32) | static_cast<uint64_t>(second));
    return it == m_kerning.end() ? 0 : it->second;
}

CCBMFontConfiguration* FNTConfigLoadFile(const char* file) {
    if (!file || !*file) return nullptr;
    std::map<std::string, CCBMFontConfiguration*>& cache = cclabelbmfont_detail::configCache();
    std::map<std::string, CCBMFontConfiguration*>::iterator it = cache.find(file);
    if (it != cache.end()) return it->second;
    CCBMFontConfiguration* config = new CCBMFontConfiguration();
    if (!config->initWithFNTfile(file)) {
        config->release();
        return nullptr;
    }
    cache[file] = config;  // the cache keeps the reference new gave
    return config;
}

void FNTConfigRemoveCache() {
    std::map<std::string, CCBMFontConfiguration*>& cache = cclabelbmfont_detail::configCache();
    for (std::map<std::string, CCBMFontConfiguration*>::iterator it = cache.begin(); it != cache.end(); ++it)
        it->second->release();
    cache.clear();
}

// ---- label ----

CCLabelBMFont::CCLabelBMFont()
    : m_pConfiguration(nullptr),
      m_pAlignment(kCCTextAlignmentCenter),
      m_fWidth(-1.0f),
      m_bLineBreakWithoutSpace(false),
      m_tImageOffset(CCPointZero),
      m_cOpacity(255),
      m_tColor(ccWHITE),
      m_bIsOpacityModifyRGB(false) {}

CCLabelBMFont::~CCLabelBMFont() {
    CC_SAFE_RELEASE(m_pConfiguration);
}

void CCLabelBMFont::purgeCachedData() {
    FNTConfigRemoveCache();
}

CCLabelBMFont* CCLabelBMFont::create() {
    CCLabelBMFont* label = new CCLabelBMFont();
    if (label->init()) {
        label->autorelease();
        return label;
    }
    CCReleaseFailedInit(label);
    return nullptr;
}

CCLabelBMFont* CCLabelBMFont::create(const char* str, const char* fntFile) {
    return create(str, fntFile, kCCLabelAutomaticWidth, kCCTextAlignmentLeft, CCPointZero);
}

CCLabelBMFont* CCLabelBMFont::create(const char* str, const char* fntFile, float width) {
    return create(str, fntFile, width, kCCTextAlignmentLeft, CCPointZero);
}

CCLabelBMFont* CCLabelBMFont::create(const char* str, const char* fntFile, float width,
                                     CCTextAlignment alignment) {
    return create(str, fntFile, width, alignment, CCPointZero);
}

CCLabelBMFont* CCLabelBMFont::create(const char* str, const char* fntFile, float width,
                                     CCTextAlignment alignment, CCPoint imageOffset) {
    CCLabelBMFont* label = new CCLabelBMFont();
    if (label->initWithString(str, fntFile, width, alignment, imageOffset)) {
        label->autorelease();
        return label;
    }
    CCReleaseFailedInit(label);
    return nullptr;
}

bool CCLabelBMFont::init() {
    return initWithString(nullptr, nullptr, kCCLabelAutomaticWidth, kCCTextAlignmentLeft, CCPointZero);
}

bool CCLabelBMFont::initWithString(const char* str, const char* fntFile, float width, CCTextAlignment alignment,
                                   CCPoint imageOffset) {
    CCTexture2D* texture = nullptr;
    CCBMFontConfiguration* config = nullptr;
    if (fntFile && *fntFile) {
        config = FNTConfigLoadFile(fntFile);
        if (!config) return false;
        texture = CCTextureCache::sharedTextureCache()->addImage(config->getAtlasName());
        if (!texture) {
            CCLog("CCLabelBMFont: can't load the page '%s'", config->getAtlasName());
            return false;
        }
    } else {
        texture = new CCTexture2D();
        texture->autorelease();
    }
    const std::string text = str ? str : "";
    // The atlas grows as characters arrive; a long text doesn't reserve it all up front.
    const unsigned int capacity = static_cast<unsigned int>(std::min<size_t>(text.size() + 1, 256));
    if (!CCSpriteBatchNode::initWithTexture(texture, capacity)) return false;

    CC_SAFE_RETAIN(config);
    CC_SAFE_RELEASE(m_pConfiguration);
    m_pConfiguration = config;
    m_sFntFile = fntFile ? fntFile : "";
    m_fWidth = width;
    m_pAlignment = alignment;
    m_tImageOffset = imageOffset;
    m_cOpacity = 255;
    m_tColor = ccWHITE;
    m_bIsOpacityModifyRGB = texture->hasPremultipliedAlpha();
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_sString = text;
    updateLabel();
    return true;
}

void CCLabelBMFont::setString(const char* newString) {
    const std::string text = newString ? newString : "";
    if (text == m_sString) return;
    m_sString = text;
    updateLabel();
}

void CCLabelBMFont::setAlignment(CCTextAlignment alignment) {
    if (alignment == m_pAlignment) return;
    m_pAlignment = alignment;
    updateLabel();
}

void CCLabelBMFont::setWidth(float width) {
    if (width == m_fWidth) return;
    m_fWidth = width;
    updateLabel();
}

void CCLabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    if (breakWithoutSpace == m_bLineBreakWithoutSpace) return;
    m_bLineBreakWithoutSpace = breakWithoutSpace;
    updateLabel();
}

void CCLabelBMFont::setScale(float scale) {
    CCSpriteBatchNode::setScale(scale);
    updateLabel();
}

void CCLabelBMFont::setScaleX(float scaleX) {
    CCSpriteBatchNode::setScaleX(scaleX);
    updateLabel();
}

void CCLabelBMFont::setScaleY(float scaleY) {
    CCSpriteBatchNode::setScaleY(scaleY);
    updateLabel();
}

void CCLabelBMFont::updateLabel() {
    breakLines(cclabelbmfont_detail::decodeUtf8(m_sString));
    createFontChars();
}

void CCLabelBMFont::breakLines(const std::vector<unsigned int>& text) {
    m_laidOut.clear();
    if (!m_pConfiguration) return;
    const float scaleX = getScaleX();
    const bool wrap = m_fWidth > 0 && scaleX > 0;
    const float limit = wrap ? m_fWidth / scaleX * cclabelbmfont_detail::contentScale() : 0;

    // Width in pixels of m_laidOut from lineStart on.
    size_t lineStart = 0;
    auto lineWidth = [&]() {
        int w = 0;
        unsigned int prev = 0;
        bool hasPrev = false;
        for (size_t k = lineStart; k < m_laidOut.size(); ++k) {
            const ccBMFontDef* def = m_pConfiguration->fontDefForChar(m_laidOut[k]);
            if (!def) continue;
            if (hasPrev) w += m_pConfiguration->kerningAmount(prev, m_laidOut[k]);
            w += def->xAdvance;
            prev = m_laidOut[k], hasPrev = true;
        }
        return w;
    };

    int width = 0;  // of the current line, kept as characters arrive
    for (unsigned int c : text) {
        if (c == '\n') {
            m_laidOut.push_back(c);
            lineStart = m_laidOut.size();
            width = 0;
            continue;
        }
        const ccBMFontDef* def = m_pConfiguration->fontDefForChar(c);
        if (!def) continue;
        if (m_laidOut.size() > lineStart) width += m_pConfiguration->kerningAmount(m_laidOut.back(), c);
        width += def->xAdvance;
        m_laidOut.push_back(c);
        if (!wrap || c == ' ') continue;
        // Break while the line is too wide and there is something to move down.
        while (static_cast<float>(width) > limit && m_laidOut.size() - lineStart > 1) {
            size_t space = std::string::npos;
            if (!m_bLineBreakWithoutSpace)
                for (size_t k = m_laidOut.size() - 1; k > lineStart; --k)
                    if (m_laidOut[k - 1] == ' ') {
                        space = k - 1;
                        break;
                    }
            if (space != std::string::npos && space > lineStart) {
                m_laidOut[space] = '\n';
                lineStart = space + 1;
            } else {
                // No space to break at: the word is cut before its last character.
                m_laidOut.insert(m_laidOut.end() - 1, '\n');
                lineStart = m_laidOut.size() - 1;
            }
            width = lineWidth();
        }
    }
}

void CCLabelBMFont::createFontChars() {
    const float scale = cclabelbmfont_detail::contentScale();
    const int commonHeight = m_pConfiguration ? m_pConfiguration->getCommonHeight() : 0;

    unsigned int lines = 1;
    for (unsigned int c : m_laidOut)
        if (c == '\n') ++lines;
    if (m_laidOut.empty()) lines = 0;

    // First pass: pixel positions of every drawn character and each line's width.
    struct Placed {
        const ccBMFontDef* def;
        int x, y;
        unsigned int line;
    };
    std::vector<Placed> placed;
    std::vector<int> lineWidths(lines ? lines : 1, 0);
    int nextX = 0;
    int nextY = commonHeight * static_cast<int>(lines ? lines - 1 : 0);  // from the bottom
    unsigned int line = 0;
    unsigned int prev = 0;
    bool hasPrev = false;
    for (unsigned int c : m_laidOut) {
        if (c == '\n') {
            nextX = 0;
            nextY -= commonHeight;
            ++line;
            hasPrev = false;
            continue;
        }
        const ccBMFontDef* def = m_pConfiguration->fontDefForChar(c);
        if (!def) continue;
        const int kerning = hasPrev ? m_pConfiguration->kerningAmount(prev, c) : 0;
        placed.push_back({def, nextX + kerning, nextY, line});
        nextX += def->xAdvance + kerning;
        lineWidths[line] = std::max(lineWidths[line], nextX);
        prev = c, hasPrev = true;
    }
    int longest = 0;
    for (int w : lineWidths) longest = std::max(longest, w);

    // Second pass: the sprites, reused by index.
    CCTexture2D* texture = getTexture();
    unsigned int used = 0;
    for (const Placed& p : placed) {
        CCRect rect = p.def->rect;
        rect.origin.x += m_tImageOffset.x;
        rect.origin.y += m_tImageOffset.y;
        rect = CCRectMake(rect.origin.x / scale, rect.origin.y / scale, rect.size.width / scale,
                          rect.size.height / scale);
        const int tag = static_cast<int>(used);
        CCSprite* sprite = static_cast<CCSprite*>(getChildByTag(tag));
        if (!sprite) {
            sprite = new CCSprite();
            sprite->initWithTexture(texture, rect);
            addChild(sprite, 0, tag);
            sprite->release();
        } else {
            sprite->setTextureRect(rect, false, rect.size);
            sprite->setVisible(true);
        }
        int shift = 0;
        if (m_pAlignment == kCCTextAlignmentCenter)
            shift = (longest - lineWidths[p.line]) / 2;
        else if (m_pAlignment == kCCTextAlignmentRight)
            shift = longest - lineWidths[p.line];
        const float x = static_cast<float>(p.x + p.def->xOffset + shift) + p.def->rect.size.width * 0.5f;
        const float y = static_cast<float>(p.y + commonHeight - p.def->yOffset) - p.def->rect.size.height * 0.5f;
        sprite->setPosition(CCPoint(x / scale, y / scale));
        ++used;
    }
    // Characters beyond the text stay for reuse, hidden.
    CCArray* children = getChildren();
    if (children) {
        CCObject* obj = nullptr;
        CCARRAY_FOREACH(children, obj) {
            CCSprite* sprite = static_cast<CCSprite*>(obj);
            if (sprite->getTag() >= static_cast<int>(used)) sprite->setVisible(false);
        }
    }
    setContentSize(CCSizeMake(static_cast<float>(longest) / scale,
                              static_cast<float>(commonHeight * static_cast<int>(lines)) / scale));
    applyColorToChars();
}

void CCLabelBMFont::applyColorToChars() {
    CCArray* children = getChildren();
    if (!children) return;
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(children, obj) {
        CCSprite* sprite = static_cast<CCSprite*>(obj);
        sprite->setOpacityModifyRGB(m_bIsOpacityModifyRGB);
        sprite->setColor(m_tColor);
        sprite->setOpacity(m_cOpacity);
    }
}

void CCLabelBMFont::setColor(const ccColor3B& color) {
    m_tColor = color;
    applyColorToChars();
}

void CCLabelBMFont::setOpacity(GLubyte opacity) {
    m_cOpacity = opacity;
    applyColorToChars();
}

void CCLabelBMFont::setOpacityModifyRGB(bool bValue) {
    m_bIsOpacityModifyRGB = bValue;
    applyColorToChars();
}

}  // namespace cocos2d
