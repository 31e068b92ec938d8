#pragma once
// A function button of the main screen. It becomes available (valid) once
// one of its opening rules from main_btn_open_rule.csv is met and then stays
// so; while its run flag is set it shows an attention effect (part 77777,
// the common control "mainbtn_effect"), also after re-entering the scene.

#include "base/shared_ptr.h"
#include "subject/QMMissionSubject.h"
#include "ui/controls/ImageButton.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

class QMHomeSubject;

class MainFuncBtn : public ImageButton {
public:
    static constexpr int kEffectTag = 77777;
    static const char* const kEffectControlName;  // "mainbtn_effect"

    MainFuncBtn();
    ~MainFuncBtn() override;

    void onEnter() override;

    virtual OpenMainBtnClassify getFuncClassify();
    // Takes the three rules of the table row of this kind; a kind beyond the
    // table keeps the rules as they were.
    virtual void setFuncClassify(OpenMainBtnClassify classify);
    virtual bool getValid();
    // False also hides the button; true leaves showing it to the main screen.
    virtual void setValid(bool valid);
    virtual bool getRunAction() const;

    // Valid once a set rule is met (level reached, mission completed, or
    // mission completed or accepted); makes the parent button valid too. A
    // fixed or already valid button is left alone; one without rules becomes
    // invalid. The home subject is not consulted.
    void initValid(const stl::shared_ptr<QMMissionSubject>& missions, unsigned int heroLevel,
                   const stl::shared_ptr<QMHomeSubject>& home);
    // Whether this mission event (or the hero's level) opens the function now.
    bool onEvent(MissionEvent event, unsigned int missionId, unsigned int heroLevel);
    void setRunAction(bool run);

    // Set by the main screen: the button whose sub-panel holds this one, and
    // whether this button is never re-evaluated.
    MainFuncBtn* parentButton;
    bool fixed;
    // 0 = no such rule.
    unsigned int completeMissionRule;
    unsigned int acceptMissionRule;
    unsigned int levelRule;

protected:
    OpenMainBtnClassify funcClassify;
    bool valid;
    bool runAction;
};

}  // namespace Tessarine
