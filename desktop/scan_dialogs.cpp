// The Acquire entries on SANE: the source and options dialogs and the scan into a document.
#include "desktop/scan_dialogs.h"

#include "app/command_router.h"
#include "app/rasto_app.h"
#include "app/rasto_doc.h"
#include "core/platform.h"
#include "core/shell.h"
#include "core/window_progress.h"
#include "ops/scan_ops.h"
#include "res/string_ids.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace rastovec::desktop {

namespace {

// Lets the user choose a scanner and its options, then scans a picture into a new document.
// ImportFromScanner is the full path: it checks for SANE, settles the device, reads that device's
// limits, shows the options built from them, scans, and opens the document. SelectScannerSource is
// the device choice alone, which the import also uses when the remembered scanner is not found.
// Device, resolution and mode are remembered between uses through QSettings, and each step that
// fails or is cancelled ends the run early.
QString Res(unsigned id) {
    const char* text = core::LoadResString(id);
    return QString::fromUtf8(text ? text : "");
}

// Each call makes a new object on the same stored settings. QSettings cannot be copied, so the
// object is built directly in the caller's place.
QSettings Settings() { return QSettings(QStringLiteral("Quorvel"), QStringLiteral("Rasto")); }

QString Row(const devices::ScannerDevice& d) {
    // One arg call with all three strings fills the places in a single pass, so a "%1" inside a
    // device's own text is not replaced. The name in brackets tells two scanners of the same model
    // apart.
    return QStringLiteral("%1 %2 (%3)").arg(QString::fromStdString(d.vendor), QString::fromStdString(d.model),
                                           QString::fromStdString(d.name));
}

QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// The scanners, or nothing after a message box that says why there are none.
std::optional<std::vector<devices::ScannerDevice>> ListOrSay() {
    std::vector<devices::ScannerDevice> devices;
    const ops::Result listed = ops::ListScanners(devices);
    if (!listed.Succeeded()) {
        // The user is told here, so a caller that gets nullopt just returns without a second box.
        core::MessageBoxText(listed.message.Text());
        return std::nullopt;
    }
    return devices;
}

}  // namespace

ScannerSourceDialog::ScannerSourceDialog(std::vector<devices::ScannerDevice> devices, const QString& current,
                                         QWidget* parent)
    : QDialog(parent), m_devices(std::move(devices)) {
    setWindowTitle(Res(res::IDS_SCANNER_SELECT_SOURCE_TITLE));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Res(res::IDS_SCANNER_SOURCES_LABEL), this));
    m_pList = new QListWidget(this);
    for (const devices::ScannerDevice& d : m_devices) m_pList->addItem(Row(d));
    // The first row stays chosen when no device has the remembered name.
    int selected = 0;
    for (size_t i = 0; i < m_devices.size(); ++i)
        if (QString::fromStdString(m_devices[i].name) == current) selected = static_cast<int>(i);
    m_pList->setCurrentRow(selected);
    connect(m_pList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(m_pList);
    layout->addWidget(OkCancel(this));
}

QString ScannerSourceDialog::Chosen() const {
    const int row = m_pList->currentRow();
    // Rows were added in the order of m_devices, so a row number is also an index there. With an
    // empty list the current row is -1, and the empty answer makes SelectScannerSource return
    // nothing.
    if (row < 0 || row >= static_cast<int>(m_devices.size())) return {};
    return QString::fromStdString(m_devices[static_cast<size_t>(row)].name);
}

ScanOptionsDialog::ScanOptionsDialog(const QString& device, const devices::ScannerLimits& limits, int resolution,
                                     std::optional<devices::ScanMode> mode, QWidget* parent)
    : QDialog(parent), m_limits(limits) {
    setWindowTitle(Res(res::IDS_SCANNER_OPTIONS_TITLE));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(Res(res::IDS_SCANNER_SCANNER_LABEL), new QLabel(device, this));
    const std::optional<devices::ResolutionLimits>& r = m_limits.resolution;
    if (r && !r->values.empty()) {
        // A list: its values, the remembered one (or the device's own) chosen.
        m_pResolutionList = new QComboBox(this);
        for (int v : r->values) m_pResolutionList->addItem(QString::number(v), v);
        // A remembered resolution counts only if this device takes it; it may come from another
        // scanner, or be 0 when none was stored.
        const int wanted = r->Takes(resolution) ? resolution : r->current;
        // findData gives -1 for a value not in the list, which max turns into the first entry.
        // With 150, 300 and 600 listed and 300 wanted, the index is 1.
        m_pResolutionList->setCurrentIndex(std::max(0, m_pResolutionList->findData(wanted)));
        form->addRow(Res(res::IDS_SCANNER_RESOLUTION_LABEL), m_pResolutionList);
    } else {
        m_pResolution = new QSpinBox(this);
        if (r) {
            // The range must come before the value: a spin box holds values to its range, which
            // starts as 0 to 99, so 300 set first would become 99.
            m_pResolution->setRange(r->lowest, r->highest);
            m_pResolution->setSingleStep(r->step);
            m_pResolution->setValue(r->Takes(resolution) ? resolution : r->current);
        } else {
            // Without resolution limits there is nothing to choose; the disabled box also tells
            // Settings to leave the resolution alone.
            m_pResolution->setEnabled(false);
        }
        form->addRow(Res(res::IDS_SCANNER_RESOLUTION_LABEL), m_pResolution);
    }
    m_pMode = new QComboBox(this);
    for (devices::ScanMode m : m_limits.modes)
        m_pMode->addItem(QString::fromUtf8(devices::ModeTitle(m)), static_cast<int>(m));
    // The remembered mode is used only if this device offers it, otherwise the device's current
    // one. If there is neither, the box keeps its own first choice.
    const std::optional<devices::ScanMode> shown =
        mode && std::count(m_limits.modes.begin(), m_limits.modes.end(), *mode) ? mode : m_limits.currentMode;
    if (shown) m_pMode->setCurrentIndex(std::max(0, m_pMode->findData(static_cast<int>(*shown))));
    // A device that lists no modes gets a disabled box, and Settings then leaves the mode unset.
    m_pMode->setEnabled(!m_limits.modes.empty());
    form->addRow(Res(res::IDS_SCANNER_MODE_LABEL), m_pMode);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));
}

devices::ScanSettings ScanOptionsDialog::Settings() const {
    devices::ScanSettings settings;
    // The constructor makes either the list or the spin box, so without a list the spin box
    // exists.
    if (m_pResolutionList) settings.resolution = m_pResolutionList->currentData().toInt();
    else if (m_pResolution->isEnabled()) settings.resolution = m_pResolution->value();
    if (m_pMode->isEnabled() && m_pMode->currentIndex() >= 0)
        settings.mode = static_cast<devices::ScanMode>(m_pMode->currentData().toInt());
    return settings;
}

std::optional<QString> SelectScannerSource(QWidget* parent) {
    if (core::Message missing; !devices::SaneAvailable(missing)) {
        core::MessageBoxText(missing.Text());
        return std::nullopt;
    }
    std::optional<std::vector<devices::ScannerDevice>> devices = ListOrSay();
    if (!devices) return std::nullopt;
    ScannerSourceDialog dialog(std::move(*devices), Settings().value(QLatin1String(kScannerDeviceKey)).toString(),
                               parent);
    // Cancel returns before anything is written, so the scanner remembered earlier stays.
    if (dialog.exec() != QDialog::Accepted || dialog.Chosen().isEmpty()) return std::nullopt;
    Settings().setValue(QLatin1String(kScannerDeviceKey), dialog.Chosen());
    return dialog.Chosen();
}

bool ImportFromScanner(app::CRastoApp& app, QWidget* parent) {
    if (core::Message missing; !devices::SaneAvailable(missing)) {
        core::MessageBoxText(missing.Text());
        return false;
    }
    // The chosen scanner when SANE still finds it, else the choice is asked for first.
    QString device = Settings().value(QLatin1String(kScannerDeviceKey)).toString();
    {
        std::optional<std::vector<devices::ScannerDevice>> devices = ListOrSay();
        if (!devices) return false;
        // Devices are matched by name. If none was remembered, the empty name matches no named
        // device and the user is asked.
        const bool there = std::any_of(devices->begin(), devices->end(),
                                       [&device](const auto& d) { return QString::fromStdString(d.name) == device; });
        if (!there) {
            // This call makes its own device list and shows its own messages, so a missing choice
            // needs no further box here.
            const std::optional<QString> chosen = SelectScannerSource(parent);
            if (!chosen) return false;
            device = *chosen;
        }
    }
    devices::ScannerLimits limits;
    // Read before the options dialog is made, since its fields and their ranges are built from
    // these limits.
    if (const ops::Result read = ops::ReadScannerLimits(device.toStdString(), limits); !read.Succeeded()) {
        core::MessageBoxText(read.message.Text());
        return false;
    }
    QSettings settings = Settings();
    const int lastResolution = settings.value(QLatin1String(kScannerResolutionKey), 0).toInt();
    const std::optional<devices::ScanMode> lastMode =
        devices::ModeFromKeyword(settings.value(QLatin1String(kScannerModeKey)).toString().toStdString());
    ScanOptionsDialog options(device, limits, lastResolution, lastMode, parent);
    if (options.exec() != QDialog::Accepted) return false;
    const devices::ScanSettings chosen = options.Settings();
    // Stored before the scan, so the choices survive a scan that fails or is cancelled. A
    // resolution of 0 means the device offered none, and must not replace the one remembered from
    // another scanner.
    if (chosen.resolution > 0) settings.setValue(QLatin1String(kScannerResolutionKey), chosen.resolution);
    if (chosen.mode) settings.setValue(QLatin1String(kScannerModeKey), QString::fromLatin1(devices::ModeKeyword(*chosen.mode)));

    core::DibImage picture;
    ops::Result scanned;
    {
        // The progress window's checkpoints pump events: no other command may run meanwhile.
        const app::CommandBusyScope busy;
        // These locals end in reverse order at the closing brace: first the progress window, then
        // the wait cursor, then the busy scope. All are gone before the status text is set and the
        // document is opened.
        const core::WaitCursor wait;
        core::WindowProgress progress;
        scanned = ops::Scan(device.toStdString(), chosen, picture, progress);
    }
    if (scanned.outcome != ops::Outcome::Done) {
        // A failure was told in its box as it happened; a Cancel needs none.
        core::ShowStatusString(0, scanned.outcome == ops::Outcome::Cancelled ? res::IDS_SCANNER_CANCELLED
                                                                              : res::IDS_SCANNER_FAILED);
        return false;
    }
    // The scans of this run are counted in their documents' names: "Scan 1", "Scan 2", ...
    static int scans = 0;
    app::CRastoDoc* doc = app.OpenDocumentFromPicture(std::move(picture));
    // Leaves before the counter below is raised, so a picture that opens no document uses up no
    // number.
    if (!doc) return false;
    const char* format = core::LoadResString(res::IDS_SCANNER_DOCUMENT_TITLE_FMT);
    // Counted up before use, so the first title gets 1. If a second scan is cancelled, the next
    // one that succeeds still gets 2. Without the format text the title is the bare number.
    doc->SetTitle(core::FormatText(format ? format : "%d", ++scans));
    // The window, made under the document's first name, takes this one as the command ends.
    core::ShowStatusString(0, res::IDS_SCANNER_DONE);
    return true;
}

}  // namespace rastovec::desktop
