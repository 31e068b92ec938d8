// The sample bundle the build assembles from assets/: its tables load without
// a log line and refer only to records that exist, every image its UI data and
// layouts name is there, every other file its documents name is there, and
// every template a layout names is defined; every sound the client plays is
// configured and decodes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "SimpleAudioEngine.h"
#include "base/KdxHelper.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "battle/BattleStageAttribute.h"
#include "cocos2d/CCFileUtils.h"
#include "engine/ImageTestSupport.h"
#include "platform/PlatformStandInSupport.h"
#include "platform/StartupRegistrations.h"
#include "support/ZipBuilder.h"
#include "tables/AttributeContent.h"
#include "tables/CsvReader.h"
#include "tables/CsvTables.h"
#include "tables/FamousAttribute.h"
#include "tables/GlobalTables.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemSetAttribute.h"
#include "tables/MissionAttribute.h"
#include "tables/RoleAttribute.h"
#include "tables/SceneAttribute.h"
#include "ui/screens/activity/LoginSevenDayActivityLayer.h"
#include "ui/screens/hero/PetUpStarLayer.h"
#include "ui/screens/main/AthleticsLayer.h"

namespace samplebundle_test {

namespace fs = std::filesystem;
using platform_standin_support::LogCapture;

// The root element of an XML file of the bundle; false when it does not parse.
bool ParseFile(const fs::path& path, kdx_singlebyte::XmlParse& doc) {
    const std::string text = testsupport::ReadFileBytes(path.string());
    return !text.empty() && doc.Parse(text.c_str(), static_cast<unsigned long>(text.size())) != nullptr;
}

bool IsComment(const kdx_singlebyte::XmlNode& node) {
    return std::string(node.m_NameText.name.c_str()) == "!--";
}

// Calls visit(element, attribute name, value) for every attribute, and
// visit(element, "", text) for the text, of node and everything below it.
template <class Visit>
void VisitValues(const kdx_singlebyte::XmlNode& node, Visit visit) {
    for (const kdx_singlebyte::XmlAttrib& a : node.m_Attribs) visit(node, a.name.c_str(), a.value.c_str());
    visit(node, "", node.m_NameText.value.c_str());
    for (const REF<kdx_singlebyte::XmlNode>& child : node.m_Nodes)
        if (child && !IsComment(*child)) VisitValues(*child, visit);
}

std::vector<std::string> GuidsIn(const std::string& text) {
    static const std::regex guid(
        "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}");
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), guid), end; it != end; ++it) {
        std::string g = it->str();
        std::transform(g.begin(), g.end(), g.begin(), [](unsigned char c) { return std::toupper(c); });
        found.push_back(g);
    }
    return found;
}

std::vector<fs::path> FilesUnder(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    for (const std::string& relative : testsupport::ListFilesBelow(folder.string()))
        if (fs::path(relative).extension() == extension) files.push_back(folder / relative);
    return files;
}

class SampleBundle : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/samplebundle_test_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(nullptr, made);
        data = made;
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(bundle);
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(data);
    }
    void TearDown() override {
        cocos2d::CCFileUtils::purgeFileUtils();
        std::error_code ec;
        if (!data.empty()) fs::remove_all(data, ec);
    }

    const std::string bundle = TESSARINE_BUNDLE_DIR;
    std::string data;
};

struct StoreReleaser {
    void operator()(Tessarine::AttributeContent* store) const { store->Release(); }
};

template <class T>
bool Has(const Tessarine::_AttributeList<T>& table, uint32_t id) {
    return table.FindAttribute(id) != nullptr;
}

// Every table as the client reads it (with the client's registrations), in a
// store of its own; then every GUID anywhere in the tables names a record,
// and the ids the records give one another exist.
TEST_F(SampleBundle, TablesLoadWithoutALogLineAndTheirReferencesResolve) {
    Tessarine::RunStartupRegistrations();
    std::unique_ptr<Tessarine::AttributeContent, StoreReleaser> store(new Tessarine::AttributeContent());
    std::vector<std::string> logged;
    {
        LogCapture log;
        store->initGlobalDatabase();
        store->LoadAllAttribute();
        logged = log.lines();
    }
    Tessarine::RunExitRegistrations();
    for (const std::string& line : logged) ADD_FAILURE() << line;
    ASSERT_TRUE(store->isGlobalDatabaseLoaded());

    // GUIDs: each record's "Guid" defines one, unique across the tables so
    // that a reference names one record; every other GUID, in the records,
    // the global lists (the children of global.xml) and the CSV tables, is a
    // reference.
    std::set<std::string> defined;
    std::multimap<std::string, std::string> referenced;  // GUID -> where
    const std::vector<fs::path> tables = FilesUnder(fs::path(bundle) / "db", ".xml");
    ASSERT_FALSE(tables.empty());
    for (const fs::path& file : tables) {
        kdx_singlebyte::XmlParse doc;
        ASSERT_TRUE(ParseFile(file, doc)) << file;
        for (const REF<kdx_singlebyte::XmlNode>& record : doc.m_Nodes) {
            if (!record || IsComment(*record)) continue;
            for (const std::string& g : GuidsIn(record->FindAttribValue("Guid").c_str()))
                EXPECT_TRUE(defined.insert(g).second) << g << " twice, again in " << file.filename();
            VisitValues(*record,
                        [&](const kdx_singlebyte::XmlNode& node, const std::string& key, const char* value) {
                            if (&node == record.get() && key == "Guid") return;
                            for (const std::string& g : GuidsIn(value))
                                referenced.emplace(g, file.filename().string() + " " + key);
                        });
        }
    }
    for (const fs::path& file : FilesUnder(fs::path(bundle) / "db", ".csv"))
        for (const std::string& g : GuidsIn(testsupport::ReadFileBytes(file.string()))) referenced.emplace(g, file.filename().string());
    for (const auto& ref : referenced)
        EXPECT_EQ(1u, defined.count(ref.first)) << ref.first << " in " << ref.second;

    // Ids.
    const Tessarine::AttributeContent& s = *store;
    for (const auto& hero : s.m_HeroAttribute.records)
        EXPECT_EQ(hero->ID, static_cast<uint32_t>(hero->Profession))
            << "the profession picker finds heroes by id";
    for (const auto& stage : s.m_BattleStageAttribute.records) {
        EXPECT_FALSE(stage->DLvels.empty()) << stage->ID;
        for (uint32_t level : stage->DLvels) {
            const Tessarine::BattleStageDLevelAttribute* l =
                s.m_BattleStageDLevelAttribute.FindAttribute(level);
            ASSERT_NE(nullptr, l) << "stage " << stage->ID << " level " << level;
            EXPECT_EQ(stage->ID, l->OwnerStage) << level;
        }
    }
    // Stage levels and missions other records name; 0 names none.
    std::vector<uint32_t> levels, missions;
    for (const auto& level : s.m_BattleStageDLevelAttribute.records) {
        EXPECT_TRUE(Has(s.m_BattleStageAttribute, level->OwnerStage)) << level->ID;
        EXPECT_FALSE(level->BattleScens.empty()) << level->ID;
        for (uint32_t scene : level->BattleScens)
            EXPECT_TRUE(Has(s.m_BattleSceneAttribute, scene)) << level->ID;
        levels.insert(levels.end(), {level->PreBattle, level->PreBattleE});
        missions.insert(missions.end(), {level->Mission, level->MissionE});
    }
    for (const auto& way : s.m_ObtainWayAttribute.records) {
        if (way->Classify != Tessarine::ItemObtain_StageDLevel) continue;
        EXPECT_FALSE(way->DLvels.empty()) << "obtain way " << way->ID;
        levels.insert(levels.end(), way->DLvels.begin(), way->DLvels.end());
    }
    for (const auto& achievement : s.m_AchievementAttribute.records)
        for (const auto& step : achievement->Steps)
            levels.push_back(static_cast<uint32_t>(step->BattleStage));
    for (const auto& map : s.m_GlobalMapAttribute.records) missions.push_back(map->Mission);
    for (const auto& zone : s.m_ZoneAttribute.records) missions.push_back(zone->Mission);
    for (const auto& buddy : s.m_BuddyAttribute.records)
        missions.insert(missions.end(), buddy->CompleteMission.begin(), buddy->CompleteMission.end());
    for (const Tessarine::MainBtnOpenRuleAtt& rule : s.mainBtnOpenRules)
        missions.insert(missions.end(), {static_cast<uint32_t>(rule.finishMission),
                                         static_cast<uint32_t>(rule.acceptMission)});
    for (uint32_t id : levels)
        EXPECT_TRUE(id == 0 || Has(s.m_BattleStageDLevelAttribute, id)) << "stage level " << id;
    for (uint32_t id : missions) EXPECT_TRUE(id == 0 || Has(s.m_MissionAttribute, id)) << "mission " << id;
    for (const Tessarine::SevenDay& day : s.sevenDays)
        EXPECT_TRUE(Has(s.m_ItemAttribute, static_cast<uint32_t>(day.value)))
            << "seven-day gift of day " << day.day;
    // The tower ranking's rewards, one per place of the 70.
    EXPECT_LE(s.timePrisionList.size(), 70u);
    for (int reward : s.timePrisionList) EXPECT_GE(reward, 0) << "tower ranking reward";
    for (const auto& goods : s.m_StoreGoodsAttribute.records) {
        const Tessarine::ItemAttribute* item = s.m_ItemAttribute.FindAttribute(goods->gameItemID);
        ASSERT_NE(nullptr, item) << goods->ID;
        EXPECT_EQ(0, std::memcmp(&item->Guid, &goods->gameItemGUID, sizeof(_GUID))) << goods->ID;
    }
}

// The entries of a UI data list, cut as the layout manager cuts them.
std::vector<std::string> ListEntries(const char* text) {
    std::vector<std::string> entries;
    std::string entry;
    for (const char* p = text;; ++p) {
        const char c = *p;
        if (c == '\0' || c == ',' || c == ';' || c == '\r' || c == '\n' || c == '\t' || c == '\b' ||
            c == ' ') {
            if (!entry.empty()) entries.push_back(entry);
            entry.clear();
            if (c == '\0') break;
        } else {
            entry += c;
        }
    }
    return entries;
}

std::string WithIndex(const std::string& format, int index) {
    char path[512];
    std::snprintf(path, sizeof(path), format.c_str(), index);
    return path;
}

bool IsImagePath(const std::string& value) {
    for (const char* extension : {".png", ".jpg", ".jpeg"}) {
        const size_t n = std::strlen(extension);
        if (value.size() > n && value.compare(value.size() - n, n, extension) == 0) return true;
    }
    return false;
}

// A missing image fails silently in the client; here it fails the test.
TEST_F(SampleBundle, EveryImageTheUiDataTheLayoutsAndTheTablesNameExists) {
    const fs::path root(bundle);
    kdx_singlebyte::XmlParse uiData;
    ASSERT_TRUE(ParseFile(root / "ui/config/ui_data.xml", uiData));

    // The indexes the sample gives each path format: crop kinds, item
    // qualities that have a frame, pet stars less one, server states,
    // contribution kinds, crop qualities, grade marks.
    Tessarine::CSVStringTable plants;
    ASSERT_TRUE(Tessarine::LoadCSVFromFile(plants, "db/csv/farm_plant.csv"));
    std::vector<int> crops;
    for (size_t row = 1; row < plants.size(); ++row)
        if (!plants[row].empty()) crops.push_back(std::atoi(plants[row][0].c_str()));
    ASSERT_FALSE(crops.empty());
    const std::vector<int> none;
    const std::vector<std::vector<int>> formatIndexes = {
        crops, crops, {1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, none, none, {0, 1, 2, 3}, {0, 1, 2, 3},
        none, {0, 1, 2}, none, none, {1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}, none, {0, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5},
    };

    std::vector<std::string> missing;
    auto expect = [&](const std::string& path, const std::string& where) {
        if (!fs::is_regular_file(root / path)) missing.push_back(path + " (" + where + ")");
    };
    int lists = 0;
    for (const REF<kdx_singlebyte::XmlNode>& list : uiData.m_Nodes) {
        if (!list || IsComment(*list)) continue;
        const std::string name = list->m_NameText.name.c_str();
        if (name == "IconStr") continue;  // texts
        ++lists;
        const std::vector<std::string> entries = ListEntries(list->m_NameText.value.c_str());
        EXPECT_FALSE(entries.empty()) << name;
        if (name != "PathFormat") {
            for (const std::string& path : entries) expect(path, name);
            continue;
        }
        ASSERT_EQ(formatIndexes.size(), entries.size()) << "a new path format needs its indexes here";
        for (size_t i = 0; i < entries.size(); ++i)
            for (int index : formatIndexes[i])
                expect(WithIndex(entries[i], index), "PathFormat " + std::to_string(i));
    }
    EXPECT_EQ(14, lists);

    // The layouts, and the tables' records (heads, profession pictures).
    int images = 0;
    for (const char* folder : {"ui/config", "db"})
        for (const fs::path& file : FilesUnder(root / folder, ".xml")) {
            kdx_singlebyte::XmlParse doc;
            ASSERT_TRUE(ParseFile(file, doc)) << file;
            VisitValues(doc, [&](const kdx_singlebyte::XmlNode&, const std::string& key, const char* value) {
                if (key.empty() || !IsImagePath(value)) return;
                ++images;
                expect(value, file.filename().string() + " " + key);
            });
        }
    EXPECT_LT(0, images);
    for (const std::string& path : missing) ADD_FAILURE() << "missing " << path;
}

// The skills a profession learns (active, passive and rage skills, not the
// cuts that follow another skill by itself) and the guild's skills each
// show a picture of their own: two skills of one list share a picture only
// when they are levels of one skill (the same Lv1).
TEST_F(SampleBundle, EachProfessionsSkillsShowPicturesOfTheirOwn) {
    const fs::path root(bundle);
    kdx_singlebyte::XmlParse skills, heroes;
    ASSERT_TRUE(ParseFile(root / "db/skillattribute.xml", skills));
    ASSERT_TRUE(ParseFile(root / "db/heroattribute.xml", heroes));
    struct Skill {
        std::string name, icon, family, guid, trigger;
        int classify;
        unsigned professions;
    };
    std::vector<Skill> all;
    for (const REF<kdx_singlebyte::XmlNode>& r : skills.m_Nodes) {
        if (!r || IsComment(*r)) continue;
        all.push_back({r->FindAttribValue("Name").c_str(), r->FindAttribValue("IconPath").c_str(),
                       r->FindAttribValue("Lv1").c_str(), r->FindAttribValue("Guid").c_str(),
                       r->FindAttribValue("TriggerSkill").c_str(), std::atoi(r->FindAttribValue("Classify").c_str()),
                       static_cast<unsigned>(std::strtoul(r->FindAttribValue("RequireProf").c_str(), nullptr, 10))});
    }
    std::set<std::string> cuts;
    for (const Skill& k : all)
        if (!k.trigger.empty()) cuts.insert(k.trigger);
    std::map<std::string, std::vector<const Skill*>> lists;
    for (const REF<kdx_singlebyte::XmlNode>& hero : heroes.m_Nodes) {
        if (!hero || IsComment(*hero)) continue;
        const int profession = std::atoi(hero->FindAttribValue("Profession").c_str());
        ASSERT_GT(profession, 0);
        std::vector<const Skill*>& list = lists["profession " + std::to_string(profession)];
        for (const Skill& k : all)
            if (((k.professions >> profession) & 1u) && (k.classify == 0 || k.classify == 1 || k.classify == 5) &&
                !cuts.count(k.guid))
                list.push_back(&k);
    }
    for (const Skill& k : all)
        if (k.professions == 0 && k.classify == 1) lists["the guild"].push_back(&k);
    ASSERT_EQ(4u, lists.size());
    for (const auto& list : lists) {
        std::vector<std::pair<image_test_support::Picture, const Skill*>> seen;
        for (const Skill* k : list.second) {
            const image_test_support::Picture picture = image_test_support::decodePicture(k->icon);
            ASSERT_LT(0, picture.width) << k->name << ": " << k->icon;
            auto same = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == picture; });
            if (same == seen.end())
                seen.emplace_back(picture, k);
            else if (same->second->family != k->family)
                ADD_FAILURE() << list.first << ": " << k->name << " shows the picture of " << same->second->name
                              << " (" << k->icon << ")";
        }
    }
}

// The extensions of the files a document of the bundle may name.
bool NamesAFile(const std::string& token) {
    static const char* const kExtensions[] = {".xml", ".act", ".tpxml", ".pic", ".wav", ".mp3", ".ogg", ".fnt",
                                              ".plist", ".csv", ".zip", ".png", ".jpg", ".jpeg"};
    for (const char* extension : kExtensions) {
        const size_t n = std::strlen(extension);
        if (token.size() > n && token.compare(token.size() - n, n, extension) == 0) return true;
    }
    return false;
}

// The words of a value that could be paths: cut at blanks, commas, semicolons
// and bars (lists of files, a scene's Refs lines).
std::vector<std::string> PathTokens(const std::string& value) {
    std::vector<std::string> tokens;
    std::string token;
    for (const char c : value + " ") {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';' || c == '|') {
            if (!token.empty() && NamesAFile(token)) tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    return tokens;
}

// A silently missing sound, animation, font, sub-layout or template only shows
// as a blank or a quiet screen in the client; here each fails the test.
TEST_F(SampleBundle, EveryFileTheDocumentsNameExistsAndEveryTemplateIsDefined) {
    const fs::path root(bundle);
    std::vector<std::string> missing;
    auto expect = [&](const fs::path& path, const std::string& where) {
        if (!fs::is_regular_file(path)) missing.push_back(path.lexically_relative(root).string() + " (" + where + ")");
    };

    // The documents: layouts and their shared files, tables, configuration,
    // maps, unit and effect animations. An animation names its picture beside
    // itself; everything else names paths from the bundle's root.
    struct Kind {
        const char* folder;
        const char* extension;  // "" : every file of the folder
        bool besideItself;
    };
    const Kind kinds[] = {
        {"ui/config", ".xml", false}, {"db", ".xml", false},   {"config", ".xml", false}, {"scene", "", false},
        {"act", ".act", false},       {"hero", ".act", false}, {"act", ".tpxml", true},   {"hero", ".tpxml", true},
        {"fx", ".tpxml", true},
    };
    int named = 0;
    for (const Kind& kind : kinds) {
        std::vector<fs::path> files;
        if (kind.extension[0]) {
            files = FilesUnder(root / kind.folder, kind.extension);
        } else {
            for (const std::string& relative : testsupport::ListFilesBelow((root / kind.folder).string()))
                if (fs::path(relative).extension().empty()) files.push_back(root / kind.folder / relative);
        }
        EXPECT_FALSE(files.empty()) << kind.folder << " " << kind.extension;
        for (const fs::path& file : files) {
            // Its lists and path formats are checked above.
            if (file == root / "ui/config/ui_data.xml") continue;
            kdx_singlebyte::XmlParse doc;
            ASSERT_TRUE(ParseFile(file, doc)) << file;
            const fs::path base = kind.besideItself ? file.parent_path() : root;
            const std::string where = file.lexically_relative(root).string();
            VisitValues(doc, [&](const kdx_singlebyte::XmlNode&, const std::string& key, const char* value) {
                for (const std::string& path : PathTokens(value)) {
                    ++named;
                    expect(base / path, where + (key.empty() ? "" : " " + key));
                }
            });
        }
    }
    // The bitmap fonts name their page pictures beside themselves.
    for (const fs::path& font : FilesUnder(root, ".fnt")) {
        static const std::regex page("page id=[0-9]+ file=\"([^\"]+)\"");
        const std::string text = testsupport::ReadFileBytes(font.string());
        int pages = 0;
        for (std::sregex_iterator it(text.begin(), text.end(), page), end; it != end; ++it, ++pages)
            expect(font.parent_path() / (*it)[1].str(), font.lexically_relative(root).string());
        EXPECT_LT(0, pages) << font;
    }
    // The tables in CSV form.
    for (const fs::path& table : FilesUnder(root / "db", ".csv"))
        for (const std::string& path : PathTokens(testsupport::ReadFileBytes(table.string())))
            expect(root / path, table.lexically_relative(root).string());
    // A configuration value naming a map by its name alone.
    kdx_singlebyte::XmlParse client;
    ASSERT_TRUE(ParseFile(root / "config/rn_client.xml", client));
    if (const kdx_singlebyte::XmlNode* world = client.FindFirstNode("WorldScene")) {
        const std::string map = world->FindAttribValue("path").c_str();
        EXPECT_FALSE(map.empty());
        expect(root / "scene" / map, "config/rn_client.xml WorldScene path");
    }
    EXPECT_LT(0, named);
    for (const std::string& path : missing) ADD_FAILURE() << "missing " << path;

    // Templates: a layout's child, root or wheel cell names one by common_type.
    kdx_singlebyte::XmlParse common;
    ASSERT_TRUE(ParseFile(root / "ui/config/ui_config_common.xml", common));
    std::set<std::string> templates;
    for (const REF<kdx_singlebyte::XmlNode>& child : common.m_Nodes)
        if (child && !IsComment(*child)) templates.insert(child->FindAttribValue("name").c_str());
    EXPECT_LT(0u, templates.size());
    int uses = 0;
    for (const fs::path& file : FilesUnder(root / "ui/config", ".xml")) {
        kdx_singlebyte::XmlParse doc;
        ASSERT_TRUE(ParseFile(file, doc)) << file;
        VisitValues(doc, [&](const kdx_singlebyte::XmlNode&, const std::string& key, const char* value) {
            if (key != "common_type") return;
            ++uses;
            EXPECT_EQ(1u, templates.count(value))
                << "template \"" << value << "\" named in " << file.lexically_relative(root).string();
        });
    }
    EXPECT_LT(0, uses);
}

// The quoted paths of pictures and animations written in a line of code,
// leaving out what stands after a comment's "//".
std::vector<std::string> PicturesNamedIn(const std::string& line) {
    bool maybe = false;
    for (const char* extension : {".png\"", ".jpg\"", ".jpeg\"", ".tpxml\"", ".act\""})
        maybe = maybe || line.find(extension) != std::string::npos;
    if (!maybe) return {};
    std::string code;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"' && (i == 0 || line[i - 1] != '\\')) quoted = !quoted;
        if (!quoted && line.compare(i, 2, "//") == 0) break;
        code += line[i];
    }
    static const std::regex literal("\"([^\" ]+\\.(png|jpg|jpeg|tpxml|act))\"");
    std::vector<std::string> found;
    for (std::sregex_iterator it(code.begin(), code.end(), literal), end; it != end; ++it) found.push_back((*it)[1]);
    return found;
}

std::vector<std::string> Numbered(const std::string& format, int from, int to) {
    std::vector<std::string> paths;
    for (int n = from; n <= to; ++n) paths.push_back(WithIndex(format, n));
    return paths;
}

// Beside what the documents name, the code names pictures itself: each path
// written out in src/ is in the bundle, and a path made from a format is
// there for every value the sample world gives the format. The badges of
// places in the rankings are drawn for the first three places only: the
// others show their number (without a word in the log).
TEST_F(SampleBundle, EveryPictureTheCodeNamesIsThereForTheSampleWorldsValues) {
    const fs::path root(bundle);
    // The VIP levels (the columns of the VIP table after its first) and the
    // VIP titles of global.xml.
    Tessarine::CSVStringTable vip;
    ASSERT_TRUE(Tessarine::LoadCSVFromFile(vip, "db/csv/vip.csv"));
    ASSERT_FALSE(vip.empty());
    const int topVip = static_cast<int>(vip[0].size()) - 2;
    ASSERT_GT(topVip, 0);
    kdx_singlebyte::XmlParse global;
    ASSERT_TRUE(ParseFile(root / "db/global.xml", global));
    const kdx_singlebyte::XmlNode* titleList = global.FindFirstNode("VIPTitle");
    ASSERT_NE(nullptr, titleList);
    const std::vector<std::string> titles = ListEntries(titleList->m_NameText.value.c_str());
    ASSERT_FALSE(titles.empty());
    std::vector<std::string> heads;
    for (unsigned tier = 1; tier <= 3; ++tier)
        for (unsigned char profession = 1; profession <= 3; ++profession) {
            kdx_singlebyte::XString head;
            Tessarine::AthleticsLayer::GetVipHeadString(tier, profession, head);
            if (!head.IsEmpty()) heads.push_back(head.c_str());
        }
    const int days = Tessarine::CLoginSevenDayActivityLayer::kDays;
    std::map<std::string, std::vector<std::string>> formats = {
        {"ui/image/function/activitysevenday/%d.png", Numbered("ui/image/function/activitysevenday/%d.png", 1, days)},
        {"icon/other/qitian%d.png", Numbered("icon/other/qitian%d.png", 0, days - 1)},
        // A unit's or a chat line's badge: VIP 0 has none.
        {"icon/vip/v%d.png", Numbered("icon/vip/v%d.png", 1, topVip)},
        {"icon/vip/v%u.png", Numbered("icon/vip/v%d.png", 1, topVip)},
        // The charge screen's current and next level.
        {"ui/image/function/vip/vip%d.png", Numbered("ui/image/function/vip/vip%d.png", 0, topVip)},
        {"fx/vip/vip%d.tpxml", Numbered("fx/vip/vip%d.tpxml", 1, static_cast<int>(titles.size()))},
        // The arena's three leaders, the four leader titles.
        {"fx/vip/pvp%u.tpxml", Numbered("fx/vip/pvp%d.tpxml", 1, 3)},
        {"fx/vip/pai%d.tpxml", Numbered("fx/vip/pai%d.tpxml", 1, 4)},
        {"fx/role/common/%dxing.tpxml",
         Numbered("fx/role/common/%dxing.tpxml", 1, static_cast<int>(Tessarine::PetUpStarLayer::kMaxStar))},
        {"ui/image/function/athletics/combat%u.png", Numbered("ui/image/function/athletics/combat%d.png", 1, 3)},
        {"ui/image/function/athletics/level%u.png", Numbered("ui/image/function/athletics/level%d.png", 1, 3)},
        {"%s%u.png", heads},
    };

    std::vector<std::string> missing;
    std::set<std::string> seenFormats;
    int named = 0;
    const fs::path src = fs::path(TEST_FIXTURES_DIR).parent_path().parent_path() / "src";
    for (const std::string& relative : testsupport::ListFilesBelow(src.string())) {
        const std::string extension = fs::path(relative).extension().string();
        if (extension != ".cpp" && extension != ".h") continue;
        std::istringstream text(testsupport::ReadFileBytes((src / relative).string()));
        for (std::string line; std::getline(text, line);)
            for (const std::string& path : PicturesNamedIn(line)) {
                ++named;
                if (path.find('%') == std::string::npos) {
                    if (!fs::is_regular_file(root / path)) missing.push_back(path + " (" + relative + ")");
                    continue;
                }
                auto format = formats.find(path);
                if (format == formats.end()) {
                    ADD_FAILURE() << "the picture format " << path << " (" << relative << ") needs its values here";
                    continue;
                }
                seenFormats.insert(path);
                for (const std::string& made : format->second)
                    if (!fs::is_regular_file(root / made)) missing.push_back(made + " (" + relative + ")");
            }
    }
    EXPECT_LT(0, named);
    for (const auto& format : formats) EXPECT_EQ(1u, seenFormats.count(format.first)) << "no longer named: " << format.first;
    for (const std::string& path : missing) ADD_FAILURE() << "missing " << path;
}

// The configuration keys whose files the client plays: the scenes' music,
// the interface's and the battles' effects, and the intro comic's steps.
const char* const kConfiguredSounds[] = {
    "LoginScene/Music", "CreateRoleScene/Music", "Sound/OpenUI", "Sound/Btn", "Sound/PopBtn", "Sound/StretchBtn",
    "Sound/SellGoods", "Sound/Feed", "Sound/ChuanSong", "Sound/Award", "Sound/AwardMoney", "Sound/OpenBox",
    "Sound/TaskAc", "Sound/TaskDone", "Sound/LevUp", "Sound/Forge", "Sound/Suc", "Sound/Fail", "Sound/GemCom",
    "Sound/OpenFight", "Sound/BattleBegin", "Sound/BattleEnd", "Sound/battle/boss_waring01.mp3",
    "NewbieCommicLayer0/Sound0", "NewbieCommicLayer0/Sound1", "NewbieCommicLayer0/Sound2",
    "NewbieCommicLayer1/Sound0", "NewbieCommicLayer1/Sound1", "NewbieCommicLayer1/Sound2",
};

// Runs the bundle's sounds through the audio engine on SDL's silent driver.
class SampleBundleSounds : public SampleBundle {
protected:
    void SetUp() override {
        SampleBundle::SetUp();
        CocosDenshion::SimpleAudioEngine::end();
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        CocosDenshion::SimpleAudioEngine::end();
        ::unsetenv("SDL_AUDIODRIVER");
        SampleBundle::TearDown();
    }
};

// A missing or undecodable sound only shows as silence in the client: every
// key the client plays names a file, every map has music, every fighter hit
// and death sounds and every active skill a sound; every file decodes.
TEST_F(SampleBundleSounds, EverySoundTheClientPlaysIsNamedAndDecodes) {
    const fs::path root(bundle);
    std::set<std::string> music, effects;
    kdx_singlebyte::XmlParse client;
    ASSERT_TRUE(ParseFile(root / "config/rn_client.xml", client));
    for (const char* key : kConfiguredSounds) {
        const std::string file = client.FindAttribValueEx(key).c_str();
        EXPECT_FALSE(file.empty()) << key;
        if (!file.empty()) (std::strstr(key, "/Music") ? music : effects).insert(file);
    }
    for (const std::string& name : testsupport::ListFilesBelow((root / "scene").string())) {
        if (!fs::path(name).extension().empty()) continue;
        kdx_singlebyte::XmlParse map;
        ASSERT_TRUE(ParseFile(root / "scene" / name, map)) << name;
        const std::string file = map.FindAttribValue("Music").c_str();
        EXPECT_FALSE(file.empty()) << "scene/" << name;
        if (!file.empty()) music.insert(file);
    }
    for (const char* table : {"db/heroattribute.xml", "db/buddyattribute.xml", "db/battlenpcattribute.xml"}) {
        kdx_singlebyte::XmlParse doc;
        ASSERT_TRUE(ParseFile(root / table, doc)) << table;
        for (const REF<kdx_singlebyte::XmlNode>& record : doc.m_Nodes) {
            if (!record || IsComment(*record)) continue;
            for (const char* key : {"Sound", "BeAttackSound"}) {
                const std::string file = record->FindAttribValue(key).c_str();
                EXPECT_FALSE(file.empty()) << table << " " << record->FindAttribValue("Name").c_str() << " " << key;
                if (!file.empty()) effects.insert(file);
            }
        }
    }
    // Active skills (Classify 0) carry a sound action among their actions.
    static const char* const kSoundAction = "0x1943B3FE53672ED5";
    kdx_singlebyte::XmlParse skills;
    ASSERT_TRUE(ParseFile(root / "db/skillattribute.xml", skills));
    for (const REF<kdx_singlebyte::XmlNode>& record : skills.m_Nodes) {
        if (!record || IsComment(*record) || std::string(record->FindAttribValue("Classify").c_str()) != "0") continue;
        int sounds = 0;
        VisitValues(*record, [&](const kdx_singlebyte::XmlNode& node, const std::string& key, const char* value) {
            if (key != "ID" || std::string(value) != kSoundAction) return;
            ++sounds;
            effects.insert(node.FindAttribValue("Path").c_str());
        });
        EXPECT_LT(0, sounds) << "skill " << record->FindAttribValue("Name").c_str();
    }

    CocosDenshion::SimpleAudioEngine* audio = CocosDenshion::SimpleAudioEngine::sharedEngine();
    if (!audio->willPlayBackgroundMusic()) GTEST_SKIP() << "SDL has no dummy audio driver";
    for (const std::string& file : music) {
        EXPECT_TRUE(fs::is_regular_file(root / file)) << file;
        audio->playBackgroundMusic(file.c_str(), true);
        EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << file;
        audio->stopBackgroundMusic(true);
    }
    for (const std::string& file : effects) {
        EXPECT_TRUE(fs::is_regular_file(root / file)) << file;
        EXPECT_NE(0u, audio->playEffect(file.c_str(), false)) << file;
        audio->unloadEffect(file.c_str());
    }
}

}  // namespace samplebundle_test
