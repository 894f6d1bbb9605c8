// CRastoApp: the application object: the option settings with their defaults and the three
// web addresses, the open documents with the main frame that shows them, the recent-file
// list, and the commands that need no document (Revert/Reopen, Help, the web links, About).
// There is one per run; every layer above the algorithms reaches it through AfxGetApp().
// Settings live only in memory and start from their defaults at every run.
#pragma once

#include "app/command_router.h"
#include "app/dialog_host.h"
#include "app/clean_dlgs.h"
#include "app/history.h"
#include "app/vector_file_commands.h"
#include "core/dib_image.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>
#include <memory>
#include <string>
#include <vector>

namespace rastovec::app {

class CMainFrame;
class CRastoDoc;

// The About dialog (resource 100): no fields of its own.
class CAboutDlg : public DialogModel {
public:
    static constexpr int kVisitButton = 1064;
    int DialogId() const override { return 100; }
    // Button 1064 opens the professional edition's page (ProEditionUrl).
    void OnClicked(int controlId) override;
};

// The option settings with their defaults and the three web addresses: plain values, so a
// caller can keep a copy and put it back.
struct CRastoSettings {
    CRastoSettings();

    float m_fCannySigma;            // Gaussian standard deviation of the Canny detector
    int32_t m_nCannyHigh;           // hysteresis high threshold
    int32_t m_nCannyLow;            // hysteresis low threshold
    float m_fStraightTolerance;     // angle tolerance (degrees) for straightening, 0 ... 360
    int16_t m_nStraightMode;        // 1 = forced, 2 = program decides
    int32_t m_nBrushDiameter = 5;   // Pen Brush and Eraser, 1 ... 64 pixels
    // What each document's Undo may hold: bytes and steps (the desktop keeps the bytes in its
    // settings as "Undo/MemoryMiB").
    uint64_t m_nUndoBytes = CHistory::kDefaultBytes;
    size_t m_nUndoSteps = CHistory::kDefaultSteps;
    // The clean-up commands' values, for the run; the custom thinning chain is kept in the
    // desktop's settings too ("Custom Thinning").
    int32_t m_nSpeckSize = 4;       // Despeckle: ink components of at most this many pixels
    int32_t m_nHoleSize = 0;        // Despeckle: holes of at most this many (0: none)
    int32_t m_nPruneLength = 10;    // Prune: end branches shorter than this
    int32_t m_nFillArea = 16;       // Fill Holes: holes of at most this many pixels
    int32_t m_nEdgeThreshold = 40;  // Edge Detection - Simple Method
    ThinChainSettings m_thinChain;
    // Tracing Options: the stroke width of each traced line (measured where the tracing has the
    // picture before thinning, as one-touch has) and true arcs within this tolerance (0: none).
    bool m_bLineWidths = false;
    double m_dArcTolerance = 0.0;
    // Tracing Options, the lines' network (ops::TraceSettings): each 0 or off is not done.
    bool m_bCleanJunctions = false;
    double m_dPruneSpurs = 0.0;   // spurs shorter than this many stroke widths dropped
    double m_dJoinAngle = 0.0;    // lines joined through turns below this many degrees
    double m_dBridgeGaps = 0.0;   // free ends at most this many pixels apart joined
    // Tracing Options: layers by the colour of the lines' ink (at most this many classes, 0 for
    // none) and by their stroke width (these bounds, none for no width classes).
    int32_t m_nColourLayers = 0;
    std::vector<double> m_widthLayers;
    int16_t m_nOneTouchMethod;      // 0 = Zhang-Suen, 1 = Stentiford, 2 = Canny
    int32_t m_bRetainOriginal;      // 1 = show the unprocessed picture after one-touch
    int32_t m_bThinCannyEdges;      // 1 = one-touch thins Canny's edge map before tracing it
    int32_t m_bSmoothPolylines;     // smooth polylines while vectorising
    int32_t m_bReducePolylines;     // reduce polylines while vectorising
    double m_dReductionTolerance;   // maximum displacement for reduction, in pixel widths

    // Addresses the web-link commands and the tips window open.
    std::u16string HomePageUrl;
    std::u16string NewsGroupUrl;
    std::u16string ProEditionUrl;

    // The program that shows the Data Window's text file, started with the file as its only
    // argument (never through a shell).
    std::string m_strTextEditor = "xdg-open";
};

// What the clipboard holds of ours: polylines as an SVG document and as ARC text, or a picture.
struct ClipboardContent {
    std::string svg;   // image/svg+xml
    std::string text;  // text/plain: ARC text (or whatever another program put there)
    std::shared_ptr<const core::DibImage> picture;
    bool Empty() const { return svg.empty() && text.empty() && !picture; }
};

class CRastoApp : public CRastoSettings, public CCmdTarget {
public:
    CRastoApp();
    ~CRastoApp() override;
    CRastoApp(const CRastoApp&) = delete;
    CRastoApp& operator=(const CRastoApp&) = delete;

    CRastoSettings& Settings() { return *this; }

    // The file dialog of Save Vector As and Open Vector, which every document takes from the
    // run's application object; the desktop installs its own. Until then every such dialog
    // counts as cancelled.
    ChooseVectorFile m_chooseVectorFile;
    // The save-file dialog of Save Image As, proposing a path (all files, no extension
    // added); the full path chosen, or nothing when cancelled. Until the desktop installs its
    // own, every such dialog counts as cancelled.
    std::function<std::optional<std::string>(const std::string& proposedPath)> m_chooseImageSavePath;
    // The system clipboard: what Copy and Cut put on it and what Paste takes from it. Until
    // the desktop installs its own, a clipboard of this run's own.
    std::function<void(const ClipboardContent&)> m_putOnClipboard;
    std::function<ClipboardContent()> m_takeFromClipboard;
    // The filter last chosen in Open Image's file dialog (0: the BMP files), for the rest of
    // the run.
    int m_nOpenImageFilterIndex = 0;

    // --- start-up and windows ---
    // Records the directory that holds the program (without a trailing "/") and creates the
    // main frame. True on success.
    bool InitInstance(const std::string& programDir);
    CMainFrame* GetMainFrame() const { return m_pMainWnd.get(); }
    std::string m_szProgramDir;

    // Opens a picture file as a document. When that file is already open its window is
    // activated instead and the file is not read again. Otherwise a document is made and the
    // file read; a file that cannot be opened is reported and gives null; a file that is no
    // readable BMP opens with an empty picture. A new document gets a window with a view when
    // there is a main frame. The path goes to the top of the recent-file list either way.
    // A relative path is taken from the working folder and recorded (as the document's name,
    // in the recent-file list and in the messages) as the full path.
    CRastoDoc* OpenDocumentFile(const std::string& path);
    // A new document of its own window holding `picture` (a pasted one), without a file: it is
    // called "Rasto1", "Rasto2", ... and counts as modified, so closing asks and Save asks
    // for a name.
    CRastoDoc* OpenDocumentFromPicture(core::DibImage&& picture);
    // Closes a document whose last window has gone; nothing is asked.
    void CloseDocument(CRastoDoc* doc);
    const std::vector<std::unique_ptr<CRastoDoc>>& GetDocuments() const { return m_documents; }

    // The 4-entry recent-file list, newest first.
    static constexpr size_t kRecentFiles = 4;
    const std::deque<std::string>& GetRecentFiles() const { return m_recentFiles; }
    void AddToRecentFileList(const std::string& path);
    // Before the program ends: asks about every document with unsaved changes, in the order
    // they were opened. False at the first Cancel (or failed save): nothing may close then.
    bool SaveAllModified();

    // --- commands (the application's command table) ---
    void OnFileNew();            // 57600: does nothing, so no empty document is ever made
    void OnFileSaveNoDocument(); // 57603, 57604 without a document: nothing to save
    void OnFileRevertReopen();   // 32826: reloads the active picture, discarding all changes
    void OnHelpStartPage();      // 32814: the local help start page
    void OnHelpHomePage();       // 32813
    void OnHelpNewsGroup();      // 32815
    void OnAppAbout();           // 57664

    // The help start page: "<program directory>/help/html/intro.htm".
    std::string HelpStartPagePath() const;

protected:
    bool OnClassCommand(unsigned id, CommandUi* ui) override;

private:
    int m_nUntitled = 0;  // the documents made without a file so far
    // Documents outlive the main frame, whose windows show them.
    std::vector<std::unique_ptr<CRastoDoc>> m_documents;
    std::unique_ptr<CMainFrame> m_pMainWnd;
    std::deque<std::string> m_recentFiles;
};

// The application object of this run.
CRastoApp* AfxGetApp();

}  // namespace rastovec::app
