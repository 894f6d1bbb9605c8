// Dialog templates: every template found, controls inside their dialog with unique ids,
// radio groups as the dialogs use them, fixed layouts kept exactly (their agreement with the
// dialog models that run them: tests/app/dialog_templates_models_test.cpp).
#include "res/dialog_templates.h"
#include "res/resource_ids.h"
#include "tests/res/template_lookup.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace rastovec::res {
namespace {

// Checks the dialog template table from two sides. Some tests walk the whole of
// AllDialogTemplates() and hold each entry to general rules; others fetch chosen templates and
// controls by id and compare them with literal values. The lookups go through Template() and
// Control(), which report a missing entry as a failed expectation and hand back an empty one, so a
// test can go on to its next row. The tests share no changing state and can run in any order, and
// a deliberate change to a template usually needs the matching literals here changed too.
TEST(DialogTemplates, EveryTemplateIsFoundByItsId) {
    // Kept in table order, because the comparison below is between vectors: a new template needs
    // its id at the same place here.
    const std::vector<unsigned> ids = {100, 138, 139, 140, 141, 143, 167,
                                       168, 169, 178, 179, 180, 181, 200, 201, 202,
                                       203, 204, 205, 206, 207, 208, 209, 215, 220};
    std::vector<unsigned> all;
    for (const DialogTemplate& dialog : AllDialogTemplates()) {
        all.push_back(dialog.id);
    }
    // Vector equality covers count, order and duplicates at once, so an extra template fails as
    // surely as a missing one.
    EXPECT_EQ(all, ids);
    for (unsigned id : ids) {
        // A failed lookup returns a template with id 0, so this comparison fails as well instead
        // of reading through a null pointer.
        EXPECT_EQ(Template(id).id, id);
        EXPECT_FALSE(Template(id).controls.empty()) << id;
    }
    // Unknown ids must give null. 142 lies in the gap between 141 and 143, so a search that
    // settled for the nearest entry would be caught.
    EXPECT_EQ(FindDialogTemplate(0), nullptr);
    EXPECT_EQ(FindDialogTemplate(142), nullptr);
}

TEST(DialogTemplates, EveryControlLiesInsideItsDialog) {
    for (const DialogTemplate& dialog : AllDialogTemplates()) {
        for (const DialogControl& c : dialog.controls) {
            // Names the control in each failure below, as the bare numbers would not. The text is
            // appended to a string, so a control without one must hold "" and not null.
            SCOPED_TRACE("template " + std::to_string(dialog.id) + ", control " +
                         std::to_string(c.id) + " \"" + c.text + "\"");
            // Tested apart from the edges, since a control of zero or negative size could still
            // pass the bounds checks that follow.
            EXPECT_GT(c.width, 0);
            EXPECT_GT(c.height, 0);
            EXPECT_GE(c.x, 0);
            EXPECT_GE(c.y, 0);
            // Touching the edge is allowed, crossing it is not. The OK button of template 181 ends
            // at 165 + 50 = 215 of 220 across and at 155 + 14 = 169 of 177 down.
            EXPECT_LE(c.x + c.width, dialog.width);
            EXPECT_LE(c.y + c.height, dialog.height);
        }
    }
}

TEST(DialogTemplates, ControlIdsAreUniqueWithinADialog) {
    for (const DialogTemplate& dialog : AllDialogTemplates()) {
        // A fresh set for each dialog: ids may repeat between dialogs, as 1 does for the OK
        // buttons of 139, 140, 141 and 181.
        std::set<int> seen;
        for (const DialogControl& c : dialog.controls) {
            // IDC_STATIC is the shared id of controls that are not looked up by id, so it may
            // occur many times.
            if (c.id == IDC_STATIC) {
                continue;
            }
            // insert() returns false in `second` when the id is already in the set, which marks
            // the second use.
            EXPECT_TRUE(seen.insert(c.id).second) << "id " << c.id << " twice in " << dialog.id;
        }
    }
}

// What each kind needs: pictures name their bitmap and nothing else does; input controls
// carry an id and no text; labels and buttons have text (the tips window's frame aside);
// at most one default button per dialog; captions where the dialog has a title bar.
TEST(DialogTemplates, ControlsCarryWhatTheirKindNeeds) {
    for (const DialogTemplate& dialog : AllDialogTemplates()) {
        SCOPED_TRACE("template " + std::to_string(dialog.id));
        // Comparing the two conditions checks both directions: a caption without the style fails,
        // and so does the style without a caption. The std::string makes this a comparison of
        // characters, not of pointers.
        EXPECT_EQ(HasStyle(dialog.style, DialogStyle::Caption), std::string(dialog.caption) != "");
        EXPECT_STREQ(dialog.font.face, "MS Sans Serif");
        EXPECT_EQ(dialog.font.pointSize, 8);
        int defaults = 0;
        for (const DialogControl& c : dialog.controls) {
            SCOPED_TRACE("control " + std::to_string(c.id) + " \"" + c.text + "\"");
            // Works both ways: a picture with image id 0 fails, and so does any other kind that
            // names an image.
            EXPECT_EQ(c.kind == ControlKind::Picture, c.imageId != 0);
            switch (c.kind) {
            case ControlKind::Edit:
            case ControlKind::ListBox:
            case ControlKind::ProgressBar:
                EXPECT_NE(c.id, IDC_STATIC);
                EXPECT_STREQ(c.text, "");
                break;
            case ControlKind::PushButton:
            case ControlKind::DefaultPushButton:
            case ControlKind::CheckBox:
            case ControlKind::RadioButton:
                EXPECT_NE(c.id, IDC_STATIC);
                EXPECT_STRNE(c.text, "");
                break;
            case ControlKind::StaticLeft:
            case ControlKind::StaticCentre:
                EXPECT_STRNE(c.text, "");
                break;
            case ControlKind::Slider:
                EXPECT_NE(c.id, IDC_STATIC);
                // The range must hold more than one value, so equal bounds fail too. A slider's
                // text is left unchecked.
                EXPECT_LT(c.low, c.high);
                break;
            // Nothing more to ask of these: a picture's image is checked above the switch, and a
            // group box may lack a text. There is no default case, so a kind added later needs its
            // own case to be checked.
            case ControlKind::GroupBox:
            case ControlKind::Picture:
                break;
            }
            defaults += c.kind == ControlKind::DefaultPushButton ? 1 : 0;
        }
        EXPECT_LE(defaults, 1);
    }
}

// Radio groups as the loader forms them: a radio button with Group opens a group, later radio
// buttons join it until the next control that carries Group.
std::vector<std::vector<int>> RadioGroups(const DialogTemplate& dialog) {
    // Groups and their members come out in template order. Radios 1038 (Group), 1039, 1040, 1049
    // (Group), 1050 give {{1038, 1039, 1040}, {1049, 1050}}.
    std::vector<std::vector<int>> groups;
    // True while a further radio button may join the last group; it is set only after a group has
    // been added, so groups.back() is then valid.
    bool open = false;
    for (const DialogControl& c : dialog.controls) {
        const bool starts = HasStyle(c.style, ControlStyle::Group);
        if (c.kind == ControlKind::RadioButton) {
            // A button that has no group to join is reported but still gets a group of its own,
            // because back() on an empty vector would be undefined.
            if (starts || !open) {
                EXPECT_TRUE(starts) << "radio " << c.id << " of " << dialog.id << " opens no group";
                groups.emplace_back();
                open = true;
            }
            groups.back().push_back(c.id);
        } else if (starts) {
            // Only a control with Group ends the run. A label or edit box without it may stand
            // between two radio buttons of the same group.
            open = false;
        }
    }
    return groups;
}

TEST(DialogTemplates, RadioButtonsFormTheDialogsGroups) {
    using Groups = std::vector<std::vector<int>>;
    // Order inside a group counts: 1043 stands before 1042 in the line filter, and swapping them
    // in the template fails the test.
    const std::map<unsigned, Groups> expected = {
        {IDD_LINE_FILTER, {{1043, 1042}}},
        {IDD_ONE_TOUCH, {{1038, 1039, 1040}, {1049, 1050}}},
        {IDD_STRAIGHT, {{1055, 1056}}},
        {IDD_CUSTOM_THIN, {{1226, 1227}}},
    };
    for (const DialogTemplate& dialog : AllDialogTemplates()) {
        const auto it = expected.find(dialog.id);
        // A dialog not listed above must have no radio buttons at all, so adding some to another
        // dialog means adding it to the map.
        EXPECT_EQ(RadioGroups(dialog), it == expected.end() ? Groups{} : it->second)
            << "template " << dialog.id;
    }
}

TEST(DialogTemplates, FixedSizesAndCaptions) {
    struct Case {
        unsigned id;
        int width;
        int height;
        const char* caption;
    };
    // An empty caption also means no title bar, since the Caption style and the caption text are
    // required to go together.
    const Case cases[] = {
        {138, 187, 85, "Dialog"},
        {139, 165, 135, "Show Lines Filter"},
        {140, 181, 95, "Image Information"},
        {141, 186, 95, "Threshold Value"},
        {143, 154, 135, ""},
        {169, 279, 151, ""},
        {178, 203, 84, "Polyline to Straight Line Option"},
        {179, 221, 165, "Vectorize: Polyline Reduction"},
        {180, 186, 103, "Rastovec Tips & Advice"},
        {181, 220, 177, "Upgrade to Rastovec Pro"},
    };
    for (const Case& c : cases) {
        const DialogTemplate& dialog = Template(c.id);
        EXPECT_EQ(dialog.width, c.width) << c.id;
        EXPECT_EQ(dialog.height, c.height) << c.id;
        EXPECT_STREQ(dialog.caption, c.caption) << c.id;
    }
    // For these two only the caption is fixed, not the size.
    EXPECT_STREQ(Template(IDD_CANNY_PARAMS).caption, "Canny Edge Detection Parameters");
    EXPECT_STREQ(Template(IDD_ONE_TOUCH).caption, "One-Touch Vectorisation Option");
}

TEST(DialogTemplates, WindowStyles) {
    const DialogStyle progress = Template(IDD_PROGRESS).style;
    EXPECT_TRUE(HasStyle(progress, DialogStyle::Visible));
    EXPECT_TRUE(HasStyle(progress, DialogStyle::CentreOnScreen));
    EXPECT_FALSE(HasStyle(progress, DialogStyle::SystemMenu));  // no way to close it by hand
    const DialogStyle tips = Template(IDD_TIPS).style;
    EXPECT_TRUE(HasStyle(tips, DialogStyle::Visible));
    EXPECT_FALSE(HasStyle(tips, DialogStyle::CentreOnScreen));
    EXPECT_FALSE(HasStyle(Template(IDD_SPLASH).style, DialogStyle::Caption));
    EXPECT_TRUE(HasStyle(Template(IDD_SPLASH).style, DialogStyle::Popup));
    // A window is either a child or a pop-up, so the histogram is tested for having the one style
    // and lacking the other.
    const DialogStyle histogram = Template(IDD_HISTOGRAM_BAR).style;
    EXPECT_TRUE(HasStyle(histogram, DialogStyle::Child));
    EXPECT_TRUE(HasStyle(histogram, DialogStyle::SizingFrame));
    EXPECT_FALSE(HasStyle(histogram, DialogStyle::Popup));
}

// Layouts that are fixed to the unit: kind, text, position and size of chosen controls.
TEST(DialogTemplates, FixedLayoutsAreKeptExactly) {
    struct Case {
        unsigned dialog;
        int id;
        ControlKind kind;
        const char* text;
        int x, y, width, height;
    };
    using K = ControlKind;
    const Case cases[] = {
        {138, 2, K::PushButton, "Cancel", 68, 64, 50, 14},
        {138, 1004, K::ProgressBar, "", 7, 44, 173, 11},
        {138, 1044, K::StaticLeft, "status...", 7, 18, 173, 8},
        {139, 1005, K::Edit, "", 7, 16, 26, 14},
        {139, 1012, K::DefaultPushButton, "Add to Show", 35, 16, 50, 14},
        {139, 1006, K::ListBox, "", 7, 38, 78, 90},
        {139, 1, K::PushButton, "OK", 98, 16, 60, 14},
        {139, 1043, K::RadioButton, "On", 106, 106, 40, 10},
        {140, 1, K::DefaultPushButton, "OK", 127, 7, 47, 14},
        {140, 1009, K::Edit, "", 41, 52, 29, 14},
        {140, 1010, K::Edit, "", 79, 26, 29, 14},
        {140, 1011, K::Edit, "", 49, 26, 21, 14},
        {140, 1008, K::Edit, "", 54, 74, 120, 14},
        {141, 1014, K::PushButton, "Upper Bound:", 7, 7, 50, 14},
        {141, 1019, K::Edit, "", 61, 74, 17, 14},
        {141, 1021, K::Edit, "", 103, 74, 17, 14},
        {141, 1, K::DefaultPushButton, "OK", 129, 7, 50, 14},
        {143, 1023, K::CheckBox, "Red", 20, 125, 29, 10},
        {143, 1025, K::CheckBox, "Blue", 102, 125, 30, 10},
        {180, 1067, K::StaticCentre,
         "Rastovec Freeware is taking a long time to process this option.\n\n"
         "You should consider using the more powerful\nRastovec Pro version.",
         7, 5, 172, 50},
        {180, 1068, K::PushButton, "https://www.rastovec.example/pro/", 30, 80, 125, 14},
        {181, 1064, K::PushButton,
         "Visit the Rastovec Pro web site:\nhttps://www.rastovec.example/pro/", 5, 145, 151, 25},
        {181, 1, K::DefaultPushButton, "OK", 165, 155, 50, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("template " + std::to_string(c.dialog) + ", control " + std::to_string(c.id));
        // Ids repeat between dialogs, so a control is found by the pair of template and id.
        const DialogControl& control = Control(c.dialog, c.id);
        EXPECT_EQ(control.kind, c.kind);
        EXPECT_STREQ(control.text, c.text);
        EXPECT_EQ(control.x, c.x);
        EXPECT_EQ(control.y, c.y);
        EXPECT_EQ(control.width, c.width);
        EXPECT_EQ(control.height, c.height);
    }
    // Labels without ids, found by their text.
    const DialogTemplate& filter = Template(IDD_LINE_FILTER);
    // Stops the test on a missing label, as the next line reads through the pointer. The text must
    // match exactly, including the two spaces.
    ASSERT_NE(ControlWithText(filter, "Line  ID:"), nullptr);
    EXPECT_EQ(ControlWithText(filter, "Line  ID:")->y, 5);
    const DialogControl* mode = ControlWithText(filter, "Filter Mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->kind, ControlKind::GroupBox);
    // The lower edge of the box lines up with that of the list box beside it, 38 + 90 = 128.
    EXPECT_EQ(mode->y + mode->height, 128);
    const DialogControl* hight = ControlWithText(Template(IDD_IMAGE_INFO), "Hight:");
    ASSERT_NE(hight, nullptr);
    EXPECT_EQ(hight->x, 79);
    // Taken by position, so the picture must stay the first control of its template; the same
    // holds for the splash window below.
    const DialogControl* picture = &Template(IDD_PRODUCT_INFO).controls[0];
    EXPECT_EQ(picture->kind, ControlKind::Picture);
    EXPECT_EQ(picture->imageId, IDB_PRO_EDITION);
    EXPECT_EQ(Template(IDD_SPLASH).controls[0].imageId, IDB_SPLASH);
}

TEST(DialogTemplates, ControlStylesTheDialogsRelyOn) {
    const ControlStyle list = Control(IDD_LINE_FILTER, IDC_FILTER_LIST).style;
    // Each bit is tested by itself, so a failure prints the value of the one that is missing.
    for (ControlStyle bit : {ControlStyle::Sorted, ControlStyle::MultipleSel,
                             ControlStyle::Notify, ControlStyle::VScroll}) {
        EXPECT_TRUE(HasStyle(list, bit)) << static_cast<unsigned>(bit);
    }
    EXPECT_TRUE(HasStyle(Control(IDD_REDUCTION, IDC_REDUCTION_TOLERANCE).style,
                         ControlStyle::Number));
    EXPECT_TRUE(HasStyle(Control(IDD_REDUCTION, IDC_LINES_REMAINING).style,
                         ControlStyle::ReadOnly));
    EXPECT_TRUE(HasStyle(Control(IDD_REDUCTION, IDC_LINES_SAVED).style, ControlStyle::ReadOnly));
    // The tolerance is typed in by the user while the two line counts are only shown, so ReadOnly
    // must be absent here and present there.
    EXPECT_FALSE(HasStyle(Control(IDD_REDUCTION, IDC_REDUCTION_TOLERANCE).style,
                          ControlStyle::ReadOnly));
    const ControlStyle visit = Control(IDD_PRODUCT_INFO, IDC_VISIT_PRO_EDITION).style;
    EXPECT_TRUE(HasStyle(visit, ControlStyle::Flat));
    // Without this style a push button draws its text on a single line.
    EXPECT_TRUE(HasStyle(visit, ControlStyle::MultiLine));
    EXPECT_TRUE(HasStyle(Control(IDD_PROGRESS, IDC_PROGRESS_BAR).style, ControlStyle::Border));
    for (int id : {1008, 1009, 1010, 1011}) {
        EXPECT_TRUE(HasStyle(Control(IDD_IMAGE_INFO, id).style, ControlStyle::Border)) << id;
    }
}

} // namespace
} // namespace rastovec::res
