// Linked into the programs whose code tells the player something: toasts and
// boxes go to the game's own panels, as in the shell, so tests read them off
// the running scene.
#include "ui/screens/entry/ScreenNotices.h"

namespace screennoticesinstall_support {

const bool g_installed = [] {
    Tessarine::InstallScreenNotices();
    return true;
}();

}  // namespace screennoticesinstall_support
