#pragma once
// Layout-side steps of the application's exit.

namespace Tessarine {

class UIMgr {
public:
    // Drops the layout manager (its loaders, templates and path lists) and
    // the shared toast panel.
    static void endGame();
};

}  // namespace Tessarine
