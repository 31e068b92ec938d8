#pragma once
// Monster shows: the entrance scene of a monster when its wave comes in. A
// show record lists timed steps (animation, hide or show, effect, walk in,
// walk along a path, turn, screen shake, sound), each created by 64-bit class
// id and shared by every monster that plays it.

#include <cstdint>
#include <vector>

#include "base/KdxHelper.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "battle/BattleTypes.h"
#include "cocos2d/CCGeometry.h"
#include "tables/Attributes.h"

namespace Tessarine {

// One step of a show; Delay counts from the start of the show.
class MonsterShowActionAtt : public AuxIUnknown<MonsterShowActionAtt, VIUnknown, true, _AuxAllocator> {
public:
    MonsterShowActionAtt() : Delay(0) {}
    MonsterShowActionAtt(const MonsterShowActionAtt& other) = default;
    MonsterShowActionAtt& operator=(const MonsterShowActionAtt& other) = default;
    ~MonsterShowActionAtt() override {}

    // Runs the step on the unit once its delay has passed.
    virtual void OnShow(QMBattleUnit* unit) {}
    // Appends the resource files the step needs (preloading).
    virtual void CollectRefs(std::vector<kdx_singlebyte::XString>& files) const {}
    virtual REF<MonsterShowActionAtt> Clone() const = 0;
    // Reads (load non-zero) or writes the kind's keys on the "A" element.
    virtual bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) = 0;

    // Registers the eight kinds in their fixed order; once, at start-up.
    static void Register();
    // A new step of the kind registered under id; null (and a log line) for
    // an unknown id.
    static REF<MonsterShowActionAtt> Create(unsigned long long id);

    // Milliseconds after the show starts.
    uint32_t Delay;

protected:
    void SerializeDelay(kdx_singlebyte::XmlNode& node, signed char load, const char* key);
};

// The shape plays another animation.
class MonsterShowActionAtt_ChgAct : public MonsterShowActionAtt {
public:
    static constexpr unsigned long long CLASS_ID = 0x835CA782539FB85EULL;

    MonsterShowActionAtt_ChgAct() : MSecs(0), Times(0), Action() {}

    bool QueryInterface(KDX_IID iid, void** out) override;
    void OnShow(QMBattleUnit* unit) override;
    REF<MonsterShowActionAtt> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    uint32_t MSecs;
    uint32_t Times;
    kdx_singlebyte::XString Action;
};

// The unit is hidden or shown.
class MonsterShowActionAtt_HideOrShow : public MonsterShowActionAtt {
public:
    static constexpr unsigned long long CLASS_ID = 0x69E145EC53AB87A0ULL;

    MonsterShowActionAtt_HideOrShow() : Hide(false) {}

    bool QueryInterface(KDX_IID iid, void** out) override;
    void OnShow(QMBattleUnit* unit) override;
    REF<MonsterShowActionAtt> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    bool Hide;
};

// An effect animation at the unit or on the screen, drifting for a while.
//
// The data files keep this kind's keys shifted: the placement value and the
// drift x are both read from "Pos", the drift y from "MX" and the drift time
// from "MY". It is written back the same way ("Pos" once, from the placement
// value; "MX" from the drift y; "MY" from the drift time), so a record read
// from a file writes the file's values again; a drift x set apart from the
// placement value is not kept.
class MonsterShowActionAtt_ShowEffect : public MonsterShowActionAtt {
public:
    static constexpr unsigned long long CLASS_ID = 0xB38158FB539FB92AULL;

    MonsterShowActionAtt_ShowEffect() : M(0), E(), Times(0), Pos(0), X(0), Y(0), MX(0), MY(0), MD(0), SC(false) {}

    bool QueryInterface(KDX_IID iid, void** out) override;
    void OnShow(QMBattleUnit* unit) override;
    // E, and the texture E names when E loads.
    void CollectRefs(std::vector<kdx_singlebyte::XString>& files) const override;
    REF<MonsterShowActionAtt> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    // Milliseconds the effect lives: Times plays of an animation of
    // onePlayMs when Times is not 0, else M.
    uint32_t LifeMs(uint32_t onePlayMs) const;
    // The offset added to the start, X mirrored when facing left.
    cocos2d::CCPoint Offset(bool faceLeft) const;
    // The drift, its x mirrored when facing left.
    cocos2d::CCPoint Drift(bool faceLeft) const;
    float DriftSeconds() const { return static_cast<float>(MD) / 1000.0f; }

    uint32_t M;  // life in ms when Times is 0
    kdx_singlebyte::XString E;  // the .tpxml file
    uint32_t Times;
    int32_t Pos;  // placement value; the show does not use it
    int32_t X;
    int32_t Y;
    int32_t MX;   // drift x ("Pos")
    int32_t MY;   // drift y ("MX")
    uint32_t MD;  // drift time in ms ("MY")
    bool SC;      // placed on the screen, not at the unit
};

// Walk in from an offset: placed at location + (x, y), then back over MSecs.
class MonsterShowActionAtt_Move : public MonsterShowActionAtt {
public:
    static constexpr unsigned long long CLASS_ID = 0x6D3B1E37539FB94EULL;

    MonsterShowActionAtt_Move() : MSecs(0), x(0), y(0) {}

    bool QueryInterface(KDX_IID iid, void** out) override;
    void OnShow(QMBattleUnit* unit) override;
    REF<MonsterShowActionAtt> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    // The walk faces back toward the place: left when it starts to the right.
    static bool FacesLeft(int32_t offsetX) { return offsetX >= 1; }
    float MoveSeconds() const { return static_cast<float>(MSecs) / 1000.0f; }

    uint32_t MSecs;
    int32_t x;
    int32_t y;
};

// Walk along a path of (dx, dy, ms) triples relative to the unit's location.
class MonsterShowActionAtt_MovePath : public MonsterShowActionAtt {
public:
    static constexpr unsigned long long CLASS_ID = 0x9BA84C7753A01C93ULL;

    // One leg: to location + (dx, dy) over seconds.
    struct Leg {
        int32_t dx;
        int32_t dy;
        float seconds;
    };
    // What a path does: the first triple places the shape at once; each
    // further triple is a move; with at least one move a last move returns
    // to the location over backSeconds.
    struct Plan {
        int32_t firstX = 0;
        int32_t firstY = 0;
        bool firstFacesLeft = false;
        std::vector<Leg> moves;
        bool moveBack = false;
        float backSeconds = 0;
    };

    MonsterShowActionAtt_MovePath() : Path() {}

    bool QueryInterface(KDX_IID iid, void** out) override;
    void OnShow(QMBattleUnit* unit) override;
    REF<MonsterShowActionAtt> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    // The path text split at commas into integers; an empty field gives 0.
    static std::vector<int32_t> SplitPath(const char* text);
    // The plan of a value list; false (no plan: the shape only stops its
    // running move) for fewer than four values.
    static bool MakePlan(const std::vector<int32_t>& values, Plan& plan);

    kdx_singlebyte::XString Path;
};

// The shape turns left or right.
class MonsterShowActionAtt_ChangeFace : public MonsterShowActionAtt {
public:
    static constexpr unsigned long long CLASS_ID = 0x1558D18553A12ED6ULL;

    MonsterShowActionAtt_ChangeFace() : Left(false) {}

    bool QueryInterface(KDX_IID iid, void** out) override;
    void OnShow(QMBattleUnit* unit) override;
    REF<MonsterShowActionAtt> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    bool Left;
};

// The battle scene shakes.
class MonsterShowActionAtt_Shake : public MonsterShowActionAtt {
public:
    static constexpr unsigned long long CLASS_ID = 0xB704658F539FB958ULL;

    MonsterShowActionAtt_Shake() : MSecs(0), ShakeStyle(0), ShakeTimes(0), ShakeLength(0) {}

    bool QueryInterface(KDX_IID iid, void** out) override;
    void OnShow(QMBattleUnit* unit) override;
    REF<MonsterShowActionAtt> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    int32_t MSecs;
    unsigned char ShakeStyle;
    unsigned char ShakeTimes;
    unsigned char ShakeLength;
};

// A sound: at once when MSecs is 0, else after MSecs.
class MonsterShowActionAtt_Sound : public MonsterShowActionAtt {
public:
    static constexpr unsigned long long CLASS_ID = 0xB010608E539FB965ULL;

    MonsterShowActionAtt_Sound() : MSecs(0), Path() {}

    bool QueryInterface(KDX_IID iid, void** out) override;
    void OnShow(QMBattleUnit* unit) override;
    REF<MonsterShowActionAtt> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    uint32_t MSecs;
    kdx_singlebyte::XString Path;
};

// One entry of a show: the class id and the step made from it (none for an
// entry without "A" or with an unknown id). Copies share the step.
class MonsterShowAction {
public:
    MonsterShowAction() : ClassID(0), Action() {}

    // Reads or writes the "Action" element; reading is true when the entry
    // got a step.
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load);

    unsigned long long ClassID;
    REF<MonsterShowActionAtt> Action;
};

class MonsterShowAttribute : public Attributes {
public:
    MonsterShowAttribute() : Show(false), Duration(0), Action() {}
    explicit MonsterShowAttribute(_Ctor tag) : Attributes(tag), Show(false), Duration(0), Action() {}
    ~MonsterShowAttribute() override {}

    // "ID", "Guid", "Name", "Show", "Duration", then the "Action" children in
    // document order.
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    // Appends the resource files the show's steps need.
    void CollectRefFiles(std::vector<kdx_singlebyte::XString>& files) const;

    // The unit's show timer: Duration in seconds.
    float DurationSeconds() const { return static_cast<float>(Duration) / 1000.0f; }

    bool Show;  // false: the monster starts hidden
    uint32_t Duration;  // ms
    std::vector<MonsterShowAction> Action;
};

}  // namespace Tessarine
