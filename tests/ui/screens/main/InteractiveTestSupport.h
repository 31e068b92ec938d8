#pragma once
// Shared by the NPC dialog and mission command tests: the application in a
// main scene whose main game layer is a bare CMainGameLayer (its UI stack and
// its NPC dialog from the bundle's layout), the game connection capturing
// frames, a mission table made by the test (restored afterwards) whose goals
// are met once progress 1 is reported, and NPCs made from a record.
//
// Several test files are compiled as one unity unit: each takes the names it
// uses with using-declarations inside its own test namespace.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MainLayerTestSupport.h"
#include "app/AppDelegate.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCProtocols.h"
#include "cocos2d/CCScene.h"
#include "net/NetPacket.h"
#include "net/TcpClient.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/MissionAttribute.h"
#include "tables/MissionPurpose.h"
#include "tables/PopulaceAttribute.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/InteractiveLayer.h"
#include "ui/screens/main/MainSceneHooks.h"
#include "unit/QMPopulaceUnit.h"

namespace interactive_test_support {

typedef std::vector<unsigned char> Bytes;

// A goal met once the server reported progress 1.
class ProgressGoal : public Tessarine::MissionPurpose {
public:
    signed char SerializeXml(kdx_singlebyte::XmlNode&, signed char) override { return 1; }
    bool IsPayable(Tessarine::QMMission* mission, const Tessarine::QMMissionSubject*) const override {
        return mission && mission->recordValue >= 1;
    }
    kdx_singlebyte::XString GetDescription(Tessarine::QMMission*, Tessarine::QMMissionSubject*, bool) override {
        return kdx_singlebyte::XString();
    }
    void GetNavigateRefs(const Tessarine::NavigateNpcMap&, Tessarine::NavigateRefPopulace&) const override {}
};

class InteractiveFixture : public main_layer_test_support::MainLayerFixture {
protected:
    static constexpr unsigned kNpcId = 7;

    void SetUp() override {
        MainLayerFixture::SetUp();
        setLevel(30);
        Tessarine::_AttributeList<Tessarine::MissionAttribute>& table = Tessarine::theAtt.m_MissionAttribute;
        savedMissions.swap(table.records);
        savedMissionsLoaded = table.loaded.load();
        table.loaded.store(1);

        ASSERT_NO_FATAL_FAILURE(captureGameFrames());

        mainScene = cocos2d::CCScene::create();
        mainLayer = Tessarine::CMainGameLayer::create();
        ASSERT_NE(nullptr, mainLayer);
        mainScene->addChild(mainLayer);
        hooks.mainScene = mainScene;
        ASSERT_NO_FATAL_FAILURE(enterMainScene(hooks, mainLayer));
        takeFrames();
    }

    void TearDown() override {
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        test_support::TakeToast();
        Tessarine::InteractiveLayer::purgeData();
        npcs.clear();
        Tessarine::_AttributeList<Tessarine::MissionAttribute>& table = Tessarine::theAtt.m_MissionAttribute;
        table.records.swap(savedMissions);
        table.loaded.store(savedMissionsLoaded);
        savedMissions.clear();
        MainLayerFixture::TearDown();
    }

    static Bytes IntInt(unsigned short id, int a, int b) { return test_support::IntIntPacketFrame(id, a, b); }
    static Bytes OperateLog() {
        Tessarine::NetPacket_IntIntInt packet(240);
        packet.n1 = 3;
        packet.n2 = 2;
        packet.n3 = 0;
        return test_support::PacketFrame(packet);
    }

    // A mission record in the test's table (kept sorted by id).
    Tessarine::MissionAttribute* addMission(unsigned id, unsigned classify = 0, unsigned minLevel = 1,
                                            const char* name = nullptr) {
        REF<Tessarine::MissionAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->ID = id;
        record->Name = name ? name : ("mission " + std::to_string(id)).c_str();
        record->TaskClassify = static_cast<Tessarine::MissionClassify>(classify);
        record->RequireMinLevel = minLevel;
        REF<ProgressGoal> goal;
        goal.CreateInstance();
        record->purpose = goal.get();
        std::vector<REF<Tessarine::MissionAttribute>>& rows = Tessarine::theAtt.m_MissionAttribute.records;
        rows.push_back(record);
        std::sort(rows.begin(), rows.end(), [](const REF<Tessarine::MissionAttribute>& a,
                                               const REF<Tessarine::MissionAttribute>& b) { return a->ID < b->ID; });
        return record.get();
    }
    // The hero holds the mission; progress 1 makes it ready to hand in.
    void hold(unsigned id, bool payable) {
        stl::shared_ptr<Tessarine::QMMission> held =
            Tessarine::QMMission::make(Tessarine::theAtt.m_MissionAttribute.FindAttribute(id));
        ASSERT_TRUE(held) << id;
        held->recordValue = payable ? 1 : 0;
        hero->missionSubject->accepted.push_back(held);
    }

    // A shop function with a caption and an icon name.
    static REF<Tessarine::PopulaceFunctionEffector> shop(const char* caption, int level = 0) {
        REF<Tessarine::PopulaceFunction_Shop_Effector> made;
        made.CreateInstance();
        made->Title = caption;
        made->Icon = "Shop";
        made->R_Level = level;
        return REF<Tessarine::PopulaceFunctionEffector>(made.get());
    }

    stl::shared_ptr<Tessarine::QMPopulaceUnit> makeNpc(const std::vector<unsigned>& accept,
                                                       const std::vector<unsigned>& complete,
                                                       const std::vector<REF<Tessarine::PopulaceFunctionEffector>>&
                                                           functions = {}) {
        REF<Tessarine::PopulaceAttribute> record;
        record.CreateInstance();
        record->Name = "老村长";
        record->Talk = "少侠，村外的山贼越来越猖狂了。";
        record->HeadIcon = "ui/image/interactive/npc_head.png";
        record->AcceptMission = accept;
        record->CompleteMission = complete;
        record->Effectors = functions;
        stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = stl::shared_ptr<Tessarine::QMPopulaceUnit>::make();
        EXPECT_TRUE(npc->Initialize(kNpcId, record.get(), nullptr));
        npcs.push_back(npc);
        return npc;
    }

    Tessarine::InteractiveLayer* dialog() { return mainLayer->getInteractiveLayer(); }
    cocos2d::CCNode* part(int tag) { return Tessarine::NodeUtil::getDeepChildByTag(dialog(), tag); }
    std::string text(int tag) {
        cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(part(tag));
        return label && label->getString() ? label->getString() : "<none>";
    }
    bool onStack(cocos2d::CCNode* node) const {
        for (const Tessarine::CMainGameLayer::ui_stack_info& entry : mainLayer->getUIStack())
            if (entry.node == node) return true;
        return false;
    }
    // "kind caption" of each shown command button, in slot order.
    std::vector<std::string> shownCommands() {
        std::vector<std::string> out;
        for (int tag = 9211; tag <= 9223; tag += 4) {
            cocos2d::CCNode* button = part(tag);
            if (button && button->isVisible()) out.push_back(text(tag + 2) + text(tag + 3));
        }
        return out;
    }
    // Runs the command button's handler as a tap on it.
    void tap(int tag) {
        cocos2d::SEL_MenuHandler handler = dialog()->getMenuSelectorFunc("btnCallback");
        ASSERT_NE(nullptr, handler);
        (dialog()->*handler)(part(tag));
    }

    main_layer_test_support::PresetMainSceneHooks hooks;
    cocos2d::CCScene* mainScene = nullptr;
    Tessarine::CMainGameLayer* mainLayer = nullptr;
    std::vector<stl::shared_ptr<Tessarine::QMPopulaceUnit>> npcs;
    std::vector<REF<Tessarine::MissionAttribute>> savedMissions;
    int32_t savedMissionsLoaded = 0;
};

}  // namespace interactive_test_support
