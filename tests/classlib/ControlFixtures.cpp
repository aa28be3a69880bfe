/*
 * Puts a visible form on the screen for a test, offers a control that records what reaches it, and
 * reads back the pixels shown. Set-up takes the screen lock before it makes the form, then serves
 * messages until the form's background can be read from the screen; tear-down deletes the form
 * first and gives the lock back last. The probe's logging handlers write to one log before they
 * call the base, so entries stand in order of arrival.
 */
#include "ControlFixtures.h"

#include "Cl.Handles.h"

namespace ControlFixtures {

using Cl::Forms::Application;

COLORREF ScreenPixel(int x, int y)
{
    Cl::Handles::TWindowDC screen(nullptr);
    Cl::Handles::TMemoryDC memory(CreateCompatibleDC(screen.Get()));
    // Compatible with the screen, not with the memory context: a fresh memory context holds a
    // monochrome bitmap, and one made to match it would lose the colour.
    Cl::Handles::TGdiObject bitmap(CreateCompatibleBitmap(screen.Get(), 1, 1));
    // Declared last and so destroyed first, while the bitmap and the memory context it refers to
    // still exist.
    Cl::Handles::TSelectObject selected(memory.Get(), bitmap.Get());
    BitBlt(memory.Get(), 0, 0, 1, 1, screen.Get(), x, y, SRCCOPY);
    return GetPixel(memory.Get(), 0, 0);
}

bool ScreenShows(int x, int y, COLORREF color)
{
    return ServeUntil([&] { return ScreenPixel(x, y) == color; }, 3000);
}

void TProbe::Paint()
{
    ++PaintCount;
    Canvas()->Brush()->SetColor(static_cast<Cl::Graphics::TColor>(PaintColor));
    Canvas()->FillRect(GetClientRect());
}

void TProbe::CMMouseEnter(TMessage& Message)
{
    Log.push_back(L"enter");
    TCustomControl::CMMouseEnter(Message);
}

void TProbe::CMMouseLeave(TMessage& Message)
{
    Log.push_back(L"leave");
    TCustomControl::CMMouseLeave(Message);
}

void TProbe::CMEnabledChanged(TMessage& Message)
{
    Log.push_back(L"enabled");
    TCustomControl::CMEnabledChanged(Message);
}

void TProbe::CMVisibleChanged(TMessage& Message)
{
    Log.push_back(L"visible");
    TCustomControl::CMVisibleChanged(Message);
}

void TProbe::CMColorChanged(TMessage& Message)
{
    Log.push_back(L"color");
    TCustomControl::CMColorChanged(Message);
}

void TProbe::CMFontChanged(TMessage& Message)
{
    Log.push_back(L"font");
    TCustomControl::CMFontChanged(Message);
}

void TProbe::CNKeyDown(TMessage& Message)
{
    // Logged before Tab is held back, so a kept Tab and a passed one both leave an entry; VK_TAB
    // gives "cnkeydown 9".
    Log.push_back(L"cnkeydown " + std::to_wstring(Message.WParam));
    // Kept: the dialog navigation of the base never sees the key, so it is dispatched to the window.
    if (KeepTab && Message.WParam == VK_TAB)
        return;
    TCustomControl::CNKeyDown(Message);
}

void TProbe::KeyDown(WORD& Key, TShiftState Shift)
{
    Log.push_back(L"keydown " + std::to_wstring(Key));
    TCustomControl::KeyDown(Key, Shift);
}

void TProbe::DoEnter()
{
    Log.push_back(L"doenter");
    TCustomControl::DoEnter();
}

void TProbe::DoExit()
{
    Log.push_back(L"doexit");
    TCustomControl::DoExit();
}

void TProbe::WndProc(TMessage& Message)
{
    // Both ends are included and the number is logged in decimal: 0x600 gives "message 1536",
    // while WM_USER + 5, which is 0x405, leaves no entry.
    if (Message.Msg >= 0x600 && Message.Msg <= 0x7F4)
        Log.push_back(L"message " + std::to_wstring(Message.Msg));
    TCustomControl::WndProc(Message);
}

void FormTest::SetUp()
{
    FScreenTurn = std::make_unique<ScreenLock::TScreenLock>();
    ASSERT_TRUE(FScreenTurn->Held()) << "another test holds the screen";
    Cl::Forms::InitApplication();
    Form = new TForm(nullptr);
    Form->SetName(L"TestForm");
    Form->SetPosition(Cl::Forms::TPosition::poDesigned);
    Form->SetBorderStyle(Cl::Forms::TFormBorderStyle::bsNone);
    Form->SetPixelsPerInch(static_cast<int>(GetDpiForSystem()));
    Form->SetBounds(FormLeft, FormTop, 400, 300);
    Form->SetColor(Cl::Graphics::MakeColor(240, 240, 240));
    Form->Show();
    SetWindowPos(Form->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // On the screen, not only shown: the display server maps the window a little later.
    ASSERT_TRUE(ServeUntil([&] { return ScreenPixel(FormLeft + 1, FormTop + 1) == RGB(240, 240, 240); }));
}

void FormTest::TearDown()
{
    // Set-up stops before the form is made when the test gets no turn at the screen.
    if (Form) {
        delete Form;
        ServeFor(10);
    }
    FScreenTurn.reset();
}

TProbe* FormTest::AddProbe(int left, int top, int width, int height, const std::wstring& name)
{
    auto* probe = new TProbe(Form);
    if (!name.empty())
        probe->SetName(name);
    // Placed before it gets its parent, because parenting on a form that has a window makes the
    // probe's window, which then starts at these bounds.
    probe->SetBounds(left, top, width, height);
    probe->SetParent(Form);
    return probe;
}

} // namespace ControlFixtures
