/*
 * Implements the base control, which wraps one Qt widget parented to the owner window's content
 * area and tagged with a pointer back to the Control. The bounds that were asked for are kept in
 * Impl, and the getters report them. FitText places the real widget, growing it when the
 * subclass's TextWidth or the text height needs more room and pulling it back inside the window.
 * Each setter of bounds, shift or font calls FitText again. WindowResized moves or stretches the
 * bounds according to the Lock flags.
 */
#include "platform/framework/Control.h"

#include <QApplication>
#include <QFont>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <optional>

#include "platform/framework/TextRoom_p.h"
#include "platform/framework/Window.h"
#include "platform/framework/WindowImpl_p.h"

namespace platform {

struct Control::Impl {
    QPointer<QWidget> widget;
    bool placed = false; // the bounds below were given
    int left = 0, top = 0, width = 0, height = 0;
    // A vertical offset used only when the widget is placed; Top() does not include it.
    int shift = 0;
};

Control::Control(Window& owner, std::string name, int index)
    : owner_(owner), name_(std::move(name)), index_(index), impl_(std::make_unique<Impl>()) {}

Control::~Control() = default;

QWidget* Control::widget() const {
    return impl_->widget;
}

void Control::SetWidget(QWidget* w) {
    impl_->widget = w;
    w->setParent(owner_.impl().content);
    // Lets code that holds only the QWidget find its Control.
    w->setProperty("platformControl", QVariant::fromValue(static_cast<void*>(this)));
    w->setObjectName(QString::fromStdString(name_));
    w->show();
}

int Control::Left() const {
    // Once SetBounds has run, the requested bounds are reported even if FitText enlarged the
    // widget; before that the widget's own geometry is.
    return impl_->placed ? impl_->left : widget() ? widget()->x() : 0;
}
int Control::Top() const {
    return impl_->placed ? impl_->top : widget() ? widget()->y() : 0;
}
int Control::Width() const {
    return impl_->placed ? impl_->width : widget() ? widget()->width() : 0;
}
int Control::Height() const {
    return impl_->placed ? impl_->height : widget() ? widget()->height() : 0;
}

void Control::SetBounds(int left, int top, int width, int height) {
    // With no widget the bounds are dropped, and the getters keep returning 0.
    if (widget()) {
        impl_->placed = true;
        impl_->left = left;
        impl_->top = top;
        impl_->width = std::max(width, 0);
        impl_->height = std::max(height, 0);
        FitText();
    }
}

void Control::SetShift(int pixels) {
    if (pixels != impl_->shift) {
        impl_->shift = pixels;
        FitText();
    }
}

void Control::FitText() {
    QWidget* w = widget();
    if (!w || !impl_->placed) {
        return;
    }
    // The text keeps clear of the window's right edge.
    constexpr int kEdgeMargin = 4;
    const QWidget* parent = w->parentWidget();
    int left = impl_->left;
    int width = impl_->width;
    const int needed = TextWidth();
    if (needed > width) {
        const int grow = needed - width;
        const int anchor = TextAnchor();
        // A positive anchor grows leftwards, 0 grows half to each side and a negative anchor keeps
        // the left edge, e.g. width 80, needed 100, anchor 0 moves left by 10.
        left -= anchor > 0 ? grow : anchor == 0 ? grow / 2 : 0;
        width = needed;
        const int overflow = parent ? left + width - (parent->width() - kEdgeMargin) : 0;
        // The widget is pulled back only if the requested bounds fit in the window, by at most
        // grow plus 4, e.g. parent 200, left 150, width 40, needed 70, negative anchor: overflow
        // 24, so left becomes 126.
        if (overflow > 0 && impl_->left + impl_->width <= parent->width()) {
            left -= std::min(overflow, grow + kEdgeMargin);
        }
    }
    int top = impl_->top + impl_->shift;
    int height = impl_->height;
    const int neededHeight = TextHeight(width);
    if (neededHeight > height) {
        const int grow = neededHeight - height;
        // Text read from the top grows downwards; otherwise the extra height is split above and
        // below.
        top -= TextFromTop() ? 0 : grow / 2;
        height = neededHeight;
        // Inside the window, if the bounds were.
        const int overflow = parent ? top + height - parent->height() : 0;
        // The same pull-back as for width, without the edge margin.
        if (overflow > 0 && impl_->top + impl_->shift + impl_->height <= parent->height()) {
            top -= std::min(overflow, grow);
        }
    }
    w->setGeometry(left, top, width, height);
}

int Control::TextHeight(int width) const {
    const QWidget* w = widget();
    const std::optional<QRect> room = w ? TextRoom(*w, QSize(width, impl_->height)) : std::nullopt;
    // The needed height is the requested height plus one font line minus the height TextRoom
    // gives, e.g. 20 + 16 - 12 = 24; with no room reported it is 0, so the control never grows.
    return room ? impl_->height + w->fontMetrics().height() - room->height() : 0;
}

void Control::SetLeft(int left) {
    // The getters pass on the requested bounds, not the fitted geometry, so the other sides keep
    // their values.
    SetBounds(left, Top(), Width(), Height());
}
void Control::SetTop(int top) {
    SetBounds(Left(), top, Width(), Height());
}
void Control::SetWidth(int width) {
    SetBounds(Left(), Top(), width, Height());
}
void Control::SetHeight(int height) {
    SetBounds(Left(), Top(), Width(), height);
}

bool Control::Visible() const {
    return widget() && !widget()->isHidden();
}
void Control::SetVisible(bool visible) {
    if (QWidget* w = widget()) {
        w->setVisible(visible);
    }
}
bool Control::Enabled() const {
    return widget() && widget()->isEnabled();
}
void Control::SetEnabled(bool enabled) {
    if (QWidget* w = widget()) {
        w->setEnabled(enabled);
    }
}
void Control::SetHelpTag(const std::string& text) {
    if (QWidget* w = widget()) {
        w->setToolTip(QString::fromStdString(text));
    }
}
void Control::SetTextFont(const std::string& font) {
    // An empty name, "System" or "SmallSystem" keeps the widget's default family.
    if (QWidget* w = widget(); w && !font.empty() && font != "System" && font != "SmallSystem") {
        QFont f = w->font();
        f.setFamily(QString::fromStdString(font));
        w->setFont(f);
        FitText();
    }
}
void Control::SetTextSize(double points) {
    if (QWidget* w = widget(); w && points > 0) {
        // Sizes are the classic 72-dpi points, that is pixels.
        QFont f = w->font();
        // Rounded to whole pixels, e.g. 12.5 points becomes 13.
        f.setPixelSize(static_cast<int>(points + 0.5));
        w->setFont(f);
        FitText();
    }
}
void Control::SetBold(bool bold) {
    if (QWidget* w = widget()) {
        QFont f = w->font();
        f.setBold(bold);
        w->setFont(f);
        FitText();
    }
}
void Control::SetFocus() {
    if (QWidget* w = widget()) {
        w->setFocus(Qt::OtherFocusReason);
    }
}
bool Control::HasFocus() const {
    return widget() && widget()->hasFocus();
}
void Control::SetAcceptFocus(bool accept) {
    if (QWidget* w = widget()) {
        w->setFocusPolicy(accept ? Qt::StrongFocus : Qt::NoFocus);
    }
}

void Control::AddMenuHandler(const std::string& itemName, std::function<bool()> handler) {
    // A second handler for the same item replaces the first.
    menuHandlers_[itemName] = std::move(handler);
}
bool Control::HasMenuHandler(const std::string& itemName) const {
    return menuHandlers_.count(itemName) > 0;
}
bool Control::RunMenuHandler(const std::string& itemName) {
    auto it = menuHandlers_.find(itemName);
    if (it == menuHandlers_.end()) {
        return false;
    }
    // The handler's own result is ignored; true only says that a handler existed.
    it->second();
    return true;
}

void Control::WindowResized(int oldWidth, int oldHeight, int newWidth, int newHeight) {
    int dw = newWidth - oldWidth, dh = newHeight - oldHeight;
    if (dw == 0 && dh == 0) {
        return;
    }
    int l = Left(), t = Top(), w = Width(), h = Height();
    // Locked to both sides stretches and locked only to the right moves, e.g. a window 50 wider
    // turns a left-and-right-locked width of 100 into 150.
    if (LockRight) {
        if (LockLeft) {
            w += dw;
        } else {
            l += dw;
        }
    }
    if (LockBottom) {
        if (LockTop) {
            h += dh;
        } else {
            t += dh;
        }
    }
    SetBounds(l, t, w, h);
}

} // namespace platform
