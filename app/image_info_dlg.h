// CImageInfoDlg: the model of the "Image Information" dialog (template 140): the file name,
// depth and size of a document's picture, shown in four edit boxes. What the user types into
// them has no effect.
//
//   +Size (Pixels):-------+                       [OK]
//   | Depth (Bit): [1011]  Hight: [1010]
//   | Width: [1009]       |
//   +---------------------+
//   File name: [1008                    ]
#pragma once

#include "app/dialog_host.h"
#include "app/rasto_doc.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"

#include <string>
#include <string_view>

namespace rastovec::app {

class CImageInfoDlg : public DialogModel {
public:
    static constexpr int kTemplateId = res::IDD_IMAGE_INFO;
    static constexpr int kIdcFileName = res::IDC_INFO_FILE_NAME;
    static constexpr int kIdcWidth = res::IDC_INFO_WIDTH;
    static constexpr int kIdcHeight = res::IDC_INFO_HEIGHT;
    static constexpr int kIdcDepth = res::IDC_INFO_DEPTH;

    // The texts of the template, for the desktop's dialog.

    // document: the active view's document, or null when there is none (everything then
    // stays empty).
    explicit CImageInfoDlg(const CRastoDoc* document) : m_pDocument(document) {}
    int DialogId() const override { return kTemplateId; }

    // Opening: the name of the document's file without its directory, the picture's bits per
    // pixel, width and height "%d" (0 for a picture that failed to load), into the edits.
    void OnInitDialog() override;
    // The four strings with their edit boxes, in member order.
    void DoDataExchange(DataExchange& dx) override;

    std::string m_strDepth;
    std::string m_strFileName;
    std::string m_strWidth;
    std::string m_strHeight;

private:
    const CRastoDoc* m_pDocument;
};

// The last component of a path, split at '/' and at '\' alike, so a name written on either
// kind of system shows without its directories.
std::string_view LastPathComponent(std::string_view path);

}  // namespace rastovec::app
