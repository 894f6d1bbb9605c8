// The Acquire entries on SANE: Select TWAIN source... lists the scanners in a dialog and keeps
// the choice in the settings (Quorvel/Rasto, key Scanner/Device); Import from TWAIN scanner...
// asks for the resolution and the mode within what the chosen scanner offers and scans one page,
// under a progress window with Cancel, into a new document. Without SANE on the system, or
// without a scanner, each says so in a message box and does nothing else.
#pragma once

#include "devices/scanner.h"

#include <QDialog>
#include <QString>

#include <optional>
#include <vector>

class QComboBox;
class QListWidget;
class QSpinBox;

namespace rastovec::app {
class CRastoApp;
}

namespace rastovec::desktop {

// The settings key of the chosen scanner, and of the resolution and mode last used.
inline constexpr const char* kScannerDeviceKey = "Scanner/Device";
inline constexpr const char* kScannerResolutionKey = "Scanner/Resolution";
inline constexpr const char* kScannerModeKey = "Scanner/Mode";

// The list of scanners: one row each ("vendor model (name)"), the current choice selected.
class ScannerSourceDialog : public QDialog {
public:
    ScannerSourceDialog(std::vector<devices::ScannerDevice> devices, const QString& current, QWidget* parent);
    // The device of the selected row ("" when none).
    QString Chosen() const;
    QListWidget* List() const { return m_pList; }

private:
    std::vector<devices::ScannerDevice> m_devices;
    QListWidget* m_pList = nullptr;
};

// Resolution and mode for one scan of a device, within its limits; a device without a
// resolution setting or without modes of ours leaves that field disabled.
class ScanOptionsDialog : public QDialog {
public:
    ScanOptionsDialog(const QString& device, const devices::ScannerLimits& limits, int resolution,
                      std::optional<devices::ScanMode> mode, QWidget* parent);
    devices::ScanSettings Settings() const;
    QSpinBox* Resolution() const { return m_pResolution; }
    QComboBox* ResolutionList() const { return m_pResolutionList; }
    QComboBox* Mode() const { return m_pMode; }

private:
    devices::ScannerLimits m_limits;
    QSpinBox* m_pResolution = nullptr;       // a range of resolutions
    QComboBox* m_pResolutionList = nullptr;  // a list of them
    QComboBox* m_pMode = nullptr;
};

// 32872: the source dialog; the device chosen (also kept in the settings), or nothing when
// SANE is missing, finds no scanner, or the dialog was cancelled.
std::optional<QString> SelectScannerSource(QWidget* parent);

// 32871: options dialog, scan, and a new document without a file titled "Scan N" (N counting
// the scans of this run). The source dialog comes first when no scanner was chosen yet or the
// chosen one is gone. True when a document opened.
bool ImportFromScanner(app::CRastoApp& app, QWidget* parent);

}  // namespace rastovec::desktop
