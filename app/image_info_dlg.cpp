// CImageInfoDlg: what the image information dialog shows.
#include "app/image_info_dlg.h"

#include "app/data_exchange.h"
#include "core/shell.h"

namespace rastovec::app {

// For "scans\map.bmp" the result is "map.bmp"; a path without a separator comes back whole, and
// one ending in a separator gives an empty name. The result points into the caller's characters,
// so it must not outlive them.
std::string_view LastPathComponent(std::string_view path) {
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

void CImageInfoDlg::OnInitDialog() {
    if (m_pDocument) {
        const core::DibImage& image = m_pDocument->m_dibImage;
        m_strFileName = std::string(LastPathComponent(m_pDocument->GetPathName()));
        m_strDepth = core::FormatText("%d", static_cast<int>(image.GetBitCount()));
        m_strWidth = core::FormatText("%d", image.GetWidth());
        m_strHeight = core::FormatText("%d", image.GetHeight());
    }
    // Runs without a document too, so the edits then receive the members' empty strings.
    UpdateData(false);
}

void CImageInfoDlg::DoDataExchange(DataExchange& dx) {
    dx.Text(kIdcDepth, m_strDepth);
    dx.Text(kIdcFileName, m_strFileName);
    dx.Text(kIdcWidth, m_strWidth);
    dx.Text(kIdcHeight, m_strHeight);
}

}  // namespace rastovec::app
