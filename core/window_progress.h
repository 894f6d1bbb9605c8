// WindowProgress: the progress sink of the interactive commands — each Open shows a
// CProgressDlg on the platform (caption, bar range, Cancel, the tips rule), checkpoints pump
// the platform's messages, and reported messages appear in message boxes with an OK button at
// once. The window closes at Close or, at the latest, when the sink is destroyed.
#pragma once

#include "core/progress_dlg.h"
#include "core/progress_sink.h"

#include <memory>

namespace rastovec::core {

class WindowProgress : public ProgressSink {
public:
    // The first window's clock starts now (the tips rule counts from here).
    WindowProgress();
    ~WindowProgress() override;
    WindowProgress(const WindowProgress&) = delete;
    WindowProgress& operator=(const WindowProgress&) = delete;

    void Open(unsigned titleId, int lower, int upper) override;
    void SetItemString(int controlId, unsigned stringId) override;
    void SetItemText(int controlId, std::string_view text) override;
    void SetPos(int position) override;
    bool CheckCancel() override;
    bool Cancelled() const override;
    void Close() override;

    // The progress object of the display now open or about to open.
    CProgressDlg& Dlg() { return *m_pDlg; }

protected:
    void Show(const Message& message) override;

private:
    std::unique_ptr<CProgressDlg> m_pDlg;
    bool m_bClosed = false;  // the last window was closed: the next Open starts a fresh object
};

}  // namespace rastovec::core
