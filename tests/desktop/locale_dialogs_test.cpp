// The number fields of the option dialogs in a desktop started under a German locale, whose
// decimal separator is a comma: a field shows its value with a point, OK takes a shown value
// back unchanged, and a typed value is shown again as typed when the dialog is reopened.
#include "app/canny_param_dlg.h"
#include "app/straight_dlg.h"
#include "res/string_ids.h"
#include "tests/desktop/dialog_fixture.h"

#include <clocale>
#include <locale.h>
#include <ostream>

namespace rastovec::testing {
namespace {

// One real-number field: the command that opens its dialog, the setting it edits, a value it
// is opened with, and a value typed into it with the text that shows it.
struct NumberFieldCase {
    const char* name;
    unsigned command;
    int field;
    float app::CRastoSettings::*setting;
    float opening;
    const char* openingText;
    const char* typed;
    float typedValue;
};

void PrintTo(const NumberFieldCase& c, std::ostream* out) { *out << c.name; }

const NumberFieldCase kCases[] = {
    {"CannySigma", res::ID_IMAGE_CANNY_PARAMETERS, app::kIdcCannySigma, &app::CRastoSettings::m_fCannySigma, 0.75f,
     "0.75", "1.5", 1.5f},
    {"StraightTolerance", res::ID_VECTOR_STRAIGHT_OPTION, app::CStraightDlg::kIdcTolerance,
     &app::CRastoSettings::m_fStraightTolerance, 12.25f, "12.25", "0.5", 0.5f},
};

class CommaLocaleField : public DialogShell, public ::testing::WithParamInterface<NumberFieldCase> {
protected:
    void SetUp() override {
        // The program's QApplication has switched the numeric locale from the environment;
        // where the system has no German locale there is nothing to try.
        if (locale_t german = ::newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", nullptr)) {
            ::freelocale(german);
        } else {
            GTEST_SKIP() << "no de_DE.UTF-8 locale on this system";
        }
        ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "numeric locale " << std::setlocale(LC_NUMERIC, nullptr);
        DialogShell::SetUp();
        if (HasFatalFailure()) return;
        OpenPicture(WritePicture("picture.bmp"));
    }
    float& Setting() { return App().*GetParam().setting; }

    // Opens the dialog, reads the field as shown, optionally types text into it, and presses
    // OK; whether the dialog closed on OK.
    bool OkOnce(QString* shown, const char* typed) {
        bool closed = false;
        WhenDialogOpens([&](QDialog& dialog) {
            EXPECT_STREQ(std::localeconv()->decimal_point, ",");  // still while the fields are written
            if (auto* edit = Control<QLineEdit>(dialog, GetParam().field)) *shown = edit->text();
            if (typed) TypeInto(dialog, GetParam().field, typed);
            ClickButton(dialog, app::IDOK);
            QApplication::processEvents();
            closed = !dialog.isVisible();
        });
        EXPECT_TRUE(Window().Execute(GetParam().command));
        return closed;
    }
};

TEST_P(CommaLocaleField, TheShownValueIsTakenBackUnchangedOnOk) {
    const NumberFieldCase& c = GetParam();
    Setting() = c.opening;
    QString shown;
    EXPECT_TRUE(OkOnce(&shown, nullptr));
    EXPECT_EQ(shown.toStdString(), c.openingText);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(Setting(), c.opening);
}

TEST_P(CommaLocaleField, ATypedValueIsShownAsTypedWhenReopenedAndOkKeepsIt) {
    const NumberFieldCase& c = GetParam();
    Setting() = c.opening;
    QString shown;
    EXPECT_TRUE(OkOnce(&shown, c.typed));
    EXPECT_EQ(Setting(), c.typedValue);
    EXPECT_TRUE(OkOnce(&shown, nullptr));
    EXPECT_EQ(shown.toStdString(), c.typed);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(Setting(), c.typedValue);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, CommaLocaleField, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NumberFieldCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rastovec::testing
