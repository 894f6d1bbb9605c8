// Test helper: a view that records the repaint requests it receives, whole-area and
// rectangle, the way the desktop's widget would carry them out.
#pragma once

#include "app/rasto_view.h"

#include <vector>

namespace rastovec::testing {

class RecordingView : public app::CRastoView {
public:
    explicit RecordingView(app::CRastoDoc& doc) : CRastoView(doc) {
        onInvalidate = [this] { ++m_nInvalidations; };
        onInvalidateRect = [this](const ViewRect& rect) { m_rects.push_back(rect); };
    }
    void OnUpdate(CRastoView* sender, int32_t hint) override {
        ++m_nUpdates;
        CRastoView::OnUpdate(sender, hint);
    }
    void ClearRecord() {
        m_nInvalidations = 0;
        m_nUpdates = 0;
        m_rects.clear();
    }

    int m_nInvalidations = 0;  // whole client area repaints, however asked for
    int m_nUpdates = 0;        // notifications from the document's UpdateAllViews
    std::vector<ViewRect> m_rects;
};

}  // namespace rastovec::testing
