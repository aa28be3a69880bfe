#pragma once
// The system clipboard as the class library offers it: one object, reached through Clipboard(),
// that reads and writes text. Every access opens the clipboard for as short a time as it can and
// closes it again on every path; Open and Close nest, so several accesses can share one opening.

#include "Cl.Handles.h"
#include "Cl.SysUtils.h"

#include <windows.h>

#include <string>

namespace Cl::Clipbrd {

class EClipboardException : public SysUtils::Exception {
public:
    using Exception::Exception;
};

class TClipboard {
public:
    TClipboard() = default;
    TClipboard(const TClipboard&) = delete;
    TClipboard& operator=(const TClipboard&) = delete;
    ~TClipboard();

    // Opens the clipboard (EClipboardException when another program keeps it open); nested calls
    // only count.
    void Open();
    void Close();

    // The clipboard's text; empty when it holds none.
    std::wstring AsText();
    // Replaces everything on the clipboard by the text.
    void SetAsText(const std::wstring& Value);
    // Empties the clipboard.
    void Clear();
    bool HasFormat(UINT Format) const;

private:
    // The window that owns what we put on the clipboard; without an owner the system refuses data.
    HWND OwnerWindow();

    Handles::TWindowHandle FOwner;
    int FOpenCount = 0;
};

// The one clipboard object of the process.
TClipboard* Clipboard();

} // namespace Cl::Clipbrd
