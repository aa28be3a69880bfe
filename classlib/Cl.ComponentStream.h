#pragma once
// The binary component format: one component as a byte image, the way a class keeps components
// inside a value of its own (a menu's items) and a container saves itself to a stream.
//
// An image is the signature "TPF0" and then the component:
//
//   component  = class name, component name, { property }, end, { component }, end
//   property   = name, value                 a dotted name walks sub-objects (Image.Enabled)
//   name       = 32-bit count of UTF-16 units, the units; a count of 0 is the end of a list
//   value      = one type byte, then its data, little-endian:
//     vaInt8, vaInt16, vaInt32, vaInt64       the number
//     vaDouble                                an IEEE double; vaSingle a float
//     vaWString                               a name-like string (count, UTF-16 units)
//     vaIdent                                 an enumeration value, a handler or a component's name
//     vaFalse, vaTrue, vaNil                  nothing more
//     vaSet                                   element names, ended by an empty one
//     vaList                                  strings (vaWString values), ended by vaNull
//     vaCollection                            items, each vaList and its properties up to an end,
//                                             ended by vaNull
//     vaBinary                                32-bit byte count, the bytes (the values that classes
//                                             define, such as a picture's file)
//
// The properties written are those a form description keeps (see Cl.FormWriter.h): published,
// readable and writable ones that differ from their stored defaults, references to components by
// name, events bound to a handler of the lookup root by the handler's name, sub-objects by their
// own properties, string lists and collections when not empty, and the binary values classes
// define. The children are those the component's GetChildren gives.
//
// Reading checks the signature, creates the component by its class name through the class registry
// (or reads into a given instance of that class or a descendant), sets the properties while the
// component and its children have csReading and csLoading, resolves references by name, and runs
// Loaded on each in the order they were read. Any fault, a truncated or damaged image included,
// raises EReadError, and whatever the read created is freed again: a component it created, and the
// components it gave a given instance. What a given instance's own properties were set to stays.

#include "Cl.Classes.h"
#include "Cl.Streams.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Cl::ComponentStream {

using Classes::TComponent;
using Streams::TStream;

// The four bytes every image starts with.
constexpr std::uint8_t FilerSignature[4] = {'T', 'P', 'F', '0'};

enum class TValueType : std::uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaDouble = 5,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaWString = 18,
    vaInt64 = 19,
};

// Writes images into a stream through a buffer; what it holds reaches the stream at the end of
// WriteComponent, or with FlushBuffer.
class TWriter {
public:
    TWriter(TStream& Stream, std::size_t BufSize);
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;
    // Writes what is still buffered; a failure there is lost, so callers that write only a
    // signature call FlushBuffer themselves.
    ~TWriter();

    // Events are written by the names of this root's published handlers; an event bound elsewhere
    // is left out. References to components go by name when the component is this root, one of its
    // components, or the component being written or one of its components.
    void SetLookupRoot(const TComponent* Root) { FLookupRoot = Root; }
    const TComponent* LookupRoot() const { return FLookupRoot; }

    void WriteSignature();
    // The component, its properties and its children. EStreamError when the stream takes no more.
    void WriteComponent(const TComponent& Component);
    void FlushBuffer();

private:
    class TImpl;
    TStream& FStream;
    std::vector<std::uint8_t> FBuffer;
    std::size_t FBufSize;
    const TComponent* FLookupRoot = nullptr;
};

// Reads images from a stream through a buffer. What it has read ahead but not used goes back to
// the stream when it is destroyed, so the stream stands right behind the image.
class TReader {
public:
    TReader(TStream& Stream, std::size_t BufSize);
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;
    ~TReader();

    // The owner of a component that ReadComponent creates.
    void SetOwner(TComponent* Owner) { FOwner = Owner; }
    // Events bind to this root's published handlers; references by name are looked for in the
    // image's top component and its components first, then in this root and its components.
    void SetLookupRoot(TComponent* Root) { FLookupRoot = Root; }
    TComponent* LookupRoot() const { return FLookupRoot; }

    // EReadError "Invalid stream format" unless the next four bytes are the signature.
    void ReadSignature();
    // Reads the component into Instance, or, when Instance is null, into a new component of the
    // image's class owned by Owner, and answers it.
    TComponent* ReadComponent(TComponent* Instance);

private:
    class TImpl;
    // Exactly Count bytes, or EReadError.
    void Read(void* Buffer, std::size_t Count);

    TStream& FStream;
    std::vector<std::uint8_t> FBuffer;
    std::size_t FBufPos = 0;
    std::size_t FBufEnd = 0;
    TComponent* FOwner = nullptr;
    TComponent* FLookupRoot = nullptr;
};

// A component image in bytes, and a new component owned by Owner read back from bytes that hold
// one image and nothing more; the lookup roots as above.
std::vector<std::uint8_t> ComponentToBytes(const TComponent& Component, const TComponent* LookupRoot = nullptr);
TComponent* BytesToComponent(const std::vector<std::uint8_t>& Bytes, TComponent* Owner,
                             TComponent* LookupRoot = nullptr);

} // namespace Cl::ComponentStream
