#pragma once
// The layout manager: the registry of element loaders by element type, the
// shared templates of ui/config/ui_config_common.xml, the path lists of
// ui/config/ui_data.xml and the scene paths; the recursive build of a
// layout's child elements, the touch words and action texts, the common
// layout attributes, and the factories that build a widget from a template
// or a screen from its layout file.

#include <cstdint>
#include <map>
#include <vector>

#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCAction.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCProtocols.h"
#include "ui/controls/UIProtocols.h"
#include "ui/layout/XmlLoader.h"

namespace Tessarine {

class UIXMLMgr {
public:
    typedef kdx_singlebyte::XString XString;
    typedef kdx_singlebyte::XmlNode XmlNode;
    typedef kdx_singlebyte::XmlParse XmlParse;

    static const char* const kScenePathFile;   // "ui/config/scene_path_config.xml"
    static const char* const kCommonFile;      // "ui/config/ui_config_common.xml"
    static const char* const kUIDataFile;      // "ui/config/ui_data.xml"

    // The path lists of ui_data.xml, in declaration order.
    enum PathList {
        kIconPath = 0,
        kImgPath,
        kPathFormat,
        kBigIconPath,
        kMissionPurposeImgPath,
        kBattleDlevChooseImgPath,
        kRoleCreationImgPath,
        kShootSunArrowImgPath,
        kProfessionImgPath,
        kShootSunArmoryPath,
        kVipRingImgPath,
        kVipLabelImgPath,
        kTopListImgPath,
        kTopListArrowImgPath,
        kIconStr,
        kPathListCount
    };

    // Created and loaded on first use; never null.
    static UIXMLMgr* sharedUIXMLMgr();
    // Destroys the manager; the next use reads all three files again.
    static void purgeData();

    // ---- registry and templates ----
    bool registXmlLoader(const XString& name, CXmlLoader* loader);
    CXmlLoader* getXmlLoader(const XString& name);
    XmlNode* getCommonData(const XString& name);
    CXmlLoader* getXmlLoaderByCommonCtlName(const XString& name);

    // ---- building ----
    bool getXMLData(XmlParse& document, const char* path);
    // Builds the element's child elements below parent; false only when a
    // direct child names an unregistered ctype (that sibling list ends).
    bool createChildFromXml(cocos2d::CCNode* parent, XmlNode* element);
    cocos2d::CCNode* createCommonCtrlByName(const XString& name, cocos2d::CCNode* parent);
    // A node of class T from a template; unattached when parent is null.
    template <class T>
    T* createNodeFromCommonCtlName(const XString& name, cocos2d::CCNode* parent);
    // A screen of class T from its layout file.
    template <class T>
    T* createLayerWithXmlByPath(const char* path, cocos2d::CCNode* parent);

    // ---- path lists (empty when the index is out of range) ----
    XString get_IconPath(uint32_t index) const { return getPathListEntry(kIconPath, index); }
    XString get_ImgPath(uint32_t index) const { return getPathListEntry(kImgPath, index); }
    XString get_PathFormat(uint32_t index) const { return getPathListEntry(kPathFormat, index); }
    // The PathFormat entry formatted with number. The list is data used as a
    // printf format, so an entry that does not take exactly one integer gives
    // an empty path and a log line (malformed, when given, tells it from an
    // empty or missing entry).
    XString formatPathFormat(uint32_t index, int number, bool* malformed = nullptr) const;
    XString get_bigIconPath(uint32_t index) const { return getPathListEntry(kBigIconPath, index); }
    XString get_MissionPurposeImgPath(uint32_t index) const { return getPathListEntry(kMissionPurposeImgPath, index); }
    XString get_BattleDlevChooseImgPath(uint32_t index) const {
        return getPathListEntry(kBattleDlevChooseImgPath, index);
    }
    XString get_RoleCreationImgPath(uint32_t index) const { return getPathListEntry(kRoleCreationImgPath, index); }
    XString get_VipRingImgPath(uint32_t index) const { return getPathListEntry(kVipRingImgPath, index); }
    XString get_VipLabelImgPath(uint32_t index) const { return getPathListEntry(kVipLabelImgPath, index); }
    XString get_TopListImgPath(uint32_t index) const { return getPathListEntry(kTopListImgPath, index); }
    XString get_IconStr(uint32_t index) const { return getPathListEntry(kIconStr, index); }
    XString getPathListEntry(PathList list, uint32_t index) const;
    // The scene path under t, or empty.
    XString getScenePath(int t) const;

    // ---- touch words and action texts ----
    void setTouchFlagsFromString(cocos2d::CCNode* node, const XString& text);
    // Autoreleased, not running; null when the text builds nothing.
    cocos2d::CCAction* createActionFromString(const XString& text, cocos2d::CCNode* node);
    bool setActionFromString(cocos2d::CCNode* node, const XString& text);

    // ---- common layout attributes ----
    template <class T>
    bool initCommonDataFromXml(T* node, XmlNode* element, XmlNode* tmpl) {
        return initCommonData(node, node, element, tmpl);
    }
    template <class T>
    bool setCommonDataFromXml(T* node, XmlNode* element, XmlNode* tmpl) {
        return setCommonData(node, node, element, tmpl);
    }
    bool setRGBAProtocolFromXml(cocos2d::CCRGBAProtocol* node, XmlNode* element, XmlNode* tmpl);
    bool setSizeFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl);
    bool setScaleFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl);
    bool setPosFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl);
    bool createBgImage(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl, int z, int tag);
    static bool parseRectData(const char* text, cocos2d::CCRect& rect);

    // The element's non-empty value of the attribute, else the template's.
    static XString getAttrib(XmlNode* element, XmlNode* tmpl, const char* name);
    // The element that supplies the attribute by that rule, or null.
    static XmlNode* getAttribSource(XmlNode* element, XmlNode* tmpl, const char* name);
    // Reference node of csize_ref_node / pos_ref_node / pos_size_ref_node
    // (given: the attribute was present with a value): the parent (anchor 0
    // without parent), sibling n >= 1, anchor -n for -9..0, anchor 0 below.
    static cocos2d::CCNode* resolveRefNode(cocos2d::CCNode* node, bool given, int value);
    // Reference of scale_ref_node: any given value is a sibling tag.
    static cocos2d::CCNode* resolveScaleRefNode(cocos2d::CCNode* node, bool given, int value);
    // Layout anchor node 0..9 of the application object, or null.
    static cocos2d::CCNode* getAnchorNode(int index);

    // The shared files again (after an update installed new ones): the scene
    // paths, the common templates, the path lists. Built layers keep what
    // they took from the old ones.
    bool loadSceneXmlPath();
    bool loadCommonXmlData();
    bool loadUIDataXml();

private:
    UIXMLMgr();
    ~UIXMLMgr();
    UIXMLMgr(const UIXMLMgr&) = delete;
    UIXMLMgr& operator=(const UIXMLMgr&) = delete;

    bool registAllXmlLoader();

    bool initCommonData(cocos2d::CCNode* node, UITagProtocol* tagged, XmlNode* element, XmlNode* tmpl);
    bool setCommonData(cocos2d::CCNode* node, UITagProtocol* tagged, XmlNode* element, XmlNode* tmpl);

    // Detaches a node a factory gives up on, or cleans up one it left without a
    // parent, so nothing is left behind.
    static void discardNode(cocos2d::CCNode* node, cocos2d::CCNode* parent);

    static UIXMLMgr* s_pSharedMgr;

    std::map<XString, CXmlLoader*> m_mapLoaders;
    std::map<int32_t, XString> m_mapScenePaths;
    std::map<XString, XmlNode*> m_mapCommonData;
    XmlParse m_xmlCommon;
    std::vector<XString> m_vPathLists[kPathListCount];
};

// A layout text starting with '#' or '@' is the translation key of the rest.
kdx_singlebyte::XString __replaceAtString(const kdx_singlebyte::XString& text);

// Cuts the argument text of sequence/spawn/repeat into its items; list is
// emptied first. The number of items.
int SplitMethodAndParamToVector(const kdx_singlebyte::XString& text, std::vector<kdx_singlebyte::XString>& list);

// ---- factory templates ----

template <class T>
T* UIXMLMgr::createNodeFromCommonCtlName(const XString& name, cocos2d::CCNode* parent) {
    CXmlLoader* loader = getXmlLoaderByCommonCtlName(name);
    if (!loader) {
        cocos2d::CCLog("createNodeFromCommonCtlName faild: getXmlLoaderByCommonCtlName faild by name[%s]",
                       name.c_str());
        return nullptr;
    }
    XmlNode* tmpl = getCommonData(name);
    T* node = CXmlLoader::createTypeNodeByXmlLoader<T>(parent, loader, tmpl, nullptr, parent != nullptr);
    if (!node) return nullptr;
    if (!loader->isCreateChildBySelf()) createChildFromXml(node, tmpl);
    loader->onAfterChildPrepared(node, tmpl, nullptr);
    return node;
}

template <class T>
T* UIXMLMgr::createLayerWithXmlByPath(const char* path, cocos2d::CCNode* parent) {
    XmlParse document;
    if (!getXMLData(document, path)) return nullptr;
    CXmlLoader* loader = nullptr;
    XmlNode* tmpl = nullptr;
    const XString commonType = document.FindAttribValue("common_type");
    if (!commonType.IsEmpty()) {
        loader = getXmlLoaderByCommonCtlName(commonType);
        if (loader) tmpl = getCommonData(commonType);
    }
    if (!loader) loader = getXmlLoader("layer");
    if (!loader) {
        cocos2d::CCLog("CommonLayer createWithXmlByPath faild: loadNodeFromXml");
        return nullptr;
    }
    T* node = CXmlLoader::createTypeNodeByXmlLoader<T>(parent, loader, &document, tmpl, parent != nullptr);
    if (!node) {
        cocos2d::CCLog("CommonLayer createWithXmlByPath faild: loadNodeFromXml");
        return nullptr;
    }
    // A screen the factory gives up on is taken out of its parent again, or
    // without one cleaned up (autoreleased, it then goes with the pool).
    if (tmpl && !createChildFromXml(node, tmpl)) {
        cocos2d::CCLog("CommonLayer createWithXmlByPath faild: cannot create child from commonctl[%s]",
                       commonType.c_str());
        discardNode(node, parent);
        return nullptr;
    }
    if (!createChildFromXml(node, &document)) {
        cocos2d::CCLog("CommonLayer createWithXmlByPath faild: cannot create child from xml[%s]", path);
        discardNode(node, parent);
        return nullptr;
    }
    if (!loader->onAfterChildPrepared(node, tmpl, nullptr)) {
        discardNode(node, parent);
        return nullptr;
    }
    return node;
}

}  // namespace Tessarine
