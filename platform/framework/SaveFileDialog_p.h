#pragma once
// Inside the framework only: a save dialog that names the chosen file as it will be written
// before it asks whether to replace a file of that name, so that the file asked about is the one
// written. `Naming` turns the path chosen into the path to write; a folder chosen to be opened is
// left alone. Dialogs of the desktop's own, where they stand in for this one, never call its
// accept: their callers pass the result through the same naming.
// On the GUI thread.

#include <QFileDialog>

#include <filesystem>
#include <functional>

namespace platform {

class SaveFileDialog : public QFileDialog {
public:
    using Naming = std::function<std::filesystem::path(const std::filesystem::path&)>;

    // `start` names the folder and file first offered; `filter` the file types shown (none when
    // empty), given before the name is offered, which a later filter would change.
    SaveFileDialog(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                   Naming naming);

    void accept() override;

protected:
    // Whether the name typed asks to open a folder ("..", a name ending in "/") rather than to
    // save there.
    bool OpensAFolder() const;

private:
    Naming naming_;
};

} // namespace platform
