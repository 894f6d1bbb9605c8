// The desktop's file dialogs as data: the filter texts, the vector filters taken from the vector
// format table, and the case-free patterns for system dialogs that match names as written,
// which Qt's own dialog lists alike (brackets are sets there as in the system's globs), with the
// chosen filter found again when the dialog shows captions alone.
#include "app/vector_file_commands.h"
#include "desktop/file_dialogs.h"
#include "vectorio/vector_format.h"

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSettings>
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

TEST(FileDialogFilters, SaveImageFiltersOneForEachFormatWritten) {
    EXPECT_EQ(FilterTexts(SaveImageFilters()),
              (QStringList{"BMP Files(*.BMP)", "PNG Files (*.png)", "TIFF Files (*.tif *.tiff)", "All Files (*)"}));
}

// The captions and patterns come from the table: whatever the request calls a format and
// however it writes the pattern; a pattern the table does not know keeps the request's caption.
TEST(FileDialogFilters, VectorFiltersComeFromTheFormatTable) {
    const std::string saveFilter = vectorio::DialogFilter(app::kSaveVectorFormats);
    EXPECT_EQ(FilterTexts(VectorFilters({false, app::kSaveVectorDefaultExt, saveFilter.c_str()})),
              (QStringList{"AutoCAD DXF (*.dxf)", "MapInfo Interchange (*.mif)", "Rastovec Data (*.txt)",
                           "D2O ARC File (*.arc)", "Genamap Type 19-Input File (*.DI)", "ASCII X,Y,Z Format (*.asc)",
                           "SVG Files (*.svg)", "GeoPackage (*.gpkg)", "GeoJSON (*.geojson)",
                           "ESRI Shapefile (*.shp)", "FlatGeobuf (*.fgb)"}));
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

// Save Image As run with Qt's dialog: the filter of the proposed name's format preselected;
// the filter the user then picks (with the keyboard, as a user would) and the name typed; what
// comes back. A name typed without an extension takes the chosen filter's, one with an
// extension keeps it. With native dialogs allowed the patterns are case-free, and a name's
// extension changed with the filter is still a real one.
struct SaveAsCase {
    const char* proposed;
    const char* preselected;  // caption
    int filter;               // the filter picked, -1 for none
    const char* typed;        // nullptr: the proposed name as it stands
    const char* chosen;
};

struct SaveAsRun {
    QString preselected;
    std::optional<std::string> chosen;
};

SaveAsRun RunSaveAs(const QString& dir, const SaveAsCase& c) {
    SaveAsRun run;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        run.preselected = dialog->selectedNameFilter();
        if (c.filter >= 0) {
            // Picked as a user picks it: from the neighbouring entry, by one key.
            auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            if (!combo) return dialog->reject();
            const QStringList filters = dialog->nameFilters();
            const bool fromAbove = c.filter > 0;
            dialog->selectNameFilter(filters.value(fromAbove ? c.filter - 1 : c.filter + 1));
            combo->setFocus();
            QTest::keyClick(combo, fromAbove ? Qt::Key_Down : Qt::Key_Up);
        }
        if (c.typed) dialog->selectFile(dir + QLatin1Char('/') + QString::fromLatin1(c.typed));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    run.chosen = ChooseImageSavePath(c.proposed ? (dir + QLatin1Char('/') + QString::fromLatin1(c.proposed)).toStdString() : "");
    return run;
}

TEST_F(CaseFreeDialogs, SaveImageAsTakesTheFiltersExtensionForANameWithoutOne) {
    const SaveAsCase cases[] = {
        {"photo.png", "PNG Files", -1, nullptr, "photo.png"},
        {"scan.TIFF", "TIFF Files", -1, nullptr, "scan.TIFF"},
        {"drawing.bmp", "BMP Files", -1, nullptr, "drawing.bmp"},
        {"notes.txt", "BMP Files", -1, nullptr, "notes.txt"},
        {"drawing.bmp", "BMP Files", 1, "plan", "plan.png"},
        {"drawing.bmp", "BMP Files", 2, "plan", "plan.tif"},
        {"photo.png", "PNG Files", 0, "plan", "plan.bmp"},
        {"photo.png", "PNG Files", 3, "plan", "plan"},
        {"photo.png", "PNG Files", -1, "plan", "plan.png"},
        {"drawing.bmp", "BMP Files", 1, "plan.tif", "plan.tif"},
        {"photo.png", "PNG Files", 2, "plan.BMP", "plan.BMP"},
        {"drawing.bmp", "BMP Files", 2, nullptr, "drawing.tif"},
    };
    // A folder of its own: no name chosen there exists, so the dialog never asks to replace one.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("save")));
    const QString dir = m_dir.filePath(QStringLiteral("save"));
    for (const bool native : {false, true}) {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, !native);
        for (const SaveAsCase& c : cases) {
            SCOPED_TRACE(std::string(native ? "native allowed, " : "") + c.proposed + ", filter " +
                         std::to_string(c.filter) + ", " + (c.typed ? c.typed : "as proposed"));
            const SaveAsRun run = RunSaveAs(dir, c);
            EXPECT_TRUE(run.preselected.startsWith(QString::fromLatin1(c.preselected))) << run.preselected.toStdString();
            ASSERT_TRUE(run.chosen.has_value());
            EXPECT_EQ(QDir::cleanPath(QString::fromStdString(*run.chosen)).toStdString(),
                      QDir::cleanPath(dir + QLatin1Char('/') + QString::fromLatin1(c.chosen)).toStdString());
        }
    }
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
}

// Runs one of the dialogs through `call`, picks `pick` in it (cancels when empty) and returns
// the folder the dialog opened in.
std::string OpenedIn(const std::function<void()>& call, const QString& pick) {
    QString opened;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        opened = QDir::cleanPath(dialog->directory().absolutePath());
        if (pick.isEmpty()) return dialog->reject();
        dialog->setDirectory(QFileInfo(pick).absolutePath());
        dialog->selectFile(pick);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    call();
    return opened.toStdString();
}

// Pictures and vector files each reopen in the folder a file of their kind was last chosen in,
// through the settings (so across sessions); a cancelled dialog changes nothing, a folder since
// removed is forgotten, and Save Image As starts in the document's own folder.
TEST_F(CaseFreeDialogs, EachKindOfFileReopensInTheFolderItWasLastChosenIn) {
    QSettings(QStringLiteral("Quorvel"), QStringLiteral("Rasto")).remove(QStringLiteral("Last Folders"));
    const QDir root(m_dir.path());
    for (const char* sub : {"pictures", "vectors", "elsewhere"}) ASSERT_TRUE(root.mkdir(QString::fromLatin1(sub)));
    const QString pictures = root.filePath(QStringLiteral("pictures")), vectors = root.filePath(QStringLiteral("vectors"));
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    for (const QString& name : {pictures + "/plan.bmp", vectors + "/plan.arc"}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    int index = 0;
    const auto openImage = [&] { (void)ChooseImageToOpen(nullptr, index); };
    const app::VectorFileDialog request{true, "arc", "Arcs|*.ARC||"};
    const auto openVector = [&] { (void)ChooseVectorFile(request); };
    const std::string start = QDir::cleanPath(QDir::currentPath()).toStdString();

    EXPECT_EQ(OpenedIn(openImage, pictures + "/plan.bmp"), start);
    EXPECT_EQ(RememberedFolder(FileKind::Pictures).toStdString(), pictures.toStdString());
    EXPECT_EQ(OpenedIn(openVector, QString()), start);  // the picture's folder is not the vectors'
    EXPECT_EQ(OpenedIn(openVector, vectors + "/plan.arc"), start);
    EXPECT_EQ(OpenedIn(openImage, QString()), pictures.toStdString());
    EXPECT_EQ(OpenedIn(openVector, QString()), vectors.toStdString());  // cancelled: still the same folder
    EXPECT_EQ(OpenedIn(openVector, QString()), vectors.toStdString());
    EXPECT_EQ(QSettings(QStringLiteral("Quorvel"), QStringLiteral("Rasto")).value(QStringLiteral("Last Folders/Vectors")).toString().toStdString(),
              vectors.toStdString());

    // Save Image As: in the document's folder when the proposal has one, else the remembered one;
    // where it saves becomes the pictures' folder.
    const auto saveAs = [](const std::string& proposed) { return [proposed] { (void)ChooseImageSavePath(proposed); }; };
    EXPECT_EQ(OpenedIn(saveAs((elsewhere + "/drawing.bmp").toStdString()), elsewhere + "/copy.bmp"), elsewhere.toStdString());
    EXPECT_EQ(RememberedFolder(FileKind::Pictures).toStdString(), elsewhere.toStdString());
    EXPECT_EQ(OpenedIn(saveAs(""), QString()), elsewhere.toStdString());

    ASSERT_TRUE(QDir(elsewhere).removeRecursively());
    EXPECT_TRUE(RememberedFolder(FileKind::Pictures).isEmpty());
    EXPECT_EQ(OpenedIn(openImage, QString()), start);
}

}  // namespace
}  // namespace rastovec::desktop
