// NPC placements: the keys of a scene file's NPC shape, looks from the NPC
// record, the ignored-placement flag, the rules kept and written, facing,
// the scale fallback, colour refresh and clones.

#include "map/PopulaceShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PlacementTestSupport.h"
#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCSprite.h"
#include "map/Layer.h"
#include "map/Shape.h"
#include "tables/PopulaceAttribute.h"

namespace populaceshape_test {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using placement_test_support::kNpcSprite;
using placement_test_support::PlacementFixture;
using Tessarine::PopulaceShape;

// Guid of the first item in the fixture's NPC table, whose action "坐" is in the sprite file and
// whose colour is 30, -20, 10. It must stay equal to the Guid in kNpcTable, or the tests built on
// it find no record.
const char* const kTeaMaster = "4C000011-0000-0000-0000-000000000011";
// Guid of the second item, whose action "飞" is not in the sprite file and which sets no colour.
const char* const kWanderer = "4C000012-0000-0000-0000-000000000012";

// The attributes are pasted in as they stand, so the caller supplies its own quoting and the
// spaces between keys.
std::string NpcElement(const std::string& attributes, const std::string& children = std::string()) {
    return "<Shape ClassID=\"0x344BE80050F68849\" " + attributes + ">" + children + "</Shape>";
}

// Looks at direct children only. The pointers are borrowed from the node, so they must not be used
// once it is gone or its children change.
std::vector<const XmlNode*> NpcRules(const XmlNode& node) {
    std::vector<const XmlNode*> out;
    for (const REF<XmlNode>& child : node.m_Nodes)
        if (child && child->m_NameText.name == XString("rule")) out.push_back(child.get());
    return out;
}

class PopulaceShapeTest : public PlacementFixture {
protected:
    // Placed hands the shape back even when the element is refused, so a test can look at what a
    // failed load left behind. The result of the load comes out through read.
    REF<PopulaceShape> Npc(const std::string& attributes, const std::string& children = std::string(),
                           bool* read = nullptr) {
        return Placed<PopulaceShape>(Tessarine::kPopulaceShapeClassID, NpcElement(attributes, children), read);
    }
};

TEST_F(PopulaceShapeTest, ReadsItsKeysAndTakesItsLooksFromTheRecord) {
    // Starts as false so that the true expected below has to come from the load.
    bool read = false;
    REF<PopulaceShape> npc = Npc(std::string("Flags=\"1\" Location=\"100;50\" ZBias=\"3\" Scale=\"2\" Populace=\"") +
                                     kTeaMaster + "\" BID=\"7\" Show=\"True\"",
                                 "<rule Classify=\"1\" Mission=\"101\" Show=\"1\"/>", &read);
    ASSERT_TRUE(npc);
    EXPECT_TRUE(read);
    // The number is spelled out, not taken from the constant, because scene files store it and it
    // must not drift.
    EXPECT_EQ(npc->get_ClassID(), 0x344BE80050F68849ULL);
    EXPECT_TRUE(npc->IsVisible());
    EXPECT_FLOAT_EQ(npc->Location.x, 100.0f);
    EXPECT_FLOAT_EQ(npc->Location.y, 50.0f);
    EXPECT_EQ(npc->ZBias, 3);
    EXPECT_FLOAT_EQ(npc->get_Scale(), 2.0f);
    EXPECT_EQ(npc->BID, 7u);
    EXPECT_TRUE(npc->Show);
    EXPECT_EQ(npc->get_idPopulace(), _String2Guid(kTeaMaster));

    // The record's colour change, sprite file and own action.
    EXPECT_FLOAT_EQ(npc->H, 30.0f);
    EXPECT_FLOAT_EQ(npc->S, -20.0f);
    EXPECT_FLOAT_EQ(npc->L, 10.0f);
    // The element names neither a sprite nor an action, so both can only have come from the
    // record.
    EXPECT_STREQ(npc->get_SpriteFile().c_str(), kNpcSprite);
    EXPECT_STREQ(npc->get_ActName().c_str(), "坐");
    // Fatal, since the next line goes through the pointer, and since Mirrored also answers false
    // for a shape without a sprite.
    ASSERT_NE(npc->GetSprite(), nullptr);
    EXPECT_EQ(npc->GetSprite()->getParent(), layer->GetNode());
    EXPECT_FALSE(npc->IsFaceLeft());
    EXPECT_FALSE(placement_test_support::PlacementFixture::Mirrored(*npc));

    ASSERT_EQ(npc->m_vRules.size(), 1u);
    EXPECT_TRUE(npc->m_bHasRules);
    EXPECT_EQ(npc->m_vRules[0].Classify, Tessarine::PopulaceHide_MissionHeld);
    EXPECT_EQ(npc->m_vRules[0].Mission, 101u);
    EXPECT_EQ(npc->m_vRules[0].Show, 1);
}

TEST_F(PopulaceShapeTest, AnActionTheSpriteLacksFallsBackToIdle) {
    REF<PopulaceShape> npc = Npc(std::string("Flags=\"1\" Populace=\"") + kWanderer + "\"");
    ASSERT_TRUE(npc);
    EXPECT_STREQ(npc->get_SpriteFile().c_str(), kNpcSprite);
    // The record asks for "飞" but the sprite file lists only "待机" and "坐", so the figure stands in
    // "待机" and not under a name with no frames.
    EXPECT_STREQ(npc->get_ActName().c_str(), "待机");
    EXPECT_FLOAT_EQ(npc->H, 0.0f);
}

TEST_F(PopulaceShapeTest, AnUnknownRecordLeavesAnEmptyFigure) {
    bool read = false;
    REF<PopulaceShape> npc =
        Npc("Flags=\"1\" Populace=\"4C000099-0000-0000-0000-000000000099\" BID=\"4\"", std::string(), &read);
    // A lookup that finds nothing does not fail the load: the id is kept as read, the keys after
    // it are still taken, and only the looks stay empty.
    ASSERT_TRUE(npc);
    EXPECT_TRUE(read);
    EXPECT_EQ(npc->get_idPopulace(), _String2Guid("4C000099-0000-0000-0000-000000000099"));
    EXPECT_TRUE(npc->get_SpriteFile().IsEmpty());
    EXPECT_EQ(npc->GetSprite(), nullptr);
    EXPECT_EQ(npc->BID, 4u);
}

TEST_F(PopulaceShapeTest, TheIgnoredPlacementBitRefusesTheElementBeforeAnythingElse) {
    // Starts as true so that the false expected below has to come from the load.
    bool read = true;
    REF<PopulaceShape> npc =
        Npc(std::string("Flags=\"257\" Populace=\"") + kTeaMaster + "\" BID=\"9\" Show=\"True\"", std::string(), &read);
    ASSERT_TRUE(npc);
    EXPECT_FALSE(read);
    // The element gives 9 and True. Flags 257 is 256 + 1, and since Flags 1 loads in the other
    // tests it is the 256 bit that stops the load before these keys are read.
    EXPECT_EQ(npc->BID, 0u);
    EXPECT_FALSE(npc->Show);
    EXPECT_EQ(npc->get_idPopulace(), _GUID());
    EXPECT_EQ(npc->GetSprite(), nullptr);

    // Nor is such a placement written.
    XmlNode out(XString("Shape"));
    EXPECT_FALSE(npc->SerializeXml(out, false));
}

TEST_F(PopulaceShapeTest, AZeroOrMissingScaleReadsAsOne) {
    // An exact zero, no key at all, and a value so small that the test for zero must allow a
    // tolerance.
    for (const char* scale : {"Scale=\"0\"", "", "Scale=\"0.000001\""}) {
        REF<PopulaceShape> npc = Npc(std::string("Flags=\"1\" ") + scale + " Populace=\"" + kTeaMaster + "\"");
        ASSERT_TRUE(npc);
        EXPECT_FLOAT_EQ(npc->get_Scale(), 1.0f) << scale;
    }
}

TEST_F(PopulaceShapeTest, OnlyValidRulesAreKeptAndWrittenBack) {
    // Of the four, 2 has no mission and 9 is not a known kind, even with both numbers given, so
    // both are dropped. Kind 4 has its battle, and the empty rule counts as the kind that needs no
    // number. That leaves two, in file order.
    REF<PopulaceShape> npc = Npc(std::string("Flags=\"1\" Populace=\"") + kTeaMaster + "\"",
                                 "<rule Classify=\"2\"/><rule Classify=\"9\" Mission=\"5\" Battle=\"5\"/>"
                                 "<rule Classify=\"4\" Battle=\"12\"/><rule/>");
    ASSERT_TRUE(npc);
    ASSERT_EQ(npc->m_vRules.size(), 2u);
    EXPECT_EQ(npc->m_vRules[0].Classify, Tessarine::PopulaceHide_BattleScheduled);
    EXPECT_EQ(npc->m_vRules[1].Classify, Tessarine::PopulaceHide_Always);
    // A rule without "Show" hides.
    EXPECT_EQ(npc->m_vRules[1].Show, 0);

    // A rule set afterwards that is not valid is not written.
    Tessarine::PopulaceShowHideRule invalid;
    invalid.Classify = Tessarine::PopulaceHide_MissionCompleted;
    // Pushed straight into the list, past the check made on reading, so the writer has to check
    // again: three rules held, two written.
    npc->m_vRules.push_back(invalid);
    XmlNode out(XString("Shape"));
    ASSERT_TRUE(npc->SerializeXml(out, false));
    const std::vector<const XmlNode*> rules = NpcRules(out);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_STREQ(rules[0]->FindAttribValue("Battle").c_str(), "12");

    // Kind 1 lacks its mission, and kind 3 has a battle where it needs a mission. With nothing
    // kept the flag is false, so it follows the kept rules and not the child elements.
    REF<PopulaceShape> none = Npc(std::string("Flags=\"1\" Populace=\"") + kTeaMaster + "\"",
                                  "<rule Classify=\"1\"/><rule Classify=\"3\" Battle=\"2\"/>");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->m_vRules.empty());
    EXPECT_FALSE(none->m_bHasRules);
}

TEST_F(PopulaceShapeTest, WritesItsKeysAndReadsThemBack) {
    REF<PopulaceShape> npc =
        Npc(std::string("Flags=\"1\" Location=\"40;30\" ZBias=\"2\" Scale=\"1.5\" Populace=\"") + kTeaMaster +
                "\" BID=\"8\" Show=\"True\" Flip=\"True\" FaceLeft=\"True\"",
            "<rule Classify=\"3\" Mission=\"77\" Show=\"1\"/>");
    ASSERT_TRUE(npc);
    XmlNode out(XString("Shape"));
    ASSERT_TRUE(npc->SerializeXml(out, false));
    std::vector<kdx_singlebyte::XmlAttrib> attribs = out.m_Attribs;
    // Sorted on a copy, so the keys are compared in index order whatever order the node holds them
    // in.
    std::sort(attribs.begin(), attribs.end(), kdx_singlebyte::CmpXmlAttributeIndex);
    std::vector<std::string> keys;
    for (const kdx_singlebyte::XmlAttrib& a : attribs) keys.push_back(a.name.c_str());
    // The whole list is compared, so one key too many fails as well. No sprite, action or colour
    // key is written: those come from the record again on reading.
    EXPECT_EQ(keys, (std::vector<std::string>{"Flags", "Location", "ZBias", "Scale", "Populace", "BID", "Show", "Flip",
                                              "FaceLeft"}));

    // A fresh shape reads the very node just written, so each value below has passed through both
    // directions.
    REF<Tessarine::Shape> made = Tessarine::Shape::makeShapeFromClassID(layer, Tessarine::kPopulaceShapeClassID);
    REF<PopulaceShape> again(dynamic_cast<PopulaceShape*>(made.get()));
    ASSERT_TRUE(again);
    ASSERT_TRUE(again->SerializeXml(out, true));
    EXPECT_FLOAT_EQ(again->Location.x, 40.0f);
    EXPECT_EQ(again->ZBias, 2);
    EXPECT_FLOAT_EQ(again->get_Scale(), 1.5f);
    EXPECT_EQ(again->BID, 8u);
    EXPECT_TRUE(again->Show);
    EXPECT_TRUE(again->IsFlip());
    EXPECT_TRUE(again->IsFaceLeft());
    ASSERT_EQ(again->m_vRules.size(), 1u);
    EXPECT_EQ(again->m_vRules[0].Mission, 77u);
}

TEST_F(PopulaceShapeTest, AFlipReadBeforeTheSpriteMirrorsTheNewSprite) {
    REF<PopulaceShape> npc = Npc(std::string("Flags=\"1\" Flip=\"True\" Populace=\"") + kTeaMaster + "\"");
    ASSERT_TRUE(npc);
    EXPECT_TRUE(npc->IsFlip());
    EXPECT_TRUE(placement_test_support::PlacementFixture::Mirrored(*npc));
    // The final SetFlip of the load changed nothing more.
    npc->SetFlip(true);
    // Setting the same flip again must not negate the scale a second time, which would turn the
    // sprite back.
    EXPECT_TRUE(placement_test_support::PlacementFixture::Mirrored(*npc));
}

TEST_F(PopulaceShapeTest, ColourIsTakenFromTheRecordAgain) {
    REF<PopulaceShape> npc = Npc(std::string("Flags=\"1\" Populace=\"") + kTeaMaster + "\"");
    ASSERT_TRUE(npc);
    // Cleared first, so the values below can only come from the refresh.
    npc->H = npc->S = npc->L = 0.0f;
    npc->UpdateShapeColor();
    EXPECT_FLOAT_EQ(npc->H, 30.0f);
    EXPECT_FLOAT_EQ(npc->S, -20.0f);
    EXPECT_FLOAT_EQ(npc->L, 10.0f);

    // Without a record the colour stays as it is.
    npc->set_idPopulace(_String2Guid("4C000099-0000-0000-0000-000000000099"));
    // Neither the old record's 30 nor 0, so a refresh that put back either would be noticed.
    npc->H = 5.0f;
    npc->UpdateShapeColor();
    EXPECT_FLOAT_EQ(npc->H, 5.0f);
}

TEST_F(PopulaceShapeTest, ClonesKeepTheRecordButNotNumberShowOrRules) {
    REF<PopulaceShape> npc = Npc(std::string("Flags=\"1\" Location=\"60;20\" Populace=\"") + kTeaMaster +
                                     "\" BID=\"5\" Show=\"True\"",
                                 "<rule Classify=\"0\" Show=\"1\"/>");
    ASSERT_TRUE(npc);
    layer->m_vShapes.push_back(REF<Tessarine::Shape>(npc.get()));
    // Counted after the push, so the original is included and the clone must add exactly one.
    const size_t listed = layer->m_vShapes.size();

    REF<Tessarine::Shape> made = npc->Clone();
    PopulaceShape* copy = dynamic_cast<PopulaceShape*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, npc.get());
    EXPECT_EQ(copy->get_ClassID(), Tessarine::kPopulaceShapeClassID);
    EXPECT_EQ(copy->get_idPopulace(), npc->get_idPopulace());
    EXPECT_STREQ(copy->get_SpriteFile().c_str(), kNpcSprite);
    EXPECT_FLOAT_EQ(copy->Location.x, 60.0f);
    EXPECT_FLOAT_EQ(copy->H, 30.0f);
    // The source has BID 5, Show and one rule, so these defaults show that the clone was not given
    // them.
    EXPECT_EQ(copy->BID, 0u);
    EXPECT_FALSE(copy->Show);
    EXPECT_TRUE(copy->m_vRules.empty());
    EXPECT_FALSE(copy->m_bHasRules);
    // With an owner the clone joins the owner's shapes.
    ASSERT_EQ(layer->m_vShapes.size(), listed + 1);
    EXPECT_EQ(layer->m_vShapes.back().get(), made.get());
    // Pending texture loads hold the shapes until they arrive.
    ASSERT_TRUE(deliver());
    // One reference is held by made and one by the layer's list.
    EXPECT_EQ(made->GetRefCount(), 2);

    // Without one it is only returned.
    REF<PopulaceShape> loose;
    loose.CreateInstance();
    loose->set_idPopulace(_String2Guid(kWanderer));
    REF<Tessarine::Shape> looseCopy = loose->Clone();
    ASSERT_TRUE(deliver());
    // With no owner there is no list to hold it, so the returned reference is the only one and the
    // layer's count stays put.
    EXPECT_EQ(looseCopy->GetRefCount(), 1);
    EXPECT_EQ(layer->m_vShapes.size(), listed + 1);
}

}  // namespace populaceshape_test
