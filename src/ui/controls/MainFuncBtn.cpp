/*
 * Decides whether a main-screen button is open and switches its attention effect. setFuncClassify
 * loads the opening rules, initValid tests them against the hero's level and missions, and onEvent
 * answers whether a later event would open the button. The rules have to be in place before
 * initValid runs, because a button with no rule is made invalid and hidden. The effect has its own
 * flag and does not depend on validity.
 */
#include "ui/controls/MainFuncBtn.h"

#include <vector>

#include "cocos2d/CCCommon.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"

namespace Tessarine {

const char* const MainFuncBtn::kEffectControlName = "mainbtn_effect";

MainFuncBtn::MainFuncBtn()
    : parentButton(nullptr),
      fixed(false),
      completeMissionRule(0),
      acceptMissionRule(0),
      levelRule(0),
      funcClassify(static_cast<OpenMainBtnClassify>(0)),
      valid(false),
      runAction(false) {}

MainFuncBtn::~MainFuncBtn() {}

void MainFuncBtn::onEnter() {
    ImageButton::onEnter();
    // The effect comes back after the button re-enters the scene.
    if (runAction) setRunAction(true);
}

OpenMainBtnClassify MainFuncBtn::getFuncClassify() {
    return funcClassify;
}

// The kind is stored even when it has no table row, so getFuncClassify can return a kind whose
// rules were not loaded. The kind's number is the row index.
void MainFuncBtn::setFuncClassify(OpenMainBtnClassify classify) {
    funcClassify = classify;
    const std::vector<MainBtnOpenRuleAtt>& rows = theAtt.mainBtnOpenRules;
    if (static_cast<int>(classify) < 0 || static_cast<size_t>(classify) >= rows.size()) return;
    const MainBtnOpenRuleAtt& row = rows[static_cast<size_t>(classify)];
    completeMissionRule = static_cast<unsigned int>(row.finishMission);
    acceptMissionRule = static_cast<unsigned int>(row.acceptMission);
    levelRule = static_cast<unsigned int>(row.requireLevel);
}

bool MainFuncBtn::getValid() {
    return valid;
}

void MainFuncBtn::setValid(bool value) {
    valid = value;
    if (!value) setVisible(false);
}

bool MainFuncBtn::getRunAction() const {
    return runAction;
}

// One met rule is enough. The level is tried first, and without a mission subject it is the only
// rule that can pass.
void MainFuncBtn::initValid(const stl::shared_ptr<QMMissionSubject>& missions, unsigned int heroLevel,
                            const stl::shared_ptr<QMHomeSubject>&) {
    if (fixed || valid) return;
    if (completeMissionRule == 0 && acceptMissionRule == 0 && levelRule == 0) {
        setValid(false);
        return;
    }
    // The zero test matters: heroLevel is unsigned, so without it an unset level rule would be met
    // by any hero.
    bool met = levelRule != 0 && heroLevel >= levelRule;
    if (!met && completeMissionRule != 0 && missions) met = missions->IsCompleted(completeMissionRule);
    // A completed mission also satisfies the accept rule.
    if (!met && acceptMissionRule != 0 && missions)
        met = missions->IsCompleted(acceptMissionRule) || static_cast<bool>(missions->LookforMission(acceptMissionRule));
    if (!met) {
        setValid(false);
        return;
    }
    setValid(true);
    // The parent is opened directly, without testing its own rules, so that the panel holding this
    // button can be reached.
    if (parentButton) parentButton->setValid(true);
}

// Changes nothing itself; the caller has to act on true. The level is compared whatever the event
// is, but a level rule of 1 is not reported here, although initValid counts it as met.
bool MainFuncBtn::onEvent(MissionEvent event, unsigned int missionId, unsigned int heroLevel) {
    if (valid) return false;
    if (event == MissionEvent_Accepted && acceptMissionRule != 0 && acceptMissionRule == missionId) return true;
    if (event == MissionEvent_Completed && completeMissionRule != 0 && completeMissionRule == missionId) return true;
    return levelRule > 1 && heroLevel >= levelRule;
}

void MainFuncBtn::setRunAction(bool run) {
    // The flag is stored before the effect is looked up, so onEnter can try again even if building
    // fails now.
    runAction = run;
    cocos2d::CCNode* effect = NodeUtil::getDeepChildByTag(this, kEffectTag);
    if (!run) {
        // The effect is hidden, not removed, so the next run can show the same node.
        if (effect) effect->setVisible(false);
        return;
    }
    if (effect) {
        effect->setVisible(true);
        return;
    }
    if (!UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<CommonSprite>(kEffectControlName, this))
        cocos2d::CCLog("MainFuncBtn::setRunAction: cannot create %s", kEffectControlName);
}

}  // namespace Tessarine
