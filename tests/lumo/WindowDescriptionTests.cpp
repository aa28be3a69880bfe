// The uninstaller window's tree read from a form description, the way the program reads its own:
// every control lands where the window's table puts it, at 96 dpi and, on a 144 dpi monitor,
// scaled by 3/2 when the form's window is made.
#include "Cl.FormReader.h"
#include "ControlTestSupport.h"
#include "Lumo.Button.h"
#include "Lumo.Checkbox.h"
#include "Lumo.Startup.h"
#include "Lumo.TextBox.h"
#include "ScreenDpi.h"
#include "Tarn.GDI.h"
#include "Tarn.Visual.Image.h"
#include "WindowLayoutTable.h"

#include <gtest/gtest.h>

#include <string>

using namespace ControlTests;
using Cl::Controls::TControl;
using Lumo::TextBox::FXTextBox;

namespace {

class WindowDescriptionTest : public ControlFixture, public testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        Tarn::GDI::StartGdiPlus();
        Lumo::Startup::RegisterFormClasses();
        Cl::FormReader::ReadComponentRes(L"WINDOWDESCRIPTION", Form);
        ShowForm();
    }

    template <class T = TControl> T* Named(const wchar_t* name) const
    {
        return dynamic_cast<T*>(Form->FindComponent(name));
    }
    FXTextBox* Intro() const { return Named<FXTextBox>(L"Program_Install_Description"); }
    int IntroHeight() const
    {
        return WindowLayout::WrappedHeight(Intro()->Font(), WindowLayout::IntroText, Intro()->ClientRect());
    }
};

// An edge designed at 96 dpi, at the test's dpi: the class library scales edges, not sizes, and
// rounds each (MulDiv), so a laid-out edge may lie one pixel off the exact product.
constexpr int EdgeTolerance = 1;

} // namespace

TEST_P(WindowDescriptionTest, EveryControlLiesWhereTheTableSays)
{
    ASSERT_TRUE(ScreenDpi::RunsAtTestDpi());
    EXPECT_EQ(Form->PixelsPerInch(), static_cast<int>(ScreenDpi::TestDpi()));
    EXPECT_NEAR(Form->ClientWidth(), ScreenDpi::Scaled(734), EdgeTolerance);
    EXPECT_NEAR(Form->ClientHeight(), ScreenDpi::Scaled(461), EdgeTolerance);

    // The introduction sizes itself to its wrapped text, so it and what follows it are placed by
    // its measured height; at 96 dpi three lines of the platform's font.
    const int intro = IntroHeight();
    if (ScreenDpi::TestDpi() == ScreenDpi::DefaultDpi) {
        EXPECT_GT(intro, 40);
    }
    for (const WindowLayout::TPlace& e : WindowLayout::Table(0)) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(e.Name)));
        TControl* control = Named(e.Name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Owner(), Form);
        const std::wstring name = e.Name;
        EXPECT_NEAR(control->Left(), ScreenDpi::Scaled(e.Left), EdgeTolerance);
        EXPECT_NEAR(control->Left() + control->Width(), ScreenDpi::Scaled(e.Left + e.Width), EdgeTolerance);
        if (name == L"Option_RemoveProgramData") {
            EXPECT_NEAR(control->Top(), Intro()->Top() + intro + ScreenDpi::Scaled(25), EdgeTolerance);
            EXPECT_NEAR(control->Height(), ScreenDpi::Scaled(e.Height), EdgeTolerance);
        } else {
            EXPECT_NEAR(control->Top(), ScreenDpi::Scaled(e.Top), EdgeTolerance);
            if (name == L"Program_Install_Description")
                EXPECT_EQ(control->Height(), intro);
            else
                EXPECT_NEAR(control->Top() + control->Height(), ScreenDpi::Scaled(e.Top + e.Height), EdgeTolerance);
        }
    }
}

TEST_P(WindowDescriptionTest, TheTreeIsNestedAndTheTextsAndFontsAreTheDescriptions)
{
    ASSERT_TRUE(ScreenDpi::RunsAtTestDpi());
    struct TNesting {
        const wchar_t* Control;
        const wchar_t* Parent;
    };
    for (const TNesting& n : {TNesting{L"Cover_Image", L"Uninstaller"},
                              {L"Main_Container", L"Uninstaller"},
                              {L"Panels_Container", L"Main_Container"},
                              {L"Buttons_Container", L"Main_Container"},
                              {L"Navigation_Next", L"Buttons_Container"},
                              {L"Page_Welcome", L"Panels_Container"},
                              {L"Installer_Logo", L"FXLayout1"},
                              {L"Program_title", L"FXLayout1"},
                              {L"Option_RemoveProgramData", L"Page_Welcome"}}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(n.Control)));
        ASSERT_NE(Named(n.Control), nullptr);
        ASSERT_NE(Named(n.Control)->Parent(), nullptr);
        EXPECT_EQ(Named(n.Control)->Parent()->Name(), n.Parent);
    }
    for (const auto& [name, tag] : WindowLayout::Pages())
        EXPECT_EQ(Named(name)->Tag(), tag);
    EXPECT_EQ(Named(L"Navigation_Next")->Tag(), 2);

    EXPECT_EQ(Intro()->Text(), WindowLayout::IntroText);
    auto* option = Named<Lumo::Checkbox::FXCheckBox>(L"Option_RemoveProgramData");
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->Text(), WindowLayout::OptionText);
    EXPECT_TRUE(option->Checked());
    auto* next = Named<Lumo::Button::FXButton>(L"Navigation_Next");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Text(), L"Uninstall");
    EXPECT_EQ(next->StateText(), L"Success");
    EXPECT_EQ(Form->Caption(), L"%S Uninstaller");
    // Fonts scale with the form: 24 designed, 36 at 144 dpi.
    EXPECT_EQ(Intro()->Font()->Height(), ScreenDpi::Scaled(24));
    EXPECT_EQ(Intro()->Font()->Color(), 0x1B1B1A);
    auto* cover = Named<Tarn::Visual::Image::CImage>(L"Cover_Image");
    ASSERT_NE(cover, nullptr);
    EXPECT_FALSE(cover->Picture()->Graphic() == nullptr) << "the cover's stand-in picture was not read";
}

INSTANTIATE_TEST_SUITE_P(Dpi96, WindowDescriptionTest, testing::Values(96));
INSTANTIATE_TEST_SUITE_P(Dpi144, WindowDescriptionTest, testing::Values(144));
