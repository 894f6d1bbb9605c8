// CAdjustDlg: the slider and the field kept together, and the preview told of each new value.
#include "app/adjust_dlg.h"

#include "app/data_exchange.h"

#include <charconv>
#include <string>

namespace rastovec::app {

void CAdjustDlg::OnInitDialog() {
    UpdateData(false);
    SetItemText(kIdcSlider, std::to_string(m_nValue));
    m_nPreviewed = m_nValue;
}

void CAdjustDlg::DoDataExchange(DataExchange& dx) { dx.Int(kIdcValue, m_nValue, kMinValue, kMaxValue); }

void CAdjustDlg::OnChanged(int controlId) {
    const int source = controlId == kIdcSlider ? kIdcSlider : kIdcValue;
    const std::string& text = GetItemText(source);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A field being typed into may hold "-" or "1000" for a moment: nothing follows then.
    if (error != std::errc() || end != text.data() + text.size() || value < kMinValue || value > kMaxValue) return;
    SetItemText(source == kIdcSlider ? kIdcValue : kIdcSlider, std::to_string(value));
    Preview(value);
}

void CAdjustDlg::Preview(int32_t value) {
    if (value == m_nPreviewed) return;
    m_nPreviewed = value;
    if (onPreview) onPreview(value);
}

}  // namespace rastovec::app
