// A window that draws a moving test pattern, for recordings in tests: a frame counter and a bar
// that crosses the window once a second.
//   tw_pattern <left> <top> <width> <height>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>

class Pattern : public QWidget {
public:
    Pattern() {
        clock_.start();
        auto* t = new QTimer(this);
        connect(t, &QTimer::timeout, this, [this] { update(); });
        t->start(16);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(20, 40, 160));
        double phase = (clock_.elapsed() % 1000) / 1000.0;
        int bar = static_cast<int>(phase * width());
        p.fillRect(bar, 0, 40, height(), QColor(250, 220, 0));
        p.setPen(Qt::white);
        QFont f = font();
        f.setPixelSize(48);
        p.setFont(f);
        p.drawText(rect(), Qt::AlignCenter, QString::number(clock_.elapsed() / 100));
    }

private:
    QElapsedTimer clock_;
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Pattern w;
    w.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    int l = argc > 4 ? atoi(argv[1]) : 0, t = argc > 4 ? atoi(argv[2]) : 0;
    int wd = argc > 4 ? atoi(argv[3]) : 800, h = argc > 4 ? atoi(argv[4]) : 600;
    w.setGeometry(l, t, wd, h);
    w.show();
    return app.exec();
}
