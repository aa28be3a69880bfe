/*
 * Holds one graphic of any supported format, picks the class for incoming bytes, and passes the
 * graphic's change and progress reports on to its own listeners. The stream, file and resource
 * loads decode into a separate graphic first and then install it through AdoptGraphic, as
 * SetGraphic does with a copy. Installing ends in Changed, which clears FResourceName, so a caller
 * that wants to keep a resource name has to set it afterwards.
 */
#include "Cl.Pictures.h"

#include "Cl.Imaging.h"
#include "Cl.PngImage.h"

#include <algorithm>
#include <cwctype>
#include <utility>

namespace Cl::Graphics {

using namespace Cl::SysUtils;
using Classes::TObject;
using TypInfo::TClassInfo;
using TypInfo::TClassInfoBuilder;

// ---- TPicture ----------------------------------------------------------------------------------

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

const TClassInfo& TPicture::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TPicture>(L"TPicture", &TPersistent::StaticClassInfo())
            .String(L"ResourceName", &TPicture::ResourceName, &TPicture::SetResourceName, std::wstring())
            .Build();
    return info;
}

void TPicture::Changed()
{
    // Any change, also one made through the graphic, means the picture is no longer the resource.
    FResourceName.clear();
    if (OnChange)
        OnChange(this);
}

void TPicture::HookGraphic()
{
    if (!FGraphic)
        return;
    FGraphic->OnChange = [this](TObject*) { Changed(); };
    ForwardProgress(*FGraphic);
}

void TPicture::ForwardProgress(TGraphic& graphic)
{
    // OnProgress is looked up at each report, so a handler set after hooking still gets called.
    graphic.OnProgress = [this](TObject* Sender, TProgressStage Stage, std::uint8_t PercentDone, bool RedrawNow,
                                const TRect& R, const std::wstring& Msg) {
        if (OnProgress)
            OnProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
    };
}

void TPicture::Assign(TPersistent* Source)
{
    if (!Source)
        SetGraphic(nullptr);
    else if (auto* picture = dynamic_cast<TPicture*>(Source)) {
        // Taken before SetGraphic because Changed clears FResourceName, which is the same field
        // when a picture is assigned to itself.
        const std::wstring resourceName = picture->FResourceName;
        SetGraphic(picture->Graphic());
        FResourceName = resourceName;
    } else if (auto* graphic = dynamic_cast<TGraphic*>(Source))
        SetGraphic(graphic);
    else
        TPersistent::Assign(Source);
}

void TPicture::AssignTo(TPersistent* Dest)
{
    if (FGraphic && dynamic_cast<TGraphic*>(Dest))
        Dest->Assign(FGraphic.get());
    else
        TPersistent::AssignTo(Dest);
}

void TPicture::SetGraphic(TGraphic* value)
{
    // Assigning the graphic already held does nothing and raises no OnChange; null goes on, so
    // clearing is announced even when the picture is already empty.
    if (value == FGraphic.get() && value)
        return;
    std::unique_ptr<TGraphic> copy;
    if (value) {
        // The copy has the source's class, so the format is kept. It is filled before FGraphic is
        // touched: if Assign throws, the old picture stays.
        copy = value->NewInstance();
        copy->Assign(value);
    }
    AdoptGraphic(std::move(copy));
}

void TPicture::AdoptGraphic(std::unique_ptr<TGraphic> value)
{
    // The graphic it replaces lives until the change is told: a listener may still be reading it (a
    // paint being composed on a worker), and stops at the news.
    const std::unique_ptr<TGraphic> replaced = std::exchange(FGraphic, std::move(value));
    HookGraphic();
    Changed();
}

// Converts in place: a graphic of another class is replaced by a bitmap of it, and an empty
// picture gets a new bitmap. Pointers to the former graphic end here. Changed is not called, so
// the conversion alone keeps FResourceName and raises no OnChange.
TBitmap* TPicture::Bitmap()
{
    if (auto* bitmap = dynamic_cast<TBitmap*>(FGraphic.get()))
        return bitmap;
    auto bitmap = std::make_unique<TBitmap>();
    if (FGraphic)
        bitmap->Assign(FGraphic.get());
    FGraphic = std::move(bitmap);
    HookGraphic();
    return static_cast<TBitmap*>(FGraphic.get());
}

void TPicture::SetBitmap(TBitmap* value)
{
    SetGraphic(value);
}

// The leading bytes decide first and the extension only when no signature matches, so PNG data in
// a file named .jpg gets a TPngImage. Returns nullptr when neither is known.
std::unique_ptr<TGraphic> TPicture::CreateGraphicFor(std::span<const std::uint8_t> bytes, const std::wstring& extension)
{
    const auto starts = [&](std::initializer_list<std::uint8_t> signature) {
        // The size test comes first so that std::equal never reads past short or empty input.
        return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
    };
    if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
        return std::make_unique<PngImage::TPngImage>();
    if (starts({'G', 'I', 'F', '8'}))
        return std::make_unique<Imaging::TGIFImage>();
    if (starts({0xFF, 0xD8, 0xFF}))
        return std::make_unique<Imaging::TJPEGImage>();
    if (starts({'B', 'M'}))
        return std::make_unique<TBitmap>();
    if (starts({0, 0, 1, 0}))
        return std::make_unique<Imaging::TIcon>();
    std::wstring ext = extension;
    for (auto& c : ext)
        c = static_cast<wchar_t>(std::towlower(c));
    if (ext == L".png")
        return std::make_unique<PngImage::TPngImage>();
    if (ext == L".gif")
        return std::make_unique<Imaging::TGIFImage>();
    if (ext == L".jpg" || ext == L".jpeg" || ext == L".jpe" || ext == L".jfif")
        return std::make_unique<Imaging::TJPEGImage>();
    if (ext == L".ico")
        return std::make_unique<Imaging::TIcon>();
    if (ext == L".bmp" || ext == L".dib")
        return std::make_unique<TBitmap>();
    return nullptr;
}

void TPicture::LoadFromFile(const std::wstring& fileName)
{
    Streams::TMemoryStream memory;
    memory.LoadFromFile(fileName);
    const size_t dot = fileName.find_last_of(L'.');
    const size_t slash = fileName.find_last_of(L"\\/");
    // A dot counts only after the last slash: in "C:\a.b\pic" the dot is at 4 and the slash at 6,
    // so the extension is empty.
    const std::wstring extension =
        dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash) ? fileName.substr(dot) : L"";
    auto graphic = CreateGraphicFor(memory.Bytes(), extension);
    if (!graphic)
        throw EInvalidGraphic(L"Unknown picture file extension (" + extension + L")");
    // Only progress is hooked while decoding; OnChange follows in AdoptGraphic, so a failed load
    // leaves the current picture and its name alone.
    ForwardProgress(*graphic);
    graphic->LoadFromStream(memory);
    AdoptGraphic(std::move(graphic));
}

void TPicture::LoadFromStream(Streams::TStream& stream)
{
    Streams::TMemoryStream memory(stream.ReadRemaining());
    auto graphic = CreateGraphicFor(memory.Bytes(), L"");
    if (!graphic)
        throw EInvalidGraphic(L"Unknown picture format");
    // A picture that decodes in steps tells how far it has come while it loads.
    ForwardProgress(*graphic);
    graphic->LoadFromStream(memory);
    AdoptGraphic(std::move(graphic));
}

void TPicture::SaveToFile(const std::wstring& fileName)
{
    if (FGraphic)
        FGraphic->SaveToFile(fileName);
}

void TPicture::LoadFromResource(HINSTANCE instance, const std::wstring& resourceName)
{
    std::unique_ptr<Streams::TResourceStream> stream;
    // RT_RCDATA is tried first, then the type "PNG"; if that is missing too, the exception reaches
    // the caller.
    try {
        stream = std::make_unique<Streams::TResourceStream>(instance, resourceName, RT_RCDATA);
    } catch (const Streams::EResNotFound&) {
        stream = std::make_unique<Streams::TResourceStream>(instance, resourceName, L"PNG");
    }
    LoadFromStream(*stream);
}

void TPicture::SetResourceName(const std::wstring& value)
{
    if (value.empty()) {
        SetGraphic(nullptr);
        return;
    }
    LoadFromResource(GetModuleHandleW(nullptr), value);
    // Set only after the load, whose Changed call has just cleared it; an OnChange listener
    // therefore still sees an empty name.
    FResourceName = value;
}

void TPicture::DefineProperties(Classes::TFiler& Filer)
{
    // The last argument lets the data be written only for a non-empty graphic without a resource
    // name. Reading goes through LoadFromStream, so the format is recognised by signature alone.
    Filer.DefineBinaryProperty(
        L"Data",
        [this](std::span<const std::uint8_t> data) {
            Streams::TMemoryStream stream(std::vector<std::uint8_t>(data.begin(), data.end()));
            LoadFromStream(stream);
        },
        [this] {
            Streams::TMemoryStream stream;
            if (FGraphic)
                FGraphic->SaveToStream(stream);
            return stream.Bytes();
        },
        FGraphic && !FGraphic->Empty() && FResourceName.empty());
}

} // namespace Cl::Graphics
