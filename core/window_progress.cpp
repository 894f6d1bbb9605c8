// The progress sink of the interactive commands, on the platform's progress window.
#include "core/window_progress.h"

#include "core/shell.h"

namespace rastovec::core {

WindowProgress::WindowProgress() : m_pDlg(std::make_unique<CProgressDlg>()) {}

WindowProgress::~WindowProgress() { Close(); }

void WindowProgress::Open(unsigned titleId, int lower, int upper) {
    if (m_bClosed) {
        m_pDlg = std::make_unique<CProgressDlg>();
        m_bClosed = false;
    }
    m_pDlg->Create();
    m_pDlg->SetTitle(titleId);
    m_pDlg->SetRange(lower, upper);
}

void WindowProgress::SetItemString(int controlId, unsigned stringId) { m_pDlg->SetItemString(controlId, stringId); }

void WindowProgress::SetItemText(int controlId, std::string_view text) { m_pDlg->SetItemText(controlId, text); }

void WindowProgress::SetPos(int position) { m_pDlg->SetPos(position); }

// The dialog's own checkpoint, called directly: no second dispatch at every checkpoint.
bool WindowProgress::CheckCancel() { return m_pDlg->CProgressDlg::CheckCancel(); }

bool WindowProgress::Cancelled() const { return m_pDlg->m_bCancel; }

void WindowProgress::Close() {
    if (!m_pDlg->HasWindow()) return;
    m_pDlg->DestroyWindow();
    m_bClosed = true;
}

void WindowProgress::Show(const Message& message) { MessageBoxText(message.Text()); }

}  // namespace rastovec::core
