/*
 * Shows a movie in a Qt widget, with an optional controller bar drawn along its bottom edge. Start
 * creates a MoviePlayback whose thread puts decoded pictures into a shared FrameMailbox and posts
 * queued calls to the PlayerWidget, which passes them on to Impl on the event loop. A generation
 * number, raised by each Start and Halt, makes Impl drop calls that a finished playback left
 * queued. While playing, a 40 ms timer moves the movie's current time along by the elapsed clock
 * time. Mouse presses on the bar play, pause, seek or select; Halt ends playback, stores the time
 * reached and raises StopEvent.
 */
#include "platform/framework/MoviePlayer.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>

#include "common/Guarded.h"
#include "movie/Movie.h"
#include "movie/MoviePlayback.h"
#include "platform/framework/Dispatch.h"

namespace platform {

using tillowen::movie::Frame;
using tillowen::movie::TimeRange;
using tillowen::movie::TimeValue;

namespace {

// The newest picture of the playback thread, kept until the event loop takes it. Older pictures
// that the event loop had no time for are replaced, never queued.
class FrameMailbox {
public:
    // Playback thread. True when the box was empty, so the event loop has to be told.
    bool Put(const Frame& frame) {
        auto box = frame_.Lock();
        const bool wasEmpty = !*box;
        *box = frame;
        // Only the first Put after a Take asks for a notification; later pictures overwrite the
        // waiting one, so at most one queued Delivered call is pending per Take.
        return wasEmpty;
    }
    // Event loop.
    std::optional<Frame> Take() {
        auto box = frame_.Lock();
        // Moving out of the optional leaves it engaged, so the reset is needed; without it the
        // next Put would see a full box and never ask for a notification.
        std::optional<Frame> out = std::move(*box);
        box->reset();
        return out;
    }

private:
    // Put runs on the playback thread and Take on the event loop, and both reach the optional only
    // through Lock.
    common::Guarded<std::optional<Frame>> frame_;
};

QImage ToImage(const Frame& f) {
    // A QImage built on a foreign buffer does not own it, so the deep copy keeps the picture valid
    // after the Frame's pixels go away.
    return QImage(f.pixels.data(), f.width, f.height, f.stride, QImage::Format_RGB32).copy();
}

// Where the parts of the controller bar lie in a player of that size.
struct BarLayout {
    QRect bar, button, track;
    // Example: in a 320×240 player with h = 16, the bar is (0,224,320,16), the button is the 16×16
    // square at its left, and the track starts at x = 21 and is 320−16−12 = 292 wide.
    explicit BarLayout(QSize size) {
        const int h = MoviePlayer::kControllerHeight;
        bar = QRect(0, size.height() - h, size.width(), h);
        button = QRect(0, bar.top(), h, h);
        // The width is at least 1, so TimeAtX never divides by zero in a very narrow player.
        track = QRect(h + 5, bar.top(), std::max(size.width() - h - 12, 1), h);
    }
};

// 40 ms gives 25 bar updates a second.
constexpr int kTickMs = 40; // how often the bar follows playback

} // namespace

struct MoviePlayer::Impl {
    enum class Drag { None, Position, Selection };

    MoviePlayer& owner;
    QPointer<QWidget> widget;
    QTimer* tick = nullptr; // a child of the widget
    bool controller = true;
    QImage picture;

    std::unique_ptr<tillowen::movie::MoviePlayback> playback;
    std::shared_ptr<FrameMailbox> mailbox = std::make_shared<FrameMailbox>();
    // Start and Halt raise it; the playback's callbacks carry the value it had at their Start, so
    // calls queued by an earlier playback no longer match.
    int generation = 0; // tells apart the hand-overs of an earlier playback
    // The movie time playback started from; PlayedTime adds the time on clock to it.
    TimeValue playStart = 0;
    QElapsedTimer clock;

    Drag drag = Drag::None;
    // The fixed end of a Shift-drag selection; the other end follows the mouse.
    TimeValue anchor = 0;
    // Set when a drag on the bar interrupted playback, so that the release starts it again.
    bool resumeAfterDrag = false;

    explicit Impl(MoviePlayer& o) : owner(o) {}

    tillowen::movie::Movie* movie() const { return owner.movie_ ? &owner.movie_->movie() : nullptr; }

    // The movie time that playback has reached.
    TimeValue PlayedTime() const {
        auto* m = movie();
        if (!m) {
            return 0;
        }
        const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
        // Example: after 2500 ms the clock gives 2.5 seconds, which is converted to movie time and
        // added to playStart. The cap at duration keeps a late tick from going past the end.
        return std::min(playStart + m->secondsToTime(seconds), m->duration());
    }

    void Repaint() {
        if (widget) {
            widget->update();
        }
    }

    void ShowFrameAt(TimeValue t) {
        // Cleared first, so a missing frame or a failed decode leaves a null picture, which Paint
        // shows as black.
        picture = QImage();
        if (auto* m = movie()) {
            try {
                if (auto f = m->frameAt(t)) {
                    picture = ToImage(*f);
                }
            } catch (const std::exception&) {
                // A picture that cannot be decoded shows as black.
            }
        }
        if (widget) {
            widget->update();
        }
    }

    void Start(); // after PlayerWidget

    // Ends playback where it has come to (or at `at`) and raises StopEvent.
    void Halt(std::optional<TimeValue> at = std::nullopt) {
        // When nothing plays there is nothing to halt, and no StopEvent is raised.
        if (!playback) {
            return;
        }
        // Read before the join, so the wait for the thread does not count as played time.
        const TimeValue reached = at ? *at : PlayedTime();
        playback.reset(); // joins the playback thread
        // Frames or an end that this playback already queued now fail the generation check in
        // FrameArrived and Ended.
        ++generation;
        // Shows the last picture that was handed over. Emptying the box also lets the next
        // playback's first Put ask for a notification.
        if (auto f = mailbox->Take()) {
            picture = ToImage(*f);
        }
        if (tick) {
            tick->stop();
        }
        if (auto* m = movie()) {
            m->setCurrentTime(reached);
        }
        if (widget) {
            widget->update();
        }
        // Raised after the playback is gone, so IsPlaying gives false inside the handler.
        Dispatch([this] {
            if (owner.StopEvent) {
                owner.StopEvent();
            }
        });
    }

    void FrameArrived(int gen) {
        if (gen != generation) {
            return;
        }
        if (auto f = mailbox->Take()) {
            picture = ToImage(*f);
            if (widget) {
                widget->update();
            }
        }
    }

    void Ended(int gen) {
        // If playback was already halted, the end is ignored and StopEvent is not raised twice.
        if (gen != generation || !playback) {
            return;
        }
        auto* m = movie();
        // Stops at the exact duration rather than at the clock's estimate, so the position ends at
        // the movie's end.
        Halt(m ? m->duration() : 0);
    }

    void Tick() {
        if (auto* m = movie(); m && playback) {
            m->setCurrentTime(PlayedTime());
            if (widget) {
                // Only the bar is repainted; new pictures arrive through FrameArrived.
                widget->update(BarLayout(widget->size()).bar);
            }
        }
    }

    // ---- the controller bar ----

    TimeValue TimeAtX(int x) const {
        auto* m = movie();
        if (!m || !widget) {
            return 0;
        }
        const QRect track = BarLayout(widget->size()).track;
        // Example: with the track at x = 21 and 292 wide, x = 167 gives (167−21)/292 = 0.5, which
        // is half the duration. Points outside the track clamp to the start or the end.
        const double f = std::clamp(static_cast<double>(x - track.left()) / track.width(), 0.0, 1.0);
        return std::llround(f * static_cast<double>(m->duration()));
    }

    int XAtTime(TimeValue t, const QRect& track) const {
        auto* m = movie();
        // A movie of zero length would divide by zero, so every time maps to the track's left
        // edge.
        if (!m || m->duration() <= 0) {
            return track.left();
        }
        const double f = static_cast<double>(t) / static_cast<double>(m->duration());
        return track.left() + static_cast<int>(std::lround(std::clamp(f, 0.0, 1.0) * track.width()));
    }

    void Select(TimeValue a, TimeValue b) {
        if (auto* m = movie()) {
            // The ends may come in either order: a = 300 and b = 100 give start 100 and length
            // 200. The position goes to b, the end being dragged.
            m->setSelection(TimeRange{std::min(a, b), std::abs(b - a)});
            m->setCurrentTime(b);
            ShowFrameAt(b);
        }
    }

    void MousePress(QMouseEvent* e) {
        auto* m = movie();
        if (!widget || !controller || !m) {
            return;
        }
        const BarLayout layout(widget->size());
        const QPoint p = e->position().toPoint();
        // Only left-button presses inside the bar count; presses on the picture do nothing.
        if (!layout.bar.contains(p) || e->button() != Qt::LeftButton) {
            return;
        }
        if (layout.button.contains(p)) {
            if (playback) {
                Halt();
            } else {
                Start();
            }
            return;
        }
        const TimeValue t = TimeAtX(p.x());
        // Read before Halt clears playback.
        resumeAfterDrag = playback != nullptr;
        Halt();
        // Without EditingEnabled, a Shift-click falls through to a plain position move.
        if ((e->modifiers() & Qt::ShiftModifier) && owner.EditingEnabled) {
            // Shift extends a selection from its far end, or starts one where the drag starts.
            const TimeRange sel = m->selection();
            if (sel.length > 0) {
                const TimeValue end = sel.start + sel.length;
                // Example: with the selection 100–300, a click at 120 is nearer the start, so the
                // anchor becomes the far end, 300, and the selection becomes 120–300.
                anchor = std::abs(t - sel.start) < std::abs(t - end) ? end : sel.start;
            } else {
                anchor = t;
            }
            drag = Drag::Selection;
            Select(anchor, t);
        } else {
            drag = Drag::Position;
            // A plain click makes a selection of zero length at t, so it clears any existing
            // selection.
            Select(t, t);
        }
    }

    void MouseMove(QMouseEvent* e) {
        // Moves after the button was released, or with no drag begun on the bar, are ignored.
        if (drag == Drag::None || !(e->buttons() & Qt::LeftButton)) {
            return;
        }
        const TimeValue t = TimeAtX(e->position().toPoint().x());
        Select(drag == Drag::Selection ? anchor : t, t);
    }

    void MouseRelease(QMouseEvent*) {
        if (drag == Drag::None) {
            return;
        }
        drag = Drag::None;
        if (resumeAfterDrag) {
            resumeAfterDrag = false;
            // Start plays from the current time, which is where the drag left it.
            Start();
        }
    }

    void Paint(QPainter& p) {
        const QSize size = widget->size();
        const int barHeight = controller ? kControllerHeight : 0;
        // The picture gets what the bar leaves; clamped at 0 for a player shorter than the bar.
        const QRect area(0, 0, size.width(), std::max(size.height() - barHeight, 0));
        p.fillRect(area, Qt::black);
        if (!picture.isNull() && !area.isEmpty()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform, picture.size() != area.size());
            // The picture is stretched to fill the area; its aspect ratio is not kept.
            p.drawImage(area, picture);
        }
        if (controller) {
            PaintBar(p, BarLayout(size));
        }
    }

    void PaintBar(QPainter& p, const BarLayout& l) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(l.bar, QColor(214, 214, 214));
        p.setPen(QColor(150, 150, 150));
        p.drawLine(l.bar.topLeft(), l.bar.topRight());
        p.drawLine(l.button.topRight(), l.button.bottomRight());

        // Play (a triangle) or pause (two bars).
        const QRect b = l.button.adjusted(4, 4, -4, -3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 60, 60));
        // A pause sign while playing, a play triangle otherwise.
        if (playback) {
            p.drawRect(b.left(), b.top(), 3, b.height());
            p.drawRect(b.right() - 2, b.top(), 3, b.height());
        } else {
            p.setRenderHint(QPainter::Antialiasing, true);
            p.drawPolygon(QPolygon({b.topLeft(), QPoint(b.right() + 1, b.center().y()), b.bottomLeft()}));
            p.setRenderHint(QPainter::Antialiasing, false);
        }

        // The groove with the selection in it, and the position's thumb.
        const QRect groove(l.track.left(), l.track.center().y() - 2, l.track.width(), 5);
        p.setBrush(QColor(250, 250, 250));
        p.setPen(QColor(120, 120, 120));
        // With a pen, drawRect covers one pixel more than the rectangle in each direction, so it
        // is shrunk by one to stay inside the groove.
        p.drawRect(groove.adjusted(0, 0, -1, -1));
        auto* m = movie();
        if (!m) {
            return;
        }
        const TimeRange sel = m->selection();
        if (sel.length > 0) {
            const int x1 = XAtTime(sel.start, l.track), x2 = XAtTime(sel.start + sel.length, l.track);
            // At least 1 pixel wide, so a very short selection still shows.
            p.fillRect(QRect(x1, groove.top(), std::max(x2 - x1, 1), groove.height()), QColor(40, 80, 200));
        }
        const int x = XAtTime(m->currentTime(), l.track);
        p.setBrush(QColor(90, 90, 90));
        p.setPen(Qt::NoPen);
        // A 5-pixel thumb centred on the position's x.
        p.drawRect(x - 2, l.track.top() + 3, 5, l.track.height() - 5);
    }
};

namespace {

// Holds a raw Impl pointer that the MoviePlayer destructor clears with Detach; every handler
// checks it first, so events that reach the widget after the player is gone do nothing.
class PlayerWidget : public QWidget {
public:
    explicit PlayerWidget(MoviePlayer::Impl* impl) : impl_(impl) {
        // Paint fills the whole widget, black or picture plus bar, so Qt need not clear it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Takes focus from both clicks and Tab, so it receives keys.
        setFocusPolicy(Qt::StrongFocus);
    }
    ~PlayerWidget() override {
        // No playback thread may outlive the widget it hands its pictures to.
        if (impl_) {
            impl_->playback.reset();
        }
    }
    void Detach() { impl_ = nullptr; }
    void Delivered(int generation) {
        if (impl_) {
            Dispatch([&] { impl_->FrameArrived(generation); });
        }
    }
    void Finished(int generation) {
        if (impl_) {
            Dispatch([&] { impl_->Ended(generation); });
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (impl_) {
            impl_->Paint(p);
        } else {
            p.fillRect(rect(), Qt::black);
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        setFocus(Qt::MouseFocusReason);
        if (impl_) {
            Dispatch([&] { impl_->MousePress(e); });
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (impl_) {
            Dispatch([&] { impl_->MouseMove(e); });
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (impl_) {
            Dispatch([&] { impl_->MouseRelease(e); });
        }
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (!impl_) {
            e->ignore();
            return;
        }
        MoviePlayer& player = impl_->owner;
        bool consumed = false;
        if (player.KeyDown) {
            const std::string key = e->text().toStdString();
            Dispatch([&] { consumed = player.KeyDown(key); });
        }
        const auto chords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        // Space counts with or without Shift, but not with Ctrl, Alt or Meta, and only when
        // KeyDown did not consume it.
        if (!consumed && e->key() == Qt::Key_Space && !(e->modifiers() & chords)) {
            Dispatch([&] { player.IsPlaying() ? player.Stop() : player.Play(); });
            consumed = true;
        }
        if (!consumed) {
            e->ignore(); // on to the window
        }
    }

private:
    MoviePlayer::Impl* impl_;
};

} // namespace

void MoviePlayer::Impl::Start() {
    auto* m = movie();
    // Does nothing without a movie, when already playing, or for a movie of zero length.
    if (!m || playback || m->duration() <= 0) {
        return;
    }
    TimeValue from = std::clamp<TimeValue>(m->currentTime(), 0, m->duration());
    // Example: a position at the duration (or past it, clamped) restarts from 0 rather than ending
    // at once.
    if (from >= m->duration()) {
        from = 0;
    }
    const int gen = ++generation;
    // The hand-overs go through the widget, which outlives the playback (its destructor ends it)
    // and drops them once the player has gone.
    auto* receiver = static_cast<PlayerWidget*>(widget.data());
    auto box = mailbox;
    // Runs on the playback thread; it touches only the mailbox and posts work, leaving the Impl
    // itself untouched.
    auto onFrame = [receiver, box, gen](const Frame& frame, TimeValue) {
        if (box->Put(frame)) {
            // A queued invocation runs the lambda later, on the receiver's thread, which is the
            // event loop.
            QMetaObject::invokeMethod(
                receiver, [receiver, gen] { receiver->Delivered(gen); }, Qt::QueuedConnection);
        }
    };
    auto onEnd = [receiver, gen] {
        QMetaObject::invokeMethod(
            receiver, [receiver, gen] { receiver->Finished(gen); }, Qt::QueuedConnection);
    };
    playback = std::make_unique<tillowen::movie::MoviePlayback>(*m, from, 1.0, onFrame, onEnd);
    playStart = from;
    m->setCurrentTime(from);
    // Started after the playback exists; PlayedTime measures from this moment.
    clock.start();
    if (tick) {
        tick->start(kTickMs);
    }
    if (widget) {
        widget->update();
    }
    Dispatch([this] {
        if (owner.PlayEvent) {
            owner.PlayEvent();
        }
    });
}

MoviePlayer::MoviePlayer(Window& owner, std::string name, int index)
    : Control(owner, std::move(name), index), impl_(std::make_unique<Impl>(*this)) {
    auto* w = new PlayerWidget(impl_.get());
    impl_->widget = w;
    // A child of the widget, so Qt deletes it together with the widget.
    impl_->tick = new QTimer(w);
    QObject::connect(impl_->tick, &QTimer::timeout, w,
                     [impl = impl_.get()] { Dispatch([impl] { impl->Tick(); }); });
    SetWidget(w);
}

MoviePlayer::~MoviePlayer() {
    // Joins the playback thread before anything it posts to is detached.
    impl_->playback.reset();
    // Only when the widget still exists; QPointer has become null otherwise.
    if (auto* w = static_cast<PlayerWidget*>(impl_->widget.data())) {
        w->Detach();
        impl_->tick->stop();
        impl_->tick->disconnect(); // its handler knows only this player
    }
}

void MoviePlayer::SetMovie(EditableMoviePtr movie) {
    // Halts while the old movie is still set, so the time reached is stored in the old movie.
    impl_->Halt();
    movie_ = std::move(movie);
    impl_->ShowFrameAt(movie_ ? movie_->movie().currentTime() : 0);
}

bool MoviePlayer::ControllerVisible() const {
    return impl_->controller;
}

void MoviePlayer::SetControllerVisible(bool visible) {
    impl_->controller = visible;
    impl_->Repaint();
}

double MoviePlayer::SelStart() const {
    return movie_ ? movie_->SelStart() : 0;
}
double MoviePlayer::SelLength() const {
    return movie_ ? movie_->SelLength() : 0;
}
double MoviePlayer::Position() const {
    if (!movie_) {
        return 0;
    }
    // While playing, the movie's own time moves only on each tick, so the clock gives a finer
    // value.
    return IsPlaying() ? movie_->movie().timeToSeconds(impl_->PlayedTime()) : movie_->Position();
}

void MoviePlayer::SetSelStart(double seconds) {
    if (movie_) {
        movie_->SetSelStart(seconds);
        impl_->Repaint();
    }
}

void MoviePlayer::SetSelLength(double seconds) {
    if (movie_) {
        movie_->SetSelLength(seconds);
        impl_->Repaint();
    }
}

void MoviePlayer::SetPosition(double seconds) {
    if (!movie_) {
        return;
    }
    // Halt stores the time reached; SetPosition then overrides it with the requested time.
    impl_->Halt();
    movie_->SetPosition(seconds);
    impl_->ShowFrameAt(movie_->movie().currentTime());
}

bool MoviePlayer::IsPlaying() const {
    return impl_->playback != nullptr;
}
void MoviePlayer::Play() {
    impl_->Start();
}
void MoviePlayer::Stop() {
    impl_->Halt();
}

void MoviePlayer::Edit(void (EditableMovie::*operation)()) {
    if (!movie_ || !EditingEnabled) {
        return;
    }
    impl_->Halt();
    ((*movie_).*operation)();
    auto& m = movie_->movie();
    // The edit may have shortened the movie, so the selection start is capped at the new duration.
    m.setCurrentTime(std::min(m.selection().start, m.duration()));
    impl_->ShowFrameAt(m.currentTime());
}

void MoviePlayer::Cut() {
    Edit(&EditableMovie::Cut);
}
void MoviePlayer::Paste() {
    Edit(&EditableMovie::Paste);
}
void MoviePlayer::Clear() {
    Edit(&EditableMovie::Clear);
}
void MoviePlayer::Trim() {
    Edit(&EditableMovie::Trim);
}
void MoviePlayer::Undo() {
    Edit(&EditableMovie::Undo);
}

void MoviePlayer::Copy() {
    if (movie_ && EditingEnabled) {
        movie_->Copy();
    }
}

} // namespace platform
