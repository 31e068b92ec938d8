#include "battle/QMSkillUnit.h"

#include <climits>

#include "app/Language.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "tables/AttributeContent.h"
#include "unit/QMBattleUnit.h"

namespace Tessarine {

namespace qmskillunit_detail {

_AttributeList<SkillAttribute>& SkillTable() {
    return AttributeContent::__LoadAttributeList__<SkillAttribute>("db/SkillAttribute.xml");
}

bool IsNullGuid(const _GUID& guid) {
    return guid == _GUID();
}

// The level-1 record plays for a level record without cast actions or
// segments of its own; a missing level-1 record leaves the record itself.
const SkillAttribute* ActingRecordOf(const SkillAttribute* record) {
    if (!record) return nullptr;
    if (!record->CastActions.empty() || !record->Segments.empty()) return record;
    if (IsNullGuid(record->Lv1) || record->Lv1 == record->Guid) return record;
    const SkillAttribute* first = SkillTable().FindAttributeByGuid(record->Lv1);
    return first ? first : record;
}

long long Negated(long long v) {
    return v == LLONG_MIN ? LLONG_MAX : -v;
}

void ShowRefusal(const char* text) {
    TipInfoLayer::create(__language_translate_utf8(text), 3, false);
}

}  // namespace qmskillunit_detail

stl::shared_ptr<QMSkillUnit> QMSkillUnit::make(const _GUID& guid, const stl::shared_ptr<QMBattleUnit>& owner) {
    if (!owner) return stl::shared_ptr<QMSkillUnit>();
    return make(qmskillunit_detail::SkillTable().FindAttributeByGuid(guid), owner);
}

stl::shared_ptr<QMSkillUnit> QMSkillUnit::make(unsigned skillId, const stl::shared_ptr<QMBattleUnit>& owner) {
    if (!owner) return stl::shared_ptr<QMSkillUnit>();
    return make(qmskillunit_detail::SkillTable().FindAttribute(skillId), owner);
}

stl::shared_ptr<QMSkillUnit> QMSkillUnit::make(const SkillAttribute* record,
                                               const stl::shared_ptr<QMBattleUnit>& owner) {
    if (!owner || !record) return stl::shared_ptr<QMSkillUnit>();
    stl::shared_ptr<QMSkillUnit> unit = stl::shared_ptr<QMSkillUnit>::make();
    unit->_init(record, owner);
    return unit;
}

QMSkillUnit::QMSkillUnit()
    : m_Owner(),
      m_pAttribute(nullptr),
      m_pActingAttribute(nullptr),
      m_nPhase(0),
      m_fCD(-1.0f),
      m_fCastTime(-1.0f),
      m_fDuration(-1.0f),
      m_fPhaseTimer(-1.0f),
      m_nSegmentIndex(0),
      m_pAttachSkill(nullptr),
      m_nAttachValue(0),
      m_pContinuousSkill(nullptr),
      m_fContinueTimer(0),
      m_bUsedOnce(false) {}

QMSkillUnit::~QMSkillUnit() {}

void QMSkillUnit::_init(const SkillAttribute* record, const stl::shared_ptr<QMBattleUnit>& owner) {
    m_pAttribute = record;
    m_pActingAttribute = qmskillunit_detail::ActingRecordOf(record);
    m_Owner = owner;
    m_pAttachSkill = nullptr;
    m_nPhase = 0;
    m_nSegmentIndex = 0;
    m_bUsedOnce = false;
    m_fContinueTimer = 0;
    m_pContinuousSkill = nullptr;
    if (record && !qmskillunit_detail::IsNullGuid(record->TriggerSkill))
        m_pContinuousSkill = qmskillunit_detail::SkillTable().FindAttributeByGuid(record->TriggerSkill);
    m_fCD = -1.0f;
    m_fCastTime = -1.0f;
    m_fDuration = -1.0f;
    m_fPhaseTimer = -1.0f;
}

bool QMSkillUnit::TestSetAttachSkill(unsigned skillId) const {
    if (skillId == kDetachSkillId) return true;
    const SkillAttribute* attach = qmskillunit_detail::SkillTable().FindAttribute(skillId);
    if (!attach) return false;
    if (attach->Classify != SC_Assist) {
        qmskillunit_detail::ShowRefusal("所选技能不是辅助技能");
        return false;
    }
    if (m_pAttribute) {
        for (const std::pair<_GUID, int>& trigger : m_pAttribute->TriggerList)
            if (trigger.first == attach->Lv1) return true;
    }
    qmskillunit_detail::ShowRefusal("所选技能不是该主动技能的可选辅助技能");
    return false;
}

bool QMSkillUnit::SetAttachSkill(unsigned skillId) {
    if (!TestSetAttachSkill(skillId)) return false;
    if (skillId == kDetachSkillId) {
        m_pAttachSkill = nullptr;
        return true;
    }
    m_pAttachSkill = qmskillunit_detail::SkillTable().FindAttribute(skillId);
    if (m_pAttribute && m_pAttachSkill) {
        for (const std::pair<_GUID, int>& trigger : m_pAttribute->TriggerList) {
            if (trigger.first == m_pAttachSkill->Guid) {
                m_nAttachValue = trigger.second;
                break;
            }
        }
    }
    return true;
}

kdx_singlebyte::XString QMSkillUnit::GetSkillEffectDesc(const SkillAttribute* record) {
    if (!record || record->Classify != SC_Passive) return kdx_singlebyte::XString();
    return GetSkillEffectDesc(record->Passive, record->PassiveValue);
}

kdx_singlebyte::XString QMSkillUnit::GetSkillEffectDesc(PassiveSkillState state, const TPoint<long>& value) {
    using qmskillunit_detail::Negated;
    // The display rows are filled by the table loader without a lock: read
    // only once it has published them.
    if (!theAtt.isGlobalDatabaseLoaded()) return kdx_singlebyte::XString();
    BuffStateShowMap::const_iterator row = theAtt.buffStateShows.find(static_cast<uint32_t>(state));
    if (row == theAtt.buffStateShows.end()) return kdx_singlebyte::XString();
    kdx_singlebyte::XString text = row->second.text1;
    // State 16 lowers the stat it names.
    long long amount = value.x;
    long long permille = value.y;
    if (state == 16) {
        amount = Negated(amount);
        permille = Negated(permille);
    }
    kdx_singlebyte::XString part;
    if (amount != 0) {
        part.Format(" %+d", _kdxClampToInt32(amount));
        text += part;
    }
    if (permille != 0) {
        const int tenths = _kdxClampToInt32(permille);
        if (tenths % 10 == 0) {
            part.Format(" %+d%%", tenths / 10);
        } else {
            part.Format(" %+1f%%", static_cast<double>(tenths) * 0.1);
        }
        text += part;
    }
    return text;
}

}  // namespace Tessarine
