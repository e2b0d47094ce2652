#pragma once

// Where the window goes on a screen. Where its designed place and size fit the screen's
// available area, it keeps them; where they do not (a small screen, a large scale factor), it
// moves onto the screen and, when still too large, becomes smaller, its page then scrolling
// what no longer fits. It is never placed off the screen.
namespace vorlek::ui {

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The window manager's frame around the client area, in logical pixels.
struct FrameMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The designed window at 96 dots per inch: the frame's top-left corner, the client area, and
// the frame of its outer size of 513 x 747.
inline constexpr int kDesignedX = 371;
inline constexpr int kDesignedY = 182;
inline constexpr int kDesignedWidth = 505;
inline constexpr int kDesignedHeight = 713;
inline constexpr FrameMargins kDesignedFrame{4, 30, 4, 4};

struct WindowPlacement {
    int x = kDesignedX; // the frame's top-left corner, in logical pixels
    int y = kDesignedY;
    int width = kDesignedWidth; // the client area, in logical pixels
    int height = kDesignedHeight;

    // Smaller than designed: the page scrolls its contents.
    bool Shrunk() const { return width < kDesignedWidth || height < kDesignedHeight; }
    bool operator==(const WindowPlacement&) const = default;
};

// `available`: the screen's area without its panels, in device pixels; `scale`: device pixels
// per logical pixel (1.5 at 150 %).
WindowPlacement PlaceWindow(const ScreenRect& available, double scale,
                            const FrameMargins& frame = kDesignedFrame);

} // namespace vorlek::ui
