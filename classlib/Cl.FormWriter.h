#pragma once
// Writing components as a form description, in the format the form reader reads (see
// Cl.FormReader.h): the root and every component it owns, nested by their parent components, each
// with the published properties that differ from their stored defaults.

#include "Cl.Classes.h"

#include <string>
#include <string_view>

namespace Cl::FormWriter {

using Classes::TComponent;

// Components nest in the component their GetParentComponent answers when that is the root or
// another component of the root; all others sit directly in the root. Within one parent they come
// in the root's component order, so reading the text back creates them in the same order.
//
// What is written: values of every readable and writable published property that IsStoredProp
// keeps; references to the root or its components by name; events bound to one of the root's
// published handlers by the handler's name (other events cannot be written and are left out);
// sub-objects by their own properties (Font.Name = ...), string lists and collections when not
// empty, and the binary values that classes define (Picture.Data). Record properties and floats
// that are not finite are left out.
std::wstring WriteComponentText(const TComponent& Root);

// A string as a description writes it: printable ASCII quoted, every other character as #nnn.
std::wstring QuotedString(std::wstring_view Text);

} // namespace Cl::FormWriter
