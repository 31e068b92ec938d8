#pragma once
// Shared by the mission, stage and arena widget tests: the item widgets'
// capturing application, hero and sample bundle (the sample templates and
// path lists), plus the figures of the sample bundle, a mission subject on
// the hero, and the mission, NPC, stage, difficulty, fashion and battle-NPC
// tables replaced for the length of a test.
//
// Several test files are compiled as one unity unit: each takes the names it
// uses with using-declarations inside its own test namespace.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/XString.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "battle/BattleNpcAttribute.h"
#include "battle/BattleStageAttribute.h"
#include "subject/QMMissionSubject.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/MissionAttribute.h"
#include "tables/MissionPurpose.h"
#include "tables/PopulaceAttribute.h"
#include "tables/TableTestSupport.h"
#include "unit/QMPopulaceUnit.h"
#include "ui/controls/ItemWidgetsTestSupport.h"

namespace mission_stage_test_support {

// A goal that is met once the server reported progress 1, with a fixed text.
class FixedPurpose : public Tessarine::MissionPurpose {
public:
    signed char SerializeXml(kdx_singlebyte::XmlNode&, signed char) override { return 1; }
    bool IsPayable(Tessarine::QMMission* mission, const Tessarine::QMMissionSubject*) const override {
        return mission && mission->recordValue >= 1;
    }
    kdx_singlebyte::XString GetDescription(Tessarine::QMMission*, Tessarine::QMMissionSubject*, bool) override {
        return text;
    }
    // Notes how many NPCs it was given; with leadToMapNpc, the goal leads to
    // the NPC of the map's first unit (talk kind 4).
    void GetNavigateRefs(const Tessarine::NavigateNpcMap& npcs, Tessarine::NavigateRefPopulace& out) const override {
        npcsGiven = static_cast<int>(npcs.size());
        if (!leadToMapNpc || npcs.empty() || !npcs.begin()->second) return;
        if (const Tessarine::PopulaceAttribute* record = npcs.begin()->second->GetPopulaceAttribute()) {
            out.target = record->Guid;
            out.kind = Tessarine::NavigateRefPopulace::Kind_TalkToNpc;
        }
    }

    kdx_singlebyte::XString text;
    bool leadToMapNpc = false;
    mutable int npcsGiven = -1;
};

// The listener of the clickable widgets: what reported a click, in order.
class ClickRecorder : public cocos2d::CCObject {
public:
    void onNode(cocos2d::CCNode* sender) { clicked.push_back(sender); }
    void onObject(cocos2d::CCObject* sender) { clicked.push_back(sender); }
    std::vector<cocos2d::CCObject*> clicked;
};

// "<Table>" of records with only ID, Guid (kind k, id) and Name.
inline std::string PlainTable(unsigned kind, const std::vector<std::pair<unsigned, std::string>>& rows) {
    std::string out = "<Table>";
    for (const auto& row : rows) {
        char guid[64];
        std::snprintf(guid, sizeof(guid), "7%01X%06X-0000-0000-0000-000000000001", kind, row.first);
        out += "<item ID=\"" + std::to_string(row.first) + "\" Guid=\"" + guid + "\" Name=\"" + row.second + "\"/>";
    }
    return out + "</Table>";
}

template <class T>
using Swap = table_test_support::StoreTableSwap<T>;

class MissionStageFixture : public item_widgets_test_support::ItemWidgetsFixture {
protected:
    void SetUp() override {
        ItemWidgetsFixture::SetUp();
        std::filesystem::create_symlink(std::string(TEST_FIXTURES_DIR) + "/../../assets/act", bundleRoot + "/act");
        if (!hero->missionSubject) {
            stl::shared_ptr<Tessarine::QMMissionSubject> subject =
                stl::shared_ptr<Tessarine::QMMissionSubject>::make();
            ASSERT_TRUE(hero->AddSubject(subject));
            hero->missionSubject = subject;
        }
        hero->missionSubject->accepted.clear();
        hero->missionSubject->completed.clear();
    }
    void TearDown() override {
        missionTable.reset();
        npcTable.reset();
        stageTable.reset();
        levelTable.reset();
        fashionTable.reset();
        battleNpcTable.reset();
        ItemWidgetsFixture::TearDown();
    }

    // ---- tables ----

    // Missions by (id, name): main-line, level 1, each with its own goal.
    void useMissions(const std::vector<std::pair<unsigned, std::string>>& rows) {
        missionTable.reset();
        missionTable.reset(new Swap<Tessarine::MissionAttribute>(Tessarine::theAtt.m_MissionAttribute, PlainTable(1, rows)));
        for (const REF<Tessarine::MissionAttribute>& r : Tessarine::theAtt.m_MissionAttribute.records) {
            REF<FixedPurpose> goal;
            goal.CreateInstance();
            r->purpose = goal;
            r->RequireMinLevel = 1;
        }
    }
    Tessarine::MissionAttribute* mission(unsigned id) { return Tessarine::theAtt.m_MissionAttribute.FindAttribute(id); }
    FixedPurpose* goal(unsigned id) { return dynamic_cast<FixedPurpose*>(mission(id)->purpose.get()); }
    // Accepts the mission with this progress (1 = its goal is met).
    void accept(unsigned id, int progress) {
        stl::shared_ptr<Tessarine::QMMission> taken = Tessarine::QMMission::make(mission(id));
        ASSERT_TRUE(taken);
        taken->recordValue = progress;
        hero->missionSubject->accepted.push_back(taken);
    }

    void useNpcs(const std::vector<std::pair<unsigned, std::string>>& rows) {
        npcTable.reset();
        npcTable.reset(new Swap<Tessarine::PopulaceAttribute>(Tessarine::theAtt.m_PopulaceAttribute, PlainTable(2, rows)));
    }
    Tessarine::PopulaceAttribute* npc(unsigned id) { return Tessarine::theAtt.m_PopulaceAttribute.FindAttribute(id); }

    // Stages by (id, name) and their difficulties by id; the hero may see a
    // difficulty up to its level (10).
    void useStages(const std::vector<std::pair<unsigned, std::string>>& stageRows,
                   const std::vector<std::pair<unsigned, std::string>>& levelRows) {
        stageTable.reset();
        levelTable.reset();
        stageTable.reset(new Swap<Tessarine::BattleStageAttribute>(Tessarine::theAtt.m_BattleStageAttribute,
                                                               PlainTable(3, stageRows)));
        levelTable.reset(new Swap<Tessarine::BattleStageDLevelAttribute>(Tessarine::theAtt.m_BattleStageDLevelAttribute,
                                                                     PlainTable(4, levelRows)));
    }
    Tessarine::BattleStageAttribute* stage(unsigned id) {
        return Tessarine::theAtt.m_BattleStageAttribute.FindAttribute(id);
    }
    Tessarine::BattleStageDLevelAttribute* level(unsigned id) {
        return Tessarine::theAtt.m_BattleStageDLevelAttribute.FindAttribute(id);
    }

    void useFigures(const std::vector<std::pair<unsigned, std::string>>& fashionRows,
                    const std::vector<std::pair<unsigned, std::string>>& npcRows) {
        fashionTable.reset();
        battleNpcTable.reset();
        fashionTable.reset(
            new Swap<Tessarine::FashionAttribute>(Tessarine::theAtt.m_FashionAttribute, PlainTable(5, fashionRows)));
        battleNpcTable.reset(
            new Swap<Tessarine::BattleNpcAttribute>(Tessarine::theAtt.m_BattleNpcAttribute, PlainTable(6, npcRows)));
    }
    Tessarine::FashionAttribute* fashion(unsigned id) { return Tessarine::theAtt.m_FashionAttribute.FindAttribute(id); }
    Tessarine::BattleNpcAttribute* battleNpc(unsigned id) {
        return Tessarine::theAtt.m_BattleNpcAttribute.FindAttribute(id);
    }

    template <class T>
    T* build(const char* name, cocos2d::CCNode* parent) {
        T* node = mgr()->createNodeFromCommonCtlName<T>(name, parent);
        EXPECT_NE(nullptr, node) << name;
        return node;
    }
    // A layout file of one element under a layer; the element's node (tag 50).
    template <class T>
    T* buildElement(const std::string& element, const std::string& name = "test_mission_stage.xml") {
        writeLayout(name, "<layer csize=\"0,0,1,1\">" + element + "</layer>");
        Tessarine::CommonLayer* layer =
            mgr()->createLayerWithXmlByPath<Tessarine::CommonLayer>(("ui/config/" + name).c_str(), scene);
        EXPECT_NE(nullptr, layer) << element;
        return layer ? dynamic_cast<T*>(layer->getChildByTag(50)) : nullptr;
    }

    std::unique_ptr<Swap<Tessarine::MissionAttribute>> missionTable;
    std::unique_ptr<Swap<Tessarine::PopulaceAttribute>> npcTable;
    std::unique_ptr<Swap<Tessarine::BattleStageAttribute>> stageTable;
    std::unique_ptr<Swap<Tessarine::BattleStageDLevelAttribute>> levelTable;
    std::unique_ptr<Swap<Tessarine::FashionAttribute>> fashionTable;
    std::unique_ptr<Swap<Tessarine::BattleNpcAttribute>> battleNpcTable;
};

}  // namespace mission_stage_test_support
