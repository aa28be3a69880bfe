// The byte streams pictures are read from and written to.
#include "Cl.Streams.h"
#include "PictureFixtures.h"

#include <gtest/gtest.h>

using namespace Cl::Streams;
using Cl::SysUtils::EFCreateError;
using Cl::SysUtils::EFOpenError;
using Cl::SysUtils::EReadError;
using Cl::SysUtils::EStreamError;

TEST(PictureStreams, MemoryStreamReadsWritesAndSeeks)
{
    TMemoryStream stream;
    const std::uint8_t hello[] = {'h', 'e', 'l', 'l', 'o'};
    stream.WriteBuffer(hello, 5);
    EXPECT_EQ(stream.Size(), 5);
    EXPECT_EQ(stream.Position(), 5);
    // Two before the end of five bytes is position 3, so the last two letters are read.
    stream.Seek(-2, TSeekOrigin::soEnd);
    std::uint8_t two[2] = {};
    EXPECT_EQ(stream.Read(two, 2), 2u);
    EXPECT_EQ(two[0], 'l');
    EXPECT_EQ(two[1], 'o');
    EXPECT_EQ(stream.Read(two, 2), 0u); // at the end
    // Read answers with a short count, while ReadBuffer throws when it cannot fill the request.
    EXPECT_THROW(stream.ReadBuffer(two, 1), EReadError);
    // Five bytes written from position 1 replace four and add one, so the size goes from 5 to 6.
    stream.SetPosition(1);
    stream.WriteBuffer(hello, 5); // overwrites and grows
    EXPECT_EQ(stream.Bytes(), (std::vector<std::uint8_t>{'h', 'h', 'e', 'l', 'l', 'o'}));
    // Position 6 minus 100 would be negative; the stream stops at 0 instead of failing.
    stream.Seek(-100, TSeekOrigin::soCurrent);
    EXPECT_EQ(stream.Position(), 0);
    stream.SetPosition(2);
    EXPECT_EQ(stream.ReadRemaining(), (std::vector<std::uint8_t>{'e', 'l', 'l', 'o'}));
    TMemoryStream copy;
    // A count of 0 means the whole source from its start: ReadRemaining left the position at the
    // end, yet six bytes are copied.
    EXPECT_EQ(copy.CopyFrom(stream, 0), 6);
    EXPECT_EQ(copy.Bytes(), stream.Bytes());
    stream.Clear();
    EXPECT_EQ(stream.Size(), 0);
}

TEST(PictureStreams, FileStreamsRoundTripAndReportTheFileOnFailure)
{
    const std::wstring path = PictureFixtures::WriteScratchFile(L"stream.bin", {});
    {
        // The block ends the stream's life and closes the file before LoadFromFile opens it again.
        TFileStream out(path, fmCreate);
        const std::uint8_t bytes[] = {1, 2, 3, 4};
        out.WriteBuffer(bytes, 4);
    }
    TMemoryStream in;
    in.LoadFromFile(path);
    EXPECT_EQ(in.Bytes(), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    {
        TFileStream file(path, fmOpenRead | fmShareDenyWrite);
        EXPECT_EQ(file.Size(), 4);
        file.Seek(2, TSeekOrigin::soBeginning);
        std::uint8_t b = 0;
        file.ReadBuffer(&b, 1);
        EXPECT_EQ(b, 3);
        EXPECT_THROW(file.WriteBuffer(&b, 1), EStreamError); // opened for reading
    }
    try {
        TFileStream missing(L"C:\\no\\such\\folder\\file.bin", fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        // rfind with position 0 is a starts-with test; the text after this prefix is left open.
        EXPECT_EQ(e.Message().rfind(L"Cannot open file \"C:\\no\\such\\folder\\file.bin\". ", 0), 0u) << e.what();
    }
    // A failed create has its own exception class, apart from a failed open.
    EXPECT_THROW(TFileStream(L"C:\\no\\such\\folder\\file.bin", fmCreate), EFCreateError);
}

TEST(PictureStreams, ResourceStreamsAreReadOnlyAndNamed)
{
    // Reading named resources is covered by the picture tests; a name the module lacks is reported.
    try {
        // A null module name gives the handle of the running test program.
        TResourceStream stream(GetModuleHandleW(nullptr), L"NOPE", RT_RCDATA);
        FAIL();
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), L"Resource NOPE not found");
    }
}
