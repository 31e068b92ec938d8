#pragma once
// The animated figure of every unit, NPC, monster, pet and screen portrait.
// A sprite file maps action names ("待机", "跑", "挨打", skill actions) to
// .tpxml animations; one action plays at a time on an engine sprite, its
// texture loads asynchronously (recoloured by hue, saturation and lightness
// when asked), one-shot actions return to idle, and the figure carries a
// ground shadow with an optional halo.

#include <cstdint>
#include <unordered_map>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCObject.h"
#include "cocos2d/ccTypes.h"
#include "map/Shape.h"

namespace cocos2d {
class CCAction;
class CCFiniteTimeAction;
class CCImagePretreatment;
class CCNode;
class CCSprite;
class CCTexture2D;
}  // namespace cocos2d

namespace Tessarine {

class ActionAttribute;
class CCActionShapeAnimate;
class QMUnit;
class Scene;

class ActionShape : public Shape {
public:
    typedef std::unordered_map<kdx_singlebyte::XString, REF<ActionAttribute>, KDX::hash_string, KDX::equal_string>
        ActionMap;

    ActionShape();
    // The copy takes the placement, scale, facing and colour change of other
    // and loads other's sprite file into a sprite of its own, in idle.
    ActionShape(const ActionShape& other);
    ActionShape& operator=(const ActionShape& other);
    ~ActionShape() override;

    // ---- Shape ----
    unsigned long long get_ClassID() const override;
    void set_Visible(int visible) override;
    void set_Location(const cocos2d::CCPoint& point, int heightOffset) override;
    void set_ZBias(int zBias) override;
    cocos2d::CCRect& get_BoundBox() override;
    int HitTest(const cocos2d::CCPoint& point) override;
    REF<Shape> Clone() const override;
    void Detach() override;
    void UpdateScale(float layerScale) override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, bool load) override;
    void onEnter() override;
    void onExit() override;
    void SetOwner(Layer* layer) override;

    // ---- parsed files ----
    // Sprite and action files are parsed once and shared, read-only, by every
    // shape naming them, until cached data is purged or the file utilities'
    // folders or packs change. Main thread only.
    static void PurgeParsedFiles();
    static void ForgetParsedFile(const kdx_singlebyte::XString& path);
    static size_t ParsedFileCount();

    // ---- actions ----
    // Reads the sprite file's actions and makes a new sprite that replays the
    // current action (idle when it has none there). A file that does not
    // parse leaves sprite and actions as they were.
    void set_SpriteFile(const kdx_singlebyte::XString& file, bool async);
    // Plays an action (texture loaded now or on the loader thread); a
    // one-shot action (loop false) lasts durationMs, or its file's cycle,
    // then idles. False for an unknown or unloadable action, and for "挨打"
    // while a one-shot action plays.
    bool set_ActName(const kdx_singlebyte::XString& name, bool loop, bool async, int durationMs);
    // Plays an action at once, repeats times, or for ms (its cycle when 0),
    // then idles; the animation, or null.
    cocos2d::CCFiniteTimeAction* set_ActName(const kdx_singlebyte::XString& name, int ms, int repeats);
    void AsynchLoadTexture_ActionShape(const kdx_singlebyte::XString& path, long record, long long startMs,
                                       kdx_singlebyte::XString name, int durationMs,
                                       cocos2d::CCImagePretreatment* pretreatment);
    // Starts the loaded action unless a newer one was set meanwhile or a
    // one-shot action would already be over.
    void OnAsynchLoadFinished_ActionShape(cocos2d::CCTexture2D* texture, const kdx_singlebyte::XString& path,
                                          long record, long long startMs, kdx_singlebyte::XString name,
                                          int durationMs);
    // Warms the texture cache: mode 2 every action; else idle and run, with
    // mode 1 also airborne and hit.
    void PrepareFile(int mode);
    void PrepareFileByPath(const kdx_singlebyte::XString& tpxml);
    void PrepareFileByActName(const kdx_singlebyte::XString& name);

    // ---- placement and look ----
    float get_Scale() const { return Scale; }
    void set_Scale(float scale);
    void SetAnchor(float x, float y);
    // Takes a record's colour change (hue in degrees, saturation and lightness
    // in percent); it applies to the next action texture that loads.
    template <class Record>
    void TakeShapeColor(const Record& record) {
        H = record.ShapeColorH;
        S = record.ShapeColorS;
        L = record.ShapeColorL;
    }
    // Mirrors the sprite (and keeps the unit's labels unmirrored).
    void SetFlip(bool flip);
    void SetFaceLeftOrRight(bool left);
    // A ground shadow in the sprite's layer at z, or in the scene's ground
    // layer; a later call replaces the earlier shadow.
    void SetShadow(int z);
    void SetShadow(Scene* scene);
    // A picture or animation under the figure, on the shadow.
    void SetHalo(const kdx_singlebyte::XString& file);
    void SetBlendLighten();
    void SetBlendDefault();
    void SetGray(bool gray);
    void FadeOut();
    // On the sprite, and a copy on the shadow.
    void RunCCAction(cocos2d::CCAction* action);
    // The hit point's height above the feet, in layer units.
    float GetHitY();

    // ---- state the units and screens read ----
    const kdx_singlebyte::XString& get_SpriteFile() const { return m_strFile; }
    const kdx_singlebyte::XString& get_ActName() const { return ActName; }
    bool IsFaceLeft() const { return FaceLeft; }
    bool IsFlip() const { return m_bFlip; }
    bool get_Visible() const { return IsVisible(); }
    const cocos2d::CCPoint& get_Location() const { return Location; }
    const cocos2d::CCPoint& GetAnchor() const { return m_ptAnchor; }
    // The engine sprite that draws the figure; null without a sprite file.
    cocos2d::CCNode* GetNode() const;
    cocos2d::CCSprite* GetSprite() const { return m_pSprite; }
    cocos2d::CCSprite* GetShadow() const { return m_pShadow; }
    // Takes a sprite made elsewhere (retained; null lets go of it).
    void SetNode(cocos2d::CCSprite* sprite);
    cocos2d::CCAction* GetAnimAction() const { return m_pAnimAction; }

    stl::weak_ptr<QMUnit> GetUnit() const { return m_wpUnit; }
    void SetUnit(const stl::weak_ptr<QMUnit>& unit) { m_wpUnit = unit; }
    stl::weak_ptr<QMUnit> GetPetOwner() const { return m_wpPetOwner; }
    void SetPetOwner(const stl::weak_ptr<QMUnit>& owner) { m_wpPetOwner = owner; }

    stl::weak_ptr<QMUnit> m_wpUnit;
    stl::weak_ptr<QMUnit> m_wpPetOwner;
    bool m_bLighten;
    bool m_bGray;
    // The current frame's hit point inside the frame, from its lower left.
    cocos2d::CCPoint HitPoint;
    // Body width in hundreds of points (sizes the shadow); -1 until known.
    float BodyWidth;
    cocos2d::CCPoint m_ptAnchor;
    float Scale;
    kdx_singlebyte::XString m_strFile;
    cocos2d::CCSprite* m_pSprite;
    kdx_singlebyte::XString ActName;
    kdx_singlebyte::XString m_strTexture;
    bool m_bLoop;
    bool m_bFlip;
    bool FaceLeft;
    ActionMap m_mapActions;
    REF<kdx_singlebyte::XmlParse> m_xmlAct;
    cocos2d::CCAction* m_pAnimAction;
    cocos2d::CCSprite* m_pShadow;
    cocos2d::CCNode* m_pShadowLayer;
    cocos2d::ccColor3B m_Color;
    // Untrimmed size of the idle action's first frame.
    cocos2d::CCSize IdleSize;
    // Hue in degrees, saturation and lightness in percent.
    float H;
    float S;
    float L;
    // Height of the feet above the first frame's lower edge.
    float FootHeight;

protected:
    // Copies what a copy keeps and loads other's sprite file.
    void CopyFrom(const ActionShape& other);
    // Loads the sprite file even when it is the current one.
    void ReloadSpriteFile(bool async);
    // The recolouring of the action textures, autoreleased; null for none.
    cocos2d::CCImagePretreatment* MakePretreatment() const;
    // Builds the animation of the current action on the texture, stops the
    // previous one; null when the animation cannot be built.
    CCActionShapeAnimate* BuildAnimation(cocos2d::CCTexture2D* texture, const kdx_singlebyte::XString& name);
    // Runs the new animation action and sizes the figure by it.
    void StartAnimAction(cocos2d::CCAction* action, CCActionShapeAnimate* animation);
    void RemoveShadow();
    void ReleaseSprite();
};

// The target of one asynchronous action texture load.
class CCAsynchLoadTexture_ActionShape : public cocos2d::CCObject {
public:
    CCAsynchLoadTexture_ActionShape(ActionShape* shape, const kdx_singlebyte::XString& path, long record,
                                    long long startMs, const kdx_singlebyte::XString& name, int durationMs);
    void OnLoadFinished(cocos2d::CCObject* texture);

    REF<ActionShape> m_pShape;
    kdx_singlebyte::XString m_strPath;
    long m_nRecord;
    long long m_nStart;
    kdx_singlebyte::XString m_strName;
    int32_t m_nDuration;
};

}  // namespace Tessarine
