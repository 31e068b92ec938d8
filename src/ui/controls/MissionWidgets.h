#pragma once
// Mission rows: a row of the mission list (title, payable mark, choose frame,
// give-up button), a row of the on-screen tracker (title and a status line
// naming the NPC, the goal or the level needed) and the main-mission
// shortcut of the main screen.

#include "base/XString.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "cocos2d/ccTypes.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class MissionAttribute;
class QMMission;
class QMMissionSubject;
class CTTFLabel;

// The title both rows show: "【class】name", the class translated, the name
// as stored. A class outside the table gives an empty class text.
kdx_singlebyte::XString MissionTitleText(const MissionAttribute* record);

// Whether an accepted mission shows in the mission lists: its record is not
// hidden. How many of the subject's accepted missions do.
bool IsMissionShown(const QMMission* mission);
size_t ShownMissionCount(const QMMissionSubject& subject);

class MissionListUnitDelegate {
public:
    virtual ~MissionListUnitDelegate() {}
    virtual void onMissionListUnitClicked(unsigned int missionAttId) = 0;
};

// Parts: 1 title (CTTFLabel), 3 payable mark, 4 choose frame (made on demand).
class MissionListUnit : public CommonNode, public CallbackNodeProtocol {
public:
    static constexpr int kTitleTag = 1;
    static constexpr int kPayableTag = 3;
    static constexpr int kChooseFrameTag = 4;
    static constexpr int kChooseFrameZOrder = 100;
    static constexpr unsigned int kTouchFlags = 0x60000E01u;
    static constexpr unsigned short kGiveupPacketId = 85;

    MissionListUnit();
    ~MissionListUnit() override;
    static MissionListUnit* create();

    virtual bool initWithMissionAttId(unsigned int id);
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // False (the row unchanged) without the record, its parts, the lead hero,
    // its missions or when the hero does not have the mission.
    bool updateShow();
    void setChoose(bool chosen);
    // Asks the server to drop the mission (packet 85).
    void btnGiveupCallback(cocos2d::CCObject* sender);

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    void setDelegate(MissionListUnitDelegate* d) { delegate = d; }
    unsigned int getMissionAttId() const { return missionAttId; }
    bool isChosen() const { return chosen; }

    cocos2d::ccColor3B normalColor;
    cocos2d::ccColor3B completeColor;

protected:
    unsigned int missionAttId;
    MissionListUnitDelegate* delegate;
    bool chosen;
};

class MissionTrackListUnitDelegate {
public:
    virtual ~MissionTrackListUnitDelegate() {}
    virtual void onMissionTrackUnitClicked(unsigned int missionAttId) = 0;
};

// Parts: 1 title, 2 status line (CTTFLabel each). The row grows with its
// status line.
class MissionTrackListUnit : public CommonNode {
public:
    static constexpr int kTitleTag = 1;
    static constexpr int kStatusTag = 2;
    static constexpr unsigned int kTouchFlags = 0x20000001u;

    MissionTrackListUnit();
    ~MissionTrackListUnit() override;
    static MissionTrackListUnit* create();

    virtual bool initWithMissionAttId(int id);
    // Measures the gap between the title and the status line.
    bool onAfterChildPrepared();
    // True and hidden for no mission; false without hero, missions or labels.
    bool updateShow();

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    void setDelegate(MissionTrackListUnitDelegate* d) { delegate = d; }
    int getMissionAttId() const { return missionAttId; }
    float getTitleGap() const { return titleGap; }

    cocos2d::ccColor3B normalColor;
    cocos2d::ccColor3B completeColor;
    cocos2d::ccColor3B invalidColor;

protected:
    int missionAttId;
    MissionTrackListUnitDelegate* delegate;
    float titleGap;
};

// Parts: 1 picture holder, 10 attention animation (CommonSprite).
class MainMissionTrackCtl : public CommonNode {
public:
    static constexpr int kPictureTag = 1;
    static constexpr int kAnimationTag = 10;
    static constexpr unsigned int kTouchFlags = 0x20000E01u;
    // The target kinds of a navigation.
    static constexpr unsigned int kKindAccept = 1;
    static constexpr unsigned int kKindComplete = 2;
    static constexpr unsigned int kKindFunction = 7;
    // The main-button rule whose picture stands for a counterpart battle.
    static constexpr unsigned int kCounterpartRuleRow = 34;
    static constexpr float kFunctionPictureSize = 120.0f;

    MainMissionTrackCtl();
    ~MainMissionTrackCtl() override;
    static MainMissionTrackCtl* create();

    virtual bool setMissionUnit(int id);
    virtual bool getEnable();
    virtual void setEnable(bool enable);

    bool updateShow();
    void showAnimation(bool show);
    // The target gets (target->*selector)(this) on a click.
    void setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncN selector);

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    int getMissionAttId() const { return missionAttId; }

protected:
    bool enabled;
    cocos2d::CCObject* listener;
    cocos2d::SEL_CallFuncN listenerSelector;
    int missionAttId;
};

}  // namespace Tessarine
