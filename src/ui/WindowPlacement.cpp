#include "WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace vorlek::ui {
namespace {

// The largest logical area that lies wholly inside the device pixels.
ScreenRect Logical(const ScreenRect& device, double scale) {
    if (!(scale > 0))
        scale = 1;
    const auto left = static_cast<int>(std::ceil(device.x / scale));
    const auto top = static_cast<int>(std::ceil(device.y / scale));
    const auto right = static_cast<int>(std::floor((device.x + device.width) / scale));
    const auto bottom = static_cast<int>(std::floor((device.y + device.height) / scale));
    return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

// `designed` where [designed, designed + size) lies in [start, start + room), else as close
// to it as lies there; the start when nothing of that size fits.
int Within(int designed, int size, int start, int room) {
    return std::max(start, std::min(designed, start + room - size));
}

} // namespace

WindowPlacement PlaceWindow(const ScreenRect& available, double scale, const FrameMargins& frame) {
    const ScreenRect area = Logical(available, scale);
    const int frameWidth = frame.left + frame.right;
    const int frameHeight = frame.top + frame.bottom;
    WindowPlacement p;
    // A client area of at least one pixel, even on a screen smaller than the frame.
    p.width = std::clamp(area.width - frameWidth, 1, kDesignedWidth);
    p.height = std::clamp(area.height - frameHeight, 1, kDesignedHeight);
    p.x = Within(kDesignedX, p.width + frameWidth, area.x, area.width);
    p.y = Within(kDesignedY, p.height + frameHeight, area.y, area.height);
    return p;
}

} // namespace vorlek::ui
