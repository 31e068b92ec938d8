#pragma once
// The cut-scene player: a small scene behind a talk panel, actors that
// appear, walk, act and leave, a shaking or black screen, one line of talk per
// step with the speaker's portrait and name. A tap (or a step's delay) moves
// on, the skip button ends the scene. Scripts are the records of
// "db/MissionAnimateAttribute.xml", found by GUID.

#include "base/Delegate.h"
#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace cocos2d {
class CCLayerColor;
}  // namespace cocos2d

namespace Tessarine {

class ActionShape;
class CopyCCLayer;
class MissionAnimateAttribute;
class MissionAnimateAttribute_SingleTalk;
class MissionAnimate_Role;
class QMPopulaceUnit;
class SceneWithRole;

class MissionAnimateLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;          // "ui/config/ui_config_mission_animate_layer.xml"
    static const char* const kTutorialGuidKey;     // "NewbieFight/NewbieFightGuid"
    static const char* const kBlackLabelTemplate;  // "mission_animate_label"

    MissionAnimateLayer();
    ~MissionAnimateLayer() override;

    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;
    void update(float dt) override;

    // Loads the script and its scene; with play, shows step 0. False for an
    // unknown GUID or a scene without a role layer.
    bool SetId(const _GUID& guid, bool play);
    void PlayStep(int step);
    void ShowFamousStep(kdx_singlebyte::XString title, float from, float to, kdx_singlebyte::XString text);
    void close();
    void ActionShapeUseSkill(const stl::shared_ptr<QMPopulaceUnit>& actor, unsigned int, unsigned int skillId, int,
                             unsigned int);
    void btnIgnoreCallback(cocos2d::CCObject* sender);

    // Invoked once when the scene ends normally (not for the tutorial).
    KDX::Delegate<void()> closeCallback;

    // Callers may read and adjust the loaded script between SetId(guid, false)
    // and PlayStep(0).
    MissionAnimateAttribute* getCurrentRecord() const { return m_pCurAttribute; }
    int getCurrentStep() const { return m_nCurStep; }
    CopyCCLayer* getSceneLayer() const { return m_pSceneLayer; }
    cocos2d::CCLayerColor* getBlackLayer() const { return m_pBlackLayer; }
    bool isAutoNext() const { return m_bAutoNext; }

private:
    // The step timer stops; a tap moves on again.
    void stopAutoNext();
    // One actor of a step: removed, or found or made, then faced and commanded.
    void playRole(SceneWithRole& scene, const MissionAnimate_Role& role);
    void runRoleParam(const stl::shared_ptr<QMPopulaceUnit>& actor, ActionShape& shape,
                      const kdx_singlebyte::XString& param);
    void showTalk(const MissionAnimateAttribute_SingleTalk& talk);
    void showBlackLayer(const kdx_singlebyte::XString& words);
    void removeBlackLayer();
    void runTalkParam(const kdx_singlebyte::XString& param);

    cocos2d::CCLayerColor* m_pBlackLayer;
    CopyCCLayer* m_pSceneLayer;
    MissionAnimateAttribute* m_pCurAttribute;
    int m_nCurStep;
    bool m_bAutoNext;
    float m_fNextTime;
};

}  // namespace Tessarine
