/*
 * Declares the three layers that make up a friends list and the links between them. The popup
 * points at one row, and each row points at its owning screen, so an action chosen in the popup
 * has a path from popup to row to screen. The row's own delete and look methods take no argument
 * because the row holds the name; the screen's versions take that name. The screen also holds
 * shared pointers to the society and home subjects, whose events have handlers here. The links
 * between layers are plain pointers and keep nothing alive.
 */
#pragma once
// The friends screen: the hero's friends or black list as rows, online first,
// an add box, and a small popup of actions per row (look, remove, talk).
// Opened from the home farm it is "interactive": a row's action button cleans
// that friend's pet house or sends the goddess to that friend's throne.

#include "base/XString.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "subject/QMHomeSubject.h"
#include "subject/QMSocietySubject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/controls/CommonLayer.h"
#include "ui/screens/main/CMainGameLayer.h"

namespace Tessarine {

class CommonPageScroll;
class CTTFLabel;
// Declared ahead because the row stores a pointer to the screen, which is defined only at the end
// of this header and itself names the popup class.
class SocietyLayer;

// One row of the list.
class SocietyUnitLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/society/ui_config_society_grid_unit.xml"
    static constexpr int kButtonTag = 1;
    static constexpr int kNameTag = 2;
    static constexpr int kProfessionTag = 3;
    static constexpr int kLevelTag = 4;
    static constexpr int kHeadTag = 5;
    static constexpr int kCountTag = 13;
    // The action button of an interactive list ("btnInteract").
    static constexpr int kInteractTag = 6;

    SocietyUnitLayer();
    ~SocietyUnitLayer() override;
    static SocietyUnitLayer* create();

    bool initAfterCreate() override;
    // A SEL_MenuHandler takes the sender as a CCObject pointer. btnInteractCallBack and callback
    // have that shape and can be returned; onDelFriend, onTalkWith and onLookoverTarget take no
    // argument, so they must be reached through a handler that does.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    // Rows keep their size whatever the list asks.
    void setScaleX(float) override {}
    // Both axes discard the value, so code that scales a row through these two setters has no
    // effect. setScale is not overridden here.
    void setScaleY(float) override {}

    void updateSocietyAttribute(const kdx_singlebyte::XString& name, const SocietyAttribute& entry,
                                SocietyInteractiveClassify, const kdx_singlebyte::XString&);
    void setLabelString(int tag, const char* text);
    float getIconHalfWidth();
    // Child 1 in world space, or (0, 0).
    cocos2d::CCPoint getBtnOrigin();
    void onDelFriend();
    void onTalkWith();
    void onLookoverTarget();
    void btnInteractCallBack(cocos2d::CCObject* sender);
    void callback(cocos2d::CCObject* sender);

    // Stores the pointer without taking a reference, so the screen must outlive the row's use of
    // it.
    void setOwner(SocietyLayer* owner) { m_pOwner = owner; }
    SocietyLayer* getOwner() const { return m_pOwner; }
    // Returns a reference into the row, not a copy. Copy the name before doing anything that may
    // rename or destroy the row, such as rebuilding the list, because the screen's onDelFriend and
    // onLookoverTarget also take their name by reference.
    const kdx_singlebyte::XString& getName() const { return m_strName; }

protected:
    kdx_singlebyte::XString m_strName;
    CTTFLabel* m_pNameLabel;
    SocietyLayer* m_pOwner;
};

// The row popup.
class SocietyUnitBtnsLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/society/ui_config_society_grid_unit_btns.xml"
    static constexpr unsigned int kTouchFlags = 0x60100001u;
    static constexpr int kDetailTag = 20001;
    static constexpr int kRemoveTag = 20002;
    static constexpr int kTalkTag = 20003;
    static constexpr int kVisitTag = 20004;

    SocietyUnitBtnsLayer();
    ~SocietyUnitBtnsLayer() override;
    static SocietyUnitBtnsLayer* create();

    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void setVisible(bool visible) override;
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    // The popup has room for one row at a time, so it has to be pointed at the right row before an
    // action handler relies on getRelativeUnit.
    void setRelativeUnit(SocietyUnitLayer* row);
    void resetBtns();
    SocietyUnitLayer* getRelativeUnit() const { return m_pUnit; }

    void onDetail(cocos2d::CCObject* sender);
    void onRemove(cocos2d::CCObject* sender);
    void onSort(cocos2d::CCObject* sender);
    void onTalk(cocos2d::CCObject* sender);
    // A visit to the row's friend's home.
    void onVisit(cocos2d::CCObject* sender);

protected:
    // A plain pointer that does not by itself keep the row alive; it must not be used once the
    // list has destroyed that row.
    SocietyUnitLayer* m_pUnit;
    cocos2d::CCPoint m_tAnchor;
    cocos2d::CCSize m_tHalfSize;
    float m_fIconHalfWidth;
};

// The end point for what rows and popup start. State and interactive kind live here, once for the
// whole list, and the kind has the same type that a row's updateSocietyAttribute accepts.
class SocietyLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/society/ui_config_society.xml"
    static constexpr int kListTag = 11401;
    static constexpr int kInputTag = 11404;
    static constexpr int kAddTag = 11405;
    static constexpr int kPopupTag = 11406;
    static constexpr int kTabsTag = 11407;
    static constexpr unsigned short kAddFriendPacket = 121;
    static constexpr unsigned short kDelFriendPacket = 122;
    static constexpr unsigned short kBlackListPacket = 123;
    static constexpr unsigned short kLookPacket = 52;

    SocietyLayer();
    ~SocietyLayer() override;
    static SocietyLayer* create();

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void setState(int state);
    int getState() const { return m_nState; }
    void setInteractive(SocietyInteractiveClassify kind);
    SocietyInteractiveClassify getInteractive() const { return m_eInteractive; }
    void setFriendName(const kdx_singlebyte::XString& name);
    SocietyUnitBtnsLayer* getBtnsLayer();
    CommonPageScroll* getList() const { return m_pList; }
    void refreshList();
    void handleAddFriend();
    void onDelFriend(const kdx_singlebyte::XString& name);
    void onLookoverTarget(const kdx_singlebyte::XString& name);
    void onSocietyChanged(QMSocietySubject* subject, SocietyEvent event, const kdx_singlebyte::XString& name);
    void onHomeFuncChanged(HomeFuncEvent event, int a, int b, const kdx_singlebyte::XString& name);
    void onListPageChanged(CommonPageScroll* list, int page);

    void callback(cocos2d::CCObject* sender);
    void btnFriendListCallBack(cocos2d::CCObject* sender);
    void btnBlackListCallBack(cocos2d::CCObject* sender);

protected:
    CommonPageScroll* m_pList;
    int m_nState;
    SocietyInteractiveClassify m_eInteractive;
    // The subjects subscribed to, so the same ones are left.
    stl::shared_ptr<QMSocietySubject> m_spSociety;
    // Shared ownership keeps the subject valid for as long as the screen holds it, even if every
    // other holder has let go, so there is still an object to unsubscribe from.
    stl::shared_ptr<QMHomeSubject> m_spHome;
};

}  // namespace Tessarine
