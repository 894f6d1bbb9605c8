// Every file dialog of the desktop, under one policy: the system's own dialog where the
// platform has one (Qt's otherwise, and Qt's wherever the application turned native dialogs
// off), filters given as data through QFileDialog's public name filters alone, and each
// dialog owned by a window that outlives it.
#pragma once

#include "app/vector_file_commands.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace rastovec::desktop {

// One entry of a dialog's filter list: what it is called and the name patterns it lists.
struct NameFilter {
    QString caption;       // "Scans"
    QStringList patterns;  // {"*.png", "*.tif", "*.tiff"}
    bool bSpaced = true;   // a space between caption and patterns; "BMP Files(*.BMP)" has none
};

// How patterns are handed to a dialog. Qt's own dialog and the system dialogs of Windows and
// macOS match names whatever their case; the system dialogs of other desktops (GTK's, the
// portal's) match them as written, so there every letter is written out in both cases
// ("*.[bB][mM][pP]") and the dialog shows the captions without their patterns.
enum class PatternCase { AsWritten, CaseFree };
PatternCase DialogPatternCase();

// "*.BMP" -> "*.[bB][mM][pP]": letters as a set of both cases, everything else as it is.
QString CaseFreePattern(const QString& pattern);
// "Scans (*.png *.tif *.tiff)": the caption and the patterns, space-separated, as Qt reads them.
QString FilterText(const NameFilter& filter, PatternCase patternCase = PatternCase::AsWritten);
QStringList FilterTexts(const std::vector<NameFilter>& filters, PatternCase patternCase = PatternCase::AsWritten);

// The kinds of file whose dialogs remember, each for itself, the folder a file was last chosen
// in: pictures (Open Image, Save Image As) and vector files (Save Vector As, Open Vector).
enum class FileKind { Pictures, Vectors };
// The folder the last file of `kind` was chosen in, kept in the settings across sessions;
// empty when none was chosen yet or the folder is gone.
QString RememberedFolder(FileKind kind);
// Remembers the folder of `chosenFile` for the next dialog of `kind`.
void RememberFolder(FileKind kind, const QString& chosenFile);

// Open Image's filters, in the order of the remembered filter index: BMP, the scans the
// picture reader knows, everything.
const std::vector<NameFilter>& OpenImageFilters();
// The vector dialogs' filters: the formats the request's filter names, in its order, each with
// its caption and pattern from the vector format table (a pattern the table does not know
// keeps the request's own caption).
std::vector<NameFilter> VectorFilters(const app::VectorFileDialog& request);

// Open Image (57601): an existing file, with the filter at filterIndex preselected; the filter
// chosen is written back to filterIndex. Nothing when cancelled. Every dialog below opens in the
// folder its kind of file was last chosen in (the proposed name's own folder for Save Image As).
std::optional<QString> ChooseImageToOpen(QWidget* parent, int& filterIndex);
// Save Vector As and Open Vector: the request's filters and default extension; the save dialog
// asks before it replaces a file. Owned by the active window (or the main window).
std::optional<std::string> ChooseVectorFile(const app::VectorFileDialog& request);
// Save Image As's filters: one for each format a picture is written in, then all files.
const std::vector<NameFilter>& SaveImageFilters();
// Save Image As: the proposed path preselected, with the filter of the format its extension
// names (BMP for any other). A name typed without an extension takes the chosen filter's
// (none under All Files, which saves it as typed, a BMP); one with an extension keeps it, and
// the extension decides the format. The dialog asks before it replaces a file.
std::optional<std::string> ChooseImageSavePath(const std::string& proposed);

}  // namespace rastovec::desktop
