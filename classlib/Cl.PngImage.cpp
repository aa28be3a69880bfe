/*
 * Turns PNG bytes into straight RGBA pixels and back, and wraps both in a graphic class that
 * paints from a bitmap. Decoding runs in a fixed order: the chunks are parsed and checked, the
 * joined image data is inflated to the exact size the header implies, then each pass has its row
 * filters undone and its pixels placed in the picture. The class keeps two copies of the same
 * picture, a premultiplied bitmap for drawing and the straight values for saving and pixel reads,
 * and SetPixels fills both together. Decoding errors leave through Fail as EInvalidGraphic.
 */
#include "Cl.PngImage.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace Cl::PngImage {

using namespace Cl::SysUtils;
using Graphics::TAlphaFormat;
using Graphics::TPixelFormat;
using TypInfo::TClassInfo;
using TypInfo::TClassInfoBuilder;

namespace {

constexpr std::array<std::uint8_t, 8> Signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Larger pictures are refused before anything is allocated (a damaged header must not make us
// reserve gigabytes).
constexpr std::uint64_t MaxPixels = std::uint64_t{1} << 26;

// Gives the decoder's errors one exception type and prefix. Being noreturn, it lets callers go on
// without an else branch, since nothing after a failed check runs.
[[noreturn]] void Fail(const std::wstring& reason)
{
    throw EInvalidGraphic(L"PNG image is not valid: " + reason);
}

std::uint32_t BigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The type bytes come straight from the file and may be shown before their CRC was checked, so
// anything outside printable ASCII becomes a question mark in the error text.
std::wstring ChunkName(const std::uint8_t* type)
{
    std::wstring name;
    for (int i = 0; i < 4; ++i)
        name += (type[i] >= 0x20 && type[i] < 0x7F) ? static_cast<wchar_t>(type[i]) : L'?';
    return name;
}

// One pass over the picture: the first pixel's column and row, then the steps to the next column
// and row. Pixel (c, r) of the pass lies at (X0 + c * DX, Y0 + r * DY).
struct TPass {
    int X0, Y0, DX, DY;
};
// The order matters, because the image data stores the passes one after another in this order with
// nothing to mark where one ends.
constexpr TPass Adam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
// A picture without interlacing is treated as a single pass that starts at the corner and steps by
// one, so the same code handles both layouts.
constexpr TPass Whole = {0, 0, 1, 1};

struct THeader {
    std::uint32_t Width = 0, Height = 0;
    int BitDepth = 0, ColorType = 0, Interlace = 0;
    int Channels() const
    {
        switch (ColorType) {
        case 0:
            return 1;
        case 2:
            return 3;
        case 3:
            return 1;
        case 4:
            return 2;
        // Stands for colour type 6 (RGBA), the only other value left once CheckHeader has run.
        default:
            return 4;
        }
    }
    int BitsPerPixel() const { return BitDepth * Channels(); }
    // Rows start on a byte boundary, so the bit count is rounded up: 10 pixels of 1 bit give (10 +
    // 7) / 8 = 2 bytes. The filter byte is not included.
    size_t RowBytes(std::uint32_t width) const { return (static_cast<size_t>(width) * BitsPerPixel() + 7) / 8; }
};

// The size of a pass's sub-image; false when the pass holds no pixels (a small interlaced image).
bool PassSize(const THeader& header, const TPass& pass, std::uint32_t& w, std::uint32_t& h)
{
    // Must come before the subtractions below, which are unsigned and would wrap. A picture 4
    // pixels wide has nothing in the second pass, which starts at column 4.
    if (header.Width <= static_cast<std::uint32_t>(pass.X0) || header.Height <= static_cast<std::uint32_t>(pass.Y0))
        return false;
    // Rounds up, so a partly filled last step still counts: at width 5 the second pass gives (5 -
    // 4 + 8 - 1) / 8 = 1 column.
    w = (header.Width - pass.X0 + pass.DX - 1) / pass.DX;
    h = (header.Height - pass.Y0 + pass.DY - 1) / pass.DY;
    return true;
}

// Runs as soon as the header is read, so the size arithmetic, the allocations and the switches on
// colour type and depth further on can rely on its limits.
void CheckHeader(const THeader& h)
{
    // The upper bound lets the sizes fit the int fields of TPngPixels and keeps the 64-bit product
    // below from overflowing.
    if (h.Width == 0 || h.Height == 0 || h.Width > 0x7FFFFFFF || h.Height > 0x7FFFFFFF)
        Fail(L"invalid image size");
    // Exactly 1 << 26 pixels still pass, for example 8192 by 8192; one more column is refused.
    if (static_cast<std::uint64_t>(h.Width) * h.Height > MaxPixels)
        Fail(L"image too large");
    bool valid = false;
    switch (h.ColorType) {
    case 0:
        valid = h.BitDepth == 1 || h.BitDepth == 2 || h.BitDepth == 4 || h.BitDepth == 8 || h.BitDepth == 16;
        break;
    case 3:
        // Palette indexes have at most 8 bits, which is why 16 is missing here but allowed for
        // grey.
        valid = h.BitDepth == 1 || h.BitDepth == 2 || h.BitDepth == 4 || h.BitDepth == 8;
        break;
    case 2:
    case 4:
    case 6:
        valid = h.BitDepth == 8 || h.BitDepth == 16;
        break;
    default:
        break;
    }
    if (!valid)
        Fail(L"unsupported colour type " + std::to_wstring(h.ColorType) + L" with bit depth " +
             std::to_wstring(h.BitDepth));
    if (h.Interlace > 1)
        Fail(L"unknown interlace method");
}

// Unpacks the zlib stream into a buffer of exactly the expected size and fails when the stream
// gives less. The caller works out that size from the header, so the data itself can't make the
// buffer grow.
std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& compressed, size_t expected)
{
    std::vector<std::uint8_t> out(expected);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        Fail(L"cannot start decompression");
    z.next_in = const_cast<Bytef*>(compressed.data());
    z.avail_in = static_cast<uInt>(compressed.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int result = Z_OK;
    // Ends when the output is full, the stream ends or zlib reports an error. Running out of input
    // gives Z_BUF_ERROR, which isn't treated as damage below but shows up as too few bytes.
    while (result == Z_OK && z.avail_out > 0)
        result = inflate(&z, Z_NO_FLUSH);
    const size_t produced = expected - z.avail_out;
    // Comes before the checks because Fail throws, and zlib's internal state would otherwise leak.
    inflateEnd(&z);
    if (result == Z_DATA_ERROR || result == Z_NEED_DICT || result == Z_MEM_ERROR)
        Fail(L"damaged image data");
    if (produced < expected)
        Fail(z.avail_in == 0 && result != Z_STREAM_END ? L"image data truncated" : L"image data too short");
    // More data than the picture needs is harmless and ignored, as other readers do.
    return out;
}

// Picks whichever of left, above and upper left is closest to a + b - c. With a = 100, b = 50, c =
// 60 the estimate is 90, the distances are 10, 40 and 30, and a wins. Ties must go to a, then b,
// then c, as the encoder did, or the rest of the row comes out wrong.
std::uint8_t PaethPredictor(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return static_cast<std::uint8_t>(a);
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// Undoes the row filters of one pass in place; rows are 1 filter byte + rowBytes.
void Unfilter(std::uint8_t* data, size_t rows, size_t rowBytes, size_t bpp)
{
    // Each pass starts without a row above, and the missing neighbours count as 0. That is why
    // Unfilter is called once per pass and not once for all the data.
    const std::uint8_t* previous = nullptr;
    for (size_t r = 0; r < rows; ++r) {
        std::uint8_t* row = data + r * (rowBytes + 1);
        const std::uint8_t kind = row[0];
        std::uint8_t* line = row + 1;
        for (size_t i = 0; i < rowBytes; ++i) {
            // Reads bytes this loop has already restored, so it must run from left to right. bpp
            // is the distance in bytes to the same byte of the pixel before.
            const int a = i >= bpp ? line[i - bpp] : 0;
            const int b = previous ? previous[i] : 0;
            const int c = previous && i >= bpp ? previous[i - bpp] : 0;
            switch (kind) {
            case 0:
                break;
            case 1:
                line[i] = static_cast<std::uint8_t>(line[i] + a);
                break;
            case 2:
                line[i] = static_cast<std::uint8_t>(line[i] + b);
                break;
            case 3:
                // The sum is taken as int and doesn't wrap: 200 and 100 average to 150. Only the
                // final addition to the stored byte wraps modulo 256.
                line[i] = static_cast<std::uint8_t>(line[i] + (a + b) / 2);
                break;
            case 4:
                line[i] = static_cast<std::uint8_t>(line[i] + PaethPredictor(a, b, c));
                break;
            default:
                Fail(L"unknown row filter " + std::to_wstring(kind));
            }
        }
        previous = line;
    }
}

// Reads one sample of a row without scaling it. The index counts samples, not pixels, so callers
// multiply by the channel count first.
unsigned Sample(const std::uint8_t* line, size_t index, int depth)
{
    switch (depth) {
    case 16:
        return (unsigned{line[index * 2]} << 8) | line[index * 2 + 1];
    case 8:
        return line[index];
    default: {
        const size_t bit = index * depth;
        // Small samples are packed from the high bits down. Sample 5 at depth 2 starts at bit 10,
        // so byte 1 is shifted right by 8 - 2 - 2 = 4 and masked with 3.
        const unsigned shift = 8 - depth - static_cast<unsigned>(bit % 8);
        return (line[bit / 8] >> shift) & ((1u << depth) - 1);
    }
    }
}

std::uint8_t To8(unsigned value, int depth)
{
    switch (depth) {
    case 16:
        // Truncated rather than rounded, so that our pixels equal what ImageMagick makes of 16-bit
        // files.
        return static_cast<std::uint8_t>(value / 257);
    case 8:
        return static_cast<std::uint8_t>(value);
    default:
        // Spreads the range over 0 to 255 so that the largest sample becomes full white: at depth
        // 4, 7 gives 7 * 255 / 15 = 119 and 15 gives 255.
        return static_cast<std::uint8_t>(value * 255 / ((1u << depth) - 1));
    }
}

// What the chunks of a file say: the header, the palette and its transparency, and the image data
// still compressed.
struct TPngChunks {
    THeader Header;
    std::vector<std::uint8_t> Palette; // RGB triples
    std::vector<std::uint8_t> PaletteAlpha;
    bool HaveTrns = false;
    // The transparent colour as raw samples at the file's own depth. Grey uses only the first
    // entry.
    unsigned Trns[3] = {0, 0, 0};
    std::vector<std::uint8_t> Compressed;
};

// Reads the chunks up to IEND, checking each one's length and CRC.
TPngChunks ParseChunks(std::span<const std::uint8_t> file)
{
    if (file.size() < Signature.size() || !std::equal(Signature.begin(), Signature.end(), file.begin()))
        Fail(L"not a PNG file");
    TPngChunks chunks;
    THeader& header = chunks.Header;
    bool haveHeader = false, ended = false;

    size_t pos = Signature.size();
    while (!ended) {
        // pos never passes the end of the file, so this subtraction can't wrap. The 8 bytes are
        // the length and the type.
        if (file.size() - pos < 8)
            Fail(L"file truncated");
        const std::uint32_t length = BigEndian32(file.data() + pos);
        const std::uint8_t* type = file.data() + pos + 4;
        if (length > 0x7FFFFFFF)
            Fail(L"invalid chunk length");
        // Ensures the data and its 4 CRC bytes are present before either is read. The 8 already
        // checked above are taken off first.
        if (file.size() - pos - 8 < static_cast<size_t>(length) + 4)
            Fail(L"file truncated in chunk " + ChunkName(type));
        const std::uint8_t* data = type + 4;
        const std::uint32_t stored = BigEndian32(data + length);
        // The CRC covers the type and the data but not the length, so the second call continues
        // from the result of the first.
        const std::uint32_t computed = static_cast<std::uint32_t>(crc32(crc32(0, type, 4), data, length));
        if (stored != computed)
            Fail(L"CRC error in chunk " + ChunkName(type));
        // Steps over length, type, data and CRC; a 13-byte header chunk takes 25 bytes and moves
        // pos from 8 to 33.
        pos += 12 + static_cast<size_t>(length);

        const std::string name(reinterpret_cast<const char*>(type), 4);
        // With the header forced to come first, the branches below can rely on its colour type.
        if (!haveHeader && name != "IHDR")
            Fail(L"missing header");
        if (name == "IHDR") {
            if (haveHeader || length != 13)
                Fail(L"invalid header");
            header.Width = BigEndian32(data);
            header.Height = BigEndian32(data + 4);
            header.BitDepth = data[8];
            header.ColorType = data[9];
            if (data[10] != 0 || data[11] != 0)
                Fail(L"unknown compression or filter method");
            header.Interlace = data[12];
            CheckHeader(header);
            haveHeader = true;
        } else if (name == "PLTE") {
            if (length % 3 != 0 || length == 0 || length > 256 * 3)
                Fail(L"invalid palette");
            chunks.Palette.assign(data, data + length);
        } else if (name == "tRNS") {
            // A malformed transparency chunk is ignored, as other readers do.
            if (header.ColorType == 3 && !chunks.Palette.empty() && length <= chunks.Palette.size() / 3) {
                // May hold fewer entries than the palette; ConvertPixel treats the colours without
                // one as opaque. The palette has to come before this chunk, or the condition above
                // fails and the chunk is skipped.
                chunks.PaletteAlpha.assign(data, data + length);
                chunks.HaveTrns = true;
            } else if (header.ColorType == 0 && length == 2) {
                chunks.Trns[0] = (unsigned{data[0]} << 8) | data[1];
                chunks.HaveTrns = true;
            } else if (header.ColorType == 2 && length == 6) {
                for (int c = 0; c < 3; ++c)
                    chunks.Trns[c] = (unsigned{data[c * 2]} << 8) | data[c * 2 + 1];
                chunks.HaveTrns = true;
            }
        } else if (name == "IDAT") {
            // The compressed stream may be split across several of these chunks at any byte, so
            // the pieces are joined before anything is inflated.
            chunks.Compressed.insert(chunks.Compressed.end(), data, data + length);
        } else if (name == "IEND") {
            ended = true;
        } else if ((type[0] & 0x20) == 0) {
            // Bit 0x20 of the first letter is clear for upper case, which marks a chunk the
            // picture can't be decoded without. Unknown types starting in lower case, such as
            // gAMA, are passed over.
            Fail(L"unknown critical chunk " + ChunkName(type));
        }
    }
    if (header.ColorType == 3 && chunks.Palette.empty())
        Fail(L"missing palette");
    if (chunks.Compressed.empty())
        Fail(L"no image data");
    return chunks;
}

// The passes the image data holds its rows in: seven for an interlaced picture, else one.
std::span<const TPass> PassesOf(const THeader& header)
{
    if (header.Interlace)
        return Adam7;
    return {&Whole, 1};
}

// The filtered rows of every pass, each with its filter byte, exactly as many bytes as the header
// asks for.
std::vector<std::uint8_t> InflateImageData(const TPngChunks& chunks)
{
    // Must add up the passes just as DecodePng walks them, since its offsets rely on this total. A
    // 10 by 2 RGB picture of 8 bits needs 2 * (30 + 1) = 62 bytes, and empty passes add nothing,
    // not even filter bytes.
    size_t expected = 0;
    for (const TPass& pass : PassesOf(chunks.Header)) {
        std::uint32_t w = 0, h = 0;
        if (!PassSize(chunks.Header, pass, w, h))
            continue;
        expected += static_cast<size_t>(h) * (chunks.Header.RowBytes(w) + 1);
    }
    return Inflate(chunks.Compressed, expected);
}

// Pixel c of an unfiltered row as RGBA.
void ConvertPixel(const TPngChunks& chunks, const std::uint8_t* line, std::uint32_t c, std::uint8_t* out)
{
    const int depth = chunks.Header.BitDepth;
    switch (chunks.Header.ColorType) {
    case 0: {
        const unsigned g = Sample(line, c, depth);
        out[0] = out[1] = out[2] = To8(g, depth);
        // Compares the raw sample, not the 8-bit one: 0x1234 and 0x1235 both reduce to 18, but
        // only the exact match is transparent.
        out[3] = chunks.HaveTrns && g == chunks.Trns[0] ? 0 : 255;
        break;
    }
    case 2: {
        const unsigned r0 = Sample(line, c * 3, depth), g0 = Sample(line, c * 3 + 1, depth),
                       b0 = Sample(line, c * 3 + 2, depth);
        out[0] = To8(r0, depth);
        out[1] = To8(g0, depth);
        out[2] = To8(b0, depth);
        out[3] = chunks.HaveTrns && r0 == chunks.Trns[0] && g0 == chunks.Trns[1] && b0 == chunks.Trns[2] ? 0 : 255;
        break;
    }
    case 3: {
        // The sample is an index here, so it must not go through To8.
        const unsigned index = Sample(line, c, depth);
        if (index < chunks.Palette.size() / 3) {
            out[0] = chunks.Palette[index * 3];
            out[1] = chunks.Palette[index * 3 + 1];
            out[2] = chunks.Palette[index * 3 + 2];
        } // an index past the palette stays black, as other readers show it
        out[3] = index < chunks.PaletteAlpha.size() ? chunks.PaletteAlpha[index] : 255;
        break;
    }
    case 4:
        out[0] = out[1] = out[2] = To8(Sample(line, c * 2, depth), depth);
        out[3] = To8(Sample(line, c * 2 + 1, depth), depth);
        break;
    default:
        for (int k = 0; k < 4; ++k)
            out[k] = To8(Sample(line, c * 4 + k, depth), depth);
        break;
    }
}

// Puts the unfiltered rows of one pass (w by h pixels) in their places of the picture.
void PlacePass(const TPngChunks& chunks, const TPass& pass, const std::uint8_t* rows, std::uint32_t w, std::uint32_t h,
               std::vector<std::uint8_t>& rgba)
{
    const size_t rowBytes = chunks.Header.RowBytes(w);
    for (std::uint32_t r = 0; r < h; ++r) {
        const std::uint8_t* line = rows + r * (rowBytes + 1) + 1;
        // In the fourth pass, which starts at column 2 and steps by 4, row 1 and column 2 land at
        // y = 4 and x = 10. PassSize keeps w and h small enough that the target stays inside the
        // picture.
        const size_t y = pass.Y0 + static_cast<size_t>(r) * pass.DY;
        for (std::uint32_t c = 0; c < w; ++c) {
            const size_t x = pass.X0 + static_cast<size_t>(c) * pass.DX;
            ConvertPixel(chunks, line, c, rgba.data() + (y * chunks.Header.Width + x) * 4);
        }
    }
}

} // namespace

TPngPixels DecodePng(std::span<const std::uint8_t> file)
{
    const TPngChunks chunks = ParseChunks(file);
    const THeader& header = chunks.Header;
    std::vector<std::uint8_t> raw = InflateImageData(chunks);

    TPngPixels result;
    result.Width = static_cast<int>(header.Width);
    result.Height = static_cast<int>(header.Height);
    result.BitDepth = header.BitDepth;
    result.ColorType = header.ColorType;
    result.Interlaced = header.Interlace == 1;
    result.HasAlpha = header.ColorType == 4 || header.ColorType == 6 || chunks.HaveTrns;
    // The zero fill matters: ConvertPixel leaves the colour bytes untouched for an index past the
    // palette.
    result.Rgba.assign(static_cast<size_t>(header.Width) * header.Height * 4, 0);

    // Filters work on whole bytes, so pixels smaller than a byte use a distance of 1; RGBA at 16
    // bits uses 8.
    const size_t bpp = std::max(1, header.BitsPerPixel() / 8);
    size_t offset = 0;
    for (const TPass& pass : PassesOf(header)) {
        std::uint32_t w = 0, h = 0;
        if (!PassSize(header, pass, w, h))
            continue;
        const size_t rowBytes = header.RowBytes(w);
        // Rows have to be unfiltered before PlacePass reads them, and this happens inside raw,
        // which is why raw isn't const.
        Unfilter(raw.data() + offset, h, rowBytes, bpp);
        PlacePass(chunks, pass, raw.data() + offset, w, h, result.Rgba);
        offset += static_cast<size_t>(h) * (rowBytes + 1);
    }
    return result;
}

// Writes 8-bit RGBA without interlacing, whatever the pixels were loaded from. rgba must hold at
// least width * height * 4 bytes.
std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgba)
{
    std::vector<std::uint8_t> out(Signature.begin(), Signature.end());
    const auto chunk = [&out](const char* type, const std::vector<std::uint8_t>& data) {
        const std::uint32_t length = static_cast<std::uint32_t>(data.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(length >> shift));
        // Kept as an index because the inserts may move the buffer. The CRC is computed over the
        // bytes from here on, before it is appended itself.
        const size_t typeAt = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        const std::uint32_t crc =
            static_cast<std::uint32_t>(crc32(0, out.data() + typeAt, static_cast<uInt>(data.size() + 4)));
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(crc >> shift));
    };
    // The last three bytes stay 0: the standard compression and filter methods, and no
    // interlacing.
    std::vector<std::uint8_t> ihdr(13, 0);
    for (int i = 0; i < 4; ++i) {
        ihdr[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(width) >> (24 - 8 * i));
        ihdr[4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(height) >> (24 - 8 * i));
    }
    ihdr[8] = 8;
    ihdr[9] = 6;
    chunk("IHDR", ihdr);
    const size_t stride = static_cast<size_t>(width) * 4;
    std::vector<std::uint8_t> rows;
    rows.reserve((stride + 1) * height);
    for (int y = 0; y < height; ++y) {
        // Filter type 0, so the row follows unchanged.
        rows.push_back(0);
        rows.insert(rows.end(), rgba.begin() + static_cast<std::ptrdiff_t>(y * stride),
                    rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
    }
    // An upper bound for the worst case. compress2 replaces size with the real length, and the
    // buffer is cut to that before it is written.
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<std::uint8_t> packed(size);
    if (compress2(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 9) != Z_OK)
        throw EInvalidGraphicOperation(L"Cannot compress the PNG image");
    packed.resize(size);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return out;
}

// ---- TPngImage ---------------------------------------------------------------------------------

TPngImage::TPngImage()
{
    // SetPixels writes 4 bytes per pixel with the colours already multiplied by alpha, so the
    // bitmap's format and alpha mode have to match that.
    FBitmap.SetPixelFormat(TPixelFormat::pf32bit);
    FBitmap.SetAlphaFormat(TAlphaFormat::afPremultiplied);
}

const TClassInfo& TPngImage::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TPngImage>(L"TPngImage", &Graphics::TGraphic::StaticClassInfo()).Build();
    return info;
}

// Replaces the whole picture; both LoadFromStream and assigning a bitmap end here, which keeps the
// bitmap, the straight values and the properties in step.
void TPngImage::SetPixels(TPngPixels pixels)
{
    FBitmap.SetSize(0, 0);
    FBitmap.SetSize(pixels.Width, pixels.Height);
    for (int y = 0; y < pixels.Height; ++y) {
        auto* to = static_cast<std::uint8_t*>(FBitmap.ScanLine(y));
        const std::uint8_t* from = pixels.Rgba.data() + static_cast<size_t>(y) * pixels.Width * 4;
        for (int x = 0; x < pixels.Width; ++x, to += 4, from += 4) {
            const unsigned a = from[3];
            // The bitmap stores blue first, so channels 0 and 2 swap places. Adding 127 rounds to
            // nearest: colour 201 at alpha 128 gives (25728 + 127) / 255 = 101, where plain
            // division gives 100.
            to[0] = static_cast<std::uint8_t>((from[2] * a + 127) / 255);
            to[1] = static_cast<std::uint8_t>((from[1] * a + 127) / 255);
            to[2] = static_cast<std::uint8_t>((from[0] * a + 127) / 255);
            to[3] = static_cast<std::uint8_t>(a);
        }
    }
    // Moved only after the loop, which still reads from this buffer.
    FStraight = std::move(pixels.Rgba);
    FHasAlpha = pixels.HasAlpha;
    FBitDepth = pixels.BitDepth;
    FColorType = pixels.ColorType;
    FInterlaced = pixels.Interlaced;
    FTransparent = FHasAlpha;
    // Comes last, when both copies and the properties already describe the new picture.
    Changed();
}

void TPngImage::Assign(Classes::TPersistent* Source)
{
    if (Source == this)
        return;
    if (auto* png = dynamic_cast<TPngImage*>(Source)) {
        // Copies both forms instead of rebuilding one from the other, because premultiplied pixels
        // have lost colour precision and, at alpha 0, the colour itself.
        FBitmap.Assign(&png->FBitmap);
        FStraight = png->FStraight;
        FHasAlpha = png->FHasAlpha;
        FBitDepth = png->FBitDepth;
        FColorType = png->FColorType;
        FInterlaced = png->FInterlaced;
        FTransparent = png->FTransparent;
        Changed();
        return;
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(Source)) {
        TPngPixels pixels;
        pixels.Width = bitmap->Width();
        pixels.Height = bitmap->Height();
        pixels.BitDepth = 8;
        const bool alpha =
            bitmap->PixelFormat() == TPixelFormat::pf32bit && bitmap->AlphaFormat() != TAlphaFormat::afIgnored;
        const bool premultiplied = bitmap->AlphaFormat() == TAlphaFormat::afPremultiplied;
        pixels.ColorType = alpha ? 6 : 2;
        pixels.HasAlpha = alpha;
        pixels.Rgba.resize(static_cast<size_t>(pixels.Width) * pixels.Height * 4);
        const int bytes = bitmap->BitsPerPixel() / 8;
        for (int y = 0; y < pixels.Height; ++y) {
            const auto* from = static_cast<const std::uint8_t*>(std::as_const(*bitmap).ScanLine(y));
            std::uint8_t* to = pixels.Rgba.data() + static_cast<size_t>(y) * pixels.Width * 4;
            for (int x = 0; x < pixels.Width; ++x, from += bytes, to += 4) {
                const int a = alpha ? from[3] : 255;
                for (int c = 0; c < 3; ++c) {
                    int value = from[2 - c];
                    // Undoes the premultiplication with rounding: 50 at alpha 128 gives (12750 +
                    // 64) / 128 = 100. A colour larger than its alpha would exceed 255 and is
                    // capped, and alpha 0 gives black and avoids a division by zero.
                    if (alpha && premultiplied)
                        value = a ? std::min(255, (value * 255 + a / 2) / a) : 0;
                    to[c] = static_cast<std::uint8_t>(value);
                }
                to[3] = static_cast<std::uint8_t>(a);
            }
        }
        SetPixels(std::move(pixels));
        return;
    }
    // Any other source, nullptr included, is left to the base class.
    Graphics::TGraphic::Assign(Source);
}

void TPngImage::Draw(TCanvas* canvas, const TRect& rect)
{
    FBitmap.Draw(canvas, rect);
}

void TPngImage::DrawTransparent(TCanvas* canvas, const TRect& rect, std::uint8_t opacity)
{
    FBitmap.DrawTransparent(canvas, rect, opacity);
}

// Reads the stream to its end, even past the picture. DecodePng throws before SetPixels is
// reached, so a failed load leaves the current picture as it was.
void TPngImage::LoadFromStream(Streams::TStream& stream)
{
    const std::vector<std::uint8_t> bytes = stream.ReadRemaining();
    SetPixels(DecodePng(bytes));
}

void TPngImage::SaveToStream(Streams::TStream& stream)
{
    // Encodes the straight values, so saving doesn't pick up the rounding of the premultiplied
    // bitmap. A 16-bit or palette picture is written as 8-bit RGBA.
    const std::vector<std::uint8_t> bytes = EncodePng(Width(), Height(), FStraight);
    stream.WriteBuffer(bytes.data(), bytes.size());
}

std::uint32_t TPngImage::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        throw ERangeError(L"Pixel index out of range");
    const std::uint8_t* p = FStraight.data() + (static_cast<size_t>(y) * Width() + x) * 4;
    // Reorders the stored R, G, B, A bytes: red at half opacity, stored as 255, 0, 0, 128, reads
    // as 0x80FF0000.
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

} // namespace Cl::PngImage
