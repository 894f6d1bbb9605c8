// The desktop's file dialogs as data: the filter texts, the vector filters taken from the vector
// format table, and the case-free patterns for system dialogs that match names as written,
// which Qt's own dialog lists alike (brackets are sets there as in the system's globs), with the
// chosen filter found again when the dialog shows captions alone.
#include "app/vector_file_commands.h"
#include "desktop/file_dialogs.h"
#include "vectorio/vector_format.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace rastovec::desktop {
namespace {

TEST(FileDialogFilters, CaseFreePatternsWriteEveryLetterInBothCases) {
    const std::pair<const char*, const char*> cases[] = {
        {"*.BMP", "*.[bB][mM][pP]"}, {"*.tiff", "*.[tT][iI][fF][fF]"}, {"*.DI", "*.[dD][iI]"},
        {"*", "*"},                  {"*.*", "*.*"},                  {"a_1?.x", "[aA]_1?.[xX]"}};
    for (const auto& [pattern, free] : cases) EXPECT_EQ(CaseFreePattern(QString::fromLatin1(pattern)), QString::fromLatin1(free));
}

TEST(FileDialogFilters, OpenImageFiltersAsWrittenAndCaseFree) {
    EXPECT_EQ(FilterTexts(OpenImageFilters()),
              (QStringList{"All Pictures (*.bmp *.png *.tif *.tiff)", "BMP Files(*.BMP)", "Scans (*.png *.tif *.tiff)",
                           "All Files (*.*)"}));
    EXPECT_EQ(FilterTexts(OpenImageFilters(), PatternCase::CaseFree),
              (QStringList{"All Pictures (*.[bB][mM][pP] *.[pP][nN][gG] *.[tT][iI][fF] *.[tT][iI][fF][fF])",
                           "BMP Files(*.[bB][mM][pP])", "Scans (*.[pP][nN][gG] *.[tT][iI][fF] *.[tT][iI][fF][fF])",
                           "All Files (*.*)"}));
}

// The captions and patterns come from the table: whatever the request calls a format and
// however it writes the pattern; a pattern the table does not know keeps the request's caption.
TEST(FileDialogFilters, VectorFiltersComeFromTheFormatTable) {
    const std::string saveFilter = vectorio::DialogFilter(app::kSaveVectorFormats);
    EXPECT_EQ(FilterTexts(VectorFilters({false, app::kSaveVectorDefaultExt, saveFilter.c_str()})),
              (QStringList{"AutoCAD DXF (*.dxf)", "MapInfo Interchange (*.mif)", "Rastovec Data (*.txt)",
                           "D2O ARC File (*.arc)", "Genamap Type 19-Input File (*.DI)", "ASCII X,Y,Z Format (*.asc)",
                           "SVG Files (*.svg)"}));
    EXPECT_EQ(FilterTexts(VectorFilters({true, "arc", "Arcs|*.ARC|Drawings|*.Dxf|Other|*.xyz||"})),
              (QStringList{"D2O ARC File (*.arc)", "AutoCAD DXF (*.dxf)", "Other (*.xyz)"}));
    for (const vectorio::VectorFormat& format : vectorio::VectorFormats()) {
        const std::string pattern = vectorio::DialogPattern(format);
        ASSERT_FALSE(pattern.empty());
        EXPECT_EQ(pattern.front(), '*') << format.name;
        EXPECT_EQ(vectorio::UpperAscii(pattern.substr(1)), format.extension) << format.name;
    }
}

// The names Qt's own dialog lists in `dir` under the filter `text`, once they are `expected` (the
// folder is read in the background) or the wait gave up.
QStringList Listed(QFileDialog& dialog, const QString& dir, const QString& text, const QStringList& expected) {
    dialog.selectNameFilter(text);
    dialog.setDirectory(dir);
    auto* model = dialog.findChild<QFileSystemModel*>();  // what the dialog shows, read by the test
    if (!model) return {};
    const auto names = [&] {
        QStringList listed;
        const QModelIndex folder = model->index(dir);
        for (int row = 0; row < model->rowCount(folder); ++row) listed << model->index(row, 0, folder).data().toString();
        listed.sort();
        return listed;
    };
    (void)QTest::qWaitFor([&] { return names() == expected; });
    return names();
}

class CaseFreeDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* name : {"drawing.bmp", "UPPER.BMP", "PHOTO.PNG", "map.Tiff", "scan.tif", "notes.txt"}) {
            QFile file(m_dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    QTemporaryDir m_dir;
};

TEST_F(CaseFreeDialogs, QtsDialogListsEveryCaseWithCaseFreePatterns) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList texts = FilterTexts(OpenImageFilters(), PatternCase::CaseFree);
    dialog.setNameFilters(texts);
    const QStringList bmp{"UPPER.BMP", "drawing.bmp"}, scans{"PHOTO.PNG", "map.Tiff", "scan.tif"};
    const QStringList all{"PHOTO.PNG", "UPPER.BMP", "drawing.bmp", "map.Tiff", "scan.tif"};
    EXPECT_EQ(Listed(dialog, m_dir.path(), texts[0], all), all);
    EXPECT_EQ(Listed(dialog, m_dir.path(), texts[1], bmp), bmp);
    EXPECT_EQ(Listed(dialog, m_dir.path(), texts[2], scans), scans);
}

// With native dialogs allowed the program writes its patterns case-free (outside Windows and
// macOS); without a system dialog, as here, Qt's shows the captions, and the filter chosen is
// still remembered by its place.
TEST_F(CaseFreeDialogs, OpenImageWithNativeDialogsAllowedRemembersTheFilter) {
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
    const PatternCase patternCase = DialogPatternCase();
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    EXPECT_EQ(patternCase, PatternCase::AsWritten);
#else
    EXPECT_EQ(patternCase, PatternCase::CaseFree);
#endif
    QStringList filters;
    QString preselected;
    const QString scan = m_dir.filePath(QStringLiteral("map.Tiff"));
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        preselected = dialog->selectedNameFilter();
        dialog->setDirectory(m_dir.path());
        dialog->selectNameFilter(filters.value(2));
        dialog->selectFile(scan);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    int index = 3;
    const std::optional<QString> chosen = ChooseImageToOpen(nullptr, index);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    EXPECT_EQ(filters, FilterTexts(OpenImageFilters(), patternCase));
    EXPECT_TRUE(preselected == filters.value(3) || preselected == OpenImageFilters()[3].caption)
        << preselected.toStdString();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(QDir::cleanPath(*chosen), QDir::cleanPath(scan));
    EXPECT_EQ(index, 2);
}

}  // namespace
}  // namespace rastovec::desktop
