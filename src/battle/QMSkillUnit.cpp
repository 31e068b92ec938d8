/*
 * Runs one skill of a battle unit from cast to the last segment, and tests skill boxes against
 * targets on the cell grid. A cast sets the casting phase and its timer; update counts down and
 * ends an attack phase, but the step from casting to attacking needs a call to Attack from
 * outside. Two records feed this state: m_pAttribute gives id, mana, cooldown and class,
 * m_pActingAttribute gives cast time, duration and segments. The box tests are static, use no
 * skill state and end in the same InBox arithmetic.
 */
#include "battle/QMSkillUnit.h"

#include <algorithm>
#include <climits>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "app/NodeSize.h"
#include "battle/BattleData.h"
#include "battle/BattleUnitsManager.h"
#include "cocos2d/CCNode.h"
#include "net/packets/CombatPackets.h"
#include "tables/AttributeContent.h"
#include "unit/QMBattleUnit.h"

namespace Tessarine {

namespace qmskillunit_detail {

_AttributeList<SkillAttribute>& SkillTable() {
    return AttributeContent::__LoadAttributeList__<SkillAttribute>("db/SkillAttribute.xml");
}

// A GUID field of zeros in a record means that no skill is named there.
bool IsNullGuid(const _GUID& guid) {
    return guid == _GUID();
}

// The level-1 record plays for a level record without cast actions or
// segments of its own; a missing level-1 record leaves the record itself.
const SkillAttribute* ActingRecordOf(const SkillAttribute* record) {
    if (!record) return nullptr;
    if (!record->CastActions.empty() || !record->Segments.empty()) return record;
    // A record that names itself as its first level needs no table search.
    if (IsNullGuid(record->Lv1) || record->Lv1 == record->Guid) return record;
    // One step is followed: the record found here is returned even when it has no actions or
    // segments either.
    const SkillAttribute* first = SkillTable().FindAttributeByGuid(record->Lv1);
    return first ? first : record;
}

// LLONG_MIN has no positive counterpart, so negating it would overflow; the nearest value is
// returned instead.
long long Negated(long long v) {
    return v == LLONG_MIN ? LLONG_MAX : -v;
}

void ShowRefusal(const char* text) {
    PlayerNotices::Get().Toast(__language_translate_utf8(text), 3, false);
}

// A record time in milliseconds as timer seconds.
float Seconds(long long ms) {
    return static_cast<float>(static_cast<double>(ms) / 1000.0);
}

// The body of a unit in cells; a unit without a fighter record stands on
// one cell, as a fighter record does by default.
void BodyOf(const QMBattleUnit& unit, long long& width, long long& height) {
    // The defaults are written first, because the cast below gives null both for another record
    // type and for a unit with no attribute at all.
    width = 1;
    height = 1;
    if (const BattleAttribute* record = dynamic_cast<const BattleAttribute*>(unit.attribute.get())) {
        width = record->BR;
        height = record->BH;
    }
}

// Signed overflow is undefined, so a sum beyond the range sticks at its limit; a cell that is far
// away stays far away for the range tests.
long long SaturatedAdd(long long a, long long b) {
    if (b > 0 && a > LLONG_MAX - b) return LLONG_MAX;
    if (b < 0 && a < LLONG_MIN - b) return LLONG_MIN;
    return a + b;
}

// 2 x |a - b| <= extent, for any cells: far cells must not wrap into range.
bool WithinHalf(long long a, long long b, long long extent) {
    if (extent < 0) return false;
    // Subtracting as unsigned, larger minus smaller, holds even the distance from LLONG_MIN to
    // LLONG_MAX.
    const unsigned long long distance = a >= b ? static_cast<unsigned long long>(a) - static_cast<unsigned long long>(b)
                                               : static_cast<unsigned long long>(b) - static_cast<unsigned long long>(a);
    // Halving the extent avoids doubling the distance and gives the same answer for whole cells:
    // an extent of 5 admits a distance of 2 (4 <= 5) and refuses 3 (6 > 5).
    return distance <= static_cast<unsigned long long>(extent / 2);
}

// Record sizes are 32-bit, so the extents cannot overflow; cells may be anything.
bool InBox(long long posX, long long posY, long long cellX, long long cellY, long long bodyW, long long bodyH,
           long long rangeW, long long rangeH) {
    // Two boxes touch when their centres are no further apart than half the sum of their sizes.
    // The target's cell is the middle of its body in x but its lower edge in y, hence the shift by
    // bodyH / 2. With cellY 10, bodyH 4 and rangeH 2 the centre is 12 and the extent 6, so posY
    // from 9 to 15 is in.
    return WithinHalf(cellX, posX, rangeW + bodyW) && WithinHalf(SaturatedAdd(cellY, bodyH / 2), posY, rangeH + bodyH);
}

bool TargetInBox(const QMBattleUnit& target, long long posX, long long posY, long long rangeW, long long rangeH) {
    long long bodyW = 0;
    long long bodyH = 0;
    BodyOf(target, bodyW, bodyH);
    return InBox(posX, posY, target.cell.x, target.cell.y, bodyW, bodyH, rangeW, rangeH);
}

// A cell as the report's unsigned field (a negative cell wraps, as sent).
unsigned int CellField(long v) {
    // A cell of -1 goes out as 4294967295.
    return static_cast<unsigned int>(v);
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

// The other two overloads end here, so a record missing from the table arrives as null and gives
// an empty pointer, not a half-built unit.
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

// The acting record is chosen here and nowhere else in this class, so its timings and segments
// stay the same for as long as the unit is not initialised again.
void QMSkillUnit::_init(const SkillAttribute* record, const stl::shared_ptr<QMBattleUnit>& owner) {
    m_pAttribute = record;
    m_pActingAttribute = qmskillunit_detail::ActingRecordOf(record);
    // Held weakly: a skill does not keep its owner alive, so get_Owner can come back empty later
    // and its users test for that.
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

// Owner and attached assist survive, while a use in progress is dropped together with its
// cooldown. From here on mana, cooldown and class come from the new record.
bool QMSkillUnit::ReInitByAtt(const SkillAttribute* record) {
    if (!record) return false;
    m_pAttribute = record;
    if (!qmskillunit_detail::IsNullGuid(record->TriggerSkill))
        m_pContinuousSkill = qmskillunit_detail::SkillTable().FindAttributeByGuid(record->TriggerSkill);
    m_fCD = -1.0f;
    m_fCastTime = -1.0f;
    m_fDuration = -1.0f;
    m_fPhaseTimer = -1.0f;
    m_nPhase = kPhaseIdle;
    m_nSegmentIndex = 0;
    m_bUsedOnce = false;
    m_fContinueTimer = 0;
    return true;
}

// Without full the cooldown and the once-per-battle mark stay, so breaking off a use does not make
// the skill available sooner.
void QMSkillUnit::Reset(bool full) {
    m_fCastTime = -1.0f;
    m_fDuration = -1.0f;
    m_fPhaseTimer = -1.0f;
    m_nPhase = kPhaseIdle;
    m_nSegmentIndex = 0;
    if (full) {
        m_fCD = -1.0f;
        m_bUsedOnce = false;
        m_fContinueTimer = 0;
    }
}

void QMSkillUnit::update(float dt) {
    // The timer may end slightly below zero, by less than one dt; readers therefore compare with 0
    // and do not test for equality.
    if (m_fCD > 0) m_fCD -= dt;
    if (m_fPhaseTimer > 0) m_fPhaseTimer -= dt;
    // Tested apart from the countdown: a segment of length 0 (or none)
    // starts with its timer spent and would otherwise never end.
    if (m_nPhase == kPhaseAttacking && m_fPhaseTimer <= 0) {
        m_nPhase = kPhaseAttackDone;
        // The index moves on as the attack ends, so GetCurSegment now gives the segment the next
        // Attack will play, or null after the last one.
        ++m_nSegmentIndex;
    }
    // Zero is counted down as well: a window set to 0 turns negative at the next update, and that
    // is when IsContinueValid becomes false.
    if (m_fContinueTimer >= 0) m_fContinueTimer -= dt;
}

const SkillSegmentAttribute* QMSkillUnit::GetCurSegment() const {
    return m_pActingAttribute ? m_pActingAttribute->GetSegment(m_nSegmentIndex) : nullptr;
}

// The cooldown is tested first and gives no toast, whatever showTip says. The cast methods do not
// call this test, so it has to be made before them.
int QMSkillUnit::TestCast(bool showTip) const {
    if (m_fCD > 0) return kCastCoolingDown;
    if (m_bUsedOnce) {
        if (showTip) qmskillunit_detail::ShowRefusal("该技能每场战斗只能使用一次");
        return kCastRefused;
    }
    return kCastOk;
}

int QMSkillUnit::GetManaCost() const {
    if (!m_pAttribute) return 0;
    const uint32_t mana = m_pAttribute->Mana;
    // A value of exactly 10000 is still a flat cost; shares start at 10001.
    if (mana <= kManaShareBase) return static_cast<int>(mana);
    const stl::shared_ptr<QMBattleUnit> owner = get_Owner();
    const long long maxMana = owner ? owner->GetBattleDataWithBuff(BDC_MaxMana) : 0;
    // With the owner gone, or no max mana, a share costs nothing.
    if (maxMana <= 0) return 0;
    // A share of the max mana: never more than the whole of it.
    const long long cost = maxMana * static_cast<long long>(mana - kManaShareBase) / 1000;
    return static_cast<int>(std::min(cost, maxMana));
}

// Reads the acting record without a null test, so callers must have checked it.
void QMSkillUnit::StartCast(float cooldown) {
    m_fCD = cooldown;
    m_fCastTime = qmskillunit_detail::Seconds(m_pActingAttribute->Cast);
    m_fDuration = qmskillunit_detail::Seconds(m_pActingAttribute->Duration);
    m_fContinueTimer = qmskillunit_detail::Seconds(m_pActingAttribute->TriggerMSec);
    // A cast time of 0 leaves the phase at casting with a spent timer, so IsCastOver is true at
    // once.
    m_fPhaseTimer = m_fCastTime;
    m_nPhase = kPhaseCasting;
    m_nSegmentIndex = 0;
}

int QMSkillUnit::CastSkill(const stl::shared_ptr<BattleUnitsManager>& battle) {
    const stl::shared_ptr<QMBattleUnit> owner = get_Owner();
    if (!owner || !m_pAttribute || !m_pActingAttribute) return kCastRefused;
    // The mana is taken before any state changes, so a refusal leaves phase, timers and cooldown
    // as they were and sends nothing.
    if (!owner->AddMana(-GetManaCost())) return kCastNoMana;
    StartCast(-1.0f);  // the cooldown starts when the first segment attacks

    NetPacket_CastSkill report(kCastSkillPacketId);
    // The id is that of the skill's own level record, whereas the cast time below comes from the
    // acting record; the two can differ.
    report.skillId = m_pAttribute->ID;
    report.battleInstanceId = battle ? battle->get_InstanceId() : 0;
    report.casterBattleId = owner->battleId;
    report.casterX = qmskillunit_detail::CellField(owner->cell.x);
    report.casterY = qmskillunit_detail::CellField(owner->cell.y);
    report.castTime = m_pActingAttribute->Cast;
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(report);
    return kCastOk;
}

int QMSkillUnit::CastSkill_Others() {
    if (!get_Owner() || !m_pAttribute || !m_pActingAttribute) return kCastRefused;
    // Uses the plain CD of the record, without the owner's cooldown buffs.
    StartCast(qmskillunit_detail::Seconds(m_pAttribute->CD));
    return kCastOk;
}

bool QMSkillUnit::OnServerCastSkill() {
    const stl::shared_ptr<QMBattleUnit> owner = get_Owner();
    if (!owner || !m_pAttribute || !m_pActingAttribute) return false;
    // Pays no mana and sends no report; the buffed cooldown is already set when the cast begins.
    m_fCD = BuffedCooldown(*owner);
    m_fCastTime = qmskillunit_detail::Seconds(m_pActingAttribute->Cast);
    m_fDuration = qmskillunit_detail::Seconds(m_pActingAttribute->Duration);
    m_fContinueTimer = 2.0f;
    m_nPhase = kPhaseCasting;
    return true;
}

// Called once per segment: the first call follows the cast, later ones follow the end of the
// segment before.
bool QMSkillUnit::Attack() {
    m_nPhase = kPhaseAttacking;
    const SkillSegmentAttribute* segment = GetCurSegment();
    // Without a segment the timer is spent from the start, and the next update ends the phase.
    m_fPhaseTimer = segment ? qmskillunit_detail::Seconds(segment->D) : -1.0f;
    // Marked at the attack and not at the cast, so a cast broken off earlier does not use up the
    // skill.
    if (m_pAttribute && m_pAttribute->Classify == SC_OncePerBattle) m_bUsedOnce = true;
    // Later segments belong to the same use and must not start the cooldown again.
    if (m_nSegmentIndex == 0) {
        const stl::shared_ptr<QMBattleUnit> owner = get_Owner();
        if (owner) m_fCD = BuffedCooldown(*owner);
    }
    return true;
}

float QMSkillUnit::BuffedCooldown(const QMBattleUnit& owner) const {
    if (!m_pAttribute) return -1.0f;
    // CD is unsigned; without the cap a value above INT_MAX would turn negative in the conversion
    // to int.
    const int base = static_cast<int>(std::min<uint32_t>(m_pAttribute->CD, INT_MAX));
    return qmskillunit_detail::Seconds(owner.GetSecialBattleDataWithBuff(BDEC_SkillCD, base));
}

bool QMSkillUnit::TestInRangeByPos_SR(const TPoint<long>& pos, const TPoint<long>& targetCell, int bodyW, int bodyH,
                                      int rangeW, int rangeH) {
    return qmskillunit_detail::InBox(pos.x, pos.y, targetCell.x, targetCell.y, bodyW, bodyH, rangeW, rangeH);
}

bool QMSkillUnit::TestInAttackRange(const SkillSegmentAttribute* seg, const TPoint<long>& origin, bool,
                                    const stl::shared_ptr<QMBattleUnit>& target, bool withOffset) {
    using qmskillunit_detail::TargetInBox;
    if (!seg || !target) return false;
    const long long rangeW = seg->RangeW;
    const long long rangeH = seg->RangeH;
    // Without the offset both Origin and OriginH are ignored and the box sits on origin itself.
    if (!withOffset) return TargetInBox(*target, origin.x, origin.y, rangeW, rangeH);
    using qmskillunit_detail::SaturatedAdd;
    const long long centreY = SaturatedAdd(origin.y, seg->OriginH);
    const long long side = seg->Origin;
    // With origin.x 20 and an Origin of 3 the boxes stand at 17 and 23, and a hit in either one
    // counts.
    return TargetInBox(*target, SaturatedAdd(origin.x, -side), centreY, rangeW, rangeH) ||
           TargetInBox(*target, SaturatedAdd(origin.x, side), centreY, rangeW, rangeH);
}

bool QMSkillUnit::TestInSpriteCastRange(const SkillSegmentAttribute* seg, const TPoint<long>& pos,
                                        const stl::shared_ptr<QMBattleUnit>& target) {
    if (!seg || !target) return false;
    long long rangeW = seg->RangeW;
    long long rangeH = seg->RangeH;
    // The radius widens both extents: an SRadius of 80 adds 5 cells, 2.5 on each side of the
    // centre. A line widens the width alone. Remainders of the divisions are dropped.
    if (seg->STrail == SSTC_Circle) {
        rangeW += seg->SRadius / 16;
        rangeH += seg->SRadius / 16;
    } else if (seg->STrail == SSTC_Line) {
        rangeW += seg->SDis / 32;
    }
    return qmskillunit_detail::TargetInBox(*target, pos.x, pos.y, rangeW, rangeH);
}

bool QMSkillUnit::GetMovePosBySkill(const SkillSegmentAttribute* seg, const TPoint<long>& ownerCell,
                                    const TPoint<long>& targetCell, cocos2d::CCPoint& out) {
    if (!seg) return false;
    const long long o = seg->Origin;
    const long long tx = targetCell.x;
    long long x = 0;
    // The owner stops on the side of the target it comes from, Origin cells short of it, and
    // changes to the other side where that spot would leave the field. An owner at 30 with a
    // target at 10 and an Origin of 3 goes to 13, which gives (13 - 30) * 32 = -544 pixels.
    if (tx < ownerCell.x) {
        AppDelegate* app = sharedAppDelegate();
        const long long width = app ? app->getBattleSceneCellWith() : 0;
        x = tx + o;
        if (x >= width) x = tx - o;
    } else {
        x = tx <= o ? tx + o : tx - o;
    }
    // The box hangs OriginH above its owner, so the owner has to stand that much below the
    // target's row.
    const long long y = static_cast<long long>(targetCell.y) - seg->OriginH;
    out = cocos2d::CCPoint(static_cast<float>((x - ownerCell.x) * kCellSize),
                           static_cast<float>((y - ownerCell.y) * kCellSize));
    return true;
}

bool QMSkillUnit::InitSkillRangeShape(const SkillSegmentAttribute* seg, cocos2d::CCNode* frame) {
    if (!seg || !frame) return false;
    // Must be read before the resize below, since the background update needs the size the frame
    // had.
    const cocos2d::CCSize oldSize = frame->getContentSize();
    // A range of 0 still shows as one cell, so the marker does not vanish; a range of 5 gives 160
    // pixels.
    const float width = static_cast<float>(std::max<unsigned long long>(1ULL, seg->RangeW) * kCellSize);
    const float height = static_cast<float>(std::max<unsigned long long>(1ULL, seg->RangeH) * kCellSize);
    frame->setContentSize(cocos2d::CCSize(width, height));
    NodeUtil::updateBgImageSize(frame, oldSize, -3);
    return true;
}

bool QMSkillUnit::TestSetAttachSkill(unsigned skillId) const {
    // Tested before the table search, because this id names no skill.
    if (skillId == kDetachSkillId) return true;
    const SkillAttribute* attach = qmskillunit_detail::SkillTable().FindAttribute(skillId);
    // An unknown id is refused without a toast.
    if (!attach) return false;
    if (attach->Classify != SC_Assist) {
        qmskillunit_detail::ShowRefusal("所选技能不是辅助技能");
        return false;
    }
    if (m_pAttribute) {
        // The list names assists by their family's first level.
        for (const std::pair<_GUID, int>& trigger : m_pAttribute->TriggerList)
            if (trigger.first == attach->FamilyGuid()) return true;
    }
    qmskillunit_detail::ShowRefusal("所选技能不是该主动技能的可选辅助技能");
    return false;
}

bool QMSkillUnit::SetAttachSkill(unsigned skillId) {
    // Testing first means that a refused id leaves the present assist in place.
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

// Classify decides, not the passive fields: other classes give an empty text even if those fields
// are filled.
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
    // Without a display row there is no name to put the numbers after, so the text stays empty.
    if (row == theAtt.buffStateShows.end()) return kdx_singlebyte::XString();
    kdx_singlebyte::XString text = row->second.text1;
    // State 16 lowers the stat it names.
    long long amount = value.x;
    long long permille = value.y;
    // Both parts change sign, so an x of 50 and a y of 120 read as -50 and -12%.
    if (state == 16) {
        amount = Negated(amount);
        permille = Negated(permille);
    }
    kdx_singlebyte::XString part;
    // A part that is zero is left out; with both zero the text is just the name.
    if (amount != 0) {
        part.Format(" %+d", _kdxClampToInt32(amount));
        text += part;
    }
    if (permille != 0) {
        const int tenths = _kdxClampToInt32(permille);
        // Whole percents are printed as integers: 120 per mille becomes +12%.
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
