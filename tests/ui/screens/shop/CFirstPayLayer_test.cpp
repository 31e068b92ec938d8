// The first-charge gift screen built from the sample bundle: one icon and
// name per first-pay row while the layout has places, and its buttons.

#include "ui/screens/shop/CFirstPayLayer.h"

#include <gtest/gtest.h>

#include <string>

#include "tables/ItemAttribute.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/shop/ChargeTestSupport.h"

namespace cfirstpaylayer_test {

using charge_test_support::ChargeFixture;
using Tessarine::CFirstPayLayer;

// Tag numbers used by the tests below come from this layout, so a change to it can move the places
// they look up.
const char* const kLayout = "ui/config/ui_config_firstpay.xml";

// The rows live in a global table, not in the dialog. Each test therefore calls setRows first and
// builds the dialog afterwards, since it checks the names and icons straight after the build.
class FirstPayTest : public ChargeFixture {
protected:
    // Rows of the items 30.. of the store fixture's table, and one unknown.
    void setRows(const std::vector<const char*>& guids) {
        // Clearing first means a call leaves exactly the listed rows, in the listed order; an
        // empty list leaves the table empty.
        std::vector<Tessarine::FirstPayAttribute>& rows = Tessarine::theAtt.firstPays;
        rows.clear();
        for (const char* guid : guids) {
            Tessarine::FirstPayAttribute row;
            // Only column 1, the item's guid, is parsed from text; the count is set directly, so
            // no full CSV line is needed.
            row.FromCSV(1, guid);
            row.value = 5;
            rows.push_back(row);
        }
    }
    // Places count from 0, so place k has the tag kFirstIconTag + k. The result is null both when
    // no node has the tag and when the node is not an icon, which the check for a missing fifth
    // place relies on.
    Tessarine::ItemIconCtl* icon(CFirstPayLayer* dialog, int k) {
        return dynamic_cast<Tessarine::ItemIconCtl*>(
            Tessarine::NodeUtil::getDeepChildByTag(dialog, CFirstPayLayer::kFirstIconTag + k));
    }
};

TEST_F(FirstPayTest, EachRowShowsItsItemAndNameWhileThereArePlaces) {
    setRows({"1B000030-0000-0000-0000-000000000030", "1B000031-0000-0000-0000-000000000031",
             "1B000032-0000-0000-0000-000000000032", "1B000033-0000-0000-0000-000000000033",
             "1B000030-0000-0000-0000-000000000030"});
    CFirstPayLayer* dialog = build<CFirstPayLayer>(kLayout);
    ASSERT_NE(nullptr, dialog);
    const char* names[] = {"回城卷轴", "金疮药", "强化石", "宠物蛋"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(nullptr, icon(dialog, k));
        EXPECT_EQ(0u, icon(dialog, k)->getIconClassify());
        // The name label's tag is its icon's tag plus a fixed offset.
        EXPECT_EQ(names[k], text(dialog, CFirstPayLayer::kFirstIconTag + k + CFirstPayLayer::kNameTagOffset));
    }
    // The fifth row has no place; the count is not shown anywhere.
    EXPECT_EQ(nullptr, icon(dialog, 4));
}

TEST_F(FirstPayTest, AnUnknownItemLeavesItsNameEmpty) {
    // The unknown item comes first on purpose: the known one must still fill the second place,
    // 43006, and not move up into 43005. Place 43007 has no row at all. Both blank labels hold a
    // single space, not an empty string.
    setRows({"1B000099-0000-0000-0000-000000000099", "1B000031-0000-0000-0000-000000000031"});
    CFirstPayLayer* dialog = build<CFirstPayLayer>(kLayout);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(" ", text(dialog, 43005));
    EXPECT_EQ("金疮药", text(dialog, 43006));
    EXPECT_EQ(" ", text(dialog, 43007));
}

TEST_F(FirstPayTest, CloseAndChargeButtons) {
    // With no gifts in the table, the buttons must still be wired.
    setRows({});
    CFirstPayLayer* dialog = build<CFirstPayLayer>(kLayout);
    ASSERT_NE(nullptr, dialog);
    EXPECT_NE(nullptr, dialog->getMenuSelectorFunc("btnClose"));
    EXPECT_NE(nullptr, dialog->getMenuSelectorFunc("btnCharge"));
    mainLayer->pushUI(dialog, 0, true);
    dialog->btnCloseCallback(nullptr);
    EXPECT_FALSE(onStack(dialog));
    // The close callback has already taken the dialog off the stack. Without this second push the
    // last check would pass whatever btnCharge did.
    mainLayer->pushUI(dialog, 0, true);
    dialog->btnCharge(nullptr);
    EXPECT_FALSE(onStack(dialog)) << "closed before the charge screen opens";
}

class FirstPayRender : public FirstPayTest {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(FirstPayRender, TheGiftScreen) {
    setRows({"1B000030-0000-0000-0000-000000000030", "1B000031-0000-0000-0000-000000000031",
             "1B000032-0000-0000-0000-000000000032", "1B000033-0000-0000-0000-000000000033"});
    CFirstPayLayer* dialog = build<CFirstPayLayer>(kLayout);
    ASSERT_NE(nullptr, dialog);
    // Pictures are delivered again after ten frames, about a third of a second, so that those
    // requested while drawing are also there for the two frames before the pixels are read.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(10, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("FirstPayRender", "gifts"));
    // What the picture is for: the four gifts, each icon with its name.
    const char* names[] = {"回城卷轴", "金疮药", "强化石", "宠物蛋"};
    for (int k = 0; k < 4; ++k) {
        ASSERT_NE(nullptr, icon(dialog, k)) << k;
        EXPECT_TRUE(icon(dialog, k)->isVisible()) << k;
        EXPECT_EQ(names[k], text(dialog, CFirstPayLayer::kFirstIconTag + k + CFirstPayLayer::kNameTagOffset)) << k;
    }
}

}  // namespace cfirstpaylayer_test
