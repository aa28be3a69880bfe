// A framework form's own events bound by its description: moving the form and a theme change reach
// the handlers the description names, and a description writes them back by those names.
#include "Cl.FormReader.h"
#include "Cl.FormWriter.h"
#include "FormTestSupport.h"
#include "Lumo.Forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Cl::Classes::TObject;
using Cl::Graphics::TColor;
using Lumo::Forms::FXForm;
using Lumo::Forms::FXFormInit;
using Lumo::ThemeManager::ThemeManager;
using Lumo::Types::FXDarkSetting;
using Lumo::Types::FXThemeType;

namespace {

// A form that reads the description it is given, as a designed form reads its own.
class TBoundForm : public FXForm {
public:
    // ByDerived goes with the FinishCreate call below: this class ends the creation itself, once
    // the description has been read.
    explicit TBoundForm(const std::wstring& Description) : FXForm(nullptr, FXFormInit::ByDerived)
    {
        // The base constructor has returned by now, so the virtual ClassInfo() already yields
        // TBoundForm's table with the two handler names in it.
        Cl::FormReader::ReadComponentText(Description, this);
        FinishCreate(false);
    }

    static const Cl::TypInfo::TClassInfo& StaticClassInfo()
    {
        // Built once, on the first call, on top of FXForm's own info. The strings are the names a
        // description has to use.
        static const Cl::TypInfo::TClassInfo info =
            Cl::TypInfo::TClassInfoBuilder<TBoundForm>(L"TBoundForm", &FXForm::StaticClassInfo())
                .Handler(L"FormMove", &TBoundForm::FormMove)
                .Handler(L"FormThemeChange", &TBoundForm::FormThemeChange)
                .Build();
        return info;
    }
    const Cl::TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // It takes a sender and nothing else, which is why the second test can offer it as a handler
    // that does not fit OnThemeChange.
    void FormMove(TObject* Sender) { Moves.push_back(Sender); }
    void FormThemeChange(TObject* Sender, FXThemeType Change, bool Dark, TColor)
    {
        EXPECT_EQ(Sender, this);
        Changes.emplace_back(Change, Dark);
    }

    // Both lists are constructed before the constructor's body runs, so a handler called while the
    // description is read can already append to them.
    std::vector<TObject*> Moves;
    std::vector<std::pair<FXThemeType, bool>> Changes;
};

TEST(FormEvents, ADescriptionBindsOnMoveAndOnThemeChange)
{
    // Declared before the form, so the form is destroyed before the environment finalizes the
    // theme manager.
    FormTests::FormEnvironment environment;
    TBoundForm form(L"object Bound: TBoundForm\n"
                    L"  Position = poDesigned\n"
                    L"  OnMove = FormMove\n"
                    L"  OnThemeChange = FormThemeChange\n"
                    L"end\n");
    ASSERT_TRUE(form.OnMove());
    ASSERT_TRUE(form.OnThemeChange());

    // Placed off the screen and given its window first; the list is then cleared so that just the
    // next move is counted.
    form.SetBounds(-3000, 0, 600, 400);
    form.HandleNeeded();
    form.Moves.clear();
    // The size stays at 600 by 400, so this is a move and no resize.
    form.SetBounds(-2900, 10, 600, 400);
    EXPECT_EQ(form.Moves, std::vector<TObject*>{&form});

    form.Changes.clear();
    // The environment starts in ForceLight, so this is a real change of theme.
    ThemeManager->SetDarkThemeMode(FXDarkSetting::ForceDark);
    ASSERT_FALSE(form.Changes.empty());
    EXPECT_EQ(form.Changes.back(), (std::pair{FXThemeType::AppTheme, true}));

    // Written back by the handlers' names.
    const std::wstring text = Cl::FormWriter::WriteComponentText(form);
    // The line breaks on both sides pin the whole line, with its indent of two spaces and nothing
    // after the name.
    EXPECT_NE(text.find(L"\r\n  OnMove = FormMove\r\n"), std::wstring::npos) << Cl::SysUtils::Utf8FromWide(text);
    EXPECT_NE(text.find(L"\r\n  OnThemeChange = FormThemeChange\r\n"), std::wstring::npos);
}

TEST(FormEvents, AHandlerOfTheWrongKindIsAReadError)
{
    FormTests::FormEnvironment environment;
    try {
        TBoundForm form(L"object Bound: TBoundForm\n  OnThemeChange = FormMove\nend\n");
        // Reached if the constructor returns without throwing; it records the failure and lets the
        // test run on.
        ADD_FAILURE() << "a move handler took the theme event";
    } catch (const Cl::SysUtils::EReadError& e) {
        EXPECT_EQ(e.Message(), L"Line 2: Handler FormMove does not fit the event OnThemeChange of Bound (TBoundForm)");
    }
}

} // namespace
