// The template loader: dialog units to pixels by the dialog font's base units, controls by
// kind and id, radio groups, frames by style.
#include "desktop/template_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace rastovec::desktop {
namespace {

// Checks dialogs built at run time from numbered templates against numbers taken from those
// templates. The first tests pin the conversion from dialog units to pixels; the later ones build
// dialogs through BuildTemplateDialog, look controls up by id and compare their class, place,
// style and text with what is expected. Expected pixel places are worked out from the font in use,
// so they hold whichever font the machine supplies. Tests that type or click show their dialog
// first, and each test owns the dialogs it builds.
TEST(DialogUnits, ScaleByQuartersOfTheAverageWidthAndEighthsOfTheHeightRounded) {
    const DialogUnits units{6, 13};  // the classic 8-point dialog font
    EXPECT_EQ(units.ToPixelsX(4), 6);
    EXPECT_EQ(units.ToPixelsX(187), 281);   // 280.5 rounds up
    EXPECT_EQ(units.ToPixelsX(173), 260);   // 259.5
    EXPECT_EQ(units.ToPixelsX(7), 11);      // 10.5
    EXPECT_EQ(units.ToPixelsY(85), 138);    // 138.125
    EXPECT_EQ(units.ToPixelsY(14), 23);     // 22.75
    EXPECT_EQ(units.ToPixelsY(11), 18);     // 17.875
    EXPECT_EQ(units.ToPixelsY(4), 7);       // 6.5 rounds up
    EXPECT_EQ(units.ToPixelsX(-7), -11);    // halves away from zero
    // Position and size are converted separately: 68*6/4 = 102, 64*13/8 = 104, 50*6/4 = 75, and
    // 14*13/8 = 22.75, which becomes 23.
    EXPECT_EQ(units.ToPixels(68, 64, 50, 14), QRect(102, 104, 75, 23));
}

TEST(DialogUnits, BaseUnitsComeFromTheFontsMetrics) {
    const QFont font = DialogFontOf(*res::FindDialogTemplate(138));
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Rounding the average to a whole pixel is off by at most half a pixel a letter, so the 52
    // letters together may differ by 52 * 0.5 = 26.
    const DialogUnits units = DialogUnitsOf(font);
    // The average of the 52 letters, to the nearest pixel.
    EXPECT_LE(std::abs(units.baseWidth * 52 - letters), 26);
    EXPECT_EQ(units.baseHeight, metrics.height());
    // A font that measured nothing would pass the average check with 0 against 0; this lower bound
    // rules that out.
    EXPECT_GT(units.baseWidth, 2);
}

// Controls of a few templates in dialog units, as the templates give them.
struct Place {
    unsigned dialog;
    int control;
    int x, y, width, height;
    // Compared with the exact class name from the meta-object, so a subclass with its own Q_OBJECT
    // would not match.
    const char* type;
};

TEST(TemplateLoader, ControlsSitWhereTheirDialogUnitsSayAndAreFoundById) {
    const Place places[] = {
        {138, 2, 68, 64, 50, 14, "QPushButton"},
        {138, 1004, 7, 44, 173, 11, "QProgressBar"},
        {138, 1044, 7, 18, 173, 8, "QLabel"},
        {178, 1054, 7, 27, 40, 14, "QLineEdit"},
        {178, 1055, 7, 49, 136, 10, "QRadioButton"},
        {178, 1, 146, 7, 50, 14, "QPushButton"},
        {179, 1063, 14, 19, 138, 10, "QCheckBox"},
        {179, 1061, 160, 116, 46, 14, "QLineEdit"},
        {139, 1006, 7, 38, 78, 90, "QListWidget"},
        {180, 1068, 30, 80, 125, 14, "QPushButton"},
    };
    for (const Place& p : places) {
        std::unique_ptr<QDialog> dialog(BuildTemplateDialog(p.dialog));
        ASSERT_NE(dialog, nullptr);
        // Taken from the font the built dialog carries, which need not have the 6 by 13 base of
        // the first test.
        const DialogUnits units = DialogUnitsOf(dialog->font());
        const int w = units.baseWidth, h = units.baseHeight;
        QWidget* control = FindControlWidget(dialog.get(), p.control);
        ASSERT_NE(control, nullptr) << p.dialog << "/" << p.control;
        EXPECT_STREQ(control->metaObject()->className(), p.type) << p.control;
        EXPECT_EQ(control->objectName(), QString("id%1").arg(p.control));
        EXPECT_EQ(control->property("controlId").toInt(), p.control);
        EXPECT_EQ(ControlIdOf(control), p.control);
        // Worked out here in floating point instead of through ToPixels, so the loader is not
        // checked against its own arithmetic. Width is rounded on its own, not as the difference
        // of two rounded edges: at base width 6, x 7 and width 173 give 11 and 260, ending at 271,
        // while 180 units alone would give 270.
        const QRect expected(qRound(p.x * w / 4.0), qRound(p.y * h / 8.0), qRound(p.width * w / 4.0),
                             qRound(p.height * h / 8.0));
        // geometry() is relative to the parent widget, so a control moved into a group box that is
        // not at the dialog's origin would fail here.
        EXPECT_EQ(control->geometry(), expected) << p.dialog << "/" << p.control;
    }
    std::unique_ptr<QDialog> progress(BuildTemplateDialog(138));
    const DialogUnits units = UnitsOf(progress.get());
    EXPECT_EQ(progress->size(), QSize(qRound(187 * units.baseWidth / 4.0), qRound(85 * units.baseHeight / 8.0)));
    EXPECT_EQ(progress->windowTitle(), "Dialog");
    // The id for static controls finds nothing, just as an unknown id does; callers get null, not
    // some arbitrary label.
    EXPECT_EQ(FindControlWidget(progress.get(), res::IDC_STATIC), nullptr);
    EXPECT_EQ(FindControlWidget(progress.get(), 9999), nullptr);
    EXPECT_EQ(BuildTemplateDialog(12345), nullptr);
}

TEST(TemplateLoader, ControlsTakeTheirKindsStylesAndTexts) {
    std::unique_ptr<QDialog> reduction(BuildTemplateDialog(179));
    auto* remaining = qobject_cast<QLineEdit*>(FindControlWidget(reduction.get(), 1061));
    auto* tolerance = qobject_cast<QLineEdit*>(FindControlWidget(reduction.get(), 1058));
    auto* ok = qobject_cast<QPushButton*>(FindControlWidget(reduction.get(), 1));
    auto* cancel = qobject_cast<QPushButton*>(FindControlWidget(reduction.get(), 2));
    // qobject_cast gives null for a missing control and for one of the wrong class, so this one
    // check covers both before the pointers are used.
    ASSERT_TRUE(remaining && tolerance && ok && cancel);
    EXPECT_TRUE(remaining->isReadOnly());
    EXPECT_FALSE(tolerance->isReadOnly());
    // A number edit takes digits only.
    reduction->show();
    tolerance->setFocus();
    // The letter, the minus and the point are each dropped without stopping the digits after them,
    // which leaves 123.
    QTest::keyClicks(tolerance, "1a2-3.");
    EXPECT_EQ(tolerance->text(), "123");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(cancel->isDefault());
    EXPECT_EQ(reduction->findChildren<QGroupBox*>().size(), 2);

    std::unique_ptr<QDialog> filter(BuildTemplateDialog(139));
    auto* list = qobject_cast<QListWidget*>(FindControlWidget(filter.get(), 1006));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::MultiSelection);

    std::unique_ptr<QDialog> tips(BuildTemplateDialog(180));
    auto* text = qobject_cast<QLabel*>(FindControlWidget(tips.get(), 1067));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(text->wordWrap());
    EXPECT_EQ(tips->windowTitle(), "Rastovec Tips & Advice");

    std::unique_ptr<QDialog> progress(BuildTemplateDialog(138));
    EXPECT_FALSE(progress->windowFlags() & Qt::WindowCloseButtonHint) << "no close box";
    std::unique_ptr<QDialog> splash(BuildTemplateDialog(169));
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);

    // A single ampersand marks a mnemonic and vanishes; a doubled one stands for one literal
    // ampersand.
    EXPECT_EQ(WithoutMnemonic("&Open && close"), "Open & close");
}

TEST(TemplateLoader, RadioButtonsFormTheTemplatesGroups) {
    // 168: the three methods are one group (the label between them starts none), the two
    // display choices another.
    std::unique_ptr<QDialog> dialog(BuildTemplateDialog(168));
    dialog->show();
    auto radio = [&](int id) { return qobject_cast<QRadioButton*>(FindControlWidget(dialog.get(), id)); };
    QRadioButton* zhang = radio(1038);
    QRadioButton* stentiford = radio(1039);
    QRadioButton* canny = radio(1040);
    QRadioButton* retain = radio(1049);
    QRadioButton* processed = radio(1050);
    ASSERT_TRUE(zhang && stentiford && canny && retain && processed);
    // The click lands near the left edge at half height, on the button's indicator. The middle of
    // a wide control may lie beyond its text, where a radio button ignores clicks.
    QTest::mouseClick(zhang, Qt::LeftButton, {}, QPoint(5, zhang->height() / 2));
    QTest::mouseClick(retain, Qt::LeftButton, {}, QPoint(5, retain->height() / 2));
    // Clicked after the display choice on purpose: if all five buttons shared one group, this
    // click would also clear retain.
    QTest::mouseClick(canny, Qt::LeftButton, {}, QPoint(5, canny->height() / 2));
    EXPECT_FALSE(zhang->isChecked());
    EXPECT_TRUE(canny->isChecked());
    EXPECT_TRUE(retain->isChecked()) << "another group is left alone";
    QTest::mouseClick(processed, Qt::LeftButton, {}, QPoint(5, processed->height() / 2));
    EXPECT_FALSE(retain->isChecked());
    EXPECT_TRUE(canny->isChecked());
    // The clicks cover only five buttons; the count shows that the dialog has no further group.
    EXPECT_EQ(dialog->findChildren<QButtonGroup*>().size(), 2);
}

// Every label of every template shows its whole text in the font its dialog really gets,
// wrapped within its box where it needs more than one line.
TEST(TemplateLoader, EveryLabelShowsItsWholeText) {
    for (const res::DialogTemplate& dialogTemplate : res::AllDialogTemplates()) {
        std::unique_ptr<QDialog> dialog(BuildTemplateDialog(dialogTemplate));
        ASSERT_NE(dialog, nullptr);
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text().isEmpty()) continue;  // pictures and texts set at run time
            const QRect box = label->contentsRect();
            // The text is laid out in the label's own box with its own alignment. Wrapping cannot
            // split a long word, so the result may be too wide as well as too high, and contains()
            // catches both.
            const QRect needed = label->fontMetrics().boundingRect(box, Qt::TextWordWrap | int(label->alignment()),
                                                                   label->text());
            EXPECT_TRUE(box.contains(needed)) << dialogTemplate.id << " \"" << label->text().toStdString() << "\" needs "
                                              << needed.width() << " x " << needed.height() << ", has "
                                              << box.width() << " x " << box.height();
        }
    }
}

TEST(TemplateLoader, PicturesComeFromTheArtwork) {
    std::unique_ptr<QDialog> product(BuildTemplateDialog(181));
    QLabel* picture = nullptr;
    for (QLabel* label : product->findChildren<QLabel*>())
        if (!label->pixmap().isNull()) picture = label;
    ASSERT_NE(picture, nullptr);
    // The size is in device-independent pixels, so a picture with a higher pixel ratio still
    // measures 309 by 164.
    EXPECT_EQ(picture->pixmap().deviceIndependentSize().toSize(), QSize(309, 164));
    const DialogUnits units = UnitsOf(product.get());
    EXPECT_EQ(picture->pos(), QPoint(units.ToPixelsX(7), units.ToPixelsY(7)));

    std::unique_ptr<QDialog> splash(BuildTemplateDialog(169));
    auto* splashPicture = splash->findChild<QLabel*>();
    ASSERT_NE(splashPicture, nullptr);
    EXPECT_EQ(splashPicture->pixmap().deviceIndependentSize().toSize(), QSize(400, 200));
    EXPECT_TRUE(splashPicture->alignment() & Qt::AlignHCenter);
}

}  // namespace
}  // namespace rastovec::desktop
