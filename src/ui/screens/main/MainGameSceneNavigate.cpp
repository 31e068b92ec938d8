// The main scene's text commands and its walks to NPCs across maps.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/KdxHelper.h"
#include "base/RandomSource.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "battle/BattleStageAttribute.h"
#include "cocos2d/CCAction.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "map/ActionShape.h"
#include "map/RoleActions.h"
#include "map/SceneWithRole.h"
#include "tables/AttributeContent.h"
#include "tables/MissionPurpose.h"
#include "tables/PopulaceAttribute.h"
#include "tables/SceneAttribute.h"
#include "ui/screens/activity/GlobalMapLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/equip/EquipmentForgeLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "ui/screens/mission/CMissionTrackLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace Tessarine {

namespace mainscenenavigate_detail {

const unsigned int kToastSeconds = 3;
// Attribute path in the app config. Its value goes through MapNameOf, so it may be written with or
// without a leading "scene/".
const char* const kHubConfigKey = "WorldScene/path";
// Blanks end a word, so a number word must not contain any. "talk G 10, 20" yields the number word
// "10,", which gives x but no y, and the command is refused.
const char* const kWordSeparators = " \t";
// A counterpart NPC opens the activity dialog (function 34) instead.
const uint32_t kCounterpartFunction = 34;

// The talk, then (with a difficulty level and the tracker) the stage choice
// opened on that level: the material or the potential page for those kinds,
// the dungeon page for any other.
cocos2d::CCAction* TalkThenStage(cocos2d::CCFiniteTimeAction* talk, CMainGameLayer* layer, uint32_t kind,
                                 const BattleStageDLevelAttribute* level) {
    // Without a talk, a level record or a tracker the talk is returned as it came, so callers can
    // pass a null level for a plain talk.
    CMissionTrackLayer* tracker = layer ? layer->getMissionTrackLayer() : nullptr;
    if (!talk || !level || !tracker) return talk;
    // The dungeon page is the default; the two tests below replace it, which leaves any unlisted
    // kind on that page.
    cocos2d::SEL_CallFuncND show = callfuncND_selector(CMissionTrackLayer::ShowDungeon);
    if (kind == NavigateRefPopulace::Kind_Material) show = callfuncND_selector(CMissionTrackLayer::ShowMaterial);
    if (kind == NavigateRefPopulace::Kind_Potential) show = callfuncND_selector(CMissionTrackLayer::ShowQianneng);
    // The record lives in the loaded table for the whole run.
    void* record = const_cast<BattleStageDLevelAttribute*>(level);
    // The sequence starts the page call once the talk action has finished. CCCallFuncND carries
    // the record as a bare pointer, so it must still be valid then. The closing nullptr ends the
    // variadic list.
    return cocos2d::CCSequence::create(talk, cocos2d::CCCallFuncND::create(tracker, show, record), nullptr);
}

// One coordinate of a command. Only what the navigation can write is read:
// a finite number within the int range (it is written back with %d).
bool ReadCoordinate(const char*& p, float& out) {
    // Both p and out change only on success, so the caller keeps its default value for a field
    // that fails.
    char* end = nullptr;
    // strtod sets errno on a range error but does not reset it, so an old ERANGE would otherwise
    // refuse a good number.
    errno = 0;
    const double value = std::strtod(p, &end);
    // strtod also accepts "inf" and "nan"; the finite test refuses them before the range
    // comparison, which a NaN would pass.
    if (end == p || errno == ERANGE || !std::isfinite(value)) return false;
    if (value < static_cast<double>(INT_MIN) || value > static_cast<double>(INT_MAX)) return false;
    out = static_cast<float>(value);
    p = end;
    return true;
}

// One unsigned number of a command: digits after optional blanks and '+';
// no sign flip and no value beyond 32 bits.
bool ReadUnsigned(const char*& p, unsigned int& out) {
    // Works on a copy of the pointer, so a refused field leaves p and out as they were. "-1" is
    // refused at its first character, where strtoul would have wrapped it to a huge number.
    const char* q = p;
    while (*q == ' ' || *q == '\t' || *q == '\n' || *q == '\r' || *q == '\v' || *q == '\f') ++q;
    if (*q == '+') ++q;
    if (*q < '0' || *q > '9') return false;
    unsigned long long value = 0;
    for (; *q >= '0' && *q <= '9'; ++q) {
        value = value * 10 + static_cast<unsigned long long>(*q - '0');
        // Testing after each digit keeps value far below the 64-bit limit however long the digit
        // run is. 4294967295 is read; 4294967296 fails on its last digit.
        if (value > UINT_MAX) return false;
    }
    out = static_cast<unsigned int>(value);
    p = q;
    return true;
}

// "x,y[,level,kind]" read field by field; stops at the first field that
// does not read, like a scan with "%f,%f,%u,%u". Returns how many read.
int ReadNumbers(const char* text, int most, WorldCommand& out) {
    // "120,80,7" returns 3 with level 7 and the kind left at 0; "120,80,-1,8" returns 2, because
    // the level fails and the kind is then not tried. Text after the last wanted field is ignored.
    const char* p = text;
    int count = 0;
    for (; count < most; ++count) {
        if (count > 0) {
            // Each field but the first needs its comma directly after the previous number; a blank
            // or another sign there ends the reading.
            if (*p != ',') break;
            ++p;
        }
        bool read = false;
        switch (count) {
            case 0: read = ReadCoordinate(p, out.x); break;
            case 1: read = ReadCoordinate(p, out.y); break;
            case 2: read = ReadUnsigned(p, out.levelId); break;
            default: read = ReadUnsigned(p, out.navKind); break;
        }
        // Stands outside the switch, so it leaves the loop before count grows: the failed field is
        // not counted.
        if (!read) break;
    }
    return count;
}

// Data coordinates as the int the commands and the walk take.
int ToInt(float value) {
    // NaN is the one value that differs from itself; it becomes 0, since converting it to int is
    // undefined.
    if (!(value == value)) return 0;
    if (value <= static_cast<float>(INT_MIN)) return INT_MIN;
    // INT_MAX as a float rounds up to 2147483648, so the test must include equality: that value no
    // longer fits an int. Values inside the range are cut toward zero, 12.9 to 12 and -12.9 to
    // -12.
    if (value >= static_cast<float>(INT_MAX)) return INT_MAX;
    return static_cast<int>(value);
}

// For fixed texts. A text with a placeholder is formatted by its caller through
// __language_translate_format_utf8 and shown directly.
void Toast(const char* text) {
    TipInfoLayer::create(__language_translate_utf8(text), kToastSeconds, false);
}

// Empty when there is no app or no lead hero, so callers must test the result before using it.
stl::shared_ptr<QMHeroUnit> NavigatingHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// The map's unit list mixes unit kinds. The loops here take an empty result as "not an NPC" and go
// on to the next unit.
stl::shared_ptr<QMPopulaceUnit> AsPopulace(const stl::shared_ptr<QMUnit>& unit) {
    return QMUnit::_CastSelector<true>::_SAFE_UNITCASTP_<QMPopulaceUnit>(unit, QMUC_Populace);
}

// NavigateToNpc runs the world command after an NPC has passed this test, and ExecuteCommand finds
// its NPC again by the same test; the two must stay in step.
bool HasGlobalMap(const QMPopulaceUnit& npc) {
    return npc.LookupFirstEffector(typeid(PopulaceFunction_GlobalMap_Effector)) != nullptr;
}

// Whether one of the NPC's portals leads to the map; an empty map never matches.
bool LeadsTo(const QMPopulaceUnit& npc, const kdx_singlebyte::XString& map) {
    // The hub name is empty when the config cannot be reached; without this test a portal with an
    // empty scene would match it.
    if (map.IsEmpty()) return false;
    // The lookup cursor starts at 0 and is handed back on each call, so an NPC with several
    // portals has them tried one after the other.
    unsigned long position = 0;
    while (PopulaceFunctionEffector* function =
               npc.LookupNextEffector(position, typeid(PopulaceFunction_SwitchScene_Effector))) {
        const PopulaceFunction_SwitchScene_Effector* portal =
            static_cast<const PopulaceFunction_SwitchScene_Effector*>(function);
        // The stored scene may begin with "scene/", so it is reduced first: "scene/town" matches
        // the map "town". The caller must pass a name already reduced the same way.
        if (MainGameScene::MapNameOf(portal->Scene) == map) return true;
    }
    return false;
}

// Squared distance between two units' figures; false when either has none.
bool FigureDistance2(const QMUnit& a, const QMUnit& b, float& out) {
    // Left squared to match kTalkRange2, which saves the square root. out is not written when a
    // figure is missing.
    const ActionShape* sa = a.GetActionShape();
    const ActionShape* sb = b.GetActionShape();
    if (!sa || !sb) return false;
    const float dx = sa->get_Location().x - sb->get_Location().x;
    const float dy = sa->get_Location().y - sb->get_Location().y;
    out = dx * dx + dy * dy;
    return true;
}

// The result must read back through WorldCommand::Parse, so the numbers are joined by commas
// without blanks. Level 120,80,7,8 means x 120, y 80, level 7, kind 8.
kdx_singlebyte::XString TalkText(const _GUID& npc, int x, int y, unsigned int level, unsigned int kind) {
    kdx_singlebyte::XString text;
    // Unsigned numbers: the command reads them back with %u.
    text.Format("talk %s %d,%d,%u,%u", _Guid2StringA(npc).c_str(), x, y, level, kind);
    return text;
}

// The map name must be one word, as Parse splits at blanks. Kinds without a level write 0 there,
// so the text still has four numbers.
kdx_singlebyte::XString WorldText(const kdx_singlebyte::XString& map, const _GUID& npc, int x, int y,
                                  unsigned int level, unsigned int kind) {
    kdx_singlebyte::XString text;
    text.Format("world %s %s %d,%d,%u,%u", map.c_str(), _Guid2StringA(npc).c_str(), x, y, level, kind);
    return text;
}

}  // namespace mainscenenavigate_detail

// out is cleared before anything else, so on failure it holds kind None and no values from an
// earlier command. Words beyond those a command needs are ignored.
bool WorldCommand::Parse(const char* text, WorldCommand& out) {
    using namespace mainscenenavigate_detail;
    out = WorldCommand();
    if (!text || !*text) return false;
    std::vector<kdx_singlebyte::XString> words;
    _kdxSplitStringA(text, kWordSeparators, words, 1);
    if (words.empty()) return false;
    const kdx_singlebyte::XString& verb = words[0];
    if (verb == "talk" && words.size() >= 3) {
        out.npcGuid = words[1];
        out.numberWord = words[2];
        out.numbers = ReadNumbers(out.numberWord.c_str(), 4, out);
        if (out.numbers < 2) {
            // Clears the words and a lone x already stored, so a refused command leaves nothing
            // half read.
            out = WorldCommand();
            return false;
        }
        out.kind = Kind_Talk;
        return true;
    }
    if (verb == "world" && words.size() >= 4) {
        out.mapName = words[1];
        out.npcGuid = words[2];
        out.numberWord = words[3];
        // The count is recorded but not tested. A bad number word shows up later, when the pending
        // talk built from it is parsed on the next map and refused.
        out.numbers = ReadNumbers(out.numberWord.c_str(), 4, out);
        out.kind = Kind_World;
        return true;
    }
    if (verb == "goto" && words.size() >= 2) {
        out.numberWord = words[1];
        // At most two fields are asked for, so "goto 5,6,7" walks to 5,6.
        out.numbers = ReadNumbers(out.numberWord.c_str(), 2, out);
        if (out.numbers < 2) {
            out = WorldCommand();
            return false;
        }
        out.kind = Kind_Goto;
        return true;
    }
    return false;
}

// Talk and goto act on this map. World stores a talk for the target map and sends the hero to an
// NPC that opens the world map; the stored talk is run after the next map entry. The hero is
// tested up front because walkHero would do nothing without one, after the pending command had
// already been replaced.
void MainGameScene::ExecuteCommand(const kdx_singlebyte::XString& command) {
    using namespace mainscenenavigate_detail;
    SceneWithRole* world = getWorldScene();
    if (!world || command.IsEmpty() || !NavigatingHero()) return;
    WorldCommand parsed;
    if (!WorldCommand::Parse(command.c_str(), parsed)) return;

    switch (parsed.kind) {
        case WorldCommand::Kind_Talk: {
            const stl::shared_ptr<QMPopulaceUnit> npc =
                world->FindPopulaceUnit(_String2Guid(parsed.npcGuid.c_str()), parsed.x, parsed.y);
            // Stays null when the NPC is not on this map; the hero then still walks to the given
            // place, without a talk.
            cocos2d::CCAction* action = nullptr;
            if (npc) {
                cocos2d::CCFiniteTimeAction* talk =
                    PopulaceInteractionAction::create(stl::weak_ptr<QMPopulaceUnit>(npc));
                action = talk;
                // A third number means a level was given. A level id without a record gives null,
                // and TalkThenStage then returns the talk alone.
                if (parsed.numbers >= 3) {
                    const BattleStageDLevelAttribute* level =
                        AttributeContent::__LoadAttributeList__<BattleStageDLevelAttribute>(
                            "db/BattleStageDLevelAttribute.xml")
                            .FindAttribute(parsed.levelId);
                    action = TalkThenStage(talk, m_pMainLayer, parsed.navKind, level);
                }
            }
            walkHero(parsed.x, parsed.y, action);
            break;
        }
        case WorldCommand::Kind_World: {
            // Uses the number word as it was given, so nothing changes through parsing: "world
            // cave G 10,20,7,8" leaves "talk G 10,20,7,8".
            m_strPendingCommand = "talk " + parsed.npcGuid + " " + parsed.numberWord;
            stl::shared_ptr<QMPopulaceUnit> portal;
            for (const SceneWithRole::UnitMap::value_type& entry : world->m_Units) {
                const stl::shared_ptr<QMPopulaceUnit> npc = AsPopulace(entry.second);
                if (npc && HasGlobalMap(*npc)) {
                    portal = npc;
                    break;
                }
            }
            if (!portal) {
                Toast("未找到光阴之城传送门");
                return;
            }
            // The world map picks this map by itself when the talk opens it.
            if (GlobalMapLayer* worldMap = m_pMainLayer ? m_pMainLayer->getGlobalMapLayer() : nullptr)
                worldMap->setTargetSceneFile(parsed.mapName);
            const ActionShape* shape = portal->GetActionShape();
            const cocos2d::CCPoint at = shape ? shape->get_Location() : cocos2d::CCPoint();
            walkHero(at.x, at.y, PopulaceInteractionAction::create(stl::weak_ptr<QMPopulaceUnit>(portal)));
            break;
        }
        case WorldCommand::Kind_Goto:
            walkHero(parsed.x, parsed.y, nullptr);
            break;
        default:
            break;
    }
}

// Tries the ways in a fixed order: open a function, talk to the NPC on this map, use a portal to
// one of its maps, use a world map NPC, and last a portal to the hub. The first way that applies
// decides the result. ref may come back changed: stage kinds replace its target, and a counterpart
// replaces its kind and value.
bool MainGameScene::NavigateToNpc(NavigateRefPopulace& ref) {
    using namespace mainscenenavigate_detail;
    AppDelegate* app = sharedAppDelegate();
    // The number is a level id for the stage, material and potential kinds and a function id for
    // Kind_OpenFunction.
    const uint32_t id = ref.GetValueNumber();

    if (ref.kind == NavigateRefPopulace::Kind_KillInStage || ref.kind == NavigateRefPopulace::Kind_ClearStage ||
        ref.kind == NavigateRefPopulace::Kind_CollectInStage) {
        if (const BattleStageDLevelAttribute* level =
                AttributeContent::__LoadAttributeList__<BattleStageDLevelAttribute>("db/BattleStageDLevelAttribute.xml")
                    .FindAttribute(id))
            ref.target = level->RefPopulace;
    } else if (ref.kind == NavigateRefPopulace::Kind_OpenFunction) {
        cocos2d::CCNode* forge = m_pMainLayer ? m_pMainLayer->getBuiltEquipForgeLayer() : nullptr;
        // With the forge screen already built, function 8 also selects its entry before the
        // callback is requested; otherwise the callback alone runs.
        if (id == 8 && forge) static_cast<CEquipmentForgeLayer*>(forge)->OnBuddyClicked(8, 1);
        if (m_pMainLayer) m_pMainLayer->DelayFunctionCallback(static_cast<int>(id));
        return true;
    }

    // Must follow the stage kinds above, which may have just replaced ref.target with the level's
    // NPC.
    const PopulaceAttribute* record =
        AttributeContent::__LoadAttributeList__<PopulaceAttribute>("db/PopulaceAttribute.xml")
            .FindAttributeByGuid(ref.target);
    if (!record) {
        if (AttributeContent::__LoadAttributeList__<CounterpartData>("db/CounterpartData.xml")
                .FindAttributeByGuid(ref.target)) {
            ref.kind = NavigateRefPopulace::Kind_Counterpart;
            ref.SetValueNumber(kCounterpartFunction);
            if (m_pMainLayer) m_pMainLayer->DelayFunctionCallback(static_cast<int>(kCounterpartFunction));
            return true;
        }
        Toast("未找到关联NPC的信息");
        return false;
    }
    // Past this test Navigates has an entry, which the front() call below relies on.
    if (record->Navigates.empty()) {
        kdx_singlebyte::XString text;
        text.Format(__language_translate_format_utf8("未找到目标NPC[%u]的寻路信息"), record->ID);
        TipInfoLayer::create(text.c_str(), kToastSeconds, false);
        return false;
    }

    const kdx_singlebyte::XString currentMap = getCurrentMapName();
    const bool stageKind = ref.kind == NavigateRefPopulace::Kind_KillInStage ||
                           ref.kind == NavigateRefPopulace::Kind_ClearStage ||
                           ref.kind == NavigateRefPopulace::Kind_CollectInStage;
    const bool levelKind = stageKind || ref.kind == NavigateRefPopulace::Kind_Material || ref.kind == NavigateRefPopulace::Kind_Potential;
    // For other kinds the number is not a level, so 0 goes into the command texts instead.
    const unsigned int levelId = levelKind ? id : 0;
    // After the talk the stage choice opens on that level (kinds 3, 8, 9 the dungeon page).
    const BattleStageDLevelAttribute* followLevel =
        levelKind ? AttributeContent::__LoadAttributeList__<BattleStageDLevelAttribute>(
                        "db/BattleStageDLevelAttribute.xml")
                        .FindAttribute(id)
                  : nullptr;

    // The first entry is the fallback; an entry on the current map replaces it, the last such one
    // if there are several. With entries for town and cave, a hero in cave gets cave and a hero in
    // forest gets town.
    const PopulaceNavigate* target = &record->Navigates.front();
    for (const PopulaceNavigate& entry : record->Navigates)
        if (MainGameScene::MapNameOf(entry.Scene) == currentMap) target = &entry;

    const stl::shared_ptr<QMHeroUnit> hero = NavigatingHero();
    SceneWithRole* world = getWorldScene();
    // Talks at once when close enough, else walks there; false when no path leads there.
    // The target NPC's talk carries the follow-up; a portal's does not.
    auto approach = [&](const stl::shared_ptr<QMPopulaceUnit>& npc, int x, int y, bool followUp) -> bool {
        cocos2d::CCFiniteTimeAction* talk = PopulaceInteractionAction::create(stl::weak_ptr<QMPopulaceUnit>(npc));
        cocos2d::CCAction* action = followUp ? TalkThenStage(talk, m_pMainLayer, ref.kind, followLevel) : talk;
        float distance2 = 0.0f;
        const ActionShape* shape = npc->GetActionShape();
        cocos2d::CCNode* node = shape ? shape->GetNode() : nullptr;
        // The limit is 60 units: a gap of 36 by 48 gives 1296 + 2304 = 3600 and still talks at
        // once. The action runs on the NPC's node, so a node is required.
        if (hero && node && FigureDistance2(*hero, *npc, distance2) && distance2 <= kTalkRange2) {
            node->runAction(action);
            return true;
        }
        return app && app->NavigateTo(currentMap.c_str(), x, y, action);
    };

    const stl::shared_ptr<QMPopulaceUnit> here =
        world ? world->FindPopulaceUnit(ref.target, target->Location.x, target->Location.y)
              : stl::shared_ptr<QMPopulaceUnit>();
    if (here) {
        // An NPC on this map settles the matter: when no path leads to it, no portal is tried.
        if (approach(here, ToInt(target->Location.x), ToInt(target->Location.y), true)) return true;
        Toast("无法寻路至目的地，请检查道路是否畅通");
        return false;
    }

    stl::shared_ptr<QMPopulaceUnit> portal;
    const PopulaceNavigate* portalEntry = nullptr;
    stl::shared_ptr<QMPopulaceUnit> worldMapNpc;
    if (world) {
        // The first unit that serves ends the scan, so the order of m_Units decides between a
        // direct portal and a world map NPC. A unit that is both counts as a portal, since that is
        // tested first.
        for (const SceneWithRole::UnitMap::value_type& unit : world->m_Units) {
            const stl::shared_ptr<QMPopulaceUnit> npc = AsPopulace(unit.second);
            if (!npc) continue;
            for (const PopulaceNavigate& entry : record->Navigates) {
                if (LeadsTo(*npc, MainGameScene::MapNameOf(entry.Scene))) {
                    // Any map of the NPC will do, not just target's; the entry is kept because the
                    // talk after the portal needs the place on that very map.
                    portalEntry = &entry;
                    break;
                }
            }
            if (portalEntry) {
                portal = npc;
                break;
            }
            if (HasGlobalMap(*npc)) {
                worldMapNpc = npc;
                break;
            }
        }
    }

    auto portalPoint = [](const QMPopulaceUnit& npc, int& x, int& y) {
        const ActionShape* shape = npc.GetActionShape();
        x = shape ? ToInt(shape->get_Location().x) : 0;
        y = shape ? ToInt(shape->get_Location().y) : 0;
    };

    // The pending talk is stored before the approach, because a portal within talk range starts
    // its interaction at once. Level and kind travel in that text, so the portal's own talk
    // carries no follow-up.
    if (portal) {
        // The talk waits on the portal's map, so its place is the entry of that map.
        m_strPendingCommand = TalkText(ref.target, ToInt(portalEntry->Location.x), ToInt(portalEntry->Location.y),
                                       levelId, ref.kind);
        int x = 0;
        int y = 0;
        portalPoint(*portal, x, y);
        if (approach(portal, x, y, false)) return true;
        kdx_singlebyte::XString text;
        text.Format(__language_translate_format_utf8("无法寻路至去往[%s]的传送门，请检查道路是否畅通"),
                    MainGameScene::MapNameOf(portalEntry->Scene).c_str());
        TipInfoLayer::create(text.c_str(), kToastSeconds, false);
        return false;
    }

    const kdx_singlebyte::XString worldText = WorldText(MainGameScene::MapNameOf(target->Scene), ref.target,
                                                        ToInt(target->Location.x), ToInt(target->Location.y),
                                                        levelId, ref.kind);
    if (worldMapNpc) {
        // Finds the world map NPC again, leaves the talk pending and starts the walk.
        ExecuteCommand(worldText);
        return true;
    }

    // Without an app the name is empty, LeadsTo matches no portal, and the search ends in the
    // toast below.
    const kdx_singlebyte::XString hub =
        app ? MainGameScene::MapNameOf(app->getConfig().FindAttribValueEx(kHubConfigKey)) : kdx_singlebyte::XString();
    stl::shared_ptr<QMPopulaceUnit> hubPortal;
    if (world) {
        for (const SceneWithRole::UnitMap::value_type& unit : world->m_Units) {
            const stl::shared_ptr<QMPopulaceUnit> npc = AsPopulace(unit.second);
            if (npc && LeadsTo(*npc, hub)) {
                hubPortal = npc;
                break;
            }
        }
    }
    if (!hubPortal) {
        Toast("未找到传送至指定场景的临近传送门以及光阴之城传送门");
        return false;
    }
    // The whole world command waits this time. Run on the hub map, "world cave G 10,20,7,8" looks
    // for a world map NPC there and leaves "talk G 10,20,7,8" for cave, so the trip takes two map
    // changes.
    m_strPendingCommand = worldText;
    int x = 0;
    int y = 0;
    portalPoint(*hubPortal, x, y);
    if (approach(hubPortal, x, y, false)) return true;
    Toast("无法寻路至去往光阴之城的传送门，请检查道路是否畅通");
    return false;
}

void MainGameScene::walkHero(float x, float y, cocos2d::CCAction* action) {
    // Does nothing without a hero. action may be null, as for goto, which is a walk with nothing
    // to run at its end.
    const stl::shared_ptr<QMHeroUnit> hero = mainscenenavigate_detail::NavigatingHero();
    if (!hero) return;
    // Callers sent to one place spread over 100 units, 50 below it.
    const cocos2d::CCPoint target = QMPopulaceUnit::ApproachPoint(cocos2d::CCPoint(x, y), KDX::RandomSource::Next());
    hero->MoveAndSend(&target, action);
}

}  // namespace Tessarine
