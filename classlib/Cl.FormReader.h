#pragma once
// Reading form descriptions into components.
//
// A description is text:
//
//   object Uninstaller: TUninstaller          the root: the object being read into
//     Caption = '%S Uninstaller'
//     Font.Name = 'Segoe UI'                   dotted paths walk sub-objects
//     Color = clBtnFace                        integers also take registered identifiers
//     OnCreate = FormCreate                    events bind to the root's published handlers
//     object Cover_Image: CImage               created by class name, owned by the root and
//       Align = alLeft                         nested in (SetParentComponent) the enclosing object
//       Picture.ResourceName = 'COVER'         a PNG resource of the program ...
//       Picture.Data = { 89504E47... }         ... or the picture's file bytes inline
//     end
//   end
//
// Values: integers (-12, $1F), floats (0.5, 1.5E3), strings ('it''s', #13#10, parts joined by
// adjacency or by + across lines), identifiers (enumeration values, True/False, component names,
// handler names, nil), sets [a, b], string lists ('a' 'b') for TStrings properties, collections
// < item ... end item ... end >, binary data { hex }. A hexadecimal integer of up to 8 digits given
// to a 32-bit property is taken as its bit pattern ($8000000F is the system colour).
//
// Reading runs in three steps: every object is created and its properties are set while it has
// csReading and csLoading; references to components by name are resolved once all exist; then
// csReading is cleared everywhere and Loaded runs on the root and every created component in
// creation order (TComponent::Loaded ends csLoading).
//
// A form reads its description from the constructor of its own, most derived class, once its
// members exist: in C++ an ancestor's constructor sees the object as the ancestor, whose class
// information lacks the form's class name and handlers.
//
// Any fault raises EReadError "Line <n>: <what was wrong>". Every component the read created is
// freed again and the root's component list is as before. What the root's own properties were
// set to before the fault stays set: the root reads its description from its constructor, so a
// failed read fails the constructor and the half-set root is discarded with it.

#include "Cl.Classes.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Cl::FormReader {

using Classes::TComponent;

// Reads a description into Root. The description's root class must be Root's class or one of its
// ancestors; Root takes the description's name when it has none yet.
void ReadComponentText(std::wstring_view Text, TComponent* Root);

// The description stored as an RCDATA resource of that name, in UTF-8 (with or without a
// byte-order mark) or UTF-16 with a byte-order mark. EResNotFound when there is none.
void ReadComponentRes(HINSTANCE Instance, const std::wstring& ResName, TComponent* Root);
// The same from the program's own module.
void ReadComponentRes(const std::wstring& ResName, TComponent* Root);

// Reads the description of Instance's class: the RCDATA resource of the program's module named
// after the class (or, when the class has none, after the nearest ancestor that has one). False
// when no class of the chain has a description.
bool InitInheritedComponent(TComponent* Instance);

// Identifiers that an integer property accepts in place of a number. The colour names of the
// graphics unit (clBtnFace, clNone, ...) are known from the start; units add their own constants
// (cursor names, say). Names compare without regard to letter case.
void RegisterIntegerConst(std::wstring_view Name, std::int64_t Value);
std::optional<std::int64_t> IdentToInt(std::wstring_view Name);

} // namespace Cl::FormReader
