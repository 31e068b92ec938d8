#pragma once
// The tour of the whole game through the real shell: every screen opened the
// way a player opens it, by presses pushed into the window, looked at
// (build/screenshots/Tour/<screen>.png) and closed again. Each screen's root
// must hang on the running scene and be shown; no log line of the run may
// report a failure to build or to read something.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "battle/BattleUnitsManager.h"
#include "map/ActionShape.h"
#include "map/SceneWithRole.h"
#include "platform/AppController.h"
#include "platform/PlatformStandInSupport.h"
#include "platform/ShellRunSupport.h"
#include "ui/controls/MissionWidgets.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/SkillWidgets.h"
#include "ui/screens/activity/GameActivityPacketHandlers.h"
#include "ui/screens/entry/CLoginLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/InteractiveLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "unit/QMBattleUnit.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace tour_support {

// Lines that say something could not be built, found or read.
inline bool ReportsFailure(const std::string& line) {
    // The shot's own line names the screen, whatever words that name has.
    if (line.compare(0, 19, "SaveViewScreenshot:") == 0) return false;
    std::string lower(line);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"fail", "faild", "cannot", "not found", "no handler", "missing"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

class TourRun : public shell_run_support::ShellRun {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartFolder("tour"));
        // As on a fresh start of the program: earlier runs in this process
        // have seen the login screen, the town and the first activity reply.
        Tessarine::g_bEnterSecond = false;
        Tessarine::MainGameScene::s_bSevenLoginShown = false;
        Tessarine::ResetGameActivityFirstReply();
    }
    void TearDown() override {
        ExpectNoFailureLines();
        ShellRun::TearDown();
    }

    // The screen saved as build/screenshots/<shotSuite>/<name>.png.
    void Shot(const std::string& name) { ShotIn(shotSuite, name); }

    // Whether the node hangs on the running scene.
    bool OnRunningScene(cocos2d::CCNode* node) {
        cocos2d::CCScene* scene = Running();
        for (cocos2d::CCNode* n = node; n; n = n->getParent())
            if (n == scene) return true;
        return false;
    }
    // The screen's root is on the running scene and shown; then its shot.
    void ExpectOnShow(cocos2d::CCNode* root, const std::string& name) {
        ASSERT_NE(nullptr, root) << name;
        EXPECT_TRUE(OnRunningScene(root)) << name << ": not on the running scene";
        EXPECT_TRUE(Shown(root)) << name << ": hidden";
        Shot(name);
    }

    // Presses the button (unfolding the HUD's function area first when the
    // button is folded away) and waits until a T is the top of the town's
    // UI stack; it is looked at under name and returned.
    template <class T>
    T* OpenFrom(cocos2d::CCNode* button, const std::string& name, int frames = 300) {
        EXPECT_NE(nullptr, button) << name << ": no button";
        if (!button) return nullptr;
        if (!Shown(button)) UnfoldFeatureListFor(button);
        if (!Shown(button) && Hud()) {
            cocos2d::CCNode* total =
                Tessarine::NodeUtil::getDeepChildByTag(Hud(), Tessarine::CMainGameLayer::kTagTotalButton);
            if (Click(total)) RunUntil([&] { return Shown(button); }, 120);
            RunFrames(20);
        }
        EXPECT_TRUE(Tap(button)) << name << ": the button is not shown";
        T* dialog = nullptr;
        EXPECT_TRUE(RunUntil([&] { return (dialog = Topmost<T>()) != nullptr && Shown(dialog); }, frames))
            << name << ": did not open\n"
            << Transcript();
        if (!dialog) return nullptr;
        RunFrames(20);
        ExpectOnShow(dialog, name);
        return dialog;
    }
    // The HUD's button bound to that handler, pressed; see OpenFrom.
    template <class T>
    T* OpenFromHud(cocos2d::SEL_MenuHandler handler, const std::string& name, int frames = 300) {
        return OpenFrom<T>(FindItem(Hud(), handler), name, frames);
    }

    // Presses each tab in turn and looks at the screen under name_<tab>.
    void VisitTabs(cocos2d::CCNode* dialog, const std::vector<std::pair<int, std::string>>& tabs,
                   const std::string& name) {
        VisitTabsUnder(dialog, dialog, tabs, name);
    }
    // The same for the tabs of the dialog's tab bar barTag, whose tab tags
    // may repeat elsewhere in the dialog.
    void VisitTabs(cocos2d::CCNode* dialog, int barTag, const std::vector<std::pair<int, std::string>>& tabs,
                   const std::string& name) {
        cocos2d::CCNode* bar = dialog ? Tessarine::NodeUtil::getDeepChildByTag(dialog, barTag) : nullptr;
        ASSERT_NE(nullptr, bar) << name << ": no tab bar";
        VisitTabsUnder(dialog, bar, tabs, name);
    }

    // The NPC's dialog opened by a tap, then its command of that function.
    template <class Effector>
    bool Command(unsigned npc, const std::string& name) {
        Tessarine::InteractiveLayer* dialog = TalkTo(npc);
        EXPECT_NE(nullptr, dialog) << name << ": the NPC's dialog did not open";
        if (!dialog) return false;
        const bool chosen = ChooseCommand<Effector>(dialog);
        EXPECT_TRUE(chosen) << name << ": the NPC offers no such command";
        return chosen;
    }

    // Closes the dialog with the back key, else with the close button; true
    // once it is off the top of the stack (released or hidden).
    template <class T>
    bool CloseTop(cocos2d::CCNode* closeButton = nullptr) {
        T* dialog = Topmost<T>();
        if (!dialog) return true;
        if (closeButton)
            Tap(closeButton);
        else
            PressBack();
        return RunUntil([&] { return Topmost<T>() != dialog || !Shown(dialog); }, 120);
    }

    void VisitTabsUnder(cocos2d::CCNode* dialog, cocos2d::CCNode* tabsRoot,
                        const std::vector<std::pair<int, std::string>>& tabs, const std::string& name) {
        for (const auto& tab : tabs) {
            cocos2d::CCNode* button =
                tabsRoot ? Tessarine::NodeUtil::getDeepChildByTag(tabsRoot, tab.first) : nullptr;
            EXPECT_TRUE(Tap(button)) << name << ": no tab " << tab.first;
            RunFrames(20);
            ExpectOnShow(dialog, name + "_" + tab.second);
        }
    }

    // The screen box of a node.
    static cocos2d::CCRect ScreenBox(cocos2d::CCNode* node) {
        const cocos2d::CCSize size = node->getContentSize();
        return cocos2d::CCRectApplyAffineTransform(cocos2d::CCRect(0, 0, size.width, size.height),
                                                   node->nodeToWorldTransform());
    }
    // The screen box of a unit's name with its VIP badge; empty when it
    // has no name shown.
    static cocos2d::CCRect NameBox(const Tessarine::QMUnit& unit) {
        if (!unit.nameLabel || !Shown(unit.nameLabel)) return cocos2d::CCRect();
        cocos2d::CCRect box = ScreenBox(unit.nameLabel);
        if (unit.vipIcon && Shown(unit.vipIcon)) {
            const cocos2d::CCRect badge = ScreenBox(unit.vipIcon);
            const float left = std::min(box.getMinX(), badge.getMinX());
            const float bottom = std::min(box.getMinY(), badge.getMinY());
            box = cocos2d::CCRect(left, bottom, std::max(box.getMaxX(), badge.getMaxX()) - left,
                                  std::max(box.getMaxY(), badge.getMaxY()) - bottom);
        }
        return box;
    }
    // The names of the town's NPCs on screen stand apart, and no shown
    // button of the HUD covers one of them or the hero's.
    void ExpectNamesClear(const std::string& step) {
        Tessarine::SceneWithRole* world = Town() ? Town()->getWorldScene() : nullptr;
        ASSERT_NE(nullptr, world) << step;
        const cocos2d::CCRect screen(0, 0, Tessarine::AppController::kFrameWidth, Tessarine::AppController::kFrameHeight);
        std::vector<std::pair<std::string, cocos2d::CCRect>> names;
        for (const auto& entry : world->m_Populaces) {
            if (!entry.second) continue;
            const cocos2d::CCRect box = NameBox(*entry.second);
            if (box.size.width > 0 && box.intersectsRect(screen))
                names.emplace_back(entry.second->get_ShowName().c_str(), box);
        }
        EXPECT_GE(names.size(), 8u) << step << ": the town's NPCs are not on screen";
        for (size_t i = 0; i < names.size(); ++i)
            for (size_t j = i + 1; j < names.size(); ++j)
                EXPECT_FALSE(names[i].second.intersectsRect(names[j].second))
                    << step << ": " << names[i].first << " and " << names[j].first << " overlap";
        if (const stl::shared_ptr<Tessarine::QMHeroUnit> hero = app->getLeadHero())
            names.emplace_back("the hero", NameBox(*hero));
        std::vector<cocos2d::CCMenuItem*> buttons;
        FindAll(Hud(), buttons);
        for (cocos2d::CCMenuItem* button : buttons) {
            if (!Shown(button)) continue;
            const cocos2d::CCRect box = ScreenBox(button);
            for (const auto& name : names)
                EXPECT_FALSE(name.second.size.width > 0 && box.intersectsRect(name.second))
                    << step << ": a HUD button at " << box.getMidX() << "," << box.getMidY() << " covers "
                    << name.first;
        }
    }

    // ---- what the screen shows where ----

    // An NPC this close to the hero (along the street) is one the player
    // is looking at.
    static constexpr float kNearNpc = 300.0f;

    // A box of the screen and what stands there.
    struct Placed {
        std::string what;
        cocos2d::CCRect box;
        cocos2d::CCNode* node;
    };
    static cocos2d::CCRect Union(const cocos2d::CCRect& a, const cocos2d::CCRect& b) {
        if (a.size.width <= 0 || a.size.height <= 0) return b;
        if (b.size.width <= 0 || b.size.height <= 0) return a;
        const float left = std::min(a.getMinX(), b.getMinX());
        const float bottom = std::min(a.getMinY(), b.getMinY());
        return cocos2d::CCRect(left, bottom, std::max(a.getMaxX(), b.getMaxX()) - left,
                               std::max(a.getMaxY(), b.getMaxY()) - bottom);
    }
    // Overlap by more than a pixel each way: boxes that only touch do not count.
    static bool Overlap(const cocos2d::CCRect& a, const cocos2d::CCRect& b) {
        return std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX()) > 1.0f &&
               std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY()) > 1.0f;
    }
    static bool InsideOf(cocos2d::CCNode* node, cocos2d::CCNode* ancestor) {
        for (cocos2d::CCNode* n = node; n; n = n->getParent())
            if (n == ancestor) return true;
        return false;
    }
    static std::string Text(cocos2d::CCNode* node) {
        cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(node);
        return label && label->getString() ? label->getString() : "";
    }
    static std::string Describe(cocos2d::CCNode* node) {
        std::string text = Text(node);
        std::vector<cocos2d::CCLabelTTF*> labels;
        if (text.empty()) FindAll(node, labels);
        for (size_t i = 0; i < labels.size() && text.find_first_not_of(' ') == std::string::npos; ++i)
            text = Text(labels[i]);
        if (text.find_first_not_of(' ') == std::string::npos) text = "tag " + std::to_string(node->getTag());
        return "\"" + text + "\"";
    }
    // Everything over a unit's head: its name with the VIP badge, the guild
    // line, the life bar, ribbons and medals. Empty when nothing shows.
    static cocos2d::CCRect OverheadBox(const Tessarine::QMUnit& unit) {
        cocos2d::CCRect box;
        cocos2d::CCArray* parts = unit.nameContainer ? unit.nameContainer->getChildren() : nullptr;
        for (unsigned i = 0; parts && i < parts->count(); ++i) {
            cocos2d::CCNode* part = dynamic_cast<cocos2d::CCNode*>(parts->objectAtIndex(i));
            const bool blankLabel =
                dynamic_cast<cocos2d::CCLabelTTF*>(part) && Text(part).find_first_not_of(' ') == std::string::npos;
            if (!Shown(part) || blankLabel) continue;
            box = Union(box, ScreenBox(part));
        }
        return box;
    }
    // The unit's figure: its current frame's box.
    static cocos2d::CCRect FigureBox(const Tessarine::QMUnit& unit) {
        const Tessarine::ActionShape* shape = unit.GetActionShape();
        cocos2d::CCSprite* sprite = shape ? shape->GetSprite() : nullptr;
        return Shown(sprite) ? ScreenBox(sprite) : cocos2d::CCRect();
    }
    // What a player presses or reads on a screen layer: its shown buttons and
    // keys, and its shown labels that are not part of one. A label on its
    // button is the button.
    static std::vector<Placed> ControlsOf(cocos2d::CCNode* root) {
        std::vector<cocos2d::CCNode*> all;
        FindAll(root, all);
        std::vector<cocos2d::CCNode*> controls;
        for (cocos2d::CCNode* node : all)
            if (Shown(node) && (dynamic_cast<cocos2d::CCMenuItem*>(node) || dynamic_cast<Tessarine::SkillKeyCtl*>(node) ||
                                dynamic_cast<Tessarine::MainMissionTrackCtl*>(node)))
                controls.push_back(node);
        std::vector<Placed> placed;
        for (cocos2d::CCNode* node : controls) placed.push_back({Describe(node), ScreenBox(node), node});
        for (cocos2d::CCNode* node : all) {
            if (!Shown(node) || !dynamic_cast<cocos2d::CCLabelTTF*>(node) ||
                Text(node).find_first_not_of(' ') == std::string::npos)
                continue;
            bool part = false;
            for (cocos2d::CCNode* control : controls) part = part || InsideOf(node, control);
            if (!part) placed.push_back({Describe(node), ScreenBox(node), node});
        }
        return placed;
    }
    // The pairs of boxes that overlap, one line each; within a list only
    // boxes that do not hang one under the other are compared.
    static std::vector<std::string> Overlaps(const std::vector<Placed>& a, const std::vector<Placed>& b) {
        std::vector<std::string> found;
        for (size_t i = 0; i < a.size(); ++i)
            for (size_t j = &a == &b ? i + 1 : 0; j < b.size(); ++j) {
                if (a[i].node && b[j].node && (InsideOf(a[i].node, b[j].node) || InsideOf(b[j].node, a[i].node)))
                    continue;
                if (Overlap(a[i].box, b[j].box))
                    found.push_back(a[i].what + " and " + b[j].what + " overlap at " +
                                    std::to_string(int(a[i].box.getMidX())) + "," +
                                    std::to_string(int(a[i].box.getMidY())));
            }
        return found;
    }

    // The town as it shows now: the names over the NPCs on the screen and the
    // hero's stand apart; no control or label of the HUD covers another, the
    // place where a banner of the HUD shows, the hero, its name, or the name
    // of an NPC near it (NPCs at the far end of the street slide under the
    // screen's edges as the view follows the hero). Other players walk where
    // they will and are left out.
    std::vector<std::string> TownOverlaps() {
        std::vector<std::string> found;
        Tessarine::SceneWithRole* world = Town() ? Town()->getWorldScene() : nullptr;
        Tessarine::CMainGameLayer* hud = Hud();
        if (!world || !hud) return {"no town"};
        const cocos2d::CCRect screen(0, 0, Tessarine::AppController::kFrameWidth,
                                     Tessarine::AppController::kFrameHeight);
        const stl::shared_ptr<Tessarine::QMHeroUnit> lead = app->getLeadHero();
        const Tessarine::ActionShape* heroShape = lead ? lead->GetActionShape() : nullptr;
        std::vector<Placed> names, near;
        for (const auto& entry : world->m_Populaces) {
            const Tessarine::ActionShape* shape = entry.second ? entry.second->GetActionShape() : nullptr;
            if (!shape) continue;
            const cocos2d::CCRect box = OverheadBox(*entry.second);
            if (box.size.width <= 0 || !box.intersectsRect(screen)) continue;
            names.push_back({entry.second->get_ShowName().c_str(), box, nullptr});
            if (heroShape && std::fabs(shape->get_Location().x - heroShape->get_Location().x) < kNearNpc)
                near.push_back(names.back());
        }
        std::vector<Placed> hero;
        if (lead) {
            hero.push_back({"the hero's name", OverheadBox(*lead), nullptr});
            hero.push_back({"the hero", FigureBox(*lead), nullptr});
        }
        std::vector<Placed> controls;
        for (const Placed& control : ControlsOf(hud))
            if (!InsideOf(control.node, hud->getSystemMsgLayer()) && !InsideOf(control.node, hud->getSystemModuleMsgLayer()))
                controls.push_back(control);
        std::vector<Placed> banners;
        for (cocos2d::CCNode* banner : {hud->getSystemMsgLayer(), hud->getSystemModuleMsgLayer()})
            if (banner) banners.push_back({"the banner " + std::to_string(banner->getTag()), ScreenBox(banner), banner});
        // The banners show over the street for a moment, like the talk button
        // that stands by an NPC there: only the HUD's own places count.
        std::vector<Placed> fixedControls;
        for (const Placed& control : controls)
            if (!InsideOf(control.node, hud->getTalkButton())) fixedControls.push_back(control);
        for (auto pair : {std::make_pair(&names, &names), std::make_pair(&hero, &names),
                          std::make_pair(&controls, &controls), std::make_pair(&controls, &near),
                          std::make_pair(&controls, &hero), std::make_pair(&banners, &fixedControls)}) {
            std::vector<Placed> first = *pair.first;
            if (pair.first == &hero && !first.empty()) first.pop_back();  // the figure under NPC names is fine
            const std::vector<std::string> more =
                pair.first == pair.second ? Overlaps(*pair.first, *pair.first) : Overlaps(first, *pair.second);
            found.insert(found.end(), more.begin(), more.end());
        }
        return found;
    }

    // The battle as it shows now: no control or label of its HUD covers
    // another, a fighter (the hero or a monster) or a fighter's name; the
    // fighters' own names may cross as they close in.
    std::vector<std::string> BattleOverlaps() {
        Tessarine::CBattleScene* battle = Battle();
        Tessarine::CBattleMainLayer* hud = battle ? battle->getMainLayer() : nullptr;
        if (!hud || !battle->getBattleUnits()) return {"no battle"};
        std::vector<Placed> fighters;
        for (int party = 0; party < 2; ++party)
            for (const auto& entry : battle->getBattleUnits()->getBattleRoleMap(party)) {
                if (!entry.second || !entry.second->GetActionShape()) continue;
                const std::string name = entry.second->get_ShowName().c_str();
                fighters.push_back({name + "'s name", OverheadBox(*entry.second), nullptr});
                fighters.push_back({name, FigureBox(*entry.second), nullptr});
            }
        const std::vector<Placed> controls = ControlsOf(hud);
        std::vector<std::string> found = Overlaps(controls, controls);
        const std::vector<std::string> more = Overlaps(controls, fighters);
        found.insert(found.end(), more.begin(), more.end());
        return found;
    }

    // Every logged line that reports a failure fails the run.
    void ExpectNoFailureLines() {
        for (const std::string& line : log.lines())
            if (ReportsFailure(line) && !Allowed(line)) ADD_FAILURE() << "log: " << line;
    }
    // A failure line the run causes on purpose.
    virtual bool Allowed(const std::string&) const { return false; }

    platform_standin_support::LogCapture log;
    // The folder of the run's shots; a tour of its own names its own.
    std::string shotSuite = "Tour";
};

}  // namespace tour_support
