// CReductionDlg: the model of the "Vectorize: Polyline Reduction" dialog (template 179): the
// two line-output switches, the reduction tolerance in tenths of a pixel width (1 ... 100) and
// the statistics of the last vectorisation, shown read-only. OK stores the settings, Cancel
// changes nothing. Beside it, the line output of a document, which reads the settings this
// dialog edits.
#pragma once

#include "app/dialog_host.h"
#include "app/rasto_app.h"
#include "app/rasto_doc.h"
#include "ops/line_ops.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"

#include <cstdint>

namespace rastovec::app {

class CRastoView;

class CReductionDlg : public DialogModel {
public:
    static constexpr int kTemplateId = res::IDD_REDUCTION;
    static constexpr int kIdcReduce = res::IDC_REDUCE;     // check box
    static constexpr int kIdcTolerance = res::IDC_REDUCTION_TOLERANCE;  // edit, numbers only, tenths of a pixel width
    static constexpr int kIdcRemaining = res::IDC_LINES_REMAINING;  // read-only edit
    static constexpr int kIdcSaved = res::IDC_LINES_SAVED;      // read-only edit
    static constexpr int kIdcSmooth = res::IDC_SMOOTH;     // check box
    static constexpr uint32_t kMinTolTenths = 1;
    static constexpr uint32_t kMaxTolTenths = 100;

    // The texts of the template, for the desktop's dialog.

    // activeDocument: the document of the main frame's active view, or null when there is none
    // (the statistics then show 0).
    CReductionDlg(CRastoApp& app, const CRastoDoc* activeDocument) : m_app(app), m_pDocument(activeDocument) {}
    int DialogId() const override { return kTemplateId; }

    // Opening: copies the settings and the statistics in and fills the controls.
    void OnInitDialog() override;
    // Exchange in member order: edit 1058 with m_nTolTenths (unsigned, range 1 ... 100), check
    // 1057 with m_bReduce, edits 1061 and 1062 with the statistics, check 1063 with m_bSmooth.
    void DoDataExchange(DataExchange& dx) override;
    // OK pressed: the exchange with its range check. A refusal shows the validation message,
    // puts the focus on the tolerance and keeps the dialog open (false); nothing is stored
    // then. Otherwise stores both switches and the tolerance (tenths times 0.1); the
    // statistics are never written back.
    bool OnOK() override;

    // The dialog's members.
    uint32_t m_nTolTenths = 0;
    int32_t m_bReduce = 1;
    int32_t m_nRemaining = 0;
    int32_t m_nSaved = 0;
    int32_t m_bSmooth = 1;

private:
    CRastoApp& m_app;
    const CRastoDoc* m_pDocument;
};

// What line output does with every traced line, as the settings say.
ops::TraceSettings TraceSettingsOf(const CRastoApp& app);
// The same for a tracing in this view: with layers by colour, the lines whose colour lies in
// the view's threshold range (once set to other than black to white) are a class of their own.
ops::TraceSettings TraceSettingsOf(const CRastoApp& app, const CRastoView& view);

}  // namespace rastovec::app
