/*
 * Draws on a target's QImage with Qt. Each drawing call opens a short-lived QPainter through the
 * local Painter helper; when the call returns, the helper ends the painter and fires the target's
 * changed callback. Colour, font, text size, boldness and pen width are read from the Graphics'
 * public fields at every call, so changing them affects only later drawing. Text measurement
 * builds its font the same way DrawString does, so measured widths match what is painted. Pixel
 * reads and writes go straight to the image and skip points outside it.
 */
#include "platform/framework/Graphics.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "platform/framework/PictureImpl_p.h"

namespace platform {

namespace {
// Takes the three low bytes of 0xRRGGBB and ignores any higher bits, so the result is always
// opaque; 0x336699 gives (51, 102, 153).
QColor ToQColor(Color c) {
    return QColor((c >> 16) & 255, (c >> 8) & 255, c & 255);
}

QFont FontFor(const Graphics& g) {
    QFont f = QApplication::font();
    // An empty name, "System" or "SmallSystem" keeps the application's default family.
    if (!g.TextFont.empty() && g.TextFont != "System" && g.TextFont != "SmallSystem") {
        f.setFamily(QString::fromStdString(g.TextFont));
    }
    // A size of zero or less keeps the default font's size; a positive one is rounded to the
    // nearest pixel, so 11.6 gives int(12.1), which is 12.
    if (g.TextSize > 0) {
        // Sizes are the classic 72-dpi points, that is pixels.
        f.setPixelSize(static_cast<int>(g.TextSize + 0.5));
    }
    f.setBold(g.Bold);
    return f;
}

// One painter per drawing operation; it reports the change to the target when it ends.
class Painter {
public:
    explicit Painter(Graphics& g) : g_(g), p_(g.target().image) {}
    // The painter is ended before the callback runs, so whoever is told of the change sees the
    // finished pixels.
    ~Painter() {
        p_.end();
        if (g_.target().changed) {
            g_.target().changed();
        }
    }
    QPainter* operator->() { return &p_; }
    QPainter& get() { return p_; }

private:
    Graphics& g_;
    QPainter p_;
};
} // namespace

Graphics::Graphics(std::unique_ptr<Target> target) : target_(std::move(target)) {}
Graphics::~Graphics() = default;

int Graphics::Width() const {
    return target_->image ? target_->image->width() : 0;
}
int Graphics::Height() const {
    return target_->image ? target_->image->height() : 0;
}

void Graphics::FillRect(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) {
        return;
    }
    Painter p(*this);
    p->fillRect(QRect(x, y, width, height), ToQColor(ForeColor));
}

void Graphics::DrawRect(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) {
        return;
    }
    // The outline lies inside the rectangle: one pen width along each edge.
    int pw = std::max(PenWidth, 1);
    Painter p(*this);
    QColor c = ToQColor(ForeColor);
    // Each bar is clipped to the rectangle's size, so a thick pen on a small rectangle fills it.
    // With a 10 by 3 rectangle and pen width 5, the top and bottom bars are both 3 tall and cover
    // the whole rectangle.
    p->fillRect(QRect(x, y, width, std::min(pw, height)), c);
    p->fillRect(QRect(x, y + height - std::min(pw, height), width, std::min(pw, height)), c);
    p->fillRect(QRect(x, y, std::min(pw, width), height), c);
    p->fillRect(QRect(x + width - std::min(pw, width), y, std::min(pw, width), height), c);
}

void Graphics::ClearRect(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) {
        return;
    }
    Painter p(*this);
    // Clearing always paints white, whatever ForeColor holds.
    p->fillRect(QRect(x, y, width, height), Qt::white);
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
    Painter p(*this);
    p->setPen(QPen(ToQColor(ForeColor), std::max(PenWidth, 1)));
    p->drawLine(x1, y1, x2, y2);
}

void Graphics::DrawOval(int x, int y, int width, int height) {
    Painter p(*this);
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(ToQColor(ForeColor), std::max(PenWidth, 1)));
    // The box is inset by half a pixel on each side, so a one-pixel antialiased stroke, centred on
    // the ellipse's path, falls on pixel centres within the width-by-height box.
    p->drawEllipse(QRectF(x + 0.5, y + 0.5, width - 1, height - 1));
}

void Graphics::FillOval(int x, int y, int width, int height) {
    Painter p(*this);
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(ToQColor(ForeColor));
    p->drawEllipse(QRect(x, y, width, height));
}

void Graphics::DrawPicture(const Picture& pic, int x, int y, int width, int height) {
    // Any negative width or height means the picture's own size, and the source is always the
    // whole picture.
    DrawPicture(pic, x, y, width < 0 ? pic.Width() : width, height < 0 ? pic.Height() : height, 0, 0,
                pic.Width(), pic.Height());
}

void Graphics::DrawPicture(const Picture& pic, int x, int y, int width, int height, int sx, int sy, int sw,
                           int sh) {
    // Nothing is drawn into an empty destination, from an empty source, or when the target has no
    // image.
    if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0 || !target_->image) {
        return;
    }
    Painter p(*this);
    // Smoothing is turned on only when the source is scaled; a one-to-one copy keeps its pixels
    // exact.
    if (width != sw || height != sh) {
        p->setRenderHint(QPainter::SmoothPixmapTransform);
    }
    // A masked picture is drawn from its composited image; an unmasked one is drawn straight from
    // its own pixels.
    if (pic.HasMask()) {
        p->drawImage(QRect(x, y, width, height), CompositedImage(pic), QRect(sx, sy, sw, sh));
    } else {
        p->drawImage(QRect(x, y, width, height), pic.impl().image, QRect(sx, sy, sw, sh));
    }
}

void Graphics::DrawString(const std::string& text, int x, int y) {
    Painter p(*this);
    p->setFont(FontFor(*this));
    p->setPen(ToQColor(ForeColor));
    p->drawText(x, y, QString::fromStdString(text));
}

int Graphics::StringWidth(const std::string& text) {
    return QFontMetrics(FontFor(*this)).horizontalAdvance(QString::fromStdString(text));
}

int Graphics::TextHeight() {
    return QFontMetrics(FontFor(*this)).height();
}
int Graphics::TextAscent() {
    return QFontMetrics(FontFor(*this)).ascent();
}

Color Graphics::Pixel(int x, int y) const {
    const QImage* img = target_->image;
    if (!img || x < 0 || y < 0 || x >= img->width() || y >= img->height()) {
        return 0;
    }
    // The alpha byte is dropped, so the result is 0xRRGGBB like every other Color. A point outside
    // the image reads as 0.
    return img->pixel(x, y) & 0xFFFFFF;
}

void Graphics::SetPixel(int x, int y, Color c) {
    QImage* img = target_->image;
    if (!img || x < 0 || y < 0 || x >= img->width() || y >= img->height()) {
        return;
    }
    // The pixel is written fully opaque. No Painter is involved here, so the change is reported
    // directly.
    img->setPixel(x, y, 0xFF000000u | (c & 0xFFFFFF));
    if (target_->changed) {
        target_->changed();
    }
}

} // namespace platform
