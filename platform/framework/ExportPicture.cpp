/*
 * Saves a Picture as a PNG, JPEG or BMP file. One table of formats supplies the extension lookup,
 * the writer name and the dialog's filter list. WritePicture renders the picture, flattening a
 * masked picture for formats without transparency. It writes into a hidden temporary file in the
 * target folder, then renames that file over the target. ExportPicture runs a Qt file dialog,
 * raised above overlay windows when one is in front, and works out the format from the chosen name
 * or the selected filter before calling WritePicture.
 */
#include "platform/framework/ExportPicture.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cctype>
#include <unistd.h>

#include "platform/framework/FolderItem.h"
#include "platform/framework/PictureImpl_p.h"
#include "platform/framework/WindowImpl_p.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

struct FormatInfo {
    PictureFormat format;
    const char* writerName;
    const char* extension;
    const char* filter;
};

// The order here is the order of the dialog's filters; ExportPicture turns a selected filter's
// index back into a format through this table.
constexpr std::array<FormatInfo, 3> kFormats{{
    {PictureFormat::PNG, "png", ".png", "PNG image (*.png)"},
    {PictureFormat::JPEG, "jpeg", ".jpg", "JPEG image (*.jpg *.jpeg)"},
    {PictureFormat::BMP, "bmp", ".bmp", "BMP image (*.bmp)"},
}};

// Each of the three PictureFormat values has an entry, so the search always finds one.
const FormatInfo& InfoFor(PictureFormat f) {
    return *std::find_if(kFormats.begin(), kFormats.end(),
                         [f](const FormatInfo& i) { return i.format == f; });
}

QImage ImageFor(const Picture& picture, PictureFormat format) {
    QImage image = CompositedImage(picture);
    // PNG keeps the mask as transparency. For JPEG and BMP, each pixel is blended onto white, so a
    // half-transparent black pixel comes out mid-grey.
    if (!picture.HasMask() || format == PictureFormat::PNG) {
        return image;
    }
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, image);
    return flat;
}

} // namespace

bool PictureFormatForExtension(const std::string& extension, PictureFormat& format) {
    std::string e = extension;
    // Lower-cased first, so ".JPEG" becomes ".jpeg" and then ".jpg", which matches the JPEG entry.
    // On a miss, format is left as it was.
    std::transform(e.begin(), e.end(), e.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (e == ".jpeg") {
        e = ".jpg";
    }
    for (const auto& info : kFormats) {
        if (e == info.extension) {
            format = info.format;
            return true;
        }
    }
    return false;
}

PictureWriteResult WritePicture(const Picture& picture, const fs::path& file, PictureFormat format) {
    if (file.filename().empty()) {
        return {false, "no file name"};
    }
    // A bare name such as "pic.png" has no parent, so the check uses the current folder.
    fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        return {false, "no folder " + dir.string()};
    }
    // The temporary file lies beside the target, so the rename stays within one file system.
    // Example: "/d/pic.png" written by process 1234 goes to "/d/.pic.png.part1234".
    fs::path temp = dir / ("." + file.filename().string() + ".part" + std::to_string(::getpid()));
    const FormatInfo& info = InfoFor(format);
    // The writer is given the format by name because the temporary file's extension names none.
    QImageWriter writer(QString::fromStdString(temp.string()), info.writerName);
    if (format == PictureFormat::JPEG) {
        writer.setQuality(90);
    }
    if (!writer.write(ImageFor(picture, format))) {
        std::string why = writer.errorString().toStdString();
        fs::remove(temp, ec);
        return {false, "cannot write " + file.string() + ": " + why};
    }
    // rename replaces an existing target. The temporary file is removed only when the rename
    // fails.
    fs::rename(temp, file, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return {false, "cannot rename over " + file.string() + ": " + ec.message()};
    }
    return {true, {}};
}

bool ExportPicture(const Picture& picture, const std::string& defaultName) {
    // An overlay window covers everything the window manager stacks: over one, the dialog passes
    // the window manager by too, and takes the keyboard itself once shown.
    Window* front = FrontWindow();
    bool overOverlay = front && front->Visible() && front->impl().design.Frame == WindowFrame::Overlay;
    // No parent: the keys typed into the dialog, menu shortcuts too, must reach the dialog and
    // not the window it was opened from.
    QFileDialog dialog;
    // Our own dialog, so that its place in the stack is ours to choose.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (overOverlay) {
        dialog.setWindowFlag(Qt::X11BypassWindowManagerHint, true);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect area = screen->availableGeometry();
            // At least 640 by 420, centred on the screen's usable area: a window that bypasses the
            // window manager is not placed by it.
            QSize size = dialog.sizeHint().expandedTo(QSize(640, 420));
            dialog.setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
        }
        // The zero-delay timer runs once exec() has started the dialog's event loop and shown it,
        // so raising and activating take effect then.
        QTimer::singleShot(0, &dialog, [&dialog] {
            dialog.raise();
            dialog.activateWindow();
        });
    }
    dialog.setWindowTitle("Save As Picture");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const auto& info : kFormats) {
        filters << info.filter;
    }
    dialog.setNameFilters(filters);
    // Desktop() creates the folder when it is missing.
    if (auto desktop = SpecialFolder::Desktop()) {
        dialog.setDirectory(QString::fromStdString(desktop->Path().string()));
    }
    dialog.selectFile(QString::fromStdString(defaultName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    const std::string chosen = dialog.selectedFiles().front().toStdString();
    // Rejects a name that is not absolute or that holds a zero byte.
    if (!GetFolderItem(chosen)) {
        return false;
    }
    fs::path file = chosen;
    PictureFormat format = PictureFormat::PNG;
    // With no known extension, the selected filter decides the format. indexOf gives -1 when no
    // filter matches, and that is clamped to PNG. Example: "shot" with the JPEG filter becomes
    // "shot.jpg"; "shot.txt" becomes "shot.txt.jpg".
    if (!PictureFormatForExtension(file.extension().string(), format)) {
        int chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
        format = kFormats[static_cast<std::size_t>(std::max(chosen, 0))].format;
        file += InfoFor(format).extension;
    }
    // The error text is dropped; only success is reported.
    return WritePicture(picture, file, format).ok;
}

} // namespace platform
