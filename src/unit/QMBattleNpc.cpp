/*
 * Builds a battle monster from its table record and keeps its skills, its controller and its life
 * and mana in step with that record. Units come from make(), which sets the weak self pointer that
 * new skills receive as owner; Initialize or ReInitByAtt then copies the record and fills the
 * skills. The skills list owns the skill units, while configSkills only refers to them by slot. A
 * monster travels over the net as a kind byte and a record id, and the reader rebuilds it from its
 * own table.
 */
#include "unit/QMBattleNpc.h"

#include <cstdint>
#include <cstring>

#include "battle/BattleManager.h"
#include "battle/QMSkillUnit.h"
#include "cocos2d/CCCacheFileUtils.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCTextureCache.h"
#include "tables/AttributeContent.h"

namespace Tessarine {

namespace qmbattlenpc_detail {

const char* const kTextureExtensions[] = {"png", "jpg", "jpeg", "tga", "wdp"};

// Turns a signed maximum into the unsigned life or mana: -5 gives 0, and values beyond 32 bits
// give the largest one. Where long has 32 bits the upper test is never true.
uint32_t FullValueOf(long value) {
    if (value <= 0) return 0;
    if (static_cast<unsigned long>(value) > UINT32_MAX) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

}  // namespace qmbattlenpc_detail

stl::shared_ptr<QMBattleNpc> QMBattleNpc::make() {
    stl::shared_ptr<QMBattleNpc> npc = stl::shared_ptr<QMBattleNpc>::make();
    npc->self = npc;
    npc->master = npc;
    return npc;
}

QMBattleNpc::QMBattleNpc() : configSkills(), skills(), self() {
    kind = QMUC_BattleNpc;
}

QMBattleNpc::~QMBattleNpc() {}

// Null when there is no record or it is of another type; callers have to test it.
BattleNpcAttribute* QMBattleNpc::GetNpcAttribute() const {
    return dynamic_cast<BattleNpcAttribute*>(attribute.get());
}

// Works on a private copy, so changes to this unit's battle data do not reach the shared table
// record. battleData points into that copy, so it and attribute have to be replaced together.
void QMBattleNpc::TakeRecordCopy(const BattleNpcAttribute& record) {
    REF<BattleNpcAttribute> copy;
    copy.CreateInstance(record);
    attribute = copy.get();
    battleData = &copy->BD;
}

void QMBattleNpc::TakeController(const stl::shared_ptr<BattleManager>& manager) {
    // The old controller is released only if it still names this unit as owner; one that has since
    // passed to another unit keeps its new owner.
    if (controller && controller != manager && controller->get_Owner() == this) controller->SetOwner(nullptr);
    controller = manager;
    if (controller) controller->SetOwner(this);
}

// Sets up a fresh unit: record copy first, then the controller its Classify asks for, then the
// skills, which are read from the copy. A null record changes nothing.
bool QMBattleNpc::Initialize(BattleNpcAttribute* record) {
    if (!record) return false;
    TakeRecordCopy(*record);
    switch (record->Classify) {
        case NPC_WorldBoss:
            TakeController(BattleManager_WorldBoss::make());
            break;
        case NPC_PlayerLike:
            TakeController(BattleManager_Player::make());
            break;
        default:
            TakeController(BattleManager::make());
            break;
    }
    // A unit standing for a player receives its skills one by one.
    if (record->Classify != NPC_PlayerLike) initSkill();
    return true;
}

// Turns an existing unit into another monster while keeping its controller object. The order
// matters: skills and full life come from the new copy, and the controller is told last, when all
// of it is in place.
bool QMBattleNpc::ReInitByAtt(const BattleNpcAttribute* record) {
    if (!record) return false;
    TakeRecordCopy(*record);
    initSkill();
    resetAtt();
    if (controller) controller->ReInitAfterOwnerChanged();
    return true;
}

// Rebuilds the slots from the record. With two skills in the record, slots 0 and 1 are filled and
// the later ones emptied; skills beyond kConfigSkillCount are not created.
void QMBattleNpc::initSkill() {
    skills.clear();
    const BattleNpcAttribute* record = GetNpcAttribute();
    const stl::shared_ptr<QMBattleUnit> owner(self.lock());
    for (unsigned c = 0; c < kConfigSkillCount; ++c) {
        if (record && c < record->Skills.size()) {
            stl::shared_ptr<QMSkillUnit> unit = QMSkillUnit::make(record->Skills[c], owner);
            skills.push_back(unit);
            configSkills[c] = unit;
        } else {
            configSkills[c].reset();
        }
    }
}

bool QMBattleNpc::AddSkill(unsigned index, unsigned skillId, unsigned attachSkillId) {
    const stl::shared_ptr<QMBattleUnit> owner(self.lock());
    stl::shared_ptr<QMSkillUnit> unit = QMSkillUnit::make(skillId, owner);
    if (!unit) return false;
    skills.push_back(unit);
    if (attachSkillId != 0) {
        stl::shared_ptr<QMSkillUnit> second = QMSkillUnit::make(skillId, owner);
        if (!second || !unit->SetAttachSkill(attachSkillId)) return false;
        skills.push_back(second);
    }
    // An index past the slots still adds the skill to the list; it just cannot be reached through
    // GetConfigSkill.
    if (index < kConfigSkillCount) configSkills[index] = unit;
    return true;
}

// Fills life and mana to the record's maximum after the base class has reset its part, then raises
// both events, even when there is no battle data.
void QMBattleNpc::resetAtt() {
    QMBattleUnit::resetAtt();
    if (battleData) {
        life = qmbattlenpc_detail::FullValueOf(battleData->MaxLife.x);
        mana = qmbattlenpc_detail::FullValueOf(battleData->MaxMana.x);
    }
    battleEvent(this, BUE_LifeChanged, 0);
    battleEvent(this, BUE_ManaChanged, 0);
}

stl::shared_ptr<QMSkillUnit> QMBattleNpc::GetConfigSkill(unsigned index) {
    if (index >= kConfigSkillCount) return stl::shared_ptr<QMSkillUnit>();
    // The slot is a weak pointer, so this is empty for an unused slot and for a skill unit that no
    // longer exists.
    return configSkills[index].lock();
}

// Searches from the back, so of several units with the same record the one added last is found.
// Records are compared by address, not by id.
stl::shared_ptr<QMSkillUnit> QMBattleNpc::GetSkillUnit(const SkillAttribute* skill) {
    for (size_t i = skills.size(); i-- > 0;) {
        if (skills[i] && skills[i]->GetSkillAttribute() == skill) return skills[i];
    }
    return stl::shared_ptr<QMSkillUnit>();
}

stl::shared_ptr<QMSkillUnit> QMBattleNpc::GetSkillUnit(unsigned skillId) {
    for (size_t i = skills.size(); i-- > 0;) {
        if (!skills[i]) continue;
        const SkillAttribute* record = skills[i]->GetSkillAttribute();
        if (record && record->ID == skillId) return skills[i];
    }
    return stl::shared_ptr<QMSkillUnit>();
}

bool QMBattleNpc::WriteBattleUnitDefine(NetWriteStream& stream) {
    // Without a record there is no id to name the monster by.
    const BattleNpcAttribute* record = GetNpcAttribute();
    if (!record) return false;
    const unsigned char kindByte = kDefineKind;
    stream.Write(&kindByte, 1);
    stream.WriteUInt32(record->ID);
    return true;
}

// Starts at the record id, so the kind byte written first by WriteBattleUnitDefine must already
// have been consumed. A read error or an unknown id fails before the unit is changed.
bool QMBattleNpc::ReadBattleUnitDefine(NetReadStream& stream) {
    const unsigned id = stream.ReadUInt32();
    if (stream.error) return false;
    BattleNpcAttribute* record =
        AttributeContent::__LoadAttributeList__<BattleNpcAttribute>("db/BattleNpcAttribute.xml").FindAttribute(id);
    if (!record) return false;
    return Initialize(record);
}

// Looks at what follows the last dot, case included: "a.b.png" is a texture, "a.PNG" is not.
bool QMBattleNpc::IsTextureFile(const char* path) {
    if (!path) return false;
    const char* dot = std::strrchr(path, '.');
    if (!dot) return false;
    for (const char* ext : qmbattlenpc_detail::kTextureExtensions)
        if (std::strcmp(dot + 1, ext) == 0) return true;
    return false;
}

// Warms the caches for the skills present now, so it belongs after they are filled. Textures load
// asynchronously through the texture cache, other files go to the file cache, and the skills'
// actions are prepared only if the unit has an action shape.
void QMBattleNpc::PreloadSkillEffect() {
    for (const stl::shared_ptr<QMSkillUnit>& unit : skills) {
        if (!unit) continue;
        const SkillAttribute* record = unit->GetSkillAttribute();
        if (!record) continue;
        for (const kdx_singlebyte::XString& path : record->Refs) {
            if (path.IsEmpty()) continue;
            if (IsTextureFile(path.c_str())) {
                cocos2d::CCTextureCache::sharedTextureCache()->addImageAsync(path.c_str());
            } else if (cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils()) {
                if (cocos2d::CCCacheFileUtils* cache = files->getCacheFileUtils()) cache->cacheFile(path.c_str(), "rb");
            }
        }
        if (actionShape) {
            for (const kdx_singlebyte::XString& act : record->Acts) actionShape->PrepareFileByActName(act.c_str());
        }
    }
}

}  // namespace Tessarine
