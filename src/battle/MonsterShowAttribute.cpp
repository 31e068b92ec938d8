/*
 * Loads, saves and plays the steps of a monster's entrance show. A show record reads its "Action"
 * children in order; each one takes a class id from its "A" element, has the factory make the
 * matching step, and lets that step read its own keys. Register() must therefore run before any
 * record is loaded. When a step is due, OnShow() acts on the unit's shape, the scene or the sound
 * player, and it reads the step's fields without changing them, which lets many monsters share one
 * step. Steps that move the shape work from the unit's battle position and leave that position
 * alone.
 */
#include "battle/MonsterShowAttribute.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include "app/AppDelegate.h"
#include "battle/BattleSceneEffects.h"
#include "battle/SkillActionAtt.h"
#include "battle/TpxmlRefFiles.h"
#include "cocos2d/CCAction.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "map/AnimateAction.h"
#include "map/RoleActions.h"
#include "map/UnitMoveInBattle.h"
#include "tables/AttributeConverters.h"
#include "tables/KDXFactory.h"
#include "unit/QMBattleUnit.h"
#include "unit/QMUnit.h"

namespace Tessarine {

namespace monstershowattribute_detail {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using PropertyGridEditor::PropertyConvert;

// Steps are keyed by their 64-bit class id, the same number a record stores under "ID".
typedef KDXFactoryT<unsigned long long, MonsterShowActionAtt> ShowActionFactory;

template <class T>
void ShowAtt(signed char load, XmlNode& node, const char* name, T& value) {
    // One call serves both directions, reading the attribute into value when load is non-zero and
    // writing it otherwise. The converter follows from the field's type, so changing a field's
    // type also changes how its text is parsed.
    SerializeXmlAttCvtEx(load, node, name, value, PropertyConvert<T, XString>());
}

// A kind answers its own class id and 0 with itself; other ids go to the base.
template <class Kind>
bool QueryKind(Kind* self, KDX_IID iid, void** out) {
    // A null out makes this a plain test for support. With out given, the caller receives a
    // counted reference that it has to release, and the pointer stored is a Kind pointer, so it
    // must be cast back as that type.
    if (iid == 0 || iid == Kind::CLASS_ID) {
        if (out) {
            *out = self;
            self->AddRef();
        }
        return true;
    }
    // The qualified name matters: a virtual call would land in the kind's own QueryInterface(),
    // which calls this helper again without end.
    return self->MonsterShowActionAtt::QueryInterface(iid, out);
}

template <class Kind>
REF<MonsterShowActionAtt> CloneKind(const Kind& self) {
    // Copies the step with all its fields, Delay included. Between the two lines below the object
    // is counted twice, once for new and once for result; without the release it would never be
    // freed.
    Kind* copy = new Kind(self);
    REF<MonsterShowActionAtt> result(copy);
    // The reference takes over the first count.
    copy->Release();
    return result;
}

template <class Kind>
void RegisterKind(const char* name) {
    ShowActionFactory::GetInstance()->Register(Kind::CLASS_ID,
                                               &KDXFactoryCreatorImplT<Kind, MonsterShowActionAtt>::sm_Factory, name);
}

// A path field as atoi reads it (a field that is not a number gives 0), but
// saturated instead of overflowing.
int32_t PathFieldValue(const XString& field) {
    if (field.GetLength() == 0) return 0;
    // Reading stops at the first character that is not part of the number, so "12ab" gives 12. A
    // field of "3000000000" fits in 64 bits and is then cut to 2147483647.
    const long long v = std::strtoll(field.c_str(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Milliseconds of a path leg as seconds; a negative time would run the move
// backwards, so it takes no time instead.
float PathSeconds(int32_t ms) {
    // 1500 gives 1.5 seconds, while 0 and -200 both give 0.
    return ms > 0 ? static_cast<float>(ms) / 1000.0f : 0.0f;
}

// The engine node that carries the unit's moves; null without a figure.
cocos2d::CCNode* MoveNode(QMBattleUnit& unit) {
    ActionShape* shape = unit.GetActionShape();
    return shape ? shape->GetNode() : nullptr;
}

// A newer displacement replaces the running one.
void StopDisplacement(cocos2d::CCNode* node) {
    // Stopping by tag leaves the node's other actions running. It works only because displacements
    // are started with this tag, as MovePath does below.
    if (node) node->stopActionByTag(SkillActionAtt::kDisplacementTag);
}

cocos2d::CCPoint Shifted(const cocos2d::CCPoint& p, int32_t dx, int32_t dy) {
    return cocos2d::CCPoint(p.x + static_cast<float>(dx), p.y + static_cast<float>(dy));
}

}  // namespace monstershowattribute_detail

// ---- MonsterShowActionAtt ----

void MonsterShowActionAtt::SerializeDelay(kdx_singlebyte::XmlNode& node, signed char load, const char* key) {
    // The key is a parameter because the kinds disagree on it: ShowEffect stores its delay under
    // "D", the others under "Delay".
    monstershowattribute_detail::ShowAtt(load, node, key, Delay);
}

void MonsterShowActionAtt::Register() {
    using namespace monstershowattribute_detail;
    // The text is a label for the kind; lookups in Create() go by class id. A new kind needs a
    // line here, or records that use it load without a step.
    RegisterKind<MonsterShowActionAtt_ChgAct>("动作");
    RegisterKind<MonsterShowActionAtt_HideOrShow>("隐藏或显示");
    RegisterKind<MonsterShowActionAtt_ShowEffect>("特效");
    RegisterKind<MonsterShowActionAtt_Move>("位移");
    RegisterKind<MonsterShowActionAtt_MovePath>("路径位移");
    RegisterKind<MonsterShowActionAtt_ChangeFace>("面向");
    RegisterKind<MonsterShowActionAtt_Shake>("震屏");
    RegisterKind<MonsterShowActionAtt_Sound>("音效");
}

REF<MonsterShowActionAtt> MonsterShowActionAtt::Create(unsigned long long id) {
    REF<MonsterShowActionAtt> made = monstershowattribute_detail::ShowActionFactory::GetInstance()->Create(id);
    // The id is logged in decimal and in hexadecimal; the second form can be compared directly
    // with the CLASS_ID constants.
    if (!made) cocos2d::CCLog("MonsterShowActionAtt: no show action for class id %llu (0x%016llX)", id, id);
    return made;
}

// ---- ChgAct ----

bool MonsterShowActionAtt_ChgAct::QueryInterface(KDX_IID iid, void** out) {
    return monstershowattribute_detail::QueryKind(this, iid, out);
}

void MonsterShowActionAtt_ChgAct::OnShow(QMBattleUnit* unit) {
    if (!unit) return;
    ActionShape* shape = unit->GetActionShape();
    if (!shape) return;
    // The fields are unsigned but the shape takes int. Values above INT_MAX are capped, since
    // 4294967295 would otherwise turn into -1.
    const int ms = MSecs > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(MSecs);
    const int times = Times > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(Times);
    shape->set_ActName(Action, ms, times);
}

REF<MonsterShowActionAtt> MonsterShowActionAtt_ChgAct::Clone() const {
    return monstershowattribute_detail::CloneKind(*this);
}

bool MonsterShowActionAtt_ChgAct::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using monstershowattribute_detail::ShowAtt;
    SerializeDelay(node, load, "Delay");
    ShowAtt(load, node, "MSecs", MSecs);
    ShowAtt(load, node, "Times", Times);
    ShowAtt(load, node, "Action", Action);
    return true;
}

// ---- HideOrShow ----

bool MonsterShowActionAtt_HideOrShow::QueryInterface(KDX_IID iid, void** out) {
    return monstershowattribute_detail::QueryKind(this, iid, out);
}

void MonsterShowActionAtt_HideOrShow::OnShow(QMBattleUnit* unit) {
    // A unit without a figure is left as it is, even though visibility is set on the unit and not
    // on the shape.
    if (!unit || !unit->GetActionShape()) return;
    unit->setVisible(!Hide);
}

REF<MonsterShowActionAtt> MonsterShowActionAtt_HideOrShow::Clone() const {
    return monstershowattribute_detail::CloneKind(*this);
}

bool MonsterShowActionAtt_HideOrShow::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    SerializeDelay(node, load, "Delay");
    monstershowattribute_detail::ShowAtt(load, node, "Hide", Hide);
    return true;
}

// ---- ShowEffect ----

bool MonsterShowActionAtt_ShowEffect::QueryInterface(KDX_IID iid, void** out) {
    return monstershowattribute_detail::QueryKind(this, iid, out);
}

uint32_t MonsterShowActionAtt_ShowEffect::LifeMs(uint32_t onePlayMs) const {
    if (Times == 0) return M;
    // Multiplied in 64 bits and then capped. 3 plays of 800 ms live 2400 ms; 100000 plays of 50000
    // ms make 5000000000, which no longer fits and becomes 4294967295.
    const unsigned long long life = static_cast<unsigned long long>(Times) * onePlayMs;
    return life > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(life);
}

cocos2d::CCPoint MonsterShowActionAtt_ShowEffect::Offset(bool faceLeft) const {
    // Negated in 64 bits because the smallest 32-bit value has no positive counterpart. An X of 40
    // becomes -40 for a unit facing left.
    return cocos2d::CCPoint(static_cast<float>(faceLeft ? -static_cast<long long>(X) : X), static_cast<float>(Y));
}

cocos2d::CCPoint MonsterShowActionAtt_ShowEffect::Drift(bool faceLeft) const {
    return cocos2d::CCPoint(static_cast<float>(faceLeft ? -static_cast<long long>(MX) : MX), static_cast<float>(MY));
}

// Builds the effect sprite, places it, starts its drift and hands it to the unit's battle skill
// with its life time. Nothing is shown without a shape, a file name or a loadable animation; those
// early exits need no clean-up, as a created sprite is autoreleased.
void MonsterShowActionAtt_ShowEffect::OnShow(QMBattleUnit* unit) {
    if (!unit) return;
    ActionShape* shape = unit->GetActionShape();
    if (!shape || E.GetLength() == 0) return;
    cocos2d::CCSprite* sprite = cocos2d::CCSprite::create();
    if (!sprite) return;
    CCTpxmlAnimate* animate = CCTpxmlAnimate::CreateWithFile(E, sprite, M, Times);
    if (!animate) return;
    const int32_t onePlay = animate->GetCycleDuration();
    // A cycle length of zero or less counts as 0, so a negative value cannot turn into a huge
    // unsigned one. With Times set, the life is then 0 as well.
    const uint32_t life = LifeMs(onePlay > 0 ? static_cast<uint32_t>(onePlay) : 0u);
    const bool faceLeft = unit->IsFaceLeft();
    cocos2d::CCPoint at(0.0f, 0.0f);
    // At the unit, the start is the shape's location and the sprite is flipped to match a
    // left-facing unit. On the screen, the start is the origin and the picture is not flipped,
    // though the offset and the drift are still mirrored by facing.
    if (!SC) {
        at = shape->get_Location();
        if (faceLeft) sprite->setScaleX(-sprite->getScaleX());
    }
    const cocos2d::CCPoint offset = Offset(faceLeft);
    sprite->setPosition(cocos2d::CCPoint(at.x + offset.x, at.y + offset.y));
    // The drift is relative to the position set above and has its own time, apart from the
    // effect's life. A drift time of 0 means no drift at all, even when MX or MY is set.
    if (MD != 0) sprite->runAction(cocos2d::CCMoveBy::create(DriftSeconds(), Drift(faceLeft)));
    unit->battleSkill.ShowEffect(sprite, SC, life, 0);
}

void MonsterShowActionAtt_ShowEffect::CollectRefs(std::vector<kdx_singlebyte::XString>& files) const {
    // No file is no preload entry.
    if (E.GetLength() == 0) return;
    // The animation file is listed before its texture. The texture is added only when the file
    // could be read and names one, so a bad file still leaves its own entry in the list.
    files.push_back(E);
    kdx_singlebyte::XString texture;
    if (LoadTpxmlTexturePath(E.c_str(), texture) && texture.GetLength() != 0) files.push_back(texture);
}

REF<MonsterShowActionAtt> MonsterShowActionAtt_ShowEffect::Clone() const {
    return monstershowattribute_detail::CloneKind(*this);
}

bool MonsterShowActionAtt_ShowEffect::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using monstershowattribute_detail::ShowAtt;
    SerializeDelay(node, load, "D");
    ShowAtt(load, node, "M", M);
    ShowAtt(load, node, "E", E);
    ShowAtt(load, node, "Times", Times);
    ShowAtt(load, node, "Pos", Pos);
    ShowAtt(load, node, "X", X);
    ShowAtt(load, node, "Y", Y);
    // Reading takes "Pos" twice, for the placement value and for the drift x; writing skips the
    // second so that "Pos" comes from one field. A record with Pos 30, MX 5 and MY 400 loads as
    // placement 30, drift x 30, drift y 5 and a drift time of 400 ms.
    if (load) {
        // The tables keep the drift one key early: x under "Pos", y under
        // "MX", the time under "MY".
        ShowAtt(load, node, "Pos", MX);
    }
    ShowAtt(load, node, "MX", MY);
    ShowAtt(load, node, "MY", MD);
    ShowAtt(load, node, "SC", SC);
    return true;
}

// ---- Move ----

bool MonsterShowActionAtt_Move::QueryInterface(KDX_IID iid, void** out) {
    return monstershowattribute_detail::QueryKind(this, iid, out);
}

// Puts the shape at an offset from the unit's place and lets it walk home. With x 200, y 0 and
// MSecs 1500 it appears 200 to the right, faces left and is back after 1.5 seconds.
void MonsterShowActionAtt_Move::OnShow(QMBattleUnit* unit) {
    using namespace monstershowattribute_detail;
    // With no time for the walk back the step does nothing, so the shape is not put aside and does
    // not turn.
    if (!unit || MSecs == 0) return;
    ActionShape* shape = unit->GetActionShape();
    cocos2d::CCNode* node = MoveNode(*unit);
    // Placed away without a node to walk it back, it would stay there.
    if (!shape || !node) return;
    shape->SetFaceLeftOrRight(FacesLeft(x));
    const bool hero = unit->kind == QMUC_Hero;
    // The battle position is copied as the point to return to. Only the shape is displaced here;
    // the unit's own position is not written.
    const cocos2d::CCPoint home = unit->battlePos;
    SkillActionAtt::PlaceShape(shape, Shifted(home, x, y), hero, home.y);
    SkillMoveStep back;
    back.to = home;
    back.secs = MoveSeconds();
    // The walk is a single step back to home. The hero flag and home.y are the same values given
    // to PlaceShape(), so placing and walking treat the shape alike.
    SkillActionAtt::RunDisplacement(shape, std::vector<SkillMoveStep>(1, back), hero, home.y);
}

REF<MonsterShowActionAtt> MonsterShowActionAtt_Move::Clone() const {
    return monstershowattribute_detail::CloneKind(*this);
}

bool MonsterShowActionAtt_Move::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using monstershowattribute_detail::ShowAtt;
    SerializeDelay(node, load, "Delay");
    ShowAtt(load, node, "MSecs", MSecs);
    ShowAtt(load, node, "x", x);
    ShowAtt(load, node, "y", y);
    return true;
}

// ---- MovePath ----

bool MonsterShowActionAtt_MovePath::QueryInterface(KDX_IID iid, void** out) {
    return monstershowattribute_detail::QueryKind(this, iid, out);
}

std::vector<int32_t> MonsterShowActionAtt_MovePath::SplitPath(const char* text) {
    std::vector<int32_t> values;
    // A null or empty text gives an empty list, which MakePlan() then rejects.
    if (!text || !text[0]) return values;
    std::vector<kdx_singlebyte::XString> fields;
    _kdxSplitStringA(text, ',', fields, 0);
    values.reserve(fields.size());
    for (const kdx_singlebyte::XString& field : fields)
        values.push_back(monstershowattribute_detail::PathFieldValue(field));
    return values;
}

bool MonsterShowActionAtt_MovePath::MakePlan(const std::vector<int32_t>& values, Plan& plan) {
    using monstershowattribute_detail::PathSeconds;
    // Cleared first, so a plan object used before keeps no old legs and is empty when false is
    // returned.
    plan = Plan();
    const size_t n = values.size();
    // Traced with 100,0,0,50,0,500,300: the first triple places the shape at (100, 0), its third
    // value being unused; the second is a leg to (50, 0) in 0.5 seconds; the final 300 is the way
    // back in 0.3 seconds. Without that last value the second triple has nothing behind it and is
    // not taken as a leg.
    if (n < 4) return false;
    // Triples while a value remains behind them; the last value is the time
    // of the way back.
    for (size_t i = 0; i + 3 < n; i += 3) {
        if (i == 0) {
            plan.firstX = values[0];
            plan.firstY = values[1];
            // Same rule as Move: a start to the right of the unit's place looks left, toward home.
            plan.firstFacesLeft = values[0] > 0;
            continue;
        }
        plan.moves.push_back(Leg{values[i], values[i + 1], PathSeconds(values[i + 2])});
    }
    // With only the first triple there is no way back, and the last value goes unused.
    if (!plan.moves.empty()) {
        plan.moveBack = true;
        plan.backSeconds = PathSeconds(values[n - 1]);
    }
    return true;
}

void MonsterShowActionAtt_MovePath::OnShow(QMBattleUnit* unit) {
    using namespace monstershowattribute_detail;
    if (!unit) return;
    ActionShape* shape = unit->GetActionShape();
    cocos2d::CCNode* node = MoveNode(*unit);
    if (!shape || !node) return;
    // Stopped before the path is read, because a walk still running would go on moving the node
    // after it has been placed.
    StopDisplacement(node);
    Plan plan;
    if (!MakePlan(SplitPath(Path.c_str()), plan)) return;
    const bool hero = unit->kind == QMUC_Hero;
    const cocos2d::CCPoint home = unit->battlePos;
    SkillActionAtt::PlaceShape(shape, Shifted(home, plan.firstX, plan.firstY), hero, home.y);
    shape->SetFaceLeftOrRight(plan.firstFacesLeft);
    // A path with a placement but no legs leaves the shape standing at the offset.
    if (!plan.moveBack) return;
    // Legs that turn the shape where they go (the shared runner's legs do not).
    cocos2d::CCArray* legs = cocos2d::CCArray::create();
    // Each leg's target is measured from home and not from the end of the leg before. Legs of (50,
    // 0) and (80, 0) therefore end 80 from home, not 130.
    for (const Leg& leg : plan.moves)
        legs->addObject(
            MoveUnitActionAutoChangeFace::create(leg.seconds, Shifted(home, leg.dx, leg.dy), shape, hero, home.y));
    // The closing leg goes to home itself, so the shape ends at the unit's battle position once
    // the walk has run through.
    legs->addObject(MoveUnitActionAutoChangeFace::create(plan.backSeconds, home, shape, hero, home.y));
    cocos2d::CCAction* walk = cocos2d::CCSequence::create(legs);
    if (!walk) return;
    // The tag lets StopDisplacement() find this walk when a later step moves the shape. It has to
    // be set before the action is handed to the node.
    walk->setTag(SkillActionAtt::kDisplacementTag);
    node->runAction(walk);
}

REF<MonsterShowActionAtt> MonsterShowActionAtt_MovePath::Clone() const {
    return monstershowattribute_detail::CloneKind(*this);
}

bool MonsterShowActionAtt_MovePath::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    SerializeDelay(node, load, "Delay");
    monstershowattribute_detail::ShowAtt(load, node, "Path", Path);
    return true;
}

// ---- ChangeFace ----

bool MonsterShowActionAtt_ChangeFace::QueryInterface(KDX_IID iid, void** out) {
    return monstershowattribute_detail::QueryKind(this, iid, out);
}

void MonsterShowActionAtt_ChangeFace::OnShow(QMBattleUnit* unit) {
    if (!unit) return;
    if (ActionShape* shape = unit->GetActionShape()) shape->SetFaceLeftOrRight(Left);
}

REF<MonsterShowActionAtt> MonsterShowActionAtt_ChangeFace::Clone() const {
    return monstershowattribute_detail::CloneKind(*this);
}

bool MonsterShowActionAtt_ChangeFace::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    SerializeDelay(node, load, "Delay");
    monstershowattribute_detail::ShowAtt(load, node, "Left", Left);
    return true;
}

// ---- Shake ----

bool MonsterShowActionAtt_Shake::QueryInterface(KDX_IID iid, void** out) {
    return monstershowattribute_detail::QueryKind(this, iid, out);
}

// The unit is not used, since the shake belongs to the whole scene; a null unit makes no
// difference.
void MonsterShowActionAtt_Shake::OnShow(QMBattleUnit*) {
    ShakeBattleScene(ShakeTimes / 1000.0f, MSecs / 1000.0f, ShakeLength, ShakeStyle, ShakeTimes);
}

REF<MonsterShowActionAtt> MonsterShowActionAtt_Shake::Clone() const {
    return monstershowattribute_detail::CloneKind(*this);
}

bool MonsterShowActionAtt_Shake::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using monstershowattribute_detail::ShowAtt;
    SerializeDelay(node, load, "Delay");
    ShowAtt(load, node, "MSecs", MSecs);
    ShowAtt(load, node, "ShakeStyle", ShakeStyle);
    ShowAtt(load, node, "ShakeTimes", ShakeTimes);
    ShowAtt(load, node, "ShakeLength", ShakeLength);
    return true;
}

// ---- Sound ----

bool MonsterShowActionAtt_Sound::QueryInterface(KDX_IID iid, void** out) {
    return monstershowattribute_detail::QueryKind(this, iid, out);
}

void MonsterShowActionAtt_Sound::OnShow(QMBattleUnit* unit) {
    // This wait comes on top of the step's Delay: a Delay of 1000 and MSecs of 500 put the sound
    // 1.5 seconds into the show. The delayed sound goes through the battle scene, the immediate
    // one straight to the application and only for a non-empty path.
    if (MSecs != 0) {
        PlayBattleSceneSound(MSecs / 1000.0f, Path);
        return;
    }
    if (Path.GetLength() == 0) return;
    AppDelegate* app = sharedAppDelegate();
    if (app) app->PlaySound(Path.c_str(), false);
}

REF<MonsterShowActionAtt> MonsterShowActionAtt_Sound::Clone() const {
    return monstershowattribute_detail::CloneKind(*this);
}

bool MonsterShowActionAtt_Sound::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using monstershowattribute_detail::ShowAtt;
    SerializeDelay(node, load, "Delay");
    ShowAtt(load, node, "MSecs", MSecs);
    ShowAtt(load, node, "Path", Path);
    return true;
}

// ---- MonsterShowAction ----

bool MonsterShowAction::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using kdx_singlebyte::XmlNode;
    using kdx_singlebyte::XString;
    if (!load) {
        // An entry without a step writes no "A" element and still counts as written.
        if (!Action) return true;
        XmlNode* a = node.AddNode(XString("A"));
        if (!a) return false;
        // The id comes from the entry and not from the step, so code that sets Action by hand must
        // set ClassID to match, or the record will load as another kind.
        monstershowattribute_detail::ShowAtt(load, *a, "ID", ClassID);
        return Action->SerializeXml(*a, load);
    }
    // Both fields are reset first, so a failed read leaves no step from an earlier one. After an
    // unknown id ClassID still holds that id, while Action stays null.
    ClassID = 0;
    Action = nullptr;
    XmlNode* a = node.FindFirstNode("A");
    if (!a) return false;
    monstershowattribute_detail::ShowAtt(load, *a, "ID", ClassID);
    Action = MonsterShowActionAtt::Create(ClassID);
    if (!Action) return false;
    // The step's own result is not looked at; the entry counts as read once its step exists.
    Action->SerializeXml(*a, load);
    return true;
}

// ---- MonsterShowAttribute ----

signed char MonsterShowAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using kdx_singlebyte::XmlNode;
    using kdx_singlebyte::XString;
    using monstershowattribute_detail::ShowAtt;
    Attributes::SerializeXml(node, load);
    ShowAtt(load, node, "Show", Show);
    ShowAtt(load, node, "Duration", Duration);
    if (load) {
        // Emptied before reading, so loading into a used record replaces its steps instead of
        // adding to them.
        Action.clear();
        // pos is the search cursor that FindNextNode() carries from one child to the next. It has
        // to start at 0 and be shared by both calls in the loop.
        long pos = 0;
        for (XmlNode* child = node.FindNextNode(pos, "Action"); child; child = node.FindNextNode(pos, "Action")) {
            MonsterShowAction entry;
            entry.SerializeXml(*child, load);
            // Kept even when reading gave no step, so the list matches the "Action" children one
            // for one. Code that walks the list must therefore test each entry's Action for null.
            Action.push_back(entry);
        }
    } else {
        for (MonsterShowAction& entry : Action) {
            XmlNode* child = node.AddNode(XString("Action"));
            // The element is added before the entry writes itself, so an entry without a step
            // leaves an empty "Action" element and the number of entries survives a save and a
            // load.
            if (child) entry.SerializeXml(*child, load);
        }
    }
    return 1;
}

// Entries without a step are passed over. Files are appended after whatever the list already holds
// and are not checked for repeats, so two steps with the same effect list its files twice.
void MonsterShowAttribute::CollectRefFiles(std::vector<kdx_singlebyte::XString>& files) const {
    for (const MonsterShowAction& entry : Action)
        if (entry.Action) entry.Action->CollectRefs(files);
}

}  // namespace Tessarine
