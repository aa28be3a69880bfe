// The clipboard's text: written and read back through the class library, written by plain system
// calls and read by it, emptied, and left closed after every access.
#include "Cl.Clipbrd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using Cl::Clipbrd::Clipboard;

namespace {

// Puts raw bytes on the clipboard the way any other program might.
void PutRawText(const void* data, size_t bytes)
{
    // An owner window: data put there by a clipboard opened without one may be refused.
    Cl::Handles::TWindowHandle owner(
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
    ASSERT_TRUE(OpenClipboard(owner.Get()));
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(memory), data, bytes);
    GlobalUnlock(memory);
    const bool taken = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!taken)
        GlobalFree(memory);
    CloseClipboard();
    ASSERT_TRUE(taken);
}

bool ClipboardIsClosed()
{
    if (!OpenClipboard(nullptr))
        return false;
    CloseClipboard();
    return true;
}

class ClipboardTest : public testing::Test {
protected:
    void SetUp() override
    {
        // One clipboard for every test process of the prefix: these tests take turns.
        FTurn = CreateMutexW(nullptr, FALSE, L"Local\\ClassLibraryClipboardTestTurn");
        ASSERT_NE(FTurn, nullptr);
        const DWORD waited = WaitForSingleObject(FTurn, 60000);
        ASSERT_TRUE(waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED);
    }
    void TearDown() override
    {
        if (FTurn) {
            ReleaseMutex(FTurn);
            CloseHandle(FTurn);
        }
    }

private:
    HANDLE FTurn = nullptr;
};

TEST_F(ClipboardTest, TextRoundTripsUnchanged)
{
    const std::wstring cases[] = {
        L"plain",
        L"two\r\nlines\r\n",
        L"\u00e9t\u00e9 \u65e5\u672c \U0001F600",
        std::wstring(70000, L'x'),
    };
    for (const std::wstring& text : cases) {
        Clipboard()->SetAsText(text);
        EXPECT_TRUE(Clipboard()->HasFormat(CF_UNICODETEXT));
        EXPECT_EQ(Clipboard()->AsText(), text) << "length " << text.size();
        EXPECT_TRUE(ClipboardIsClosed());
    }
    // The system converts for programs that read the narrow form.
    Clipboard()->SetAsText(L"narrow too");
    ASSERT_TRUE(OpenClipboard(nullptr));
    const auto* narrow = static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT)));
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(narrow, "narrow too");
    GlobalUnlock(GetClipboardData(CF_TEXT));
    CloseClipboard();
}

TEST_F(ClipboardTest, AnEmptyClipboardAndAnEmptyTextReadAsEmpty)
{
    Clipboard()->SetAsText(L"something");
    Clipboard()->Clear();
    EXPECT_FALSE(Clipboard()->HasFormat(CF_UNICODETEXT));
    EXPECT_EQ(Clipboard()->AsText(), L"");
    EXPECT_TRUE(ClipboardIsClosed());

    Clipboard()->SetAsText(L"");
    EXPECT_TRUE(Clipboard()->HasFormat(CF_UNICODETEXT));
    EXPECT_EQ(Clipboard()->AsText(), L"");
}

TEST_F(ClipboardTest, ReadsTextOtherProgramsPutThereAndStopsAtTheEndOfTheirBlock)
{
    const wchar_t terminated[] = L"from elsewhere\0ignored";
    PutRawText(terminated, sizeof(terminated));
    EXPECT_EQ(Clipboard()->AsText(), L"from elsewhere");

    // No end mark at all: the text ends where the block does, never beyond (Wine ends it one
    // character early with a mark of its own).
    const wchar_t unterminated[] = {L'a', L'b', L'c', L'd'};
    PutRawText(unterminated, sizeof(unterminated));
    const std::wstring read = Clipboard()->AsText();
    EXPECT_GE(read.size(), 3u);
    EXPECT_LE(read.size(), 4u);
    EXPECT_TRUE(std::wstring(L"abcd").starts_with(read)) << read.size();
}

TEST_F(ClipboardTest, NestedOpeningsShareOneAndTheLastCloseReleasesIt)
{
    Clipboard()->Open();
    Clipboard()->Open();
    Clipboard()->SetAsText(L"inside");
    EXPECT_EQ(Clipboard()->AsText(), L"inside");
    Clipboard()->Close();
    EXPECT_FALSE(ClipboardIsClosed());
    Clipboard()->Close();
    EXPECT_TRUE(ClipboardIsClosed());
    // A close too many does nothing.
    Clipboard()->Close();
    EXPECT_EQ(Clipboard()->AsText(), L"inside");
}

} // namespace
