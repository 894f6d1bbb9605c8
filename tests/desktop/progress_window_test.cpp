// The progress window on Qt through the model's CProgressDlg: caption, status line, bar and
// Cancel; input to every other window blocked while CheckCancel pumps; the tips window.
#include "desktop/progress_window.h"
#include "desktop/qt_dialog_host.h"
#include "desktop/qt_platform.h"
#include "desktop/splash_window.h"
#include "desktop/template_dialog.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/desktop/counting_window.h"

#include "app/rasto_app.h"
#include "core/headless_platform.h"
#include "core/progress_dlg.h"
#include "res/string_ids.h"

namespace rastovec::desktop {
namespace {

QDialog* OpenWindow(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return qobject_cast<QDialog*>(w);
    return nullptr;
}

TEST(ProgressWindow, ShowsCaptionStatusAndBarAndCancelIsSeen) {
    QtPlatform platform;
    core::ScopedPlatform installed(platform);
    core::CProgressDlg dlg;
    ASSERT_TRUE(dlg.Create());
    QDialog* window = OpenWindow("progress");
    ASSERT_NE(window, nullptr);
    dlg.SetTitle(res::IDS_PROGRESS_CANNY);
    dlg.SetItemString(core::kIdcStatusLine, res::IDS_STAGE_INITIALISE);
    dlg.SetRange(0, 40000);  // beyond a signed 16-bit bound, within the bar's word
    dlg.SetPos(20000);
    EXPECT_FALSE(dlg.CheckCancel());

    EXPECT_EQ(window->windowTitle(), "Edge Detection - Canny");
    auto* status = qobject_cast<QLabel*>(FindControlWidget(window, core::kIdcStatusLine));
    auto* bar = qobject_cast<QProgressBar*>(FindControlWidget(window, core::kIdcProgress));
    auto* cancel = qobject_cast<QPushButton*>(FindControlWidget(window, res::IDC_CANCEL));
    ASSERT_TRUE(status && bar && cancel);
    EXPECT_EQ(status->text(), "Initialise...");
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 40000);
    EXPECT_EQ(bar->value(), 20000);
    // Centred on the screen.
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_LE(std::abs(window->geometry().center().x() - screen.center().x()), 2);

    // Half the bar is filled: its left quarter looks different from its right quarter.
    const QImage half = bar->grab().toImage();
    const int y = half.height() / 2;
    EXPECT_NE(half.pixel(half.width() / 4, y), half.pixel(half.width() * 3 / 4, y));
    dlg.SetPos(40000);
    const QImage full = bar->grab().toImage();
    EXPECT_EQ(full.pixel(full.width() / 4, y), full.pixel(full.width() * 3 / 4, y));
    EXPECT_EQ(half.pixel(half.width() / 4, y), full.pixel(full.width() * 3 / 4, y));

    // The status line is drawn: dark text pixels inside its place in the window's image, none
    // in the empty strip below it.
    const QImage whole = window->grab().toImage();
    auto darkPixels = [&](QRect area) {
        int dark = 0;
        for (int py = area.top(); py <= area.bottom(); ++py)
            for (int px = area.left(); px <= area.right(); ++px) dark += qGray(whole.pixel(px, py)) < 96;
        return dark;
    };
    const QRect line = status->geometry();
    EXPECT_GT(darkPixels(line), 20);
    EXPECT_EQ(darkPixels(line.translated(0, line.height() + 1).adjusted(0, 0, 0, -line.height() / 2)), 0);

    // Positions beyond the range are held at its end, as the bar does.
    dlg.SetPos(50000);
    EXPECT_EQ(bar->value(), 40000);

    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(dlg.CheckCancel());
    EXPECT_TRUE(window->isVisible()) << "Cancel marks the operation; the window stays";
    dlg.DestroyWindow();
    EXPECT_EQ(OpenWindow("progress"), nullptr);
}

TEST(ProgressWindow, EscapeAndACloseRequestAreTheCancelButton) {
    QtPlatform platform;
    core::ScopedPlatform installed(platform);
    for (int way = 0; way < 2; ++way) {
        core::CProgressDlg dlg;
        ASSERT_TRUE(dlg.Create());
        QDialog* window = OpenWindow("progress");
        ASSERT_NE(window, nullptr);
        if (way == 0) QTest::keyClick(FindControlWidget(window, res::IDC_CANCEL), Qt::Key_Escape);
        else window->close();
        EXPECT_TRUE(dlg.CheckCancel()) << way;
        EXPECT_TRUE(window->isVisible()) << way;
    }
}

TEST(ProgressWindow, CheckCancelBlocksInputToOtherWindowsButNotToItsOwn) {
    CountingWindow main;
    auto* button = new QPushButton("Run", &main);
    button->setGeometry(10, 10, 80, 30);
    int buttonClicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++buttonClicks; });
    auto* command = new QAction("New", &main);
    command->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    command->setShortcutContext(Qt::ApplicationShortcut);
    main.addAction(command);
    int commands = 0;
    QObject::connect(command, &QAction::triggered, [&] { ++commands; });
    main.resize(400, 300);
    main.show();

    QtPlatform platform;
    platform.SetMainWindow(&main);
    core::ScopedPlatform installed(platform);
    core::CProgressDlg dlg;
    ASSERT_TRUE(dlg.Create());
    QDialog* window = OpenWindow("progress");
    ASSERT_NE(window, nullptr);
    QWidget* cancel = FindControlWidget(window, res::IDC_CANCEL);

    // What the user does, delivered while the operation pumps.
    auto user = [&] {
        QTest::keyClick(&main, Qt::Key_A);
        QTest::mouseClick(&main, Qt::LeftButton, {}, QPoint(200, 200));
        QTest::mouseClick(button, Qt::LeftButton);
        // Through the window system's path, where shortcuts are looked up.
        QTest::keyClick(main.windowHandle(), Qt::Key_N, Qt::ControlModifier);
        // The window system's close request.
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        qApp->notify(&main, &close);  // as delivered, spontaneous (sendEvent would clear it)
        if (close.isAccepted()) main.hide();
    };
    // Outside a pump every one of them arrives.
    user();
    EXPECT_GE(main.keys, 1);
    EXPECT_EQ(main.clicks, 1);
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_EQ(commands, 1);
    EXPECT_FALSE(main.isVisible());
    main.show();
    main.keys = main.clicks = buttonClicks = commands = 0;

    QMetaObject::invokeMethod(qApp, [&] {
        user();
        QTest::mouseClick(cancel, Qt::LeftButton);
    }, Qt::QueuedConnection);
    EXPECT_TRUE(dlg.CheckCancel()) << "the progress window's own button is seen";
    EXPECT_EQ(main.keys, 0);
    EXPECT_EQ(main.clicks, 0);
    EXPECT_EQ(buttonClicks, 0);
    EXPECT_EQ(commands, 0) << "no command starts inside an operation";
    EXPECT_TRUE(main.isVisible());

    // After the pump the main window takes input again.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(buttonClicks, 1);
}

TEST(ProgressWindow, TipsWindowOpensOnceBesideItAndItsButtonOpensTheProPage) {
    QtPlatform platform;
    core::ScopedPlatform installed(platform);
    core::CProgressDlg dlg;
    ASSERT_TRUE(dlg.Create());
    QDialog* window = OpenWindow("progress");
    ASSERT_NE(window, nullptr);
    dlg.SetRange(0, 100);
    dlg.SetPos(10);
    EXPECT_EQ(window->findChild<QDialog*>("tips"), nullptr) << "not before the delay";

    const QRect before = window->frameGeometry();
    dlg.m_tStart = platform.Now() - 100;
    dlg.SetPos(20);
    QDialog* tips = window->findChild<QDialog*>("tips");
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(tips->isVisible());
    EXPECT_EQ(tips->windowTitle(), "Rastovec Tips & Advice");
    // The owner slid left by half its width; the tips window sits at its right, tops level.
    EXPECT_EQ(window->frameGeometry().left(), before.left() + before.width() / 2 - before.width());
    EXPECT_EQ(tips->frameGeometry().left(), before.left() + before.width() / 2);
    EXPECT_EQ(tips->frameGeometry().top(), window->frameGeometry().top());
    dlg.SetPos(30);
    EXPECT_EQ(window->findChildren<QDialog*>("tips").size(), 1);

    auto* text = qobject_cast<QLabel*>(FindControlWidget(tips, res::IDC_TIPS_TEXT));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().startsWith("Rastovec Freeware is taking a long time"));
    {
        core::HeadlessPlatform headless;
        core::ScopedPlatform recording(headless);
        QTest::mouseClick(FindControlWidget(tips, res::IDC_TIPS_VISIT), Qt::LeftButton);
        EXPECT_EQ(headless.TextsOf(core::HeadlessPlatform::EventType::OpenUrl),
                  std::vector<std::string>{"https://www.rastovec.example/pro/"});
    }
    QPointer<QDialog> gone = tips;
    dlg.DestroyWindow();
    EXPECT_TRUE(gone.isNull()) << "the tips window goes with its progress window";
}

TEST(ProgressWindow, WindowsTheProgramClosesItselfCloseDuringThePump) {
    // A file named on the command line is processed while the splash is up: the splash's
    // timer fires inside the operation's pump and must still close it.
    CountingWindow main;
    main.show();
    QtPlatform platform;
    platform.SetMainWindow(&main);
    core::ScopedPlatform installed(platform);
    core::CProgressDlg dlg;
    ASSERT_TRUE(dlg.Create());
    ShowSplash(&main, 20);
    ASSERT_NE(CurrentSplash(), nullptr);
    for (int i = 0; i < 500 && CurrentSplash(); ++i) {
        QTest::qSleep(10);
        dlg.CheckCancel();
    }
    EXPECT_EQ(CurrentSplash(), nullptr);
}

// A dialog whose button runs an operation while the dialog is still open.
class OperationDialog : public app::DialogModel {
public:
    int DialogId() const override { return 100; }
    void OnClicked(int controlId) override {
        if (controlId != 1064) return;
        core::CProgressDlg progress;
        progress.Create();
        QDialog* window = OpenWindow("progress");
        QWidget* ok = FindControlWidget(QApplication::activeModalWidget(), app::IDOK);
        QMetaObject::invokeMethod(qApp, [ok, window] {
            QTest::mouseClick(ok, Qt::LeftButton);  // OK of the open dialog: dropped
            QTest::mouseClick(FindControlWidget(window, res::IDC_CANCEL), Qt::LeftButton);
        }, Qt::QueuedConnection);
        for (int i = 0; i < 100 && !progress.CheckCancel(); ++i) {}
        cancelled = progress.m_bCancel;
        endedDuringOperation = GetEndResult() != 0;
    }
    bool cancelled = false;
    bool endedDuringOperation = true;
};

TEST(ProgressWindow, AModalDialogOpenBeforeThePumpTakesNoInputDuringIt) {
    QtPlatform platform;
    core::ScopedPlatform installed(platform);
    QtDialogHost host;
    OperationDialog model;
    QTimer::singleShot(0, qApp, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(FindControlWidget(dialog, 1064), Qt::LeftButton);
        if (dialog->isVisible()) QTest::mouseClick(FindControlWidget(dialog, app::IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(host.DoModal(model), app::IDOK);
    EXPECT_TRUE(model.cancelled);
    EXPECT_FALSE(model.endedDuringOperation) << "the dialog's OK did not act inside the operation";
}

TEST(ProgressWindow, AMessageBoxOpenedDuringThePumpTakesInput) {
    // The tips window's button pressed while the operation pumps, with an address that cannot
    // be opened: the failure's message box must take the click that closes it.
    app::CRastoApp& rasto = *app::AfxGetApp();
    const std::u16string saved = rasto.ProEditionUrl;
    rasto.ProEditionUrl = u"/nonexistent/rastovec/pro.htm";
    QtPlatform platform;
    core::ScopedPlatform installed(platform);
    core::CProgressDlg dlg;
    ASSERT_TRUE(dlg.Create());
    QDialog* window = OpenWindow("progress");
    ASSERT_NE(window, nullptr);
    dlg.SetRange(0, 100);
    dlg.m_tStart = platform.Now() - 100;
    dlg.SetPos(1);
    QDialog* tips = window->findChild<QDialog*>("tips");
    ASSERT_NE(tips, nullptr);

    QString shown;
    bool clickTook = false;
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &shown, &clickTook] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        poll->stop();
        poll->deleteLater();
        shown = box->text();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);  // real input
        clickTook = !box->isVisible();
        if (box->isVisible()) box->hide();  // the click was dropped: fail, but do not hang
    });
    poll->start(5);
    QMetaObject::invokeMethod(qApp, [&] {
        QTest::mouseClick(FindControlWidget(tips, res::IDC_TIPS_VISIT), Qt::LeftButton);
    }, Qt::QueuedConnection);
    bool answered = false;
    QObject::connect(poll, &QObject::destroyed, [&] { answered = true; });
    for (int i = 0; i < 1000 && !answered; ++i) dlg.CheckCancel();
    rasto.ProEditionUrl = saved;
    ASSERT_TRUE(answered);
    EXPECT_TRUE(clickTook);
    EXPECT_TRUE(shown.contains("/nonexistent/rastovec/pro.htm")) << shown.toStdString();
    EXPECT_FALSE(dlg.m_bCancel);
}

}  // namespace
}  // namespace rastovec::desktop
