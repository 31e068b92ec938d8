// Monster placements: facing left unless the file says otherwise, facing keys
// written only when false, looks from the battle NPC record, the ignored
// placement flag, the scale fallback and clones.

#include "map/MonsterShape.h"

#include <gtest/gtest.h>

#include <string>

#include "PlacementTestSupport.h"
#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCSprite.h"
#include "map/Layer.h"
#include "map/Shape.h"

namespace monstershape_test {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using placement_test_support::kNpcSprite;
using placement_test_support::PlacementFixture;
using Tessarine::MonsterShape;

// GUID of a record in the fixture's battle NPC table. The expected H 90, S 5, L -5 and sprite file
// come from that record.
const char* const kBandit = "B0000011-0000-0000-0000-000000000011";

class MonsterShapeTest : public PlacementFixture {
protected:
    // Puts the attributes into a monster Shape element and reads it. The shape comes back even
    // when the element is refused, so a case that cares must look at read as well as the pointer.
    REF<MonsterShape> Monster(const std::string& attributes, bool* read = nullptr) {
        return Placed<MonsterShape>(Tessarine::kMonsterShapeClassID,
                                    "<Shape ClassID=\"0x71FCD4935257A114\" " + attributes + "/>", read);
    }
};

TEST_F(MonsterShapeTest, WithoutFacingKeysItIsMirroredFacesLeftAndWritesNeither) {
    bool read = false;
    REF<MonsterShape> monster =
        Monster(std::string("Flags=\"1\" Location=\"300;80\" ZBias=\"1\" Scale=\"1.25\" Monster=\"") + kBandit + "\"",
                &read);
    ASSERT_TRUE(monster);
    EXPECT_TRUE(read);
    // The literal ties the class ID constant to the number written in the element.
    EXPECT_EQ(monster->get_ClassID(), 0x71FCD4935257A114ULL);
    EXPECT_EQ(monster->get_idMonster(), _String2Guid(kBandit));
    EXPECT_FLOAT_EQ(monster->Location.x, 300.0f);
    EXPECT_EQ(monster->ZBias, 1);
    EXPECT_FLOAT_EQ(monster->get_Scale(), 1.25f);
    EXPECT_TRUE(monster->IsFlip());
    EXPECT_TRUE(monster->IsFaceLeft());
    EXPECT_TRUE(PlacementFixture::Mirrored(*monster));
    // Looks from the battle NPC record, idling.
    EXPECT_FLOAT_EQ(monster->H, 90.0f);
    EXPECT_FLOAT_EQ(monster->S, 5.0f);
    EXPECT_FLOAT_EQ(monster->L, -5.0f);
    EXPECT_STREQ(monster->get_SpriteFile().c_str(), kNpcSprite);
    EXPECT_STREQ(monster->get_ActName().c_str(), "待机");

    // Written to a fresh node, so an attribute found there was put there by this call. Both facing
    // values are true here, which is what a missing key reads as, so leaving the keys out loses
    // nothing.
    XmlNode out(XString("Shape"));
    ASSERT_TRUE(monster->SerializeXml(out, false));
    EXPECT_EQ(out.FindAttrib("Fp"), nullptr);
    EXPECT_EQ(out.FindAttrib("Left"), nullptr);
    // Compared with the text _Guid2StringA makes, not with kBandit itself, so the check does not
    // depend on how the GUID is spelled out.
    EXPECT_STREQ(out.FindAttribValue("Monster").c_str(), _Guid2StringA(_String2Guid(kBandit)).c_str());
}

TEST_F(MonsterShapeTest, FalseFacingKeysAreReadAndWrittenAsFalse) {
    // Fp sets IsFlip and Left sets IsFaceLeft; the two are independent, as the mixed case below
    // shows. False may be written as the word or as 0.
    REF<MonsterShape> monster =
        Monster(std::string("Flags=\"1\" Fp=\"False\" Left=\"False\" Monster=\"") + kBandit + "\"");
    ASSERT_TRUE(monster);
    EXPECT_FALSE(monster->IsFlip());
    EXPECT_FALSE(monster->IsFaceLeft());
    EXPECT_FALSE(PlacementFixture::Mirrored(*monster));

    XmlNode out(XString("Shape"));
    ASSERT_TRUE(monster->SerializeXml(out, false));
    EXPECT_STREQ(out.FindAttribValue("Fp").c_str(), "False");
    EXPECT_STREQ(out.FindAttribValue("Left").c_str(), "False");

    // Mixed: a file that mirrors but faces right.
    REF<MonsterShape> mixed = Monster(std::string("Flags=\"1\" Fp=\"True\" Left=\"0\" Monster=\"") + kBandit + "\"");
    ASSERT_TRUE(mixed);
    EXPECT_TRUE(mixed->IsFlip());
    EXPECT_FALSE(mixed->IsFaceLeft());
}

TEST_F(MonsterShapeTest, TheIgnoredPlacementBitRefusesTheElement) {
    // Starts as true so that the false below must have come from the read.
    bool read = true;
    REF<MonsterShape> monster = Monster(std::string("Flags=\"256\" Monster=\"") + kBandit + "\"", &read);
    ASSERT_TRUE(monster);
    EXPECT_FALSE(read);
    // The refusal leaves the shape blank: no monster GUID is taken and no sprite is made, although
    // the element names a known record.
    EXPECT_EQ(monster->get_idMonster(), _GUID());
    EXPECT_EQ(monster->GetSprite(), nullptr);
}

TEST_F(MonsterShapeTest, AZeroOrMissingScaleReadsAsOne) {
    // The empty string leaves the attribute out altogether, so the loop covers both a zero and a
    // missing scale.
    for (const char* scale : {"Scale=\"0\"", ""}) {
        REF<MonsterShape> monster = Monster(std::string("Flags=\"1\" ") + scale + " Monster=\"" + kBandit + "\"");
        ASSERT_TRUE(monster);
        EXPECT_FLOAT_EQ(monster->get_Scale(), 1.0f) << scale;
    }
}

TEST_F(MonsterShapeTest, MadeByTheScreenItFacesLeftOnceItHasARecord) {
    // Made directly, without reading an element, so both facing values here are the defaults.
    // There is no sprite to mirror until a known record is set.
    REF<MonsterShape> monster;
    monster.CreateInstance();
    EXPECT_TRUE(monster->IsFlip());
    EXPECT_TRUE(monster->IsFaceLeft());

    // An unknown record changes only the GUID.
    monster->set_idMonster(_String2Guid("B0000099-0000-0000-0000-000000000099"));
    EXPECT_EQ(monster->GetSprite(), nullptr);
    EXPECT_FLOAT_EQ(monster->H, 0.0f);

    monster->set_idMonster(_String2Guid(kBandit));
    EXPECT_STREQ(monster->get_SpriteFile().c_str(), kNpcSprite);
    EXPECT_TRUE(PlacementFixture::Mirrored(*monster));

    // Overwrites the hue so that the 90 afterwards can only come from UpdateShapeColor taking it
    // from the record again.
    monster->H = 0.0f;
    monster->UpdateShapeColor();
    EXPECT_FLOAT_EQ(monster->H, 90.0f);
}

TEST_F(MonsterShapeTest, ClonesKeepTheRecordAndTheFacing) {
    // Fp is missing and so true, while Left is false. The copy must keep the two apart: it is
    // mirrored yet does not face left, which shows that the mirroring follows IsFlip.
    REF<MonsterShape> monster = Monster(std::string("Flags=\"1\" Left=\"False\" Monster=\"") + kBandit + "\"");
    ASSERT_TRUE(monster);
    layer->m_vShapes.push_back(REF<Tessarine::Shape>(monster.get()));
    REF<Tessarine::Shape> made = monster->Clone();
    MonsterShape* copy = dynamic_cast<MonsterShape*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->get_idMonster(), monster->get_idMonster());
    EXPECT_TRUE(copy->IsFlip());
    EXPECT_FALSE(copy->IsFaceLeft());
    EXPECT_TRUE(PlacementFixture::Mirrored(*copy));
    // Clone also adds the copy to the end of the layer's list, so a caller must not add it again.
    EXPECT_EQ(layer->m_vShapes.back().get(), made.get());
}

}  // namespace monstershape_test
