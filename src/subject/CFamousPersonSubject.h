#pragma once
// The hero's famous persons: those met and recruited, grouped by dynasty,
// their relation, gifts, visits and the formations they complete. Recruited
// persons and learned formations add their table bonuses to the hero.

#include <cstdint>
#include <map>
#include <vector>

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "subject/QMSubject.h"
#include "unit/QMFamousUnit.h"

namespace Tessarine {

class FamousAttribute;
class FormationAttribute;
class QMWallet;

// One line of the visit log.
struct VisitEventInfo {
    uint32_t nID = 0;
    uint32_t nEvent = 0;
    uint32_t nSuccess = 0;
    _GUID goodsguid{};
    uint32_t nMoney = 0;
    uint32_t goodstype = 0;
};

class CFamousPersonSubject : public QMSubject {
public:
    typedef std::vector<stl::shared_ptr<QMFamousUnit>> FamousList;
    typedef std::map<unsigned int, FamousList> DynastyMap;

    static constexpr unsigned short c_GiftPacket = 251;
    static constexpr unsigned short c_VisitPacket = 255;
    static constexpr unsigned short c_VisitTimePacket = 256;
    static constexpr unsigned int c_FreeVisits = 20;
    static constexpr unsigned int c_VisitLogMax = 19;
    static constexpr unsigned int c_DynastyCount = 7;
    static constexpr unsigned int c_VisitMinLevel = 5;
    // A price row serves this many bought visits.
    static constexpr unsigned int c_VisitsPerPriceRow = 5;
    static constexpr unsigned int c_TopState = 4;
    // The main function that opens formations.
    static constexpr int c_FormationFunction = 32;

    struct Skill {
        _GUID skill{};
        _GUID goods{};
        unsigned int count = 0;
    };

    CFamousPersonSubject();
    ~CFamousPersonSubject() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    // The not-recruited map and the battle data.
    void FinishSerializeXml(signed char load, signed char flag) override;
    // Free visits 20, visits made and bought 0.
    void OnNextDayUpdateSubject() override;
    const char* get_SubjectName() const override { return "Famous"; }
    int get_Version() const override { return 1; }

    // ---- table look-ups ----
    static const FamousAttribute* getAttriFamous(const _GUID& guid);
    static const FamousAttribute* getAttriFamousById(unsigned int id);
    static kdx_singlebyte::XString getFamousName(const _GUID& guid);
    static kdx_singlebyte::XString GetAttriIconstr(const _GUID& guid);
    static std::vector<Skill> getSkillForGuid(const _GUID& guid);
    // "nStateValue0".."nStateValue4" for states 0..4; 0 otherwise.
    static unsigned int GetRelationValue(unsigned int id, unsigned int state);
    static unsigned int GetRelationValue(const _GUID& guid, unsigned int state);
    static _GUID GetAnimateGuidForState(unsigned int id, unsigned int state);

    // ---- look-ups ----
    // Both select the person's dynasty first.
    QMFamousUnit* GetExchangeFamousPerson(const _GUID& guid);
    QMFamousUnit* GetExchangeFamousPerson(unsigned int const& id);
    bool IsExchange(const _GUID& guid);
    // Without changing the selection.
    QMFamousUnit* getUnitByID(unsigned int id) const;
    QMFamousUnit* GetNotFamousUnit(unsigned int const& id) const;
    QMFamousUnit* GetNotFamousUnit(const _GUID& guid) const;
    void SetChaoDaiIndex(unsigned int dynasty);
    void InitVisitList();
    // Free visits plus the VIP extra ones (bought visits not counted).
    unsigned int GetVisitNum() const;
    void SetGoldVisitNum(unsigned int n);
    bool IsGetGoods(const _GUID& guid, unsigned int i) const;
    std::vector<_GUID> GetGoodsGuidList() const;
    bool IsGetFormation(const _GUID& formation) const;
    const FormationAttribute* GetFormation(const _GUID& formation) const;
    bool IsGold(const _GUID& guid, unsigned int i) const;

    // ---- requests ----
    bool Give(const _GUID& guid, unsigned int const& i);
    bool GiveGoods(const _GUID& guid, unsigned int const& i);
    bool StartVisit(const _GUID& guid);
    bool EndVisit(const _GUID& guid);
    bool AddSpeedEndVisit(const _GUID& guid, unsigned int gold);
    bool AddVsisitNum();
    bool SynVisitTime();
    // The gold price of the next bought visit; 0 without price rows.
    unsigned int NextVisitPrice() const;

    // ---- answers ----
    int AddMeetFamousList(const _GUID& guid, unsigned int const& mId, unsigned int const& mType, bool = false);
    void DelNotFamousList(const _GUID& guid);
    void SynFamousRelation(unsigned int const& id, unsigned int relation, unsigned int state, unsigned int flags,
                           bool = false);
    bool VisitStartSuccess(unsigned int& event, unsigned int& success, unsigned int& id, unsigned int& money,
                           _GUID& goods, unsigned int goodsType);
    bool EndVisitSuccess(unsigned int const& id);
    void SynFormation(unsigned int id);

    // ---- battle data ----
    void FlushFamousPersonBD();
    void AddFormationBD();

    // ---- red dots ----
    bool IsShowNotify() const;
    bool IsShowVisitNotify() const;
    bool IsShowFormationNotify() const;
    bool IsUpLevFormation() const;

    // ---- state (read by the screens) ----
    const std::vector<VisitEventInfo>& getVisitLog() const { return m_VisitLog; }
    const DynastyMap& getRecruited() const { return m_Recruited; }
    const FamousList& getSelectedDynasty() const { return m_Selected; }
    const FamousList& getVisitList() const { return m_VisitList; }
    const DynastyMap& getNotRecruited() const { return m_NotRecruited; }
    const std::vector<const FormationAttribute*>& getFormations() const { return m_Formations; }

    // "nVisitsNum", "CurVisitsNum", "nGoldNum".
    unsigned int freeVisits;
    unsigned int visitsMade;
    unsigned int boughtVisits;

protected:
    std::vector<VisitEventInfo> m_VisitLog;
    DynastyMap m_Recruited;
    FamousList m_Selected;
    FamousList m_VisitList;
    DynastyMap m_NotRecruited;
    std::vector<const FormationAttribute*> m_Formations;
    std::vector<_GUID> m_NewGoods;

private:
    // Every table person neither recruited nor listed joins the not-recruited map.
    void InitAllFamous();
    // The VIP row's extra famous visits; 0 without owner or row.
    unsigned int VipExtraVisits() const;
    stl::shared_ptr<QMWallet> Backpack() const;
};

}  // namespace Tessarine
