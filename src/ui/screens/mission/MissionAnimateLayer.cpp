/*
 * Plays a cut-scene from a script record: SetId loads the record and its scene, PlayStep shows one
 * step, and close ends the whole. A step places or commands its actors, fills the talk panel, may
 * start a shake, and then either arms a timer or waits for a tap. Both ways on, update and the
 * touch handler, ask for m_nCurStep + 1, and the number just past the last talk closes the layer.
 * Script commands are comma-separated texts whose fields are checked before anything acts on them.
 * SetId must succeed before PlayStep has an effect, and close drops the scene layer again.
 */
#include "ui/screens/mission/MissionAnimateLayer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "base/KdxHelper.h"
#include "base/XString.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCActionProgressTimer.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCProgressTimer.h"
#include "map/ActionShape.h"
#include "map/RoleActions.h"
#include "map/Scene.h"
#include "map/SceneHosts.h"
#include "map/SceneWithRole.h"
#include "net/packets/ScenePackets.h"
#include "tables/AttributeContent.h"
#include "tables/MissionAttribute.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace Tessarine {

namespace missionanimate_detail {

using kdx_singlebyte::XString;

// Talk panel parts.
const int kHeroWordsTag = 1;
const int kNpcWordsTag = 2;
const int kTalkFrameTag = 100;
const int kNpcHeadTag = 200;
const int kNpcSideTag = 201;
const int kNpcNameTag = 202;
const int kHeroHeadTag = 300;
const int kHeroSideTag = 301;
const int kHeroNameTag = 302;
// The famous-person progress display.
const int kFamousFirstTag = 401;
const int kFamousTitleTag = 402;
const int kFamousBarTag = 405;
const int kFamousTextTag = 406;
// Equal to the text part's tag: it bounds both the array and the loop in ShowFamousStep, so a part
// with a higher tag must raise it.
const int kFamousLastTag = 406;

const int kBlackLayerZ = 100;
// cocos2d draws children with a negative z order before their parent, which keeps a portrait
// behind what its frame node draws.
const int kBackgroundZ = -2;
const int kBackgroundTag = -3;
// A walk replaces the actor's walk still under way.
const int kWalkActionTag = 0x4D41;
const float kFamousBarSeconds = 0.5f;

// The actors are populace units of this record, made by a load packet that
// never leaves the client.
const unsigned short kLoadPopulaceId = 49;
const unsigned int kActorPopulaceRecord = 1;

// Bounds of the step language's numbers: a script asking for more is wrong.
const long long kMaxMilliseconds = 600000;
const long long kMaxCoordinate = 1000000;
const long long kMaxShakeAmplitude = 10000;
const long long kMaxShakeCount = 10000;
const long long kMinShakeMode = -2;
const long long kMaxShakeMode = 2;

// A whole decimal integer within [low, high], blanks around it allowed.
bool ParseBounded(const XString& text, long long low, long long high, long long& out) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') return false;
    // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(p, &end, 10);
    if (end == p || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // Anything left after the number rejects the whole field: " 42 " gives 42, while "42x" and "4
    // 2" fail. On failure out keeps its old value.
    if (*end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}

std::vector<XString> Fields(const XString& text) {
    std::vector<XString> fields;
    _kdxSplitStringA(text.c_str(), ',', fields, 0);
    return fields;
}

bool IsWord(const XString& field, const char* word) {
    return std::strcmp(field.c_str(), word) == 0;
}

// Script texts are shown as they stand; only the doubled percent sign of
// the format-string era becomes one.
XString ShownText(const XString& text) {
    std::string shown;
    const char* p = text.c_str();
    const long length = text.GetLength();
    shown.reserve(static_cast<size_t>(length));
    for (long i = 0; i < length; ++i) {
        shown.push_back(p[i]);
        // Skipping the second sign handles pairs from left to right: "100%%" shows as "100%",
        // "%%%%" as "%%", and a single "%" stays.
        if (p[i] == '%' && i + 1 < length && p[i + 1] == '%') ++i;
    }
    return XString(shown.c_str(), static_cast<long>(shown.size()));
}

void SetVisible(cocos2d::CCNode* node, bool visible) {
    if (node) node->setVisible(visible);
}

void SetLabel(cocos2d::CCNode* node, const XString& text) {
    // The cast gives null both for a missing node and for one that is no label, so either is
    // skipped quietly.
    if (cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(node))
        label->setString(text.c_str());
}

// Gives a scene only when it has its role layer, which is where actors live; callers treat null as
// "nothing to play on".
SceneWithRole* RoleScene(CopyCCLayer* host) {
    SceneWithRole* scene = host ? host->GetScene() : nullptr;
    return scene && scene->GetLayer(Scene::kRoleLayer) ? scene : nullptr;
}

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

}  // namespace missionanimate_detail

using namespace missionanimate_detail;

const char* const MissionAnimateLayer::kLayoutPath = "ui/config/ui_config_mission_animate_layer.xml";
const char* const MissionAnimateLayer::kTutorialGuidKey = "NewbieFight/NewbieFightGuid";
const char* const MissionAnimateLayer::kBlackLabelTemplate = "mission_animate_label";

MissionAnimateLayer::MissionAnimateLayer()
    : closeCallback(),
      m_pBlackLayer(nullptr),
      m_pSceneLayer(nullptr),
      m_pCurAttribute(nullptr),
      m_nCurStep(0),
      m_bAutoNext(false),
      m_fNextTime(0.0f) {}

MissionAnimateLayer::~MissionAnimateLayer() {}

cocos2d::SEL_MenuHandler MissionAnimateLayer::getMenuSelectorFunc(const char* name) {
    // The base class is asked first, so a name it already handles cannot be taken over here.
    if (cocos2d::SEL_MenuHandler handler = CommonFullScreenFuncLayer::getMenuSelectorFunc(name))
        return handler;
    if (name && std::strcmp(name, "btnIgnore") == 0)
        return menu_selector(MissionAnimateLayer::btnIgnoreCallback);
    return nullptr;
}

unsigned int MissionAnimateLayer::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event,
                                                       cocos2d::CCTouch*) {
    // A timed step runs to its end; a tap only moves on a step that waits.
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventClick) && !m_bAutoNext)
        PlayStep(m_nCurStep + 1);
    return event & getTouchFlags();
}

void MissionAnimateLayer::update(float dt) {
    // The time is tested before it is reduced, so the step changes on the update after the one
    // that used it up. With 0.1 s left and frames of 0.04 s, three updates bring it to -0.02 and
    // the fourth moves on.
    if (m_fNextTime > 0.0f) {
        m_fNextTime -= dt;
        return;
    }
    // This must come before PlayStep, which may schedule the timer again for the next step; the
    // other way round would cancel that new timer.
    unscheduleUpdate();
    PlayStep(m_nCurStep + 1);
}

bool MissionAnimateLayer::SetId(const _GUID& guid, bool play) {
    // The scene layer is made on first use and again after close has removed it. A second script
    // on a layer still open reuses it.
    if (!m_pSceneLayer) {
        m_pSceneLayer = CopyCCLayer::create();
        if (!m_pSceneLayer) return false;
        addChild(m_pSceneLayer, -1);
        m_pSceneLayer->setTouchFlags(0);
    }
    m_pCurAttribute =
        AttributeContent::__LoadAttributeList__<MissionAnimateAttribute>("db/MissionAnimateAttribute.xml")
            .FindAttributeByGuid(guid);
    // With an unknown GUID the record pointer is now null, so PlayStep does nothing until a later
    // SetId finds a script.
    if (!m_pCurAttribute) return false;
    // Nothing of the previous script runs on into this one: not its timer,
    // not a shake holding the scene that is about to go.
    stopAutoNext();
    m_pSceneLayer->stopAllActions();
    m_pSceneLayer->LoadScene(m_pCurAttribute->Scene);
    SceneWithRole* scene = m_pSceneLayer->GetScene();
    // The scene starts without units; the script's steps bring in the actors they need.
    if (scene) scene->DeleteAllUnit();
    if (!RoleScene(m_pSceneLayer)) return false;
    if (play) PlayStep(0);
    return true;
}

void MissionAnimateLayer::PlayStep(int step) {
    SceneWithRole* scene = RoleScene(m_pSceneLayer);
    if (!scene || !m_pCurAttribute || step < 0) return;
    const size_t talkCount = m_pCurAttribute->talks.size();
    // With three talks, steps 0 to 2 are shown, step 3 closes the layer and anything above is
    // ignored.
    if (static_cast<size_t>(step) > talkCount) return;
    m_nCurStep = step;
    if (static_cast<size_t>(step) == talkCount) {
        close();
        return;
    }
    const MissionAnimateAttribute_SingleTalk& talk = m_pCurAttribute->talks[static_cast<size_t>(step)];
    // Actors are handled in script order, so a later entry with the same ID acts on the unit an
    // earlier one made or removed.
    for (const MissionAnimate_Role& role : talk.roles) playRole(*scene, role);
    showTalk(talk);
    runTalkParam(talk.Param);

    // The previous step's timer is cleared even when this step has no delay; otherwise it would
    // still move the scene on while this step waits for a tap.
    stopAutoNext();
    if (talk.Delay != 0) {
        m_bAutoNext = true;
        // Delay is in milliseconds: 1500 becomes 1.5 seconds. Zero leaves the step waiting for a
        // tap.
        m_fNextTime = static_cast<float>(talk.Delay) * 0.001f;
        scheduleUpdate();
    }
}

void MissionAnimateLayer::stopAutoNext() {
    m_bAutoNext = false;
    unscheduleUpdate();
}

void MissionAnimateLayer::playRole(SceneWithRole& scene, const MissionAnimate_Role& role) {
    const uint32_t id = role.ID;
    // Show 0 removes the actor and ignores the entry's other fields.
    if (role.Show == 0) {
        scene.DeleteUnit(id);
        return;
    }
    stl::shared_ptr<QMPopulaceUnit> actor;
    SceneWithRole::PopulaceMap::const_iterator found = scene.m_Populaces.find(id);
    if (found != scene.m_Populaces.end()) actor = found->second;
    // Location and File are read only when the actor is made. One that is already on the scene
    // keeps its place and sprite, and moves through a "move" command instead.
    if (!actor) {
        NetPacket_LoadPopulace packet(kLoadPopulaceId);
        packet.unitId = id;
        packet.npcId = kActorPopulaceRecord;
        packet.x = _kdxTruncToInt32(role.Location.x);
        packet.y = _kdxTruncToInt32(role.Location.y);
        packet.scale = 1.0f;
        packet.flags = 0;
        actor = scene.CreatePopulace(packet);
        if (!actor) return;
        if (ActionShape* shape = actor->GetActionShape()) {
            XString file = role.File;
            // The word "hero" stands for the lead hero's own sprite file, so the player sees their
            // character; without a hero the file name is empty.
            if (IsWord(file, "hero")) {
                const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
                file = hero && hero->attribute ? hero->attribute->Action : XString();
            }
            shape->set_SpriteFile(file, false);
            shape->set_ActName(XString("战斗待机"), true, false, 0);
        }
    }
    ActionShape* shape = actor->GetActionShape();
    if (!shape) return;
    // Unlike the sprite, the facing is set again on every step that shows the actor, so a script
    // must repeat Flip to keep it.
    shape->SetFlip(role.Flip != 0);
    runRoleParam(actor, *shape, role.Param);
}

void MissionAnimateLayer::runRoleParam(const stl::shared_ptr<QMPopulaceUnit>& actor, ActionShape& shape,
                                       const kdx_singlebyte::XString& param) {
    const std::vector<XString> fields = Fields(param);
    if (fields.empty()) return;
    // A command needs its exact number of fields; an unknown word or a wrong count leaves the
    // actor as it is.
    if (IsWord(fields[0], "act") && fields.size() == 2) {
        shape.set_ActName(fields[1], true, false, 0);
    } else if (IsWord(fields[0], "move") && fields.size() == 4) {
        long long ms = 0, x = 0, y = 0;
        // All three numbers must pass before the running action is set, so a bad command cannot
        // leave the actor running on the spot. "move,1500,300,200" becomes a walk of 1.5 seconds
        // with the point (300, 200).
        if (!ParseBounded(fields[1], 0, kMaxMilliseconds, ms) ||
            !ParseBounded(fields[2], -kMaxCoordinate, kMaxCoordinate, x) ||
            !ParseBounded(fields[3], -kMaxCoordinate, kMaxCoordinate, y))
            return;
        shape.set_ActName(XString("跑"), true, false, 0);
        cocos2d::CCNode* node = shape.GetNode();
        if (!node) return;
        // Only the tagged walk is stopped; other actions on the node go on. Without this, two
        // walks would pull at the same node.
        node->stopActionByTag(kWalkActionTag);
        cocos2d::CCAction* walk = MoveUnitAction::create(
            static_cast<float>(ms) * 0.001f, cocos2d::CCPoint(static_cast<float>(x), static_cast<float>(y)),
            &shape, false, 0.0f);
        walk->setTag(kWalkActionTag);
        node->runAction(walk);
    } else if (IsWord(fields[0], "skill") && fields.size() == 5) {
        long long skill = 0, a = 0, b = 0, c = 0;
        if (!ParseBounded(fields[1], 0, UINT32_MAX, skill) ||
            !ParseBounded(fields[2], INT32_MIN, INT32_MAX, a) || !ParseBounded(fields[3], 0, UINT32_MAX, b) ||
            !ParseBounded(fields[4], INT32_MIN, INT32_MAX, c))
            return;
        ActionShapeUseSkill(actor, 0, static_cast<unsigned int>(skill), static_cast<int>(a),
                            static_cast<unsigned int>(b));
    }
}

void MissionAnimateLayer::showTalk(const MissionAnimateAttribute_SingleTalk& talk) {
    // The black layer belongs to a single step, so it goes before the new step decides whether it
    // needs one.
    removeBlackLayer();
    const bool words = !talk.Words.IsEmpty();
    SetVisible(getChildByTag(kHeroWordsTag), words);
    SetVisible(getChildByTag(kTalkFrameTag), words);
    cocos2d::CCNode* part[7] = {};
    // The closing 0 ends the lookup loop. Three NPC parts come first, then the three hero parts in
    // the same order (head, side, name), so one index means the same part on both sides.
    const int tags[7] = {kNpcHeadTag, kNpcSideTag, kNpcNameTag, kHeroHeadTag, kHeroSideTag, kHeroNameTag, 0};
    for (int i = 0; tags[i] != 0; ++i) part[i] = NodeUtil::getDeepChildByTag(this, tags[i]);
    cocos2d::CCNode* const* npc = part;
    cocos2d::CCNode* const* heroSide = part + 3;

    // A black step returns here without touching the portraits and names, which keep the state the
    // previous step gave them.
    if (IsWord(talk.Head, "black")) {
        showBlackLayer(talk.Words);
        return;
    }
    const bool heroSpeaks = IsWord(talk.Head, "hero");
    cocos2d::CCNode* const* speaker = heroSpeaks ? heroSide : npc;
    cocos2d::CCNode* const* other = heroSpeaks ? npc : heroSide;
    for (int i = 0; i < 3; ++i) {
        SetVisible(other[i], false);
        // A step without words hides the speaker's parts as well, leaving only the scene to watch.
        SetVisible(speaker[i], words);
    }
    if (!words) return;

    cocos2d::CCNode* spoken = NodeUtil::getDeepChildByTag(this, heroSpeaks ? kHeroWordsTag : kNpcWordsTag);
    SetLabel(spoken, ShownText(talk.Words));
    SetVisible(spoken, true);
    SetVisible(NodeUtil::getDeepChildByTag(this, heroSpeaks ? kNpcWordsTag : kHeroWordsTag), false);
    const cocos2d::CCRect noMargins(0, 0, 0, 0);
    if (heroSpeaks) {
        const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
        SetLabel(speaker[2], hero ? hero->get_ShowName() : XString());
        if (speaker[0]) {
            if (hero && hero->attribute)
                NodeUtil::createBgImageNoDelay(speaker[0], hero->attribute->HeadIcon.c_str(), noMargins,
                                               kBackgroundZ, kBackgroundTag, false);
            speaker[0]->setVisible(true);
        }
    } else {
        SetLabel(speaker[2], ShownText(talk.Name));
        if (speaker[0]) {
            // For an NPC, Head is itself the image to load; every value other than "black" and
            // "hero" is taken this way.
            NodeUtil::createBgImage(speaker[0], talk.Head.c_str(), noMargins, kBackgroundZ, kBackgroundTag,
                                    false, false);
            speaker[0]->setVisible(true);
        }
    }
}

void MissionAnimateLayer::showBlackLayer(const kdx_singlebyte::XString& words) {
    cocos2d::CCSize size = getContentSize();
    // A layer that has no size yet would give an empty cover, so the visible screen size stands
    // in.
    if (size.width <= 0.0f || size.height <= 0.0f)
        size = cocos2d::CCDirector::sharedDirector()->getVisibleSize();
    m_pBlackLayer = cocos2d::CCLayerColor::create(cocos2d::ccc4(0, 0, 0, 255), size.width, size.height);
    if (!m_pBlackLayer) return;
    // The node tree holds the layer from here on; m_pBlackLayer is a plain pointer that
    // removeBlackLayer must clear.
    addChild(m_pBlackLayer, kBlackLayerZ);
    CTTFLabel* label = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<CTTFLabel>(
        XString(kBlackLabelTemplate), m_pBlackLayer);
    if (label) label->setString(ShownText(words).c_str());
}

void MissionAnimateLayer::removeBlackLayer() {
    if (!m_pBlackLayer) return;
    m_pBlackLayer->removeFromParentAndCleanup(true);
    m_pBlackLayer = nullptr;
}

void MissionAnimateLayer::runTalkParam(const kdx_singlebyte::XString& param) {
    const std::vector<XString> fields = Fields(param);
    // "shake" is the one command a talk has, with four numbers after it: "shake,500,8,1,10" gives
    // 0.5 seconds, amplitude 8, mode 1 and count 10.
    if (fields.size() != 5 || !IsWord(fields[0], "shake")) return;
    long long ms = 0, amplitude = 0, mode = 0, count = 0;
    if (!ParseBounded(fields[1], 0, kMaxMilliseconds, ms) ||
        !ParseBounded(fields[2], 0, kMaxShakeAmplitude, amplitude) ||
        !ParseBounded(fields[3], kMinShakeMode, kMaxShakeMode, mode) ||
        !ParseBounded(fields[4], 0, kMaxShakeCount, count))
        return;
    SceneWithRole* scene = RoleScene(m_pSceneLayer);
    if (!scene) return;
    // The shake runs on the scene layer, which is why SetId stops that layer's actions before it
    // loads another scene.
    m_pSceneLayer->runAction(SceneShakeAction::create(static_cast<float>(ms) * 0.001f, m_pSceneLayer, scene,
                                                      static_cast<unsigned>(amplitude),
                                                      static_cast<int>(mode), static_cast<unsigned>(count)));
}

void MissionAnimateLayer::ShowFamousStep(kdx_singlebyte::XString title, float from, float to,
                                         kdx_singlebyte::XString text) {
    // One slot per tag from 401 to 406, found at tag - 401, so the bar (405) sits in slot 4.
    cocos2d::CCNode* parts[kFamousLastTag - kFamousFirstTag + 1] = {};
    for (int tag = kFamousFirstTag; tag <= kFamousLastTag; ++tag) {
        parts[tag - kFamousFirstTag] = NodeUtil::getDeepChildByTag(this, tag);
        // Every tag in the range must be present, including 403 and 404, which are not used by
        // name. All checks come before the first change, so the display appears complete or not at
        // all.
        if (!parts[tag - kFamousFirstTag]) return;
    }
    cocos2d::CCProgressTimer* bar =
        dynamic_cast<cocos2d::CCProgressTimer*>(parts[kFamousBarTag - kFamousFirstTag]);
    if (!bar) return;
    for (cocos2d::CCNode* part : parts) part->setVisible(true);
    SetLabel(parts[kFamousTitleTag - kFamousFirstTag], title);
    SetLabel(parts[kFamousTextTag - kFamousFirstTag], text);
    bar->runAction(cocos2d::CCProgressFromTo::create(kFamousBarSeconds, from, to));
}

void MissionAnimateLayer::close() {
    // The callback or the pop may let go of this layer; it lives to the frame's end.
    retain();
    autorelease();
    // A timed step must not end the scene a second time.
    stopAutoNext();
    // The scene goes with the end: the next script loads its own, and a
    // player kept for later would hold the scene, its actors and their
    // textures until then.
    if (m_pSceneLayer) {
        m_pSceneLayer->removeFromParentAndCleanup(true);
        // With the pointer null, RoleScene finds no scene and a late PlayStep returns at once.
        m_pSceneLayer = nullptr;
    }

    AppDelegate* app = sharedAppDelegate();
    if (app && m_pCurAttribute) {
        const XString key = app->getConfig().FindAttribValueEx(kTutorialGuidKey);
        const _GUID tutorial = _String2Guid(key.c_str());
        const _GUID none = {};
        // The setting counts only when it is present and not the null GUID. The tutorial then goes
        // to role creation, and the return skips both the callback and the pop.
        if (!key.IsEmpty() && tutorial != none && m_pCurAttribute->Guid == tutorial) {
            app->SwitchTo_RoleCreationScene();
            return;
        }
    }
    if (closeCallback) {
        // A copy is called because the callback may replace closeCallback or set up another
        // script, which would change the delegate while it runs.
        const KDX::Delegate<void()> callback = closeCallback;
        callback();
    }
    if (CMainGameLayer* mainLayer = app ? app->getMainGameLayer() : nullptr)
        mainLayer->popTopmostUI(this, true);
    else
        setVisible(false);
}

void MissionAnimateLayer::ActionShapeUseSkill(const stl::shared_ptr<QMPopulaceUnit>&, unsigned int,
                                              unsigned int skillId, int, unsigned int) {
    // Scripts name a skill; no cut-scene plays one yet.
    (void)AttributeContent::__LoadAttributeList__<SkillAttribute>("db/SkillAttribute.xml")
        .FindAttribute(skillId);
}

void MissionAnimateLayer::btnIgnoreCallback(cocos2d::CCObject*) {
    // Skipping takes the same way out as the last step, so closeCallback runs here too, and it
    // works during a timed step.
    close();
}

}  // namespace Tessarine
