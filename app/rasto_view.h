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

    // --- grey scale and thresholding (view_enhance_commands.cpp) ---
    void OnImageGreyScale();
    void OnImageThreshold();
    // Colour bounds of thresholding, packed with red in the lowest byte.
    uint32_t m_dwLowerBound = 0;
    uint32_t m_dwUpperBound = 0;
    // --- end grey scale and thresholding ---

    // --- thinning (view_thin_commands.cpp) ---
    void OnImageThinZhangSuen();
    void OnImageThinStentiford();
    // --- end thinning ---

    // --- edge detection (view_canny_commands.cpp) ---
    void OnImageCanny();
    void OnImageCannyParams();
    // --- end edge detection ---

    // --- vectorisation and line output (view_vectorise_commands.cpp) ---
    // --- end vectorisation and line output ---

    // --- selection, straightening, splines (view_edit_commands.cpp) ---
    // --- end selection, straightening, splines ---

    // The result of the last image command (non-zero for success), for callers that need it.
    int m_nLastResult = 0;

private:
    CRastoDoc& m_document;
};

}  // namespace rastovec::app
