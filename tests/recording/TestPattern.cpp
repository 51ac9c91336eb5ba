// A window that draws a moving test pattern, for recordings in tests: a frame counter and a bar
// that crosses the window once a second. With "text" after the geometry, a still page of small
// text in a few colours instead, as a busy desktop shows (the same page at every start).
//   tw_pattern <left> <top> <width> <height> [text]

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <iterator>
#include <memory>

// Draws a blue field, a yellow bar 40 pixels wide whose left edge sweeps from the left side to the
// right once a second, and a white counter in the middle.
class Pattern : public QWidget {
public:
    // A 16 ms timer asks for a repaint about sixty times a second, so each paint reads the clock
    // afresh.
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
        // The phase is the position within the current second: at 1250 ms it is 0.25, which puts
        // the bar at 200 pixels in an 800-pixel-wide window.
        double phase = (clock_.elapsed() % 1000) / 1000.0;
        int bar = static_cast<int>(phase * width());
        p.fillRect(bar, 0, 40, height(), QColor(250, 220, 0));
        p.setPen(Qt::white);
        QFont f = font();
        f.setPixelSize(48);
        p.setFont(f);
        // The counter counts tenths of a second: at 1250 ms it shows 12.
        p.drawText(rect(), Qt::AlignCenter, QString::number(clock_.elapsed() / 100));
    }

private:
    QElapsedTimer clock_;
};

// The page is split into two columns, and each column is filled line by line with coloured words.
class TextPage : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(250, 250, 246));
        QFont f("DejaVu Sans Mono");
        f.setPixelSize(11);
        p.setFont(f);
        const QColor colours[] = {QColor(20, 20, 20), QColor(30, 70, 170), QColor(150, 30, 40),
                                  QColor(20, 120, 60)};
        static const char* const words[] = {
            "return",    "const",    "int",     "std::vector", "if",    "else",   "for",   "while",
            "auto",      "nullptr",  "class",   "struct",      "void",  "true",   "false", "static",
            "namespace", "template", "{",       "}",           "(",     ")",      ";",     "=",
            "==",        "+",        "->",      "::",          "0x5a",  "42",     "width", "height",
            "frame",     "buffer",   "display", "movie",       "track", "pointer"};
        // The seed is reset to the same value on every paint, so each repaint draws the same page.
        unsigned seed = 12345;
        const int lineHeight = 13;
        const int column = (width() + 1) / 2;
        for (int x0 = 0; x0 < width(); x0 += column) {
            for (int y = lineHeight; y < height(); y += lineHeight) {
                // A linear congruential step; only the bits from 16 up choose the blank lines,
                // indents, line ends and words.
                seed = seed * 1103515245u + 12345u;
                if ((seed >> 16) % 7 == 0) {
                    continue; // a blank line
                }
                int x = x0 + 4 + static_cast<int>((seed >> 16) % 6) * 14; // indentation
                seed = seed * 1103515245u + 12345u;
                const int end = x0 + 40 + static_cast<int>((seed >> 16) % static_cast<unsigned>(column - 80));
                while (x < end) {
                    seed = seed * 1103515245u + 12345u;
                    const char* word = words[(seed >> 16) % std::size(words)];
                    // The colour comes from bits 8 and up of the same seed that chose the word.
                    p.setPen(colours[(seed >> 8) % std::size(colours)]);
                    p.drawText(x, y, QString::fromLatin1(word));
                    // The end is checked before each word is drawn, so the last word of a line may
                    // run past it.
                    x += p.fontMetrics().horizontalAdvance(QString::fromLatin1(word)) + 7;
                }
            }
        }
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::unique_ptr<QWidget> window;
    if (argc > 5 && QString(argv[5]) == "text") {
        window = std::make_unique<TextPage>();
    } else {
        window = std::make_unique<Pattern>();
    }
    QWidget& w = *window;
    w.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    // The geometry is used only when all four numbers are given; otherwise the window is 800 by
    // 600 at the origin.
    int l = argc > 4 ? atoi(argv[1]) : 0, t = argc > 4 ? atoi(argv[2]) : 0;
    int wd = argc > 4 ? atoi(argv[3]) : 800, h = argc > 4 ? atoi(argv[4]) : 600;
    w.setGeometry(l, t, wd, h);
    w.show();
    return app.exec();
}
