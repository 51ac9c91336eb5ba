/*
 * Builds and runs the modal sound settings dialog. Three combo boxes are filled from the sources
 * and the current settings, and the current choices are preselected. The settings are written back
 * only when the user presses OK.
 */
#include "platform/framework/SoundSettingsDialog_p.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QString>
#include <algorithm>
#include <array>

namespace platform {

namespace {

// Rates always offered; a saved rate outside this list is added after them as an entry of its own.
constexpr std::array<std::uint32_t, 8> kRates{8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000};

// The description, or the server name when the description is empty, followed by the source's own
// format when both numbers are known, e.g. "Mic (48000 Hz, mono)" or "Mic (44100 Hz, 2 channels)".
QString SourceText(const pulse::SoundSource& s) {
    QString text = QString::fromStdString(s.description.empty() ? s.name : s.description);
    if (s.sampleRate > 0 && s.channels > 0) {
        text += QStringLiteral(" (%1 Hz, %2)")
                    .arg(s.sampleRate)
                    .arg(s.channels == 1 ? QStringLiteral("mono")
                                         : QStringLiteral("%1 channels").arg(s.channels));
    }
    return text;
}

} // namespace

bool AskSoundSettings(pulse::SoundSettings& settings, const std::vector<pulse::SoundSource>& sources) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Sound Settings"));
    dialog.setObjectName(QStringLiteral("SoundSettingsDialog"));
    auto* form = new QFormLayout(&dialog);

    auto* input = new QComboBox(&dialog);
    input->setObjectName(QStringLiteral("input"));
    // The input a recording would use: the chosen one, or the server's default input when none is
    // chosen or the chosen one is gone (the grabber records from the default then).
    int chosen = -1;
    int fallback = -1;
    for (const auto& s : sources) {
        // Entries are added in the order of sources, so an entry's index is also its position in
        // sources; the read-back after OK relies on this.
        input->addItem(SourceText(s), QString::fromStdString(s.name));
        // The first source with the saved name wins. An empty saved source never matches, so the
        // default input is shown instead.
        if (chosen < 0 && !settings.source.empty() && s.name == settings.source) {
            chosen = input->count() - 1;
        }
        if (fallback < 0 && s.isDefault) {
            fallback = input->count() - 1;
        }
    }
    // With neither a match nor a default input, the first entry is shown.
    input->setCurrentIndex(chosen >= 0 ? chosen : std::max(fallback, 0));
    form->addRow(QStringLiteral("Input:"), input);

    auto* rate = new QComboBox(&dialog);
    rate->setObjectName(QStringLiteral("rate"));
    for (auto r : kRates) {
        rate->addItem(QStringLiteral("%1 Hz").arg(r), r);
    }
    // A saved rate that is not in the list, e.g. 12000, is appended as "12000 Hz", so findData
    // finds it and OK keeps it.
    if (rate->findData(settings.rate) < 0) {
        rate->addItem(QStringLiteral("%1 Hz").arg(settings.rate), settings.rate);
    }
    rate->setCurrentIndex(rate->findData(settings.rate));
    form->addRow(QStringLiteral("Rate:"), rate);

    auto* channels = new QComboBox(&dialog);
    channels->setObjectName(QStringLiteral("channels"));
    channels->addItem(QStringLiteral("Mono"), 1u);
    channels->addItem(QStringLiteral("Stereo"), 2u);
    // Likewise a channel count other than 1 or 2, e.g. 6, appears as "6 channels".
    if (channels->findData(settings.channels) < 0) {
        channels->addItem(QStringLiteral("%1 channels").arg(settings.channels), settings.channels);
    }
    channels->setCurrentIndex(channels->findData(settings.channels));
    form->addRow(QStringLiteral("Channels:"), channels);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // With an empty sources list no entry is current, and the saved source and description stay as
    // they were.
    if (input->currentIndex() >= 0) {
        const auto& source = sources[static_cast<std::size_t>(input->currentIndex())];
        settings.source = source.name;
        settings.description = source.description;
    }
    // currentData returns the numbers stored as item data, not the text that is shown.
    settings.rate = rate->currentData().toUInt();
    settings.channels = channels->currentData().toUInt();
    return true;
}

} // namespace platform
