// The test prefix's desktop: the stand-in icon font and the Segoe UI faces render through GDI and
// GDI+, at 96 dpi and, in the 144 dpi prefix, at 144 dpi, and the text faces measure as Segoe UI does.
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
#include <utility>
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

struct TSelectedFace {
    std::wstring Name;
    LONG Weight = 0;
};

TSelectedFace FaceOf(const wchar_t* face)
{
    TGdiObject font(MakeFont(face, 20));
    Cl::Handles::TWindowDC screen(nullptr);
    TSelectObject select(screen.Get(), font.Get());
    wchar_t selected[LF_FACESIZE] = {};
    GetTextFaceW(screen.Get(), LF_FACESIZE, selected);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen.Get(), &metrics);
    return {selected, metrics.tmWeight};
}

// Segoe UI's published metrics, in units of its em of 2048: ascent 2210 and descent 514 (the
// line's cell), and per face the average advance of English text, each character weighted by how
// often it occurs (the weights of @capsizecss/unpack, which lists Segoe UI's figures).
constexpr int SegoeEm = 2048;
constexpr int SegoeAscent = 2210;
constexpr int SegoeDescent = 514;
struct TSegoeFace {
    const wchar_t* Name;
    int Weight;
    int AverageAdvance;
};
constexpr TSegoeFace SegoeFaces[] = {{L"Segoe UI", FW_NORMAL, 908},
                                     {L"Segoe UI Semibold", FW_NORMAL, 937},
                                     {L"Segoe UI Bold", FW_NORMAL, 973},
                                     {L"Segoe UI", FW_BOLD, 973}};
constexpr std::pair<wchar_t, double> EnglishWeights[] = {
    {L'0', .0053}, {L'1', .0023}, {L'2', .0026},      {L'3', .001},       {L'4', .0008}, {L'5', .0015}, {L'6', .0007},
    {L'7', .0005}, {L'8', .0007}, {L'9', .0006},      {L',', .0083},      {L' ', .154},  {L't', .0672}, {L'h', .0351},
    {L'e', .0922}, {L'o', .0571}, {L'f', .017},       {L'P', .0023},      {L'p', .0163}, {L'l', .0304}, {L'\'', .0014},
    {L's', .0469}, {L'R', .0015}, {L'u', .0207},      {L'b', .0114},      {L'i', .0588}, {L'c', .0232}, {L'C', .0031},
    {L'n', .0578}, {L'a', .0668}, {L'd', .0298},      {L'y', .0123},      {L'w', .011},  {L'B', .002},  {L'r', .0526},
    {L'z', .0011}, {L'G', .0011}, {L'j', .0009},      {L'T', .0041},      {L'.', .0079}, {L'L', .0012}, {L'k', .0046},
    {L'm', .0181}, {L']', .0007}, {L'J', .0009},      {L'F', .0015},      {L'v', .0076}, {L'g', .0155}, {L'A', .004},
    {L'N', .0014}, {L'-', .0018}, {L'H', .0013},      {L'D', .0013},      {L'M', .0025}, {L'I', .0022}, {L'E', .0011},
    {L'"', .0012}, {L'S', .0041}, {L'(', .001},       {L')', .001},       {L'x', .0025}, {L'W', .0012}, {L'Q', .0001},
    {L'Y', .0003}, {L'q', .0008}, {L'V', .0005},      {L'\u00E1', .0001}, {L'K', .0007}, {L'U', .0016}, {L'=', .0007},
    {L'[', .0021}, {L'O', .0009}, {L'\u00E9', .0001}, {L'$', .0002},      {L':', .0008}, {L'|', .0038}, {L'/', .0001},
    {L'%', .0001}, {L'Z', .0002}, {L';', .0001},      {L'X', .0001}};

// GDI's heights: a positive one is the line's cell, a negative one the em.
HFONT MakeFontOfHeight(const wchar_t* face, int height, int weight)
{
    return CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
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
    // The window is shown on top of the screen that other tests read back.
    ScreenLock::TScreenLock lock;
    ASSERT_TRUE(lock.Held());
    TTestWindow window({100, 100}, {50, 50}, Paper);
    EXPECT_EQ(GetDpiForWindow(window.Handle()), static_cast<UINT>(GetParam()));
}

TEST_P(TestFontsTest, FontsAreInstalledUnderTheNamesTheProgramAsksFor)
{
    const auto installed = Cl::Display::InstalledFontNames();
    for (const wchar_t* face : {L"Segoe Fluent Icons", L"Segoe UI", L"Segoe UI Semibold"}) {
        EXPECT_NE(std::find(installed.begin(), installed.end(), std::wstring(face)), installed.end()) << face;
        EXPECT_EQ(FaceOf(face).Name, face);
    }
    // As on Windows, "Segoe UI Bold" is no family of its own but the full name of the bold face of
    // "Segoe UI", which GDI finds by that name.
    EXPECT_EQ(std::find(installed.begin(), installed.end(), std::wstring(L"Segoe UI Bold")), installed.end());
    EXPECT_EQ(FaceOf(L"Segoe UI Bold").Name, L"Segoe UI");
    EXPECT_EQ(FaceOf(L"Segoe UI Bold").Weight, FW_BOLD);
    EXPECT_EQ(FaceOf(L"Segoe UI").Weight, FW_NORMAL);
    // Wine draws the caption buttons of a frame with its own symbol font.
    EXPECT_EQ(FaceOf(L"Marlett").Name, L"Marlett");
    // Windows 10's icon font stays absent, so the fall-back between the two icon fonts is seen.
    EXPECT_EQ(std::find(installed.begin(), installed.end(), std::wstring(L"Segoe MDL2 Assets")), installed.end());

    TGdiObject icons(MakeFont(L"Segoe Fluent Icons", 24));
    Cl::Handles::TWindowDC screen(nullptr);
    TSelectObject select(screen.Get(), icons.Get());
    WORD indices[GlyphCount] = {};
    ASSERT_EQ(GetGlyphIndicesW(screen.Get(), IconGlyphs, GlyphCount, indices, GGI_MARK_NONEXISTING_GLYPHS),
              static_cast<DWORD>(GlyphCount));
    for (int i = 0; i < GlyphCount; ++i)
        EXPECT_NE(indices[i], 0xFFFF) << std::hex << static_cast<int>(IconGlyphs[i]);

    GdiplusSession gdiplus;
    ASSERT_TRUE(gdiplus.Started());
    for (const wchar_t* face : {L"Segoe Fluent Icons", L"Segoe UI", L"Segoe UI Semibold"}) {
        Gdiplus::FontFamily family(face);
        EXPECT_EQ(family.GetLastStatus(), Gdiplus::Ok) << face;
    }
}

// Text wraps and headings fit as on Windows only when the faces measure as Segoe UI: the cell of a
// line (the window asks for a cell height of 24 px, 36 at 144 dpi) holds an em of
// cell * 2048 / 2724 px, and each face's average advance of English text is Segoe UI's. The
// average is read at an em of 2048 px, where a pixel is a unit of Segoe UI's em, and at the
// window's own cell height, where every advance is a whole number of pixels.
TEST_P(TestFontsTest, TextFacesHaveSegoeUiMetrics)
{
    Cl::Handles::TWindowDC screen(nullptr);
    const auto averageAdvance = [&screen](const TSegoeFace& face, int height, double unitsPerPixel) {
        TGdiObject font(MakeFontOfHeight(face.Name, height, face.Weight));
        TSelectObject select(screen.Get(), font.Get());
        double average = 0;
        for (auto [character, weight] : EnglishWeights) {
            INT advance = 0;
            if (!GetCharWidth32W(screen.Get(), character, character, &advance))
                return -1.0;
            average += advance * weight;
        }
        return average * unitsPerPixel;
    };
    for (const TSegoeFace& face : SegoeFaces) {
        SCOPED_TRACE(testing::Message() << std::wstring(face.Name) << " weight " << face.Weight);
        for (const int cell : {24, Scaled(24)}) {
            SCOPED_TRACE(testing::Message() << "cell height " << cell);
            TGdiObject font(MakeFontOfHeight(face.Name, cell, face.Weight));
            TSelectObject select(screen.Get(), font.Get());
            TEXTMETRICW metrics{};
            ASSERT_TRUE(GetTextMetricsW(screen.Get(), &metrics));
            EXPECT_EQ(metrics.tmHeight, cell);
            EXPECT_NEAR(metrics.tmInternalLeading, cell - cell * double(SegoeEm) / (SegoeAscent + SegoeDescent), 1.0);
            EXPECT_NEAR(metrics.tmAscent, cell * double(SegoeAscent) / (SegoeAscent + SegoeDescent), 1.0);
        }
        EXPECT_NEAR(averageAdvance(face, -SegoeEm, 1.0), face.AverageAdvance, face.AverageAdvance * 0.03);
        const int cell = Scaled(24);
        EXPECT_NEAR(averageAdvance(face, cell, double(SegoeAscent + SegoeDescent) / cell), face.AverageAdvance,
                    face.AverageAdvance * 0.03)
            << "at the window's cell height of " << cell << " px";
    }
}

TEST_P(TestFontsTest, IconGlyphsAndHeadingsRenderOnScreen)
{
    ASSERT_TRUE(ScreenDpi::RunsAtTestDpi());
    GdiplusSession gdiplus;
    ASSERT_TRUE(gdiplus.Started());
    ScreenLock::TScreenLock lock;
    ASSERT_TRUE(lock.Held());
    const TSheet sheet;
    TTestWindow window({40, 40}, sheet.Size(), Paper,
                       [&sheet](HDC dc, const RECT& client) { sheet.Paint(dc, client); });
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
    for (int i = 0; i < GlyphCount; ++i)
        for (int j = i + 1; j < GlyphCount; ++j)
            EXPECT_NE(glyphs[i], glyphs[j]) << "glyphs " << i << " and " << j << " look the same";

    // The filled box spans 1600 of the em's 2048 units in both directions, at the test's dpi.
    const int side = sheet.GlyphHeight * 1600 / 2048;
    for (const RECT& cell : {sheet.GdiCell(FilledBoxIndex), sheet.GdiplusCell(FilledBoxIndex)}) {
        const RECT box = image.InkBounds(Paper, cell);
        EXPECT_NEAR(box.right - box.left, side, 2);
        EXPECT_NEAR(box.bottom - box.top, side, 2);
    }

    // The heading face is bold: clearly more ink than the regular face of the same height.
    const int semibold = image.CountOtherThan(Paper, sheet.SemiboldLine());
    const int regular = image.CountOtherThan(Paper, sheet.RegularLine());
    EXPECT_GT(semibold * 100, regular * 125) << semibold << " against " << regular;
    // Semibold runs 3 % wider than regular (937 against 908 units), which whole-pixel advances at
    // this size may round away; it is never narrower.
    const RECT semiboldInk = image.InkBounds(Paper, sheet.SemiboldLine());
    const RECT regularInk = image.InkBounds(Paper, sheet.RegularLine());
    EXPECT_GE(semiboldInk.right - semiboldInk.left, regularInk.right - regularInk.left);
}

// The prefix becomes part of the test name, so a run in one prefix can filter for the cases that
// match its dpi.
INSTANTIATE_TEST_SUITE_P(Dpi96, TestFontsTest, testing::Values(96));
INSTANTIATE_TEST_SUITE_P(Dpi144, TestFontsTest, testing::Values(144));

} // namespace
