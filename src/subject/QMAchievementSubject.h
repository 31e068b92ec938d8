#pragma once
// The hero's progress towards each achievement type, and the steps reached
// since the main screen last asked (popped one by one for the popup).

#include <cstdint>
#include <map>
#include <vector>

#include "base/XString.h"
#include "base/XmlParse.h"
#include "subject/QMSubject.h"
#include "tables/FamousAttribute.h"

namespace Tessarine {

// Progress of one achievement type; members carry the names of their page keys.
struct AchievementProgress {
    int32_t Type = 0;
    // The counted progress.
    int32_t nParameter = 0;
    int32_t bParameter = 0;
    kdx_singlebyte::XString strParameter;
    // Bit per step whose reward was already claimed.
    uint64_t giftFlags = 0;
    int32_t nSpecialValue = 0;
};

class QMAchievementSubject : public QMSubject {
public:
    typedef std::map<int32_t, AchievementProgress> ProgressMap;

    // Step titles by kind (GetAchievementSubTitle).
    static constexpr int c_TitleArenaRank = -10012;
    static constexpr int c_TitleEliteMonster = -10011;
    static constexpr int c_TitleNormalMonster = -10010;

    QMAchievementSubject();
    ~QMAchievementSubject() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    void PrepareSerializeXml(signed char load, signed char flag) override;
    // "AchievementProgressCount", then "APC_<i>_APID" and "APC_<i>_APData_*"
    // per entry. Loading keeps an entry whose key is already present.
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    void FinishSerializeXml(signed char load, signed char flag) override;
    const char* get_SubjectName() const override { return "Achievement"; }
    int get_Version() const override { return 1; }

    // The flag and text are not used: only the counted value matters.
    void UpdateProgress(int type, int value, int flag, const kdx_singlebyte::XString& text);
    // Queues every step newly reached by value and stores value.
    void UpdateProgressIntegerParameters(int type, int value);

    // Record id -> record, of every achievement of that type.
    std::map<uint32_t, AchievementAttribute> GetAchievementDataByType(int type) const;
    // The one record of that type; an empty record when none or several have it.
    AchievementAttribute GetAchievementData(int type) const;
    // A copy of step index of the type's record; an empty step outside.
    Achievement_SubAttribute GetAchievementSubAttributeByID(int type, int index) const;
    kdx_singlebyte::XString GetAchievementSubTitle(int kind, int type, int index, int value) const;
    AchievementProgress GetAchievementProgress(int type) const;
    ProgressMap GetProgressData() const;
    void SetProgressData(const ProgressMap& data);
    void UpdateAchievementGiftFlag(int type, uint64_t flags);

    size_t GetNewAchievementCount() const;
    // Removes and returns the oldest reached step; an empty step when none waits.
    Achievement_SubAttribute GetNewAchievement();

    ProgressMap progress;
    std::vector<Achievement_SubAttribute> reachedSteps;
};

}  // namespace Tessarine
