#pragma once
// Drawing onto a picture or into a canvas.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Picture;

// Colours are 0xRRGGBB.
using Color = std::uint32_t;
constexpr Color RGB(int r, int g, int b) {
    return (static_cast<Color>(r & 255) << 16) | (static_cast<Color>(g & 255) << 8) |
           static_cast<Color>(b & 255);
}

class Graphics {
public:
    struct Target; // what is drawn on: a picture's pixels or a canvas's surface
    explicit Graphics(std::unique_ptr<Target> target);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    int Width() const;
    int Height() const;

    Color ForeColor = 0;
    std::string TextFont = "System"; // "System" is the desktop's default font
    double TextSize = 0;             // in pixels; 0: the font's default size
    bool Bold = false;
    int PenWidth = 1;

    void FillRect(int x, int y, int width, int height);
    void DrawRect(int x, int y, int width, int height); // outline inside the rectangle
    void ClearRect(int x, int y, int width, int height);
    void DrawLine(int x1, int y1, int x2, int y2);
    void DrawOval(int x, int y, int width, int height);
    void FillOval(int x, int y, int width, int height);

    // Draws the picture through its mask; a width or height of -1 means the picture's own size.
    void DrawPicture(const Picture& p, int x, int y, int width = -1, int height = -1);
    // Draws the source rectangle of the picture, scaled into the destination rectangle.
    void DrawPicture(const Picture& p, int x, int y, int width, int height, int sx, int sy, int sw, int sh);

    // Draws text with its baseline at y.
    void DrawString(const std::string& text, int x, int y);
    int StringWidth(const std::string& text);
    int TextHeight();
    int TextAscent();

    Color Pixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);

    Target& target() { return *target_; }

private:
    std::unique_ptr<Target> target_;
};

} // namespace platform
