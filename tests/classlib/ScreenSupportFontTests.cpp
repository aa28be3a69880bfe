// The test prefix's desktop: the stand-in icon font and the heading faces render through GDI and
// GDI+, at 96 dpi and, in the 144 dpi prefix, at 144 dpi.
#include "ScreenSupportTestWindow.h"

#include "Cl.Display.h"
#include "Cl.Handles.h"
#include "MessagePump.h"
#include "ScreenCapture.h"
#include "ScreenDpi.h"
#include "ScreenLock.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <gdiplus.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace ScreenCapture;
using Cl::Handles::TGdiObject;
using Cl::Handles::TSelectObject;
using ScreenDpi::Scaled;
using ScreenSupportTests::TTestWindow;

// Every glyph the framework and the window draw from the icon font.
const wchar_t IconGlyphs[] = {0xE003, 0xE005, 0xE101, 0xE107, 0xE70D, 0xE734, 0xE73B, 0xE73C,
                              0xE73E, 0xE76C, 0xE8C8, 0xE915, 0xEA39, 0xEA3A, 0xECE4, 0xF259};
// Each code lies below 0x10000, so one wchar_t is one glyph. The drawing calls pass a length of 1
// and the glyph lookup passes this count; a code that needs a surrogate pair would break both.
constexpr int GlyphCount = static_cast<int>(std::size(IconGlyphs));
// Tied to the order of IconGlyphs: adding or removing an entry ahead of the seventh moves the box,
// and this index has to move with it.
constexpr int FilledBoxIndex = 6; // U+E73B fills the shapes' whole box
constexpr COLORREF Paper = RGB(255, 255, 255);
constexpr COLORREF Ink = RGB(0, 0, 0);
const wchar_t* const Heading = L"Uninstall Quills Ondaline";

// Brackets the use of GDI+. Its fonts, brushes and graphics may exist only between startup and
// shutdown, so a session is declared before whatever draws with it and is thereby destroyed after
// it.
class GdiplusSession {
public:
    GdiplusSession()
    {
        Gdiplus::GdiplusStartupInput input;
        FStarted = Gdiplus::GdiplusStartup(&FToken, &input, nullptr) == Gdiplus::Ok;
    }
    ~GdiplusSession()
    {
        if (FStarted)
            Gdiplus::GdiplusShutdown(FToken);
    }
    bool Started() const { return FStarted; }

private:
    ULONG_PTR FToken = 0;
    bool FStarted = false;
};

// The negative height makes GDI take it as the character (em) height, not the cell height, so it
// matches the em size given to GDI+ in Paint. Without antialiasing a glyph's pixel is either ink
// or paper, which the ink counts rely on. The caller owns the font returned.
HFONT MakeFont(const wchar_t* face, int characterHeight, int weight = FW_NORMAL)
{
    return CreateFontW(-characterHeight, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, face);
}

// CreateFontW gives a font for an unknown face too, and GDI then selects a substitute. Asking the
// device context which face it holds shows whether the requested name was honoured.
std::wstring FaceOf(const wchar_t* face)
{
    TGdiObject font(MakeFont(face, 20));
    Cl::Handles::TWindowDC screen(nullptr);
    TSelectObject select(screen.Get(), font.Get());
    wchar_t selected[LF_FACESIZE] = {};
    GetTextFaceW(screen.Get(), LF_FACESIZE, selected);
    return selected;
}

// The sheet a person looks at: the glyphs through GDI, the glyphs through GDI+, the heading in
// "Segoe UI Semibold", then in "Segoe UI"; every length designed at 96 dpi and scaled.
struct TSheet {
    // In design lengths the sheet is 16 cells of 40, so 640 wide, and 4 rows of 44, so 176 high.
    int Cell = Scaled(40);
    int GlyphHeight = Scaled(24);
    int TextHeight = Scaled(20);
    int Row = Scaled(44);
    RECT GdiCell(int i) const { return {i * Cell, 0, (i + 1) * Cell, Row}; }
    RECT GdiplusCell(int i) const { return {i * Cell, Row, (i + 1) * Cell, 2 * Row}; }
    RECT SemiboldLine() const { return {0, 2 * Row, GlyphCount * Cell, 3 * Row}; }
    RECT RegularLine() const { return {0, 3 * Row, GlyphCount * Cell, 4 * Row}; }
    SIZE Size() const { return {GlyphCount * Cell, 4 * Row}; }

    // The client is filled first because the test window reports its background as erased without
    // drawing it; this fill is what covers old pixels.
    void Paint(HDC dc, const RECT& client) const
    {
        TGdiObject paper(CreateSolidBrush(Paper));
        FillRect(dc, &client, static_cast<HBRUSH>(paper.Get()));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, Ink);
        {
            TGdiObject icons(MakeFont(L"Segoe Fluent Icons", GlyphHeight));
            TSelectObject select(dc, icons.Get());
            for (int i = 0; i < GlyphCount; ++i) {
                RECT cell = GdiCell(i);
                DrawTextW(dc, &IconGlyphs[i], 1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            }
        }
        {
            Gdiplus::Graphics graphics(dc);
            // One bit per pixel, to match the font quality asked of GDI in the row above.
            graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintSingleBitPerPixelGridFit);
            Gdiplus::FontFamily family(L"Segoe Fluent Icons");
            // GlyphHeight is already scaled, so the size is given in pixels; a unit such as points
            // would bring the dpi in a second time.
            Gdiplus::Font font(&family, static_cast<Gdiplus::REAL>(GlyphHeight), Gdiplus::FontStyleRegular,
                               Gdiplus::UnitPixel);
            Gdiplus::SolidBrush brush(Gdiplus::Color(255, 0, 0, 0));
            Gdiplus::StringFormat format;
            format.SetAlignment(Gdiplus::StringAlignmentCenter);
            format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
            for (int i = 0; i < GlyphCount; ++i) {
                const RECT cell = GdiplusCell(i);
                const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(cell.left), static_cast<Gdiplus::REAL>(cell.top),
                                         static_cast<Gdiplus::REAL>(Cell), static_cast<Gdiplus::REAL>(Row));
                graphics.DrawString(&IconGlyphs[i], 1, &font, box, &format, &brush);
            }
        }
        // std::pair turns both string literals into pointers. As arrays of different lengths they
        // would give two pair types, which one braced list cannot hold.
        for (auto [face, line] :
             {std::pair{L"Segoe UI Semibold", SemiboldLine()}, std::pair{L"Segoe UI", RegularLine()}}) {
            TGdiObject font(MakeFont(face, TextHeight));
            TSelectObject select(dc, font.Get());
            RECT r = line;
            r.left += Scaled(8);
            DrawTextW(dc, Heading, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
};

// The parameter is the dpi the run is expected to have. It doesn't set the dpi: a case whose
// number differs from the prefix's fails in SystemRunsAtTheTestDpi.
class TestFontsTest : public testing::TestWithParam<int> {};

TEST_P(TestFontsTest, SystemRunsAtTheTestDpi)
{
    ASSERT_TRUE(ScreenDpi::RunsAtTestDpi());
    EXPECT_EQ(ScreenDpi::TestDpi(), static_cast<UINT>(GetParam()));
    Cl::Handles::TWindowDC screen(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen.Get(), LOGPIXELSX), GetParam());
    EXPECT_EQ(GetDeviceCaps(screen.Get(), LOGPIXELSY), GetParam());
    TTestWindow window({100, 100}, {50, 50}, Paper);
    EXPECT_EQ(GetDpiForWindow(window.Handle()), static_cast<UINT>(GetParam()));
}

TEST_P(TestFontsTest, FontsAreInstalledUnderTheNamesTheProgramAsksFor)
{
    const auto installed = Cl::Display::InstalledFontNames();
    // Two different questions: whether the face is enumerated, and whether GDI really selects it
    // by that name. A substituted face could render text and go unnoticed without the second.
    for (const wchar_t* face : {L"Segoe Fluent Icons", L"Segoe UI", L"Segoe UI Semibold", L"Segoe UI Bold"}) {
        EXPECT_NE(std::find(installed.begin(), installed.end(), std::wstring(face)), installed.end()) << face;
        EXPECT_EQ(FaceOf(face), face);
    }
    // Wine draws the caption buttons of a frame with its own symbol font.
    EXPECT_EQ(FaceOf(L"Marlett"), L"Marlett");
    // Windows 10's icon font stays absent, so the fall-back between the two icon fonts is seen.
    EXPECT_EQ(std::find(installed.begin(), installed.end(), std::wstring(L"Segoe MDL2 Assets")), installed.end());

    TGdiObject icons(MakeFont(L"Segoe Fluent Icons", 24));
    Cl::Handles::TWindowDC screen(nullptr);
    TSelectObject select(screen.Get(), icons.Get());
    WORD indices[GlyphCount] = {};
    // The flag makes a missing glyph come back as 0xFFFF. Without it the font's default glyph
    // index would be returned and the loop below could not tell the difference.
    ASSERT_EQ(GetGlyphIndicesW(screen.Get(), IconGlyphs, GlyphCount, indices, GGI_MARK_NONEXISTING_GLYPHS),
              static_cast<DWORD>(GlyphCount));
    for (int i = 0; i < GlyphCount; ++i)
        EXPECT_NE(indices[i], 0xFFFF) << std::hex << static_cast<int>(IconGlyphs[i]);

    // GDI+ looks families up by itself, so success with GDI doesn't prove this part.
    GdiplusSession gdiplus;
    ASSERT_TRUE(gdiplus.Started());
    for (const wchar_t* face : {L"Segoe Fluent Icons", L"Segoe UI", L"Segoe UI Semibold", L"Segoe UI Bold"}) {
        Gdiplus::FontFamily family(face);
        EXPECT_EQ(family.GetLastStatus(), Gdiplus::Ok) << face;
    }
}

TEST_P(TestFontsTest, IconGlyphsAndHeadingsRenderOnScreen)
{
    ASSERT_TRUE(ScreenDpi::RunsAtTestDpi());
    // The order of these locals matters on the way out: the window goes before the sheet its
    // painter refers to, then the screen lock is released, and GDI+ shuts down last.
    GdiplusSession gdiplus;
    ASSERT_TRUE(gdiplus.Started());
    ScreenLock::TScreenLock lock;
    ASSERT_TRUE(lock.Held());
    const TSheet sheet;
    TTestWindow window({40, 40}, sheet.Size(), Paper,
                       [&sheet](HDC dc, const RECT& client) { sheet.Paint(dc, client); });
    // Paint draws GDI cell 0 first and the regular line last, so ink in both means the shot was
    // not taken halfway through the painting.
    const TScreenImage image = CaptureClientWhen(window.Handle(), [&](const TScreenImage& shot) {
        return shot.CountOtherThan(Paper, sheet.RegularLine()) > 0 && shot.CountOtherThan(Paper, sheet.GdiCell(0)) > 0;
    });
    SaveScreenshot(image, L"test-fonts-" + std::to_wstring(GetParam()) + L"dpi");

    std::vector<TScreenImage> glyphs;
    for (int i = 0; i < GlyphCount; ++i) {
        EXPECT_GT(image.CountOtherThan(Paper, sheet.GdiCell(i)), 0) << "GDI glyph " << i;
        EXPECT_GT(image.CountOtherThan(Paper, sheet.GdiplusCell(i)), 0) << "GDI+ glyph " << i;
        glyphs.push_back(image.Crop(sheet.GdiCell(i)));
    }
    // Compares all 120 pairs of the 16 glyphs. A font lacking some of them could draw the same
    // placeholder box for each, which has ink and would pass the counts above.
    for (int i = 0; i < GlyphCount; ++i)
        for (int j = i + 1; j < GlyphCount; ++j)
            EXPECT_NE(glyphs[i], glyphs[j]) << "glyphs " << i << " and " << j << " look the same";

    // The filled box spans 1600 of the em's 2048 units in both directions, at the test's dpi.
    const int side = sheet.GlyphHeight * 1600 / 2048;
    // With a glyph height of 24 the side is 24 * 1600 / 2048 = 18, rounded down; with 36 it is 28.
    // The tolerance of 2 pixels allows for rounding and grid fitting.
    for (const RECT& cell : {sheet.GdiCell(FilledBoxIndex), sheet.GdiplusCell(FilledBoxIndex)}) {
        const RECT box = image.InkBounds(Paper, cell);
        EXPECT_NEAR(box.right - box.left, side, 2);
        EXPECT_NEAR(box.bottom - box.top, side, 2);
    }

    // The heading face is bold: clearly more ink than the regular face of the same height.
    const int semibold = image.CountOtherThan(Paper, sheet.SemiboldLine());
    const int regular = image.CountOtherThan(Paper, sheet.RegularLine());
    // A ratio of 1.25 in whole numbers: 1000 ink pixels in the regular line call for more than
    // 1250 in the semibold one.
    EXPECT_GT(semibold * 100, regular * 125) << semibold << " against " << regular;
    const RECT semiboldInk = image.InkBounds(Paper, sheet.SemiboldLine());
    const RECT regularInk = image.InkBounds(Paper, sheet.RegularLine());
    EXPECT_GT(semiboldInk.right - semiboldInk.left, regularInk.right - regularInk.left);
}

// The prefix becomes part of the test name, so a run in one prefix can filter for the cases that
// match its dpi.
INSTANTIATE_TEST_SUITE_P(Dpi96, TestFontsTest, testing::Values(96));
INSTANTIATE_TEST_SUITE_P(Dpi144, TestFontsTest, testing::Values(144));

} // namespace
