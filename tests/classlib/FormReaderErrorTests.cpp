/*
 * Feeds faulty form descriptions to ReadComponentText and checks the exact text of the EReadError,
 * line number included, and that the root keeps nothing of the failed read. Two tables of cases go
 * through ReadError, which turns the exception into a string to compare. The later tests cover a
 * root that already owns a component, an exception out of Loaded, and thousands of randomly
 * damaged texts. LoadedOrder is one list for the whole process, so it is cleared before each test
 * and again before each damaged text.
 */
#include "Cl.FormReader.h"
#include "Cl.Streams.h"
#include "FormReaderFixtures.h"

#include <gtest/gtest.h>

#include <random>

using namespace FormTest;
using Cl::FormReader::ReadComponentText;
using Cl::SysUtils::EReadError;
using Cl::SysUtils::Utf8FromWide;

namespace {

class FormReaderErrors : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Descriptions name their classes as text, so these must be registered before the first
        // read. SetUp runs for every test, which means the registration is repeated within one
        // process.
        RegisterTestClasses();
        // The list outlives a test; names left by an earlier one would break the checks that it is
        // empty.
        LoadedOrder().clear();
    }

    // The message of the EReadError the text raises; fails the test for anything else.
    static std::wstring ReadError(TComponent& root, const std::wstring& text)
    {
        // An exception of another type passes through and ends the whole test, so the remaining
        // rows of a table would not run.
        try {
            ReadComponentText(text, &root);
        } catch (const EReadError& e) {
            return e.Message();
        }
        // Reached only when the read returned. ADD_FAILURE does not stop the test: the empty
        // string goes back, the caller's comparison fails too, and its loop goes on with the next
        // case.
        ADD_FAILURE() << "read without error:\n" << Utf8FromWide(text);
        return {};
    }
};

// Each line goes into a component nested after two others, which must be gone again afterwards.
std::wstring InBody(const std::wstring& line)
{
    return L"object F: TTestForm\n"            // 1
           L"  Caption = 'set'\n"              // 2
           L"  object Before: TTestControl\n"  // 3
           L"    object Inner: TTestControl\n" // 4
           L"    end\n"                        // 5
           L"  end\n"                          // 6
           L"  object X: TTestControl\n"       // 7
           L"    " +
           line +
           L"\n"      // 8
           L"  end\n" // 9
           L"end\n";  // 10
}

TEST_F(FormReaderErrors, NameTheLineAndWhatWasWrong)
{
    // Message is the complete text, not a fragment, so any change of wording in the reader has to
    // be repeated here.
    struct TCase {
        const wchar_t* Line;
        const wchar_t* Message;
    };
    // Some values sit just beyond a limit. 3000000000 is a readable number but exceeds 2147483647,
    // the largest int, so the property refuses it; 99999999999999999999 does not even fit 64 bits
    // and fails as a token, without a property name. #1114112 is 0x110000, one past the last
    // Unicode code point, 0x10FFFF. 1e999 is beyond the range of a double, which ends near
    // 1.8e308.
    const TCase cases[] = {
        // unknown class, property, sub-property
        {L"object Y: TNoSuchClass\n    end", L"Line 8: Class TNoSuchClass not found"},
        {L"Captoin = 'x'", L"Line 8: Property Captoin does not exist in X (TTestControl)"},
        {L"Font.Nme = 'x'", L"Line 8: Property Font.Nme does not exist in X (TTestControl)"},
        {L"Font.Name.Size = 1", L"Line 8: Property Font.Name of X (TTestControl) has no sub-properties"},
        // values of the wrong type
        {L"Width = 'wide'", L"Line 8: Invalid value for property Width of X (TTestControl): An integer expected"},
        {L"Width = 1.5", L"Line 8: Invalid value for property Width of X (TTestControl): An integer expected"},
        {L"Width = Wide", L"Line 8: Invalid value for property Width of X (TTestControl): An integer expected"},
        {L"Width = 3000000000", L"Line 8: Number out of range for property Width of X (TTestControl)"},
        {L"Scale = 'big'", L"Line 8: Invalid value for property Scale of X (TTestControl): A number expected"},
        {L"Caption = 12", L"Line 8: Invalid value for property Caption of X (TTestControl): A string expected"},
        {L"Visible = 1", L"Line 8: Invalid value for property Visible of X (TTestControl): True or False expected"},
        {L"Align = alMiddle", L"Line 8: Invalid value alMiddle for property Align of X (TTestControl)"},
        {L"Align = 'alTop'", L"Line 8: Invalid value for property Align of X (TTestControl): An identifier expected"},
        {L"Anchors = [akLeft, akUp]", L"Line 8: Invalid set element akUp for property Anchors of X (TTestControl)"},
        {L"Anchors = akLeft", L"Line 8: Invalid value for property Anchors of X (TTestControl): A set expected"},
        {L"Lines = ('a' 12)",
         L"Line 8: Invalid value for property Lines of X (TTestControl): A list of strings expected"},
        {L"Font = nil", L"Line 8: Property Font of X (TTestControl) is an object of its own and cannot be nil"},
        {L"Font = Before", L"Line 8: Invalid value for property Font of X (TTestControl): Invalid value for property "
                           L"Font: TTestControl is not a TTestFont"},
        {L"Font = ('a')", L"Line 8: Invalid value for property Font of X (TTestControl): A component name expected"},
        {L"Buttons = < item Wide = 1 end >",
         L"Line 8: Property Wide does not exist in item 0 of Buttons of X (TTestControl)"},
        {L"Picture.Data = 'png'",
         L"Line 8: Invalid value for property Picture.Data of X (TTestControl): binary data expected"},
        {L"Picture.Data = { 0102 }",
         L"Line 8: Invalid value for property Picture.Data of X (TTestControl): Unknown picture format"},
        {L"Picture.ResourceName = 'NO_SUCH_PICTURE'", L"Line 8: Invalid value for property Picture.ResourceName of X "
                                                      L"(TTestControl): Resource NO_SUCH_PICTURE not found"},
        {L"ChildCount = 3", L"Line 8: Property ChildCount of X (TTestControl) is read-only"},
        {L"Position = 3", L"Line 8: Property Position of X (TTestControl) cannot be read from a description"},
        // references and handlers
        {L"Buddy = Ghost", L"Line 8: Component Ghost not found for property Buddy of X (TTestControl)"},
        {L"OnClick = NoSuchHandler", L"Line 8: Handler NoSuchHandler not found in TTestForm"},
        {L"OnClick = FormResize", L"Line 8: Handler FormResize does not fit the event OnClick of X (TTestControl)"},
        {L"OnClick = 'NavClicker'",
         L"Line 8: Invalid value for property OnClick of X (TTestControl): A handler name expected"},
        // bad tokens
        {L"Width = ?", L"Line 8: Unexpected character '?'"},
        {L"Caption = 'open", L"Line 8: Unterminated string"},
        {L"Caption = #", L"Line 8: Invalid character code"},
        {L"Caption = #1114112", L"Line 8: Invalid character code"},
        {L"Width = $", L"Line 8: Invalid hexadecimal number"},
        {L"Width = 12ab", L"Line 8: Invalid number"},
        {L"Width = 99999999999999999999", L"Line 8: Number too large"},
        {L"Scale = 1e999", L"Line 8: Number out of range"},
        {L"Picture.Data = { 0G }", L"Line 8: Invalid character 'G' in binary data"},
        {L"Picture.Data = { 012 }", L"Line 8: Binary data has an odd number of digits"},
        {L"Caption = 'a' +", L"Line 9: String expected but end found"},
        {L"Width 12", L"Line 8: '=' expected but a number found"},
        {L"Anchors = [akLeft akTop]", L"Line 8: ',' expected but akTop found"},
        {L"= 1", L"Line 8: Property, object or end expected but '=' found"},
        // a duplicate name
        {L"object Before: TTestControl\n    end", L"Line 8: A component named Before already exists"},
    };
    // Each case gets a new form, so names left behind by one failure cannot cause a duplicate in
    // the next.
    for (const TCase& c : cases) {
        TTestForm form;
        // The read happens inside this comparison, and the three checks below look at what it left
        // in the form. EXPECT instead of ASSERT lets the rest of the table run after a mismatch.
        EXPECT_EQ(ReadError(form, InBody(c.Line)), c.Message) << Utf8FromWide(c.Line);
        EXPECT_EQ(form.ComponentCount(), 0) << Utf8FromWide(c.Line);
        // A state flag that an aborted read left on the root would show up here.
        EXPECT_EQ(form.ComponentState(), Cl::Classes::TComponentState{}) << Utf8FromWide(c.Line);
        // The control's Loaded adds its name to the list, so an empty list means that no control,
        // the form included, was told it had loaded. This holds even for a missing reference or
        // handler.
        EXPECT_TRUE(LoadedOrder().empty()) << Utf8FromWide(c.Line);
    }
}

TEST_F(FormReaderErrors, TheShapeOfTheDescription)
{
    // Text is the whole description here, so the expected line counts from its own start.
    struct TCase {
        const wchar_t* Text;
        const wchar_t* Message;
    };
    const TCase cases[] = {
        {L"", L"Line 1: object expected but the end of the description found"},
        {L"object F: TTestForm\n  Width = 1\n", L"Line 3: end of object F (line 1) expected but the description ends"},
        {L"object F: TTestForm\n  object A: TTestControl\n  Width = 1\nend\n",
         L"Line 5: end of object F (line 1) expected but the description ends"},
        {L"object F: TTestForm\nend\nend\n", L"Line 3: end without an object"},
        {L"object F: TTestForm\nend\nobject G: TTestForm\nend\n", L"Line 3: Text after the end of the description"},
        {L"object F TTestForm\nend\n", L"Line 1: ':' expected but TTestForm found"},
        {L"object F: TTestTimer\nend\n", L"Line 1: The description is of class TTestTimer, not of TTestForm"},
        {L"object F: TTestForm\n  object A: TTestControl\n  end\n  Width = 1\nend\n",
         L"Line 4: Property Width after a nested object: properties come first"},
        {L"object F: TTestForm\n  object A: TComponent\n  end\nend\n", L"Line 2: Class TComponent not found"},
        {L"object F: TTestForm\n  Buttons = < item Width = 1 >\nend\n",
         L"Line 2: Property or end expected but '>' found"},
        {L"object F: TTestForm\n  Lines = ( 'a'\nend\n", L"Line 4: ')' expected but the end of the description found"},
        {L"object F: TTestForm\n  Picture.Data = { 00\n  \n", L"Line 2: Binary data not closed with }"},
        {L"object F: TTestForm\n  Picture.Data = { 00\nend\n", L"Line 3: Invalid character 'n' in binary data"},
        {L"object F: TTestForm\r  Width = ?\rend\r", L"Line 2: Unexpected character '?'"},
    };
    for (const TCase& c : cases) {
        TTestForm form;
        EXPECT_EQ(ReadError(form, c.Text), c.Message) << Utf8FromWide(c.Text);
        EXPECT_EQ(form.ComponentCount(), 0);
    }

    std::wstring deep = L"object F: TTestForm\n";
    for (int i = 0; i < 100; ++i)
        deep += L"object C" + std::to_wstring(i) + L": TTestControl\n";
    TTestForm form;
    EXPECT_EQ(ReadError(form, deep), L"Line 66: Nested too deeply");
}

TEST_F(FormReaderErrors, AFailedReadLeavesTheRootsOwnComponentsAsTheyWere)
{
    TTestForm form;
    // The form owns the timer through the constructor argument, so nothing here deletes it.
    auto* existing = new TTestTimer(&form);
    // The description refers to this name, which shows that a reference can also reach a component
    // that was there before the read.
    existing->SetName(L"Existing");
    const std::wstring message = ReadError(form, L"object F: TTestForm\n"
                                                 L"  object A: TTestControl\n"
                                                 L"    object B: TTestControl\n"
                                                 L"      Buddy = Existing\n"
                                                 L"    end\n"
                                                 L"  end\n"
                                                 L"  object C: TTestControl\n"
                                                 L"    Buddy = Nobody\n"
                                                 L"  end\n"
                                                 L"end\n");
    EXPECT_EQ(message, L"Line 8: Component Nobody not found for property Buddy of C (TTestControl)");
    // ASSERT, because the next line needs a component at index 0.
    ASSERT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(form.Components(0), existing);
    // The children the read gave the root are gone with their components.
    EXPECT_EQ(form.ChildCount(), 0);
    // A read that works afterwards finds the names free.
    ReadComponentText(L"object F: TTestForm\n  object A: TTestControl\n    Buddy = Existing\n  end\nend\n", &form);
    // Existing and the new A; a B or C surviving from the failed read would raise the count.
    EXPECT_EQ(form.ComponentCount(), 2);
}

// The text is valid and the fault comes from Loaded alone. TFailingLoad throws EInvalidOperation,
// while ReadError catches just EReadError, so the test also requires the reader to convert the
// exception and put the line, component and class in front of its message.
TEST_F(FormReaderErrors, AnErrorInLoadedFreesEverythingTheReadCreated)
{
    TTestForm form;
    EXPECT_EQ(ReadError(form, L"object F: TTestForm\n"
                              L"  object A: TTestControl\n"
                              L"  end\n"
                              L"  object Broken: TFailingLoad\n"
                              L"  end\n"
                              L"end\n"),
              L"Line 4: Loaded of Broken (TFailingLoad): Cannot load Broken");
    EXPECT_EQ(form.ComponentCount(), 0);
}

// Random damage to a real description: the read either gives the complete set of components or an
// EReadError with nothing left behind; never a crash, a hang or another exception.
TEST_F(FormReaderErrors, MutatedDescriptionsGiveComponentsOrAReadError)
{
    // A null module name means the running executable, so the sample must be linked into the test
    // program as an RCDATA resource named TTestForm.
    Cl::Streams::TResourceStream stream(GetModuleHandleW(nullptr), L"TTestForm", RT_RCDATA);
    const std::vector<std::uint8_t> bytes = stream.ReadRemaining();
    const std::wstring original(bytes.begin(), bytes.end()); // the sample is ASCII
    // Drawn from one character at a time, not by word. Characters that occur more than once, above
    // all the space, come up more often.
    const std::wstring alphabet = L"object end item = : . , [ ] ( ) < > { } ' # $ + - 0 9 A z _\n\t\r";

    int readCount = 0;
    int errorCount = 0;
    // The seed alone decides the damage, and it is printed with each failure, so one case can be
    // repeated by itself. The distribution's results may differ between standard libraries.
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        std::mt19937 random(seed);
        // Gives an index from 0 to size - 1. A size of 0 would wrap around to the largest size_t,
        // so callers must not pass it.
        auto pick = [&](size_t size) { return std::uniform_int_distribution<size_t>(0, size - 1)(random); };
        std::wstring text = original;
        const int mutations = 1 + static_cast<int>(pick(4));
        // An erase or a cut can empty the text before all mutations are done; the second condition
        // then ends the loop before pick is called with 0.
        for (int m = 0; m < mutations && !text.empty(); ++m) {
            const size_t at = pick(text.size());
            // 1 to 24 characters, clipped at the end of the text: 3 characters before the end, a
            // drawn length of 11 becomes 3. As at is a valid index, the result is at least 1.
            const size_t length = std::min<size_t>(1 + pick(24), text.size() - at);
            switch (pick(6)) {
            case 0: // flip bits of a character
                // Flips one of the low eight bits: with bit 5, 'e' (0x65) becomes 'E' (0x45).
                // Control characters and values up to 0xFF can come out as well.
                text[at] = static_cast<wchar_t>(text[at] ^ (1u << pick(8)));
                break;
            case 1:
                text.erase(at, length);
                break;
            case 2:
                // substr returns a copy, so the insertion does not read from the string it is
                // changing.
                text.insert(at, text.substr(at, length));
                break;
            case 3:
                // Cuts off everything from this position; position 0 leaves an empty text.
                text.resize(at);
                break;
            case 4:
                text[at] = alphabet[pick(alphabet.size())];
                break;
            case 5: // a piece moved elsewhere
                // The piece also stays at its old place, so the text grows by length. The target
                // may lie inside the piece itself.
                text.insert(pick(text.size()), text.substr(at, length));
                break;
            }
        }

        TTestForm form;
        LoadedOrder().clear();
        try {
            ReadComponentText(text, &form);
            ++readCount;
            // One entry for each component the form owns plus one for the form. A component left
            // out or told twice would upset the sum.
            EXPECT_EQ(LoadedOrder().size(), static_cast<size_t>(form.ComponentCount()) + 1) << "seed " << seed;
            for (int i = 0; i < form.ComponentCount(); ++i)
                EXPECT_TRUE(form.Components(i)->ComponentState().Empty()) << "seed " << seed;
        } catch (const EReadError&) {
            ++errorCount;
            EXPECT_EQ(form.ComponentCount(), 0) << "seed " << seed;
            EXPECT_TRUE(form.ComponentState().Empty()) << "seed " << seed;
        } catch (const std::exception& e) {
            // Records the failure with the damaged text and goes on to the next seed.
            ADD_FAILURE() << "seed " << seed << ": " << e.what() << "\n" << Utf8FromWide(text);
        }
    }
    // Both outcomes occur, or the mutations were not testing anything.
    EXPECT_GT(readCount, 50);
    EXPECT_GT(errorCount, 1000);
}

} // namespace
