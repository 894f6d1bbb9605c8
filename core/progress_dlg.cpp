// CProgressDlg: progress, Cancel and the tips rule over the platform's progress window.
#include "core/progress_dlg.h"

#include "core/shell.h"

namespace rastovec::core {

// Drives the progress window of a long operation: titles, texts and positions are forwarded to a
// platform window, while range, position and the cancel flag live here, so the calls are harmless
// with no window. Create has to come first, since texts set before it are dropped. Cancel comes
// back through OnCancel, and CheckCancel reports it. ProgressSession ties the whole sequence to a
// scope.
CProgressDlg::CProgressDlg() : m_tStart(GetPlatform().Now()) {}

CProgressDlg::~CProgressDlg() { DestroyWindow(); }

bool CProgressDlg::Create() {
    if (!m_pWindow) m_pWindow = GetPlatform().CreateProgressWindow(*this);
    return m_pWindow != nullptr;
}

void CProgressDlg::DestroyWindow() { m_pWindow.reset(); }

void CProgressDlg::SetTitle(unsigned stringId) {
    if (const char* text = LoadResString(stringId); text && m_pWindow) m_pWindow->SetCaption(text);
}

void CProgressDlg::SetItemString(int controlId, unsigned stringId) {
    if (const char* text = LoadResString(stringId); text && m_pWindow) m_pWindow->SetItemText(controlId, text);
}

void CProgressDlg::SetItemText(int controlId, std::string_view text) {
    if (m_pWindow) m_pWindow->SetItemText(controlId, text);
}

void CProgressDlg::SetRange(int lower, int upper) {
    // The bar takes both bounds as 16-bit words.
    m_nLower = static_cast<uint16_t>(lower);
    m_nUpper = static_cast<uint16_t>(upper);
    if (m_pWindow) m_pWindow->SetRange(static_cast<uint16_t>(m_nLower), static_cast<uint16_t>(m_nUpper));
}

void CProgressDlg::SetPos(int position) {
    m_nPos = position;
    if (m_pWindow) m_pWindow->SetPos(position);

    int span = m_nUpper - m_nLower;
    if (span == 0) span = 1;
    // The lower bound is not taken off the position; integer division truncates toward zero.
    const int64_t percent = static_cast<int64_t>(position) * 100 / span;
    // With range 100 to 200, position 150 counts as 150 per cent, so no tips open. With the
    // defaults, position 50 opens them after 16 whole seconds, not yet after 15.
    if (percent >= 90 || m_nTipDelay <= 0 || m_bTipShown) return;
    const int64_t elapsed = GetPlatform().Now() - m_tStart;
    if (elapsed > m_nTipDelay) {
        if (m_pWindow) m_pWindow->ShowTips();
        m_bTipShown = true;
    }
}

bool CProgressDlg::CheckCancel() {
    // Pumping comes first so that a Cancel click still waiting in the queue sets the flag before
    // it is read.
    GetPlatform().PumpMessages();
    return m_bCancel;
}

void CProgressDlg::OnCancel() { m_bCancel = true; }

ProgressSession::ProgressSession(unsigned titleId, int lower, int upper, unsigned statusId)
    : m_pDlg(std::make_unique<CProgressDlg>()) {
    m_pDlg->Create();
    m_pDlg->SetTitle(titleId);
    m_pDlg->SetRange(lower, upper);
    m_pDlg->SetItemString(kIdcStatusLine, statusId);
}

ProgressSession::~ProgressSession() {
    m_pDlg->DestroyWindow();
    m_pDlg.reset();
}

TipsPlacement PlaceTipsBeside(const WindowRect& owner) {
    const int w = owner.right - owner.left;
    // An owner from x 100 to 500 moves to -100, and the tips window starts at 300.
    const int mid = owner.left + w / 2;
    return {mid - w, owner.top, mid, owner.top};
}

}  // namespace rastovec::core
