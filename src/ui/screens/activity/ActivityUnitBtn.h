#pragma once
// One button of a left-hand column: a row of the activity list, or a group of
// the achievements screen (which alone uses the group number and the
// selection look).

#include <string>

#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonNode.h"

namespace Tessarine {

// Column 0 of the activity table: what a row opens.
enum ActivityListClassify : int {
    ActivityList_None = 0,
    ActivityList_FirstCharge = 1,  // listed only while the hero has never recharged
    ActivityList_LevelGift = 3,    // the level-gift page
    ActivityList_PagedA = 8,       // paged descriptions
    ActivityList_PagedB = 9,
};

class ActivityUnitBtn : public CommonNode {
public:
    static constexpr int kButtonTag = 10;   // CMenuTTFLabel
    static constexpr int kCaptionTag = 1;   // CTTFLabel inside the button
    static constexpr int kIconTag = 11;     // CommonSprite inside the button
    static constexpr const char* kSelectedImage = "ui/image/function/achievement/select_btn.png";
    static constexpr const char* kUnselectedImage = "ui/image/function/achievement/unselect_btn.png";

    ActivityUnitBtn();
    ~ActivityUnitBtn() override;

    static ActivityUnitBtn* create();

    // Clears the selection, sets the caption (shown), shows the icon only for a
    // non-empty path and loads it asynchronously, stores the layout and kind.
    void setData(ActivityListClassify kind, const std::string& name, const std::string& iconPath,
                 const std::string& layoutPath);
    // The tag-10 button's target and selector.
    void setListener(cocos2d::CCObject* target, cocos2d::SEL_MenuHandler selector);
    // The selection look: background image under the button and caption colour.
    void onSelect(bool selected);
    void asynchIconShow(cocos2d::CCObject* texture);

    ActivityListClassify getKind() const { return kind; }
    int getGroup() const { return group; }
    void setGroup(int value) { group = value; }
    const std::string& getLayoutPath() const { return layoutPath; }
    const std::string& getListFileName() const { return listFileName; }
    void setListFileName(const std::string& name) { listFileName = name; }
    bool isSelected() const { return selected; }

protected:
    ActivityListClassify kind;
    int group;  // only the achievements screen writes and reads it
    std::string layoutPath;
    std::string listFileName;
    bool selected;
    std::string iconPath;  // the texture the pending asynchronous load is for
};

}  // namespace Tessarine
