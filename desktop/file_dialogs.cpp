// The desktop's file dialogs: one way to make a QFileDialog (owner, native or Qt's, filters),
// and the three the commands ask for.
#include "desktop/file_dialogs.h"

#include "desktop/main_window.h"
#include "imageio/picture_writer.h"
#include "vectorio/vector_format.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

namespace rastovec::desktop {

namespace {

// The owner of a file dialog: the active window, unless that window deletes itself when
// it closes (the splash on its timer), which would take the dialog, living on the caller's
// stack, with it; then, and when no window is active, the main window.
QWidget* DialogOwner() {
    QWidget* active = QApplication::activeWindow();
    if (active && !active->testAttribute(Qt::WA_DeleteOnClose)) return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<MainWindow*>(window)) return window;
    return nullptr;
}

// The filters handed to the dialog as the policy writes them; the texts are returned so that
// the caller can find the one chosen by its place in the list.
QStringList SetFilters(QFileDialog& dialog, const std::vector<NameFilter>& filters) {
    const PatternCase patternCase = DialogPatternCase();
    const QStringList texts = FilterTexts(filters, patternCase);
    // Case-free patterns are for matching, not for reading: the dialog shows the captions.
    dialog.setOption(QFileDialog::HideNameFilterDetails, patternCase == PatternCase::CaseFree);
    dialog.setNameFilters(texts);
    return texts;
}

// The place of the filter the dialog reports chosen: by its text, or by its caption where the
// dialog hid the patterns; 0 when it is none of them.
int ChosenFilter(const QFileDialog& dialog, const QStringList& texts, const std::vector<NameFilter>& filters) {
    const QString selected = dialog.selectedNameFilter();
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (texts[i] == selected || filters[static_cast<size_t>(i)].caption == selected) return static_cast<int>(i);
    return 0;
}

// The folder a dialog of `kind` opens in: the remembered one, else the working folder (not the
// toolkit's last folder, which another kind of file may have left).
QString StartFolder(FileKind kind) {
    const QString folder = RememberedFolder(kind);
    return folder.isEmpty() ? QDir::currentPath() : folder;
}

// Runs the dialog from the folder `kind` was last chosen in, and remembers the folder of the
// file chosen now.
std::optional<QString> Chosen(QFileDialog& dialog, FileKind kind) {
    dialog.setDirectory(StartFolder(kind));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString chosen = dialog.selectedFiles().front();
    RememberFolder(kind, chosen);
    return chosen;
}

constexpr const char* kFoldersGroup = "Last Folders";

QString FolderKey(FileKind kind) {
    return kind == FileKind::Pictures ? QStringLiteral("Pictures") : QStringLiteral("Vectors");
}

}  // namespace

QString RememberedFolder(FileKind kind) {
    QSettings settings(QStringLiteral("Quorvel"), QStringLiteral("Rasto"));
    settings.beginGroup(QLatin1String(kFoldersGroup));
    const QString folder = settings.value(FolderKey(kind)).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void RememberFolder(FileKind kind, const QString& chosenFile) {
    const QString folder = QFileInfo(chosenFile).absolutePath();
    if (folder.isEmpty()) return;
    QSettings settings(QStringLiteral("Quorvel"), QStringLiteral("Rasto"));
    settings.beginGroup(QLatin1String(kFoldersGroup));
    settings.setValue(FolderKey(kind), folder);
}

PatternCase DialogPatternCase() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return PatternCase::AsWritten;
#else
    // Qt's own dialog, the only one when native dialogs are off, ignores case itself.
    return QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs) ? PatternCase::AsWritten : PatternCase::CaseFree;
#endif
}

QString CaseFreePattern(const QString& pattern) {
    QString free;
    for (const QChar c : pattern) {
        const QChar lower = c.toLower(), upper = c.toUpper();
        if (lower == upper) free += c;
        else free += QLatin1Char('[') + lower + upper + QLatin1Char(']');
    }
    return free;
}

QString FilterText(const NameFilter& filter, PatternCase patternCase) {
    QStringList patterns = filter.patterns;
    if (patternCase == PatternCase::CaseFree)
        for (QString& pattern : patterns) pattern = CaseFreePattern(pattern);
    return filter.caption + (filter.bSpaced ? QStringLiteral(" (") : QStringLiteral("(")) +
           patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QStringList FilterTexts(const std::vector<NameFilter>& filters, PatternCase patternCase) {
    QStringList texts;
    for (const NameFilter& filter : filters) texts << FilterText(filter, patternCase);
    return texts;
}

const std::vector<NameFilter>& OpenImageFilters() {
    // Every picture the program reads comes first, so that a scan opens without a change of
    // filter; the BMP and all-files filters follow as they always were.
    static const std::vector<NameFilter> filters = {
        {QStringLiteral("All Pictures"),
         {QStringLiteral("*.bmp"), QStringLiteral("*.png"), QStringLiteral("*.tif"), QStringLiteral("*.tiff")}},
        {QStringLiteral("BMP Files"), {QStringLiteral("*.BMP")}, false},
        {QStringLiteral("Scans"), {QStringLiteral("*.png"), QStringLiteral("*.tif"), QStringLiteral("*.tiff")}},
        {QStringLiteral("All Files"), {QStringLiteral("*.*")}},
    };
    return filters;
}

std::vector<NameFilter> VectorFilters(const app::VectorFileDialog& request) {
    // The request's filter is "caption|pattern|...||"; its patterns name the formats.
    const QStringList parts = QString::fromUtf8(request.filter).split(QLatin1Char('|'));
    std::vector<NameFilter> filters;
    for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2) {
        const std::string pattern = parts[i + 1].toStdString();
        const std::optional<std::string> extension = vectorio::ExtensionOf(pattern);
        const vectorio::VectorFormat* format =
            extension ? vectorio::FindVectorFormat(vectorio::UpperAscii(*extension)) : nullptr;
        if (format)
            filters.push_back({QString::fromUtf8(format->name.data(), static_cast<qsizetype>(format->name.size())),
                               {QString::fromStdString(vectorio::DialogPattern(*format))}});
        else
            filters.push_back({parts[i], {parts[i + 1]}});
    }
    return filters;
}

std::optional<QString> ChooseImageToOpen(QWidget* parent, int& filterIndex) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList texts = SetFilters(dialog, OpenImageFilters());
    dialog.selectNameFilter(texts.value(filterIndex, texts.front()));
    std::optional<QString> path = Chosen(dialog, FileKind::Pictures);
    if (path) filterIndex = ChosenFilter(dialog, texts, OpenImageFilters());
    return path;
}

std::optional<std::string> ChooseVectorFile(const app::VectorFileDialog& request) {
    QFileDialog dialog(DialogOwner());
    SetFilters(dialog, VectorFilters(request));
    dialog.setDefaultSuffix(QString::fromUtf8(request.defaultExt));
    if (request.bOpen) {
        // A name typed without an extension finds the file with the default one.
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        // A name typed without an extension gets the default one; the format follows the
        // final name's extension. The dialog asks before it replaces an existing file, and
        // asks about the name with the default extension added, the one that is written.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    }
    if (!request.proposedPath.empty()) dialog.selectFile(QString::fromStdString(request.proposedPath));
    const std::optional<QString> path = Chosen(dialog, FileKind::Vectors);
    return path ? std::optional<std::string>(path->toStdString()) : std::nullopt;
}

const std::vector<NameFilter>& SaveImageFilters() {
    static const std::vector<NameFilter> filters = {
        {QStringLiteral("BMP Files"), {QStringLiteral("*.BMP")}, false},
        {QStringLiteral("PNG Files"), {QStringLiteral("*.png")}},
        {QStringLiteral("TIFF Files"), {QStringLiteral("*.tif"), QStringLiteral("*.tiff")}},
        {QStringLiteral("All Files"), {QStringLiteral("*")}},
    };
    return filters;
}

namespace {

// The extension a name typed without one takes under Save Image As's filter at `index`.
QString SaveImageSuffix(int index) {
    switch (index) {
        case 0: return QStringLiteral("bmp");
        case 1: return QStringLiteral("png");
        case 2: return QStringLiteral("tif");
        default: return {};
    }
}

int SaveImageFilterFor(const std::string& path) {
    switch (imageio::FormatForName(path)) {
        case imageio::PictureFormat::Png: return 1;
        case imageio::PictureFormat::Tiff: return 2;
        case imageio::PictureFormat::Bmp: break;
    }
    return 0;
}

// The filter's place by its text, or by its caption where the dialog hides the patterns.
int FilterIndex(const QString& text, const QStringList& texts, const std::vector<NameFilter>& filters) {
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (texts[i] == text || filters[static_cast<size_t>(i)].caption == text) return static_cast<int>(i);
    return -1;
}

}  // namespace

std::optional<std::string> ChooseImageSavePath(const std::string& proposed) {
    QFileDialog dialog(DialogOwner());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    const std::vector<NameFilter>& filters = SaveImageFilters();
    const QStringList texts = SetFilters(dialog, filters);
    const int initial = SaveImageFilterFor(proposed);
    dialog.selectNameFilter(texts[initial]);
    dialog.setDefaultSuffix(SaveImageSuffix(initial));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &texts, &filters](const QString& text) {
        const int index = FilterIndex(text, texts, filters);
        if (index < 0) return;
        dialog.setDefaultSuffix(SaveImageSuffix(index));
        // Qt's own dialog gives a typed name the new filter's extension as the pattern writes
        // it; a case-free pattern ("*.[pP][nN][gG]") would leave a bracketed one.
        const QString typed = dialog.selectedFiles().value(0);
        const QFileInfo info(typed);
        if (!SaveImageSuffix(index).isEmpty() && info.suffix().contains(QLatin1Char('[')))
            dialog.selectFile(info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') +
                              SaveImageSuffix(index));
    });
    // The remembered folder first, then the proposed name, whose own folder (the document's)
    // wins when it has one; after the filter, so that the name keeps its own extension.
    dialog.setDirectory(StartFolder(FileKind::Pictures));
    if (!proposed.empty()) dialog.selectFile(QString::fromStdString(proposed));
    std::optional<QString> path;
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        path = dialog.selectedFiles().front();
        RememberFolder(FileKind::Pictures, *path);
    }
    return path ? std::optional<std::string>(path->toStdString()) : std::nullopt;
}

}  // namespace rastovec::desktop
