// CRastoView: the view's state and command handlers, free of any toolkit. The desktop's
// widget turns events into calls here and draws what this model says.
#pragma once

#include "app/rasto_doc.h"

#include <cstdint>
#include <functional>

namespace rastovec::app {

class CRastoView {
public:
    explicit CRastoView(CRastoDoc& document) : m_document(document) {}
    virtual ~CRastoView() = default;

    CRastoDoc& GetDocument() { return m_document; }

    // Repaints the whole client area with erasing (the desktop hooks onInvalidate).
    void Invalidate();
    std::function<void()> onInvalidate;
    int m_nInvalidations = 0;

    // Image commands (each in its own source file beside its engine's front end).
    void OnImageGreyScale();
    void OnImageThreshold();
    void OnImageThinZhangSuen();
    void OnImageThinStentiford();
    void OnImageCanny();
    void OnImageCannyParams();

    // Colour bounds of thresholding, packed with red in the lowest byte.
    uint32_t m_dwLowerBound = 0;
    uint32_t m_dwUpperBound = 0;

    // The result of the last image command (non-zero for success), for callers that need it.
    int m_nLastResult = 0;

private:
    CRastoDoc& m_document;
};

}  // namespace rastovec::app
