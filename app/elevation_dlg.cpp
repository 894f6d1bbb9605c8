// CElevationDlg: the note, and the exchange and range checks of the two numbers.
#include "app/elevation_dlg.h"

#include "app/data_exchange.h"
#include "core/message.h"
#include "res/string_ids.h"

namespace rastovec::app {

void CElevationDlg::OnInitDialog() {
    SetItemText(kIdcNote, m_nSelected > 0 ? core::FormattedMessage(res::IDS_ELEVATION_NOTE_SELECTED_FMT,
                                                                   static_cast<int>(m_nSelected)).Text()
                                          : core::MessageOf(res::IDS_ELEVATION_NOTE_NUMBERING).Text());
    UpdateData(false);
}

void CElevationDlg::DoDataExchange(DataExchange& dx) {
    dx.Double(kIdcElevation, m_dElevation, -kLimit, kLimit);
    dx.Double(kIdcStep, m_dStep, -kLimit, kLimit);
}

}  // namespace rastovec::app
