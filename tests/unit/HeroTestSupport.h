#pragma once
// Shared by the hero tests: a probe subject kind, a fixture whose level, VIP
// and opening-rule tables are set by each test (and put back afterwards) with
// an empty subject registry, and helpers that make a prepared hero and feed
// it a snapshot.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "subject/QMSubject.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeContent.h"
#include "tables/TableTestSupport.h"
#include "unit/GoodsTestSupport.h"
#include "unit/QMHeroUnit.h"

namespace hero_test_support {

using Tessarine::QMHeroUnit;
using Tessarine::QMSubject;

// A kind that records what the hero does to it.
class HeroProbeSubject : public QMSubject {
public:
    explicit HeroProbeSubject(const char* kindName = "HeroProbe") : name(kindName) {}

    bool Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) override {
        return QMSubject::Initialize(ownerHero, bit, parentSubject);
    }
    bool SerializeXml(kdx_singlebyte::XmlNode&, signed char, signed char) override { return true; }
    void FinishSerializeXml(signed char load, signed char flag) override {
        finishCalls.push_back(std::make_pair(static_cast<int>(load), static_cast<int>(flag)));
    }
    void OnOwnerExteriorChanged(unsigned int exteriorId) override { exteriors.push_back(exteriorId); }
    const char* get_SubjectName() const override { return name; }
    int get_Version() const override { return 1; }

    const char* name;
    std::vector<std::pair<int, int>> finishCalls;
    std::vector<unsigned> exteriors;
};

// Kinds registered through the factory by name.
class HeroProbeKindA : public HeroProbeSubject {
public:
    HeroProbeKindA() : HeroProbeSubject("HeroProbeA") {}
};
class HeroProbeKindB : public HeroProbeSubject {
public:
    HeroProbeKindB() : HeroProbeSubject("HeroProbeB") {}
};
class HeroProbeKindHigh : public HeroProbeSubject {
public:
    HeroProbeKindHigh() : HeroProbeSubject("HeroProbeHigh") {}
};

inline std::string ReadFixtureText(const char* relative) {
    std::ifstream in(std::string(TEST_FIXTURES_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Parses text and loads it into the hero as the application does; false when
// it does not parse.
inline bool LoadSnapshot(QMHeroUnit& hero, const std::string& text) {
    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(text.c_str(), static_cast<unsigned long>(text.size()))) return false;
    return hero.SerializeXml(doc, 1, 0);
}

class HeroFixture : public goods_test_support::GoodsFixture {
protected:
    void SetUp() override {
        GoodsFixture::SetUp();
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        savedLevels = store.heroLevels;
        savedVip = store.vipCapabilities;
        savedRules = store.mainBtnOpenRules;
        savedLoaded = store.globalDatabaseLoaded.load();
        store.heroLevels.clear();
        store.vipCapabilities.clear();
        store.mainBtnOpenRules.clear();
        store.globalDatabaseLoaded.store(true);
        Tessarine::QMSubjectFactory::ClearAllFactory();
        table_test_support::StartLogCapture();
    }

    void TearDown() override {
        table_test_support::StopLogCapture();
        Tessarine::QMSubjectFactory::ClearAllFactory();
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        store.heroLevels = savedLevels;
        store.vipCapabilities = savedVip;
        store.mainBtnOpenRules = savedRules;
        store.globalDatabaseLoaded.store(savedLoaded);
        GoodsFixture::TearDown();
    }

    // A hero made as the application makes it, prepared for profession 1
    // (the fixture record: level 1, "MaxLife" 500, "MaxMana" 200).
    static stl::shared_ptr<QMHeroUnit> PreparedHero() {
        stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
        EXPECT_TRUE(hero->PrepareLoad(static_cast<Tessarine::ProfessionClassify>(1)));
        return hero;
    }

    static void SetVipThresholds(const std::vector<int>& thresholds) {
        Tessarine::theAtt.vipCapabilities.clear();
        for (int t : thresholds) {
            Tessarine::VipCapability row;
            row.chargeGold = t;
            Tessarine::theAtt.vipCapabilities.push_back(row);
        }
    }

    // Rows of levels 1, 2, ... as db/csv/level.csv has them.
    static void SetLevelRows(const std::vector<int>& exps) {
        Tessarine::theAtt.heroLevels.clear();
        for (int e : exps) {
            Tessarine::HeroLevelTable row;
            row.exp = e;
            row.level = static_cast<int>(Tessarine::theAtt.heroLevels.size()) + 1;
            Tessarine::theAtt.heroLevels.push_back(row);
        }
    }

    std::vector<Tessarine::HeroLevelTable> savedLevels;
    std::vector<Tessarine::VipCapability> savedVip;
    std::vector<Tessarine::MainBtnOpenRuleAtt> savedRules;
    bool savedLoaded = false;
};

}  // namespace hero_test_support
