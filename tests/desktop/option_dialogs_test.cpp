// The option dialogs opened from their commands in the running desktop and filled in through
// their real controls: each opens with the current settings, a refused value keeps it open
// with the focus on the field and changes nothing, OK takes what was typed and clicked, and
// Cancel takes nothing. The image information dialog shows the picture's facts.
#include "app/canny_param_dlg.h"
#include "app/image_info_dlg.h"
#include "app/onetouch_dlg.h"
#include "app/reduction_dlg.h"
#include "app/straight_dlg.h"
#include "app/threshold_dlg.h"
#include "res/dialog_templates.h"
#include "res/string_ids.h"
#include "vector/line_layer.h"
#include "tests/desktop/dialog_fixture.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QLabel>

#include <cstdio>
#include <utility>
#include <vector>

namespace rastovec::testing {
namespace {

using Event = core::HeadlessPlatform::EventType;
using Texts = std::vector<std::pair<int, QString>>;

// One dialog of the table: how its command is reached, the settings it edits (prepared and
// read back as one text), what it shows on opening, a refused entry, and the entries and
// clicks that make the values confirmed by OK.
struct DialogCase {
    const char* name;
    unsigned command;
    // Runs in SetUp once the picture is open, so it may write both to the application's settings
    // and to the view or its document.
    std::function<void(app::CRastoApp&, app::CRastoView&)> prepare;
    // Called before the dialog opens, during a refusal and after it closes. A setting left out of
    // this text could change without either test noticing.
    std::function<std::string(const app::CRastoApp&, const app::CRastoView&)> state;
    // Control and text pairs, compared one by one. An empty list checks no field, as in the
    // OneTouch case, whose dialog is checked by its buttons alone.
    Texts opening;
    std::vector<int> checkedAtOpening;
    Texts refused;        // typed before the first OK, which refuses
    int refusedField;     // where the focus stays; 0: the dialog refuses nothing
    const char* refusal;  // the message shown
    // These follow the refused texts in the same open dialog, so they must cover each field that
    // was given a bad value. Otherwise the second OK would be refused as well.
    Texts entries;        // typed then
    // Clicked after the entries are typed. A click on a check box toggles it, so the result
    // depends on what prepare set, while a click on a radio button selects it.
    std::vector<int> clicks;
    std::string confirmed;  // the state after OK
};

// The values go through C variadic arguments, so each conversion must suit the promoted type: a
// float arrives as a double for %g, a bool as an int for %d. Text beyond 159 characters is cut
// off.
std::string Format(const char* format, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

const DialogCase kCases[] = {
    {"Threshold", res::ID_IMAGE_THRESHOLD,
     [](app::CRastoApp&, app::CRastoView& view) {
         // Red is the lowest byte and blue the highest: 0x030201 opens as red 1, green 2, blue 3,
         // and 0xF0E0D0 as red 208, green 224, blue 240. Six different values reveal any swapped
         // fields.
         view.m_dwLowerBound = 0x030201;
         view.m_dwUpperBound = 0xF0E0D0;
     },
     [](const app::CRastoApp&, const app::CRastoView& view) {
         // In hexadecimal the blue byte comes first, so the confirmed lower bound 10, 20, 30 reads
         // 1E140A and the upper bound 200, 210, 220 reads DCD2C8.
         return Format("lower %06X upper %06X", view.m_dwLowerBound, view.m_dwUpperBound);
     },
     {{app::kIdcUpperRed, "208"}, {app::kIdcUpperGreen, "224"}, {app::kIdcUpperBlue, "240"},
      {app::kIdcLowerRed, "1"}, {app::kIdcLowerGreen, "2"}, {app::kIdcLowerBlue, "3"}},
     {},
     // Two bad fields: the exchange runs from the lower blue up, so that one is refused.
     {{app::kIdcUpperRed, "300"}, {app::kIdcLowerBlue, "-1"}},
     app::kIdcLowerBlue, "Please enter an integer between 0 and 255.",
     {{app::kIdcUpperRed, "200"}, {app::kIdcUpperGreen, "210"}, {app::kIdcUpperBlue, "220"},
      {app::kIdcLowerRed, "10"}, {app::kIdcLowerGreen, "20"}, {app::kIdcLowerBlue, "30"}},
     {},
     "lower 1E140A upper DCD2C8"},
    {"Canny", res::ID_IMAGE_CANNY_PARAMETERS,
     [](app::CRastoApp& rasto, app::CRastoView&) {
         // 1.5 and the later 2.25 are exact in binary, so the float setting prints through %g
         // without rounding digits.
         rasto.m_fCannySigma = 1.5f;
         rasto.m_nCannyHigh = 200;
         rasto.m_nCannyLow = 50;
     },
     [](const app::CRastoApp& rasto, const app::CRastoView&) {
         return Format("sigma %g high %d low %d", rasto.m_fCannySigma, rasto.m_nCannyHigh, rasto.m_nCannyLow);
     },
     {{app::kIdcCannySigma, "1.5"}, {app::kIdcCannyHigh, "200"}, {app::kIdcCannyLow, "50"}},
     {},
     {{app::kIdcCannyHigh, "2x"}},
     app::kIdcCannyHigh, "Please enter an integer.",
     {{app::kIdcCannyHigh, "180"}, {app::kIdcCannyLow, "40"}, {app::kIdcCannySigma, "2.25"}},
     {},
     "sigma 2.25 high 180 low 40"},
    {"OneTouch", res::ID_VECTOR_ONE_TOUCH_OPTION,
     [](app::CRastoApp& rasto, app::CRastoView&) {
         // Method 0 corresponds to the first radio button checked at opening, and the click on
         // kIdcCanny turns it into 2. kIdcUseProcessed is the counterpart of kIdcRetainOriginal
         // and brings the flag from 1 to 0.
         rasto.m_nOneTouchMethod = 0;
         rasto.m_bRetainOriginal = 1;
     },
     [](const app::CRastoApp& rasto, const app::CRastoView&) {
         return Format("method %d retain %d", rasto.m_nOneTouchMethod, rasto.m_bRetainOriginal);
     },
     {},
     {app::COneTouchDlg::kIdcZhangSuen, app::COneTouchDlg::kIdcRetainOriginal},
     {}, 0, "",
     {},
     {app::COneTouchDlg::kIdcCanny, app::COneTouchDlg::kIdcUseProcessed},
     "method 2 retain 0"},
    {"Reduction", res::ID_VECTOR_REDUCTION_OPTION,
     [](app::CRastoApp& rasto, app::CRastoView& view) {
         // The field holds ten times the setting as a whole number: 0.5 opens as 5, and a typed 25
         // is stored as 2.5. The accepted 1 to 100 therefore stands for 0.1 to 10.
         rasto.m_dReductionTolerance = 0.5;
         rasto.m_bReducePolylines = 1;
         rasto.m_bSmoothPolylines = 1;
         // The two counts belong to the document, not to the settings. They are part of the state
         // text so that the 99 typed into the remaining count would show up if OK took it.
         view.GetDocument().m_nLinesRemaining = 7;
         view.GetDocument().m_nLinesSaved = 3;
     },
     [](const app::CRastoApp& rasto, const app::CRastoView& view) {
         return Format("tolerance %g reduce %d smooth %d remaining %d saved %d", rasto.m_dReductionTolerance,
                       rasto.m_bReducePolylines, rasto.m_bSmoothPolylines, view.GetDocument().m_nLinesRemaining,
                       view.GetDocument().m_nLinesSaved);
     },
     {{app::CReductionDlg::kIdcTolerance, "5"}, {app::CReductionDlg::kIdcRemaining, "7"},
      {app::CReductionDlg::kIdcSaved, "3"}},
     {app::CReductionDlg::kIdcReduce, app::CReductionDlg::kIdcSmooth},
     {{app::CReductionDlg::kIdcTolerance, "101"}},
     app::CReductionDlg::kIdcTolerance, "Please enter an integer between 1 and 100.",
     // The statistics are shown only: what is typed there is not taken.
     {{app::CReductionDlg::kIdcTolerance, "25"}, {app::CReductionDlg::kIdcRemaining, "99"}},
     {app::CReductionDlg::kIdcReduce},
     "tolerance 2.5 reduce 0 smooth 1 remaining 7 saved 3"},
    {"Straight", res::ID_VECTOR_STRAIGHT_OPTION,
     [](app::CRastoApp& rasto, app::CRastoView&) {
         // The mode is a radio choice: 1 opens with kIdcForced checked, and the click on
         // kIdcProgramDecide makes it 2. The refused 360.5 lies just above the upper limit of 360.
         rasto.m_fStraightTolerance = 10;
         rasto.m_nStraightMode = 1;
     },
     [](const app::CRastoApp& rasto, const app::CRastoView&) {
         return Format("tolerance %g mode %d", rasto.m_fStraightTolerance, rasto.m_nStraightMode);
     },
     {{app::CStraightDlg::kIdcTolerance, "10"}},
     {app::CStraightDlg::kIdcForced},
     {{app::CStraightDlg::kIdcTolerance, "360.5"}},
     app::CStraightDlg::kIdcTolerance, "Please enter a number between 0 and 360.",
     {{app::CStraightDlg::kIdcTolerance, "12.5"}},
     {app::CStraightDlg::kIdcProgramDecide},
     "tolerance 12.5 mode 2"},
    {"TracingNetwork", res::ID_VECTOR_TRACING_OPTIONS,
     [](app::CRastoApp& rasto, app::CRastoView&) {
         // This case and the next open the same dialog through the same command, and each prepares
         // and reads back just its own half of the fields. The junctions box starts checked, so
         // its single click clears it.
         rasto.m_bCleanJunctions = true;
         rasto.m_dPruneSpurs = 1.5;
         rasto.m_dJoinAngle = 30;
         rasto.m_dBridgeGaps = 10;
     },
     [](const app::CRastoApp& rasto, const app::CRastoView&) {
         return Format("junctions %d spurs %g join %g gaps %g", rasto.m_bCleanJunctions, rasto.m_dPruneSpurs,
                       rasto.m_dJoinAngle, rasto.m_dBridgeGaps);
     },
     {{res::IDC_TRACE_SPURS, "1.5"}, {res::IDC_TRACE_JOIN, "30"}, {res::IDC_TRACE_GAPS, "10"}},
     {res::IDC_TRACE_JUNCTIONS},
     {{res::IDC_TRACE_JOIN, "181"}},
     res::IDC_TRACE_JOIN, "Please enter a number between 0 and 180.",
     {{res::IDC_TRACE_SPURS, "2"}, {res::IDC_TRACE_JOIN, "45"}, {res::IDC_TRACE_GAPS, "0"}},
     {res::IDC_TRACE_JUNCTIONS},
     "junctions 0 spurs 2 join 45 gaps 0"},
    {"TracingLayers", res::ID_VECTOR_TRACING_OPTIONS,
     [](app::CRastoApp& rasto, app::CRastoView&) {
         // Four colour layers open with the box checked and 4 in its field. No click follows, so
         // the box stays checked and the typed 6 counts. The refused "5,2" fails because its
         // bounds descend.
         rasto.m_nColourLayers = 4;
         rasto.m_widthLayers = {2.0, 5.0};
     },
     [](const app::CRastoApp& rasto, const app::CRastoView&) {
         // The text returned by WidthBoundsText is a temporary that lives to the end of this full
         // expression, so its c_str() is still valid inside Format. It writes no space after the
         // comma, hence "1.5, 4" comes back as "1.5,4".
         return Format("colours %d widths %s", rasto.m_nColourLayers, vector::WidthBoundsText(rasto.m_widthLayers).c_str());
     },
     {{res::IDC_TRACE_COLOUR_CLASSES, "4"}, {res::IDC_TRACE_WIDTH_CLASSES, "2,5"}},
     {res::IDC_TRACE_COLOUR_LAYERS},
     {{res::IDC_TRACE_WIDTH_CLASSES, "5,2"}},
     res::IDC_TRACE_WIDTH_CLASSES,
     "Please enter the width classes as ascending stroke widths in pixels (above 0, up to 1000) separated by commas, "
     "or leave the field empty.",
     {{res::IDC_TRACE_COLOUR_CLASSES, "6"}, {res::IDC_TRACE_WIDTH_CLASSES, "1.5, 4"}},
     {},
     "colours 6 widths 1.5,4"},
};

// Runs both tests below for each row of kCases. The tests hold no knowledge of a particular
// dialog, so a new dialog needs a new row and no new test code.
class OptionDialog : public DialogShell, public ::testing::WithParamInterface<DialogCase> {
protected:
    void SetUp() override {
        DialogShell::SetUp();
        // A fatal assertion in the base SetUp returns from that function only. Without this check
        // the picture would be opened in a desktop that had failed to start.
        if (HasFatalFailure()) return;
        app::CRastoView& view = OpenPicture(WritePicture("picture.bmp"));
        GetParam().prepare(App(), view);
        // Taken after prepare, so that "unchanged" is measured against what the settings really
        // hold and not against a text repeated in the table.
        m_before = GetParam().state(App(), view);
    }
    // Reads the live settings at each call, which lets a test look at them while the dialog is
    // still open.
    std::string State() { return GetParam().state(App(), View()); }
    static void Enter(QDialog& dialog, const Texts& texts) {
        for (const auto& [id, text] : texts) TypeInto(dialog, id, text);
    }
    std::string m_before;
};

// Valid entries and clicks are made before Cancel, the same ones that OK confirms in the next
// test. An unchanged state thus shows that Cancel dropped real changes.
TEST_P(OptionDialog, OpensWithTheSettingsAndCancelTakesNothing) {
    const DialogCase& c = GetParam();
    WhenDialogOpens([&](QDialog& dialog) {
        for (const auto& [id, text] : c.opening) {
            if (auto* edit = Control<QLineEdit>(dialog, id)) {
                EXPECT_EQ(edit->text(), text) << id;
            }
        }
        for (const int id : c.checkedAtOpening) {
            if (auto* button = Control<QAbstractButton>(dialog, id)) {
                EXPECT_TRUE(button->isChecked()) << id;
            }
        }
        Enter(dialog, c.entries);
        for (const int id : c.clicks) ClickButton(dialog, id);
        ClickButton(dialog, app::IDCANCEL);
    });
    // The dialog runs inside this call, so the callback has to be registered beforehand, and the
    // checks below see the state after closing.
    ASSERT_TRUE(Window().Execute(c.command));
    EXPECT_EQ(State(), m_before);
    EXPECT_TRUE(Boxes().empty());
}

TEST_P(OptionDialog, ARefusedValueKeepsItOpenWithTheFocusThereThenOkTakesTheEntries) {
    const DialogCase& c = GetParam();
    bool stayedOpen = false, focusOnField = false;
    std::string whileRefused;
    WhenDialogOpens([&](QDialog& dialog) {
        if (c.refusedField != 0) {
            Enter(dialog, c.refused);
            ClickButton(dialog, app::IDOK);
            // Lets a close that is still queued take effect first; otherwise a dialog about to
            // close could be taken for one that stayed open.
            QApplication::processEvents();
            stayedOpen = dialog.isVisible();
            focusOnField = dialog.focusWidget() == desktop::FindControlWidget(&dialog, c.refusedField);
            // Read before the good entries are typed, so it catches a refused OK that has already
            // stored some of the fields.
            whileRefused = State();
        }
        Enter(dialog, c.entries);
        for (const int id : c.clicks) ClickButton(dialog, id);
        ClickButton(dialog, app::IDOK);
    });
    ASSERT_TRUE(Window().Execute(c.command));
    if (c.refusedField != 0) {
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(focusOnField);
        EXPECT_EQ(whileRefused, m_before);
        // Exactly one message covers both presses of OK: the first stops at one bad field, even
        // with two of them in the Threshold case, and the second refuses nothing.
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.refusal});
    } else {
        EXPECT_TRUE(Boxes().empty());
    }
    EXPECT_EQ(State(), c.confirmed);
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters and
// digits, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Dialogs, OptionDialog, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

// The colour buttons open the chooser; its colour fills the three fields of its bound, and the
// view's bounds change only when the dialog's OK is pressed.
TEST_F(DialogShell, ThresholdColourButtonsFillTheFieldsAndOnlyOkSetsTheBounds) {
    app::CRastoView& view = OpenPicture(WritePicture("picture.bmp"));
    view.m_dwLowerBound = 0x000000;
    view.m_dwUpperBound = 0xFFFFFF;
    // Has to be called before the click that opens the chooser. The zero timer then fires in the
    // chooser's own event loop, when the chooser is the active modal widget. The colour is
    // captured by value because the parameter is gone by that time.
    const auto answerChooser = [](QColor colour) {
        QTimer::singleShot(0, qApp, [colour] {
            auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr) << "no colour chooser";
            chooser->setCurrentColor(colour);
            chooser->accept();
        });
    };
    QString lower[3];
    // Starts at a value other than the expected 0, so the check fails if the callback never gets
    // as far as reading the bound.
    uint32_t boundsWhileOpen = 1;
    WhenDialogOpens([&](QDialog& dialog) {
        answerChooser(QColor(40, 50, 60));
        ClickButton(dialog, app::kIdcLowerBoundButton);
        // Relies on the red, green and blue fields having consecutive control numbers.
        for (int i = 0; i < 3; ++i)
            if (auto* edit = Control<QLineEdit>(dialog, app::kIdcLowerRed + i)) lower[i] = edit->text();
        boundsWhileOpen = view.m_dwLowerBound;
        ClickButton(dialog, app::IDOK);
    });
    ASSERT_TRUE(Window().Execute(res::ID_IMAGE_THRESHOLD));
    EXPECT_EQ(lower[0], "40");
    EXPECT_EQ(lower[1], "50");
    EXPECT_EQ(lower[2], "60");
    EXPECT_EQ(boundsWhileOpen, 0u);
    // Red goes into the low byte: 40, 50, 60 become 0x3C3228.
    EXPECT_EQ(view.m_dwLowerBound, 40u | 50u << 8 | 60u << 16);
    EXPECT_EQ(view.m_dwUpperBound, 0xFFFFFFu);
}

// The file's name without its folders, the depth and the size; what is typed has no effect.
// A name holding a backslash (written elsewhere) shows its last part too.
TEST_F(DialogShell, ImageInformationShowsTheNameDepthAndSize) {
    using D = app::CImageInfoDlg;
    // Both pairs deduce to two const char pointers, whatever the lengths of the literals, which
    // the braced list needs in order to have a single element type.
    for (const auto& [file, shownName] : {std::pair{"facts.bmp", "facts.bmp"}, std::pair{"dir\\other.bmp", "other.bmp"}}) {
        OpenPicture(WritePicture(file));
        Texts shown;
        WhenDialogOpens([&](QDialog& dialog) {
            // The order of the controls here is also the order of the pairs expected below.
            for (const int id : {D::kIdcFileName, D::kIdcWidth, D::kIdcHeight, D::kIdcDepth})
                if (auto* edit = Control<QLineEdit>(dialog, id)) shown.emplace_back(id, edit->text());
            TypeInto(dialog, D::kIdcWidth, "999");
            ClickButton(dialog, app::IDOK);
        });
        ASSERT_TRUE(Window().Execute(res::ID_IMAGE_INFORMATION));
        EXPECT_EQ(shown, (Texts{{D::kIdcFileName, shownName}, {D::kIdcWidth, "20"}, {D::kIdcHeight, "12"},
                                {D::kIdcDepth, "24"}}));
        // The 999 typed into the width field must not have reached the picture.
        EXPECT_EQ(ActiveDocument()->m_dibImage.GetWidth(), 20);
    }
}

// Every label of the dialog shows its whole text in the font the dialog really has: "Depth
// (Bit):" wrapped onto a line its box did not have showed only "Depth".
TEST_F(DialogShell, ImageInformationShowsEveryLabelWhole) {
    OpenPicture(WritePicture("labels.bmp"));
    std::vector<std::string> labels;
    WhenDialogOpens([&](QDialog& dialog) {
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            labels.push_back(label->text().toStdString());
            const QRect box = label->contentsRect();
            // Measures the text wrapped at the box's own width. A text needing one line more than
            // the box has room for yields a rectangle taller than the box, and the containment
            // check fails.
            const QRect needed = label->fontMetrics().boundingRect(box, Qt::TextWordWrap | int(label->alignment()),
                                                                   label->text());
            EXPECT_TRUE(box.contains(needed)) << label->text().toStdString() << ": needs " << needed.width() << " x "
                                              << needed.height() << ", has " << box.width() << " x " << box.height();
            EXPECT_TRUE(label->isVisible());
        }
        ClickButton(dialog, app::IDOK);
    });
    ASSERT_TRUE(Window().Execute(res::ID_IMAGE_INFORMATION));
    // Comparing the whole list also guards the loop: had no label been found, its checks would
    // have passed without testing anything.
    EXPECT_EQ(labels, (std::vector<std::string>{"Width:", "Hight:", "Depth (Bit):", "File name:"}));
}

}  // namespace
}  // namespace rastovec::testing
