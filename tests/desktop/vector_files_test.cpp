// Save Vector As and Open Vector on the desktop: the real file dialogs with their filters and
// default extensions, the question before an existing file is replaced, and every question
// and message of the two commands as a real message box of the platform layer, answered
// through its buttons.
#include "app/frames.h"
#include "app/rasto_app.h"
#include "app/rasto_doc.h"
#include "desktop/desktop_app.h"
#include "desktop/main_window.h"
#include "desktop/splash_window.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell_files.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace rastovec::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The modal windows a command opens, each handed in turn to the next step of a script. A poll
// timer notices each new modal window; the step runs from a posted event, not from inside the
// timer, because timers do not fire while one of them is being handled: a modal window the
// step opens (the file dialog's overwrite question) is then noticed in its turn. A window
// that no step expects is a failure and is closed, so a test never hangs.
class ModalScript {
public:
    using Step = std::function<void(QWidget*)>;

    void Then(Step step) { m_steps.push_back(std::move(step)); }
    // A message box with this text and these buttons, answered with the button given.
    void ThenBox(const std::string& text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton answer) {
        Then([=](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (!box || !box->button(answer)) {
                ADD_FAILURE() << "expected the message box \"" << text << "\" with its answer, found "
                              << window->metaObject()->className();
                Dismiss(window);
                return;
            }
            EXPECT_EQ(box->text().toStdString(), text);
            EXPECT_EQ(box->standardButtons(), buttons) << text;
            box->button(answer)->click();
        });
    }
    // A file dialog, handled by the step given.
    void ThenFileDialog(std::function<void(QFileDialog&)> handle) {
        Then([handle](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            if (!dialog) {
                ADD_FAILURE() << "expected a file dialog, found " << window->metaObject()->className();
                Dismiss(window);
                return;
            }
            handle(*dialog);
        });
    }

    // Runs the command while the script answers its windows; true when every step was used.
    bool Run(const std::function<void()>& command) {
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [this] { Poll(); });
        poll.start();
        command();
        poll.stop();
        const bool complete = m_steps.empty();
        m_steps.clear();
        return complete;
    }

    // Closes a window that the script cannot answer as expected, so the test goes on.
    static void Dismiss(QWidget* window) {
        if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
        else window->close();
    }

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_handled.data() || !modal->isVisible()) return;
        // While the window last answered still exists, the one it was opened over is not taken
        // up again: it may close on that answer (the overwrite question's Yes accepts the file
        // dialog) before the event loop of the answered window has ended.
        if (m_handled && modal == m_handled->parentWidget()) return;
        m_handled = modal;
        if (m_steps.empty()) {
            const QMessageBox* box = qobject_cast<QMessageBox*>(modal);
            ADD_FAILURE() << "unexpected window " << modal->metaObject()->className()
                          << (box ? " \"" + box->text().toStdString() + "\"" : std::string());
            QMetaObject::invokeMethod(modal, [modal] { Dismiss(modal); }, Qt::QueuedConnection);
            return;
        }
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        QPointer<QWidget> target(modal);
        QMetaObject::invokeMethod(
            modal, [step, target] { if (target) step(target.data()); }, Qt::QueuedConnection);
    }

    std::deque<Step> m_steps;
    QPointer<QWidget> m_handled;
};

// The real start-up with its platform on Qt: message boxes are real ones.
class DesktopVectorFiles : public ::testing::Test {
protected:
    ~DesktopVectorFiles() override {
        for (const auto& doc : App().GetDocuments()) {
            doc->SetModifiedFlag(false);
            doc->SetVectorsModifiedFlag(false);
        }
        m_desktop.reset();
    }
    void SetUp() override {
        ASSERT_EQ(m_desktop->Start({}), 0);
        CloseSplash();
        m_doc = App().OpenDocumentFile(WriteLinePicture((m_dir / "line.bmp").string()));
        ASSERT_NE(m_doc, nullptr);
    }
    // The start-up splash takes the first key press: closed by one, as a user does.
    void CloseSplash() {
        if (desktop::CurrentSplash()) QTest::keyClick(&Window(), Qt::Key_Shift);
        ASSERT_EQ(desktop::CurrentSplash(), nullptr);
    }
    app::CRastoApp& App() { return *app::AfxGetApp(); }
    desktop::MainWindow& Window() { return *m_desktop->Window(); }
    std::string StatusMessage() { return Window().StatusPane(0)->text().toStdString(); }
    void AddLines(int count) {
        for (int i = 0; i < count; ++i) {
            vector::PointBuffer line;
            line.Add(i + 1.0, 2.0);
            line.Add(i + 1.0, 9.0);
            m_doc->AddPolyline(line.View());
        }
    }
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (const auto& p : m_doc->m_polylines) ids.push_back(p->m_nID);
        return ids;
    }
    // Runs a command with the script answering its windows.
    void Execute(unsigned id) {
        EXPECT_TRUE(m_script.Run([&] { EXPECT_TRUE(Window().Execute(id)); })) << "a window the script expects did not open";
    }
    // A file dialog answered with a name typed in the folder of the test, as a user does.
    void ThenTypeName(const std::string& name, const QString& filter = {}) {
        const QString dir = QString::fromStdString(m_dir.string());
        m_script.ThenFileDialog([dir, name, filter](QFileDialog& dialog) {
            if (!filter.isEmpty()) dialog.selectNameFilter(filter);
            dialog.setDirectory(dir);
            TypeAndAccept(dialog, QString::fromStdString(name));
        });
    }
    // Types the name into the dialog's name field and presses its OK button.
    static void TypeAndAccept(QFileDialog& dialog, const QString& name) {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            ADD_FAILURE() << "the file dialog has no name field";
            ModalScript::Dismiss(&dialog);
            return;
        }
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, name);
        EXPECT_EQ(edit->text(), name);
        QMetaObject::invokeMethod(&dialog, "accept");
    }
    void ThenCancelFileDialog() {
        m_script.ThenFileDialog([](QFileDialog& dialog) { dialog.reject(); });
    }
    static std::string Text(unsigned id) { return res::LoadString(id); }

    ScratchDir m_scratch;
    const fs::path& m_dir = m_scratch.Path();
    std::unique_ptr<desktop::DesktopApp> m_desktop = std::make_unique<desktop::DesktopApp>();
    app::CRastoDoc* m_doc = nullptr;
    ModalScript m_script;
};

constexpr auto kOk = QMessageBox::Ok;
constexpr auto kYes = QMessageBox::Yes;
constexpr auto kNo = QMessageBox::No;

// ---- Save Vector As ------------------------------------------------------------------------

TEST_F(DesktopVectorFiles, SaveDialogOffersEveryFormatAndAsksBeforeReplacing) {
    AddLines(2);
    bool checked = false;
    m_script.ThenFileDialog([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog.nameFilters(),
                  (QStringList{"AutoCAD DXF (*.dxf)", "MapInfo Interchange (*.mif)", "Rastovec Data (*.txt)",
                               "D2O ARC File (*.arc)", "Genamap Type 19-Input File (*.DI)",
                               "ASCII X,Y,Z Format (*.asc)", "SVG Files (*.svg)",
                               "GeoPackage (*.gpkg)", "GeoJSON (*.geojson)", "ESRI Shapefile (*.shp)",
                               "FlatGeobuf (*.fgb)"}));
        EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("dxf"));
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        checked = true;
        dialog.reject();
    });
    Execute(res::ID_FILE_SAVE_VECTOR_AS);
    EXPECT_TRUE(checked);
}

// The splash may be the active window when a dialog opens and closes itself on its timer: the
// dialogs belong to the main window, so closing the splash leaves them open.
TEST_F(DesktopVectorFiles, DialogsOpenedOverTheSplashOutliveIt) {
    AddLines(1);
    for (const unsigned id : {res::ID_FILE_SAVE_VECTOR_AS, res::ID_FILE_OPEN_VECTOR}) {
        if (id == res::ID_FILE_OPEN_VECTOR) m_script.ThenBox(Text(res::IDS_ERASE_EXISTING_VECTORS_QUERY), kYes | kNo, kNo);
        desktop::ShowSplash(&Window(), 60000);
        QWidget* splash = desktop::CurrentSplash();
        ASSERT_NE(splash, nullptr);
        splash->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(splash));
        bool closed = false;
        m_script.ThenFileDialog([&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.parentWidget(), &Window());
            QPointer<QFileDialog> alive(&dialog);
            splash->close();  // as its timer does: it deletes itself
            QTimer::singleShot(50, &dialog, [&dialog, &closed, alive] {
                closed = !desktop::CurrentSplash();
                if (alive) dialog.reject();
            });
        });
        Execute(id);
        EXPECT_TRUE(closed) << id;
        EXPECT_EQ(m_doc->m_polylines.size(), 1u);
    }
}

// An existing file: the dialog asks, also for a name typed without its extension (the default
// one is added before the check). No keeps the old file and the dialog open; Yes replaces it.
TEST_F(DesktopVectorFiles, SaveAsksBeforeReplacingAnExistingFile) {
    AddLines(2);
    const fs::path old = m_dir / "old.dxf";
    for (const std::string typed : {"old", "old.dxf"}) {
        WriteAll(old, "the old drawing");
        ThenTypeName(typed);
        m_script.ThenBox("old.dxf already exists.\nDo you want to replace it?", kYes | kNo, kNo);
        ThenCancelFileDialog();  // still open after No
        Execute(res::ID_FILE_SAVE_VECTOR_AS);
        EXPECT_EQ(ReadAll(old), "the old drawing") << typed;
        EXPECT_TRUE(m_doc->IsVectorsModified()) << typed;
    }
    ThenTypeName("old");
    m_script.ThenBox("old.dxf already exists.\nDo you want to replace it?", kYes | kNo, kYes);
    Execute(res::ID_FILE_SAVE_VECTOR_AS);
    const std::string text = ReadAll(old);
    EXPECT_TRUE(text.starts_with("0\r\nSECTION\r\n2\r\nHEADER\r\n")) << text.substr(0, 40);
    EXPECT_TRUE(text.ends_with("0\r\nEOF"));
    EXPECT_FALSE(m_doc->IsVectorsModified());
    EXPECT_EQ(StatusMessage(), Text(res::IDS_READY));
}

// A new name asks nothing; the format follows the final name, never the filter chosen.
TEST_F(DesktopVectorFiles, SaveFormatFollowsTheFinalNameNotTheFilter) {
    AddLines(1);
    struct Case {
        std::string typed;
        std::string written;
        std::string start;
    };
    const Case cases[] = {
        {"plan", "plan.dxf", "0\r\nSECTION\r\n"},       // the default extension
        {"plan.MIF", "plan.MIF", "VERSION 300\r\n"},    // any case
        {"plan.arc", "plan.arc", "1\r\n"},
        {"plan.svg", "plan.svg", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<svg "},
    };
    for (const Case& c : cases) {
        ThenTypeName(c.typed, QStringLiteral("ASCII X,Y,Z Format (*.asc)"));
        Execute(res::ID_FILE_SAVE_VECTOR_AS);
        EXPECT_TRUE(ReadAll(m_dir / c.written).starts_with(c.start)) << c.typed;
        EXPECT_FALSE(fs::exists(m_dir / (c.typed + ".asc"))) << c.typed;
    }
}

TEST_F(DesktopVectorFiles, SaveMessagesAreRealMessageBoxes) {
    // No polylines: the message and no dialog.
    m_script.ThenBox(Text(res::IDS_NO_VECTOR_DATA), kOk, kOk);
    Execute(res::ID_FILE_SAVE_VECTOR_AS);
    // A file in a folder that does not exist cannot be opened: its message, then the failure.
    AddLines(1);
    const std::string missing = (m_dir / "missing" / "plan.dxf").string();
    m_script.ThenFileDialog([missing](QFileDialog& dialog) { TypeAndAccept(dialog, QString::fromStdString(missing)); });
    m_script.ThenBox("Unable to open file for saving:\n" + missing, kOk, kOk);
    m_script.ThenBox(Text(res::IDS_ERROR_SAVING_VECTOR_FILE), kOk, kOk);
    Execute(res::ID_FILE_SAVE_VECTOR_AS);
    EXPECT_EQ(StatusMessage(), Text(res::IDS_ERROR_SAVING_VECTOR_FILE));
}

// ---- Open Vector ---------------------------------------------------------------------------

TEST_F(DesktopVectorFiles, OpenDialogShowsArcFilesAndItsQuestionIsARealBox) {
    AddLines(3);
    bool checked = false;
    m_script.ThenBox(Text(res::IDS_ERASE_EXISTING_VECTORS_QUERY), kYes | kNo, kYes);
    m_script.ThenFileDialog([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(dialog.nameFilters(), QStringList{"D2O ARC File (*.arc)"});
        EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("arc"));
        checked = true;
        dialog.reject();
    });
    Execute(res::ID_FILE_OPEN_VECTOR);
    EXPECT_TRUE(checked);
    // Yes and then Cancel in the dialog: every polyline stays.
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(m_doc->m_nLastFeatureId, 3);
}

// After Yes a good file replaces the polylines and after No it is appended; a malformed file
// keeps them either way, with its message.
TEST_F(DesktopVectorFiles, OpenReplacesOrAppendsAndAMalformedFileKeepsThePolylines) {
    WriteAll(m_dir / "good.arc", "40\r\n1,1\r\n2,2\r\nEND\r\nEND");
    WriteAll(m_dir / "bad.arc", "7\r\n1,1\r\nEND\r\n8\r\n1.5,\r\nEND");
    struct Case {
        std::string typed;
        QMessageBox::StandardButton answer;
        std::vector<int32_t> ids;
        int32_t counter;
        bool malformed;
    };
    const Case cases[] = {
        {"good", kYes, {40}, 0, false},  // typed without its extension: the default one is added
        {"good.arc", kNo, {1, 2, 40}, 2, false},
        {"bad.arc", kYes, {1, 2}, 2, true},
        {"bad.arc", kNo, {1, 2}, 2, true},
    };
    for (const Case& c : cases) {
        m_doc->ClearPolylines();
        AddLines(2);
        m_script.ThenBox(Text(res::IDS_ERASE_EXISTING_VECTORS_QUERY), kYes | kNo, c.answer);
        ThenTypeName(c.typed);
        if (c.malformed) m_script.ThenBox(Text(res::IDS_ERROR_OPENING_VECTOR_FILE), kOk, kOk);
        Execute(res::ID_FILE_OPEN_VECTOR);
        EXPECT_EQ(Ids(), c.ids) << c.typed;
        EXPECT_EQ(m_doc->m_nLastFeatureId, c.counter) << c.typed;
        EXPECT_EQ(StatusMessage(), Text(c.malformed ? res::IDS_ERROR_OPENING_VECTOR_FILE : res::IDS_READY)) << c.typed;
    }
}

}  // namespace
}  // namespace rastovec::testing
