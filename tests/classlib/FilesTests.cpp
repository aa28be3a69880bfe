/*
 * Exercises the file and folder helpers on real files, above all the recursive delete with its
 * read-only entries, locked files, long paths, unusable paths and links. FilesTest gives a test an
 * empty folder named after it, which MakeFile fills. FilesLinkTest adds an outside folder that has
 * to survive the deletion of its sibling tree. Where real links cannot be made, TReportedLinks
 * installs a hook that changes the entries the delete walk sees. That hook works on global state,
 * so such tests cannot run side by side in one process.
 */
#include "Cl.Files.h"

#include "Cl.Handles.h"
#include "Cl.SysUtils.h"

#include <gtest/gtest.h>

#include <winioctl.h>

#include <cstring>
#include <functional>

using namespace Cl::Files;
using namespace Cl::SysUtils;
using Cl::Handles::TFileHandle;

namespace {

std::wstring TempFolder()
{
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    // The returned length leaves out the terminator. The path ends in a backslash, which is why
    // SetUp appends to it without adding one.
    return std::wstring(buffer, length);
}

// A failed ASSERT leaves just this helper, not the calling test, which goes on and fails later on
// the absent file.
void WriteFileText(const std::wstring& path, const std::string& text)
{
    // The extended-length form lets tests write beyond MAX_PATH, and CREATE_ALWAYS empties a file
    // that is already there.
    TFileHandle file(CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.Valid()) << Utf8FromWide(path);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
}

// Meant for short texts at ordinary path lengths: it returns at most the first 256 bytes and opens
// the path as given. Any failed open, a locked file included, reads as "(missing)", so a
// comparison with the expected text fails without a crash.
std::string ReadFileText(const std::wstring& path)
{
    TFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return "(missing)";
    char buffer[256];
    DWORD read = 0;
    ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr);
    return std::string(buffer, read);
}

// A link that really exists: Wine 8's CreateSymbolicLinkW reports success without making one.
bool IsLink(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Answers for files and folders alike, and for a link by the link's own attributes, so a link
// whose target is gone still counts as existing.
bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(ExtendedLengthPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Each test gets an empty folder of its own in the prefix's temporary folder.
class FilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The folder carries the test's name without its fixture's, so a test of the same name in
        // another fixture derived from this one would use the same folder.
        FRoot = TempFolder() + L"UninstallerTests\\" +
                WideFromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of a run that was cut short would spoil the expectations, so the folder is
        // emptied before use as well as after.
        Cleanup();
        ASSERT_TRUE(ForceDirectories(FRoot));
    }
    void TearDown() override { Cleanup(); }
    void Cleanup()
    {
        // The check is needed because TDirectory::Delete raises for a folder that does not exist.
        if (DirectoryExists(FRoot))
            TDirectory::Delete(FRoot);
    }
    std::wstring Path(const std::wstring& relative) const { return FRoot + L"\\" + relative; }
    void MakeFile(const std::wstring& relative, const std::string& text = "data")
    {
        const std::wstring path = Path(relative);
        // Everything before the last backslash is the parent: "tree\a\file.txt" first makes
        // "tree\a". A relative name therefore has to use backslashes.
        ASSERT_TRUE(ForceDirectories(path.substr(0, path.rfind(L'\\'))));
        WriteFileText(path, text);
    }

    std::wstring FRoot;
};

} // namespace

TEST_F(FilesTest, ExistenceTellsFilesAndFoldersApart)
{
    MakeFile(L"f.txt");
    EXPECT_TRUE(FileExists(Path(L"f.txt")));
    EXPECT_FALSE(DirectoryExists(Path(L"f.txt")));
    EXPECT_TRUE(DirectoryExists(FRoot));
    EXPECT_TRUE(DirectoryExists(FRoot + L"\\"));
    EXPECT_FALSE(FileExists(FRoot));
    EXPECT_FALSE(FileExists(Path(L"missing")));
    EXPECT_FALSE(DirectoryExists(Path(L"missing")));
    EXPECT_FALSE(FileExists(L""));
    EXPECT_FALSE(DirectoryExists(L""));
}

TEST_F(FilesTest, ForceDirectoriesCreatesEveryMissingParent)
{
    EXPECT_TRUE(ForceDirectories(Path(L"a\\b\\c\\")));
    EXPECT_TRUE(DirectoryExists(Path(L"a\\b\\c")));
    EXPECT_TRUE(ForceDirectories(Path(L"a\\b"))) << "an existing folder is fine";
    EXPECT_TRUE(ForceDirectories(Path(L"a/x/y"))) << "forward slashes separate as well";
    EXPECT_TRUE(DirectoryExists(Path(L"a\\x\\y")));
    MakeFile(L"file");
    EXPECT_FALSE(ForceDirectories(Path(L"file\\sub"))) << "a file is in the way";
    // An empty path raises, whereas a blocked one just returns false. CreateDirectory below raises
    // for the blocked path too.
    EXPECT_THROW(ForceDirectories(L""), EInOutError);
    EXPECT_NO_THROW(TDirectory::CreateDirectory(Path(L"p\\q")));
    EXPECT_THROW(TDirectory::CreateDirectory(Path(L"file\\sub")), EInOutError);
}

TEST_F(FilesTest, CopyNeverOverwritesAndDeleteAndRenameWork)
{
    MakeFile(L"src.txt", "source");
    MakeFile(L"dst.txt", "old");
    // The same refusal shows in two ways: the free function returns false, the TFile method
    // raises.
    EXPECT_FALSE(CopyFile(Path(L"src.txt"), Path(L"dst.txt")));
    EXPECT_EQ(ReadFileText(Path(L"dst.txt")), "old");
    EXPECT_THROW(TFile::Copy(Path(L"src.txt"), Path(L"dst.txt")), EInOutError);
    EXPECT_THROW(TFile::Copy(Path(L"missing"), Path(L"new.txt")), EInOutError);

    EXPECT_TRUE(CopyFile(Path(L"src.txt"), Path(L"copy.txt")));
    EXPECT_EQ(ReadFileText(Path(L"copy.txt")), "source");
    EXPECT_EQ(ReadFileText(Path(L"src.txt")), "source");

    EXPECT_TRUE(RenameFile(Path(L"copy.txt"), Path(L"renamed.txt")));
    EXPECT_FALSE(FileExists(Path(L"copy.txt")));
    EXPECT_EQ(ReadFileText(Path(L"renamed.txt")), "source");
    EXPECT_FALSE(RenameFile(Path(L"renamed.txt"), Path(L"dst.txt"))) << "renaming onto a file fails";

    EXPECT_TRUE(DeleteFile(Path(L"renamed.txt")));
    EXPECT_FALSE(DeleteFile(Path(L"renamed.txt")));
    EXPECT_NO_THROW(TFile::Delete(Path(L"renamed.txt"))) << "nothing to delete is no error";
    EXPECT_NO_THROW(TFile::Delete(Path(L"dst.txt")));
    EXPECT_FALSE(FileExists(Path(L"dst.txt")));

    // Share mode 0 denies others delete access while the handle is open, which makes an existing
    // file undeletable.
    TFileHandle locked(CreateFileW(Path(L"src.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(locked.Valid());
    EXPECT_THROW(TFile::Delete(Path(L"src.txt")), EInOutError);
}

TEST_F(FilesTest, RecursiveDeleteRemovesTheTreeWithReadOnlyAndHiddenEntries)
{
    MakeFile(L"tree\\top.txt");
    MakeFile(L"tree\\a\\b\\c\\deep.txt");
    MakeFile(L"tree\\a\\b\\mid.bin");
    MakeFile(L"tree\\ro\\readonly.txt");
    MakeFile(L"tree\\hidden.txt");
    MakeFile(L"tree\\system.txt");
    ASSERT_TRUE(ForceDirectories(Path(L"tree\\empty\\folder")));
    // Windows refuses a plain delete of a read-only entry, so the attribute is put on files, on an
    // inner folder and on the root of the tree to cover each place the walk can meet it.
    SetFileAttributesW(Path(L"tree\\ro\\readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(Path(L"tree\\ro").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(Path(L"tree\\hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(Path(L"tree\\system.txt").c_str(), FILE_ATTRIBUTE_SYSTEM);
    SetFileAttributesW(Path(L"tree").c_str(), FILE_ATTRIBUTE_READONLY);

    EXPECT_TRUE(TDirectory::Delete(Path(L"tree")));
    EXPECT_FALSE(Exists(Path(L"tree")));
    EXPECT_TRUE(DirectoryExists(FRoot));
}

TEST_F(FilesTest, DeleteTakesTheFolderInEveryCommonSpelling)
{
    wchar_t current[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 0u);
    // The relative spellings below resolve against the current directory, which belongs to the
    // whole process.
    ASSERT_TRUE(SetCurrentDirectoryW(FRoot.c_str()));
    const std::wstring spellings[] = {
        Path(L"tree") + L"\\", FRoot + L"/tree",           FRoot + L"\\sub\\..\\tree", L"tree",
        L".\\tree\\",          L"\\\\?\\" + Path(L"tree"),
    };
    for (const std::wstring& spelling : spellings) {
        // Each pass deletes the tree, so the next one has to build it again.
        MakeFile(L"tree\\a\\file.txt");
        EXPECT_TRUE(TDirectory::Delete(spelling)) << Utf8FromWide(spelling);
        EXPECT_FALSE(Exists(Path(L"tree"))) << Utf8FromWide(spelling);
    }
    // Windows does not remove a directory that is a process's current one, so TearDown needs this
    // restored to delete the test's folder.
    SetCurrentDirectoryW(current);
}

TEST_F(FilesTest, ALockedFileStaysWithItsFoldersAndEverythingElseGoes)
{
    MakeFile(L"install\\app.exe");
    MakeFile(L"install\\lib\\in-use.dll");
    MakeFile(L"install\\lib\\other.dll");
    MakeFile(L"install\\res\\picture.png");
    TFileHandle locked(
        CreateFileW(Path(L"install\\lib\\in-use.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(locked.Valid());

    // Starts as the wrong answer, so the check for false passes only if Delete really returned
    // false.
    bool gone = true;
    EXPECT_NO_THROW(gone = TDirectory::Delete(Path(L"install")));
    EXPECT_FALSE(gone);
    EXPECT_TRUE(Exists(Path(L"install\\lib\\in-use.dll")));
    // The folder stays because it still holds the locked file; its other file is gone, and so is
    // the unlocked "res" folder beside it.
    EXPECT_TRUE(DirectoryExists(Path(L"install\\lib")));
    EXPECT_FALSE(Exists(Path(L"install\\app.exe")));
    EXPECT_FALSE(Exists(Path(L"install\\lib\\other.dll")));
    EXPECT_FALSE(Exists(Path(L"install\\res")));

    // Releasing the handle lifts the lock, and the second delete has to cope with a tree that is
    // already half removed.
    locked.Reset();
    EXPECT_TRUE(TDirectory::Delete(Path(L"install"))) << "a second run finishes the job";
}

TEST_F(FilesTest, DeleteWorksBeyondTheClassicPathLength)
{
    // Levels 0 to 9 add 35 characters each and 10 to 19 add 36, so the relative path has 4 + 350 +
    // 360 = 714, well above 2 * 260 = 520. Each single name stays far below the 255 characters a
    // file system usually allows.
    std::wstring relative = L"deep";
    for (int level = 0; level < 20; ++level)
        relative += L"\\level-" + std::to_wstring(level) + L"-abcdefghijklmnopqrstuvwxyz";
    ASSERT_GT(Path(relative).size(), 2u * MAX_PATH);
    ASSERT_TRUE(ForceDirectories(Path(relative)));
    EXPECT_TRUE(DirectoryExists(Path(relative)));
    MakeFile(relative + L"\\leaf.txt");
    EXPECT_TRUE(FileExists(Path(relative + L"\\leaf.txt")));
    EXPECT_TRUE(CopyFile(Path(relative + L"\\leaf.txt"), Path(relative + L"\\copy.txt")));

    EXPECT_TRUE(TDirectory::Delete(Path(L"deep")));
    EXPECT_FALSE(Exists(Path(L"deep")));
}

TEST_F(FilesTest, NonRecursiveDeleteRemovesOnlyAnEmptyFolder)
{
    ASSERT_TRUE(ForceDirectories(Path(L"empty")));
    SetFileAttributesW(Path(L"empty").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(TDirectory::Delete(Path(L"empty"), false));
    EXPECT_FALSE(Exists(Path(L"empty")));

    MakeFile(L"full\\keep.txt");
    // A folder with contents is an ordinary false here, not an exception, and nothing inside it is
    // touched.
    EXPECT_FALSE(TDirectory::Delete(Path(L"full"), false));
    EXPECT_TRUE(Exists(Path(L"full\\keep.txt")));
}

TEST_F(FilesTest, DeleteRaisesOnlyForUnusablePaths)
{
    MakeFile(L"plain.txt");
    // "argument" is for text that cannot be a path, including a colon anywhere but after a drive
    // letter. "missing" is for well-formed paths that lead nowhere, and "file" for an existing
    // entry that is not a folder. The last row relies on there being no drive Q.
    const struct {
        std::wstring path;
        const char* expected; // the most specific error class
    } cases[] = {
        {L"", "argument"},
        {L"   ", "argument"},
        {FRoot + L"\\a*b", "argument"},
        {FRoot + L"\\a?b", "argument"},
        {FRoot + L"\\a<b", "argument"},
        {FRoot + L"\\a>b", "argument"},
        {FRoot + L"\\a|b", "argument"},
        {FRoot + L"\\a\"b", "argument"},
        {FRoot + L"\\a\tb", "argument"},
        {L"1:\\folder", "argument"},
        {L":\\folder", "argument"},
        {FRoot + L"\\x:y", "argument"},
        {Path(L"plain.txt"), "file"},
        {Path(L"missing"), "missing"},
        {Path(L"missing\\below"), "missing"},
        {L"Q:\\no such drive", "missing"},
    };
    for (const auto& c : cases) {
        // Stays "nothing" when Delete returns normally, even with false, so a row passes only
        // through an exception.
        std::string raised = "nothing";
        try {
            // Handlers are tried from top to bottom. EInOutError comes last so that a class
            // derived from it is caught under its own label first.
            TDirectory::Delete(c.path);
        } catch (const EArgumentException&) {
            raised = "argument";
        } catch (const EDirectoryNotFoundException&) {
            raised = "missing";
        } catch (const EInOutError&) {
            raised = "file";
        }
        EXPECT_EQ(raised, c.expected) << Utf8FromWide(c.path);
    }
    EXPECT_TRUE(FileExists(Path(L"plain.txt"))) << "a file named as the folder is left alone";
}

// Links inside the folder go as links; what they point to stays. A kind of link the system cannot
// make is reported as skipped (Wine 8 makes none: its symbolic links are a stub that makes
// nothing, and it does not support setting reparse points).
class FilesLinkTest : public FilesTest {
protected:
    void SetUp() override
    {
        // Has to run first: it sets FRoot, which MakeFile builds on, and empties the folder.
        FilesTest::SetUp();
        MakeFile(L"outside\\precious.txt", "keep me");
        MakeFile(L"outside\\sub\\nested.txt", "keep me too");
        MakeFile(L"tree\\own.txt");
    }
    // Compares contents at two depths, so a walk that went through a link and deleted just the
    // nested file is noticed too.
    void ExpectOutsideIntact()
    {
        EXPECT_EQ(ReadFileText(Path(L"outside\\precious.txt")), "keep me");
        EXPECT_EQ(ReadFileText(Path(L"outside\\sub\\nested.txt")), "keep me too");
    }
};

// Where the platform cannot make links, the walk is shown an entry as Windows lists a link: a real
// folder of the tree, reported with the reparse-point attribute. The walk must treat it as a link:
// remove the entry itself and never list or delete what lies behind it.
namespace {

// The hook is a plain function with no object to keep data in, so its names and its count live
// here.
std::vector<std::wstring> ReportedAsLinks;
int LinkEntriesSeen = 0;

void ReportAsLink(const std::wstring& Path, WIN32_FIND_DATAW& Data)
{
    // Matches by the end of the path: "\tree\link" fits "...\tree\link" but not
    // "...\tree\link\sub". The leading backslash keeps "\dir-link" from matching "my-dir-link".
    // Case counts.
    for (const std::wstring& name : ReportedAsLinks)
        if (Path.size() >= name.size() && Path.compare(Path.size() - name.size(), name.size(), name) == 0) {
            // Changes just the listing data handed to the walk; the entry on disk stays an
            // ordinary file or folder.
            Data.dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
            ++LinkEntriesSeen;
        }
}

// Keeps the hook installed for its own lifetime. One at a time: the names are shared, and the
// destructor clears them without bringing back an earlier list.
class TReportedLinks {
public:
    explicit TReportedLinks(std::vector<std::wstring> names) : FPrevious(SetDeleteEntryHook(ReportAsLink))
    {
        ReportedAsLinks = std::move(names);
        LinkEntriesSeen = 0;
    }
    // A copy would put the previous hook back a second time, possibly while the original is still
    // in use.
    TReportedLinks(const TReportedLinks&) = delete;
    TReportedLinks& operator=(const TReportedLinks&) = delete;
    ~TReportedLinks()
    {
        SetDeleteEntryHook(FPrevious);
        ReportedAsLinks.clear();
    }

private:
    TDeleteEntryHook FPrevious;
};

} // namespace

TEST_F(FilesLinkTest, AnEntryListedAsADirectoryLinkIsNeverEntered)
{
    // What the link leads to, as the walk would see it through the link.
    MakeFile(L"tree\\link\\precious.txt", "keep me");
    MakeFile(L"tree\\link\\sub\\nested.txt", "keep me too");
    MakeFile(L"tree\\other\\own.txt");
    // Destroyed when the test body ends, before TearDown, so Cleanup sees an ordinary folder again
    // and can remove what this test leaves behind.
    TReportedLinks links({L"\\tree\\link"});

    EXPECT_FALSE(TDirectory::Delete(Path(L"tree")))
        << "the stand-in for the link is a folder that is not empty: it stays, and the tree with it";
    EXPECT_EQ(LinkEntriesSeen, 1) << "the walk listed the link entry once and nothing below it";
    EXPECT_EQ(ReadFileText(Path(L"tree\\link\\precious.txt")), "keep me");
    EXPECT_EQ(ReadFileText(Path(L"tree\\link\\sub\\nested.txt")), "keep me too");
    // The entries beside the link are gone, so the walk carried on after the one it could not
    // remove.
    EXPECT_FALSE(Exists(Path(L"tree\\own.txt")));
    EXPECT_FALSE(Exists(Path(L"tree\\other")));
}

TEST_F(FilesLinkTest, EntriesListedAsLinksAreRemovedThemselvesReadOnlyOnesToo)
{
    // An empty folder stands for a directory link (removing a link removes just the entry), a file
    // for a file link.
    ASSERT_TRUE(CreateDirectoryW(Path(L"tree\\dir-link").c_str(), nullptr));
    // Read-only on top of the link attribute, to show that removing a link entry copes with that
    // as well.
    ASSERT_TRUE(SetFileAttributesW(Path(L"tree\\dir-link").c_str(), FILE_ATTRIBUTE_READONLY));
    MakeFile(L"tree\\file-link.txt");
    TReportedLinks links({L"\\dir-link", L"\\file-link.txt"});

    EXPECT_TRUE(TDirectory::Delete(Path(L"tree")));
    // One for each name; a higher count would mean an entry was listed twice.
    EXPECT_EQ(LinkEntriesSeen, 2);
    EXPECT_FALSE(Exists(Path(L"tree")));
}

TEST_F(FilesLinkTest, ADirectorySymbolicLinkIsRemovedAndItsTargetStays)
{
    // The unprivileged flag lets an account without the symbolic link right make one where Windows
    // has developer mode on.
    if (!CreateSymbolicLinkW(Path(L"tree\\link").c_str(), Path(L"outside").c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        GTEST_SKIP() << "CreateSymbolicLinkW failed with " << GetLastError();
    if (!IsLink(Path(L"tree\\link")))
        GTEST_SKIP() << "this system cannot make directory symbolic links";
    // Proves the link resolves; with a dangling one the outside folder would survive whatever the
    // walk did.
    ASSERT_TRUE(FileExists(Path(L"tree\\link\\precious.txt"))) << "the link leads to the outside folder";

    EXPECT_TRUE(TDirectory::Delete(Path(L"tree")));
    EXPECT_FALSE(Exists(Path(L"tree")));
    ExpectOutsideIntact();
}

TEST_F(FilesLinkTest, AFileSymbolicLinkIsRemovedAndItsTargetStays)
{
    // Without the directory flag this makes a file link, which has to be removed as a file, not as
    // a folder.
    if (!CreateSymbolicLinkW(Path(L"tree\\file-link.txt").c_str(), Path(L"outside\\precious.txt").c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        GTEST_SKIP() << "CreateSymbolicLinkW failed with " << GetLastError();
    if (!IsLink(Path(L"tree\\file-link.txt")))
        GTEST_SKIP() << "this system cannot make file symbolic links";
    ASSERT_EQ(ReadFileText(Path(L"tree\\file-link.txt")), "keep me");

    EXPECT_TRUE(TDirectory::Delete(Path(L"tree")));
    EXPECT_FALSE(Exists(Path(L"tree")));
    ExpectOutsideIntact();
}

TEST_F(FilesLinkTest, AJunctionIsRemovedAndItsTargetStays)
{
    const std::wstring junction = Path(L"tree\\junction");
    ASSERT_TRUE(CreateDirectoryW(junction.c_str(), nullptr));
    {
        // Backup semantics are required to open a directory at all, and the reparse flag opens the
        // entry itself instead of following it. The block ends the handle's life before the
        // delete, which share mode 0 would otherwise obstruct.
        TFileHandle folder(CreateFileW(junction.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        ASSERT_TRUE(folder.Valid());
        // A mount-point reparse buffer: the NT target name, then an empty print name.
        const std::wstring target = L"\\??\\" + Path(L"outside");
        // The name fields count bytes, not characters, and leave out the terminator.
        const USHORT targetBytes = static_cast<USHORT>(target.size() * sizeof(wchar_t));
        // Eight bytes of header, eight for the four name fields, the target, and a terminator for
        // each name. A target of 10 characters takes 20 bytes and gives 8 + 8 + 20 + 4 = 40.
        std::vector<BYTE> buffer(8 + 8 + targetBytes + 2 * sizeof(wchar_t), 0);
        auto put16 = [&](size_t offset, USHORT value) { std::memcpy(&buffer[offset], &value, sizeof value); };
        const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
        std::memcpy(&buffer[0], &tag, sizeof tag);
        // The header does not count towards the data length: 40 bytes in all give 32.
        put16(4, static_cast<USHORT>(buffer.size() - 8));              // ReparseDataLength
        put16(8, 0);                                                   // SubstituteNameOffset
        put16(10, targetBytes);                                        // SubstituteNameLength
        // Skips the target and its terminator, so 20 bytes of target put the empty print name at
        // 22, counted from the start of the names at byte 16.
        put16(12, static_cast<USHORT>(targetBytes + sizeof(wchar_t))); // PrintNameOffset
        put16(14, 0);                                                  // PrintNameLength
        std::memcpy(&buffer[16], target.data(), targetBytes);
        DWORD returned = 0;
        if (!DeviceIoControl(folder.Get(), FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                             nullptr, 0, &returned, nullptr))
            GTEST_SKIP() << "FSCTL_SET_REPARSE_POINT failed with " << GetLastError();
    }
    ASSERT_TRUE(IsLink(junction));
    ASSERT_TRUE(FileExists(junction + L"\\precious.txt")) << "the junction leads to the outside folder";
    // The read-only attribute goes on the junction itself, so its removal has to deal with the
    // attribute without reaching for the target.
    SetFileAttributesW(junction.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT);

    EXPECT_TRUE(TDirectory::Delete(Path(L"tree")));
    EXPECT_FALSE(Exists(Path(L"tree")));
    ExpectOutsideIntact();
}
