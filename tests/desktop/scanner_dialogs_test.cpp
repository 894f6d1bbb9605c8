// The Acquire entries with SANE's own test backend as the only scanner: Select TWAIN source...
// keeps the chosen scanner in the settings, Import from TWAIN scanner... asks resolution and
// mode within the scanner's limits and opens the page as a new document; a Cancel in the
// progress window opens nothing; without SANE both entries say so in a message box.
#include "desktop/scan_dialogs.h"
#include "core/shell.h"
#include "res/string_ids.h"

#include "tests/desktop/shell_fixture.h"
#include "tests/support/sane_test_device.h"

#include <QComboBox>
#include <QListWidget>
#include <QSettings>
#include <QSpinBox>

#include <stdlib.h>

namespace rastovec::testing {
namespace {

using Event = core::HeadlessPlatform::EventType;

std::string Text(unsigned id) { return core::LoadResString(id); }

class ScannerDialogs : public DesktopShell {
protected:
    void SetUp() override {
        if (const std::string missing = SaneTestDevice::Missing(); !missing.empty()) GTEST_SKIP() << missing;
        Settings().remove(QStringLiteral("Scanner"));
    }
    // The newest text of the message pane.
    std::string LastStatus() const {
        const std::vector<std::string> texts = m_platform.TextsOf(Event::StatusText);
        return texts.empty() ? std::string() : texts.back();
    }
    static QSettings Settings() { return QSettings(QStringLiteral("Quorvel"), QStringLiteral("Rasto")); }

    // Answers the next source dialog by choosing the row, after noting what it lists.
    void ChooseSource(int row, QStringList* listed) {
        QTimer::singleShot(0, [row, listed] {
            auto* dialog = dynamic_cast<desktop::ScannerSourceDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "no source dialog";
            for (int i = 0; i < dialog->List()->count(); ++i) listed->append(dialog->List()->item(i)->text());
            dialog->List()->setCurrentRow(row);
            dialog->accept();
        });
    }
    // Answers the next options dialog with a resolution and a mode, after noting its limits.
    void ChooseOptions(int dpi, const QString& mode, std::pair<int, int>* range, QStringList* modes) {
        QTimer::singleShot(0, [=] {
            auto* dialog = dynamic_cast<desktop::ScanOptionsDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "no options dialog";
            ASSERT_NE(dialog->Resolution(), nullptr);
            *range = {dialog->Resolution()->minimum(), dialog->Resolution()->maximum()};
            for (int i = 0; i < dialog->Mode()->count(); ++i) modes->append(dialog->Mode()->itemText(i));
            dialog->Resolution()->setValue(dpi);
            dialog->Mode()->setCurrentIndex(dialog->Mode()->findText(mode));
            dialog->accept();
        });
    }

    SaneTestDevice m_sane;
};

TEST_F(ScannerDialogs, ChooseTheSourceThenImportOpensTheScanAsANewDocument) {
    ASSERT_EQ(Start(), 0);
    QStringList listed;
    ChooseSource(1, &listed);
    ASSERT_TRUE(Window().Execute(res::ID_FILE_TWAIN_SELECT_SOURCE));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Noname frontend-tester (test:0)"),
                                   QStringLiteral("Noname frontend-tester (test:1)")}));
    EXPECT_EQ(Settings().value(QStringLiteral("Scanner/Device")).toString(), QStringLiteral("test:1"));
    EXPECT_EQ(Windows(), 0);

    std::pair<int, int> range;
    QStringList modes;
    ChooseOptions(25, QStringLiteral("Line art"), &range, &modes);
    ASSERT_TRUE(Window().Execute(res::ID_FILE_TWAIN_ACQUIRE));
    EXPECT_EQ(range, std::make_pair(1, 1200));
    EXPECT_EQ(modes, (QStringList{QStringLiteral("Colour"), QStringLiteral("Grey"), QStringLiteral("Line art")}));
    ASSERT_EQ(Windows(), 1);
    app::CRastoDoc* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    // The backend's 80 by 100 mm page at 25 dpi, line art.
    EXPECT_EQ(doc->m_dibImage.GetWidth(), 78);
    EXPECT_EQ(doc->m_dibImage.GetHeight(), 98);
    EXPECT_EQ(doc->m_dibImage.GetBitCount(), 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), "");
    // "Scan N", N counting the scans of this run.
    const QString title = ActiveWindow()->windowTitle();
    ASSERT_TRUE(title.startsWith(QStringLiteral("*Scan "))) << title.toStdString();
    const int number = title.mid(6).toInt();
    EXPECT_GE(number, 1);
    EXPECT_EQ(doc->ProposedSavePath(), title.mid(1).toStdString() + ".bmp");
    EXPECT_EQ(LastStatus(), Text(res::IDS_SCANNER_DONE));
    // The scan ran under a progress window titled as the scan.
    EXPECT_EQ(m_platform.TextsOf(Event::ProgressCaption), std::vector<std::string>{Text(res::IDS_PROGRESS_SCANNER)});
    EXPECT_TRUE(Boxes().empty());
    // The settings remember what was asked for.
    EXPECT_EQ(Settings().value(QStringLiteral("Scanner/Resolution")).toInt(), 25);
    EXPECT_EQ(Settings().value(QStringLiteral("Scanner/Mode")).toString(), QStringLiteral("lineart"));

    // A second scan is a second document, and the options dialog starts from the last choice.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<desktop::ScanOptionsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Resolution()->value(), 25);
        EXPECT_EQ(dialog->Mode()->currentText(), QStringLiteral("Line art"));
        dialog->Mode()->setCurrentIndex(dialog->Mode()->findText(QStringLiteral("Colour")));
        dialog->accept();
    });
    ASSERT_TRUE(Window().Execute(res::ID_FILE_TWAIN_ACQUIRE));
    ASSERT_EQ(Windows(), 2);
    EXPECT_EQ(ActiveDocument()->m_dibImage.GetBitCount(), 24);
    EXPECT_EQ(ActiveWindow()->windowTitle(), QStringLiteral("*Scan %1").arg(number + 1));
}

TEST_F(ScannerDialogs, ImportWithoutAChosenScannerAsksForOneFirst) {
    ASSERT_EQ(Start(), 0);
    Settings().setValue(QStringLiteral("Scanner/Device"), QStringLiteral("gone:0"));
    QStringList listed;
    ChooseSource(0, &listed);
    // The options dialog follows the source dialog.
    QTimer::singleShot(0, [] {
        QTimer::singleShot(0, [] {
            auto* dialog = dynamic_cast<desktop::ScanOptionsDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->Resolution()->setValue(10);
            dialog->accept();
        });
    });
    ASSERT_TRUE(Window().Execute(res::ID_FILE_TWAIN_ACQUIRE));
    EXPECT_EQ(listed.size(), 2) << (Boxes().empty() ? std::string("no box") : Boxes()[0]);
    EXPECT_EQ(Settings().value(QStringLiteral("Scanner/Device")).toString(), QStringLiteral("test:0"));
    ASSERT_EQ(Windows(), 1);
    // Grey, the backend's own mode: 80 by 100 mm at 10 dpi.
    EXPECT_EQ(ActiveDocument()->m_dibImage.GetWidth(), 31);
    EXPECT_EQ(ActiveDocument()->m_dibImage.GetBitCount(), 8);
}

TEST_F(ScannerDialogs, CancelInTheProgressWindowOpensNoDocument) {
    ASSERT_EQ(Start(), 0);
    Settings().setValue(QStringLiteral("Scanner/Device"), QStringLiteral("test:0"));
    std::pair<int, int> range;
    QStringList modes;
    ChooseOptions(100, QStringLiteral("Grey"), &range, &modes);
    m_platform.CancelAtCheck(1);
    ASSERT_TRUE(Window().Execute(res::ID_FILE_TWAIN_ACQUIRE));
    EXPECT_EQ(Windows(), 0);
    EXPECT_EQ(m_platform.TextsOf(Event::CancelPressed).size(), 1u);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(LastStatus(), Text(res::IDS_SCANNER_CANCELLED));
}

TEST_F(ScannerDialogs, WithoutSaneBothEntriesSaySoInAMessageBox) {
    ASSERT_EQ(Start(), 0);
    ::setenv("RASTOVEC_SANE_LIBRARY", "/nonexistent/libsane.so.1", 1);
    const bool selected = Window().Execute(res::ID_FILE_TWAIN_SELECT_SOURCE);
    const bool imported = Window().Execute(res::ID_FILE_TWAIN_ACQUIRE);
    ::unsetenv("RASTOVEC_SANE_LIBRARY");
    EXPECT_TRUE(selected);
    EXPECT_TRUE(imported);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{Text(res::IDS_SCANNER_NO_SANE), Text(res::IDS_SCANNER_NO_SANE)}));
    EXPECT_EQ(Windows(), 0);
}

TEST_F(ScannerDialogs, WithoutScannersBothEntriesSaySoInAMessageBox) {
    SaneTestDevice none("");
    ASSERT_EQ(Start(), 0);
    EXPECT_TRUE(Window().Execute(res::ID_FILE_TWAIN_SELECT_SOURCE));
    EXPECT_TRUE(Window().Execute(res::ID_FILE_TWAIN_ACQUIRE));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{Text(res::IDS_SCANNER_NO_DEVICES), Text(res::IDS_SCANNER_NO_DEVICES)}));
    EXPECT_EQ(Windows(), 0);
}

}  // namespace
}  // namespace rastovec::testing
