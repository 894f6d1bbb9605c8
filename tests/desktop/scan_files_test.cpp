// Scans in the desktop: Open Image's "Scans" filter, second after the BMP filter, lists PNG
// and TIFF files whatever the case of their names and opens them; Save Image on a scan writes
// it in place in its own format, without a dialog.
#include "res/string_ids.h"
#include "tests/desktop/shell_fixture.h"

#include <QFileSystemModel>

namespace rastovec::testing {
namespace {

const QString kScans = QStringLiteral("Scans (*.png *.tif *.tiff)");

std::string CopyScan(const std::filesystem::path& dir, const std::string& fixture, const std::string& name) {
    const std::filesystem::path target = dir / name;
    std::filesystem::copy_file(std::filesystem::path(RASTOVEC_TEST_DATA_DIR) / "imageio" / fixture, target);
    return target.string();
}

TEST_F(DesktopShell, ScansFilterListsPngAndTiffInAnyCaseAndOpensThem) {
    ASSERT_EQ(Start(), 0);
    const std::string scan = CopyScan(m_dir, "bw-g4.tif", "scan.tif");
    CopyScan(m_dir, "rgb.png", "PHOTO.PNG");
    CopyScan(m_dir, "grey-lzw.tif", "map.Tiff");
    WritePicture("drawing.bmp");
    WriteJunk("notes.txt");
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->nameFilters().value(2), kScans);
        dialog->setDirectory(QString::fromStdString(m_dir.string()));
        // Choosing the filter is enough: its patterns are the dialog's own.
        dialog->selectNameFilter(kScans);
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        const auto listed = [&] {
            QStringList names;
            const QModelIndex folder = model->index(QString::fromStdString(m_dir.string()));
            for (int row = 0; row < model->rowCount(folder); ++row) names << model->index(row, 0, folder).data().toString();
            names.sort();
            return names;
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return listed().size() >= 3; }));
        EXPECT_EQ(listed(), (QStringList{QStringLiteral("PHOTO.PNG"), QStringLiteral("map.Tiff"), QStringLiteral("scan.tif")}))
            << listed().join(QLatin1Char(' ')).toStdString();
        checked = true;
        dialog->reject();
    });
    ASSERT_TRUE(Window().Execute(res::ID_FILE_OPEN_IMAGE));
    EXPECT_TRUE(checked);
    // Chosen with that filter, a scan opens as a document.
    AnswerFileDialog(QString::fromStdString(scan), kScans);
    ASSERT_TRUE(Window().Execute(res::ID_FILE_OPEN_IMAGE));
    ASSERT_EQ(Windows(), 1);
    EXPECT_EQ(App().m_nOpenImageFilterIndex, 2);
    ASSERT_NE(ActiveDocument(), nullptr);
    EXPECT_EQ(ActiveDocument()->m_dibImage.GetBitCount(), 1);
    EXPECT_EQ(ActiveWindow()->windowTitle(), QStringLiteral("scan.tif"));
    App().m_nOpenImageFilterIndex = 0;
}

TEST_F(DesktopShell, SaveImageOnAScanSavesItInPlaceWithoutADialog) {
    ASSERT_EQ(Start(), 0);
    const std::string scan = CopyScan(m_dir, "rgb.png", "photo.png");
    ASSERT_NE(App().OpenDocumentFile(scan), nullptr);
    ActiveDocument()->SetModifiedFlag(true);
    bool asked = false;
    // Were a dialog to come up, it would be turned down and noted; the timer is this test's
    // own, so it cannot fire after it.
    QTimer watch;
    watch.setSingleShot(true);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            asked = true;
            dialog->reject();
        }
    });
    watch.start(0);
    ASSERT_TRUE(Window().Execute(res::ID_FILE_SAVE_IMAGE));
    QCoreApplication::processEvents();
    EXPECT_FALSE(asked);
    EXPECT_EQ(ActiveDocument()->GetPathName(), scan);
    EXPECT_FALSE(ActiveDocument()->IsModified());
    EXPECT_FALSE(std::filesystem::exists(m_dir / "photo.bmp"));
    app::CRastoDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(scan));
    EXPECT_EQ(reread.GetSourceFormat(), imageio::PictureFormat::Png);
}

}  // namespace
}  // namespace rastovec::testing
