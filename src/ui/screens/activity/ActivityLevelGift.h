#pragma once
// The level gifts: one row per row of db/csv/level_gift.csv, takeable once
// the lead hero reaches the row's level and until its bit of the taken mask
// (single value 32) is set. The rows and their grid are shared by the
// activity list's gift page and the stand-alone level-up gift dialog.

#include <cstdint>

#include "base/shared_ptr.h"
#include "cocos2d/CCNode.h"
#include "ui/controls/AwardItemsUnit.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/UIProtocols.h"
#include "unit/QMHeroUnit.h"

namespace cocos2d {
namespace extension {
class CCScrollView;
}
}  // namespace cocos2d

namespace Tessarine {

class CommonGrid;
struct LevelGiftAtt;

// One gift row: its items (300), level caption (400), take button (401) and
// the "taken" stamp (402).
class LevelGiftRow : public AwardItemsUnit, public CallbackNodeProtocol {
public:
    static constexpr int kCaptionTag = 400;
    static constexpr int kTakeButtonTag = 401;
    static constexpr int kStampTag = 402;
    static const char* const kTemplate;  // "level_gift_ctl"
    // The effect played where the stamp lands: index in the image-path list.
    static constexpr unsigned int kTakenEffectImage = 4;
    static constexpr float kStampStartScale = 2.0f;
    static constexpr float kStampSeconds = 0.5f;
    static constexpr float kStampEaseRate = 5.0f;

    enum State { State_None = -1, State_Closed = 0, State_Takeable = 1, State_Taken = 2 };
    // Bits of the taken mask: the single value is 32 bits wide, so gifts
    // from index 32 on never count as taken.
    static constexpr unsigned int kMaskBits = 32;

    LevelGiftRow();
    ~LevelGiftRow() override;

    // The state of the gift at index for a hero of that level and taken mask.
    static int StateOf(const LevelGiftAtt& row, unsigned int index, int level, uint32_t takenMask);

    // Items of the gift (their descriptions pop up on descParent) and the
    // level caption: the layout's caption text as the format, else "%d级".
    void initData(const LevelGiftAtt& row, cocos2d::CCNode* descParent);
    // Stamp, button text and enabling for the state; the stamp lands with its
    // effect on effectParent when given and the row was not taken before.
    void setBtnState(int state, cocos2d::CCNode* effectParent);

    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void btnAwardCallBack(cocos2d::CCObject* sender);

    unsigned int getGiftIndex() const { return giftIndex; }
    void setGiftIndex(unsigned int index) { giftIndex = index; }
    int getState() const { return state; }

protected:
    // The take request; true when it was sent.
    virtual bool takeGift();

    unsigned int giftIndex;
    int state;
};

// A row of the activity list's gift page.
class LevelGiftUnit : public LevelGiftRow {
public:
    static LevelGiftUnit* create();
};

// What the gift page and the gift dialog share: the grid inside a scroll
// layer and the hero whose single values they follow.
class LevelGiftList {
public:
    LevelGiftList();
    ~LevelGiftList();

    // Finds the scroll layer, its container and the grid below root; a
    // missing part is logged with the class name and its tag. True with the
    // grid found.
    bool find(cocos2d::CCNode* root, const char* className, int scrollTag, int containerTag, int gridTag);
    // Subscribes handler to the lead hero's single values (when there is a
    // hero); unsubscribe() undoes it.
    void subscribe(const KDX::Delegate<void(SingleValueClassify, int, int)>& handler);
    void unsubscribe();

    // One row per gift table row (made by make when the grid has none of the
    // right class there), each set to its state; effects go on effectParent
    // when animate. descParent receives the item descriptions.
    void update(bool animate, cocos2d::CCNode* descParent, LevelGiftRow* (*make)());

    CommonGrid* getGrid() const { return grid; }

private:
    cocos2d::extension::CCScrollView* scroll;
    CommonGrid* grid;
    stl::weak_ptr<QMHeroUnit> subscribedHero;
    KDX::Delegate<void(SingleValueClassify, int, int)> subscribed;
};

// The gift page of the activity list (kind 3 rows).
class CActivityLevelGiftLayer : public CommonLayer {
public:
    static constexpr int kScrollTag = 100;
    static constexpr int kContainerTag = 101;
    static constexpr int kGridTag = 102;

    CActivityLevelGiftLayer();
    ~CActivityLevelGiftLayer() override;
    static CActivityLevelGiftLayer* create();

    // Always succeeds; a page without its grid stays empty.
    bool initAfterCreate() override;
    void updateShow(bool animate);
    // Level (19): refresh; taken mask (32): refresh with the stamp effect.
    void onSingleValueChanged(SingleValueClassify kind, int value, int previous);

    CommonGrid* getGrid() const { return list.getGrid(); }

protected:
    LevelGiftList list;
};

}  // namespace Tessarine
