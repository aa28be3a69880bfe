// The uninstaller window's tree built in code, the way its form description builds it: every
// control lands where the window's table puts it, at 96 dpi and scaled by 3/2.
#include "Cl.ExtCtrls.h"
#include "ControlTestSupport.h"
#include "Lumo.Graphics.h"
#include "Lumo.Layouts.h"
#include "Lumo.TextBox.h"
#include "WindowLayoutTable.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ControlTests;
using Cl::Controls::TAlign;
using Cl::Controls::TControl;
using Lumo::Layouts::FXLayout;
using Lumo::TextBox::FXTextBox;

namespace {

// Builds the tree before each test with the designed bounds, then leaves it to alignment and
// margins to produce the real ones. The tests therefore check the layout rules, not just the
// numbers passed in here.
class WindowLayoutFixture : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        Form->SetBorderStyle(Cl::Forms::TFormBorderStyle::bsSingle);
        Form->SetBorderIcons(Cl::Forms::TBorderIcons{Cl::Forms::TBorderIcon::biSystemMenu});
        Form->SetClientSize(734, 461);
        Form->SetColor(Cl::Graphics::clBtnFace);

        // A plain panel serves as the cover, as only its place is compared. The table puts it at
        // top 25 with height 433: 3 pixels below the 22 pixel title bar, and ending at 458, 3
        // pixels above the client's lower edge of 461.
        Cover = new Cl::ExtCtrls::TPanel(Form);
        Cover->SetName(L"Cover_Image");
        Cover->SetBounds(8, 25, 225, 433);
        Cover->SetAlignWithMargins(true);
        Cover->Margins()->SetLeft(8);
        Cover->SetAlign(TAlign::alLeft);
        Cover->SetParent(Form);

        // Created after the cover, yet it takes the full width of 734 and the cover begins below
        // it: top-aligned controls get their space before left-aligned ones, whatever the order of
        // creation.
        TitleBar = Layout(L"TitleBarPanel1", Form, TAlign::alTop, 0, 0, 734, 22);
        TitleBar->SetAlignWithMargins(false);

        Main = Layout(L"Main_Container", Form, TAlign::alClient, 256, 42, 458, 399);
        // The 20 pixels on each side give the table's numbers: the top is 22 + 20 = 42, the width
        // 734 - 256 - 20 = 458 and the height 461 - 42 - 20 = 399.
        Main->MarginsFill()->SetHorizontal(20);
        Main->MarginsFill()->SetVertical(20);
        Panels = Layout(L"Panels_Container", Main, TAlign::alClient, 0, 0, 458, 359);
        Buttons = Layout(L"Buttons_Container", Main, TAlign::alBottom, 0, 364, 458, 35);
        // The gap above the buttons comes out of the panels' share: 399 - 35 - 5 leaves them 359.
        Buttons->MarginsFill()->SetTop(5);
        Next = Layout(L"Navigation_Next", Buttons, TAlign::alRight, 318, 0, 140, 35);
        Next->SetTag(2);

        // All pages fill the same container and so share the same bounds. The tag carries the
        // page's number from the table.
        for (const auto& [name, page] : WindowLayout::Pages())
            Layout(name, Panels, TAlign::alClient, 0, 0, 458, 359)->SetTag(page);
        // The loop keeps no pointers, so the page is fetched by name. The cast is unchecked: the
        // name must stay in Pages(), as the controls below take this page as their parent.
        Welcome = static_cast<FXLayout*>(Form->FindComponent(L"Page_Welcome"));
        // Controls aligned the same way line up by their designed places, as the description gives them.
        Header = Layout(L"FXLayout1", Welcome, TAlign::alTop, 0, 0, 458, 70);
        Logo = Layout(L"Installer_Logo", Header, TAlign::alLeft, 0, 0, 80, 70);
        Title =
            Text(L"Program_title", Header, TAlign::alClient, 80, 0, 378, 70, L"Welcome to Quills Ondaline uninstaller");
        // Keeps the title at the 378 by 70 left beside the logo instead of letting its text decide
        // the size.
        Title->SetAutoSize(false);
        Title->SetWordWrap(true);
        // The height of 75 is only a starting value. Unlike the title, this box keeps sizing
        // itself to its wrapped text, and the option below moves with it.
        Intro = Text(L"Program_Install_Description", Welcome, TAlign::alTop, 0, 75, 458, 75, WindowLayout::IntroText);
        Intro->MarginsFill()->SetTop(5);
        Intro->SetLayoutVertical(Lumo::Types::FXLayout::Beginning);
        Intro->SetWordWrap(true);
        Intro->SetTabStop(true);
        // The designed top is 75 + 75 + 25 = 175. Once the introduction has its real height, say
        // 72, the option ends up at 172.
        Option = Layout(L"Option_RemoveProgramData", Welcome, TAlign::alTop, 0, 175, 458, 30);
        Option->MarginsFill()->SetTop(25);
    }

    FXLayout* Layout(const wchar_t* name, Cl::Controls::TWinControl* parent, TAlign align, int left, int top, int width,
                     int height)
    {
        // The form owns each control however deep its parent lies, which is why FindComponent on
        // the form can reach all of them by name. The bounds are set before the parent, so that
        // alignment within it starts from the designed place.
        auto* layout = new FXLayout(Form);
        layout->SetName(name);
        layout->SetBounds(left, top, width, height);
        layout->SetAlign(align);
        layout->SetParent(parent);
        return layout;
    }
    FXTextBox* Text(const wchar_t* name, Cl::Controls::TWinControl* parent, TAlign align, int left, int top, int width,
                    int height, const std::wstring& text)
    {
        auto* box = new FXTextBox(Form);
        box->SetName(name);
        box->SetBounds(left, top, width, height);
        box->Font()->SetHeight(24);
        box->Font()->SetColor(0x1B1B1A);
        box->SetText(text);
        box->SetAlign(align);
        box->SetParent(parent);
        return box;
    }

    // The height the wrapped introduction takes in its current font and width.
    int IntroHeight() const
    {
        // Depends on the box's present width and font, so it has to be taken after the form is
        // shown, and taken again after any scaling.
        return WindowLayout::WrappedHeight(Intro->Font(), WindowLayout::IntroText, Intro->ClientRect());
    }

    // The cast is unchecked, so the name must belong to a control. Callers test the result for
    // null before using it.
    TControl* Named(const wchar_t* name) const { return static_cast<TControl*>(Form->FindComponent(name)); }

    // Plain pointers into the form's tree, set in SetUp. The fixture deletes none of them.
    Cl::ExtCtrls::TPanel* Cover = nullptr;
    FXLayout* TitleBar = nullptr;
    FXLayout* Main = nullptr;
    FXLayout* Panels = nullptr;
    FXLayout* Buttons = nullptr;
    FXLayout* Next = nullptr;
    FXLayout* Welcome = nullptr;
    FXLayout* Header = nullptr;
    FXLayout* Logo = nullptr;
    FXTextBox* Title = nullptr;
    FXTextBox* Intro = nullptr;
    FXLayout* Option = nullptr;
};

} // namespace

TEST_F(WindowLayoutFixture, EveryControlLiesWhereTheTableSaysAt96Dpi)
{
    ShowForm();
    EXPECT_EQ(Form->ClientWidth(), 734);
    EXPECT_EQ(Form->ClientHeight(), 461);
    // Three lines of the introduction in this font, whatever the platform's font is exactly.
    EXPECT_GT(IntroHeight(), 40);
    // The expected places are compared exactly, without tolerance, as nothing has been scaled. The
    // measured height is passed in because both the introduction's height and the option's top
    // depend on it.
    for (const WindowLayout::TPlace& e : WindowLayout::Table(IntroHeight())) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(e.Name)));
        TControl* control = Named(e.Name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Left(), e.Left);
        EXPECT_EQ(control->Top(), e.Top);
        EXPECT_EQ(control->Width(), e.Width);
        EXPECT_EQ(control->Height(), e.Height);
    }
}

// Scaled by 3/2 everything is half as large again; sizes the class library rounds may be a pixel or
// two off the exact product, and the introduction re-wraps in its larger font.
TEST_F(WindowLayoutFixture, EveryControlScalesByThreeHalves)
{
    ShowForm();
    const int designedFont = Intro->Font()->Height();
    // Taken before scaling, since the measured height changes with the font afterwards.
    const std::vector<WindowLayout::TPlace> designed = WindowLayout::Table(IntroHeight());
    Form->ChangeScale(3, 2, true);
    MessagePump::ServeFor(10);
    // The font goes from 24 to 36, and the margins of 20 have to grow along with the controls, to
    // 30.
    EXPECT_EQ(Intro->Font()->Height(), designedFont * 3 / 2);
    EXPECT_EQ(Main->MarginsFill()->Horizontal(), 30);
    const int intro = IntroHeight();
    for (const WindowLayout::TPlace& e : designed) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(e.Name)));
        TControl* control = Named(e.Name);
        ASSERT_NE(control, nullptr);
        const bool isIntro = control == Intro;
        const bool belowIntro = control == Option;
        // Halves round away from zero: 225 becomes 337.5 and then 338. The class library may round
        // differently, hence the tolerance of 2.
        auto scaled = [](int value) { return static_cast<int>(std::lround(value * 1.5)); };
        EXPECT_NEAR(control->Left(), scaled(e.Left), 2);
        EXPECT_NEAR(control->Width(), scaled(e.Width), 2);
        if (isIntro) {
            EXPECT_NEAR(control->Top(), scaled(e.Top), 2);
            // Compared with a fresh measurement and not with the table's height times 1.5, because
            // the larger font may break the lines elsewhere.
            EXPECT_EQ(control->Height(), intro);
        } else if (belowIntro) {
            // The table's top for the option still contains the old introduction height, so the
            // place is worked out from where the introduction really ends. 37 is the margin of 25
            // times 1.5, cut to a whole number.
            EXPECT_NEAR(control->Top(), Intro->Top() + intro + 37, 2);
            EXPECT_NEAR(control->Height(), scaled(e.Height), 2);
        } else {
            EXPECT_NEAR(control->Top(), scaled(e.Top), 2);
            EXPECT_NEAR(control->Height(), scaled(e.Height), 2);
        }
    }
}

// The window's pages are painted from the theme through the nested layouts and show on screen.
TEST_F(WindowLayoutFixture, NestedLayoutsShowTheThemeBackground)
{
    ShowFormOnScreen();
    // The option is an empty layout inside the welcome page, the panels, the main container and
    // the form, so the colour here has to come through all of those levels. Row 15 is the middle
    // of its 30 pixels.
    const POINT at = OnScreen(Option, 100, 15);
    EXPECT_EQ(ScreenPixelOnceItIs(at.x, at.y, 0xF3F3F3), 0xF3F3F3);
    // Checks the layout's own buffer as well as the screen, so a failure tells wrong painting from
    // painting that never reached the screen.
    EXPECT_EQ(PixelOf(Option->FrontBuffer(), 100, 15), 0xF3F3F3);
}
