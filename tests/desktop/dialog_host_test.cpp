// The dialog host on Qt driving real models: the model's state shown in the widgets, a
// refused field keeping the dialog open with the focus on it, OK by Enter, Cancel by Escape,
// and the buttons of the About and product-information dialogs.
#include "desktop/qt_dialog_host.h"
#include "desktop/template_dialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "app/adjust_dlg.h"
#include "app/frames.h"
#include "app/rasto_app.h"
#include "app/line_filter_dlg.h"
#include "app/rasto_doc.h"
#include "app/rasto_view.h"
#include "app/straight_dlg.h"
#include "app/threshold_dlg.h"
#include "core/headless_platform.h"

namespace rastovec::desktop {
namespace {

using Event = core::HeadlessPlatform::EventType;

// Plays the user on the modal dialog once it is open; a dialog the script leaves open is
// cancelled, so a failing script cannot hang the test.
void WhenDialogOpens(std::function<void(QDialog&)> script) {
    // The zero timer fires on the next pass of an event loop, which is the one DoModal runs. The
    // call therefore has to come before DoModal, and DoModal blocks until the script has closed
    // the dialog. That blocking keeps the test's locals, captured by reference in the scripts,
    // alive while they are used. The script itself is captured by value because this function
    // returns long before it runs.
    QTimer::singleShot(0, qApp, [script] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // A script normally closes the dialog, which may also delete it. QPointer turns null on
        // deletion, so the check after the script tests it before asking isVisible().
        QPointer<QDialog> alive = dialog;
        // Focus changes are told only inside the active window, as on a desktop.
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        script(*dialog);
        if (alive && alive->isVisible()) {
            ADD_FAILURE() << "the script left the dialog open";
            alive->reject();
        }
    });
}

// Null comes back both for a missing control and for one of another widget class. EXPECT_NE
// records the failure but does not stop the script, so callers test the pointer before using it.
template <class T>
T* Control(QDialog& dialog, int id) {
    T* control = qobject_cast<T*>(FindControlWidget(&dialog, id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

TEST(QtDialogHost, ARefusedFieldKeepsTheDialogOpenWithTheFocusOnItThenOkTakesTheValue) {
    core::HeadlessPlatform platform;  // records the refusal's message
    core::ScopedPlatform installed(platform);
    app::CRastoApp& rasto = *app::AfxGetApp();
    // Mode 1 shows as the "forced" radio button and mode 2 as "program decide". Starting from 1
    // makes the final 2 proof that the click on the other button was taken over.
    rasto.m_nStraightMode = 1;
    app::CStraightDlg model(rasto);
    model.m_fTolerance = 10;
    QtDialogHost host;
    bool stayedOpen = false, focusOnField = false;
    WhenDialogOpens([&](QDialog& dialog) {
        auto* edit = Control<QLineEdit>(dialog, app::CStraightDlg::kIdcTolerance);
        auto* ok = Control<QPushButton>(dialog, app::IDOK);
        auto* forced = Control<QRadioButton>(dialog, app::CStraightDlg::kIdcForced);
        auto* decide = Control<QRadioButton>(dialog, app::CStraightDlg::kIdcProgramDecide);
        // Returning early leaves the dialog open; WhenDialogOpens then rejects it, so DoModal
        // still returns.
        if (!edit || !ok || !forced || !decide) return;
        EXPECT_EQ(edit->text(), "10");
        EXPECT_TRUE(forced->isChecked());
        EXPECT_FALSE(decide->isChecked());
        // The point 5 pixels from the left edge at half height lies on the button's box, so the
        // click does not depend on how wide the caption is.
        QTest::mouseClick(decide, Qt::LeftButton, {}, QPoint(5, decide->height() / 2));

        edit->setFocus();
        edit->selectAll();
        // 400 is over the limit of 360 that the refusal message is expected to name.
        QTest::keyClicks(edit, "400");
        QTest::mouseClick(ok, Qt::LeftButton);
        // Both results are read between the two attempts, because after the second one the dialog
        // is closed. The message is recorded by the headless platform, so no box waits for an
        // answer here.
        stayedOpen = dialog.isVisible();
        focusOnField = dialog.focusWidget() == edit;

        // Selecting first makes the typing replace the refused text; without it 45 would be added
        // to the 400 already there.
        edit->selectAll();
        QTest::keyClicks(edit, "45");
        QTest::keyClick(edit, Qt::Key_Return);  // Enter presses the default button, OK
    });
    EXPECT_EQ(host.DoModal(model), app::IDOK);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(focusOnField);
    const std::vector<std::string> boxes = platform.TextsOf(Event::MessageBox);
    // One box for two attempts: 400 is refused, 45 passes without a message.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("360"), std::string::npos) << boxes[0];
    EXPECT_FLOAT_EQ(model.m_fTolerance, 45.0f);
    EXPECT_EQ(rasto.m_nStraightMode, 2);
}

// The Brightness dialog: the slider moved by the keyboard shows its value in the field, a value
// typed into the field moves the slider, and the preview hears each new value once (nothing
// for a field's half-typed "-"); OK takes the field's value.
TEST(QtDialogHost, TheAdjustSliderAndFieldFollowEachOtherAndThePreviewHearsEachValue) {
    app::CAdjustDlg model(res::IDD_BRIGHTNESS);
    model.m_nValue = 10;
    std::vector<int32_t> previews;
    // The callback writes into a local of the test, which outlives the modal run, so the values
    // can be compared in order afterwards.
    model.onPreview = [&previews](int32_t value) { previews.push_back(value); };
    QtDialogHost host;
    QString fieldAfterSlide;
    int sliderAfterTyping = 0;
    WhenDialogOpens([&](QDialog& dialog) {
        auto* slider = Control<QSlider>(dialog, app::CAdjustDlg::kIdcSlider);
        auto* field = Control<QLineEdit>(dialog, app::CAdjustDlg::kIdcValue);
        if (!slider || !field) return dialog.reject();
        EXPECT_EQ(slider->value(), 10);
        EXPECT_EQ(slider->minimum(), -100);
        EXPECT_EQ(slider->maximum(), 100);
        slider->setFocus();
        // One press of the right arrow is a single step, from 10 to 11.
        QTest::keyClick(slider, Qt::Key_Right);
        fieldAfterSlide = field->text();
        field->setFocus();
        field->selectAll();
        // Each key changes the field in turn: "-" replaces the selected 11 and is no number yet,
        // "-3" gives -3, and "-35" gives -35.
        QTest::keyClicks(field, "-35");
        sliderAfterTyping = slider->value();
        QTest::keyClick(field, Qt::Key_Return);
    });
    EXPECT_EQ(host.DoModal(model), app::IDOK);
    EXPECT_EQ(fieldAfterSlide, QStringLiteral("11"));
    EXPECT_EQ(sliderAfterTyping, -35);
    // 11 comes from the slider, -3 and -35 from the typing. A value copied from one control to the
    // other must not be reported again, or the list would hold duplicates such as 11, 11.
    EXPECT_EQ(previews, (std::vector<int32_t>{11, -3, -35}));
    EXPECT_EQ(model.m_nValue, -35);
}

TEST(QtDialogHost, EscapeCancelsAndTakesNothing) {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed(platform);
    app::CRastoApp& rasto = *app::AfxGetApp();
    rasto.m_nStraightMode = 2;
    app::CStraightDlg model(rasto);
    model.m_fTolerance = 10;
    QtDialogHost host;
    WhenDialogOpens([&](QDialog& dialog) {
        auto* edit = Control<QLineEdit>(dialog, app::CStraightDlg::kIdcTolerance);
        auto* forced = Control<QRadioButton>(dialog, app::CStraightDlg::kIdcForced);
        if (!edit || !forced) return;
        EXPECT_FALSE(forced->isChecked());
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, "20");
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    EXPECT_EQ(host.DoModal(model), app::IDCANCEL);
    // The 20 typed before Escape stayed in the widget; the model still holds its 10.
    EXPECT_FLOAT_EQ(model.m_fTolerance, 10.0f);
    EXPECT_EQ(rasto.m_nStraightMode, 2);
    EXPECT_TRUE(platform.TextsOf(Event::MessageBox).empty());
}

TEST(QtDialogHost, AboutAndProductInformationButtonsOpenTheProPage) {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed(platform);
    QWidget owner;
    owner.show();
    QtDialogHost host(&owner);
    app::CAboutDlg about;
    app::CProductInfoDlg product(*app::AfxGetApp());
    app::DialogModel* models[] = {&about, &product};
    for (app::DialogModel* model : models) {
        // The events of the first dialog are dropped, since the check below compares the whole
        // list of opened addresses and expects one entry per dialog.
        platform.ClearEvents();
        bool picture = false;
        WhenDialogOpens([&](QDialog& dialog) {
            EXPECT_EQ(dialog.parentWidget(), &owner);
            // One label with a pixmap is enough; the flag stays true once it is set.
            for (QLabel* label : dialog.findChildren<QLabel*>()) picture = picture || !label->pixmap().isNull();
            if (auto* visit = Control<QPushButton>(dialog, 1064)) QTest::mouseClick(visit, Qt::LeftButton);
            EXPECT_TRUE(dialog.isVisible()) << "the button leaves the dialog open";
            if (auto* ok = Control<QPushButton>(dialog, app::IDOK)) QTest::mouseClick(ok, Qt::LeftButton);
        });
        EXPECT_EQ(host.DoModal(*model), app::IDOK) << model->DialogId();
        EXPECT_EQ(platform.TextsOf(Event::OpenUrl), std::vector<std::string>{"https://www.rastovec.example/pro/"})
            << model->DialogId();
        // This checks both directions: the dialog with ID 181 must show a picture, and the other
        // one must not.
        EXPECT_EQ(picture, model->DialogId() == 181);
    }
}

// The texts come in display order from top to bottom, so comparing them checks the sorting as well
// as the contents.
QStringList Entries(const QListWidget& list) {
    QStringList entries;
    for (int i = 0; i < list.count(); ++i) entries << list.item(i)->text();
    return entries;
}

TEST(QtDialogHost, LeavingAFieldAndDoubleClickingAListReachTheModel) {
    using F = app::CLineFilterDlg;
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed(platform);
    app::CRastoDoc document;
    app::CRastoView view(document);
    view.SetShowIds({3, 10});
    // The filter starts switched off, so the 1 expected at the end can come from the radio button.
    view.m_bFilterMode = 0;
    app::CLineFilterDlg model(view);
    QtDialogHost host;
    QStringList afterAdd, afterDelete, afterRefusal;
    bool refusedKeptFocus = false;
    WhenDialogOpens([&](QDialog& dialog) {
        auto* edit = Control<QLineEdit>(dialog, F::kIdcLineId);
        auto* list = Control<QListWidget>(dialog, F::kIdcIdList);
        auto* add = Control<QPushButton>(dialog, F::kIdcAddToShow);
        auto* on = Control<QRadioButton>(dialog, F::kIdcFilterOn);
        auto* ok = Control<QPushButton>(dialog, app::IDOK);
        if (!edit || !list || !add || !on || !ok) return;
        EXPECT_EQ(dialog.focusWidget(), edit) << "the model puts the focus on the ID";
        EXPECT_EQ(edit->text(), "1");
        EXPECT_EQ(Entries(*list), QStringList({"10", "3"})) << "sorted as text";

        edit->selectAll();
        QTest::keyClicks(edit, "7");
        QTest::mouseClick(add, Qt::LeftButton);  // the edit loses the focus: 7 is added
        afterAdd = Entries(*list);

        // The position is taken after 7 was added, when the list reads 10, 3, 7 and row 1 is the
        // 3. The rectangle is in viewport coordinates, which is why the clicks go to the viewport
        // and not to the list.
        const QRect three = list->visualItemRect(list->item(1));
        // A double-click as the window system sends it: a click, then the second press.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, three.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, three.center());
        afterDelete = Entries(*list);

        edit->setFocus();
        edit->selectAll();
        // 0 is just below the smallest ID accepted, 1.
        QTest::keyClicks(edit, "0");
        QTest::mouseClick(add, Qt::LeftButton);  // refused: the focus stays, nothing added
        refusedKeptFocus = dialog.focusWidget() == edit;
        afterRefusal = Entries(*list);

        edit->selectAll();
        QTest::keyClicks(edit, "5");
        // This one click does two things: the edit loses the focus, which adds 5 without the Add
        // button, and the filter is switched on.
        QTest::mouseClick(on, Qt::LeftButton, {}, QPoint(5, on->height() / 2));  // adds 5
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(host.DoModal(model), app::IDOK);
    EXPECT_EQ(afterAdd, QStringList({"10", "3", "7"}));
    EXPECT_EQ(afterDelete, QStringList({"10", "7"}));
    EXPECT_TRUE(refusedKeptFocus);
    EXPECT_EQ(afterRefusal, afterDelete);
    // Of the three IDs entered, 7, 0 and 5, just the 0 raises a message.
    EXPECT_EQ(platform.TextsOf(Event::MessageBox),
              std::vector<std::string>{"Please enter an integer between 1 and 2147483647."});
    std::vector<uint32_t> ids;
    view.GetShowIds(&ids);
    // The IDs come back in the list's text order, "10" before "5" before "7", not in numeric
    // order.
    EXPECT_EQ(ids, (std::vector<uint32_t>{10, 5, 7}));
    EXPECT_EQ(view.m_bFilterMode, 1);
}

// Answers the colour chooser that the next button press opens.
void WhenChooserOpens(QColor answer) {
    // Call this directly before the click that opens the chooser. The click does not return until
    // the chooser is closed, and the timer fires inside the chooser's own event loop. If no
    // chooser opened, the active modal widget would be another dialog, the cast would give null
    // and the assertion would fail.
    QTimer::singleShot(0, qApp, [answer] {
        auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->currentColor(), QColor(Qt::black));
        // A default-constructed QColor is invalid and stands for pressing Cancel.
        if (answer.isValid()) {
            chooser->setCurrentColor(answer);
            chooser->accept();
        } else {
            chooser->reject();
        }
    });
}

TEST(QtDialogHost, ColourButtonsHandTheChosenColourToTheModelAndCancelNothing) {
    core::HeadlessPlatform platform;
    core::ScopedPlatform installed(platform);
    app::CThresholdDlg model;
    model.SetViewBounds(0x000000, 0xFFFFFF);
    QtDialogHost host;
    QString upper[3], lower[3];
    WhenDialogOpens([&](QDialog& dialog) {
        auto* upperButton = Control<QPushButton>(dialog, app::kIdcUpperBoundButton);
        auto* lowerButton = Control<QPushButton>(dialog, app::kIdcLowerBoundButton);
        if (!upperButton || !lowerButton) return;
        WhenChooserOpens(QColor(10, 20, 30));
        QTest::mouseClick(upperButton, Qt::LeftButton);
        WhenChooserOpens(QColor());  // Cancel
        QTest::mouseClick(lowerButton, Qt::LeftButton);
        for (int i = 0; i < 3; ++i) {
            // The fields for red, green and blue have consecutive control IDs, so i = 0, 1, 2
            // reads 10, 20, 30 after the first chooser. They are read before OK closes the dialog.
            upper[i] = Control<QLineEdit>(dialog, app::kIdcUpperRed + i)->text();
            lower[i] = Control<QLineEdit>(dialog, app::kIdcLowerRed + i)->text();
        }
        QTest::mouseClick(Control<QPushButton>(dialog, app::IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(host.DoModal(model), app::IDOK);
    EXPECT_EQ(upper[0], "10");
    EXPECT_EQ(upper[1], "20");
    EXPECT_EQ(upper[2], "30");
    EXPECT_EQ(lower[0], "0");
    // Red sits in the lowest byte, then green, then blue: 10 + 20 * 256 + 30 * 65536 = 1971210, or
    // 0x1E140A.
    EXPECT_EQ(model.m_dwUpperBound, 10u | 20u << 8 | 30u << 16);
    // The cancelled chooser left the lower bound at black.
    EXPECT_EQ(model.m_dwLowerBound, 0u);
}

}  // namespace
}  // namespace rastovec::desktop
