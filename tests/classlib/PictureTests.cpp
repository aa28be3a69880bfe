/*
 * Loads small picture fixtures through TPicture and checks class, size, pixels, animation, saving
 * and the refusal of bad data. Bytes travel from a fixture into a memory stream or a scratch file,
 * the picture picks a graphic class for them, and the tests cast to that class or ask for a
 * bitmap. PixelOf then reads single pixels as blue, green, red, alpha, while the raw .rgba
 * fixtures hold red first, so comparisons swap the two. Each test builds its own pictures; those
 * that run the animation timer also need the message pump.
 */
#include "Cl.Graphics.h"
#include "Cl.Imaging.h"
#include "Cl.PngImage.h"
#include "PictureFixtures.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>

using namespace Cl::Graphics;
using Cl::Imaging::TGIFImage;
using Cl::Imaging::TIcon;
using Cl::Imaging::TJPEGImage;
using Cl::PngImage::TPngImage;
using Cl::Streams::TMemoryStream;
using Cl::SysUtils::EInvalidGraphic;
using PictureFixtures::Fixture;
using PictureFixtures::FixtureCopy;
using PictureFixtures::WriteScratchFile;

namespace {

// BGRA of a pixel of a 24- or 32-bit bitmap.
std::array<int, 4> PixelOf(const TBitmap& bitmap, int x, int y)
{
    const auto* row = static_cast<const std::uint8_t*>(bitmap.ScanLine(y));
    // Three or four bytes a pixel: at 24 bits, x = 4 starts at byte 12. With fewer than 24 bits
    // the reads would run into neighbouring pixels. A 24-bit pixel has no alpha and reports 255,
    // so it compares equal to an opaque 32-bit one.
    const int bytes = bitmap.BitsPerPixel() / 8;
    const std::uint8_t* p = row + x * bytes;
    return {p[0], p[1], p[2], bytes == 4 ? p[3] : 255};
}

// The stream is gone when this returns, so the picture must not depend on it afterwards. The
// caller owns the result.
std::unique_ptr<TPicture> PictureFrom(const std::wstring& fixture)
{
    auto picture = std::make_unique<TPicture>();
    TMemoryStream stream(FixtureCopy(fixture));
    picture->LoadFromStream(stream);
    return picture;
}

} // namespace

TEST(PictureFormats, TheClassComesFromTheContent)
{
    const struct {
        const wchar_t* fixture;
        const Cl::TypInfo::TClassInfo* expected;
        int width, height;
    } cases[] = {
        {L"png/rgba8.png", &TPngImage::StaticClassInfo(), 13, 11},
        {L"images/anim.gif", &TGIFImage::StaticClassInfo(), 8, 6},
        {L"images/flat.jpg", &TJPEGImage::StaticClassInfo(), 16, 8},
        {L"images/square.ico", &TIcon::StaticClassInfo(), 16, 16},
        {L"images/pal.bmp", &TBitmap::StaticClassInfo(), 13, 11},
    };
    for (const auto& c : cases) {
        auto picture = PictureFrom(c.fixture);
        ASSERT_NE(picture->Graphic(), nullptr);
        EXPECT_EQ(&picture->Graphic()->ClassInfo(), c.expected)
            << std::string(c.expected->ClassName().begin(), c.expected->ClassName().end());
        EXPECT_EQ(picture->Width(), c.width);
        EXPECT_EQ(picture->Height(), c.height);
    }
    TMemoryStream junk(std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8});
    TPicture picture;
    EXPECT_THROW(picture.LoadFromStream(junk), EInvalidGraphic);
}

TEST(PictureFormats, FilesLoadByContentAndElseByExtension)
{
    TPicture picture;
    int changes = 0;
    picture.OnChange = [&](Cl::Classes::TObject*) { ++changes; };
    // A PNG under a misleading name is still a PNG.
    picture.LoadFromFile(WriteScratchFile(L"logo.dat", Fixture(L"png/pal8_alpha.png")));
    EXPECT_NE(dynamic_cast<TPngImage*>(picture.Graphic()), nullptr);
    EXPECT_EQ(changes, 1);
    const std::vector<std::uint8_t> noise = {9, 9, 9, 9, 9, 9, 9, 9};
    // Caught by hand because the text counts as well: neither content nor extension is known, and
    // the message names the extension with its dot.
    try {
        picture.LoadFromFile(WriteScratchFile(L"noise.xyz", noise));
        FAIL() << "noise loaded";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), L"Unknown picture file extension (.xyz)");
    }
    // A known extension over damaged content is the decoder's error; the old picture stays.
    EXPECT_THROW(picture.LoadFromFile(WriteScratchFile(L"broken.png", noise)), EInvalidGraphic);
    EXPECT_NE(dynamic_cast<TPngImage*>(picture.Graphic()), nullptr);
    // A file that is not there is an open error, not a graphic error, though its extension is
    // known.
    EXPECT_THROW(picture.LoadFromFile(L"C:\\no\\such\\picture.png"), Cl::SysUtils::EFOpenError);
}

TEST(PictureFormats, BitmapFilesRoundTripAndPaletteFilesDecode)
{
    const auto expected = Fixture(L"images/pal.rgba");
    auto picture = PictureFrom(L"images/pal.bmp");
    TBitmap* bitmap = picture->Bitmap();
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 13; ++x) {
            const auto p = PixelOf(*bitmap, x, y);
            // Rows lie one after the other without padding, four bytes a pixel: (2, 1) starts at
            // (13 + 2) * 4 = 60.
            const std::uint8_t* e = expected.data() + (y * 13 + x) * 4;
            ASSERT_EQ(p[2], e[0]);
            ASSERT_EQ(p[1], e[1]);
            ASSERT_EQ(p[0], e[2]);
        }

    for (TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
        TBitmap original(5, 3, format);
        for (int y = 0; y < 3; ++y) {
            auto* row = static_cast<std::uint8_t*>(original.ScanLine(y));
            // Gives every byte of the bitmap its own value, so a swapped row, column or channel
            // shows. Nothing wraps: the last byte of row 2 at 32 bits is 100 + 19 * 7 = 233.
            for (int i = 0; i < original.ScanLineSize(); ++i)
                row[i] = static_cast<std::uint8_t>(y * 50 + i * 7);
        }
        const std::wstring path = WriteScratchFile(L"roundtrip.bmp", {});
        original.SaveToFile(path);
        TBitmap loaded;
        loaded.LoadFromFile(path);
        ASSERT_EQ(loaded.PixelFormat(), format);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(PixelOf(loaded, x, y), PixelOf(original, x, y)); // the alpha byte too
    }
    auto damaged = FixtureCopy(L"images/pal.bmp");
    damaged.resize(damaged.size() / 2);
    TMemoryStream stream(damaged);
    TBitmap bitmap2;
    EXPECT_THROW(bitmap2.LoadFromStream(stream), EInvalidGraphic);
}

TEST(PictureFormats, GifFramesAreComposedWithTheirDelays)
{
    auto picture = PictureFrom(L"images/anim.gif");
    auto* gif = dynamic_cast<TGIFImage*>(picture->Graphic());
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(gif->FrameCount(), 3);
    EXPECT_EQ(gif->Delay(0), 100);
    EXPECT_EQ(gif->Delay(1), 200);
    EXPECT_EQ(gif->Delay(2), 300);
    EXPECT_EQ(gif->LoopCount(), 0);
    // ImageMagick's own coalesced frames: each frame as a viewer shows it.
    const auto expected = Fixture(L"images/anim.rgba");
    // 576 bytes, checked first so that the indexing below stays inside the span.
    ASSERT_EQ(expected.size(), 3u * 8 * 6 * 4);
    for (int f = 0; f < 3; ++f)
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const auto p = PixelOf(*gif->Frame(f), x, y);
                // The frames are stacked top to bottom in one picture 8 pixels wide: frame 1 at
                // (3, 2) is in row 8, so it starts at (8 * 8 + 3) * 4 = 268.
                const std::uint8_t* e = expected.data() + ((f * 6 + y) * 8 + x) * 4;
                ASSERT_EQ(p, (std::array<int, 4>{e[2], e[1], e[0], e[3]})) << f << ": " << x << "," << y;
            }
    EXPECT_THROW(gif->Frame(3), Cl::SysUtils::EListError);

    // Drawing shows the current frame.
    TBitmap target(8, 6);
    gif->SetCurrentFrame(1);
    target.Canvas()->Draw(0, 0, gif);
    EXPECT_EQ(PixelOf(target, 3, 2), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(PixelOf(target, 0, 0), (std::array<int, 4>{0, 0, 255, 255}));
    // A copy through the picture keeps every frame.
    TPicture copy;
    copy.Assign(picture.get());
    ASSERT_NE(dynamic_cast<TGIFImage*>(copy.Graphic()), nullptr);
    EXPECT_EQ(static_cast<TGIFImage*>(copy.Graphic())->FrameCount(), 3);
}

TEST(PictureFormats, GifDisposalsClearAndRestoreLikeAViewer)
{
    auto picture = PictureFrom(L"images/dispose.gif");
    auto* gif = dynamic_cast<TGIFImage*>(picture->Graphic());
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(gif->FrameCount(), 5);
    EXPECT_EQ(gif->LoopCount(), 1); // one repetition: played twice
    const auto expected = Fixture(L"images/dispose.rgba");
    ASSERT_EQ(expected.size(), 5u * 8 * 6 * 4);
    for (int f = 0; f < 5; ++f)
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const std::uint8_t* e = expected.data() + ((f * 6 + y) * 8 + x) * 4;
                const int a = e[3];
                // Frames hold colours already multiplied by alpha, the fixture holds them
                // straight. The division drops the rest: red 200 at alpha 128 becomes 25600 / 255
                // = 100, and at alpha 0 every colour becomes 0.
                const std::array<int, 4> premultiplied{e[2] * a / 255, e[1] * a / 255, e[0] * a / 255, a};
                ASSERT_EQ(PixelOf(*gif->Frame(f), x, y), premultiplied) << f << ": " << x << "," << y;
            }
    EXPECT_EQ(gif->Delay(4), 50);
    // Played twice, then it stays on the last frame.
    int steps = 0;
    // Step answers false once playback is over, and that call is not counted. The limit of 100
    // ends the loop if it never does.
    while (gif->Step() && steps < 100)
        ++steps;
    // Four steps from frame 0 to frame 4, then five for the repetition: back to 0 and on to 4.
    EXPECT_EQ(steps, 4 + 5);
    EXPECT_EQ(gif->CurrentFrame(), 4);
}

TEST(PictureFormats, GifPlaybackStepsLoopsAndRunsOnTheThreadTimer)
{
    auto picture = PictureFrom(L"images/anim.gif");
    auto* gif = static_cast<TGIFImage*>(picture->Graphic());
    int changes = 0;
    picture->OnChange = [&](Cl::Classes::TObject*) { ++changes; };
    EXPECT_TRUE(gif->Step());
    EXPECT_TRUE(gif->Step());
    EXPECT_EQ(gif->CurrentFrame(), 2);
    EXPECT_TRUE(gif->Step()); // the file loops forever
    EXPECT_EQ(gif->CurrentFrame(), 0);
    EXPECT_EQ(changes, 3);
    // Overrides the endless loop of the file: on the last frame Step now answers false and stays
    // there.
    gif->SetAnimateLoop(Cl::Imaging::TGIFAnimationLoop::glDisabled);
    gif->SetCurrentFrame(2);
    EXPECT_FALSE(gif->Step());
    EXPECT_EQ(gif->CurrentFrame(), 2);

    gif->SetAnimateLoop(Cl::Imaging::TGIFAnimationLoop::glContinously);
    gif->SetAnimationSpeed(1000); // ten times as fast
    changes = 0;
    gif->SetAnimate(true);
    // The timer needs this thread's messages to be served. Playback starts at frame 2, so four
    // steps lead to 0, 1, 2 and 0 and cross the end of the file.
    MessagePump::PumpUntil([&] { return changes >= 4; });
    gif->SetAnimate(false);
    EXPECT_GE(changes, 4);
    const int stopped = changes;
    MessagePump::PumpFor(100);
    EXPECT_EQ(changes, stopped);
}

TEST(PictureFormats, AGifFreedByItsOwnChangeHandlerStopsCleanly)
{
    auto picture = PictureFrom(L"images/anim.gif");
    auto* gif = static_cast<TGIFImage*>(picture->Graphic());
    gif->SetAnimationSpeed(1000);
    int changes = 0;
    // The handler is stored in the picture it destroys, so the reset has to be its last statement;
    // nothing captured may be used after it. The gif pointer is dead from then on as well.
    picture->OnChange = [&](Cl::Classes::TObject*) {
        ++changes;
        picture.reset();
    };
    gif->SetAnimate(true);
    MessagePump::PumpUntil([&] { return changes > 0; });
    MessagePump::PumpFor(200);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(picture, nullptr);
}

TEST(PictureFormats, JpegDecodesThroughTheImagingComponent)
{
    auto picture = PictureFrom(L"images/flat.jpg");
    TBitmap* bitmap = picture->Bitmap(); // converts
    ASSERT_EQ(bitmap->Width(), 16);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{15, 7}, std::pair{8, 4}}) {
        const auto p = PixelOf(*bitmap, x, y);
        EXPECT_NEAR(p[2], 200, 4);
        EXPECT_NEAR(p[1], 40, 4);
        EXPECT_NEAR(p[0], 90, 4);
    }
}

TEST(PictureFormats, IconsKeepTheirTransparency)
{
    auto picture = PictureFrom(L"images/square.ico");
    auto* icon = dynamic_cast<TIcon*>(picture->Graphic());
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(icon->Handle(), nullptr);
    TBitmap bitmap;
    bitmap.Assign(icon);
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::pf32bit);
    const auto opaque = PixelOf(bitmap, 2, 5);
    EXPECT_NEAR(opaque[3], 255, 2);
    EXPECT_NEAR(opaque[2], 10, 3);
    EXPECT_NEAR(opaque[1], 120, 3);
    EXPECT_NEAR(opaque[0], 230, 3);
    // Half transparent: 230 * 128 / 255 is 115, well away from the 230 a straight colour would
    // give.
    const auto half = PixelOf(bitmap, 12, 5);
    EXPECT_NEAR(half[3], 128, 3);
    EXPECT_NEAR(half[0], 230 * 128 / 255, 4); // premultiplied

    TIcon copy;
    copy.Assign(icon);
    EXPECT_NE(copy.Handle(), icon->Handle());
    EXPECT_EQ(copy.Width(), 16);
    // Ownership leaves the copy, which answers null from here on, and passes to the next icon
    // through SetHandle, so nothing here destroys the raw handle.
    HICON raw = copy.ReleaseHandle();
    EXPECT_EQ(copy.Handle(), nullptr);
    TIcon adopted;
    adopted.SetHandle(raw);
    EXPECT_EQ(adopted.Height(), 16);
    EXPECT_THROW(adopted.SaveToStream(*std::make_unique<TMemoryStream>()), Cl::SysUtils::EInvalidGraphicOperation);
}

TEST(Picture, AssignCopiesAndBitmapConverts)
{
    auto original = PictureFrom(L"png/rgba8.png");
    TPicture copy;
    int changes = 0;
    copy.OnChange = [&](Cl::Classes::TObject*) { ++changes; };
    copy.Assign(original.get());
    EXPECT_EQ(changes, 1);
    ASSERT_NE(copy.Graphic(), original->Graphic()); // a copy, not a share
    auto* png = dynamic_cast<TPngImage*>(copy.Graphic());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->StraightRgba(), static_cast<TPngImage*>(original->Graphic())->StraightRgba());

    // As a bitmap: 32-bit premultiplied pixels equal to the PNG's own.
    TBitmap* bitmap = copy.Bitmap();
    ASSERT_EQ(bitmap->PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(bitmap->AlphaFormat(), TAlphaFormat::afPremultiplied);
    // Only the copy is converted by Bitmap(), so the original keeps its PNG and this reference
    // stays good through the rest of the test.
    const TBitmap& pngBits = static_cast<TPngImage*>(original->Graphic())->Bitmap();
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(PixelOf(*bitmap, x, y), PixelOf(pngBits, x, y));
    EXPECT_EQ(copy.Bitmap(), bitmap); // converted once

    // Drawing on the picture's bitmap is a change of the picture.
    changes = 0;
    bitmap->Canvas()->FillRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(changes, 1);

    // A graphic assigned to a bitmap renders into it; a bitmap assigned to a picture is copied.
    TBitmap rendered;
    rendered.Assign(original.get());
    EXPECT_EQ(rendered.Width(), 13);
    EXPECT_EQ(PixelOf(rendered, 6, 5), PixelOf(pngBits, 6, 5));
    TPicture fromBitmap;
    // The bitmap lives on the stack, so the picture must take a copy; if it kept the pointer as
    // its own, both would destroy it.
    fromBitmap.SetGraphic(&rendered);
    EXPECT_NE(dynamic_cast<TBitmap*>(fromBitmap.Graphic()), nullptr);
    fromBitmap.Assign(nullptr);
    EXPECT_EQ(fromBitmap.Graphic(), nullptr);
    EXPECT_EQ(fromBitmap.Width(), 0);
}

TEST(Picture, SavesAndReloadsThroughFiles)
{
    auto original = PictureFrom(L"png/greya16_i.png");
    const std::wstring path = WriteScratchFile(L"saved.png", {});
    original->SaveToFile(path);
    TPicture reloaded;
    reloaded.LoadFromFile(path);
    ASSERT_NE(dynamic_cast<TPngImage*>(reloaded.Graphic()), nullptr);
    EXPECT_EQ(static_cast<TPngImage*>(reloaded.Graphic())->StraightRgba(),
              static_cast<TPngImage*>(original->Graphic())->StraightRgba());
}

TEST(Picture, LoadsNamedResources)
{
    // A scratch module holding the picture as RCDATA, the way the product embeds its pictures.
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring module = WriteScratchFile(L"pictures.dll", {});
    // The running program's file cannot be updated, so a copy of it is. FALSE lets the copy
    // replace the empty file just written.
    ASSERT_TRUE(CopyFileW(self, module.c_str(), FALSE));
    HANDLE update = BeginUpdateResourceW(module.c_str(), FALSE);
    ASSERT_NE(update, nullptr);
    auto png = FixtureCopy(L"png/pal4_alpha.png");
    ASSERT_TRUE(UpdateResourceW(update, RT_RCDATA, L"COVER", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), png.data(),
                                static_cast<DWORD>(png.size())));
    auto logo = FixtureCopy(L"png/rgb8_trns.png");
    // Stored under the type name PNG, where the cover is RCDATA. LoadFromResource gets only a
    // name, so it has to look under both types.
    ASSERT_TRUE(UpdateResourceW(update, L"PNG", L"LOGO", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), logo.data(),
                                static_cast<DWORD>(logo.size())));
    // FALSE writes the additions to the file; TRUE would throw them away. Until this call the
    // module has none of them, so loading comes after.
    ASSERT_TRUE(EndUpdateResourceW(update, FALSE));
    HMODULE resources = LoadLibraryExW(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(resources, nullptr);
    TPicture picture;
    picture.LoadFromResource(resources, L"COVER");
    ASSERT_NE(dynamic_cast<TPngImage*>(picture.Graphic()), nullptr);
    // Colour type 3 is a palette PNG and 2, below, is true colour, so the second check also shows
    // that LOGO replaced COVER.
    EXPECT_EQ(static_cast<TPngImage*>(picture.Graphic())->ColorType(), 3);
    picture.LoadFromResource(resources, L"LOGO");
    EXPECT_EQ(static_cast<TPngImage*>(picture.Graphic())->ColorType(), 2);
    EXPECT_THROW(picture.LoadFromResource(resources, L"MISSING"), Cl::Streams::EResNotFound);
    FreeLibrary(resources);
}

TEST(PictureFormats, TruncatedOrDamagedFilesFailCleanly)
{
    // Every prefix of each file either loads or raises EInvalidGraphic; nothing crashes. The
    // bitmap and icon readers are ours and must refuse every prefix that lacks pixel data.
    const struct {
        const wchar_t* fixture;
        bool mustRefuse;
    } cases[] = {{L"images/pal.bmp", true},
                 {L"images/square.ico", true},
                 {L"images/anim.gif", false},
                 {L"images/flat.jpg", false}};
    for (const auto& c : cases) {
        const auto whole = Fixture(c.fixture);
        // From the empty file up to one byte short of whole: each length for the strict readers,
        // every seventh for the others.
        for (size_t length = 0; length < whole.size(); length += c.mustRefuse ? 1 : 7) {
            TMemoryStream stream(std::vector<std::uint8_t>(whole.begin(), whole.begin() + length));
            TPicture picture;
            try {
                picture.LoadFromStream(stream);
                // Strict formats may load only when a single byte is missing: of 1000 bytes, 999
                // may pass and 998 must not. Any exception but EInvalidGraphic gets past the catch
                // and fails the test.
                EXPECT_FALSE(c.mustRefuse && length < whole.size() - 1)
                    << std::string(c.fixture, c.fixture + wcslen(c.fixture)) << " cut at " << length;
            } catch (const EInvalidGraphic&) {
            }
        }
    }
    std::mt19937 random(7);
    const auto bmp = FixtureCopy(L"images/pal.bmp");
    int refused = 0;
    for (int i = 0; i < 300; ++i) {
        auto damaged = bmp;
        // Up to three of the first 60 bytes change. After the 14-byte file header and a 40-byte
        // info header, the last 6 of them fall in the palette.
        for (int k = 0; k < 3; ++k)
            damaged[random() % 60] = static_cast<std::uint8_t>(random()); // headers and palette
        TMemoryStream stream(damaged);
        TBitmap bitmap;
        try {
            bitmap.LoadFromStream(stream);
        } catch (const EInvalidGraphic&) {
            ++refused;
        }
    }
    EXPECT_GT(refused, 0); // damaged headers were seen, and refused with the graphic error only

    // A colour table longer than the file holds is refused before the platform reads it.
    auto longTable = bmp;
    // Sets the low two bytes of the count, stored lowest byte first, at 14 for the file header
    // plus 32. That makes at least 65535 entries, which at four bytes each would take over 262,000
    // bytes.
    longTable[14 + 32] = 0xFF; // biClrUsed
    longTable[14 + 33] = 0xFF;
    TMemoryStream stream(longTable);
    TBitmap bitmap;
    EXPECT_THROW(bitmap.LoadFromStream(stream), EInvalidGraphic);
}
