#pragma once
// Shared by the formation page and bonus popup tests: the famous fixture
// with a formation table of its own (put back afterwards) and the formation
// page inside the roster dialog.
//
// Chains (first level id -> levels), over the famous fixture's persons
// (纪晓岚 state 2, 曾国藩 state 1 acquainted; 林则徐 not):
//   11 -> 12 -> 13  12 asks 纪晓岚 益友 and 曾国藩 初识 (met), 13 asks
//                   纪晓岚 知己 (not met); 13 gives strength, constitution
//                   and wisdom only (slots 12..14)
//   21 -> 22        22 asks nobody
//   31 -> 32        31 has five bonus slots; 32 asks 林则徐 (not acquainted)
//   41, 51          single levels of 2000000000 life each
// Life bonus: 12 gives 5 % (per mille 50), 22 gives 20 points.

#include <memory>
#include <string>
#include <vector>

#include "cocos2d/CCMenuItem.h"
#include "tables/FamousAttribute.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/screens/hero/FamousFormationAttributeLayer.h"
#include "ui/screens/hero/FamousFormationLayer.h"
#include "ui/screens/hero/FamousTestSupport.h"

namespace famous_formation_test_support {

using famous_test_support::FamousGuidText;

inline std::string FormationGuidText(unsigned int id) {
    char text[64];
    std::snprintf(text, sizeof text, "F00000%02u-0000-0000-0000-0000000000%02u", id, id);
    return text;
}

struct Member {
    unsigned int person;
    unsigned int state;
};

inline std::string FormationRow(unsigned int id, unsigned int first, unsigned int next, unsigned int level,
                                unsigned int quality, const char* name, const char* icon,
                                const std::string& bonus, const std::vector<Member>& members) {
    std::string row = "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + FormationGuidText(id) +
                      "\" strFormationName=\"" + name + "\" Icon=\"ui/image/famous/formation/" + icon +
                      ".png\" nLv=\"" + std::to_string(level) + "\" nQuality=\"" + std::to_string(quality) +
                      "\" FormationLev1=\"" + FormationGuidText(first) + "\"";
    if (next) row += " nextFormation=\"" + FormationGuidText(next) + "\"";
    row += "><BD " + bonus + "/>";
    for (const Member& m : members)
        row += "<FamousFormation GUID=\"" + FamousGuidText(m.person) + "\" state=\"" +
               std::to_string(m.state) + "\"/>";
    return row + "</item>";
}

inline std::string FormationTable() {
    using namespace famous_test_support;
    std::string t = "<Table IID=\"1680742286262617742\" NextID=\"52\" ReuseID=\"1\" Version=\"1\">";
    t += FormationRow(11, 11, 12, 1, 2, "文臣阵", "icon_poet", "PhysicDamage=\"10\"", {{kJi, 1}});
    t += FormationRow(12, 11, 13, 2, 3, "文臣阵", "icon_poet", "MaxLife=\"0;50\"", {{kJi, 2}, {kZeng, 1}});
    t += FormationRow(13, 11, 0, 3, 4, "文臣阵", "icon_poet",
                      "Strenth=\"5\" Dexterity=\"5\" Intelligence=\"0;30\"", {{kJi, 3}});
    t += FormationRow(21, 21, 22, 1, 1, "清风阵", "icon_sage", "MaxMana=\"30\"", {});
    t += FormationRow(22, 21, 0, 2, 2, "清风阵", "icon_sage", "MaxLife=\"20\"", {});
    t += FormationRow(
        31, 31, 32, 1, 5, "海防阵", "icon_general",
        "MaxLife=\"0;50\" MaxMana=\"40\" OriginAnger=\"3\" PhysicDamage=\"25\" MagicDamage=\"25\" "
        "PhysicDefence=\"12\"",
        {{kZeng, 1}});
    t += FormationRow(32, 31, 0, 2, 5, "海防阵", "icon_general", "PhysicDefence=\"30\"",
                      {{kLin, 1}, {kZeng, 1}});
    t += FormationRow(41, 41, 0, 1, 0, "长生阵", "icon_strategist", "MaxLife=\"2000000000\"", {});
    t += FormationRow(51, 51, 0, 1, 0, "长寿阵", "icon_strategist", "MaxLife=\"2000000000\"", {});
    return t + "</Table>";
}

class FormationFixture : public famous_test_support::FamousFixture {
protected:
    typedef Tessarine::CFamousFormationLayer P;
    typedef Tessarine::CFamousFormationAttributeLayer A;

    void SetUp() override {
        FamousFixture::SetUp();
        if (HasFatalFailure()) return;
        formations.reset(new table_test_support::StoreTableSwap<Tessarine::FormationAttribute>(
            Tessarine::AttributeContent::TableOf<Tessarine::FormationAttribute>(), FormationTable()));
    }
    void TearDown() override {
        page = nullptr;
        FamousFixture::TearDown();
        // The subjects point at this table's records: they are gone by now.
        formations.reset();
    }

    // The roster dialog for `of` on its formation tab, with the formation page.
    P* openPage(stl::shared_ptr<Tessarine::QMHeroUnit> of = stl::shared_ptr<Tessarine::QMHeroUnit>()) {
        if (!open(of)) return nullptr;
        screen->btnFormation(nullptr);
        page = screen->getFormationLayer();
        if (!page) {
            page = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<P>(F::kFormationLayoutPath,
                                                                                      screen);
            if (!page) return nullptr;
            page->SetMaster(of ? of : hero);
            page->setVisible(true);
        }
        frame(0.0f);
        takeFrames();
        clearToasts();
        return page;
    }

    // Card n of the page, or null.
    Tessarine::FamousFormationIconCtl* card(unsigned int n) {
        Tessarine::CommonPageScroll* grid = page ? page->getGrid() : nullptr;
        return grid && n < grid->getUnitCounts()
                   ? dynamic_cast<Tessarine::FamousFormationIconCtl*>(grid->getUnit(n))
                   : nullptr;
    }
    cocos2d::CCNode* part(unsigned int n, int tag) {
        cocos2d::CCNode* c = card(n);
        return c ? Tessarine::NodeUtil::getDeepChildByTag(c, tag) : nullptr;
    }
    bool shown(unsigned int n, int tag) {
        cocos2d::CCNode* p = part(n, tag);
        return p && p->isVisible();
    }
    // (tag, card id) of every card in grid order.
    std::vector<std::pair<int, int>> cards() {
        std::vector<std::pair<int, int>> out;
        for (unsigned int n = 0; card(n); ++n)
            out.push_back(std::make_pair(card(n)->getTag(), card(n)->formationId));
        return out;
    }
    cocos2d::CCMenuItem* upgradeButton(unsigned int n) {
        return dynamic_cast<cocos2d::CCMenuItem*>(part(n, P::kUpgradeButtonTag));
    }

    static const Tessarine::FormationAttribute* level(unsigned int id) {
        return Tessarine::AttributeContent::TableOf<Tessarine::FormationAttribute>().FindAttribute(id);
    }
    // The hero's persons as the fixture's page has them, and no formation.
    void resetFamous() {
        const std::string text = famous_test_support::FamousPage();
        kdx_singlebyte::XmlParse doc;
        ASSERT_NE(nullptr, doc.Parse(text.c_str(), static_cast<unsigned long>(text.size())));
        ASSERT_TRUE(famousOf().SerializeXml(doc, 1, 0));
        famousOf().FinishSerializeXml(1, 0);
    }
    // The hero owns these levels (one per chain).
    void own(std::initializer_list<unsigned int> ids) {
        for (unsigned int id : ids) famousOf().SynFormation(id);
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::FormationAttribute>> formations;
    P* page = nullptr;
};

}  // namespace famous_formation_test_support
