/*
 * Makes a non-native save dialog that passes the path chosen through `naming_` before the base
 * dialog accepts it. The renamed path is put back into the dialog's selection and into its name
 * field, so the base accept, and its question about replacing a file, sees the new name. Folders,
 * whether typed to be opened or chosen as they exist, pass through unchanged.
 */
#include "platform/framework/SaveFileDialog_p.h"

#include <QLineEdit>

#include <system_error>

namespace platform {

SaveFileDialog::SaveFileDialog(QWidget* parent, const QString& caption, const QString& start,
                               const QString& filter, Naming naming)
    : QFileDialog(parent, caption, start, filter), naming_(std::move(naming)) {
    // Save mode with any file allowed, so a name that does not exist yet can be chosen.
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
}

bool SaveFileDialog::OpensAFolder() const {
    // Looks up the dialog's own name field by its object name; without that field the name is
    // taken as no folder request.
    const auto* typed = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    return typed && (typed->text() == QStringLiteral("..") || typed->text().endsWith('/'));
}

void SaveFileDialog::accept() {
    const QStringList files = selectedFiles();
    auto* typed = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // With no naming function, no name field or no selection, the base dialog decides alone.
    if (naming_ && typed && !files.isEmpty() && !OpensAFolder()) {
        const std::filesystem::path chosen = files.constFirst().toStdString();
        std::error_code ec;
        // An existing folder is left to the base dialog, which opens it instead of saving.
        if (!std::filesystem::is_directory(chosen, ec)) {
            const std::filesystem::path named = naming_(chosen);
            if (named != chosen) {
                // Put in the name field, as if typed: the dialog's own accept reads it from there.
                selectFile(QString::fromStdString(named.string()));
                typed->setText(QString::fromStdString(named.filename().string()));
            }
        }
    }
    // Runs after any renaming, so the question about replacing a file concerns the renamed path.
    QFileDialog::accept();
}

} // namespace platform
