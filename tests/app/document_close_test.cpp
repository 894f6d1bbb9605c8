// Closing documents: the question about a modified picture, the question about polylines that
// changed since they were last saved, a failed save that keeps the window, and Save As through
// the application's file dialog.
#include "res/string_ids.h"
#include "tests/app/shell_fixture.h"

#include <filesystem>
#include <optional>

namespace rastovec::app {
namespace {

using core::MessageBoxAnswer;
using Event = core::HeadlessPlatform::EventType;

// Stands in for the user at the two file dialogs: the application's choosers are replaced by
// functions that note what they were asked and answer with a path set by the test.
class DocumentClose : public testing::ShellFixture {
protected:
    DocumentClose() {
        // Kept so the destructor can put them back. The replacements capture this fixture and must
        // not be called once it is gone.
        m_savedVectorChooser = AfxGetApp()->m_chooseVectorFile;
        m_savedImageChooser = AfxGetApp()->m_chooseImageSavePath;
        // Notes whether the dialog was for opening or saving. An empty optional as the answer
        // means that the user cancelled.
        AfxGetApp()->m_chooseVectorFile = [this](const VectorFileDialog& dialog) -> std::optional<std::string> {
            m_vectorDialogs.push_back(dialog.bOpen);
            return m_vectorPath;
        };
        AfxGetApp()->m_chooseImageSavePath = [this](const std::string& proposed) -> std::optional<std::string> {
            m_proposed.push_back(proposed);
            return m_imagePath;
        };
    }
    // Runs before the base fixture's destructor, so the rest of the teardown meets the original
    // choosers.
    ~DocumentClose() override {
        AfxGetApp()->m_chooseVectorFile = m_savedVectorChooser;
        AfxGetApp()->m_chooseImageSavePath = m_savedImageChooser;
    }
    // The picture opened and traced: polylines that were never saved.
    CRastoDoc& OpenTraced() {
        CRastoDoc* doc = Open(WritePicture("line.bmp"));
        // EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a reference.
        EXPECT_NE(doc, nullptr);
        EXPECT_TRUE(m_router.Execute(res::ID_VECTOR_VECTORISE));
        EXPECT_FALSE(doc->m_polylines.empty());
        return *doc;
    }
    // Counts windows, not documents; one document can have several.
    size_t Windows() const { return m_app.GetMainFrame()->GetChildFrames().size(); }

    ChooseVectorFile m_savedVectorChooser;
    std::function<std::optional<std::string>(const std::string&)> m_savedImageChooser;
    // Starts empty, so a test that sets no path behaves as if the user cancelled the dialog.
    std::optional<std::string> m_vectorPath;
    std::optional<std::string> m_imagePath;
    std::vector<bool> m_vectorDialogs;
    std::vector<std::string> m_proposed;
};

TEST_F(DocumentClose, VectorChangesSetTheirOwnFlagAndLeaveThePictureUnmodified) {
    CRastoDoc* doc = Open(WritePicture("line.bmp"));
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->IsVectorsModified());
    // Each kind of change, from a saved state: tracing, one-touch, deleting, smoothing,
    // straightening and reading a file.
    const std::string arc = (m_dir / "lines.arc").string();
    struct Step {
        const char* name;
        std::vector<unsigned> commands;
    };
    // The order matters: the steps work on one document and build on the lines left by the step
    // before. Deleting, smoothing and straightening select all lines first.
    const std::vector<Step> steps = {
        {"vectorise", {res::ID_VECTOR_VECTORISE}},
        {"one-touch", {res::ID_VECTOR_ONE_TOUCH}},
        {"delete", {res::ID_VECTOR_SELECT_ALL, res::ID_VECTOR_DELETE_SELECTED}},
        {"spline", {res::ID_VECTOR_VECTORISE, res::ID_VECTOR_SELECT_ALL, res::ID_VECTOR_SPLINE_SMOOTH}},
        {"straighten", {res::ID_VECTOR_SELECT_ALL, res::ID_VECTOR_POLY_TO_STRAIGHT}},
    };
    // Answers the questions for which no answer is queued.
    m_platform.SetDefaultAnswer(MessageBoxAnswer::Yes);
    // Forced straightening (one question, answered Yes); the view reads the run's settings.
    const int16_t savedMode = AfxGetApp()->m_nStraightMode;
    // The setting lives in the application object, not in the document, so the old value is put
    // back after the loop.
    AfxGetApp()->m_nStraightMode = 1;
    for (const Step& step : steps) {
        // Save Vector As clears the flag only when the file was written.
        m_vectorPath = arc;
        // The first step starts without lines, so there is nothing to save yet; later rounds save
        // first and check that this clears the flag.
        if (!doc->m_polylines.empty()) {
            ASSERT_TRUE(m_router.Execute(res::ID_FILE_SAVE_VECTOR_AS)) << step.name;
            EXPECT_FALSE(doc->IsVectorsModified()) << step.name;
        }
        // Gives the first round, which skipped the save, the same clean start as the others.
        doc->SetVectorsModifiedFlag(false);
        for (unsigned id : step.commands) ASSERT_TRUE(m_router.Execute(id)) << step.name << " " << id;
        EXPECT_TRUE(doc->IsVectorsModified()) << step.name;
        if (std::string(step.name) != "one-touch") {
            EXPECT_FALSE(doc->IsModified()) << step.name;
        }
        if (std::string(step.name) == "delete") {
            // Deleting left the document without lines; tracing again gives the next round
            // something to save.
            ASSERT_TRUE(m_router.Execute(res::ID_VECTOR_VECTORISE));
        }
    }
    AfxGetApp()->m_nStraightMode = savedMode;
    // Reading lines from a file (appended after the document's own).
    ASSERT_TRUE(m_router.Execute(res::ID_FILE_SAVE_VECTOR_AS));
    ASSERT_FALSE(doc->IsVectorsModified());
    // Needed because the default answer is still Yes; a queued answer is used before the default.
    m_platform.QueueAnswer(MessageBoxAnswer::No);  // keep the lines there are
    // The chooser still returns the path just written, so the document reads its own lines back.
    // The flag is set even so: the document now holds more lines than the file.
    ASSERT_TRUE(m_router.Execute(res::ID_FILE_OPEN_VECTOR));
    EXPECT_TRUE(doc->IsVectorsModified());
    // A failed write leaves the flag set.
    m_vectorPath = (m_dir / "no such folder" / "lines.arc").string();
    // Execute reports that the command was carried out, not that it succeeded, so it returns true
    // although the folder does not exist. The flag is what tells the failure.
    ASSERT_TRUE(m_router.Execute(res::ID_FILE_SAVE_VECTOR_AS));
    EXPECT_TRUE(doc->IsVectorsModified());
}

TEST_F(DocumentClose, ChangedVectorsAskOnCloseYesSavesNoDiscardsCancelKeeps) {
    // An answer to the question, what the file dialog does, and the outcome expected of both. A
    // Yes followed by a cancelled file dialog must end like Cancel: the window stays, nothing is
    // written.
    struct Case {
        MessageBoxAnswer answer;
        bool chooseFile;  // the Save Vector As dialog answers with a path
        bool windowClosed;
        bool fileWritten;
    };
    const Case cases[] = {
        {MessageBoxAnswer::Yes, true, true, true},
        {MessageBoxAnswer::Yes, false, false, false},  // the file dialog cancelled
        {MessageBoxAnswer::No, true, true, false},
        {MessageBoxAnswer::Cancel, true, false, false},
    };
    for (const Case& c : cases) {
        const std::string arc = (m_dir / "closing.arc").string();
        // The cases share one file name, so a file left by the Yes case would make the No case
        // look as if it had saved.
        std::filesystem::remove(arc);
        // In the No and Cancel cases a path is on offer as well, so a missing file shows that the
        // lines were not written, not that no name was given.
        m_vectorPath = c.chooseFile ? std::optional<std::string>(arc) : std::nullopt;
        // The reference is good as long as the window is open. Once the last window closes the
        // document goes too, so the code below uses doc only after checking windowClosed.
        CRastoDoc& doc = OpenTraced();
        // A modified picture would bring its own question first and take the queued answer.
        ASSERT_FALSE(doc.IsModified());
        m_platform.ClearEvents();
        m_platform.QueueAnswer(c.answer);
        // True even where the close is called off, so the outcome is read from the windows,
        // documents and files.
        ASSERT_TRUE(m_router.Execute(res::ID_FILE_CLOSE_IMAGE));
        // Exactly one question: the picture itself is unchanged.
        const auto boxes = m_platform.EventsOf(Event::MessageBox);
        // ASSERT, because the next checks read boxes[0].
        ASSERT_EQ(boxes.size(), 1u) << static_cast<int>(c.answer);
        EXPECT_NE(boxes[0].text.find("vector lines of line.bmp"), std::string::npos) << boxes[0].text;
        EXPECT_EQ(boxes[0].value1, static_cast<int>(core::MessageBoxKind::YesNoCancel));
        EXPECT_EQ(Windows(), c.windowClosed ? 0u : 1u) << static_cast<int>(c.answer);
        EXPECT_EQ(m_app.GetDocuments().empty(), c.windowClosed);
        EXPECT_EQ(std::filesystem::exists(arc), c.fileWritten) << static_cast<int>(c.answer);
        // Clean up for the next case.
        if (!c.windowClosed) {
            // With the flag cleared the close asks nothing, so no answer has to be queued for it.
            doc.SetVectorsModifiedFlag(false);
            ASSERT_TRUE(m_router.Execute(res::ID_FILE_CLOSE_IMAGE));
            ASSERT_EQ(Windows(), 0u);
        }
    }
}

TEST_F(DocumentClose, ModifiedPictureAsksFirstThenTheVectors) {
    CRastoDoc& doc = OpenTraced();
    ASSERT_TRUE(m_router.Execute(res::ID_IMAGE_GREY_SCALE));
    ASSERT_TRUE(doc.IsModified());
    const std::string path = doc.GetPathName();
    // Compared at the end to show that No to the first question really left the picture file
    // alone.
    const auto before = std::filesystem::last_write_time(path);
    m_platform.ClearEvents();
    // Queued answers are used in the order they were added, so this order must match that of the
    // questions.
    m_platform.QueueAnswer(MessageBoxAnswer::No);      // the picture: discard
    m_platform.QueueAnswer(MessageBoxAnswer::Cancel);  // the lines: keep the window
    ASSERT_TRUE(m_router.Execute(res::ID_FILE_CLOSE_IMAGE));
    const auto boxes = m_platform.TextsOf(Event::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Save changes to line.bmp?");
    EXPECT_NE(boxes[1].find("vector lines"), std::string::npos);
    // Cancel at the second question keeps the window although the first was already answered.
    EXPECT_EQ(Windows(), 1u);
    EXPECT_EQ(std::filesystem::last_write_time(path), before);
}

TEST_F(DocumentClose, FailedSaveKeepsTheWindowAndTheFlag) {
    CRastoDoc* doc = Open(WritePicture("line.bmp"));
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(true);
    // The picture's folder made unwritable: the save cannot replace the file.
    doc->SetPathName((m_dir / "gone" / "line.bmp").string());
    // Yes starts a save into the folder "gone", which the test does not create.
    m_platform.QueueAnswer(MessageBoxAnswer::Yes);
    ASSERT_TRUE(m_router.Execute(res::ID_FILE_CLOSE_IMAGE));
    EXPECT_EQ(Windows(), 1u);
    EXPECT_TRUE(doc->IsModified());
    // Exit asks the same and refuses to go on.
    m_platform.QueueAnswer(MessageBoxAnswer::Yes);
    // False tells the caller to stop the exit. The No queued below discards the change, and the
    // same call then returns true.
    EXPECT_FALSE(m_app.SaveAllModified());
    m_platform.QueueAnswer(MessageBoxAnswer::No);
    EXPECT_TRUE(m_app.SaveAllModified());
}

TEST_F(DocumentClose, ReadOnlyFileAndSaveAsGoThroughTheDialog) {
    const std::string path = WritePicture("line.bmp");
    CRastoDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    // Without write permission a plain Save cannot use the document's own path and asks for
    // another one, as Save As would.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    const std::string copy = (m_dir / "copy-without-extension").string();
    m_imagePath = copy;
    ASSERT_TRUE(m_router.Execute(res::ID_FILE_SAVE_IMAGE));
    // The dialog opens with the document's present path as its proposal.
    ASSERT_EQ(m_proposed, std::vector<std::string>{path});
    EXPECT_TRUE(std::filesystem::exists(copy));  // no extension added
    // After a successful save the document goes by the new name, so later saves go to the copy.
    EXPECT_EQ(doc->GetPathName(), copy);
    // Save As cancelled: nothing changes.
    m_imagePath.reset();
    doc->SetModifiedFlag(true);
    ASSERT_TRUE(m_router.Execute(res::ID_FILE_SAVE_IMAGE_AS));
    EXPECT_EQ(doc->GetPathName(), copy);
    EXPECT_TRUE(doc->IsModified());
    // Gives the write permission back, since some platforms do not delete a read-only file.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TEST_F(DocumentClose, ClosingTheLastWindowTellsThatNoneIsActive) {
    CMainFrame& main = *m_app.GetMainFrame();
    std::vector<CChildFrame*> activated;
    // The callback holds a reference to the local vector, so it is removed at the end, before the
    // vector goes out of scope.
    main.onChildFrameActivated = [&](CChildFrame* frame) { activated.push_back(frame); };
    ASSERT_NE(Open(WritePicture("a.bmp")), nullptr);
    ASSERT_NE(Open(WritePicture("b.bmp")), nullptr);
    ASSERT_TRUE(m_router.Execute(res::ID_FILE_CLOSE_IMAGE));
    ASSERT_TRUE(m_router.Execute(res::ID_FILE_CLOSE_IMAGE));
    ASSERT_EQ(activated.size(), 4u);  // a, b, a again, none
    // The frames behind these pointers have been closed by now; the addresses are compared, not
    // followed.
    EXPECT_EQ(activated[2], activated[0]);
    EXPECT_EQ(activated[3], nullptr);
    main.onChildFrameActivated = nullptr;
}

TEST_F(DocumentClose, OneOfTwoWindowsClosesWithoutAsking) {
    CRastoDoc& doc = OpenTraced();
    // With the lines unsaved as well, both questions are due as soon as the last window is closed.
    doc.SetModifiedFlag(true);
    CMainFrame& main = *m_app.GetMainFrame();
    main.CreateChildFrame(doc);
    m_platform.ClearEvents();
    // The document stays open in the other window, so nothing would be lost and nothing is asked.
    EXPECT_TRUE(main.CanCloseFrame(main.MDIGetActive()));
    EXPECT_TRUE(m_platform.TextsOf(Event::MessageBox).empty());
    main.DestroyChildFrame(main.MDIGetActive());
    m_platform.QueueAnswer(MessageBoxAnswer::Cancel);
    EXPECT_FALSE(main.CanCloseFrame(main.MDIGetActive()));
    // One question, not two: Cancel at the picture ends the matter before the lines come up.
    EXPECT_EQ(m_platform.TextsOf(Event::MessageBox).size(), 1u);
}

}  // namespace
}  // namespace rastovec::app
