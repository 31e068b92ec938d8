#pragma once
// The visit page of the famous-person dialog: a card per acquainted person
// with its visit and speed-up buttons and count-down, and the log of the last
// visit results. A meeting visit shows the short visit scene first; when it
// closes, the result animation plays and then the met person's own meeting
// animation. Always works on the lead hero's persons.

#include <cstdint>
#include <vector>

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/ccTypes.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/screens/hero/FamousVisitTexts.h"

namespace cocos2d {
class CCNode;
}

namespace Tessarine {

class CFamousPersonSubject;
class CommonScrollLayer;
class CVistSceneLayer;
class CommonGrid;
class FamousAttribute;
class MissionAnimateLayer;
class QMFamousUnit;
class QMHeroUnit;
class TimeCountCtl;
class VistFamousInfoCtl;

class CFamousVisitLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kSceneLayoutPath;  // "ui/config/ui_config_visitscene.xml"
    static const char* const kCardTemplate;     // "VisitFamousInfo"
    static const char* const kLogTemplate;      // "VisitEvent"
    static const char* const kSpeedKey;         // "Affirm/Cfamous/VisitSpeed/flg%d"
    static constexpr int kCardScrollTag = 1005;
    static constexpr int kCardGridTag = 1007;
    static constexpr int kLogScrollTag = 1008;
    static constexpr int kLogGridTag = 1010;
    static constexpr int kRequiredNodeTag = 1000;
    static constexpr int kPageTimerTag = 1012;
    static constexpr int kSceneTimerTag = 1013;
    // Card parts.
    static constexpr int kCardNameTag = 1;
    static constexpr int kCardLineTag = 2;
    static constexpr int kCardVisitTag = 3;
    static constexpr int kCardSpeedTag = 4;
    static constexpr int kCardTimerTag = 5;
    // Log line parts: icons 2..6, text 7.
    static constexpr int kLogFirstIconTag = 2;
    static constexpr int kLogLastIconTag = 6;
    static constexpr int kLogTextTag = 7;
    // Card event kinds.
    static constexpr int kVisitEvent = 0;
    static constexpr int kSpeedEvent = 1;
    static constexpr unsigned int kSceneSeconds = 3;
    static constexpr int kGuideVisitStep = 408;
    // Qualities whose cards are coloured and filled.
    static constexpr unsigned int kQualityNameCount = 5;

    CFamousVisitLayer();
    ~CFamousVisitLayer() override;
    static CFamousVisitLayer* create();

    // Fails without the scene timer, either grid with its scroll layer, or
    // node 1000.
    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void InitVisitInfoList();
    void InitVisitEventList();
    // Card event: kind 0 visit, 1 speed-up.
    void btnClickVisit(int id, int kind);

    // ---- synchronising operations (the roster forwards these) ----
    void VisitStart(unsigned int type, unsigned int result, unsigned int id, unsigned int amount, const _GUID& goods,
                    unsigned int value);
    void VisitEnd(unsigned int id);
    void UpdateVisitData(unsigned int kind, unsigned int value);
    void UpdateVisitTime(const unsigned int& id, const unsigned int& seconds);

    // ---- the scene and the result animation ----
    void SetCloseUISec(unsigned int seconds);
    void VisitSceneClose(float dt);
    void SetId(const unsigned int& id, const unsigned int& kind);
    void ShowMessageBox(const _GUID& guid);

    // Gold for speeding up a visit with seconds left: goldPerMinute for every
    // started minute, none for seconds of 0 or less; saturates.
    static unsigned int SpeedCost(unsigned int goldPerMinute, long long seconds);

    // ---- read by tests ----
    CommonGrid* getCardGrid() const { return m_pCardGrid; }
    CommonGrid* getLogGrid() const { return m_pLogGrid; }
    // The card of person id, or null.
    VistFamousInfoCtl* getCard(unsigned int id) const;
    CVistSceneLayer* getScene() const { return m_pScene; }
    MissionAnimateLayer* getResultAnimation() const { return m_pResultAnimation; }
    TimeCountCtl* getSceneTimer() const { return m_pSceneTimer; }
    unsigned int getClickedId() const { return m_nClickedId; }
    const QMFamousUnit* getLastPerson() const { return m_pLastPerson; }

protected:
    CFamousPersonSubject* subject() const;
    void InsertVisitFamousInfo(const _GUID& guid, unsigned int index);
    void InitVisitInfo(VistFamousInfoCtl* card, const QMFamousUnit& person);
    void SetVisitInfoVisible(cocos2d::CCNode* card, const QMFamousUnit& person);
    void InitVisitEvent(cocos2d::CCNode* line, const VisitEventInfo& entry);
    void VisitSpeed(unsigned int id);
    void VisitSpeedBtn(unsigned int flags);
    void VisitTimeEnd(unsigned int id);
    void RefreshNotify(unsigned int id);
    // The speed-up cost of person id from its card's count-down.
    unsigned int CurrentSpeedCost(unsigned int id) const;

    stl::shared_ptr<QMHeroUnit> m_pMaster;
    CommonGrid* m_pCardGrid;
    CommonScrollLayer* m_pCardScroll;
    CommonGrid* m_pLogGrid;
    CommonScrollLayer* m_pLogScroll;
    cocos2d::CCNode* m_pRequired;
    TimeCountCtl* m_pSceneTimer;
    CVistSceneLayer* m_pScene;
    MissionAnimateLayer* m_pResultAnimation;
    unsigned int m_nClickedId;
    QMFamousUnit* m_pLastPerson;
    std::vector<cocos2d::ccColor3B> m_vecColor;
    std::vector<kdx_singlebyte::XString> m_QualityNames;
    // Never set: when on, the meet card would present the person first.
    bool m_bOfferMeetCard;
    // The shared script the result animation rewrote, put back when it ends.
    famous_visit_texts::TalkBackup m_TalkBackup;

private:
    // End of the result animation: the talks go back, then the follow-up.
    void OnResultAnimationEnd();

    // The person whose result animation plays, and whether its end asks
    // for the follow-up (a meeting that succeeded).
    _GUID m_AnimatedPerson;
    bool m_bAskAfterAnimation;
    // Result animations started; tells whether hiding the scene played one.
    unsigned int m_nResultStarts;
};

}  // namespace Tessarine
