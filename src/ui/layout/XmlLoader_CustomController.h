#pragma once
// Loaders of the game's widget elements: the tab bar and its tabs, the check
// box and radio button, the paged scroll, the grid, the value icon, the
// profession cell and the red dot; and CTypeXmlLoader<T>, the one loader
// shape shared by the widgets that only need the common attributes, a
// background and their own init / after-children hooks.

#include <type_traits>
#include <utility>

#include "base/XmlParse.h"
#include "cocos2d/CCNode.h"
#include "ui/controls/BDValueCtl.h"
#include "ui/controls/BuddyIconCtl.h"
#include "ui/controls/CLabelSpriteCtl.h"
#include "ui/controls/FamousWidgets.h"
#include "ui/controls/FarmCells.h"
#include "ui/controls/FeatureCells.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/ItemIconCtlForSell.h"
#include "ui/controls/MagicEquipLevCtl.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/MissionWidgets.h"
#include "ui/controls/PetWidgets.h"
#include "ui/controls/RoleCreationUnitCtl.h"
#include "ui/controls/RewardCells.h"
#include "ui/controls/ServerListUnitCtl.h"
#include "ui/controls/SkillWidgets.h"
#include "ui/controls/StageWidgets.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/controls/TopListUnit.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoader.h"
#include "ui/layout/XmlLoaderSupport.h"

namespace Tessarine {

class CommonGrid;

namespace xmlloader_customcontroller_traits {

// Whether T itself declares `bool init()`; the engine's CCNode::init that
// every node inherits does not count.
template <class T, class = void>
struct HasOwnInit : std::false_type {};
template <class T>
struct HasOwnInit<T, typename std::enable_if<std::is_same<decltype(&T::init), bool (T::*)()>::value>::type>
    : std::true_type {};

// Whether T has a `bool onAfterChildPrepared()` of its own (the engine has none).
template <class T, class = void>
struct HasAfterChildHook : std::false_type {};
template <class T>
struct HasAfterChildHook<T, typename std::enable_if<std::is_same<
                                decltype(std::declval<T&>().onAfterChildPrepared()), bool>::value>::type>
    : std::true_type {};

template <class T>
bool runOwnInit(T* widget, std::true_type) {
    return widget->init();
}
template <class T>
bool runOwnInit(T*, std::false_type) {
    return true;
}

template <class T>
bool runAfterChildHook(T* widget, std::true_type) {
    return widget->onAfterChildPrepared();
}
template <class T>
bool runAfterChildHook(T*, std::false_type) {
    return true;
}

}  // namespace xmlloader_customcontroller_traits

// The loader of a widget class T (a node with UITagProtocol and a default
// constructor): common attributes, a background at z -2 with tag -3, and the
// widget's own init() and onAfterChildPrepared() where T has them.
template <class T>
class CTypeXmlLoader : public CXmlLoader {
public:
    static CTypeXmlLoader* create() {
        CTypeXmlLoader* loader = new CTypeXmlLoader();
        loader->autorelease();
        return loader;
    }

    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override {
        return createTypeNodeByXmlLoader<T>(parent, this, element, tmpl, true);
    }
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override {
        return createTypeNodeByXmlLoader<T>(nullptr, this, element, tmpl, false);
    }
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override {
        T* widget = XmlLoaderSupport::nodeAs<T>(node);
        if (!widget) return false;
        UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(widget, element, tmpl);
        return xmlloader_customcontroller_traits::runOwnInit(
            widget, xmlloader_customcontroller_traits::HasOwnInit<T>());
    }
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override {
        T* widget = XmlLoaderSupport::nodeAs<T>(node);
        if (!widget) return false;
        UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
        mgr->setCommonDataFromXml(widget, element, tmpl);
        mgr->createBgImage(widget, element, tmpl, kBackgroundZOrder, kBackgroundTag);
        return true;
    }
    bool onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override {
        CXmlLoader::onAfterChildPrepared(node, element, tmpl);
        T* widget = XmlLoaderSupport::nodeAs<T>(node);
        if (!widget) return false;
        return xmlloader_customcontroller_traits::runAfterChildHook(
            widget, xmlloader_customcontroller_traits::HasAfterChildHook<T>());
    }

    static constexpr int kBackgroundZOrder = -2;
    static constexpr int kBackgroundTag = -3;
};

// The factory half shared by widget loaders: create() and the two node
// factories for widget class W; the loader L gives the steps.
template <class L, class W>
class CWidgetXmlLoader : public CXmlLoader {
public:
    static L* create() {
        L* loader = new L();
        loader->autorelease();
        return loader;
    }
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override {
        return createTypeNodeByXmlLoader<W>(parent, this, element, tmpl, true);
    }
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override {
        return createTypeNodeByXmlLoader<W>(nullptr, this, element, tmpl, false);
    }
};

// The loader of a cell W that finds its own parts: common attributes, a
// background at z -1 tag 2, and after the children only W's
// initAfterCreate() (no colour, opacity or rotation), whose result is the
// step's result.
template <class W>
class CBuildHookCellXmlLoader : public CWidgetXmlLoader<CBuildHookCellXmlLoader<W>, W> {
public:
    typedef CXmlLoader::XmlNode XmlNode;

    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override {
        W* cell = XmlLoaderSupport::nodeAs<W>(node);
        if (!cell) return false;
        UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(cell, element, tmpl);
        return true;
    }
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override {
        W* cell = XmlLoaderSupport::nodeAs<W>(node);
        if (!cell) return false;
        UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
        mgr->setCommonDataFromXml(cell, element, tmpl);
        mgr->createBgImage(cell, element, tmpl, kBackgroundZOrder, kBackgroundTag);
        return true;
    }
    bool onAfterChildPrepared(cocos2d::CCNode* node, XmlNode*, XmlNode*) override {
        W* cell = XmlLoaderSupport::nodeAs<W>(node);
        if (!cell) return false;
        return cell->initAfterCreate();
    }

    static constexpr int kBackgroundZOrder = -1;
    static constexpr int kBackgroundTag = 2;
};

// `shoot_day_unit`: one prize of the lottery wheels.
typedef CBuildHookCellXmlLoader<ShootDayItemsUnitCtrl> CShootDayCtlXmlLoader;

// `redeem_item_ctl`: one offer of the lottery points exchange.
typedef CTypeXmlLoader<RedeemItemUnitCtl> CRedeemItemCtlXmlLoader;

// `server_select_unit_ctl`: one server of the server list.
typedef CTypeXmlLoader<ServerListUnitCtl> CServerSelectUnitXmlLoader;

// `farmland_unit` (a farm field, which finds its hit area after the
// children), `hunt_unit_ctl`, `ceremony_icon_unit` and `global_map_unit`.
typedef CTypeXmlLoader<CFarmlandUnitCtl> CFarmlandUnitXmlLoader;
typedef CTypeXmlLoader<CFarmHuntCtl> CFarmHuntXmlLoader;
typedef CTypeXmlLoader<CCeremonyIconCtl> CCeremonyIconXmlLoader;
typedef CTypeXmlLoader<GlobalMapUnitCtl> CGlobalMapUnitXmlLoader;

// `famous_item_icon_ctl`, `famous_formation_ctl` and `visit_famous_info_ctl`:
// a famous person's card, a formation slot and a visit card.
typedef CTypeXmlLoader<FamousItemIconCtl> CFamousItemIconXmlLoader;
typedef CTypeXmlLoader<FamousFormationIconCtl> CFamousFormationIconXmlLoader;
typedef CTypeXmlLoader<VistFamousInfoCtl> CVisitFamousInfoXmlLoader;

// `main_func_btn` -> MainFuncBtn: its images while detached (img_sel and
// img_dis only from the node that gave img_normal); once attached the images
// scaled to a layout size, the handler and `classify`. No background.
class CMainFuncBtnLoader : public CWidgetXmlLoader<CMainFuncBtnLoader, MainFuncBtn> {
public:
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `item_icon` -> ItemIconCtl: icon_type (required) while detached;
// background at z -1 tag 2.
class CItemIconCtlXmlLoader : public CWidgetXmlLoader<CItemIconCtlXmlLoader, ItemIconCtl> {
public:
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `magicequip_lev_ctl`: the tier and stars of magic equipment.
typedef CTypeXmlLoader<MagicEquipLevCtl> CMagicEquipLevXmlLoader;

// `pet_internaldan_ctl` and `pet_choose_unit`: a pet's dan slot and the pet
// slot of the star-up screen.
typedef CTypeXmlLoader<PetInternalDanUnitCtl> CPetInternalDanXmlLoader;
typedef CTypeXmlLoader<PetChooseCtl> CPetChooseUnitXmlLoader;
// `pet_gobble_up_ctl`: a devour candidate's cell.
typedef CTypeXmlLoader<PetGobbleUpCtl> CPetGobbleUpCtlXmlLoader;

// `buddy_icon` -> BuddyIconCtl: icon_type (required, 1 or 2) while
// detached; background at z -1 tag 2, then show_name and show_lev.
class CBuddyIconCtlXmlLoader : public CWidgetXmlLoader<CBuddyIconCtlXmlLoader, BuddyIconCtl> {
public:
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `pet_icon` -> PetIconCtl: background at z -1 tag 2, then show_name and
// show_lev.
class CPetIconCtlXmlLoader : public CWidgetXmlLoader<CPetIconCtlXmlLoader, PetIconCtl> {
public:
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `skill_unit` -> SkillIconCtl: background at z -1 tag -3, then show_name
// and show_lev.
class CSkillIconCtlXmlLoader : public CWidgetXmlLoader<CSkillIconCtlXmlLoader, SkillIconCtl> {
public:
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `skill_key_unit`: the skill key finds its shade and flash itself.
typedef CBuildHookCellXmlLoader<SkillKeyCtl> CSkillKeyCtlXmlLoader;

// `stage_choose_ctl`: one stage of the stage-choice map.
typedef CTypeXmlLoader<StageUnitCtl> CStageChooseCtlXmlLoader;

// `battle_chest_unit` and `jjc_list_unit`: a chest of the chest dialog and a
// row of the arena ranking.
typedef CBuildHookCellXmlLoader<BattleChestCtl> CBattleChestCtlXmlLoader;
typedef CBuildHookCellXmlLoader<TopListUnit> CAthleticsTopListCtlXmlLoader;

// The loader of a mission row W: background at z -2 tag -3, then the row's
// colours (`color3_normal`, `color3_complete` and, when Invalid, also
// `color3_invalid`): three numbers give a colour, anything else its default.
template <class L, class W, bool Invalid>
class CMissionRowXmlLoader : public CWidgetXmlLoader<L, W> {
public:
    typedef kdx_singlebyte::XmlNode XmlNode;

    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override {
        W* row = XmlLoaderSupport::nodeAs<W>(node);
        if (!row) return false;
        UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(row, element, tmpl);
        return true;
    }
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override {
        W* row = XmlLoaderSupport::nodeAs<W>(node);
        if (!row) return false;
        UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
        mgr->setCommonDataFromXml(row, element, tmpl);
        mgr->createBgImage(row, element, tmpl, kBackgroundZOrder, kBackgroundTag);
        row->normalColor = readColor(element, tmpl, "color3_normal", cocos2d::ccc3(255, 255, 20));
        row->completeColor = readColor(element, tmpl, "color3_complete", cocos2d::ccc3(20, 255, 20));
        readInvalid(row, element, tmpl, std::integral_constant<bool, Invalid>());
        return true;
    }

    static cocos2d::ccColor3B readColor(XmlNode* element, XmlNode* tmpl, const char* name,
                                        const cocos2d::ccColor3B& fallback) {
        cocos2d::ccColor3B color = fallback;
        if (!SplitStringToColor3B(UIXMLMgr::getAttrib(element, tmpl, name).c_str(), color)) color = fallback;
        return color;
    }

    static constexpr int kBackgroundZOrder = -2;
    static constexpr int kBackgroundTag = -3;

private:
    static void readInvalid(W* row, XmlNode* element, XmlNode* tmpl, std::true_type) {
        row->invalidColor = readColor(element, tmpl, "color3_invalid", cocos2d::ccc3(255, 20, 20));
    }
    static void readInvalid(W*, XmlNode*, XmlNode*, std::false_type) {}
};

// `mission_list_ctl`: a row of the mission list.
class CMissionListUnitXmlLoader
    : public CMissionRowXmlLoader<CMissionListUnitXmlLoader, MissionListUnit, false> {};

// `mission_track_ctl`: a row of the tracker; after the children it measures
// its title gap (the step is true whatever that found).
class CMissionTrackCtlXmlLoader
    : public CMissionRowXmlLoader<CMissionTrackCtlXmlLoader, MissionTrackListUnit, true> {
public:
    bool onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override {
        CXmlLoader::onAfterChildPrepared(node, element, tmpl);
        MissionTrackListUnit* row = XmlLoaderSupport::nodeAs<MissionTrackListUnit>(node);
        if (!row) return false;
        row->onAfterChildPrepared();
        return true;
    }
};

// `main_mission_track_ctl`: the main-mission shortcut; background at z -1
// tag 2.
class CMainMissionTrackCtlXmlLoader
    : public CWidgetXmlLoader<CMainMissionTrackCtlXmlLoader, MainMissionTrackCtl> {
public:
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override {
        MainMissionTrackCtl* ctl = XmlLoaderSupport::nodeAs<MainMissionTrackCtl>(node);
        if (!ctl) return false;
        UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(ctl, element, tmpl);
        return true;
    }
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override {
        MainMissionTrackCtl* ctl = XmlLoaderSupport::nodeAs<MainMissionTrackCtl>(node);
        if (!ctl) return false;
        UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
        mgr->setCommonDataFromXml(ctl, element, tmpl);
        mgr->createBgImage(ctl, element, tmpl, kBackgroundZOrder, kBackgroundTag);
        return true;
    }

    static constexpr int kBackgroundZOrder = -1;
    static constexpr int kBackgroundTag = 2;
};

// `time_count_ctl`: the timer label.
typedef CTypeXmlLoader<TimeCountCtl> CTimeCountCtlXmlLoader;

// `lb_sprite` -> CLabelSpriteCtl: background; after the children its
// picture (`tfile`) and text (`str`, translation keys resolved).
class CLabelSpriteXmlLoader : public CWidgetXmlLoader<CLabelSpriteXmlLoader, CLabelSpriteCtl> {
public:
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `bd_value_ctl` -> BDValueCtl: background; after the children its label
// colour, then `unify_atk`, `classify` (title and value 0) and `mark`.
class CBDValueXmlLoader : public CWidgetXmlLoader<CBDValueXmlLoader, BDValueCtl> {
public:
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `item_sell_ctl` -> ItemIconCtlForSell: the cell's own init, background.
class CSellItemCtlXmlLoader : public CWidgetXmlLoader<CSellItemCtlXmlLoader, ItemIconCtlForSell> {
public:
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `tabbtn` -> CTabControlButton: grid attributes; after the children its
// CTabBtnUnit children become its tabs and the first is switched on.
class CTabControlBtnXmlLoader : public CXmlLoader {
public:
    static CTabControlBtnXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `tabbtn_unit` -> CTabBtnUnit: handler, click sound, and its text as written.
class CTabBtnUnitXmlLoader : public CXmlLoader {
public:
    static CTabBtnUnitXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `checkbtn` -> CheckBoxButton: background, handler, click sound; its thumb
// after the children.
class CCheckBoxButtonLoader : public CXmlLoader {
public:
    static CCheckBoxButtonLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `radiobtn` -> CRadioBtn: background, handler, click sound.
class CRadioBtnUnitXmlLoader : public CXmlLoader {
public:
    static CRadioBtnUnitXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `page_scroll` -> CommonPageScroll: direction, mode, page gap and margin
// while detached; once attached the view size, the shape of the grid pages
// it will make, and page dots (paged) or arrows (free) in its parent.
class CPageScrollXmlLoader : public CXmlLoader {
public:
    static CPageScrollXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    // False when dots or arrows are asked for without their images.
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `grid` -> CommonGrid: grid attributes, a relative cell size once attached,
// background.
class CGridXmlLoader : public CXmlLoader {
public:
    static CGridXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;

    // Rows, columns, gaps, cell size and margin into initWithData (also for
    // the tab bar); its result.
    static bool initGridAttFromXml(CommonGrid* grid, XmlNode* element, XmlNode* tmpl);
};

// `value_icon_ctl` -> IconValueCtl: background; after the children its parts
// and the currency of `classify`.
class CValueIconXmlLoader : public CXmlLoader {
public:
    static CValueIconXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `role_creation_unit`: one profession of the role creation screen.
typedef CBuildHookCellXmlLoader<RoleCreationUnitCtl> CRoleCreationCtlXmlLoader;

// `notify_red_point` -> NotifyRedPoint, never attached by the layout: red
// dots join their host through NotifyRedPoint::initialization.
class CNotifyRedPointXmlLoader : public CXmlLoader {
public:
    static CNotifyRedPointXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

}  // namespace Tessarine
