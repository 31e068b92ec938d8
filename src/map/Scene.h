#pragma once
// A map of the game world: eight stacked parallax layers and a camera that
// scrolls them by their distance. A scene is not an engine node: it is
// attached to a host node, and each layer puts a CCLayer under that host.

#include <cstdint>
#include <vector>

#include "base/TPoint.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCGeometry.h"
#include "map/Layer.h"

namespace cocos2d {
class CCNode;
}

namespace Tessarine {

class Scene;
class Shape;

class Camera : public AuxIUnknown<Camera> {
public:
    // With a scene (attached), starts at the centre of its host node.
    explicit Camera(Scene* scene = nullptr);
    void ResetToCenter();

    // The scene point shown at the centre of the view.
    cocos2d::CCPoint m_ptPosition;
    Scene* m_pScene;
};

class Scene : public AuxIUnknown<Scene> {
public:
    static const int kLayerCount = 8;
    static const int kGroundLayer = 4;
    static const int kRoleLayer = 5;

    Scene();
    ~Scene() override;

    virtual bool LoadScene(const kdx_singlebyte::XString& path);
    virtual void update(float dt);
    virtual bool SerializeXml(kdx_singlebyte::XmlNode& node, bool load);
    virtual bool AfterSerializeXml();
    virtual void onEnter();
    virtual void onExit();

    void AttachScene(cocos2d::CCNode* host);
    void DetachScene();
    cocos2d::CCNode* GetAttachNode() const { return m_pAttachNode; }

    // Whether a map name (from the server) is a plain relative path that
    // stays inside the scene folder: no absolute path, no empty, "." or
    // ".." segment, no backslash or drive colon.
    static bool IsSafeMapName(const kdx_singlebyte::XString& name);
    // Whether a scene file is "scene/" followed by a safe map name.
    static bool IsSceneFolderPath(const kdx_singlebyte::XString& path);
    // The stage ids a scene file's "BattleStages" names; only the root is read.
    static std::vector<uint32_t> ReadBattleStages(const kdx_singlebyte::XString& path);

    // Preloads the files a scene's "Refs" element lists.
    static bool PrepareLoadScene(const kdx_singlebyte::XString& path);
    static bool PrepareLoadSceneFromXml(const kdx_singlebyte::XmlNode& refs);

    Shape* HitTest(const cocos2d::CCPoint* world);
    Shape* HitTestRoleLayer(const cocos2d::CCPoint* world, int& index);

    void set_Camera(Camera* camera);
    Camera* get_Camera() const { return m_pCamera.get(); }
    void UpdateCamera();
    void SetCameraOffset(cocos2d::CCPoint point);
    void GetCameraOffset(cocos2d::CCPoint& point);
    void set_Offset(const cocos2d::CCPoint& point);
    void set_Shake(const cocos2d::CCPoint& shake);
    bool GetCellXY(unsigned index, long& x, long& y);

    Layer* GetLayer(int index) const;

    REF<Layer> m_vLayers[kLayerCount];
    REF<Camera> m_pCamera;
    cocos2d::CCPoint Offset;
    cocos2d::CCPoint Shake;
    cocos2d::CCSize Size;
    cocos2d::CCPoint BattleOrigin;
    cocos2d::CCPoint BornLocation;
    int32_t Classify;
    kdx_singlebyte::XString SceneName;
    int32_t MinLevel;
    int32_t MaxLevel;
    kdx_singlebyte::XString Music;
    std::vector<uint32_t> BattleStages;
    std::vector<TPoint<long>> ps;
    std::vector<TPoint<long>> area;
    kdx_singlebyte::XString m_strSceneFile;

protected:
    cocos2d::CCNode* m_pAttachNode;
};

}  // namespace Tessarine
