/*
 * Checks the PNG decoder in two ways: on fixtures with reference pixels, and on files damaged or
 * built by hand. TPngBuilder writes matching lengths and checksums, so a bad value inside a chunk
 * gets past the checksum test to the code behind it. DecodePng gives straight RGBA, while
 * TPngImage also keeps a premultiplied BGRA bitmap, so the tests convert between the two forms. A
 * refusal must be an EInvalidGraphic; another exception fails the test. Random damage comes from
 * fixed seeds and is the same in each run.
 */
#include "Cl.PngImage.h"
#include "PictureFixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

using namespace Cl::PngImage;
using Cl::Graphics::MakeColor;
using Cl::Graphics::Rect;
using Cl::Graphics::TBitmap;
using Cl::Graphics::TPixelFormat;
using Cl::Streams::TMemoryStream;
using Cl::SysUtils::EInvalidGraphic;
using PictureFixtures::Fixture;
using PictureFixtures::FixtureCopy;

namespace {

// What a fixture's header must report. HasAlpha is also true for colour types without an alpha
// channel when the file carries a tRNS chunk, as in rgb8_trns.
struct TVariant {
    const wchar_t* Name;
    int ColorType;
    int BitDepth;
    bool HasAlpha;
};

// Every colour type and bit depth, with and without transparency; each also exists interlaced
// ("_i"), and the "filters_" files use all five row filters.
const TVariant Variants[] = {
    {L"rgba8", 6, 8, true},           {L"rgba16", 6, 16, true},
    {L"rgb8", 2, 8, false},           {L"rgb16", 2, 16, false},
    {L"rgb8_trns", 2, 8, true},       {L"rgb16_trns", 2, 16, true},
    {L"grey1", 0, 1, false},          {L"grey2", 0, 2, false},
    {L"grey4", 0, 4, false},          {L"grey8", 0, 8, false},
    {L"grey16", 0, 16, false},        {L"grey8_trns", 0, 8, true},
    {L"grey4_trns", 0, 4, true},      {L"greya8", 4, 8, true},
    {L"greya16", 4, 16, true},        {L"pal1", 3, 1, false},
    {L"pal2", 3, 2, false},           {L"pal4", 3, 4, false},
    {L"pal8", 3, 8, false},           {L"pal8_trns", 3, 8, true},
    {L"pal8_alpha", 3, 8, true},      {L"pal4_alpha", 3, 4, true},
    {L"filters_rgba8", 6, 8, true},   {L"filters_grey2", 0, 2, false},
    {L"filters_rgb16", 2, 16, false}, {L"filters_pal4_alpha", 3, 4, true},
};

// Cuts each character to one byte, which is enough for the ASCII fixture names.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

TPngPixels Decode(std::span<const std::uint8_t> bytes)
{
    return DecodePng(bytes);
}

// A PNG built chunk by chunk, for files no tool would write.
struct TPngBuilder {
    // The eight signature bytes; chunks are appended behind them.
    std::vector<std::uint8_t> Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

    // Writes length, type, data and CRC, the numbers with the high byte first: a length of 13
    // becomes 0, 0, 0, 13. The length counts the data alone, while the CRC covers type and data.
    // Returning the builder lets calls be chained.
    TPngBuilder& Chunk(const char* type, const std::vector<std::uint8_t>& data)
    {
        const auto length = static_cast<std::uint32_t>(data.size());
        for (int s = 24; s >= 0; s -= 8)
            Bytes.push_back(static_cast<std::uint8_t>(length >> s));
        // Takes exactly four characters, without the terminating zero.
        std::vector<std::uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        Bytes.insert(Bytes.end(), body.begin(), body.end());
        const auto crc = static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
        for (int s = 24; s >= 0; s -= 8)
            Bytes.push_back(static_cast<std::uint8_t>(crc >> s));
        return *this;
    }
    // Builds the 13 bytes of an IHDR: two 4-byte sizes, then depth, colour type, compression
    // method 0, filter method 0 and interlace. Nothing is checked, so that impossible headers can
    // be made.
    TPngBuilder& Header(std::uint32_t w, std::uint32_t h, int depth, int type, int interlace = 0)
    {
        std::vector<std::uint8_t> d;
        for (std::uint32_t v : {w, h})
            for (int s = 24; s >= 0; s -= 8)
                d.push_back(static_cast<std::uint8_t>(v >> s));
        d.insert(d.end(), {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(type), 0, 0,
                           static_cast<std::uint8_t>(interlace)});
        return Chunk("IHDR", d);
    }
    // raw must already hold the filter byte in front of each row. compressBound gives the largest
    // size the packed data can need; compress then sets size to the real length, and the rest is
    // cut off.
    TPngBuilder& Data(const std::vector<std::uint8_t>& raw)
    {
        uLongf size = compressBound(static_cast<uLong>(raw.size()));
        std::vector<std::uint8_t> packed(size);
        compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
        packed.resize(size);
        return Chunk("IDAT", packed);
    }
    TPngBuilder& End() { return Chunk("IEND", {}); }
};

// 2 x 2 RGB 8-bit rows: filter byte + 6 bytes each.
const std::vector<std::uint8_t> TwoByTwo = {0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 255, 10, 20, 30};

} // namespace

TEST(PngDecoder, EveryVariantMatchesImageMagicksDecoding)
{
    for (const TVariant& v : Variants) {
        // The empty suffix names the plain file and "_i" its interlaced twin; both must decode to
        // their reference pixels.
        for (const std::wstring suffix : {L"", L"_i"}) {
            const std::wstring name = std::wstring(v.Name) + suffix;
            SCOPED_TRACE(Narrow(name));
            const auto expected = Fixture(L"png/" + name + L".rgba");
            TPngImage png;
            TMemoryStream stream(FixtureCopy(L"png/" + name + L".png"));
            ASSERT_NO_THROW(png.LoadFromStream(stream));
            EXPECT_EQ(png.Width(), 13);
            EXPECT_EQ(png.Height(), 11);
            EXPECT_EQ(png.ColorType(), v.ColorType);
            EXPECT_EQ(png.BitDepth(), v.BitDepth);
            EXPECT_EQ(png.Interlaced(), !suffix.empty());
            EXPECT_EQ(png.HasAlpha(), v.HasAlpha);
            ASSERT_EQ(png.StraightRgba().size(), expected.size());
            int mismatches = 0;
            // Reports the first five wrong bytes only, so that one broken variant does not flood
            // the log.
            for (size_t i = 0; i < expected.size(); ++i)
                if (png.StraightRgba()[i] != expected[i] && mismatches++ < 5)
                    ADD_FAILURE() << "byte " << i << " (pixel " << i / 4 << ", channel " << i % 4
                                  << "): " << int(png.StraightRgba()[i]) << " != " << int(expected[i]);
            // The bitmap holds the same pixels premultiplied, bottom-up, BGRA.
            const TBitmap& bitmap = png.Bitmap();
            ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::pf32bit);
            for (int y = 0; y < 11; ++y) {
                const auto* row = static_cast<const std::uint8_t*>(bitmap.ScanLine(y));
                for (int x = 0; x < 13; ++x) {
                    const std::uint8_t* e = expected.data() + (y * 13 + x) * 4;
                    const std::uint8_t* p = row + x * 4;
                    ASSERT_EQ(p[3], e[3]);
                    // Adding 127 before the division rounds to the nearest value. Colour 101 at
                    // alpha 128 is 50.7 and is stored as 51, where plain division would give 50.
                    ASSERT_EQ(p[2], (e[0] * e[3] + 127) / 255) << x << "," << y;
                    ASSERT_EQ(p[1], (e[1] * e[3] + 127) / 255) << x << "," << y;
                    ASSERT_EQ(p[0], (e[2] * e[3] + 127) / 255) << x << "," << y;
                }
            }
        }
    }
}

TEST(PngDecoder, EveryTruncationIsAClearError)
{
    for (const wchar_t* name : {L"png/rgba8.png", L"png/pal4_alpha_i.png", L"png/grey16_i.png"}) {
        const auto whole = Fixture(name);
        // Stops one byte short of the whole file. Even that cut must fail, since the CRC of the
        // closing IEND chunk is then incomplete.
        for (size_t length = 0; length < whole.size(); ++length) {
            try {
                Decode(whole.first(length));
                ADD_FAILURE() << Narrow(name) << " cut at " << length << " decoded";
            } catch (const EInvalidGraphic& e) {
                EXPECT_NE(e.Message().find(L"PNG"), std::wstring::npos);
            }
        }
    }
}

TEST(PngDecoder, EverySingleBitFlipIsCaught)
{
    // The signature and the chunk CRCs cover every byte of the file.
    std::mt19937 random(1234);
    const auto original = FixtureCopy(L"png/filters_rgb16_i.png");
    for (int i = 0; i < 2000; ++i) {
        auto damaged = original;
        const size_t at = random() % damaged.size();
        // XOR with a single set bit always changes the byte, so no round decodes an undamaged
        // file.
        damaged[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        EXPECT_THROW(Decode(damaged), EInvalidGraphic) << "bit flip at " << at;
    }
}

TEST(PngDecoder, DamagedImageDataWithValidChecksumsNeverCrashes)
{
    std::mt19937 random(99);
    const auto original = FixtureCopy(L"png/filters_rgba8_i.png");
    // Rebuild the file from its header and a mangled copy of its compressed data.
    const size_t idatAt = 8 + 25; // the stripped fixture has IHDR then IDAT
    ASSERT_EQ(std::string(original.begin() + idatAt + 4, original.begin() + idatAt + 8), "IDAT");
    const std::uint32_t length = (std::uint32_t{original[idatAt]} << 24) | (original[idatAt + 1] << 16) |
                                 (original[idatAt + 2] << 8) | original[idatAt + 3];
    // IHDR's 13 data bytes follow the signature, length and type: 8 + 4 + 4 = 16.
    const std::vector<std::uint8_t> header(original.begin() + 16, original.begin() + 29);
    const std::vector<std::uint8_t> idat(original.begin() + idatAt + 8, original.begin() + idatAt + 8 + length);
    int decoded = 0, refused = 0;
    for (int i = 0; i < 400; ++i) {
        auto data = idat;
        // Changes one to four bytes, and every seventh round also cuts the data short, possibly to
        // nothing.
        for (int k = 0; k < 1 + i % 4; ++k)
            data[random() % data.size()] = static_cast<std::uint8_t>(random());
        if (i % 7 == 0)
            data.resize(random() % data.size());
        TPngBuilder file;
        // Chunk computes a fresh CRC over the damaged data, so the damage reaches decompression
        // and the row filters instead of stopping at the checksum.
        file.Chunk("IHDR", header).Chunk("IDAT", data).End();
        try {
            const TPngPixels pixels = Decode(file.Bytes);
            // Data that still decodes must fill the whole picture, 13 * 11 * 4 = 572 bytes; a
            // partial result is not accepted.
            EXPECT_EQ(pixels.Rgba.size(), 13u * 11u * 4u);
            ++decoded;
        } catch (const EInvalidGraphic&) {
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
}

TEST(PngDecoder, MalformedStructuresAreRefusedWithAReason)
{
    // Each row breaks one rule and keeps the rest in order, so the refusal can be tied to it.
    // Palette images allow at most 8 bits, row filters run from 0 to 4, and a capital first letter
    // marks a chunk as critical, so the unknown "ABCD" must not be skipped.
    const struct {
        const char* what;
        // Two 8-bit RGB rows of two pixels need 14 bytes with their filter bytes; "short data"
        // supplies 7. "huge" would need 40,000,000,000 bytes as RGBA.
        std::vector<std::uint8_t> file;
        // A part of the message that must occur, so rewording the decoder's errors means changing
        // this column too.
        const wchar_t* reason;
    } cases[] = {
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, L"not a PNG"},
        {"bit depth 3", TPngBuilder().Header(2, 2, 3, 2).Data(TwoByTwo).End().Bytes, L"bit depth"},
        {"palette depth 16", TPngBuilder().Header(2, 2, 16, 3).Data(TwoByTwo).End().Bytes, L"bit depth"},
        {"zero width", TPngBuilder().Header(0, 2, 8, 2).Data(TwoByTwo).End().Bytes, L"size"},
        {"huge", TPngBuilder().Header(100000, 100000, 8, 6).Data(TwoByTwo).End().Bytes, L"too large"},
        {"no palette", TPngBuilder().Header(2, 2, 8, 3).Data({0, 0, 0, 0, 0, 0}).End().Bytes, L"palette"},
        {"filter 5", TPngBuilder().Header(2, 2, 8, 2).Data({5, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6}).End().Bytes,
         L"filter"},
        {"short data", TPngBuilder().Header(2, 2, 8, 2).Data({0, 1, 2, 3, 4, 5, 6}).End().Bytes, L"short"},
        {"no data", TPngBuilder().Header(2, 2, 8, 2).End().Bytes, L"no image data"},
        {"data first", TPngBuilder().Data(TwoByTwo).Header(2, 2, 8, 2).End().Bytes, L"header"},
        {"no end", TPngBuilder().Header(2, 2, 8, 2).Data(TwoByTwo).Bytes, L"truncated"},
        {"unknown critical chunk", TPngBuilder().Header(2, 2, 8, 2).Chunk("ABCD", {1}).Data(TwoByTwo).End().Bytes,
         L"ABCD"},
    };
    for (const auto& c : cases) {
        try {
            Decode(c.file);
            ADD_FAILURE() << c.what << " decoded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(e.Message().find(c.reason), std::wstring::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(PngDecoder, HandBuiltFilesDecodeAndAncillaryChunksAreSkipped)
{
    // The lower-case first letter marks "abcD" as ancillary, so it may be skipped. auto copies the
    // bytes out before the temporary builder goes; a reference would dangle.
    const auto file = TPngBuilder().Header(2, 2, 8, 2).Chunk("abcD", {1, 2}).Data(TwoByTwo).End().Bytes;
    const TPngPixels pixels = Decode(file);
    const std::vector<std::uint8_t> expected = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255};
    EXPECT_EQ(pixels.Rgba, expected);
    // A palette index past the palette shows black and opaque; a short tRNS leaves the rest opaque.
    const auto indexed = TPngBuilder()
                             .Header(3, 1, 8, 3)
                             .Chunk("PLTE", {255, 0, 0, 0, 0, 255})
                             .Chunk("tRNS", {128})
                             .Data({0, 0, 1, 7})
                             .End()
                             .Bytes;
    // The row is filter byte 0, then indices 0, 1 and 7. Entry 0 is red with alpha 128 from tRNS,
    // entry 1 is blue and has no tRNS value, and 7 lies beyond the two palette entries.
    const TPngPixels palette = Decode(indexed);
    EXPECT_EQ(palette.Rgba, (std::vector<std::uint8_t>{255, 0, 0, 128, 0, 0, 255, 255, 0, 0, 0, 255}));
    EXPECT_TRUE(palette.HasAlpha);
}

TEST(PngImage, SavesWhatItLoadsAndConvertsFromBitmaps)
{
    TPngImage original;
    TMemoryStream in(FixtureCopy(L"png/rgba16_i.png"));
    original.LoadFromStream(in);
    TMemoryStream saved;
    original.SaveToStream(saved);
    // Saving leaves the position at the end, so without this the reload would find nothing to
    // read.
    saved.SetPosition(0);
    TPngImage reloaded;
    reloaded.LoadFromStream(saved);
    EXPECT_EQ(reloaded.StraightRgba(), original.StraightRgba());
    EXPECT_EQ(reloaded.Pixel(12, 10), original.Pixel(12, 10));
    // (12, 10) is the last pixel of the 13 x 11 image, so x = 13 is the first column outside.
    EXPECT_THROW(reloaded.Pixel(13, 0), Cl::SysUtils::ERangeError);

    TBitmap premultiplied(2, 1, TPixelFormat::pf32bit);
    // Tells Assign that the colours are already multiplied by alpha and have to be divided again
    // for the PNG's straight values.
    premultiplied.SetAlphaFormat(Cl::Graphics::TAlphaFormat::afPremultiplied);
    auto* p = static_cast<std::uint8_t*>(premultiplied.ScanLine(0));
    const std::uint8_t pixels[] = {50, 100, 128, 128, 0, 0, 255, 255}; // BGRA: half-transparent, opaque red
    std::copy(std::begin(pixels), std::end(pixels), p);
    TPngImage converted;
    converted.Assign(&premultiplied);
    EXPECT_TRUE(converted.HasAlpha());
    // Pixel answers 0xAARRGGBB. Red comes back as 128 * 255 / 128 = 255 and blue as 50 * 255 / 128
    // = 99.6; the allowance of 1 covers the rounding.
    EXPECT_NEAR(static_cast<int>(converted.Pixel(0, 0) >> 24), 128, 0);
    EXPECT_NEAR(static_cast<int>((converted.Pixel(0, 0) >> 16) & 0xFF), 255, 1);
    EXPECT_NEAR(static_cast<int>(converted.Pixel(0, 0) & 0xFF), 100, 1);
    EXPECT_EQ(converted.Pixel(1, 0), 0xFFFF0000u);

    TPngImage copy;
    copy.Assign(&original);
    EXPECT_EQ(copy.StraightRgba(), original.StraightRgba());
    EXPECT_EQ(copy.ColorType(), 6);
}

TEST(PngImage, DrawsWithItsAlphaOntoACanvas)
{
    TPngImage png;
    TMemoryStream in(FixtureCopy(L"png/rgba8.png"));
    png.LoadFromStream(in);
    TBitmap target(13, 11);
    target.Canvas()->Brush()->SetColor(Cl::Graphics::clWhite);
    target.Canvas()->FillRect(Rect(0, 0, 13, 11));
    target.Canvas()->Draw(0, 0, &png);
    // Samples corners, edges and the middle instead of the whole picture.
    for (int y : {0, 5, 10})
        for (int x : {0, 6, 12}) {
            const std::uint32_t argb = png.Pixel(x, y);
            const int a = static_cast<int>(argb >> 24);
            const auto* row = static_cast<const std::uint8_t*>(target.ScanLine(y));
            for (int c = 0; c < 3; ++c) {
                const int straight = static_cast<int>((argb >> (8 * c)) & 0xFF); // B, G, R
                // The pixel's own share plus what the white ground adds. Colour 100 at alpha 128
                // gives 50 + 127 = 177; the allowance of 2 covers different rounding in the blend.
                const int expected = (straight * a + 127) / 255 + 255 * (255 - a) / 255;
                // Three bytes a pixel, as a bitmap created without a format is 24-bit here; c runs
                // over B, G and R in both the row and the shifted value.
                EXPECT_NEAR(row[x * 3 + c], expected, 2) << x << "," << y << " channel " << c;
            }
        }
}
