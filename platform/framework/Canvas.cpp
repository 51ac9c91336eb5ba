/*
 * Backs Canvas with a Qt widget that paints from an off-screen RGB32 image held in Surface.
 * Drawing through Graphics() sets directPending and schedules an update, so the next paint only
 * copies the image to the screen. Any other repaint first rebuilds the image: background fill,
 * backdrop, then Paint drawn into the same image. Mouse and key events become the Canvas callbacks
 * through Dispatch, and a dragging flag chooses between MouseDrag and MouseMove. A separate ring
 * widget in the parent, stacked just under the canvas, shows the keyboard focus.
 */
#include "platform/framework/Canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include "platform/framework/Dispatch.h"
#include "platform/framework/PictureImpl_p.h"

namespace platform {

struct Canvas::Surface {
    QImage image;
    std::unique_ptr<platform::Graphics> graphics;
    bool directPending = false; // drawn through Graphics() since the last repaint
    // Set while paintEvent rebuilds the image, so the Graphics change callback does not count
    // Paint's drawing as a direct draw.
    bool inPaint = false;
    // True from a MouseDown that returned true until the release.
    bool dragging = false;
};

namespace {

// The focus ring: a sibling just under the canvas, three pixels larger on every side, that lets
// the pointer through and draws only its border.
class FocusRingWidget : public QWidget {
public:
    explicit FocusRingWidget(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QPen pen(palette().color(QPalette::Highlight));
        pen.setWidth(kWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        // The rect is inset by half the pen width so the 3-pixel stroke lies inside the widget,
        // e.g. a 106-wide ring strokes its centre line from 1.5 to 104.5.
        p.drawRect(QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0));
    }

public:
    static constexpr int kWidth = 3;
};

class CanvasWidget : public QWidget {
public:
    explicit CanvasWidget(Canvas* c) : canvas_(c) {
        // Every pixel comes from the image, so Qt need not clear the widget first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Tracking sends move events with no button held, which MouseMove needs.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        Canvas::Surface& s = canvas_->surface();
        EnsureSize();
        // After a direct draw the image already holds what must show, and rebuilding it would
        // erase that drawing.
        if (!s.directPending) {
            s.inPaint = true;
            if (canvas_->EraseBackground) {
                s.image.fill(palette().color(QPalette::Window));
            }
            if (auto b = canvas_->Backdrop()) {
                QPainter bp(&s.image);
                bp.drawImage(0, 0, CompositedImage(*b));
            }
            if (canvas_->Paint) {
                // Paint draws through Graphics(), whose change callback sees inPaint and leaves
                // directPending alone.
                Dispatch([this] { canvas_->Paint(canvas_->Graphics()); });
            }
            s.inPaint = false;
        }
        // Cleared so the next ordinary repaint, such as an expose, rebuilds the image.
        s.directPending = false;
        QPainter p(this);
        p.drawImage(0, 0, s.image);
    }
    void resizeEvent(QResizeEvent*) override {
        EnsureSize();
        // A resize may have replaced the image, so the next paint must rebuild it rather than only
        // copy it.
        canvas_->surface().directPending = false;
        PlaceRing();
    }
    void mousePressEvent(QMouseEvent* e) override {
        auto& s = canvas_->surface();
        int x = e->position().toPoint().x(), y = e->position().toPoint().y();
        bool track = false;
        if (canvas_->MouseDown) {
            // MouseDown's result decides whether the drag and up events that follow go to
            // MouseDrag and MouseUp.
            Dispatch([&] { track = canvas_->MouseDown(x, y); });
        }
        s.dragging = track;
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        auto& s = canvas_->surface();
        int x = e->position().toPoint().x(), y = e->position().toPoint().y();
        // Drag events go out only while the left button is still down; other moves go to
        // MouseMove.
        if (s.dragging && (e->buttons() & Qt::LeftButton)) {
            if (canvas_->MouseDrag) {
                Dispatch([&] { canvas_->MouseDrag(x, y); });
            }
        } else if (canvas_->MouseMove) {
            Dispatch([&] { canvas_->MouseMove(x, y); });
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        auto& s = canvas_->surface();
        int x = e->position().toPoint().x(), y = e->position().toPoint().y();
        if (s.dragging && canvas_->MouseUp) {
            Dispatch([&] { canvas_->MouseUp(x, y); });
        }
        // Cleared even when MouseUp is not set, so the next move is a plain move.
        s.dragging = false;
    }
    void focusInEvent(QFocusEvent* e) override {
        QWidget::focusInEvent(e);
        ShowRing(true);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QWidget::focusOutEvent(e);
        ShowRing(false);
    }
    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        PlaceRing();
    }
    void hideEvent(QHideEvent* e) override {
        QWidget::hideEvent(e);
        ShowRing(false);
    }
    void keyPressEvent(QKeyEvent* e) override {
        bool handled = false;
        if (canvas_->KeyDown) {
            std::string key = e->text().toStdString();
            switch (e->key()) {
            case Qt::Key_Left:
                // The arrow keys reach KeyDown as the control characters 28 to 31 (left, right,
                // up, down) instead of Qt's text.
                key = std::string(1, char(28));
                break;
            case Qt::Key_Right:
                key = std::string(1, char(29));
                break;
            case Qt::Key_Up:
                key = std::string(1, char(30));
                break;
            case Qt::Key_Down:
                key = std::string(1, char(31));
                break;
            default:
                break;
            }
            Dispatch([&] { handled = canvas_->KeyDown(key); });
        }
        if (!handled) {
            // Keys that KeyDown did not handle go to the base class, which lets them pass to the
            // parent.
            QWidget::keyPressEvent(e);
        }
    }

private:
    void ShowRing(bool on) {
        // The ring shows only when focus arrived, UseFocusRing is set and the canvas is visible.
        on = on && canvas_->UseFocusRing && isVisible();
        if (!on) {
            if (ring_) {
                ring_->hide();
            }
            return;
        }
        if (!ring_ && parentWidget()) {
            // The ring is made lazily in the parent because it reaches outside the canvas;
            // QPointer clears itself if the parent deletes it.
            ring_ = new FocusRingWidget(parentWidget());
        }
        if (ring_) {
            PlaceRing();
            ring_->show();
        }
    }
    void PlaceRing() {
        if (ring_) {
            const int w = FocusRingWidget::kWidth;
            ring_->setGeometry(geometry().adjusted(-w, -w, w, w));
            // Stacking under the canvas leaves only the 3-pixel band around it visible.
            ring_->stackUnder(this);
        }
    }

    void EnsureSize() {
        auto& s = canvas_->surface();
        // The size is at least 1x1, so a zero-sized widget still gets a non-null image.
        QSize size(std::max(width(), 1), std::max(height(), 1));
        if (s.image.size() != size) {
            QImage fresh(size, QImage::Format_RGB32);
            fresh.fill(palette().color(QPalette::Window));
            s.image.swap(fresh);
        }
    }

    Canvas* canvas_;
    QPointer<FocusRingWidget> ring_;
};

} // namespace

Canvas::Canvas(Window& owner, std::string name, int index)
    : Control(owner, std::move(name), index), surface_(std::make_unique<Surface>()) {
    auto* w = new CanvasWidget(this);
    // A 1x1 placeholder stands until the first paint or Graphics() call sizes the image.
    surface_->image = QImage(1, 1, QImage::Format_RGB32);
    SetWidget(w);
}

Canvas::~Canvas() = default;

void Canvas::SetBackdrop(PicturePtr picture) {
    backdrop_ = std::move(picture);
    Refresh();
}

platform::Graphics& Canvas::Graphics() {
    QWidget* w = widget();
    // Graphics() sizes the image like EnsureSize, so drawing before the first paint has the right
    // size; with no widget it falls back to 1x1 filled white.
    QSize size(std::max(w ? w->width() : 1, 1), std::max(w ? w->height() : 1, 1));
    if (surface_->image.size() != size) {
        QImage fresh(size, QImage::Format_RGB32);
        fresh.fill(w ? w->palette().color(QPalette::Window) : QColor(Qt::white));
        surface_->image.swap(fresh);
    }
    // The Graphics object is built once and points at the Surface's image member, which stays the
    // same object because resizes swap pixels into it.
    if (!surface_->graphics) {
        auto t = std::make_unique<platform::Graphics::Target>();
        t->image = &surface_->image;
        t->changed = [this] {
            // Drawing outside paintEvent marks a direct draw and schedules a repaint that only
            // copies the image.
            if (!surface_->inPaint) {
                surface_->directPending = true;
                if (QWidget* cw = widget()) {
                    cw->update();
                }
            }
        };
        surface_->graphics = std::make_unique<platform::Graphics>(std::move(t));
    }
    return *surface_->graphics;
}

void Canvas::Refresh(bool) {
    // Clearing directPending makes the scheduled paint rebuild the whole image; the unnamed erase
    // argument is unused, and EraseBackground decides the fill.
    surface_->directPending = false;
    if (QWidget* w = widget()) {
        w->update();
    }
}

} // namespace platform
