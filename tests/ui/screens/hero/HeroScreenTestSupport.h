#pragma once
// Shared by the skill and pet screen fixtures: the equipment panel's main
// game layer and level-20 lead hero, with guide steps made in code, the
// frames sent and the toasts on screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/NetFrame.h"
#include "tables/AttributeContent.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/equip/EquipPanelTestSupport.h"

namespace hero_screen_test_support {

class HeroScreenFixture : public equip_panel_test_support::EquipPanelFixture {
protected:
    // A guide step pointing at target (a grid cell index or a node tag; 0 the
    // host itself), shown on any host or only on the host of that tag.
    static void guideStep(int id, int target = 0, int hostTag = 0) {
        Tessarine::LeadInfoAttribute step;
        step.id = id;
        step.value2 = target;
        step.value3 = hostTag;
        step.value5 = 2;
        step.text4 = "点这里";
        Tessarine::theAtt.leadInfos.push_back(step);
    }
    // The guide step on screen, or 0.
    static unsigned int shownGuide() {
        Tessarine::CLeadInfoLayer* guide = Tessarine::CLeadInfoLayer::Ref(nullptr, false);
        return guide && guide->isVisible() ? guide->getShownStep() : 0;
    }

    typedef std::vector<std::vector<unsigned char>> Frames;

    // The frames one direct call sends.
    template <class Call>
    Frames framesOf(Call call) {
        takeFrames();
        call();
        return takeFrames();
    }

    // The offscreen view, its pictures delivered and settled, saved as
    // screenshots/<suite>/<step>.png.
    void snapView(const char* suite, const char* step) {
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(10, 1.0f / 30);
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2);
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_TRUE(renderer.saveScreenshot(suite, step));
    }

    // The ids of the frames sent since the last call.
    std::vector<unsigned short> sentIds() {
        std::vector<unsigned short> ids;
        for (const std::vector<unsigned char>& frame : takeFrames())
            if (frame.size() >= Tessarine::c_NetFrameHeaderSize) ids.push_back(Tessarine::NetFrameId(frame.data()));
        return ids;
    }

    // The toast lines on screen, first the newest.
    std::vector<std::string> toasts() {
        std::vector<std::string> lines;
        Tessarine::TipInfoLayer* tip = Tessarine::TipInfoLayer::sharedTipInfo();
        if (!tip || !tip->getParent()) return lines;
        for (int i = 0; i < Tessarine::TipInfoLayer::kLineCount; ++i) {
            cocos2d::CCLabelTTF* line = tip->getLine(i);
            if (line && line->isVisible() && line->getString() && *line->getString())
                lines.push_back(line->getString());
        }
        return lines;
    }
    std::string lastToast() {
        const std::vector<std::string> lines = toasts();
        return lines.empty() ? "" : lines.front();
    }
    // Clears the notices and lets the repeat window pass.
    void clearToasts() {
        Tessarine::TipInfoLayer::closeTip();
        run(0.3f);
    }
};

}  // namespace hero_screen_test_support
