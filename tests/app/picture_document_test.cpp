// A document opened from a picture in memory, as a scan or a paste gives one: it has a window
// and a name but no file, counts as changed until saved (undoing back to it too), asks about
// saving under its name, and Save goes through Save As proposing the name as a BMP file.
#include "res/string_ids.h"
#include "tests/app/shell_fixture.h"

#include <optional>

namespace rastovec::app {
namespace {

using core::MessageBoxAnswer;

class PictureDocument : public testing::ShellFixture {
protected:
    PictureDocument() {
        m_savedChooser = AfxGetApp()->m_chooseImageSavePath;
        AfxGetApp()->m_chooseImageSavePath = [this](const std::string& proposed) -> std::optional<std::string> {
            m_proposed.push_back(proposed);
            return m_answer;
        };
    }
    ~PictureDocument() override { AfxGetApp()->m_chooseImageSavePath = m_savedChooser; }

    static core::DibImage Picture() {
        core::DibImage picture;
        EXPECT_TRUE(picture.Create(12, 7, 24));
        return picture;
    }

    std::function<std::optional<std::string>(const std::string&)> m_savedChooser;
    std::optional<std::string> m_answer;
    std::vector<std::string> m_proposed;
};

TEST_F(PictureDocument, OpensWithAWindowANameAndNoFile) {
    CRastoDoc* doc = m_app.OpenDocumentFromPicture(Picture());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(ActiveFrame()->GetActiveDocument(), doc);
    EXPECT_EQ(doc->m_dibImage.GetWidth(), 12);
    EXPECT_NE(doc->m_pPalette, nullptr);
    EXPECT_EQ(doc->GetPathName(), "");
    EXPECT_EQ(doc->GetTitle().rfind("Rasto", 0), 0u) << doc->GetTitle();
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(m_app.GetRecentFiles().empty());
}

TEST_F(PictureDocument, ClosingAsksUnderTheNameAndSaveProposesItAsABmp) {
    CRastoDoc* doc = m_app.OpenDocumentFromPicture(Picture());
    ASSERT_NE(doc, nullptr);
    doc->SetTitle("Scan 1");
    m_platform.QueueAnswer(MessageBoxAnswer::Yes);
    m_answer = (m_dir / "page.png").string();
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Save changes to Scan 1?"});
    EXPECT_EQ(m_proposed, std::vector<std::string>{"Scan 1.bmp"});
    EXPECT_EQ(doc->GetPathName(), m_dir / "page.png");
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(PictureDocument, UndoingBackToThePictureLeavesItChanged) {
    CRastoDoc* doc = m_app.OpenDocumentFromPicture(Picture());
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(m_router.Execute(res::ID_IMAGE_GREY_SCALE));
    ASSERT_TRUE(m_router.Execute(res::ID_EDIT_UNDO));
    EXPECT_EQ(doc->m_dibImage.GetBitCount(), 24);
    EXPECT_TRUE(doc->IsModified());
}

}  // namespace
}  // namespace rastovec::app
