#include "ui/layout/UIMgr.h"

#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/layout/UIXMLMgr.h"

namespace Tessarine {

void UIMgr::endGame() {
    // Reached through the shared accessor, so a manager is made (and read)
    // first when none exists yet.
    UIXMLMgr::sharedUIXMLMgr();
    UIXMLMgr::purgeData();
    TipInfoLayer::purgeData();
}

}  // namespace Tessarine
