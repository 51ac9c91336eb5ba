#include "MoviesTestSupport.h"
#include "tests/support/CommandOutput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "app/App.h"
#include "app/Quorvane_Module.h"
#include "movies/MovieW.h"
#include "platform/Framework.h"

namespace moviestest {

namespace {

std::string Output(const std::string& command) {
    return testsupport::CommandOutput(command);
}

std::string Quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

} // namespace

std::filesystem::path MakeMovie(const std::filesystem::path& file, int width, int height, double seconds) {
    std::ostringstream cmd;
    cmd << "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=" << width << "x" << height
        << ":rate=10 -f lavfi -i sine=frequency=440 -t " << seconds << " -c:v mjpeg -c:a pcm_s16le "
        << Quoted(file);
    if (std::system(cmd.str().c_str()) != 0) {
        return {};
    }
    return file;
}

Probe ProbeMovie(const std::filesystem::path& file) {
    Probe p;
    std::string out = Output("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                             "stream=nb_read_frames:format=duration -of default=nw=1 " +
                             Quoted(file) + " 2>/dev/null");
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("nb_read_frames=", 0) == 0) {
            p.frames = std::atoi(line.c_str() + 15);
        } else if (line.rfind("duration=", 0) == 0) {
            p.duration = std::atof(line.c_str() + 9);
        }
    }
    return p;
}

bool Xdo(const std::string& args) {
    std::atomic<bool> done{false};
    int rc = -1;
    std::jthread runner([&] {
        rc = std::system(("timeout 10 xdotool " + args + " >/dev/null 2>&1").c_str());
        done = true;
    });
    WaitFor([&] { return done.load(); }, 15000);
    runner.join();
    return rc == 0;
}

std::filesystem::path MakeSound(const std::filesystem::path& file, double seconds) {
    std::ostringstream cmd;
    cmd << "ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440 -t " << seconds
        << (file.extension() == ".mov" ? " -c:a pcm_s16le " : " ") << Quoted(file);
    if (std::system(cmd.str().c_str()) != 0) {
        return {};
    }
    return file;
}

SmallDisk::SmallDisk(const std::filesystem::path& folder, int megabytes) : folder_(folder) {
    std::filesystem::create_directories(folder_);
    mounted_ = std::system(("mount -t tmpfs -o size=" + std::to_string(megabytes) + "m tmpfs " +
                            Quoted(folder_) + " 2>/dev/null")
                               .c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    if (mounted_) {
        std::system(("umount " + Quoted(folder_) + " || umount -l " + Quoted(folder_)).c_str());
    }
}

void SmallDisk::Fill(std::uintmax_t leave) {
    std::string count;
    if (leave > 0) {
        const auto free = std::filesystem::space(folder_).available;
        count = " count=" + std::to_string(free > leave ? (free - leave) / 65536 : 0);
    }
    std::system(
        ("dd if=/dev/zero of=" + Quoted(folder_ / "filler") + " bs=64k" + count + " 2>/dev/null; sync")
            .c_str());
}

bool SmallDisk::MakeReadOnly() {
    return std::system(("mount -o remount,ro " + Quoted(folder_)).c_str()) == 0;
}

std::vector<std::string> OpenDescriptors() {
    std::vector<std::string> targets;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const auto target = std::filesystem::read_symlink(e.path(), ec);
        if (!ec) {
            targets.push_back(target.string());
        }
    }
    std::sort(targets.begin(), targets.end());
    return targets;
}

std::vector<std::string> SmallDisk::Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder_)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct FormatPicker::Timer {
    QTimer timer;
};

FormatPicker::FormatPicker(std::string format)
    : format_(std::move(format)), timer_(std::make_unique<Timer>()) {
    QObject::connect(&timer_->timer, &QTimer::timeout, [this] {
        if (auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            asked_ = true;
            d->setTextValue(QString::fromStdString(format_));
            d->accept();
        }
    });
    timer_->timer.start(20);
}

FormatPicker::~FormatPicker() = default;

std::vector<std::shared_ptr<MovieW>> MovieWindows() {
    std::vector<std::shared_ptr<MovieW>> out;
    for (int i = 0; i < platform::WindowCount(); ++i) {
        if (auto w = std::dynamic_pointer_cast<MovieW>(platform::WindowAt(i))) {
            out.push_back(w);
        }
    }
    return out;
}

struct DialogAnswerer::Timer {
    QTimer timer;
    // Dialogs already answered; a pointer clears when its dialog goes, so a new dialog at the
    // same address is not taken for an old one.
    std::vector<QPointer<QWidget>> seen;
};

DialogAnswerer::DialogAnswerer(std::filesystem::path file)
    : DialogAnswerer(std::vector<std::filesystem::path>{std::move(file)}) {}

DialogAnswerer::DialogAnswerer(std::vector<std::filesystem::path> files)
    : files_(std::move(files)), timer_(std::make_unique<Timer>()) {
    QObject::connect(&timer_->timer, &QTimer::timeout, [this] { Look(); });
    timer_->timer.start(50);
}

DialogAnswerer::~DialogAnswerer() = default;

void DialogAnswerer::Look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
        return;
    }
    for (const auto& s : timer_->seen) {
        if (s == modal) {
            return;
        }
    }
    timer_->seen.emplace_back(modal);
    QPointer<QWidget> target = modal;
    // The answer runs from a timer of its own: an answer may open a further dialog (the
    // overwrite question), which this timer must be free to answer.
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        messages_.push_back(box->text().toStdString());
        // A file dialog that stays open under the message (a name it refused) is answered again.
        // One under a question answered Yes (replace the file?) closes with that answer, though
        // on a busy machine this timer may find it still open once the question has gone.
        if (!box->button(QMessageBox::Yes)) {
            std::erase_if(timer_->seen,
                          [](const QPointer<QWidget>& w) { return qobject_cast<QFileDialog*>(w); });
        }
        QTimer::singleShot(0, box, [target] {
            auto* b = qobject_cast<QMessageBox*>(target.data());
            if (!b) {
                return;
            }
            if (QAbstractButton* yes = b->button(QMessageBox::Yes)) {
                yes->click();
            } else {
                b->accept();
            }
        });
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        offered_.push_back(QFileInfo(dialog->selectedFiles().value(0)).fileName().toStdString());
        folders_.emplace_back(dialog->directory().absolutePath().toStdString());
        const auto& file =
            files_.empty() ? std::filesystem::path() : files_[std::min(answered_, files_.size() - 1)];
        ++answered_;
        const QString answer = QString::fromStdString(file.string());
        QTimer::singleShot(0, dialog, [target, answer] {
            auto* d = qobject_cast<QFileDialog*>(target.data());
            if (!d) {
                return;
            }
            if (answer.isEmpty()) {
                d->reject();
                return;
            }
            // Typed into the name field, as a user would: selectFile leaves a focused field alone.
            // Keys typed there drop the rows picked before, which the dialog takes over the name
            // typed; typed here, the field may lack the keyboard (a busy window manager hands it
            // back late after a message), and the row of a name refused before, picked as it was
            // typed, would be taken and refused again, without end.
            auto* name = d->findChild<QLineEdit*>("fileNameEdit");
            if (name && answer.toStdString() != kOffered.string()) {
                if (auto* rows = d->findChild<QListView*>("listView"); rows && rows->selectionModel()) {
                    rows->selectionModel()->clearSelection();
                }
                name->setText(answer);
            }
            static_cast<QDialog*>(d)->accept(); // public in QDialog
        });
    }
}

void MovieWindowsTest::TearDown() {
    for (const auto& w : MovieWindows()) {
        w->Close();
    }
}

std::shared_ptr<MovieW> MovieWindowsTest::Open(const std::filesystem::path& file, bool captured) {
    Quorvane_Module::captured = captured;
    App().OpenMovie(platform::FolderItem::FromPath(file));
    Quorvane_Module::captured = false;
    auto windows = MovieWindows();
    if (windows.empty()) {
        return nullptr;
    }
    auto w = windows.front();
    WaitFor([&] { return w->MoviePlayer1->widget()->isVisible(); });
    return w;
}

} // namespace moviestest
