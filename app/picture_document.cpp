// CRastoApp::OpenDocumentFromPicture: a document from a picture made in memory, as a scan
// gives one, rather than read from a file.
#include "app/frames.h"
#include "app/rasto_app.h"
#include "app/rasto_doc.h"
#include "core/image_palette.h"
#include "core/shell.h"
#include "res/string_ids.h"

#include <memory>

namespace rastovec::app {

CRastoDoc* CRastoApp::OpenDocumentFromPicture(core::DibImage&& picture, const std::string& title) {
    if (picture.IsEmpty()) return nullptr;
    auto doc = std::make_unique<CRastoDoc>();
    doc->m_dibImage = std::move(picture);
    auto palette = std::make_unique<core::ImagePalette>();
    core::CreateImagePalette(*palette, doc->m_dibImage);
    doc->m_pPalette = std::move(palette);
    doc->m_strTitle = title;
    // No file holds this picture: closing asks, and undoing back to it leaves it changed.
    doc->SetModifiedFlag(true);
    doc->m_history.Clear();
    doc->m_history.MarkNeverSaved();
    CRastoDoc* opened = doc.get();
    m_documents.push_back(std::move(doc));
    ++m_nPictureDocuments;
    if (m_pMainWnd) m_pMainWnd->CreateChildFrame(*opened);
    core::ShowStatusString(0, res::IDS_READY);
    return opened;
}

}  // namespace rastovec::app
