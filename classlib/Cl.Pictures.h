#pragma once
// TPicture: holds one picture of any class, tells the formats apart and streams it. Part of the
// graphics unit: include Cl.Graphics.h, which brings this in.

#include "Cl.Graphics.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace Cl::Graphics {

// Holds one picture of any class and converts between them.
class TPicture : public TPersistent {
public:
    TPicture();
    ~TPicture() override;

    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Copies a picture or a graphic; nullptr clears.
    void Assign(TPersistent* Source) override;

    TGraphic* Graphic() const { return FGraphic.get(); }
    // Stores a copy of value (nullptr clears).
    void SetGraphic(TGraphic* value);
    // Takes ownership without copying.
    void AdoptGraphic(std::unique_ptr<TGraphic> value);
    // The picture as a bitmap: any other graphic is converted into one first, and an empty picture
    // gets an empty bitmap.
    TBitmap* Bitmap();
    void SetBitmap(TBitmap* value);

    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }

    // The format comes from the content (PNG, GIF, JPEG, BMP, ICO signatures), falling back to the
    // extension; EInvalidGraphic "Unknown picture file extension (.xyz)" for anything else.
    void LoadFromFile(const std::wstring& fileName);
    void LoadFromStream(Streams::TStream& stream);
    void SaveToFile(const std::wstring& fileName);
    // A resource by name, looked up as RCDATA and then as type "PNG".
    void LoadFromResource(HINSTANCE instance, const std::wstring& resourceName);

    // Published, so a form description can name a picture instead of holding its bytes: setting it
    // loads the resource of that name from the program's own module (empty clears the picture).
    // It reads back the name only while the picture is still the one loaded from it.
    const std::wstring& ResourceName() const { return FResourceName; }
    void SetResourceName(const std::wstring& value);

    // "Data": the picture's file bytes (PNG, GIF, JPEG, BMP or ICO, told apart by their signature),
    // for a picture a description holds inline.
    void DefineProperties(Classes::TFiler& Filer) override;

    // A new picture of the right class for the bytes (or the extension), or nullptr.
    static std::unique_ptr<TGraphic> CreateGraphicFor(std::span<const std::uint8_t> bytes,
                                                      const std::wstring& extension);

    TNotifyEvent OnChange;
    // The graphic's progress while it decodes in steps, passed on.
    TProgressEvent OnProgress;

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    void Changed();
    void HookGraphic();
    void ForwardProgress(TGraphic& graphic);

    std::unique_ptr<TGraphic> FGraphic;
    std::wstring FResourceName;
};

} // namespace Cl::Graphics
