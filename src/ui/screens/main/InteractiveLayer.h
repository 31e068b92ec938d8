#pragma once
// The NPC dialog: the NPC's picture, name and talk, and up to four command
// entries (its missions for the hero first, then its own functions); a
// mission entry switches the same dialog to the mission view.

#include <map>
#include <vector>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"
#include "subject/QMMissionSubject.h"
#include "tables/PopulaceAttribute.h"
#include "ui/controls/CommonLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

class CMainGameLayer;
class QMPopulaceUnit;
class PopulaceFunction_Mission_Effector;

class InteractiveLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/ui_config_interactive.xml"
    static const char* const kIconPath;    // "ui/config/icon.xml"

    static constexpr int kFlipInPanelTag = 9202;
    static constexpr int kTalkerTag = 9204;
    static constexpr int kContentTag = 9205;
    static constexpr int kFlipOutPanelTag = 9206;
    static constexpr int kPictureTag = 9208;
    static constexpr int kNameTag = 9209;
    // The four command buttons; for a button at t: t + 1 icon, t + 2 kind, t + 3 caption.
    static constexpr int kFirstCommandTag = 9211;
    static constexpr int kLastCommandTag = 9223;
    static constexpr int kCommandTagStep = 4;
    static constexpr int kCommandCount = 4;
    // The delayed guide check of the entrance.
    static constexpr int kGuideActionTag = 77;
    static constexpr float kSlideDistance = 200.0f;
    static constexpr float kSlideSeconds = 0.3f;
    static constexpr float kSlideStagger = 0.06f;
    static constexpr float kGuideDelay = 0.4f;

    typedef std::vector<REF<PopulaceFunctionEffector>> EffectorList;

    InteractiveLayer();
    ~InteractiveLayer() override;

    // Built from the layout as a child of the running scene; the first
    // success also loads the icon document (failing that: null, retried next time).
    static InteractiveLayer* create();
    // Forgets the icon document (the next create() loads it again).
    static void purgeData();

    // False unless the four command buttons exist.
    bool initAfterCreate() override;

    void setNpcUnit(stl::shared_ptr<QMPopulaceUnit> npc);
    // The mission view of entry; nothing without an entry.
    void setNpcMission(stl::shared_ptr<QMPopulaceUnit> npc, const PopulaceFunction_Mission_Effector* entry);
    void refreshNpcUnit();

    // The NPC's mission entries, then its own functions in record order.
    static void getEffector(stl::shared_ptr<QMPopulaceUnit> npc, EffectorList& out);
    // Hand-in, acceptable and in-progress entries, each group sorted.
    static void getMissionEffector(stl::shared_ptr<QMPopulaceUnit> npc, EffectorList& out);
    // Fills the next free command slot (none: hides it).
    void setCommandCondition(PopulaceFunctionEffector* effector);
    void activeEffector(int tag);
    // The picture path the icon document holds for name; empty when none.
    static kdx_singlebyte::XString getIcon(const char* name);
    void playAction();
    void callbackAnimeEnd();
    // Mission entry order: "TaskClassify", "RequireMinLevel", then "ID".
    static bool sortMission(const REF<PopulaceFunctionEffector>& a, const REF<PopulaceFunctionEffector>& b);

    // The application's NPC dialog calls, run on the main layer's dialog.
    static void showNpcInteraction(CMainGameLayer* layer, stl::shared_ptr<QMPopulaceUnit> npc, bool missionsOnly,
                                   bool closeIfEmpty);
    static void showMissionInteraction(CMainGameLayer* layer, stl::shared_ptr<QMPopulaceUnit> npc,
                                       const PopulaceFunction_Mission_Effector* entry);

    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    virtual void btnCloseCallback(cocos2d::CCObject* sender);
    void btnCallback(cocos2d::CCObject* sender);
    void keyBackClicked() override;
    void setVisible(bool visible) override;

    void onLevelChanged(SingleValueClassify kind, int value, int last);
    void onMissionChanged(QMMissionSubject* subject, MissionEvent event, unsigned int missionId, long value);

    // The effector in a command slot; null when the slot is empty.
    PopulaceFunctionEffector* getCommandEffector(int tag) const;
    size_t getCommandCount() const { return m_commands.size(); }
    stl::shared_ptr<QMPopulaceUnit> getNpcUnit() const { return m_npc; }

    static kdx_singlebyte::XmlParse m_iconXml;

private:
    void showNpcHead();
    void subscribe();
    void unsubscribe();

    int m_nextTag;
    std::map<int, REF<PopulaceFunctionEffector>> m_commands;
    stl::shared_ptr<QMPopulaceUnit> m_npc;
    cocos2d::CCPoint m_commandPositions[kCommandCount];
    bool m_positionsRecorded;
    static bool s_iconLoaded;
    // The subjects subscribed to while shown.
    stl::shared_ptr<QMHeroUnit> m_subscribedHero;
    stl::shared_ptr<QMMissionSubject> m_subscribedMissions;
};

}  // namespace Tessarine
