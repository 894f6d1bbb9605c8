// CRastoApp: settings and their defaults, opening documents, and the application's commands.
#include "app/rasto_app.h"

#include "app/frames.h"
#include "app/rasto_doc.h"
#include "core/binary_file.h"
#include "core/shell.h"
#include "res/string_ids.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace rastovec::app {

CRastoSettings::CRastoSettings()
    : m_fCannySigma(4.0f),
      m_nCannyHigh(5),
      m_nCannyLow(3),
      m_fStraightTolerance(30.0f),
      m_nStraightMode(2),
      m_nOneTouchMethod(1),
      m_bRetainOriginal(1),
      m_bThinCannyEdges(1),
      m_bSmoothPolylines(1),
      m_bReducePolylines(1),
      m_dReductionTolerance(1.2),
      HomePageUrl(u"https://www.rastovec.example/"),
      NewsGroupUrl(u"https://lists.rastovec.example/users/"),
      ProEditionUrl(u"https://www.rastovec.example/pro/") {}

CRastoApp::CRastoApp()
    : m_chooseVectorFile([](const VectorFileDialog&) { return std::optional<std::string>(); }),
      m_chooseImageSavePath([](const std::string&) { return std::optional<std::string>(); }) {
    // The run's own clipboard, until the desktop installs the system's.
    auto held = std::make_shared<ClipboardContent>();
    m_putOnClipboard = [held](const ClipboardContent& content) { *held = content; };
    m_takeFromClipboard = [held] { return *held; };
}

CRastoApp::~CRastoApp() {
    // Windows first: their views refer to the documents.
    m_pMainWnd.reset();
    m_documents.clear();
}

CRastoApp* AfxGetApp() {
    static CRastoApp theApp;
    return &theApp;
}

bool CRastoApp::InitInstance(const std::string& programDir) {
    m_szProgramDir = programDir;
    while (m_szProgramDir.size() > 1 && m_szProgramDir.back() == '/') m_szProgramDir.pop_back();
    if (!m_pMainWnd) m_pMainWnd = std::make_unique<CMainFrame>(*this);
    return true;
}

namespace {
void ReportCannotOpen(const std::string& path) {
    if (const char* format = core::LoadResString(res::IDS_CANNOT_OPEN_FILE_FOR_LOADING_FMT))
        core::MessageBoxText(core::FormatText(format, path.c_str()));
}

// Two names of one file compare equal when they lead to the same place; a name that cannot
// be resolved is compared as written, made absolute.
std::string ComparablePath(const std::string& path) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (error) resolved = std::filesystem::absolute(path, error).lexically_normal();
    return error ? path : resolved.string();
}
// The name a file is recorded by, so that it still leads to the file from any working folder:
// absolute, with its folder by its real name ("." and ".." resolved as the system resolves
// them), and the file's own name as given. A folder that cannot be resolved is left as written.
std::string FullPath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error || absolute.filename().empty()) return error ? path : absolute.lexically_normal().string();
    const std::filesystem::path folder = std::filesystem::weakly_canonical(absolute.parent_path(), error);
    if (error) return absolute.lexically_normal().string();
    return (folder / absolute.filename()).string();
}
}  // namespace

CRastoDoc* CRastoApp::OpenDocumentFile(const std::string& given) {
    const std::string path = FullPath(given);
    const std::string wanted = ComparablePath(path);
    for (const auto& doc : m_documents) {
        if (ComparablePath(doc->GetPathName()) != wanted) continue;
        if (m_pMainWnd) {
            if (CChildFrame* frame = m_pMainWnd->FindFrameOf(*doc)) m_pMainWnd->MDIActivate(frame);
        }
        AddToRecentFileList(doc->GetPathName());
        return doc.get();
    }
    auto doc = std::make_unique<CRastoDoc>();
    if (!doc->OnOpenDocument(path)) {
        ReportCannotOpen(path);
        return nullptr;
    }
    CRastoDoc* opened = doc.get();
    m_documents.push_back(std::move(doc));
    AddToRecentFileList(path);
    if (m_pMainWnd) m_pMainWnd->CreateChildFrame(*opened);
    return opened;
}

CRastoDoc* CRastoApp::OpenDocumentFromPicture(core::DibImage&& picture) {
    auto doc = std::make_unique<CRastoDoc>();
    doc->m_dibImage = std::move(picture);
    doc->RebuildPalette();
    doc->SetTitle("Rasto" + std::to_string(++m_nUntitled));
    doc->SetModifiedFlag(true);
    // No file holds this picture: undoing back to it leaves it changed too.
    doc->m_history.MarkNeverSaved();
    CRastoDoc* opened = doc.get();
    m_documents.push_back(std::move(doc));
    if (m_pMainWnd) m_pMainWnd->CreateChildFrame(*opened);
    return opened;
}

void CRastoApp::CloseDocument(CRastoDoc* doc) {
    std::erase_if(m_documents, [doc](const auto& owned) { return owned.get() == doc; });
}

void CRastoApp::AddToRecentFileList(const std::string& path) {
    std::erase(m_recentFiles, path);
    m_recentFiles.push_front(path);
    if (m_recentFiles.size() > kRecentFiles) m_recentFiles.pop_back();
}

bool CRastoApp::SaveAllModified() {
    // A copy: saving hands control to the desktop, which may open or close documents.
    std::vector<CRastoDoc*> documents;
    for (const auto& doc : m_documents) documents.push_back(doc.get());
    for (CRastoDoc* doc : documents) {
        const bool stillOpen = std::any_of(m_documents.begin(), m_documents.end(),
                                           [doc](const auto& owned) { return owned.get() == doc; });
        if (stillOpen && !doc->SaveModified()) return false;
    }
    return true;
}

// ---- commands -------------------------------------------------------------------------

void CRastoApp::OnFileNew() {}

void CRastoApp::OnFileSaveNoDocument() {}

void CRastoApp::OnFileRevertReopen() {
    if (!m_pMainWnd) return;
    CChildFrame* frame = m_pMainWnd->MDIGetActive();
    if (!frame || !frame->GetActiveDocument()) return;
    const std::string path = frame->GetActiveDocument()->GetPathName();
    // A file that has gone (or cannot be read) could not be opened again: the window and its
    // picture stay instead of vanishing with nothing to show for them.
    if (core::DiskFile probe; !probe.Open(path, core::DiskFile::Mode::Read)) {
        ReportCannotOpen(path);
        return;
    }
    // Closing the document's last window closes the document too, without asking to save.
    m_pMainWnd->DestroyChildFrame(frame);
    OpenDocumentFile(path);
}

std::string CRastoApp::HelpStartPagePath() const { return m_szProgramDir + "/help/html/intro.htm"; }

void CRastoApp::OnHelpStartPage() {
    const std::string path = HelpStartPagePath();
    // File names on this system are UTF-8; widening byte by byte would garble a program
    // directory with letters outside ASCII. Bytes that are no UTF-8 are widened one by one.
    std::u16string address;
    try {
        address = std::filesystem::path(path).u16string();
    } catch (const std::exception&) {
        address.assign(path.begin(), path.end());
        for (char16_t& c : address) c = static_cast<unsigned char>(c);
    }
    core::OpenWebPage(address);
}

void CRastoApp::OnHelpHomePage() { core::OpenWebPage(HomePageUrl); }

void CRastoApp::OnHelpNewsGroup() { core::OpenWebPage(NewsGroupUrl); }

void CAboutDlg::OnClicked(int controlId) {
    if (controlId == kVisitButton) core::OpenWebPage(AfxGetApp()->ProEditionUrl);
}

void CRastoApp::OnAppAbout() {
    CAboutDlg dialog;
    GetDialogHost().DoModal(dialog);
}

namespace {
using Entry = CommandEntry<CRastoApp>;
using A = CRastoApp;
constexpr std::array kAppCommands{
    Entry{res::ID_FILE_NEW, &A::OnFileNew, nullptr},
    Entry{res::ID_FILE_SAVE_IMAGE, &A::OnFileSaveNoDocument, nullptr},
    Entry{res::ID_FILE_SAVE_IMAGE_AS, &A::OnFileSaveNoDocument, nullptr},
    Entry{res::ID_FILE_REVERT_REOPEN, &A::OnFileRevertReopen, nullptr},
    Entry{res::ID_HELP_START_PAGE, &A::OnHelpStartPage, nullptr},
    Entry{res::ID_HELP_HOME_PAGE, &A::OnHelpHomePage, nullptr},
    Entry{res::ID_HELP_NEWSGROUP, &A::OnHelpNewsGroup, nullptr},
    Entry{res::ID_APP_ABOUT, &A::OnAppAbout, nullptr},
};
}  // namespace

bool CRastoApp::OnClassCommand(unsigned id, CommandUi* ui) {
    return DispatchCommandTable<CRastoApp>(*this, kAppCommands, id, ui);
}

}  // namespace rastovec::app
