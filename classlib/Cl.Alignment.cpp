#include "Cl.Alignment.h"

#include <algorithm>
#include <vector>

namespace Cl::Controls {

// ---- alignment --------------------------------------------------------------------------------

void AlignChildren(const std::vector<TControl*>& Controls, TControl* AControl, TRect& Rect)
{
    auto takesPart = [](const TControl* control, TAlign align) {
        return control->Align() == align &&
               (control->Visible() || control->ComponentState().Contains(Classes::TComponentStateItem::csDesigning));
    };
    // Controls of one alignment are placed in the order of their current position; the control that
    // asked goes first among equals, so moving one past another reorders them.
    auto position = [](const TControl* control, TAlign align) {
        switch (align) {
        case TAlign::alTop:
            return control->Top();
        case TAlign::alBottom:
            return -(control->Top() + control->Height());
        case TAlign::alLeft:
            return control->Left();
        case TAlign::alRight:
            return -(control->Left() + control->Width());
        default:
            return 0;
        }
    };
    for (TAlign align : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
        std::vector<TControl*> list;
        for (TControl* control : Controls)
            if (takesPart(control, align))
                list.push_back(control);
        std::stable_sort(list.begin(), list.end(), [&](const TControl* a, const TControl* b) {
            const int pa = position(a, align), pb = position(b, align);
            return pa < pb || (pa == pb && a == AControl && b != AControl);
        });
        for (TControl* control : list) {
            const bool withMargins = control->AlignWithMargins();
            const int ml = withMargins ? control->Margins()->Left() : 0;
            const int mt = withMargins ? control->Margins()->Top() : 0;
            const int mr = withMargins ? control->Margins()->Right() : 0;
            const int mb = withMargins ? control->Margins()->Bottom() : 0;
            const int availableWidth = std::max(RectWidth(Rect) - ml - mr, 0);
            const int availableHeight = std::max(RectHeight(Rect) - mt - mb, 0);
            int width = control->Width(), height = control->Height();
            switch (align) {
            case TAlign::alTop:
            case TAlign::alBottom:
                width = availableWidth;
                break;
            case TAlign::alLeft:
            case TAlign::alRight:
                height = availableHeight;
                break;
            default:
                width = availableWidth;
                height = availableHeight;
                break;
            }
            control->Constraints()->Apply(width, height);
            int left = Rect.left + ml, top = Rect.top + mt;
            if (align == TAlign::alBottom)
                top = Rect.bottom - mb - height;
            if (align == TAlign::alRight)
                left = Rect.right - mr - width;
            control->SetBounds(left, top, width, height);
            // The size the control took (a control may refuse part of it) moves the free area.
            switch (align) {
            case TAlign::alTop:
                Rect.top += control->Height() + mt + mb;
                break;
            case TAlign::alBottom:
                Rect.bottom -= control->Height() + mt + mb;
                break;
            case TAlign::alLeft:
                Rect.left += control->Width() + ml + mr;
                break;
            case TAlign::alRight:
                Rect.right -= control->Width() + ml + mr;
                break;
            default:
                break;
            }
        }
    }
}

TRect ControlExtents(const std::vector<TControl*>& Controls)
{
    TRect extents{0, 0, 0, 0};
    bool any = false;
    for (TControl* control : Controls) {
        if (!control->Visible())
            continue;
        TRect bounds = control->BoundsRect();
        if (control->AlignWithMargins())
            bounds = TRect{bounds.left - control->Margins()->Left(), bounds.top - control->Margins()->Top(),
                           bounds.right + control->Margins()->Right(), bounds.bottom + control->Margins()->Bottom()};
        if (!any)
            extents = bounds;
        else
            UnionRect(&extents, &extents, &bounds);
        any = true;
    }
    return extents;
}

void TWinControl::DisableAlign()
{
    ++FAlignLevel;
}

void TWinControl::EnableAlign()
{
    if (FAlignLevel > 0 && --FAlignLevel == 0 && FControlState.Contains(TControlStateItem::csAlignmentNeeded))
        Realign();
}

void TWinControl::Realign()
{
    AlignControl(nullptr);
}

void TWinControl::AdjustClientRect(TRect& Rect)
{
    Rect = FPadding->Shrink(Rect);
}

void TWinControl::AlignControl(TControl* AControl)
{
    // Children asking while this pass places them are placed by it anyway.
    if (FControlState.Contains(TControlStateItem::csAligning))
        return;
    if (FAlignLevel > 0 || Reading() || ComponentState().Contains(Classes::TComponentStateItem::csDestroying)) {
        FControlState.Include(TControlStateItem::csAlignmentNeeded);
        return;
    }
    DoAlignChildren(AControl);
}

void TWinControl::DoAlignChildren(TControl* AControl)
{
    FControlState.Include(TControlStateItem::csAligning);
    FControlState.Exclude(TControlStateItem::csAlignmentNeeded);
    try {
        TRect rect = GetClientRect();
        AdjustClientRect(rect);
        AlignControls(AControl, rect);
    } catch (...) {
        FControlState.Exclude(TControlStateItem::csAligning);
        throw;
    }
    FControlState.Exclude(TControlStateItem::csAligning);
    AdjustSize();
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect)
{
    AlignChildren(FControls, AControl, Rect);
    const TRect client = GetClientRect();
    for (TControl* control : FControls)
        if (control->Align() == TAlign::alNone)
            AlignAnchored(control, client);
}

namespace {

// One direction of an anchored control when its parent grew by Delta: anchored to both edges it
// grows with it, to the far edge only it moves, to neither its centre keeps its place relative to
// the parent's.
void AnchorAxis(bool nearEdge, bool farEdge, int delta, int& position, int& size)
{
    if (farEdge) {
        if (nearEdge)
            size += delta;
        else
            position += delta;
    } else if (!nearEdge) {
        position += delta / 2;
    }
}

} // namespace

void TWinControl::AlignAnchored(TControl* Control, const TRect& Client)
{
    const TAnchors anchors = Control->Anchors();
    if (!Control->FAnchorRulesValid || anchors == TAnchors{TAnchorKind::akLeft, TAnchorKind::akTop})
        return;
    const TRect& origin = Control->FAnchorBounds;
    const int dx = RectWidth(Client) - Control->FAnchorParentSize.cx;
    const int dy = RectHeight(Client) - Control->FAnchorParentSize.cy;
    int left = origin.left, width = RectWidth(origin);
    AnchorAxis(anchors.Contains(TAnchorKind::akLeft), anchors.Contains(TAnchorKind::akRight), dx, left, width);
    int top = origin.top, height = RectHeight(origin);
    AnchorAxis(anchors.Contains(TAnchorKind::akTop), anchors.Contains(TAnchorKind::akBottom), dy, top, height);
    Control->SetBounds(left, top, width, height);
}

TRect TWinControl::GetControlExtents()
{
    return ControlExtents(FControls);
}

bool TWinControl::CanAutoSize(int& NewWidth, int& NewHeight)
{
    if (std::none_of(FControls.begin(), FControls.end(), [](const TControl* c) { return c->Visible(); }))
        return false;
    const TRect extents = GetControlExtents();
    const TRect client = GetClientRect();
    // Children placed by hand move with the extents' corner to the client area's corner.
    const int dx = client.left - extents.left, dy = client.top - extents.top;
    if (dx != 0 || dy != 0) {
        DisableAlign();
        for (TControl* control : FControls)
            if (control->Align() == TAlign::alNone)
                control->SetBounds(control->Left() + dx, control->Top() + dy, control->Width(), control->Height());
        FControlState.Exclude(TControlStateItem::csAlignmentNeeded);
        --FAlignLevel;
    }
    NewWidth = RectWidth(extents) + (Width() - RectWidth(client));
    NewHeight = RectHeight(extents) + (Height() - RectHeight(client));
    return true;
}

void TWinControl::AdjustSize()
{
    if (FInAutoSize)
        return;
    FInAutoSize = true;
    try {
        TControl::AdjustSize();
    } catch (...) {
        FInAutoSize = false;
        throw;
    }
    FInAutoSize = false;
}

void TWinControl::PaddingChanged(TObject* Sender)
{
    (void)Sender;
    Realign();
}

void TWinControl::BrushChanged(TObject* Sender)
{
    (void)Sender;
    Invalidate();
}

void TWinControl::BoundsChanged(bool sizeChanged)
{
    if (HandleAllocated())
        SetWindowPos(FHandle.Get(), nullptr, Left(), Top(), Width(), Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    if (sizeChanged)
        AlignControl(nullptr);
}

void TWinControl::UpdateBounds()
{
    if (!HandleAllocated() || IsIconic(FHandle.Get()))
        return;
    RECT rect;
    GetWindowRect(FHandle.Get(), &rect);
    if (GetWindowLongPtrW(FHandle.Get(), GWL_STYLE) & WS_CHILD)
        MapWindowPoints(HWND_DESKTOP, GetParent(FHandle.Get()), reinterpret_cast<POINT*>(&rect), 2);
    if (rect.left == Left() && rect.top == Top() && RectWidth(rect) == Width() && RectHeight(rect) == Height())
        return;
    const bool sizeChanged = RectWidth(rect) != Width() || RectHeight(rect) != Height();
    FLeft = rect.left;
    FTop = rect.top;
    FWidth = RectWidth(rect);
    FHeight = RectHeight(rect);
    if (sizeChanged)
        AlignControl(nullptr);
    if (!(Parent() && Parent()->FControlState.Contains(TControlStateItem::csAligning)))
        UpdateAnchorRules();
    if (sizeChanged)
        Resize();
    // Moved by hand past an equal, it goes first among them.
    if (FParent)
        FParent->AlignControl(this);
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

TRect TWinControl::GetClientRect() const
{
    if (HandleAllocated()) {
        RECT rect;
        ::GetClientRect(FHandle.Get(), &rect);
        return rect;
    }
    return TControl::GetClientRect();
}

void TWinControl::ScaleControls(int M, int D, bool isDpiChange)
{
    for (TControl* child : std::vector<TControl*>(FControls))
        child->ChangeScale(M, D, isDpiChange);
}

void TWinControl::ChangeScale(int M, int D, bool isDpiChange)
{
    if (M == D || D == 0)
        return;
    DisableAlign();
    try {
        FPadding->SetBounds(MulDiv(FPadding->Left(), M, D), MulDiv(FPadding->Top(), M, D),
                            MulDiv(FPadding->Right(), M, D), MulDiv(FPadding->Bottom(), M, D));
        TControl::ChangeScale(M, D, isDpiChange);
        ScaleControls(M, D, isDpiChange);
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

void TWinControl::ScaleBy(int M, int D)
{
    if (M == D || D == 0)
        return;
    DisableAlign();
    try {
        FPadding->SetBounds(MulDiv(FPadding->Left(), M, D), MulDiv(FPadding->Top(), M, D),
                            MulDiv(FPadding->Right(), M, D), MulDiv(FPadding->Bottom(), M, D));
        TControl::ScaleBy(M, D);
        ScaleControls(M, D, false);
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    FixupTabList();
    Realign();
}

} // namespace Cl::Controls
