#pragma once
// Shared by the cumulative login award and seven-day login tests: the
// activity list fixture (main game layer, lead hero with a bag, the bundle's
// item table, sent frames, toasts, screenshots) with the bundle's
// total_login_gift.csv and loginsevenday.csv in the table store (put back
// afterwards) and a seven-day subject on the hero.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/NetFrame.h"
#include "subject/QMLoginSevenDay.h"
#include "tables/CsvReader.h"
#include "tables/CsvTables.h"
#include "ui/screens/activity/ActivityListTestSupport.h"

namespace login_reward_test_support {

class LoginRewardFixture : public activity_list_test_support::ActivityListFixture {
protected:
    void SetUp() override {
        ActivityListFixture::SetUp();
        if (HasFatalFailure()) return;
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        savedTotal = store.totalLoginGifts;
        savedSeven = store.sevenDays;
        Tessarine::CSVStringTable table;
        ASSERT_TRUE(Tessarine::LoadCSVFromFile(table, "db/csv/total_login_gift.csv"));
        store.totalLoginGifts.clear();
        for (size_t i = 1; i < table.size(); ++i) {
            Tessarine::TotalLoginGiftAtt row;
            for (unsigned long c = 0; c < 3 && c < table[i].size(); ++c) row.FromCSV(c, table[i][c]);
            store.totalLoginGifts.push_back(row);
        }
        ASSERT_TRUE(Tessarine::LoadCSVFromFile(table, "db/csv/loginsevenday.csv"));
        store.sevenDays.clear();
        for (size_t i = 1; i < table.size(); ++i) {
            Tessarine::SevenDay row;
            for (unsigned long c = 0; c < 2 && c < table[i].size(); ++c) row.FromCSV(c, table[i][c]);
            store.sevenDays.push_back(row);
        }
        seven = stl::shared_ptr<Tessarine::QMLoginSevenDay>::make();
        ASSERT_TRUE(hero->AddSubject(seven));
        hero->loginSevenDay = seven;
    }
    void TearDown() override {
        ActivityListFixture::TearDown();
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        store.totalLoginGifts = savedTotal;
        store.sevenDays = savedSeven;
        seven = stl::shared_ptr<Tessarine::QMLoginSevenDay>();
    }

    void setLoginDays(int days, bool fire) {
        hero->ModifySingleValue(Tessarine::SVC_LoginDays, static_cast<unsigned>(days), false, fire);
    }
    void setTakenMask(unsigned long long mask) {
        hero->ModifySingleValueUint64(Tessarine::SVC64_TotalLoginAward, mask, false);
    }
    // The main-screen button effect as the main game layer last set it.
    std::string effect(int classify) {
        const std::string key = "Eff/" + std::to_string(classify);
        return app->getDataFromHeroConfig(key.c_str()).c_str();
    }
    // The frames sent since the last call, whole.
    std::vector<std::vector<unsigned char>> sentFrames() { return takeFrames(); }

    stl::shared_ptr<Tessarine::QMLoginSevenDay> seven;
    std::vector<Tessarine::TotalLoginGiftAtt> savedTotal;
    std::vector<Tessarine::SevenDay> savedSeven;
};

}  // namespace login_reward_test_support
