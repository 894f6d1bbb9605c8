// The models of the clean-up commands' small dialogs (templates 203 - 208, ours): Despeckle's
// speck and hole sizes, Prune's branch length, Fill Holes' area, the simple edge detection's
// threshold, Deskew's angle, and the custom thinning chain with each step on or off.
#pragma once

#include "app/dialog_host.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"

#include <cstdint>
#include <vector>

namespace rastovec::app {

class CDespeckleDlg : public DialogModel {
public:
    int DialogId() const override { return res::IDD_DESPECKLE; }
    // 1210: specks of at most N pixels, 1 ... 100000000; 1211: holes of at most M, 0 ... the same.
    void DoDataExchange(DataExchange& dx) override;
    int32_t m_nSpecks = 4;
    int32_t m_nHoles = 0;
};

class CPruneDlg : public DialogModel {
public:
    int DialogId() const override { return res::IDD_PRUNE; }
    // 1212: branches shorter than L pixels, 1 ... 1000000.
    void DoDataExchange(DataExchange& dx) override;
    int32_t m_nLength = 10;
};

class CFillHolesDlg : public DialogModel {
public:
    int DialogId() const override { return res::IDD_FILL_HOLES; }
    // 1213: holes of at most A pixels, 1 ... 1000000000.
    void DoDataExchange(DataExchange& dx) override;
    int32_t m_nArea = 16;
};

class CEdgesDlg : public DialogModel {
public:
    int DialogId() const override { return res::IDD_EDGES; }
    // 1214: the threshold, a grey step of 0 ... 255.
    void DoDataExchange(DataExchange& dx) override;
    int32_t m_nThreshold = 40;
};

class CDeskewDlg : public DialogModel {
public:
    int DialogId() const override { return res::IDD_DESKEW; }
    // Shows the skew found (1216) and proposes turning it back (1215, -45 ... +45 degrees).
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    float m_fFound = 0.0f;  // the skew found, degrees counter-clockwise
    float m_fAngle = 0.0f;  // the rotation to make
};

// The custom thinning chain: its steps in their order, each on or off, with their values.
struct ThinChainSettings {
    bool bDespeckle = true;
    int32_t nSpecks = 4;
    int32_t nHoles = 0;
    bool bFillHoles = true;
    int32_t nArea = 16;
    bool bSnapEdges = true;
    bool bStentiford = true;  // else Zhang & Suen
    bool bPrune = true;
    int32_t nLength = 10;
    bool operator==(const ThinChainSettings&) const = default;
};

class CCustomThinDlg : public DialogModel {
public:
    int DialogId() const override { return res::IDD_CUSTOM_THIN; }
    // Checks and radio buttons from m_chain, then the values.
    void OnInitDialog() override;
    // The values of every step, on or off, in range (as the single commands take them).
    void DoDataExchange(DataExchange& dx) override;
    // The marks into m_chain, then the exchange.
    bool OnOK() override;
    ThinChainSettings m_chain;
};

// Tracing Options (template 209): whether traced lines get their stroke width measured and
// written, and the tolerance of true arcs and circles (0 fits none, up to 100 pixels); the
// lines' network: clean junctions, spurs shorter than a factor of the stroke width dropped
// (0 drops none, up to 100), lines joined through turns below an angle (0 joins none, up to
// 180 degrees) and across gaps up to a length (0 bridges none, up to 1000 pixels); and the
// layers the lines are put into by their colour and their width.
class CTracingOptionsDlg : public DialogModel {
public:
    int DialogId() const override { return res::IDD_TRACING_OPTIONS; }
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    bool OnOK() override;
    bool m_bLineWidths = false;
    float m_fArcTolerance = 0.0f;
    bool m_bCleanJunctions = false;
    float m_fPruneSpurs = 0.0f;
    float m_fJoinAngle = 0.0f;
    float m_fBridgeGaps = 0.0f;
    // Layers: by colour (at most m_nColourClasses classes, 1 ... 16) and by width (bounds,
    // empty for none; the field refuses anything but ascending widths).
    bool m_bColourLayers = false;
    int32_t m_nColourClasses = 16;
    std::vector<double> m_widthLayers;
};

}  // namespace rastovec::app
