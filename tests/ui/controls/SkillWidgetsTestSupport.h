#pragma once
// Shared by the skill and buff widget tests: the pet widgets' fixture (lead
// hero, pets, item records) with this area's templates and path list,
// pictures whose size tells which file they came from, the sample art
// linked, skill records made in code and a listener that records the
// skill key's calls.
//
// Several test files are compiled as one unity unit: each takes the names it
// uses with using-declarations inside its own test namespace.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/shared_ptr.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CellsTestSupport.h"
#include "ui/controls/PetWidgetsTestSupport.h"
#include "ui/controls/SkillWidgets.h"

namespace skill_widgets_test_support {

const cells_test_support::Picture kSkillPictures[] = {
    {"sw/skill_icon.png", 20}, {"sw/skill_default.png", 22}, {"sw/frame.png", 16}, {"sw/lock.png", 12},
    {"sw/learn.png", 24},      {"sw/shade.png", 72},         {"sw/flash.png", 26}, {"sw/question.png", 28},
    {"sw/keymark.png", 14},    {"sw/buff.png", 30},
};

// Records the key's handler calls by name.
class KeyListener : public cocos2d::CCObject {
public:
    void onPress(cocos2d::CCNode* key) { calls.push_back(std::make_pair(std::string("press"), key)); }
    void onRelease(cocos2d::CCNode* key) { calls.push_back(std::make_pair(std::string("release"), key)); }
    std::vector<std::pair<std::string, cocos2d::CCNode*>> calls;
};

class SkillWidgetsFixture : public pet_widgets_test_support::PetWidgetsFixture {
protected:
    void SetUp() override {
        PetWidgetsFixture::SetUp();
        copyFixture("ui/config/ui_config_skill_widgets_common.xml", "ui/config/ui_config_common.xml");
        copyFixture("ui/config/ui_data_skill_widgets.xml", "ui/config/ui_data.xml");
        for (const cells_test_support::Picture& p : kSkillPictures)
            bundle.write(p.path, image_test_support::solidPng(p.size, p.size, 220, 120, 40));
        // The sample art (the potion key's icon lives at a fixed path).
        bundle.link("ui/image", std::string(TEST_FIXTURES_DIR) + "/../../assets/ui/image");
    }

    Tessarine::SkillAttribute* makeSkill(const char* name, const char* icon, unsigned level) {
        skillRecords.push_back(std::unique_ptr<Tessarine::SkillAttribute>(new Tessarine::SkillAttribute()));
        Tessarine::SkillAttribute* record = skillRecords.back().get();
        record->Name = name;
        record->IconPath = icon;
        record->Level = level;
        return record;
    }

    static stl::shared_ptr<Tessarine::QMSkillUnit> makeUnit(const Tessarine::SkillAttribute* record) {
        stl::shared_ptr<Tessarine::QMSkillUnit> unit = stl::shared_ptr<Tessarine::QMSkillUnit>::make();
        unit->_init(record, stl::shared_ptr<Tessarine::QMBattleUnit>());
        return unit;
    }

    std::vector<std::unique_ptr<Tessarine::SkillAttribute>> skillRecords;
};

}  // namespace skill_widgets_test_support
