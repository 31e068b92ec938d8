#pragma once
// Shared by the helper screen tests: a bare main game layer with a level-1
// lead hero that has a game-activity subject, topic and option tables of the
// test's own (put back afterwards), opening rules that close every function
// the rows ask about at a level of its own (function n opens at 100 + n) and
// activities that open at levels of their own (types 2, 3, 4 at 202..204, the
// named ones at 301..305), so a reason names the rule it came from. The
// go-to openers are recorded instead of run.
//
// Topics: 1 "变强" (options 2, a GUID no option has, 9), 2 "赚钱" (an option
// without an icon), 3 "升级" (21, 17), 4 "玩法" (10).

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "subject/QMGameActivity.h"
#include "tables/AttributeContent.h"
#include "tables/FamousAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/activity/HelperLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"

namespace helper_test_support {

inline std::string OptionGuid(int id) {
    char text[40];
    std::snprintf(text, sizeof(text), "450000%02d-0000-0000-0000-0000000000%02d", id, id);
    return text;
}

inline std::string TopicTable() {
    return "<Table IID=\"10981600772998518790\" NextID=\"5\" ReuseID=\"1\" Version=\"1\">"
           "<item ID=\"1\" Guid=\"44000001-0000-0000-0000-000000000001\" Name=\"变强\">"
           "<Options OptionGrid=\"" +
           OptionGuid(2) +
           "\"/>"
           "<Options OptionGrid=\"" +
           OptionGuid(77) +
           "\"/>"
           "<Options OptionGrid=\"" +
           OptionGuid(9) +
           "\"/>"
           "</item>"
           "<item ID=\"2\" Guid=\"44000002-0000-0000-0000-000000000002\" Name=\"赚钱\">"
           "<Options OptionGrid=\"" +
           OptionGuid(50) +
           "\"/>"
           "</item>"
           "<item ID=\"3\" Guid=\"44000003-0000-0000-0000-000000000003\" Name=\"升级\">"
           "<Options OptionGrid=\"" +
           OptionGuid(21) +
           "\"/>"
           "<Options OptionGrid=\"" +
           OptionGuid(17) +
           "\"/>"
           "</item>"
           "<item ID=\"4\" Guid=\"44000004-0000-0000-0000-000000000004\" Name=\"玩法\">"
           "<Options OptionGrid=\"" +
           OptionGuid(10) +
           "\"/>"
           "</item>"
           "</Table>";
}

// Option n (1..23) has classify n and its own name "选项n"; option 50 has no icon.
inline std::string OptionTable() {
    std::string text = "<Table IID=\"14222430691940590693\" NextID=\"51\" ReuseID=\"1\" Version=\"1\">";
    for (int id = 1; id <= 23; ++id)
        text += "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + OptionGuid(id) + "\" Name=\"选项" +
                std::to_string(id) + "\" Classify=\"" + std::to_string(id) +
                "\" Icon=\"ui/image/icon/value_gold.png\" Des=\"说明" + std::to_string(id) + "\"/>";
    text += "<item ID=\"50\" Guid=\"" + OptionGuid(50) +
            "\" Name=\"无图\" Classify=\"9\" Icon=\"\" Des=\"无图说明\"/>";
    return text + "</Table>";
}

// The openers the go-to reached: (layer, target) in order.
inline std::vector<std::pair<Tessarine::CMainGameLayer*, Tessarine::HelperGoto>>& Opened() {
    static std::vector<std::pair<Tessarine::CMainGameLayer*, Tessarine::HelperGoto>> s_opened;
    return s_opened;
}
inline void RecordOpen(Tessarine::CMainGameLayer* layer, Tessarine::HelperGoto target) {
    Opened().push_back(std::make_pair(layer, target));
}

// The functions the rows ask about.
constexpr int kFunctions[] = {2, 8, 9, 10, 11, 12, 25, 27, 29, 30};

class HelperFixture : public main_layer_test_support::OwnMainLayerFixture<> {
protected:
    typedef Tessarine::HelperLayer S;
    typedef Tessarine::HelperUnit Row;

    // False: the sample bundle's topics and options.
    virtual bool ownTables() const { return true; }

    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        if (ownTables()) {
            topics.reset(new table_test_support::StoreTableSwap<Tessarine::HelperAttribute>(
                Tessarine::AttributeContent::TableOf<Tessarine::HelperAttribute>(), TopicTable()));
            options.reset(new table_test_support::StoreTableSwap<Tessarine::HelperOptionAttribute>(
                Tessarine::AttributeContent::TableOf<Tessarine::HelperOptionAttribute>(), OptionTable()));
        }
        for (int function : kFunctions) setRule(function, 0, 0, 100 + function);
        activity = stl::shared_ptr<Tessarine::QMGameActivity>::make();
        ASSERT_TRUE(hero->AddSubject(activity));
        hero->gameActivity = activity;
        activity->activities.clear();
        addActivity(2, "日常二", 202);
        addActivity(3, "日常三", 203);
        addActivity(4, "日常四", 204);
        addActivity(90, "练功房", 301);
        addActivity(91, "血战光阴狱", 302);
        addActivity(92, "灵兽岛", 303);
        addActivity(93, "截教来袭", 304);
        addActivity(94, "宝石猎人", 305);
        // The newbie shop is still running.
        hero->newbieEndTime = 3600;
        Opened().clear();
        previousOpener = Row::SetGotoOpener(&RecordOpen);
    }
    void TearDown() override {
        Row::SetGotoOpener(previousOpener);
        Opened().clear();
        screen = nullptr;
        for (cocos2d::CCNode* node : built) node->removeFromParentAndCleanup(true);
        built.clear();
        if (hero) hero->gameActivity.reset();
        OwnMainLayerFixture::TearDown();
        options.reset();
        topics.reset();
    }

    void addActivity(uint32_t type, const char* name, uint32_t level) {
        Tessarine::GameActivity entry;
        entry.record.type = type;
        entry.record.Name = name;
        entry.record.nLevel = level;
        activity->activities.push_back(entry);
    }

    // The screen the main game layer caches, opened on that tab.
    S* open(unsigned int tab) {
        mainLayer->openHelperDialog(tab);
        screen = mainLayer->getHelperLayer();
        frame(0.0f);
        return screen;
    }

    // A row built from its template, not on any screen.
    Row* makeRow() {
        Row::registerLoader();
        Row* row = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<Row>(Row::kTemplate,
                                                                                           mainLayer);
        if (row) built.push_back(row);
        return row;
    }
    static const Tessarine::HelperOptionAttribute* option(uint32_t id) {
        return Tessarine::AttributeContent::TableOf<Tessarine::HelperOptionAttribute>().FindAttribute(id);
    }

    // The rows on the screen: (tag, name) in grid order.
    std::vector<std::pair<int, std::string>> rows() {
        std::vector<std::pair<int, std::string>> list;
        Tessarine::CommonGrid* grid = screen ? screen->getGrid() : nullptr;
        for (unsigned int i = 0; grid && i < grid->getUnitCount(); ++i) {
            cocos2d::CCNode* row = grid->getUnit(i);
            list.push_back(
                std::make_pair(row ? row->getTag() : -1, row ? text(row, Row::kNameTag) : "<none>"));
        }
        return list;
    }
    Row* rowAt(unsigned int index) {
        Tessarine::CommonGrid* grid = screen ? screen->getGrid() : nullptr;
        return grid ? dynamic_cast<Row*>(grid->getUnit(index)) : nullptr;
    }
    static bool gotoEnabled(Row* row) {
        Tessarine::CMenuTTFLabel* button =
            Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::CMenuTTFLabel>(row, Row::kGotoTag);
        return button && button->isEnabled();
    }
    // The index of the active tab, or -1.
    int activeTab() {
        Tessarine::CTabControlButton* tabs = screen ? screen->getTabs() : nullptr;
        if (!tabs) return -1;
        for (unsigned int i = 0; i < tabs->getUnitCount(); ++i) {
            Tessarine::CTabBtnUnit* unit = dynamic_cast<Tessarine::CTabBtnUnit*>(tabs->getUnit(i));
            if (unit && unit->getChosenFace() && unit->getChosenFace()->isVisible())
                return static_cast<int>(i);
        }
        return -1;
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::HelperAttribute>> topics;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::HelperOptionAttribute>> options;
    stl::shared_ptr<Tessarine::QMGameActivity> activity;
    Row::GotoOpener previousOpener = nullptr;
    std::vector<cocos2d::CCNode*> built;
    S* screen = nullptr;
};

}  // namespace helper_test_support
