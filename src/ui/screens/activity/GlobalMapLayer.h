#pragma once
// The world map: up to eight places of db/GlobalMapAttribute.xml (place i
// shows the record with ID i + 1). An open place is tapped to ask the server
// for the transfer there (packet 120). The world scene's "world" command sets
// a target scene here first; the next showing then picks that place by itself
// and forwards the command the world scene prepared for after the arrival.

#include "base/XString.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace cocos2d {
class CCNode;
class CCObject;
class CCTouch;
}  // namespace cocos2d

namespace Tessarine {

class GlobalMapAttribute;
class GlobalMapUnitCtl;

class GlobalMapLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/ui_config_global_map_layer.xml"

    static constexpr int kFirstUnitTag = 1001;
    static constexpr int kUnitCount = 8;
    static constexpr unsigned short kTransToScenePacket = 120;
    static constexpr float kChooseDelaySeconds = 1.0f;
    static constexpr float kChooseScale = 1.2f;
    static constexpr float kChooseScaleSeconds = 0.2f;
    // The pending automatic choice, so that a new showing replaces it.
    static constexpr int kChooseActionTag = 0x6D01;

    GlobalMapLayer();
    ~GlobalMapLayer() override;
    static GlobalMapLayer* create();

    // Collects the places 1001..1008 in tag order; the first missing one ends
    // the collection (logged). Always succeeds.
    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    // Every place with its record: shown, listened to, locked by the lead
    // hero's level and the record's mission. Nothing without a hero.
    void UpdateData();
    // A place's button: the transfer to its record.
    void btnUnitCtlCallBack(cocos2d::CCObject* control);
    // Closes this screen (the topmost dialog), asks for the transfer with the
    // pending text and plays the transfer sound. Null does nothing.
    void TransToScene(const GlobalMapAttribute* record);
    // The automatic choice: the record's place grows and settles, then
    // callbackTransTo transfers. data is the record; null does nothing.
    void callbackChoose(cocos2d::CCNode* sender, void* data);
    void callbackTransTo(cocos2d::CCNode* sender, void* data);

    // The map name (as the world scene's commands write it) whose place the
    // next showing picks.
    void setTargetSceneFile(const kdx_singlebyte::XString& scene) { m_strTargetSceneFile = scene; }
    const kdx_singlebyte::XString& getTargetSceneFile() const { return m_strTargetSceneFile; }
    const kdx_singlebyte::XString& getPendingText() const { return m_strPendingText; }
    // Place i (0..7), or null.
    GlobalMapUnitCtl* getUnit(int index) const;

protected:
    kdx_singlebyte::XString m_strTargetSceneFile;
    kdx_singlebyte::XString m_strPendingText;
    GlobalMapUnitCtl* m_pUnits[kUnitCount];
};

}  // namespace Tessarine
