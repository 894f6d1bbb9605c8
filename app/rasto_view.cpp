// CRastoView: repainting.
#include "app/rasto_view.h"

namespace rastovec::app {

void CRastoView::Invalidate() {
    ++m_nInvalidations;
    if (onInvalidate) onInvalidate();
}

}  // namespace rastovec::app
