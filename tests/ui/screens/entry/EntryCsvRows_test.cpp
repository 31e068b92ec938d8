// Which row of its list each comic page and each profession reads. Both lists
// keep their title row as row 0, so the readers start at row 1: the comic's
// page p reads row p + 1, profession n reads row n, and beyond the list the
// last row stands. The lists are read by the table loader from files whose
// rows tell themselves apart.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "cocos2d/CCFileUtils.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "ui/screens/entry/NewbieComicScene.h"
#include "ui/screens/entry/RoleCreationScene.h"

namespace entrycsvrows_test {

const char* const kComicCsv =
    "页,row 0\n"
    "1,row 1\n"
    "2,row 2\n"
    "3,row 3\n";

const char* const kProfessionCsv =
    "职业,评分一,评分二,评分三\n"
    "1,11,12,13\n"
    "2,21,22,23\n"
    "3,31,32,33\n";

// The two lists of the table store, read from a bundle of the files above for
// the length of a test; the store's own lists come back afterwards.
class EntryCsvRows : public ::testing::Test {
protected:
    void SetUp() override {
        savedComic = Tessarine::theAtt.comicDescs;
        savedProfessions = Tessarine::theAtt.professionEvaluates;
        savedLoaded = Tessarine::theAtt.globalDatabaseLoaded.load();
        char pattern[] = "/tmp/entrycsvrows_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(nullptr, made);
        root = made;
        write("db/csv/comic_des.csv", kComicCsv);
        write("db/csv/profession_evaluate.csv", kProfessionCsv);
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(root);
        Tessarine::AttributeCsvTables tables;
        tables.LoadCsvTablesAfterVip();
        Tessarine::theAtt.comicDescs = tables.comicDescs;
        Tessarine::theAtt.professionEvaluates = tables.professionEvaluates;
        Tessarine::theAtt.globalDatabaseLoaded.store(true);
    }
    void TearDown() override {
        Tessarine::theAtt.comicDescs = savedComic;
        Tessarine::theAtt.professionEvaluates = savedProfessions;
        Tessarine::theAtt.globalDatabaseLoaded.store(savedLoaded);
        cocos2d::CCFileUtils::purgeFileUtils();
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
    void write(const std::string& rel, const char* text) {
        const std::filesystem::path path = std::filesystem::path(root) / rel;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string root;
    std::vector<Tessarine::ComicDes> savedComic;
    std::vector<Tessarine::ProfessionEvaluate> savedProfessions;
    bool savedLoaded = false;
};

TEST_F(EntryCsvRows, PagesAndProfessionsReadTheRowsAfterTheTitleRow) {
    // Every row, the title row included, is a record of its list.
    ASSERT_EQ(4u, Tessarine::theAtt.comicDescs.size());
    ASSERT_EQ(4u, Tessarine::theAtt.professionEvaluates.size());

    const struct {
        int page;
        const char* text;
    } pages[] = {
        {0, "row 1"},
        {1, "row 2"},
        {2, "row 3"},
        {3, "row 3"},  // beyond the list: its last row
    };
    for (const auto& c : pages)
        EXPECT_STREQ(c.text, Tessarine::NewbieComicLayer::PageText(c.page).c_str()) << "page " << c.page;

    const struct {
        unsigned int profession;
        int ratings[3];
    } professions[] = {
        {1, {11, 12, 13}},
        {2, {21, 22, 23}},
        {3, {31, 32, 33}},
        {4, {31, 32, 33}},  // beyond the list: its last row
    };
    for (const auto& c : professions) {
        SCOPED_TRACE(c.profession);
        const Tessarine::ProfessionEvaluate* row = Tessarine::RoleCreationLayer::RatingRow(c.profession);
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(c.ratings[0], row->value1);
        EXPECT_EQ(c.ratings[1], row->value2);
        EXPECT_EQ(c.ratings[2], row->value3);
    }
}

TEST_F(EntryCsvRows, WithoutListsThereIsNoRow) {
    Tessarine::theAtt.comicDescs.clear();
    Tessarine::theAtt.professionEvaluates.clear();
    EXPECT_STREQ("", Tessarine::NewbieComicLayer::PageText(0).c_str());
    EXPECT_EQ(nullptr, Tessarine::RoleCreationLayer::RatingRow(1));
}

// The table loader fills the lists without a lock: until it has published
// them, no row is read.
TEST_F(EntryCsvRows, NoRowIsReadBeforeTheTablesAreLoaded) {
    Tessarine::theAtt.globalDatabaseLoaded.store(false);
    EXPECT_STREQ("", Tessarine::NewbieComicLayer::PageText(0).c_str());
    EXPECT_EQ(nullptr, Tessarine::RoleCreationLayer::RatingRow(1));
}

}  // namespace entrycsvrows_test
