#pragma once
// Shared by the original spirit tests: the hero screens' main game layer and
// level-20 hero with a spirit subject, the training tables of each test (put
// back afterwards): four modes costing 1, 10, 2 and 20 pills; five price rows
// (copper 100 x (n + 1), gold 10 x (n + 1)); level 1 needs 400 progress and
// level 2 none; gold training from VIP 3 on), 50 pills, money, and lookups of
// the screen's labels, icons and buttons.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "net/packets/ProgressPackets.h"
#include "subject/QMCultureGodSubject.h"
#include "tables/CsvTables.h"
#include "tables/GlobalTables.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CRadioBtn.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/hero/HeroScreenTestSupport.h"
#include "ui/screens/hero/OriginalspiritLayer.h"

namespace originalspirit_test_support {

typedef Tessarine::OriginalspiritLayer O;


class SpiritFixture : public hero_screen_test_support::HeroScreenFixture {
protected:
    void SetUp() override {
        HeroScreenFixture::SetUp();
        if (HasFatalFailure()) return;
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        savedConsumes = store.godConsumes;
        savedPrices = store.cultureGods;
        savedLevels = store.cultures;
        savedVips = store.vipCapabilities;
        store.godConsumes.clear();
        const int pills[] = {1, 10, 2, 20};
        for (int p : pills) {
            Tessarine::GodConsumeAtt entry;
            entry.value1 = 5;
            entry.value3 = p;
            store.godConsumes.push_back(entry);
        }
        store.cultureGods.assign(5, Tessarine::CultureGod());
        for (int n = 0; n < 5; ++n) {
            store.cultureGods[static_cast<size_t>(n)].value2 = 100 * (n + 1);
            store.cultureGods[static_cast<size_t>(n)].value3 = 10 * (n + 1);
        }
        store.cultures.assign(3, Tessarine::CultureAttribute());
        store.cultures[0].value2 = 100;
        store.cultures[1].value2 = 400;
        store.cultures[2].value2 = 0;
        setGoldTrainingFrom(3, 6);

        spirit = stl::shared_ptr<Tessarine::QMCultureGodSubject>::make();
        ASSERT_TRUE(hero->AddSubject(spirit));
        hero->cultureGodSubject = spirit;
        hero->ModifySingleValue(Tessarine::SVC_Drug, 50, false, false);
        hero->ModifySingleValue(Tessarine::SVC_Proficiency, 321, false, false);
        hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 100000, false, false, false, false);
        hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 1000, false, false, false, false);
        takeFrames();
    }
    void TearDown() override {
        HeroScreenFixture::TearDown();
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        store.godConsumes = savedConsumes;
        store.cultureGods = savedPrices;
        store.cultures = savedLevels;
        store.vipCapabilities = savedVips;
    }

    // VIP rows 0 .. rows-1; gold training from `from` on (none when from >= rows).
    static void setGoldTrainingFrom(size_t from, size_t rows) {
        std::vector<Tessarine::VipCapability>& vips = Tessarine::theAtt.vipCapabilities;
        vips.assign(rows, Tessarine::VipCapability());
        for (size_t level = from; level < rows; ++level) vips[level].originalSpiritHatch = true;
    }
    void setVip(unsigned int level) { hero->ModifySingleValue(Tessarine::SVC_Vip, level, false, false); }

    // The screen as the main game layer opens it for the lead hero.
    O* open() {
        mainLayer->openOriginalDialog();
        frame(0.0f);
        screen = mainLayer->getOriginalspiritLayer();
        takeFrames();
        clearToasts();
        return screen;
    }

    static std::string text(cocos2d::CCNode* node) {
        Tessarine::CTTFLabel* label = dynamic_cast<Tessarine::CTTFLabel*>(node);
        return label && label->getString() ? label->getString() : "<none>";
    }
    // The amount an icon of the screen shows.
    std::string iconText(int tag) {
        Tessarine::IconValueCtl* icon = Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::IconValueCtl>(screen, tag);
        return icon ? text(Tessarine::NodeUtil::getDeepChildByTag(icon, Tessarine::IconValueCtl::kLabelTag))
                    : "<no icon>";
    }
    std::string labelText(int tag) { return text(Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::CTTFLabel>(screen, tag)); }
    // Child `part` of a stat row or radio node.
    cocos2d::CCNode* part(int tag, int part) {
        cocos2d::CCNode* node = Tessarine::NodeUtil::getDeepChildByTag(screen, tag);
        return node ? node->getChildByTag(part) : nullptr;
    }
    // A mode's radio button: it carries its node's tag.
    Tessarine::CRadioBtn* radio(int tag) { return dynamic_cast<Tessarine::CRadioBtn*>(part(tag, tag)); }
    bool enabled(int tag) {
        Tessarine::CMenuTTFLabel* button =
            dynamic_cast<Tessarine::CMenuTTFLabel*>(Tessarine::NodeUtil::getDeepChildByTag(screen, tag));
        EXPECT_NE(nullptr, button) << tag;
        return button && button->isEnabled();
    }
    bool nodeShown(int tag) {
        cocos2d::CCNode* node = Tessarine::NodeUtil::getDeepChildByTag(screen, tag);
        return node && node->isVisible();
    }
    // The checked radio tags.
    std::vector<int> checkedRadios() {
        std::vector<int> tags;
        for (int tag : {O::kRadioTenGold, O::kRadioTenCopper, O::kRadioOneGold, O::kRadioOneCopper})
            if (Tessarine::CRadioBtn* button = radio(tag))
                if (button->getChecked()) tags.push_back(tag);
        return tags;
    }

    // The frames of packet 326 with a mode, and of an operation log line.
    Frames cultureFrames(unsigned int mode) {
        return framesOf([&] {
            Tessarine::NetPacket_OriginalSpirit packet(Tessarine::QMCultureGodSubject::c_CulturePacket);
            packet.cultureKind = mode;
            app->netSend(packet);
        });
    }
    Frames logFrames(unsigned int a, unsigned int b, unsigned int c) {
        return framesOf([&] { app->WriteOperateLog(a, b, c); });
    }
    static Frames joined(Frames first, const Frames& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }

    stl::shared_ptr<Tessarine::QMCultureGodSubject> spirit;
    O* screen = nullptr;
    std::vector<Tessarine::GodConsumeAtt> savedConsumes;
    std::vector<Tessarine::CultureGod> savedPrices;
    std::vector<Tessarine::CultureAttribute> savedLevels;
    std::vector<Tessarine::VipCapability> savedVips;
};

}  // namespace originalspirit_test_support
