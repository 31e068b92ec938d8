// The layout manager's lifetime, its loader registry, the three shared files
// (scene paths, templates, path lists) and the recursive build of a layout's
// child elements.

#include "ui/layout/UIXMLMgr.h"

#include <algorithm>
#include <cstdlib>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/KdxHelper.h"
#include "cocos2d/CCCommon.h"
#include "ui/layout/XmlLoaderSupport.h"
#include "ui/layout/XmlLoader_CustomController.h"

namespace uixmlmgr_detail {

// The elements whose children are being built right now, innermost last. A
// template whose children name the template again (directly or through
// another one) would otherwise recurse until the stack runs out.
std::vector<const kdx_singlebyte::XmlNode*> g_buildingElements;

// Keeps one element on g_buildingElements for as long as createChildFromXml works on it. The
// destructor pops on each way out of that method, the early return included, so the list stays in
// step with the recursion and its last entry is the innermost call's element.
class BuildingScope {
public:
    explicit BuildingScope(const kdx_singlebyte::XmlNode* element) { g_buildingElements.push_back(element); }
    ~BuildingScope() { g_buildingElements.pop_back(); }
    // A copy would pop a second time and take an outer element off the list while that one is
    // still being built.
    BuildingScope(const BuildingScope&) = delete;
    BuildingScope& operator=(const BuildingScope&) = delete;
};

// Compares node addresses, not names. That is enough because getCommonData hands out the same node
// of m_xmlCommon whenever a template is named, until the templates are loaded again.
bool isBeingBuilt(const kdx_singlebyte::XmlNode* element) {
    return std::find(g_buildingElements.begin(), g_buildingElements.end(), element) != g_buildingElements.end();
}

// The list elements of ui_data.xml, in the order they are read.
struct PathListName {
    // The slot of UIXMLMgr::m_vPathLists that the element's text fills.
    Tessarine::UIXMLMgr::PathList list;
    const char* name;
};

// Each row carries its own slot, so this order need not follow the PathList enum: kBigIconPath is
// the fourth value there but the last row here. loadUIDataXml fills just the lists named in this
// table, so a new enum value needs a row too or its list stays empty.
const PathListName kPathListNames[] = {
    {Tessarine::UIXMLMgr::kIconPath, "IconPath"},
    {Tessarine::UIXMLMgr::kImgPath, "ImgPath"},
    {Tessarine::UIXMLMgr::kPathFormat, "PathFormat"},
    {Tessarine::UIXMLMgr::kMissionPurposeImgPath, "MissionPurposeImgPath"},
    {Tessarine::UIXMLMgr::kBattleDlevChooseImgPath, "BattleDlevChooseImgPath"},
    {Tessarine::UIXMLMgr::kRoleCreationImgPath, "RoleCreationImgPath"},
    {Tessarine::UIXMLMgr::kShootSunArrowImgPath, "ShootSunArrowImgPath"},
    {Tessarine::UIXMLMgr::kProfessionImgPath, "ProfessionImgPath"},
    {Tessarine::UIXMLMgr::kShootSunArmoryPath, "ShootSunArmoryPath"},
    {Tessarine::UIXMLMgr::kVipRingImgPath, "VipRingImgPath"},
    {Tessarine::UIXMLMgr::kVipLabelImgPath, "VipLabelImgPath"},
    {Tessarine::UIXMLMgr::kTopListImgPath, "TopListImgPath"},
    {Tessarine::UIXMLMgr::kTopListArrowImgPath, "TopListArrowImgPath"},
    {Tessarine::UIXMLMgr::kIconStr, "IconStr"},
    {Tessarine::UIXMLMgr::kBigIconPath, "bigIconPath"},
};

// Comma, semicolon, CR, LF, tab, backspace and space.
const char kPathListSeparators[] = ",;\r\n\t\b ";

}  // namespace uixmlmgr_detail

namespace Tessarine {

const char* const UIXMLMgr::kScenePathFile = "ui/config/scene_path_config.xml";
const char* const UIXMLMgr::kCommonFile = "ui/config/ui_config_common.xml";
const char* const UIXMLMgr::kUIDataFile = "ui/config/ui_data.xml";

UIXMLMgr* UIXMLMgr::s_pSharedMgr = nullptr;

UIXMLMgr::UIXMLMgr() {}

// Gives back the one reference per loader that registXmlLoader took.
UIXMLMgr::~UIXMLMgr() {
    for (auto& entry : m_mapLoaders) {
        if (entry.second) entry.second->release();
    }
    m_mapLoaders.clear();
    m_mapScenePaths.clear();
    // The table holds bare pointers into m_xmlCommon, so it is emptied before the document that
    // owns the nodes.
    m_mapCommonData.clear();
    m_xmlCommon.Clear();
    for (auto& list : m_vPathLists) list.clear();
}

UIXMLMgr* UIXMLMgr::sharedUIXMLMgr() {
    if (s_pSharedMgr) return s_pSharedMgr;
    // The pointer is stored before the loaders are registered and the files are read, so a nested
    // call to this method during those steps gets this manager, still partly filled, instead of
    // starting another one.
    s_pSharedMgr = new UIXMLMgr();
    s_pSharedMgr->registAllXmlLoader();
    // Each step logs its own failure; none stops the others.
    s_pSharedMgr->loadSceneXmlPath();
    s_pSharedMgr->loadCommonXmlData();
    s_pSharedMgr->loadUIDataXml();
    return s_pSharedMgr;
}

// The static pointer is cleared before the delete, so code that runs while the loaders are
// released cannot get hold of the dying manager; asking for the shared one at that point would
// build a new one. Without a manager the delete does nothing. Nodes obtained from getCommonData
// must not be used after this.
void UIXMLMgr::purgeData() {
    UIXMLMgr* mgr = s_pSharedMgr;
    s_pSharedMgr = nullptr;
    delete mgr;
}

// The name in each row is the ctype value a layout writes to get that loader. Registration stops
// at the first loader that could not be created, which leaves the rows after it unregistered.
// sharedUIXMLMgr does not look at the result, so such a gap shows up later, as the "cannot find
// xmlloader" log when a layout uses the type.
bool UIXMLMgr::registAllXmlLoader() {
    // In element-table order: all 59 element types.
    if (!registXmlLoader("node", CNodeXmlLoader::create())) return false;
    if (!registXmlLoader("label", CLabelXmlLoader::create())) return false;
    if (!registXmlLoader("bmplabel", CBMPLabelXmlLoader::create())) return false;
    if (!registXmlLoader("roll_label", CRollLabelXmlLoader::create())) return false;
    if (!registXmlLoader("talk_label", CTalkLabelXmlLoader::create())) return false;
    if (!registXmlLoader("textfield", CTextFieldXmlLoader::create())) return false;
    if (!registXmlLoader("sprite", CSpriteXmlLoader::create())) return false;
    if (!registXmlLoader("sprite9", CSprite9XmlLoader::create())) return false;
    if (!registXmlLoader("particle", CParticleXmlLoader::create())) return false;
    if (!registXmlLoader("menu", CMenuXmlLoader::create())) return false;
    if (!registXmlLoader("btn", CButtonXmlLoader::create())) return false;
    if (!registXmlLoader("lbbtn", CLabelBtnXmlLoader::create())) return false;
    if (!registXmlLoader("cmdbtn", CCmdBtnXmlLoader::create())) return false;
    if (!registXmlLoader("tabbtn", CTabControlBtnXmlLoader::create())) return false;
    if (!registXmlLoader("tabbtn_unit", CTabBtnUnitXmlLoader::create())) return false;
    if (!registXmlLoader("checkbtn", CCheckBoxButtonLoader::create())) return false;
    if (!registXmlLoader("radiobtn", CRadioBtnUnitXmlLoader::create())) return false;
    if (!registXmlLoader("lb_sprite", CLabelSpriteXmlLoader::create())) return false;
    if (!registXmlLoader("scene", CSceneXmlLoader::create())) return false;
    if (!registXmlLoader("layer", CLayerXmlLoader::create())) return false;
    if (!registXmlLoader("clip_layer", CClipLayerXmlLoader::create())) return false;
    if (!registXmlLoader("scrolllayer", CScrollLayerXmlLoader::create())) return false;
    if (!registXmlLoader("linear_layout", CLinearLayoutLayerXmlLoader::create())) return false;
    if (!registXmlLoader("progress", CProgressTimerXmlLoader::create())) return false;
    if (!registXmlLoader("loading_tips", CLoadingTipsXmlLoader::create())) return false;
    if (!registXmlLoader("item_icon", CItemIconCtlXmlLoader::create())) return false;
    if (!registXmlLoader("buddy_icon", CBuddyIconCtlXmlLoader::create())) return false;
    if (!registXmlLoader("page_scroll", CPageScrollXmlLoader::create())) return false;
    if (!registXmlLoader("grid", CGridXmlLoader::create())) return false;
    if (!registXmlLoader("time_count_ctl", CTimeCountCtlXmlLoader::create())) return false;
    if (!registXmlLoader("value_icon_ctl", CValueIconXmlLoader::create())) return false;
    if (!registXmlLoader("bd_value_ctl", CBDValueXmlLoader::create())) return false;
    if (!registXmlLoader("magicequip_lev_ctl", CMagicEquipLevXmlLoader::create())) return false;
    if (!registXmlLoader("stage_choose_ctl", CStageChooseCtlXmlLoader::create())) return false;
    if (!registXmlLoader("pet_icon", CPetIconCtlXmlLoader::create())) return false;
    if (!registXmlLoader("skill_unit", CSkillIconCtlXmlLoader::create())) return false;
    if (!registXmlLoader("skill_key_unit", CSkillKeyCtlXmlLoader::create())) return false;
    if (!registXmlLoader("battle_chest_unit", CBattleChestCtlXmlLoader::create())) return false;
    if (!registXmlLoader("shoot_day_unit", CShootDayCtlXmlLoader::create())) return false;
    if (!registXmlLoader("role_creation_unit", CRoleCreationCtlXmlLoader::create())) return false;
    if (!registXmlLoader("jjc_list_unit", CAthleticsTopListCtlXmlLoader::create())) return false;
    if (!registXmlLoader("item_sell_ctl", CSellItemCtlXmlLoader::create())) return false;
    if (!registXmlLoader("mission_list_ctl", CMissionListUnitXmlLoader::create())) return false;
    if (!registXmlLoader("mission_track_ctl", CMissionTrackCtlXmlLoader::create())) return false;
    if (!registXmlLoader("main_mission_track_ctl", CMainMissionTrackCtlXmlLoader::create())) return false;
    if (!registXmlLoader("farmland_unit", CFarmlandUnitXmlLoader::create())) return false;
    if (!registXmlLoader("hunt_unit_ctl", CFarmHuntXmlLoader::create())) return false;
    // This row instantiates the loader template directly with the control's class, where the other
    // rows name a loader class.
    if (!registXmlLoader("server_select_unit_ctl", CTypeXmlLoader<ServerListUnitCtl>::create())) return false;
    if (!registXmlLoader("ceremony_icon_unit", CCeremonyIconXmlLoader::create())) return false;
    if (!registXmlLoader("global_map_unit", CGlobalMapUnitXmlLoader::create())) return false;
    if (!registXmlLoader("pet_internaldan_ctl", CPetInternalDanXmlLoader::create())) return false;
    if (!registXmlLoader("redeem_item_ctl", CRedeemItemCtlXmlLoader::create())) return false;
    if (!registXmlLoader("pet_choose_unit", CPetChooseUnitXmlLoader::create())) return false;
    if (!registXmlLoader("pet_gobble_up_ctl", CPetGobbleUpCtlXmlLoader::create())) return false;
    if (!registXmlLoader("main_func_btn", CMainFuncBtnLoader::create())) return false;
    if (!registXmlLoader("notify_red_point", CNotifyRedPointXmlLoader::create())) return false;
    if (!registXmlLoader("wheel_scroll", CWheelScrollXmlLoader::create())) return false;
    if (!registXmlLoader("famous_item_icon_ctl", CFamousItemIconXmlLoader::create())) return false;
    if (!registXmlLoader("famous_formation_ctl", CFamousFormationIconXmlLoader::create())) return false;
    if (!registXmlLoader("visit_famous_info_ctl", CVisitFamousInfoXmlLoader::create())) return false;
    return true;
}

// The map owns one reference to each loader it holds. A name that is already taken gets the new
// loader and the old one loses its reference, so the last registration wins. Null is refused,
// which keeps null entries out of the map.
bool UIXMLMgr::registXmlLoader(const XString& name, CXmlLoader* loader) {
    if (!loader) return false;
    loader->retain();
    auto it = m_mapLoaders.find(name);
    if (it == m_mapLoaders.end()) {
        m_mapLoaders.emplace(name, loader);
    } else {
        // Retained first, so registering the same loader again is harmless.
        CXmlLoader* old = it->second;
        it->second = loader;
        if (old) old->release();
    }
    return true;
}

// Uses find rather than the index operator, which would add a null entry for each unknown name.
// The pointer is borrowed: a caller that keeps it beyond the manager's life must retain it.
CXmlLoader* UIXMLMgr::getXmlLoader(const XString& name) {
    auto it = m_mapLoaders.find(name);
    return it == m_mapLoaders.end() ? nullptr : it->second;
}

// The node belongs to m_xmlCommon and is valid until loadCommonXmlData runs again or the manager
// is purged.
kdx_singlebyte::XmlNode* UIXMLMgr::getCommonData(const XString& name) {
    auto it = m_mapCommonData.find(name);
    return it == m_mapCommonData.end() ? nullptr : it->second;
}

// Goes from the name to the template, and from the template's ctype to the loader. A template
// named "gold_btn" with ctype "btn", for example, gives the loader registered under "btn". A
// non-null result also means that getCommonData(name) finds the template, and the callers rely on
// this when they use the template without a check.
CXmlLoader* UIXMLMgr::getXmlLoaderByCommonCtlName(const XString& name) {
    if (name.IsEmpty()) return nullptr;
    XmlNode* tmpl = getCommonData(name);
    if (!tmpl) {
        cocos2d::CCLog("getXmlLoaderByCommonCtlName faild: cannot find xml of common type [%s]", name.c_str());
        return nullptr;
    }
    // The template must name a registered element type itself; a common_type on it is not followed
    // here.
    const XString type = tmpl->FindAttribValue("ctype");
    if (type.IsEmpty()) {
        cocos2d::CCLog("getXmlLoaderByCommonCtlName faild: no data of ctype in common data named[%s]", name.c_str());
        return nullptr;
    }
    CXmlLoader* loader = getXmlLoader(type);
    if (!loader) {
        cocos2d::CCLog("getXmlLoaderByCommonCtlName faild: cannot find xmlloader for this type [%s]", type.c_str());
        return nullptr;
    }
    return loader;
}

// Fills a document that the caller owns. The nodes found in it are usable only while that document
// lives, so it has to outlast the build.
bool UIXMLMgr::getXMLData(XmlParse& document, const char* path) {
    if (!path) return false;
    if (!LoadXmlFromFile(document, path, true, true)) {
        cocos2d::CCLog("UIXMLMgr::getXMLData(%s) failed to serialize xml file", path);
        return false;
    }
    return true;
}

// Works depth first. For each child the loader makes the node, then the child's own elements are
// built below it, and then the loader gets its closing call. The results of the nested calls are
// ignored, so an unregistered ctype deeper down cuts short its own sibling list and the outer ones
// go on.
bool UIXMLMgr::createChildFromXml(cocos2d::CCNode* parent, XmlNode* element) {
    using namespace uixmlmgr_detail;
    if (!parent || !element) return false;
    // Pushed before the loop, so a template met further down can see that this element is still
    // open.
    BuildingScope scope(element);
    long position = 0;
    while (XmlNode* child = element->FindNextNode(position, "child")) {
        const XString type = child->FindAttribValue("ctype");
        if (!type.IsEmpty()) {
            CXmlLoader* loader = getXmlLoader(type);
            if (!loader) {
                cocos2d::CCLog("read xml faild: cannot find xmlloader for this type [%s]", type.c_str());
                // Siblings built before this one stay attached to the parent; removing them is
                // left to the caller. The other failures in this loop skip a single child and
                // continue.
                return false;
            }
            cocos2d::CCNode* node = loader->loadNodeFromXml(parent, child, nullptr);
            if (!node) continue;
            // A loader that builds the child elements itself must be left out here, or they would
            // be built twice.
            if (!loader->isCreateChildBySelf()) createChildFromXml(node, child);
            // Comes after the recursion so that the loader finds the node's children in place.
            loader->onAfterChildPrepared(node, child, nullptr);
            continue;
        }

        // Reached only without a ctype, so a child that carries both attributes is built by its
        // ctype and its common_type is ignored.
        const XString commonType = child->FindAttribValue("common_type");
        if (commonType.IsEmpty()) {
            cocos2d::CCLog("read xml faild: no data of ctype or custom_type");
            continue;
        }
        CXmlLoader* loader = getXmlLoaderByCommonCtlName(commonType);
        if (!loader) {
            cocos2d::CCLog("read xml faild: getXmlLoaderByCommonCtlName faild by name[%s]", commonType.c_str());
            continue;
        }
        XmlNode* tmpl = getCommonData(commonType);
        // If template A contains B and B contains A, building A opens A, then B, and the inner A
        // is found open and skipped. Using one template for two siblings is fine, because the
        // first use has been popped before the second starts.
        if (isBeingBuilt(tmpl)) {
            cocos2d::CCLog("read xml faild: common type [%s] contains itself", commonType.c_str());
            continue;
        }
        cocos2d::CCNode* node = loader->loadNodeFromXml(parent, child, tmpl);
        if (!node) continue;
        if (!loader->isCreateChildBySelf()) {
            // The template's elements come first and the child's own are added after them. This
            // call is also what puts the template on g_buildingElements, which the check above
            // depends on.
            createChildFromXml(node, tmpl);
            createChildFromXml(node, child);
        }
        loader->onAfterChildPrepared(node, child, tmpl);
    }
    return true;
}

// Here the template plays the part of the element itself, and no second template is passed because
// no layout child overrides its attributes. An element that fails below the node does not fail the
// call: the node is returned with what could be built.
cocos2d::CCNode* UIXMLMgr::createCommonCtrlByName(const XString& name, cocos2d::CCNode* parent) {
    CXmlLoader* loader = getXmlLoaderByCommonCtlName(name);
    if (!loader) {
        cocos2d::CCLog("createNodeFromCommonCtlName faild: getXmlLoaderByCommonCtlName faild by name[%s]",
                       name.c_str());
        return nullptr;
    }
    XmlNode* tmpl = getCommonData(name);
    cocos2d::CCNode* node = loader->loadNodeFromXml(parent, tmpl, nullptr);
    if (!node) return nullptr;
    if (!loader->isCreateChildBySelf()) createChildFromXml(node, tmpl);
    loader->onAfterChildPrepared(node, tmpl, nullptr);
    return node;
}

// Handles a node in one of two states: still below the given parent, or without any parent. A node
// that has been attached somewhere else is left alone. The removal may destroy the node, so the
// caller must not touch it afterwards.
void UIXMLMgr::discardNode(cocos2d::CCNode* node, cocos2d::CCNode* parent) {
    if (!node) return;
    // A loader may leave its node unattached; only our own attachment goes.
    if (parent && node->getParent() == parent) {
        parent->removeChild(node, true);
    } else if (!node->getParent()) {
        // What its steps scheduled would otherwise keep it alive.
        node->cleanup();
    }
}

// ---- the shared files ----

bool UIXMLMgr::loadSceneXmlPath() {
    using namespace uixmlmgr_detail;
    // A local document is enough, since the map stores the path strings and no nodes. The map is
    // not emptied first: on a repeated load the ids in the file replace their entries and ids
    // missing from it keep the old path.
    XmlParse document;
    if (!LoadXmlFromFile(document, kScenePathFile, false, false)) {
        cocos2d::CCLog("UIXMLMgr::loadSceneXmlPath(%s) failed to load xml file of scene path", kScenePathFile);
        return false;
    }
    long position = 0;
    while (XmlNode* scene = document.FindNextNode(position, "scene")) {
        const XString t = scene->FindAttribValue("t");
        if (t.IsEmpty()) {
            cocos2d::CCLog("UIXMLMgr::loadSceneXmlPath failed : no 't' in a scene");
            return false;
        }
        const XString path = scene->FindAttribValue("path");
        if (path.IsEmpty()) {
            cocos2d::CCLog("UIXMLMgr::loadSceneXmlPath failed : no 'path' in a scene");
            return false;
        }
        // When two scenes share the same t, the later one wins. Entries stored before a faulty
        // scene ends the loop stay in the map.
        m_mapScenePaths[XmlLoaderSupport::readInt(t)] = path;
    }
    return true;
}

bool UIXMLMgr::loadCommonXmlData() {
    // Pointers first, then the nodes they point to. Do not call this while a layout is being
    // built, because the template nodes in use by createChildFromXml go away with the old
    // document.
    m_mapCommonData.clear();
    m_xmlCommon.Clear();
    if (!LoadXmlFromFile(m_xmlCommon, kCommonFile, false, false)) {
        cocos2d::CCLog("UIXMLMgr::loadCommonXmlData(%s) failed to load xml file of path", kCommonFile);
        // A half-parsed document holds nothing the table points to.
        m_xmlCommon.Clear();
        return false;
    }
    long position = 0;
    while (XmlNode* child = m_xmlCommon.FindNextNode(position, "child")) {
        const XString name = child->FindAttribValue("name");
        if (name.IsEmpty()) {
            cocos2d::CCLog("UIXMLMgr::loadCommonXmlData failed : no 'name' in a child");
            return false;
        }
        // The document stays a member because the table keeps the address of each node instead of
        // a copy. A repeated name replaces the earlier template.
        m_mapCommonData[name] = child;
    }
    return true;
}

bool UIXMLMgr::loadUIDataXml() {
    using namespace uixmlmgr_detail;
    XmlParse document;
    if (!LoadXmlFromFile(document, kUIDataFile, false, false)) {
        cocos2d::CCLog("UIXMLMgr::loadUIDataXml(%s) failed to load xml file of path", kUIDataFile);
        return false;
    }
    for (const PathListName& entry : kPathListNames) {
        // Reached only once the file has loaded, so a failed load keeps the previous lists. An
        // element missing from a loaded file leaves its list empty.
        std::vector<XString>& list = m_vPathLists[entry.list];
        list.clear();
        const XmlNode* element = document.FindFirstNode(entry.name);
        // The position in the text becomes the index used by the get_ methods, so reordering
        // entries changes what callers receive. A space separates entries too, hence a path cannot
        // contain one.
        if (element) _kdxSplitStringA(element->m_NameText.value.c_str(), kPathListSeparators, list, 1);
    }
    return true;
}

// Checks the list as well as the index, since an enum parameter can carry any cast number and
// would otherwise index past m_vPathLists.
kdx_singlebyte::XString UIXMLMgr::getPathListEntry(PathList list, uint32_t index) const {
    if (list < 0 || list >= kPathListCount) return XString();
    const std::vector<XString>& entries = m_vPathLists[list];
    if (index >= entries.size()) return XString();
    return entries[index];
}

// With the entry "icon_%d.png" and number 7 the result is "icon_7.png". The entry "icon_%s.png"
// gives an empty path and sets malformed, while an index past the end gives an empty path with
// malformed false.
kdx_singlebyte::XString UIXMLMgr::formatPathFormat(uint32_t index, int number, bool* malformed) const {
    const XString format = get_PathFormat(index);
    // Must come before Format: a conversion that does not match the int argument makes a
    // printf-style call read something that was not passed.
    const bool bad = !format.IsEmpty() && !__language_format_conversions_match("%d", format.c_str());
    // Written on each call, good or bad, so the caller need not initialise it.
    if (malformed) *malformed = bad;
    if (bad) cocos2d::CCLog("PathFormat entry %u [%s] does not take one number", index, format.c_str());
    XString path;
    if (!format.IsEmpty() && !bad) path.Format(format.c_str(), number);
    return path;
}

kdx_singlebyte::XString UIXMLMgr::getScenePath(int t) const {
    auto it = m_mapScenePaths.find(t);
    return it == m_mapScenePaths.end() ? XString() : it->second;
}

}  // namespace Tessarine
