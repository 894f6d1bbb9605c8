// The Show Lines Filter dialog opened from its command in the running desktop: the list sorts
// as text, an ID is added when its edit loses the focus unless exactly that ID is listed, a
// double-click deletes, the On/Off buttons set the mode, and OK with an empty list changes
// neither the view's list nor its mode.
#include "app/line_filter_dlg.h"
#include "res/string_ids.h"
#include "tests/desktop/dialog_fixture.h"

#include <QListWidget>
#include <QRadioButton>

namespace rastovec::testing {
namespace {

using F = app::CLineFilterDlg;

QStringList Entries(const QListWidget& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i) texts << list.item(i)->text();
    return texts;
}

class LineFilterDialog : public DialogShell {
protected:
    void SetUp() override {
        DialogShell::SetUp();
        if (HasFatalFailure()) return;
        OpenPicture(WritePicture("picture.bmp"));
    }
    std::vector<uint32_t> ShowIds() {
        std::vector<uint32_t> ids;
        View().GetShowIds(&ids);
        return ids;
    }
    // Leaves the ID's edit for the Add button, which takes the entry.
    static void Add(QDialog& dialog, const QString& id) {
        TypeInto(dialog, F::kIdcLineId, id);
        ClickButton(dialog, F::kIdcAddToShow);
    }
    // A double-click on an entry as the window system sends it: a click, then the second press.
    static void DoubleClick(QListWidget& list, const QString& entry) {
        const QList<QListWidgetItem*> found = list.findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << entry.toStdString();
        const QPoint at = list.visualItemRect(found.front()).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    }
};

TEST_F(LineFilterDialog, SortsAsTextAddsExactlyNewIdsDeletesByDoubleClickAndOkSetsListAndMode) {
    View().SetShowIds({2, 10});
    View().m_bFilterMode = 0;
    QStringList opening, afterOne, afterSecondOne, afterBad, afterDelete;
    bool offAtOpening = false, focusKeptOnBad = false;
    WhenDialogOpens([&](QDialog& dialog) {
        auto* list = Control<QListWidget>(dialog, F::kIdcIdList);
        auto* off = Control<QRadioButton>(dialog, F::kIdcFilterOff);
        if (!list || !off) return;
        opening = Entries(*list);
        offAtOpening = off->isChecked();
        // 1 while 10 is listed: a new ID, though 10 begins with it.
        Add(dialog, "1");
        afterOne = Entries(*list);
        Add(dialog, "1");
        afterSecondOne = Entries(*list);
        Add(dialog, "x");
        focusKeptOnBad = dialog.focusWidget() == desktop::FindControlWidget(&dialog, F::kIdcLineId);
        afterBad = Entries(*list);
        TypeInto(dialog, F::kIdcLineId, "3");  // taken when OK is clicked
        DoubleClick(*list, "10");
        afterDelete = Entries(*list);
        ClickButton(dialog, F::kIdcFilterOn);
        ClickButton(dialog, app::IDOK);
    });
    ASSERT_TRUE(Window().Execute(res::ID_VIEW_LINES_FILTER));
    EXPECT_EQ(opening, QStringList({"10", "2"}));
    EXPECT_TRUE(offAtOpening);
    EXPECT_EQ(afterOne, QStringList({"1", "10", "2"}));
    EXPECT_EQ(afterSecondOne, afterOne);
    EXPECT_TRUE(focusKeptOnBad);
    EXPECT_EQ(afterBad, afterOne);
    EXPECT_EQ(afterDelete, QStringList({"1", "2", "3"}));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Please enter an integer."});
    EXPECT_EQ(ShowIds(), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(View().m_bFilterMode, 1);
}

TEST_F(LineFilterDialog, OkWithAnEmptyListChangesNeitherListNorModeCancelAndABadIdChangeNothing) {
    View().SetShowIds({5});
    View().m_bFilterMode = 0;
    QStringList seenAfterFocus, emptied;
    WhenDialogOpens([&](QDialog& dialog) {
        auto* list = Control<QListWidget>(dialog, F::kIdcIdList);
        if (!list) return;
        // The first click into the list takes the focus from the edit, which adds its 1.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        seenAfterFocus = Entries(*list);
        DoubleClick(*list, "5");
        DoubleClick(*list, "1");
        emptied = Entries(*list);
        ClickButton(dialog, F::kIdcFilterOn);
        ClickButton(dialog, app::IDOK);
    });
    ASSERT_TRUE(Window().Execute(res::ID_VIEW_LINES_FILTER));
    EXPECT_EQ(seenAfterFocus, QStringList({"1", "5"}));
    EXPECT_TRUE(emptied.isEmpty()) << emptied.join(",").toStdString();
    EXPECT_EQ(ShowIds(), std::vector<uint32_t>{5});
    EXPECT_EQ(View().m_bFilterMode, 0);

    WhenDialogOpens([&](QDialog& dialog) {
        Add(dialog, "8");
        ClickButton(dialog, F::kIdcFilterOn);
        ClickButton(dialog, app::IDCANCEL);
    });
    ASSERT_TRUE(Window().Execute(res::ID_VIEW_LINES_FILTER));
    EXPECT_EQ(ShowIds(), std::vector<uint32_t>{5});
    EXPECT_EQ(View().m_bFilterMode, 0);
    EXPECT_TRUE(Boxes().empty());

    // A bad ID refuses the focus to OK and to Cancel, once for each press, which then does
    // not take effect; Escape cancels.
    bool openAfterOk = false, openAfterCancel = false, focusOnEdit = false;
    size_t boxesAfterOk = 0;
    WhenDialogOpens([&, this](QDialog& dialog) {
        ClickButton(dialog, F::kIdcFilterOn);
        TypeInto(dialog, F::kIdcLineId, "0");
        ClickButton(dialog, app::IDOK);
        QApplication::processEvents();
        openAfterOk = dialog.isVisible();
        boxesAfterOk = Boxes().size();
        ClickButton(dialog, app::IDCANCEL);
        QApplication::processEvents();
        openAfterCancel = dialog.isVisible();
        focusOnEdit = dialog.focusWidget() == desktop::FindControlWidget(&dialog, F::kIdcLineId);
        if (dialog.focusWidget()) QTest::keyClick(dialog.focusWidget(), Qt::Key_Escape);
    });
    ASSERT_TRUE(Window().Execute(res::ID_VIEW_LINES_FILTER));
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(boxesAfterOk, 1u);
    EXPECT_TRUE(openAfterCancel);
    EXPECT_TRUE(focusOnEdit);
    EXPECT_EQ(Boxes(), std::vector<std::string>(2, "Please enter an integer between 1 and 2147483647."));
    EXPECT_EQ(ShowIds(), std::vector<uint32_t>{5});
    EXPECT_EQ(View().m_bFilterMode, 0);
}

}  // namespace
}  // namespace rastovec::testing
