// CProgressDlg: the logic of the progress window every long operation runs under: stage
// title, status line, a bar with a 16-bit range, Cancel, and the tips rule (the tips window
// opens at the first position update made more than m_nTipDelay whole seconds after
// construction while the bar is below 90 per cent, at most once). The window itself is the
// platform's.
#pragma once

#include "core/platform.h"
#include "core/progress_sink.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace rastovec::core {

constexpr int kIdcProgress = res::IDC_PROGRESS_BAR;    // the bar
constexpr int kIddProgress = res::IDD_PROGRESS;
constexpr int kIddTips = res::IDD_TIPS;

class CProgressDlg : private ProgressWindowOwner {
public:
    CProgressDlg();  // starts the clock; nothing is shown yet
    virtual ~CProgressDlg();
    CProgressDlg(const CProgressDlg&) = delete;
    CProgressDlg& operator=(const CProgressDlg&) = delete;

    // Creates and shows the window (modeless, no parent, centred).
    bool Create();
    // Destroys the window (and the tips window with it); the object may then be destroyed.
    void DestroyWindow();
    bool HasWindow() const { return m_pWindow != nullptr; }

    // Loads a string-table entry and makes it the caption; a missing entry changes nothing.
    void SetTitle(unsigned stringId);
    // Loads a string-table entry into a control; a missing entry changes nothing.
    void SetItemString(int controlId, unsigned stringId);
    // Sets a literal text, such as a formatted status line.
    void SetItemText(int controlId, std::string_view text);
    // The bar's range, both bounds 16-bit as the bar keeps them.
    void SetRange(int lower, int upper);
    // Moves the bar and applies the tips rule.
    void SetPos(int position);
    // Dispatches every pending message, then tells whether Cancel was pressed.
    virtual bool CheckCancel();
    // The Cancel button: marks the operation cancelled; the window stays open.
    void OnCancel() override;

    int GetPos() const { return m_nPos; }
    int GetLower() const { return m_nLower; }
    int GetUpper() const { return m_nUpper; }

    bool m_bCancel = false;
    int64_t m_tStart = 0;
    int m_nTipDelay = 15;
    bool m_bTipShown = false;

private:
    std::unique_ptr<ProgressWindow> m_pWindow;
    int m_nLower = 0;
    int m_nUpper = 100;  // the bar's own default range
    int m_nPos = 0;
};

// One operation's progress window for a scope: constructs, creates, titles, sets the range and
// the first status line; destroys the window and the object on every way out.
class ProgressSession {
public:
    ProgressSession(unsigned titleId, int lower, int upper, unsigned statusId);
    ~ProgressSession();
    ProgressSession(const ProgressSession&) = delete;
    ProgressSession& operator=(const ProgressSession&) = delete;
    CProgressDlg& Dlg() { return *m_pDlg; }
    CProgressDlg* operator->() { return m_pDlg.get(); }

private:
    std::unique_ptr<CProgressDlg> m_pDlg;
};

// Where the tips window goes beside its owner: the owner slides left by half its width and
// the tips window sits to its right, top edges level.
struct WindowRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
struct TipsPlacement {
    int ownerX = 0, ownerY = 0;
    int tipsX = 0, tipsY = 0;
};
TipsPlacement PlaceTipsBeside(const WindowRect& owner);

}  // namespace rastovec::core
