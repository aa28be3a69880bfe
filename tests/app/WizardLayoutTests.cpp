// The window as its description builds it, before any page is shown (start page 0): every control
// of the tree in its parent, at its place, with its texts, tags, fonts, glyphs and handlers, at
// 96 dpi and, on a 144 dpi monitor, everything scaled by 3/2. Then the first page as it lands.
#include "WizardHost.h"

#include "Cl.ExtCtrls.h"
#include "Cl.Handles.h"
#include "Lumo.Animation.Component.h"
#include "Lumo.Checkbox.h"
#include "Lumo.IconView.h"
#include "Lumo.Layouts.h"
#include "Lumo.Lists.h"
#include "Lumo.Progress.h"
#include "Lumo.TextBox.h"
#include "ScreenCapture.h"
#include "ScreenDpi.h"
#include "Tarn.Visual.Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace WizardHost;
using Cl::Controls::TControl;
namespace Pages = App::MainUnit::Pages;

namespace {

// A designed edge at the test's dpi: edges are scaled and rounded one by one.
constexpr int EdgeTolerance = 1;

// One row of expected geometry, in pixels at 96 dpi and relative to the parent. The test scales
// the numbers itself, so a row stays the same for every dpi.
struct TPlace {
    const wchar_t* Name;
    const wchar_t* Parent;
    // Width and Height may be Own, but Left is compared for every row. Top counts only while After
    // is null; with After set, the rows leave it at 0 and the test doesn't read it.
    int Left, Top, Width, Height;
    // When set, Top lies Gap below the bottom of this sibling (a text box sized to its text).
    const wchar_t* After = nullptr;
    // Also a 96 dpi measure, and read only when After names a sibling.
    int Gap = 0;
};
// A size the control takes from its own text (auto size): not checked.
constexpr int Own = -1;

// Built once, on the first call, and then shared. Each row finds its control, parent and sibling
// by name, so the order of rows doesn't matter. The five pages share one rectangle because they
// lie on top of each other in Panels_Container.
const std::vector<TPlace>& Table()
{
    static const std::vector<TPlace> table{
        {L"Cover_Image", L"Uninstaller", 8, 25, 225, 433},
        {L"TitleBarPanel1", L"Uninstaller", 0, 0, 734, 22},
        {L"Main_Container", L"Uninstaller", 256, 42, 458, 399},
        {L"Panels_Container", L"Main_Container", 0, 0, 458, 359},
        {L"Buttons_Container", L"Main_Container", 0, 364, 458, 35},
        {L"Navigation_Next", L"Buttons_Container", 318, 0, 140, 35},
        {L"Page_Uninstall", L"Panels_Container", 0, 0, 458, 359},
        {L"Page_Success", L"Panels_Container", 0, 0, 458, 359},
        {L"Page_Processes", L"Panels_Container", 0, 0, 458, 359},
        {L"Page_Error", L"Panels_Container", 0, 0, 458, 359},
        {L"Page_Welcome", L"Panels_Container", 0, 0, 458, 359},
        {L"FXLayout1", L"Page_Welcome", 0, 0, 458, 70},
        {L"Installer_Logo", L"FXLayout1", 0, 0, 80, 70},
        {L"Program_title", L"FXLayout1", 80, 0, 378, 70},
        {L"Program_Install_Description", L"Page_Welcome", 0, 75, 458, Own},
        {L"Option_RemoveProgramData", L"Page_Welcome", 0, 0, 458, 30, L"Program_Install_Description", 25},
        {L"Navigation_Terminate", L"Page_Processes", 125, 274, 208, 35},
        {L"FXLayout5", L"Page_Processes", 0, 0, 458, 50},
        {L"FXIconView2", L"FXLayout5", 0, 0, 45, 50},
        {L"FXTextBox4", L"FXLayout5", 45, 0, 413, Own},
        {L"FXTextBox10", L"Page_Processes", 0, 55, 458, Own},
        {L"Process_Names", L"Page_Processes", 10, 0, 438, Own, L"FXTextBox10", 10},
        {L"Label21", L"Page_Uninstall", 16, 177, Own, Own},
        {L"Label22", L"Page_Uninstall", 153, 173, Own, Own},
        {L"Label23", L"Page_Uninstall", 305, 173, Own, Own},
        {L"Uninstall_Progress", L"Page_Uninstall", 17, 206, 423, 20},
        {L"FXTextBox2", L"Page_Uninstall", 0, 5, 458, Own},
        {L"FXIconView3", L"Page_Uninstall", 0, 0, 458, 60, L"FXTextBox2", 0},
        {L"FXLayout8", L"Page_Success", 0, 0, 458, 50},
        {L"FXIconView4", L"FXLayout8", 0, 0, 45, 50},
        {L"FXTextBox12", L"FXLayout8", 45, 0, 413, Own},
        {L"FXTextBox13", L"Page_Success", 0, 55, 458, Own},
        {L"FXLayout7", L"Page_Error", 0, 0, 458, 50},
        {L"FXIconView1", L"FXLayout7", 0, 0, 45, 50},
        {L"FXTextBox1", L"FXLayout7", 45, 0, 413, Own},
        {L"FXTextBox14", L"Page_Error", 0, 55, 458, Own},
    };
    return table;
}

// Each test gets a fresh framework, installation and window, so nothing a test does to the window
// reaches the next. The test bodies take the dpi from ScreenDpi and assert RunsAtTestDpi before
// they compare any pixels.
class WizardLayout : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // This sets StartPage to 1, so it has to come before the line that chooses Stay.
        ResetProcessState();
        // The window must find AppInfo filled when it is created: its caption and title are later
        // expected to carry the installation's name.
        Installation.FillAppInfo();
        App::StartPage = Pages::Stay;
        Wizard = std::make_unique<TWizard>();
        // A fatal failure in SetUp keeps the test body from running, while TearDown still runs and
        // destroys the window.
        ASSERT_TRUE(Wizard->Held());
        Wizard->Show();
    }
    // The window goes first, while the application object that its host's destructor pumps
    // messages through is still there. Resetting is harmless when SetUp never got as far as making
    // a host.
    void TearDown() override { Wizard.reset(); }

    // Looks the control up by name from the window, whatever its depth in the tree. T must be the
    // control's class or a base of it; the default is enough for geometry, parent and tag.
    template <class T = TControl> T* Named(const wchar_t* Name) const { return Wizard->Window->Control<T>(Name); }

    // Members are made in this order and destroyed in reverse, so the framework is up before the
    // installation and the window exist and is finalized after both.
    TFramework Framework;
    TScratchInstallation Installation;
    std::unique_ptr<TWizard> Wizard;
};

using ScreenDpi::Scaled;

} // namespace

// Walks the table and compares edges instead of sizes where it can, since scaling rounds edge by
// edge. SCOPED_TRACE puts the control's name into each failure message.
TEST_P(WizardLayout, EveryControlLiesInItsParentWhereTheTableSays)
{
    ASSERT_TRUE(ScreenDpi::RunsAtTestDpi());
    auto* window = Wizard->Window;
    EXPECT_EQ(window->PixelsPerInch(), static_cast<int>(ScreenDpi::TestDpi()));
    EXPECT_NEAR(window->ClientWidth(), Scaled(734), EdgeTolerance);
    EXPECT_NEAR(window->ClientHeight(), Scaled(461), EdgeTolerance);
    for (const TPlace& e : Table()) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(e.Name)));
        TControl* control = Named(e.Name);
        EXPECT_EQ(control->Owner(), window);
        // Fatal, because the next line reads the parent's name.
        ASSERT_NE(control->Parent(), nullptr);
        EXPECT_EQ(control->Parent()->Name(), e.Parent);
        EXPECT_NEAR(control->Left(), Scaled(e.Left), EdgeTolerance);
        // The right edge is checked, not the width, so that two roundings don't add up. FXTextBox4
        // at 144 dpi has its left at 67.5 and a width of 619.5, both rounded, but its right edge
        // is 458 * 3/2 = 687 exactly.
        if (e.Width != Own) {
            EXPECT_NEAR(control->Left() + control->Width(), Scaled(e.Left + e.Width), EdgeTolerance);
        }
        // The sibling's top and height are read from the live control and are already in scaled
        // pixels, so only Gap is scaled. Option_RemoveProgramData is thus expected 25 below the
        // description's bottom at 96 dpi, however many lines that text wraps to.
        const int top = e.After ? Named(e.After)->Top() + Named(e.After)->Height() + Scaled(e.Gap) : Scaled(e.Top);
        EXPECT_NEAR(control->Top(), top, EdgeTolerance);
        if (e.Height != Own) {
            EXPECT_NEAR(control->Height(), Scaled(e.Height), EdgeTolerance);
        } else {
            // The height of an auto-sized control depends on how its text is measured, so it only
            // has to be more than zero.
            EXPECT_GT(control->Height(), 0);
        }
    }
    // The list fills what the text above and the button below leave, 10 from each.
    auto* names = Named(L"Process_Names");
    // The table leaves this list's height as Own, so its bottom is checked here. 274 is the Top of
    // Navigation_Terminate in the table, which puts the bottom at 264 at 96 dpi and at 396 at 144
    // dpi.
    EXPECT_NEAR(names->Top() + names->Height(), Scaled(274 - 10), EdgeTolerance);
    // At 96 dpi the shared geometry every helper relies on, exactly.
    if (ScreenDpi::TestDpi() == ScreenDpi::DefaultDpi) {
        const POINT next = Named(L"Navigation_Next")->ClientToScreen(POINT{0, 0});
        // ScreenToClient overwrites the point it is given, so it works on a copy. Going through
        // screen coordinates adds up the offsets of all the parents at once.
        POINT client = next;
        ScreenToClient(window->Handle(), &client);
        // The sum of the table's lefts down the tree: Main_Container 256, Buttons_Container 0, the
        // button 318.
        EXPECT_EQ(client.x, 574);
        // Likewise for the tops: 42 + 364 + 0. Moving any of these containers changes both the
        // table and these two numbers.
        EXPECT_EQ(client.y, 406);
    }
}

TEST_P(WizardLayout, TextsTagsFontsGlyphsAndHandlersAreTheDescriptions)
{
    ASSERT_TRUE(ScreenDpi::RunsAtTestDpi());
    using Lumo::TextBox::FXTextBox;
    struct TText {
        const wchar_t* Name;
        const wchar_t* Text;
        const wchar_t* Face;
        int Height;
    };
    const std::wstring face = L"Segoe UI", semibold = L"Segoe UI Semibold";
    // Only the first element spells out TText: the list's type is deduced from it, and the bare
    // braces after it convert to that type.
    for (const TText& t : {
             TText{L"Program_Install_Description",
                   L"This application will help you uninstall this program from your computer and automatically "
                   L"remove any leftover files. To continue press uninstall.",
                   L"Segoe UI", 24},
             {L"FXTextBox4", L"The following processes need to be closed", L"Segoe UI Semibold", 24},
             {L"FXTextBox10",
              L"The following processes are interrupting the installation. Please save any work you may have, and "
              L"close the applications.",
              L"Segoe UI", 24},
             {L"Label21", L"| Prepare", L"Segoe UI", 13},
             {L"Label22", L"| Delete Files", L"Segoe UI", 13},
             {L"Label23", L"| Remove Records", L"Segoe UI", 13},
             {L"FXTextBox2", L"Uninstalling....", L"Segoe UI", 24},
             {L"FXTextBox12", L"The application was successfully uninstalled", L"Segoe UI Semibold", 24},
             {L"FXTextBox13",
              L"The application has been successfully removed from your computer! You may now close this window",
              L"Segoe UI", 24},
             {L"FXTextBox1", L"The uninstallation process has failed", L"Segoe UI Semibold", 24},
             {L"FXTextBox14",
              L"Try checking if any of the files are open and close them if they are. Than retry the uninstall "
              L"process. If that still doesn't work, please restart your computer and try again.",
              L"Segoe UI", 24},
         }) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(t.Name)));
        auto* box = Named<FXTextBox>(t.Name);
        EXPECT_EQ(box->Text(), t.Text);
        EXPECT_EQ(box->Font()->Name(), t.Face);
        // Font heights scale like the geometry: 24 becomes 36 at 144 dpi.
        EXPECT_EQ(box->Font()->Height(), Scaled(t.Height));
        EXPECT_EQ(box->Font()->Color(), 0x1B1B1A);
    }
    // The name holds the process id, so this text and the caption are put together here and can't
    // stand in the list above.
    EXPECT_EQ(Named<FXTextBox>(L"Program_title")->Text(), L"Welcome to " + Installation.Name + L" uninstaller");
    EXPECT_EQ(Wizard->Window->Caption(), Installation.Name + L" Uninstaller");

    for (const auto& [name, tag] : {std::pair{L"Page_Welcome", 1},
                                    {L"Page_Processes", 2},
                                    {L"Page_Uninstall", 3},
                                    {L"Page_Success", 4},
                                    {L"Page_Error", 5},
                                    {L"Navigation_Next", 2},
                                    {L"Navigation_Terminate", 5}})
        EXPECT_EQ(Named(name)->Tag(), tag) << testing::PrintToString(std::wstring(name));

    using Lumo::Classes::FXIconType;
    struct TGlyph {
        const wchar_t* Name;
        std::wstring Glyphs;
    };
    // Glyphs are compared as whole strings because FXIconView4 carries two characters, not one.
    for (const TGlyph& g : {TGlyph{L"FXIconView2", L"\xF259"},
                            {L"FXIconView3", L"\xE107"},
                            {L"FXIconView4", L"\xEA3A\xE73E"},
                            {L"FXIconView1", L"\xEA39"}}) {
        auto* icon = Named<Lumo::IconView::FXIconView>(g.Name);
        EXPECT_EQ(icon->Image()->IconType(), FXIconType::SegoeIcon);
        EXPECT_EQ(icon->Image()->SelectSegoe(), g.Glyphs);
        EXPECT_EQ(icon->Font()->Height(), Scaled(22));
    }
    auto* next = Named<Lumo::Button::FXButton>(L"Navigation_Next");
    EXPECT_EQ(next->Text(), L"Uninstall");
    // The button has a glyph set although its icon type is None, so the two are checked apart.
    EXPECT_EQ(next->Image()->IconType(), FXIconType::None);
    EXPECT_EQ(next->Image()->SelectSegoe(), L"\xE101");
    EXPECT_EQ(next->StateText(), L"Success");
    EXPECT_EQ(next->StateImage()->SelectSegoe(), L"\xE734");
    // The line width is a fraction and isn't rounded as Scaled values are: 3.0 at 96 dpi, 4.5 at
    // 144 dpi.
    EXPECT_DOUBLE_EQ(next->LineWidth(), 3.0 * ScreenDpi::TestDpi() / 96);
    EXPECT_EQ(next->Font()->Height(), Scaled(21));
    EXPECT_TRUE(next->GetOnClick());
    auto* terminate = Named<Lumo::Button::FXButton>(L"Navigation_Terminate");
    EXPECT_EQ(terminate->Text(), L"Terminate All");
    EXPECT_EQ(terminate->Image()->IconType(), FXIconType::SegoeIcon);
    EXPECT_EQ(terminate->Image()->SelectSegoe(), L"\xEA39");
    EXPECT_TRUE(terminate->GetOnClick());

    auto* option = Named<Lumo::Checkbox::FXCheckBox>(L"Option_RemoveProgramData");
    EXPECT_EQ(option->Text(), L"Remove leftover program data");
    EXPECT_TRUE(option->Checked());
    EXPECT_EQ(option->Font()->Height(), Scaled(21));
    auto* names = Named<Lumo::Lists::FXLinearStringsList>(L"Process_Names");
    // Fatal, so that index 0 is known to exist on the next line.
    ASSERT_EQ(names->Items()->Count(), 1);
    EXPECT_EQ(names->Items()->Strings(0), L"application.exe");
    EXPECT_EQ(Named<Lumo::Progress::FXProgress>(L"Uninstall_Progress")->Value(), 0.0f);

    auto* tick = Wizard->Window->Control<Cl::ExtCtrls::TTimer>(L"UninstallTick");
    // The timer must be off in a window that shows no page, or it would tick while nobody has
    // asked for the uninstall.
    EXPECT_FALSE(tick->Enabled());
    EXPECT_EQ(tick->Interval(), 750u);
    EXPECT_TRUE(tick->OnTimer());
    auto* slide = Wizard->Window->Control<Lumo::Animation::Component::FXIntAnim>(L"PanelAnimate");
    EXPECT_FLOAT_EQ(slide->Duration(), 0.5f);
    EXPECT_EQ(slide->Kind(), Lumo::Types::FXAnimationKind::ReverseExpo);
    EXPECT_TRUE(slide->LatencyAdjustments());
    // The slide runs from wherever the page's Left is when it starts to the EndValue of 0, so the
    // page has to be placed at its starting point beforehand. The last test checks both ends.
    EXPECT_TRUE(slide->StartFromCurrent());
    EXPECT_EQ(slide->PropertyName(), L"Left");
    EXPECT_EQ(slide->EndValue(), 0);
    EXPECT_TRUE(slide->OnStart());

    for (const wchar_t* picture : {L"Cover_Image", L"Installer_Logo"})
        EXPECT_NE(Named<Tarn::Visual::Image::CImage>(picture)->Picture()->Graphic(), nullptr)
            << "no picture read for " << testing::PrintToString(std::wstring(picture));
    // The picture keeps its own pixel width at either dpi; only the control around it is scaled,
    // to about 338 for the cover at 144 dpi.
    EXPECT_EQ(Named<Tarn::Visual::Image::CImage>(L"Cover_Image")->Picture()->Width(), 225);
    EXPECT_EQ(Named<Tarn::Visual::Image::CImage>(L"Installer_Logo")->Picture()->Width(), 80);
}

// How the texts wrap follows from Segoe UI's metrics, which the test prefix's stand-in has: the
// Welcome text takes three lines, which puts the option where the description designed it (175),
// the other pages' texts take the lines Segoe UI's widths give them, and every heading fits on its
// line. The Error page's text is the closest to a break: about 4 % wider text takes a fourth line.
TEST_P(WizardLayout, TextsTakeTheirLinesAndHeadingsFitAsInSegoeUi)
{
    ASSERT_TRUE(ScreenDpi::RunsAtTestDpi());
    using Lumo::TextBox::FXTextBox;
    Cl::Handles::TWindowDC screen(nullptr);
    const auto measure = [&screen](FXTextBox* box) {
        Cl::Handles::TSelectObject select(screen.Get(), box->Font()->Handle());
        TEXTMETRICW metrics{};
        GetTextMetricsW(screen.Get(), &metrics);
        SIZE extent{};
        GetTextExtentPoint32W(screen.Get(), box->Text().c_str(), static_cast<int>(box->Text().size()), &extent);
        return std::pair{static_cast<int>(metrics.tmHeight), static_cast<int>(extent.cx)};
    };
    for (const auto& [name, lines] : {std::pair{L"Program_Install_Description", 3},
                                      {L"FXTextBox10", 3},
                                      {L"FXTextBox13", 2},
                                      {L"FXTextBox14", 3}}) {
        auto* box = Named<FXTextBox>(name);
        EXPECT_EQ(box->Height(), lines * measure(box).first) << testing::PrintToString(std::wstring(name));
    }
    // The description's text box is 75 high, 3 more than its three lines.
    EXPECT_NEAR(Named(L"Option_RemoveProgramData")->Top(), Scaled(175), Scaled(3) + EdgeTolerance);
    for (const wchar_t* name : {L"FXTextBox4", L"FXTextBox12", L"FXTextBox1"}) {
        auto* box = Named<FXTextBox>(name);
        EXPECT_LE(measure(box).second, box->Width()) << testing::PrintToString(std::wstring(name));
    }
}

TEST_P(WizardLayout, TheFirstPageSlidesInToFillTheContainerWithItsPadding)
{
    ASSERT_TRUE(ScreenDpi::RunsAtTestDpi());
    // No messages are served between this call and the check after it, so the page is still seen
    // at its starting point.
    Wizard->Window->ShowPage(Pages::Welcome);
    // It starts just right of the visible area.
    EXPECT_EQ(Named(L"Page_Welcome")->Left(), Named(L"Panels_Container")->Width());
    // Waits until the page is current, the slide has ended and Next is enabled, for at most ten
    // seconds; the slide itself is set to half a second.
    ASSERT_TRUE(Wizard->WaitForPage(Pages::Welcome));
    auto* page = Named<Lumo::Layouts::FXLayout>(L"Page_Welcome");
    // Exact, without the tolerance, because the slide's end value is 0 at any dpi.
    EXPECT_EQ(page->Left(), 0);
    EXPECT_EQ(page->Width(), Named(L"Panels_Container")->Width());
    EXPECT_EQ(page->PaddingFill()->Around(), Scaled(5));
    // What lies in it keeps that far from its edges.
    const int padding = page->PaddingFill()->Around();
    EXPECT_EQ(Named(L"FXLayout1")->Left(), padding);
    EXPECT_EQ(Named(L"FXLayout1")->Top(), padding);
    // In the table this layout lies at 0, 0 and is 458 wide, before any page is shown. With the
    // page in place at 96 dpi it moves to 5, 5 and narrows to 458 - 2 * 5 = 448.
    EXPECT_EQ(Named(L"FXLayout1")->Width(), page->Width() - 2 * padding);
    for (const wchar_t* other : {L"Page_Uninstall", L"Page_Success", L"Page_Processes", L"Page_Error"})
        EXPECT_FALSE(Named(other)->Visible()) << testing::PrintToString(std::wstring(other));
}

// The pages' container as the screen shows it while the new page stands at NewLeft: the old page
// where it rests, covered from NewLeft on by the new page's left part, both as they show at rest.
ScreenCapture::TScreenImage SlideFrame(const ScreenCapture::TScreenImage& OldPage,
                                       const ScreenCapture::TScreenImage& NewPage, int NewLeft)
{
    std::vector<std::uint32_t> pixels = OldPage.Pixels();
    const int width = OldPage.Width();
    for (int y = 0; y < OldPage.Height(); ++y)
        for (int x = std::max(NewLeft, 0); x < width; ++x)
            pixels[static_cast<size_t>(y * width + x)] = NewPage.Pixels()[static_cast<size_t>(y * width + x - NewLeft)];
    return ScreenCapture::TScreenImage(width, OldPage.Height(), std::move(pixels));
}

// The slide repaints only what each step uncovers: held at steps early, half-way and late, the
// screen shows exactly the page that stays with the new one over it from its Left on, every part of
// each where it shows at rest, and nothing that the steps before left behind.
TEST_P(WizardLayout, EachStepOfASlideShowsTheNewPageAtItsLeftOverTheOldOne)
{
    using ScreenCapture::TScreenImage;
    ASSERT_TRUE(ScreenDpi::RunsAtTestDpi());
    // Away from the window: a control under the pointer would show its hover look.
    SetCursorPos(0, 0);
    auto* container = Named<Cl::Controls::TWinControl>(L"Panels_Container");
    auto* slide = Named<Lumo::Animation::Component::FXIntAnim>(L"PanelAnimate");
    const auto atRest = [&](std::uint8_t page) {
        Wizard->Window->ShowPage(page);
        EXPECT_TRUE(Wizard->WaitForPage(page));
        // What a full paint of the page in place shows, once it has reached the screen.
        RedrawWindow(container->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        TScreenImage last;
        return ScreenCapture::CaptureClientWhen(container->Handle(), [&](const TScreenImage& shot) {
            const bool steady = shot == last;
            last = shot;
            return steady;
        });
    };
    // Both pages at rest, then the slide between them once more, held on the way.
    const TScreenImage welcome = atRest(Pages::Welcome);
    const TScreenImage success = atRest(Pages::Success);
    const TScreenImage welcomeAgain = atRest(Pages::Welcome);
    ASSERT_EQ(welcomeAgain, welcome) << "the page does not show alike at rest twice";
    const std::vector<int> holdFrom{2, 8, 20, 40};
    size_t nextHold = 0;
    slide->SetOnStep([&](Cl::Classes::TObject*, std::int32_t step, std::int32_t) {
        // Steps may be skipped when the machine lags: it holds at the first step past the mark.
        if (nextHold < holdFrom.size() && step >= holdFrom[nextHold])
            slide->SetPaused(true);
    });
    Wizard->Window->ShowPage(Pages::Success);
    auto* page = Wizard->Window->PageControl(Pages::Success);
    for (; nextHold < holdFrom.size(); ++nextHold) {
        ASSERT_TRUE(MessagePump::ServeUntil([&] { return slide->Paused(); }, 5000))
            << "no step past " << holdFrom[nextHold];
        const int left = page->Left();
        SCOPED_TRACE(testing::Message() << "held with the page at Left " << left);
        const TScreenImage expected = SlideFrame(welcome, success, left);
        const TScreenImage shown = ScreenCapture::CaptureClientWhen(
            container->Handle(), [&](const TScreenImage& shot) { return shot == expected; }, 2000);
        if (shown != expected) {
            ScreenCapture::SaveScreenshot(shown, L"WizardSlide-held-at-" + std::to_wstring(left) + L"-shown");
            ScreenCapture::SaveScreenshot(expected, L"WizardSlide-held-at-" + std::to_wstring(left) + L"-expected");
            ADD_FAILURE() << "the screen is not the old page with the new one over it from its Left on";
        }
        slide->SetPaused(false);
    }
    ASSERT_TRUE(Wizard->WaitForPage(Pages::Success));
    slide->SetOnStep(nullptr);
    const TScreenImage landed = ScreenCapture::CaptureClientWhen(
        container->Handle(), [&](const TScreenImage& shot) { return shot == success; }, 2000);
    EXPECT_EQ(landed, success) << "the slide ended on another picture than the page's own";
}

INSTANTIATE_TEST_SUITE_P(Dpi96, WizardLayout, testing::Values(96));
INSTANTIATE_TEST_SUITE_P(Dpi144, WizardLayout, testing::Values(144));
