// The uninstaller window's tree built in code, the way its form description builds it: every
// control lands where the window's table puts it, at 96 dpi and scaled by 3/2.
#include "Cl.ExtCtrls.h"
#include "ControlTestSupport.h"
#include "Lumo.Graphics.h"
#include "Lumo.Layouts.h"
#include "Lumo.TextBox.h"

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

const std::wstring Description = L"This application will help you uninstall this program from your computer and "
                                 L"automatically remove any leftover files. To continue press uninstall.";

struct TExpected {
    const char* Name;
    TControl* Control;
    int Left, Top, Width, Height;
};

class WindowLayoutFixture : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        Form->SetBorderStyle(Cl::Forms::TFormBorderStyle::bsSingle);
        Form->SetBorderIcons(Cl::Forms::TBorderIcons{Cl::Forms::TBorderIcon::biSystemMenu});
        Form->SetClientSize(734, 461);
        Form->SetColor(Cl::Graphics::clBtnFace);

        Cover = new Cl::ExtCtrls::TPanel(Form);
        Cover->SetBounds(8, 25, 225, 433);
        Cover->SetAlignWithMargins(true);
        Cover->Margins()->SetLeft(8);
        Cover->SetAlign(TAlign::alLeft);
        Cover->SetParent(Form);

        TitleBar = Layout(Form, TAlign::alTop, 0, 0, 734, 22);
        TitleBar->SetAlignWithMargins(false);

        Main = Layout(Form, TAlign::alClient, 256, 42, 458, 399);
        Main->MarginsFill()->SetHorizontal(20);
        Main->MarginsFill()->SetVertical(20);
        Panels = Layout(Main, TAlign::alClient, 0, 0, 458, 359);
        Buttons = Layout(Main, TAlign::alBottom, 0, 364, 458, 35);
        Buttons->MarginsFill()->SetTop(5);
        Next = Layout(Buttons, TAlign::alRight, 318, 0, 140, 35);
        Next->SetTag(2);

        // The pages in the order the description creates them; the welcome page comes last.
        for (int page : {3, 4, 2, 5, 1}) {
            FXLayout* layout = Layout(Panels, TAlign::alClient, 0, 0, 458, 359);
            layout->SetTag(page);
            Pages.push_back(layout);
        }
        Welcome = Pages.back();
        // Controls aligned the same way line up by their designed places, as the description gives them.
        Header = Layout(Welcome, TAlign::alTop, 0, 0, 458, 70);
        Logo = Layout(Header, TAlign::alLeft, 0, 0, 80, 70);
        Title = Text(Header, TAlign::alClient, 80, 0, 378, 70, L"Welcome to Quills Ondaline uninstaller");
        Title->SetAutoSize(false);
        Title->SetWordWrap(true);
        Intro = Text(Welcome, TAlign::alTop, 0, 75, 458, 75, Description);
        Intro->MarginsFill()->SetTop(5);
        Intro->SetLayoutVertical(Lumo::Types::FXLayout::Beginning);
        Intro->SetWordWrap(true);
        Intro->SetTabStop(true);
        Option = Layout(Welcome, TAlign::alTop, 0, 175, 458, 30);
        Option->MarginsFill()->SetTop(25);
    }

    FXLayout* Layout(Cl::Controls::TWinControl* parent, TAlign align, int left, int top, int width, int height)
    {
        auto* layout = new FXLayout(Form);
        layout->SetBounds(left, top, width, height);
        layout->SetAlign(align);
        layout->SetParent(parent);
        return layout;
    }
    FXTextBox* Text(Cl::Controls::TWinControl* parent, TAlign align, int left, int top, int width, int height,
                    const std::wstring& text)
    {
        auto* box = new FXTextBox(Form);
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
        Cl::Graphics::TBitmap scratch(1, 1);
        scratch.Canvas()->Font()->Assign(Intro->Font());
        const auto lines = Lumo::Graphics::WrapTextLines(scratch.Canvas(), Description, Intro->ClientRect());
        int height = 0;
        for (const auto& line : lines)
            height += Lumo::Graphics::GetLineHeight(scratch.Canvas(), line);
        return height;
    }

    // The window's table; the introduction is as high as its wrapped text, and what follows it
    // moves with it.
    std::vector<TExpected> Table() const
    {
        const int intro = IntroHeight();
        std::vector<TExpected> table{
            {"Cover_Image", Cover, 8, 25, 225, 433},
            {"TitleBarPanel1", TitleBar, 0, 0, 734, 22},
            {"Main_Container", Main, 256, 42, 458, 399},
            {"Panels_Container", Panels, 0, 0, 458, 359},
            {"Buttons_Container", Buttons, 0, 364, 458, 35},
            {"Navigation_Next", Next, 318, 0, 140, 35},
            {"FXLayout1", Header, 0, 0, 458, 70},
            {"Installer_Logo", Logo, 0, 0, 80, 70},
            {"Program_title", Title, 80, 0, 378, 70},
            {"Program_Install_Description", Intro, 0, 75, 458, intro},
            {"Option_RemoveProgramData", Option, 0, 75 + intro + 25, 458, 30},
        };
        for (FXLayout* page : Pages)
            table.push_back({"page", page, 0, 0, 458, 359});
        return table;
    }

    Cl::ExtCtrls::TPanel* Cover = nullptr;
    FXLayout* TitleBar = nullptr;
    FXLayout* Main = nullptr;
    FXLayout* Panels = nullptr;
    FXLayout* Buttons = nullptr;
    FXLayout* Next = nullptr;
    std::vector<FXLayout*> Pages;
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
    for (const TExpected& e : Table()) {
        SCOPED_TRACE(e.Name);
        EXPECT_EQ(e.Control->Left(), e.Left);
        EXPECT_EQ(e.Control->Top(), e.Top);
        EXPECT_EQ(e.Control->Width(), e.Width);
        EXPECT_EQ(e.Control->Height(), e.Height);
    }
}

// Scaled by 3/2 everything is half as large again; sizes the class library rounds may be a pixel or
// two off the exact product, and the introduction re-wraps in its larger font.
TEST_F(WindowLayoutFixture, EveryControlScalesByThreeHalves)
{
    ShowForm();
    const int designedFont = Intro->Font()->Height();
    Form->ChangeScale(3, 2, true);
    Pump();
    EXPECT_EQ(Intro->Font()->Height(), designedFont * 3 / 2);
    EXPECT_EQ(Main->MarginsFill()->Horizontal(), 30);
    const int intro = IntroHeight();
    for (TExpected e : Table()) {
        SCOPED_TRACE(e.Name);
        const bool isIntro = e.Control == Intro;
        const bool belowIntro = e.Control == Option;
        auto scaled = [](int value) { return static_cast<int>(std::lround(value * 1.5)); };
        EXPECT_NEAR(e.Control->Left(), scaled(e.Left), 2);
        EXPECT_NEAR(e.Control->Width(), scaled(e.Width), 2);
        if (isIntro) {
            EXPECT_NEAR(e.Control->Top(), scaled(e.Top), 2);
            EXPECT_EQ(e.Control->Height(), intro);
        } else if (belowIntro) {
            EXPECT_NEAR(e.Control->Top(), Intro->Top() + intro + 37, 2);
            EXPECT_NEAR(e.Control->Height(), scaled(e.Height), 2);
        } else {
            EXPECT_NEAR(e.Control->Top(), scaled(e.Top), 2);
            EXPECT_NEAR(e.Control->Height(), scaled(e.Height), 2);
        }
    }
}

// The window's pages are painted from the theme through the nested layouts and show on screen.
TEST_F(WindowLayoutFixture, NestedLayoutsShowTheThemeBackground)
{
    ShowFormOnScreen();
    const POINT at = OnScreen(Option, 100, 15);
    EXPECT_EQ(ScreenPixelOnceItIs(at.x, at.y, 0xF3F3F3), 0xF3F3F3);
    EXPECT_EQ(PixelOf(Option->FrontBuffer(), 100, 15), 0xF3F3F3);
}
