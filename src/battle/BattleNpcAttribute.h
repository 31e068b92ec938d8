#pragma once
// The record of every monster and battle NPC: a fighter record with its kind,
// display scale, entrance show, related town NPCs and hue.

#include <cstdint>
#include <vector>

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "battle/BattleData.h"

namespace Tessarine {

// Kind of a battle NPC; it picks the unit's battle controller.
enum NpcClassify : int {
    NPC_Monster = 0,
    NPC_WorldBoss = 5,
    NPC_Boss = 11,
    NPC_PlayerLike = 13,
};

class BattleNpcAttribute : public BattleAttribute {
public:
    BattleNpcAttribute();
    explicit BattleNpcAttribute(_Ctor tag);
    BattleNpcAttribute(const BattleNpcAttribute& other) = default;
    BattleNpcAttribute& operator=(const BattleNpcAttribute& other) = default;
    ~BattleNpcAttribute() override {}

    // The fighter keys first, then "Classify", "Scale", "BShow",
    // "RefPopulace"; "ShapeColor" is read only, over "ShapeColorH".
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    // Appends the animation files the monster needs: each .tpxml of its
    // action list and the texture file that .tpxml names.
    void CollectRefFiles(std::vector<kdx_singlebyte::XString>& files) const;

    NpcClassify Classify;
    float Scale;  // 1 when constructed; an absent key reads 0
    _GUID BShow;  // a MonsterShowAttribute
    std::vector<_GUID> RefPopulace;
};

}  // namespace Tessarine
