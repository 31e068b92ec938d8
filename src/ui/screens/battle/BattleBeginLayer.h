#pragma once
// The count-in banner the battle scene shows before the fight starts: three
// stage nodes (tags 2202, 2203, 2204, hidden at start) pop up 0.7 s apart,
// each growing to three times its size while it fades out. A missing stage
// is skipped. The count-in ends after kCountInSeconds, when the scene reports
// that it is ready.

#include "base/Delegate.h"
#include "ui/controls/CommonLayer.h"

namespace Tessarine {

class BattleBeginLayer : public CommonLayer {
public:
    typedef KDX::Delegate<void()> CountInEnd;

    static const char* const kLayoutPath;  // "ui/config/battle/ui_config_battle_begin.xml"
    static constexpr int kFirstStageTag = 2202;
    static constexpr int kStageCount = 3;
    static constexpr float kStageInterval = 0.7f;
    static constexpr float kStageScaleSeconds = 0.7f;
    static constexpr float kStageScale = 3.0f;
    static constexpr float kStageEaseRate = 3.0f;
    static constexpr float kStageFadeDelay = 0.2f;
    static constexpr float kStageFadeSeconds = 0.5f;
    // The last stage's start plus its run.
    static constexpr float kCountInSeconds = kStageInterval * (kStageCount - 1) + kStageScaleSeconds;

    // Hides the stages until the count-in shows them.
    bool initAfterCreate() override;

    // Plays the count-in; onEnd (when given) runs once it is over, unless the
    // banner is taken away first.
    void doAction(const CountInEnd& onEnd = CountInEnd());

    // The stage nodes the count-in plays.
    int getStagesPlayed() const { return m_nStagesPlayed; }

protected:
    static constexpr int kCountInEndActionTag = 2201;

    void onCountInEnd();

    CountInEnd m_onEnd;
    int m_nStagesPlayed = 0;
};

}  // namespace Tessarine
