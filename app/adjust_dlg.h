// CAdjustDlg: the model of the Brightness and Contrast dialogs (templates 201, 202): a value
// from -100 to +100 in a slider and a field that follow each other, and a preview the caller
// is told of whenever the value the user has set changes.
#pragma once

#include "app/dialog_host.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"

#include <cstdint>
#include <functional>

namespace rastovec::app {

class CAdjustDlg : public DialogModel {
public:
    static constexpr int kIdcSlider = res::IDC_ADJUST_SLIDER;
    static constexpr int kIdcValue = res::IDC_ADJUST_VALUE;
    static constexpr int32_t kMinValue = -100;
    static constexpr int32_t kMaxValue = 100;

    explicit CAdjustDlg(int templateId) : m_nTemplateId(templateId) {}
    int DialogId() const override { return m_nTemplateId; }
    // Shows m_nValue in both controls.
    void OnInitDialog() override;
    // Field 1202 with m_nValue, an integer from -100 to +100.
    void DoDataExchange(DataExchange& dx) override;
    // The slider moved: the field shows its value; a whole number in range typed into the
    // field: the slider goes there. Either way the preview hears the new value once.
    void OnChanged(int controlId) override;

    int32_t m_nValue = 0;
    std::function<void(int32_t)> onPreview;

private:
    void Preview(int32_t value);
    int m_nTemplateId;
    int32_t m_nPreviewed = 0;
};

}  // namespace rastovec::app
