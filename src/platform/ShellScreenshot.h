#pragma once
// The program's --screenshot: the frame on the shared GL view as a PNG.

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine {

// Writes RGBA rows given bottom-up (as GL reads them) as a top-down PNG,
// through a temporary file renamed into place. False on any failure, with
// nothing left at path.
bool WritePngRgbaBottomUp(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

// Draws the running scene into the back buffer once more, as the last frame
// drew it (with that frame's projection; no time passes), without presenting
// it: a window's back buffer holds nothing defined once a frame was shown.
void RedrawLastFrame();

// Reads the whole frame of the shared view (its frame size in pixels) and
// writes it to path. A window's frame is drawn again first, since what was
// presented can't be read back. False without a view with a GL context, or when reading
// or writing fails.
bool SaveViewScreenshot(const std::string& path);

}  // namespace Tessarine
