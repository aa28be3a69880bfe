/*
 * Checks a text box's sizing, wrapping, drawing and theming against the platform itself, so that
 * no font metric is written down here. Expected sizes come from measuring with the box's own font;
 * expected pictures come from a reference bitmap that is compared pixel by pixel with the box's
 * front buffer. Apart from the default size, which is read at once, sizes and pixels are read
 * after the form has been shown, since auto-size and painting have done their work by then. The
 * reference is painted in the light colours, so those comparisons hold only while the light theme
 * is active.
 */
#include "Lumo.TextBox.h"

#include "ControlTestSupport.h"
#include "Lumo.Graphics.h"
#include "Lumo.Layouts.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>

using namespace ControlTests;
using Cl::Controls::TAlign;
using Cl::Graphics::Bounds;
using Cl::Graphics::TBitmap;
using Cl::Graphics::TColor;
using Lumo::Layouts::FXLayout;
using Lumo::TextBox::FXTextBox;
using Placement = Lumo::Types::FXLayout;

namespace {

constexpr TColor LightBackground = 0xF3F3F3;
// TColor has the byte order of COLORREF, which the cast in DrawsLikePlatform relies on: 0x1B1B1A
// is blue 1B, green 1B, red 1A.
constexpr TColor LightForeground = 0x1B1B1A;
constexpr TColor DarkBackground = 0x202020;
constexpr TColor DarkForeground = 0xFFFFFF;

// The size the platform gives one line of text in the text box's font.
SIZE MeasureLine(FXTextBox* box, const std::wstring& text)
{
    // The bitmap is there only to supply a device context; text can be measured in it however
    // small it is.
    TBitmap scratch(1, 1);
    scratch.Canvas()->Font()->Assign(box->Font());
    return scratch.Canvas()->TextExtent(text);
}

// The text box's own picture against the platform drawing the same text into a bitmap of the same
// background with the same font and the given DrawTextW format.
bool DrawsLikePlatform(FXTextBox* box, UINT format)
{
    TBitmap reference(box->Width(), box->Height());
    Cl::Graphics::TCanvas* canvas = reference.Canvas();
    canvas->Brush()->SetColor(LightBackground);
    canvas->FillRect(Bounds(0, 0, box->Width(), box->Height()));
    Cl::Graphics::TFont font;
    font.Assign(box->Font());
    HDC dc = canvas->Handle();
    // The font is declared after the bitmap and so is destroyed first. GDI cannot delete a font
    // that is still selected, which is why the old one goes back after drawing.
    HGDIOBJ old = SelectObject(dc, font.Handle());
    // An opaque background mode would fill the text's cells with the context's own background
    // colour and spoil the match.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, static_cast<COLORREF>(LightForeground));
    // The client rectangle, not the whole control, because the text is placed inside the frame of
    // margins and padding.
    RECT rect = box->ClientRect();
    DrawTextW(dc, box->Text().c_str(), static_cast<int>(box->Text().size()), &rect, format);
    SelectObject(dc, old);
    // GDI may hold drawing calls back in a batch; they have to be carried out before the pixels
    // are read.
    GdiFlush();
    // The match has to be exact, without tolerance, so a shift of one pixel or a different
    // smoothing already counts as a difference.
    for (int y = 0; y < box->Height(); ++y)
        for (int x = 0; x < box->Width(); ++x)
            if (PixelOf(box->FrontBuffer(), x, y) != PixelOf(&reference, x, y))
                return false;
    return true;
}

// Rows of the picture that hold any pixel other than the background.
std::vector<int> InkRows(TBitmap* bitmap, TColor background)
{
    std::vector<int> rows;
    for (int y = 0; y < bitmap->Height(); ++y)
        for (int x = 0; x < bitmap->Width(); ++x)
            if (PixelOf(bitmap, x, y) != background) {
                // One inked pixel settles the row, so each row is listed once and the list is
                // ascending.
                rows.push_back(y);
                break;
            }
    return rows;
}

class TextBoxFixture : public ControlFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the page is made on its form.
        ControlFixture::SetUp();
        Page = Make<FXLayout>(Form, Bounds(0, 0, 400, 300));
    }
    FXTextBox* MakeBox(const std::wstring& text, RECT bounds = Bounds(10, 10, 180, 30))
    {
        auto* box = new FXTextBox(Form);
        // Bounds takes a width and a height but returns edges, so they are turned back here:
        // Bounds(10, 10, 180, 30) is the rectangle 10, 10, 190, 40 and gives a box of 180 by 30.
        box->SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
        box->SetText(text);
        box->SetParent(Page);
        return box;
    }
    FXLayout* Page = nullptr;
};

const std::wstring Paragraph = L"This application will help you uninstall this program from your computer and "
                               L"automatically remove any leftover files.";

} // namespace

TEST_F(TextBoxFixture, NewTextBoxSaysHelloWorldAndSizesItself)
{
    auto* box = new FXTextBox(Form);
    EXPECT_EQ(box->Text(), L"Hello World");
    EXPECT_TRUE(box->AutoSize());
    EXPECT_TRUE(box->Transparent());
    EXPECT_FALSE(box->TabStop());
    // Auto-size is already on, yet the box keeps its initial size while it has no parent; it fits
    // the text by the time the form is shown.
    EXPECT_EQ(box->Width(), 180);
    EXPECT_EQ(box->Height(), 30);
    box->SetParent(Page);
    ShowForm();
    const SIZE line = MeasureLine(box, L"Hello World");
    EXPECT_EQ(box->Width(), line.cx);
    EXPECT_EQ(box->Height(), line.cy);
}

// The measured text plus the frame between the whole control and its content rectangle.
TEST_F(TextBoxFixture, AutoSizeAddsTheInnerMargins)
{
    auto* box = MakeBox(L"Remove leftover program data");
    // Five on every side adds 10 to the width and 10 to the height.
    box->InnerMarginsFill()->SetAround(5);
    ShowForm();
    const SIZE line = MeasureLine(box, box->Text());
    EXPECT_EQ(box->Width(), line.cx + 10);
    EXPECT_EQ(box->Height(), line.cy + 10);
    // The padding counts as frame too; the text margin keeps room on every side.
    box->PaddingFill()->SetLeft(4);
    EXPECT_EQ(box->Width(), line.cx + 14);
    box->SetInnerMargin(3);
    EXPECT_EQ(box->Width(), line.cx + 14);
    // Setting the text margin alone left the size as it was; the next text change takes it in. The
    // new text must differ, since setting an equal one does nothing. The width is now the text
    // plus 10 + 4 + 6, the height the line plus 10 + 6.
    box->SetText(box->Text() + L"!");
    EXPECT_EQ(box->Width(), MeasureLine(box, box->Text()).cx + 14 + 6);
    EXPECT_EQ(box->Height(), line.cy + 10 + 6);
}

// An aligned box has one or both of its dimensions dictated by its parent, and auto-size may
// change only the free ones: alLeft leaves the width free, alTop the height, alClient neither and
// alNone both.
TEST_F(TextBoxFixture, AutoSizeRespectsTheAlignment)
{
    struct TCase {
        TAlign Align;
        bool KeepsWidth, KeepsHeight;
    };
    for (const TCase& c : {TCase{TAlign::alLeft, false, true}, TCase{TAlign::alRight, false, true},
                           TCase{TAlign::alTop, true, false}, TCase{TAlign::alBottom, true, false},
                           TCase{TAlign::alClient, true, true}, TCase{TAlign::alNone, false, false}}) {
        SCOPED_TRACE(static_cast<int>(c.Align));
        // A holder for each case keeps an aligned box from sharing its space with the box of an
        // earlier case.
        auto* holder = Make<FXLayout>(Page, Bounds(0, 0, 300, 200));
        auto* box = new FXTextBox(Form);
        // Auto-size starts off so that the size given by the alignment alone can be recorded
        // before it is switched on.
        box->SetAutoSize(false);
        box->SetText(L"Delete Files");
        box->SetParent(holder);
        box->SetAlign(c.Align);
        ShowForm();
        const int width = box->Width();
        const int height = box->Height();
        box->SetAutoSize(true);
        const SIZE line = MeasureLine(box, box->Text());
        EXPECT_EQ(box->Width(), c.KeepsWidth ? width : line.cx);
        EXPECT_EQ(box->Height(), c.KeepsHeight ? height : line.cy);
        delete holder;
    }
}

TEST_F(TextBoxFixture, SettingTheSameTextDoesNothing)
{
    auto* box = MakeBox(L"Uninstalling....");
    ShowForm();
    // Counting starts after the form is shown, so the first paint is not included.
    int paints = 0;
    box->SetOnPaintBuffer([&paints](Cl::Classes::TObject*) { ++paints; });
    box->SetText(L"Uninstalling....");
    EXPECT_EQ(paints, 0);
    box->SetText(L"Uninstalling...");
    // At least one, not exactly one: the shorter text also changes the size, and how often that
    // repaints is left open.
    EXPECT_GE(paints, 1);
}

// A top-aligned, word-wrapped paragraph takes as many lines as the wrap gives, each one line high,
// and shows ink in every one of them.
TEST_F(TextBoxFixture, WrappedParagraphIsLaidOutLineByLine)
{
    auto* box = new FXTextBox(Form);
    box->SetText(Paragraph);
    box->SetWordWrap(true);
    box->SetLayoutVertical(Placement::Beginning);
    box->SetParent(Page);
    box->SetAlign(TAlign::alTop);
    ShowForm();
    // Top alignment gives the box the page's full width, and this is the width at which the wrap
    // below is measured.
    ASSERT_EQ(box->Width(), 400);
    TBitmap scratch(1, 1);
    scratch.Canvas()->Font()->Assign(box->Font());
    const auto lines = Lumo::Graphics::WrapTextLines(scratch.Canvas(), Paragraph, box->ClientRect());
    ASSERT_GE(lines.size(), 2u);
    const int lineHeight = Lumo::Graphics::GetLineHeight(scratch.Canvas(), lines[0]);
    EXPECT_EQ(box->Height(), static_cast<int>(lines.size()) * lineHeight);

    const auto rows = InkRows(box->FrontBuffer(), LightBackground);
    std::set<int> linesWithInk;
    for (int row : rows)
        linesWithInk.insert(row / lineHeight);
    EXPECT_EQ(linesWithInk.size(), lines.size());
}

// Wrapping is measured at the box's width, so the width stays and the height holds the lines and
// the margins; a padding or a text margin must not make every resize grow or shrink the box again.
TEST_F(TextBoxFixture, WrappedAutoSizeWithMarginsAndPaddingStaysPut)
{
    auto* box = MakeBox(Paragraph, Bounds(10, 10, 250, 30));
    box->SetWordWrap(true);
    box->SetInnerMargin(4);
    box->PaddingFill()->SetLeft(6);
    ShowForm();
    const RECT settled = box->BoundsRect();
    EXPECT_EQ(settled.right - settled.left, 250);
    TBitmap scratch(1, 1);
    scratch.Canvas()->Font()->Assign(box->Font());
    // The client rectangle already leaves out the padding; the text margin of 4 still has to be
    // taken off each side.
    RECT inner = box->ClientRect();
    InflateRect(&inner, -4, -4);
    const auto lines = Lumo::Graphics::WrapTextLines(scratch.Canvas(), Paragraph, inner);
    int height = 0;
    for (const auto& line : lines)
        height += Lumo::Graphics::GetLineHeight(scratch.Canvas(), line);
    // The 8 is the text margin above and below; the padding is on the left only and adds no
    // height.
    EXPECT_EQ(settled.bottom - settled.top, height + 8);
    // Called twice because a margin counted wrongly would move the edges a little further with
    // every call.
    box->UpdateAutoSize();
    box->UpdateAutoSize();
    EXPECT_EQ(box->BoundsRect().right, settled.right);
    EXPECT_EQ(box->BoundsRect().bottom, settled.bottom);
}

TEST_F(TextBoxFixture, EllipsisCutsLongTextAtTheEnd)
{
    auto* box = MakeBox(Paragraph, Bounds(10, 10, 150, 30));
    // With auto-size the box would grow to the text and nothing would need cutting.
    box->SetAutoSize(false);
    ShowForm();
    const UINT plain = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    EXPECT_TRUE(DrawsLikePlatform(box, plain));
    box->SetElipsis(true);
    EXPECT_TRUE(DrawsLikePlatform(box, plain | DT_END_ELLIPSIS));
    // Shows that the text really is too long here; otherwise both formats would draw the same
    // picture and the check above would prove nothing.
    EXPECT_FALSE(DrawsLikePlatform(box, plain));
    // Wrapped text is neither cut nor clipped.
    box->SetWordWrap(true);
    EXPECT_FALSE(DrawsLikePlatform(box, plain | DT_END_ELLIPSIS));
}

TEST_F(TextBoxFixture, AcceleratorCharactersAreUnderlinedOnlyWhenAsked)
{
    auto* box = MakeBox(L"&Remove data", Bounds(10, 10, 150, 30));
    box->SetAutoSize(false);
    ShowForm();
    EXPECT_TRUE(DrawsLikePlatform(box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX));
    box->SetShowAccelChar(true);
    // Without DT_NOPREFIX the ampersand is not drawn and the R after it is underlined.
    EXPECT_TRUE(DrawsLikePlatform(box, DT_SINGLELINE | DT_VCENTER));
    EXPECT_FALSE(DrawsLikePlatform(box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX));
}

TEST_F(TextBoxFixture, LayoutPlacesTheTextInsideTheBox)
{
    auto* box = MakeBox(L"Next", Bounds(10, 10, 200, 60));
    // The box must stay larger than the text, or all placements would give the same picture.
    box->SetAutoSize(false);
    ShowForm();
    struct TCase {
        Placement Horizontal, Vertical;
        UINT Format;
    };
    // DT_LEFT and DT_TOP are zero, so the first case is the bare format. DT_VCENTER and DT_BOTTOM
    // work only together with DT_SINGLELINE, which is added for every case.
    for (const TCase& c : {TCase{Placement::Beginning, Placement::Beginning, DT_LEFT | DT_TOP},
                           TCase{Placement::Center, Placement::Center, DT_CENTER | DT_VCENTER},
                           TCase{Placement::Ending, Placement::Ending, DT_RIGHT | DT_BOTTOM}}) {
        box->SetLayoutHorizontal(c.Horizontal);
        box->SetLayoutVertical(c.Vertical);
        EXPECT_TRUE(DrawsLikePlatform(box, c.Format | DT_SINGLELINE | DT_NOPREFIX));
    }
}

// Light and dark theme: the text takes the theme's foreground over the parent's background; the
// accent replaces the foreground when asked; a disabled text box keeps its colours.
TEST_F(TextBoxFixture, TextTakesTheThemesColours)
{
    auto* box = MakeBox(L"WWW", Bounds(10, 10, 100, 40));
    // Large letters have strokes thick enough to hold pixels of the pure foreground, not just
    // smoothed edge colours.
    box->Font()->SetHeight(32);
    ShowFormOnScreen();
    // Collects the distinct colours only; smoothing adds mixtures, so the test asks whether the
    // two expected colours are among them.
    auto colours = [box] {
        std::set<TColor> seen;
        for (int y = 0; y < box->Height(); ++y)
            for (int x = 0; x < box->Width(); ++x)
                seen.insert(PixelOf(box->FrontBuffer(), x, y));
        return seen;
    };
    auto* manager = Lumo::ThemeManager::ThemeManager;
    struct TCase {
        bool Dark, Accent, Disabled;
        TColor Background, Foreground;
    };
    // The cases share one box and one theme manager, so each sets all three switches again; the
    // last returns to light after two dark ones.
    for (const TCase& c : {TCase{false, false, false, LightBackground, LightForeground},
                           TCase{true, false, false, DarkBackground, DarkForeground},
                           TCase{true, true, false, DarkBackground, DefaultAccent},
                           TCase{false, false, true, LightBackground, LightForeground}}) {
        SCOPED_TRACE(testing::Message() << c.Dark << c.Accent << c.Disabled);
        manager->SetDarkThemeMode(c.Dark ? Lumo::Types::FXDarkSetting::ForceDark
                                         : Lumo::Types::FXDarkSetting::ForceLight);
        EXPECT_EQ(manager->DarkTheme(), c.Dark);
        box->SetUseAccentAsForeground(c.Accent);
        box->SetEnabled(!c.Disabled);
        Page->UpdateTheme(true);
        const auto seen = colours();
        EXPECT_TRUE(seen.count(c.Background));
        EXPECT_TRUE(seen.count(c.Foreground));
        // A point near the corner, clear of the letters, shows that the background also reaches
        // the screen and not just the buffer.
        const POINT at = OnScreen(box, 1, 1);
        EXPECT_EQ(ScreenPixelOnceItIs(at.x, at.y, c.Background), c.Background);
    }
}

TEST_F(TextBoxFixture, HoverNeverRepaintsATextBox)
{
    auto* box = MakeBox(L"Hover me");
    ShowForm();
    int paints = 0;
    box->SetOnPaintBuffer([&paints](Cl::Classes::TObject*) { ++paints; });
    // SendMessageW returns after the message has been handled, so the state can be checked at
    // once: it does change to hover, but without a paint.
    SendMessageW(box->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(box->InteractionState(), Lumo::Types::FXControlState::Hover);
    EXPECT_EQ(paints, 0);
}
