// Removal of a large installation folder: the recursive folder delete against a plain
// reset-attributes-then-delete walk, on the same tree shape in the same run.
#include "Cl.Files.h"

// The tests' own plain removal is the baseline: every entry gets its attributes reset, then is
// deleted.
#include "../tests/support/Scratch.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr int Folders = 40;
constexpr int FilesPerFolder = 50;

// Parents are created before their children because CreateDirectoryW makes only the last part of a
// path. Directory results are not checked, so an existing folder is simply reused.
void MakeTree(const std::wstring& root)
{
    CreateDirectoryW(root.c_str(), nullptr);
    for (int f = 0; f < Folders; ++f) {
        const std::wstring folder = root + L"\\folder" + std::to_wstring(f);
        CreateDirectoryW(folder.c_str(), nullptr);
        const std::wstring nested = folder + L"\\nested";
        CreateDirectoryW(nested.c_str(), nullptr);
        for (int i = 0; i < FilesPerFolder; ++i) {
            // Odd numbers go to the nested folder and even ones to the outer, 25 files each. Every
            // tenth file is read-only (0, 10, 20, 30, 40), so those five all land in the outer
            // folder.
            const std::wstring file = (i % 2 ? nested : folder) + L"\\file" + std::to_wstring(i) + L".dat";
            HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   i % 10 == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL, nullptr);
            // CREATE_NEW fails on an existing file, which is then skipped with its old contents
            // kept.
            if (h != INVALID_HANDLE_VALUE) {
                DWORD written = 0;
                WriteFile(h, "payload", 7, &written, nullptr);
                CloseHandle(h);
            }
        }
    }
}

template <class F> double Seconds(F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + L"bench_folder_delete";
    // The 2 adds each folder itself and its nested one: 40 * 52 = 2080, root not counted.
    const int entries = Folders * (FilesPerFolder + 2);
    constexpr int Rounds = 3;

    double plain = 0, ours = 0;
    for (int round = 0; round < Rounds; ++round) {
        MakeTree(root);
        plain += Seconds([&] { Scratch::RemoveTree(root); });
        // The plain walk has used up the first tree, so an equal one is built, again outside the
        // timed call.
        MakeTree(root);
        ours += Seconds([&] { Cl::Files::TDirectory::Delete(root, true); });
        if (Cl::Files::DirectoryExists(root)) {
            std::printf("folder delete left the folder behind\n");
            return 1;
        }
    }
    std::printf("folder delete, %d entries, %d rounds\n", entries, Rounds);
    // Seconds summed over the rounds become milliseconds per tree: 0.6 s over 3 rounds prints
    // 200.0.
    std::printf("  plain reset-and-delete walk: %8.1f ms per tree\n", plain * 1000 / Rounds);
    std::printf("  TDirectory::Delete:          %8.1f ms per tree\n", ours * 1000 / Rounds);
    // Below 1 means TDirectory::Delete took less time.
    std::printf("  ratio (ours / plain):        %8.2f\n", ours / plain);
    return 0;
}
