/*
 * Pins down the colour helpers: how channels pack into a TColor, how system colours resolve to
 * real ones, and which values ColorToRGB leaves alone.
 */
#include "Cl.Graphics.h"

#include <gtest/gtest.h>

using namespace Cl::Graphics;

TEST(GraphicsColor, ChannelsSitRedLowest)
{
    // Red sits in the low byte, as in a COLORREF, so 0x1A, 0x1B, 0x1C pack to 0x1C1B1A.
    EXPECT_EQ(MakeColor(0x1A, 0x1B, 0x1C), 0x1C1B1A);
    EXPECT_EQ(RedOf(0xD77800), 0x00);
    EXPECT_EQ(GreenOf(0xD77800), 0x78);
    EXPECT_EQ(BlueOf(0xD77800), 0xD7);
    EXPECT_EQ(clRed, static_cast<TColor>(RGB(255, 0, 0)));
    EXPECT_EQ(clBlue, static_cast<TColor>(RGB(0, 0, 255)));
}

TEST(GraphicsColor, SystemColoursResolveThroughTheColourScheme)
{
    const struct {
        TColor color;
        int index;
    } cases[] = {{clWindow, COLOR_WINDOW},       {clBtnFace, COLOR_BTNFACE},   {clWindowText, COLOR_WINDOWTEXT},
                 {clHighlight, COLOR_HIGHLIGHT}, {clGrayText, COLOR_GRAYTEXT}, {clScrollBar, COLOR_SCROLLBAR},
                 {clMenuBar, COLOR_MENUBAR},     {clHotLight, COLOR_HOTLIGHT}};
    for (const auto& c : cases) {
        EXPECT_TRUE(IsSystemColor(c.color));
        EXPECT_EQ(ColorToRGB(c.color), static_cast<TColor>(GetSysColor(c.index))) << c.index;
        // Resolving must yield a plain colour; a result still marked as a system colour would need
        // resolving again.
        EXPECT_FALSE(IsSystemColor(ColorToRGB(c.color)));
    }
}

TEST(GraphicsColor, PlainColoursAndMarkersPassUnchanged)
{
    for (TColor color : {clBlack, clWhite, clRed, TColor{0x1B1B1A}, clNone, clDefault})
        EXPECT_EQ(ColorToRGB(color), color);
}
