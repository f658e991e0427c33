// What each editor shows, offers and accepts: value texts, value lists, attributes, accepted texts and
// the exact error messages, for the editors by kind and the platform editors alike.
#include "tests/designer/fixtures.h"

#include <cmath>

using namespace tavrin;

namespace dtest {
namespace {

// Ordinals 0 to 2, which makes the 9 stored in Stray below a value without a name.
T_ENUM(TFruit, frApple, frBanana, frCherry)

// A character type of its own with a narrow range: '0' to '9'.
enum TDigit : char {};
// Supplies the type record for TDigit. The pointer parameter has no name and is not read; its type
// alone selects this overload. The record is a static built on the first call, so later calls
// return the same address.
const TTypeInfo* TypeInfoOf(TDigit*) {
    static const TTypeInfo info = [] {
        TTypeInfo t;
        t.Kind = tkChar;
        t.Name = "TDigit";
        t.OrdType = otUByte;
        // The limits are character codes, so a range error reports them as numbers: "between 48
        // and 57".
        t.MinValue = '0';
        t.MaxValue = '9';
        return t;
    }();
    return &info;
}

// One object with a property for each editor and for the awkward values: characters that cannot be
// printed, ordinals without a name, and dates left unset. The initial values are the expected
// texts of the display test, so change the two together.
class TValues : public TPersistent {
    T_CLASS(TValues, TPersistent)
    static void DeclareProperties(TPublish<TValues>& p);

public:
    int Number = -17;
    int8_t Tiny = 0;
    uint8_t Octet = 0;
    // Above the largest signed 32-bit number, so it would show as negative if it were read as
    // signed.
    uint32_t Unsigned = 4000000000u;
    char Letter = 'A';
    char Tab = '\t';
    // Where char is signed this is stored as -56, but the editor has to show the byte as #200.
    char High = static_cast<char>(200);
    TDigit Digit = TDigit('5');
    TFruit Fruit = frBanana;
    // Beyond the last ordinal. The editor shows the last name, frCherry, for it.
    TFruit Stray = static_cast<TFruit>(9);
    bool Flag = true;
    // One third never ends in decimal, so the three fields show how many digits each type gets: 7
    // for float, 15 for double and 18 for long double.
    float Single = 1.0f / 3.0f;
    double Dbl = 1.0 / 3.0;
    long double Ext = 1.0L / 3.0L;
    // Nineteen digits, one more than the editor shows: the text is rounded to 18 and written with
    // an exponent, 1.23456789012345679E18.
    Comp Whole{1234567890123456789};
    Currency Money = Currency::FromDouble(12.3456L);
    TShortString<5> Short = "abc";
    std::string Long = "long text";
    std::u16string Wide = u"宽";
    char16_t WideLetter = u'x';
    TVariant Anything = 3;
    TFontStyles Style{fsBold, fsItalic};
    TFontStyles NoStyle;
    TColor Color = clBtnFace;
    // Matches no named colour, so it is shown as eight hexadecimal digits after a dollar sign.
    TColor Custom = static_cast<TColor>(0x123456);
    TCursor Cursor = crHandPoint;
    // Has no name in the editor's list and is shown as the number -1.
    TCursor OddCursor = crNone;
    TFontCharset Charset = GB2312_CHARSET;
    // No character set is named for 3, so the number itself is shown. OddModal below does the same
    // with 11.
    TFontCharset OddCharset = static_cast<TFontCharset>(3);
    TModalResult Modal = mrYesToAll;
    TModalResult OddModal = static_cast<TModalResult>(11);
    TCaption Caption = "Hello";
    TTabOrder Order = TTabOrder(3);
    TDate Day = EncodeDate(2024, 3, 5).Value;
    // Left at its default, which the date editor shows as empty text. NoHour and NoStamp do the
    // same for the other two date editors.
    TDate NoDay;
    TTime Hour = EncodeTime(13, 5, 9, 0).Value;
    TTime NoHour;
    TDateTime Stamp = EncodeDateTime(2024, 3, 5, 13, 5, 9, 0);
    TDateTime NoStamp;
    TFontName FontName = "宋体";
    std::string Media = "/media/a.wav";
};

// Publishes the fields directly, with no getters or setters. The strings are the names that
// MakeEditor and the tables look up, so a renamed property must be renamed there too.
void TValues::DeclareProperties(TPublish<TValues>& p) {
    p.Property("Number", &TValues::Number)
        .Property("Tiny", &TValues::Tiny)
        .Property("Octet", &TValues::Octet)
        .Property("Unsigned", &TValues::Unsigned)
        .Property("Letter", &TValues::Letter)
        .Property("Tab", &TValues::Tab)
        .Property("High", &TValues::High)
        .Property("Digit", &TValues::Digit)
        .Property("Fruit", &TValues::Fruit)
        .Property("Stray", &TValues::Stray)
        .Property("Flag", &TValues::Flag)
        .Property("Single", &TValues::Single)
        .Property("Dbl", &TValues::Dbl)
        .Property("Ext", &TValues::Ext)
        .Property("Whole", &TValues::Whole)
        .Property("Money", &TValues::Money)
        .Property("Short", &TValues::Short)
        .Property("Long", &TValues::Long)
        .Property("Wide", &TValues::Wide)
        .Property("WideLetter", &TValues::WideLetter)
        .Property("Anything", &TValues::Anything)
        .Property("Style", &TValues::Style)
        .Property("NoStyle", &TValues::NoStyle)
        .Property("Color", &TValues::Color)
        .Property("Custom", &TValues::Custom)
        .Property("Cursor", &TValues::Cursor)
        .Property("OddCursor", &TValues::OddCursor)
        .Property("Charset", &TValues::Charset)
        .Property("OddCharset", &TValues::OddCharset)
        .Property("Modal", &TValues::Modal)
        .Property("OddModal", &TValues::OddModal)
        .Property("Caption", &TValues::Caption)
        .Property("Order", &TValues::Order)
        .Property("Day", &TValues::Day)
        .Property("NoDay", &TValues::NoDay)
        .Property("Hour", &TValues::Hour)
        .Property("NoHour", &TValues::NoHour)
        .Property("Stamp", &TValues::Stamp)
        .Property("NoStamp", &TValues::NoStamp)
        .Property("FontName", &TValues::FontName)
        .Property("Media", &TValues::Media);
}

// An editor of the given class on one property of obj, made as the enumeration makes them.
std::unique_ptr<TPropertyEditor> MakeEditor(TClass editorClass, TPersistent* obj, const char* prop,
                                            TFormDesigner* designer) {
    // Room for one object. The entry has to be set before Initialize is called and before any
    // value is read.
    auto editor = TPropertyEditor::Create(editorClass, designer, 1);
    // Uses the object's run-time class, so the property is found although obj is only known as a
    // TPersistent here.
    editor->SetPropEntry(0, obj, GetPropInfo(obj->ClassType(), prop));
    editor->Initialize();
    return editor;
}

// Short lists in full; long ones as "first..last (count)".
std::string ListText(const std::vector<std::string>& values) {
    // A dash for an empty list keeps "no values" distinct from a list that holds one empty text.
    if (values.empty()) return "-";
    // Up to 12 values are written out: the 11 modal results appear in full, while the 19 character
    // sets become "ANSI_CHARSET..OEM_CHARSET (19)".
    if (values.size() > 12)
        return values.front() + ".." + values.back() + " (" + std::to_string(values.size()) + ")";
    std::string text;
    for (const std::string& v : values)
        text += (text.empty() ? "" : ",") + v;
    return text;
}

// Gives each test a fixed list of font names, so that results do not depend on the fonts installed
// on the machine.
class Editors : public DesignerTest {
protected:
    void SetUp() override {
        DesignerTest::SetUp();
        SetFontNamesProvider([](const TGetStrProc& proc) {
            // Deliberately not in alphabetical order, so the expected list shows that the editor
            // passes names on as delivered.
            for (const char* name : {"宋体", "Courier", "Arial"})
                proc(name);
        });
    }
    void TearDown() override {
        // The provider outlives the fixture object unless it is cleared here. This is done before
        // the base class tears down, the reverse of SetUp.
        SetFontNamesProvider(nullptr);
        DesignerTest::TearDown();
    }
};

// One row of the display table. The editor class is given outright, so a row tests that class
// whatever editor would be chosen for the property's type.
struct TShowCase {
    const char* Prop;
    TClass Editor;
    const char* Value;
    const char* Values; // ListText of GetValues
    const char* Attributes;
};

// Shows each property through its editor and compares the value text, the offered values and the
// attributes.
TEST_F(Editors, ValueTextValueListAndAttributes) {
    // The attributes shared by plain value editors, including the base class, which shows
    // "(Unknown)" for kinds it has no text for.
    const char* ordinal = "MultiSelect,Revertable";
    const char* enumeration = "ValueList,MultiSelect,SortList,Revertable";
    // Some rows leave an attribute out on purpose: a tab order has none at all, a media file name
    // cannot be edited for several objects at once, a character set is not revertable, and modal
    // results are not sorted.
    const TShowCase cases[] = {
        {"Number", TIntegerProperty::StaticClass(), "-17", "-", ordinal},
        {"Unsigned", TIntegerProperty::StaticClass(), "4000000000", "-", ordinal},
        {"Letter", TCharProperty::StaticClass(), "A", "-", ordinal},
        {"Tab", TCharProperty::StaticClass(), "#9", "-", ordinal},
        {"High", TCharProperty::StaticClass(), "#200", "-", ordinal},
        {"Fruit", TEnumProperty::StaticClass(), "frBanana", "frApple,frBanana,frCherry", enumeration},
        {"Stray", TEnumProperty::StaticClass(), "frCherry", "frApple,frBanana,frCherry", enumeration},
        {"Flag", TEnumProperty::StaticClass(), "True", "False,True", enumeration},
        {"Single", TFloatProperty::StaticClass(), "0.3333333", "-", ordinal},
        {"Dbl", TFloatProperty::StaticClass(), "0.333333333333333", "-", ordinal},
        {"Ext", TFloatProperty::StaticClass(), "0.333333333333333333", "-", ordinal},
        {"Whole", TFloatProperty::StaticClass(), "1.23456789012345679E18", "-", ordinal},
        {"Money", TFloatProperty::StaticClass(), "12.3456", "-", ordinal},
        {"Short", TStringProperty::StaticClass(), "abc", "-", ordinal},
        {"Long", TStringProperty::StaticClass(), "long text", "-", ordinal},
        {"Wide", TStringProperty::StaticClass(), "宽", "-", ordinal},
        {"WideLetter", TPropertyEditor::StaticClass(), "(Unknown)", "-", ordinal},
        {"Anything", TPropertyEditor::StaticClass(), "(Unknown)", "-", ordinal},
        {"Style", TSetProperty::StaticClass(), "[fsBold,fsItalic]", "-",
         "SubProperties,MultiSelect,ReadOnly,Revertable"},
        {"NoStyle", TSetProperty::StaticClass(), "[]", "-", "SubProperties,MultiSelect,ReadOnly,Revertable"},
        {"FontName", TFontNameProperty::StaticClass(), "宋体", "宋体,Courier,Arial", enumeration},
        {"Charset", TFontCharsetProperty::StaticClass(), "GB2312_CHARSET", "ANSI_CHARSET..OEM_CHARSET (19)",
         "ValueList,MultiSelect,SortList"},
        {"OddCharset", TFontCharsetProperty::StaticClass(), "3", "ANSI_CHARSET..OEM_CHARSET (19)",
         "ValueList,MultiSelect,SortList"},
        {"Color", TColorProperty::StaticClass(), "clBtnFace", "clBlack..clDefault (43)",
         "ValueList,Dialog,MultiSelect,Revertable"},
        {"Custom", TColorProperty::StaticClass(), "$00123456", "clBlack..clDefault (43)",
         "ValueList,Dialog,MultiSelect,Revertable"},
        {"Cursor", TCursorProperty::StaticClass(), "crHandPoint", "crDefault..crHandPoint (20)", enumeration},
        {"OddCursor", TCursorProperty::StaticClass(), "-1", "crDefault..crHandPoint (20)", enumeration},
        {"Caption", TCaptionProperty::StaticClass(), "Hello", "-", "MultiSelect,AutoUpdate,Revertable"},
        {"Modal", TModalResultProperty::StaticClass(), "mrYesToAll",
         "mrNone,mrOk,mrCancel,mrAbort,mrRetry,mrIgnore,mrYes,mrNo,mrAll,mrNoToAll,mrYesToAll",
         "ValueList,MultiSelect,Revertable"},
        {"OddModal", TModalResultProperty::StaticClass(), "11",
         "mrNone,mrOk,mrCancel,mrAbort,mrRetry,mrIgnore,mrYes,mrNo,mrAll,mrNoToAll,mrYesToAll",
         "ValueList,MultiSelect,Revertable"},
        {"Media", TMPFilenameProperty::StaticClass(), "/media/a.wav", "-", "Dialog,Revertable"},
        {"Order", TTabOrderProperty::StaticClass(), "3", "-", ""},
        {"Day", TDateProperty::StaticClass(), "2024-3-5", "-", ordinal},
        {"NoDay", TDateProperty::StaticClass(), "", "-", ordinal},
        {"Hour", TTimeProperty::StaticClass(), "13:05:09", "-", ordinal},
        {"NoHour", TTimeProperty::StaticClass(), "", "-", ordinal},
        {"Stamp", TDateTimeProperty::StaticClass(), "2024-3-5 13:05:09", "-", ordinal},
        {"NoStamp", TDateTimeProperty::StaticClass(), "", "-", ordinal},
    };
    // One object serves all rows, which is possible because nothing in the loop writes to it.
    TValues values;
    for (const TShowCase& c : cases) {
        SCOPED_TRACE(std::string(c.Prop) + " with " + std::string(c.Editor->ClassName()));
        // No designer is needed, since showing a value sends no change notice.
        auto editor = MakeEditor(c.Editor, &values, c.Prop, nullptr);
        EXPECT_EQ(editor->GetValue(), c.Value);
        EXPECT_EQ(ListText(ValuesOf(*editor)), c.Values);
        EXPECT_EQ(AttrTextOf(editor->GetAttributes()), c.Attributes);
    }
}

TEST_F(Editors, CursorListLeavesOutCrSizeAndKeepsTheStripOrder) {
    TValues values;
    auto editor = MakeEditor(TCursorProperty::StaticClass(), &values, "Cursor", nullptr);
    const std::vector<std::string> list = ValuesOf(*editor);
    // crSize is missing from the offered values, yet it is still accepted when typed, as the table
    // of accepted texts shows.
    EXPECT_EQ(std::find(list.begin(), list.end(), "crSize"), list.end());
    // Has to stop the test on a short list, because the next lines index into it.
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list[1], "crArrow");
    EXPECT_EQ(list[4], "crSizeNESW");
}

// A short string limits typing to its capacity, 5 here. Strings without a capacity of their own
// get 255.
TEST_F(Editors, EditLimits) {
    TValues values;
    EXPECT_EQ(MakeEditor(TStringProperty::StaticClass(), &values, "Short", nullptr)->GetEditLimit(), 5);
    EXPECT_EQ(MakeEditor(TStringProperty::StaticClass(), &values, "Long", nullptr)->GetEditLimit(), 255);
    EXPECT_EQ(MakeEditor(TStringProperty::StaticClass(), &values, "Wide", nullptr)->GetEditLimit(), 255);
    EXPECT_EQ(MakeEditor(TCaptionProperty::StaticClass(), &values, "Caption", nullptr)->GetEditLimit(), 255);
}

// One write and its outcome. After and Error exclude each other: an accepted row has a null Error,
// a refused row a null After.
struct TSetCase {
    const char* Prop;
    TClass Editor;
    const char* Input;
    const char* After; // value text after the write; nullptr when the write must fail
    const char* Error; // the failure's message
};

// Writes each text through its editor. An accepted text must read back in the editor's own form
// and give one notice; a refused one must give the exact message and change nothing.
TEST_F(Editors, AcceptedTextsAndErrors) {
    // Integers take a leading blank and hexadecimal after a dollar sign. Text that cannot be read
    // is a conversion error; a readable number outside the type's range names the limits, so "128"
    // for Tiny reports -128 to 127.
    const TClass integer = TIntegerProperty::StaticClass();
    // A single character stands for itself, even '#', and a longer text must be '#' with a number.
    // Empty text means character 0, which Letter takes and Digit refuses as below 48. An accented
    // letter is refused because it is two bytes in UTF-8.
    const TClass character = TCharProperty::StaticClass();
    // Plain enumerations take names alone, so "1" is refused. The colour, cursor, character set
    // and modal result editors take a name or a number, and show the name when the number has one:
    // colour 255 reads back as clRed.
    const TClass enumeration = TEnumProperty::StaticClass();
    // The limit depends on the type: 1e400 is refused for a double but fits the long double. For
    // the two types kept as scaled or whole integers the failure is an overflow instead: 1e16 as
    // Money would need 1e20 ten-thousandths, more than 64 bits hold.
    const TClass real = TFloatProperty::StaticClass();
    // Text editors refuse nothing in these rows; the short string cuts "abcdefgh" to "abcde" and
    // still counts as a successful write.
    const TClass text = TStringProperty::StaticClass();
    // Empty text differs by editor. It is an error for numbers and enumerations, the unset value
    // for dates and times, mrNone for a modal result, and plain empty text for a string.
    const TSetCase cases[] = {
        {"Number", integer, "42", "42", nullptr},
        {"Number", integer, " -5", "-5", nullptr},
        {"Number", integer, "$FF", "255", nullptr},
        {"Number", integer, "abc", nullptr, "'abc' is not a valid integer value"},
        {"Number", integer, "", nullptr, "'' is not a valid integer value"},
        {"Number", integer, "99999999999", nullptr, "'99999999999' is not a valid integer value"},
        {"Number", integer, "%s%d", nullptr, "'%s%d' is not a valid integer value"},
        {"Tiny", integer, "-128", "-128", nullptr},
        {"Tiny", integer, "128", nullptr, "Value must be between -128 and 127"},
        {"Tiny", integer, "-129", nullptr, "Value must be between -128 and 127"},
        {"Octet", integer, "-1", nullptr, "Value must be between 0 and 255"},
        {"Unsigned", integer, "4294967295", "4294967295", nullptr},
        {"Unsigned", integer, "-1", nullptr, "Value must be between 0 and 4294967295"},

        {"Letter", character, "Z", "Z", nullptr},
        {"Letter", character, "", "#0", nullptr},
        {"Letter", character, "#65", "A", nullptr},
        {"Letter", character, "#9", "#9", nullptr},
        {"Letter", character, "#", "#", nullptr}, // one character: the '#' itself
        {"Letter", character, "ab", nullptr, "Invalid property value"},
        {"Letter", character, "#x", nullptr, "Invalid property value"},
        {"Letter", character, "é", nullptr, "Invalid property value"},
        {"Letter", character, "#256", nullptr, "Value must be between 0 and 255"},
        {"Letter", character, "#-1", nullptr, "Value must be between 0 and 255"},
        {"Digit", character, "7", "7", nullptr},
        {"Digit", character, "a", nullptr, "Value must be between 48 and 57"},
        {"Digit", character, "", nullptr, "Value must be between 48 and 57"},

        {"Fruit", enumeration, "frcherry", "frCherry", nullptr},
        {"Fruit", enumeration, "FRAPPLE", "frApple", nullptr},
        {"Fruit", enumeration, "Kiwi", nullptr, "Invalid property value"},
        {"Fruit", enumeration, "1", nullptr, "Invalid property value"},
        {"Fruit", enumeration, "", nullptr, "Invalid property value"},
        {"Flag", enumeration, "false", "False", nullptr},
        {"Flag", enumeration, "yes", nullptr, "Invalid property value"},

        {"Single", real, "2.5", "2.5", nullptr},
        {"Single", real, "0.1", "0.1", nullptr},
        {"Single", real, "1e40", nullptr, "'1e40' is not a valid floating point value"},
        {"Single", real, "abc", nullptr, "'abc' is not a valid floating point value"},
        {"Dbl", real, "1e300", "1E300", nullptr},
        {"Dbl", real, "0.1", "0.1", nullptr},
        {"Dbl", real, "1e400", nullptr, "'1e400' is not a valid floating point value"},
        {"Ext", real, "1e400", "1E400", nullptr},
        {"Ext", real, "", nullptr, "'' is not a valid floating point value"},
        {"Whole", real, "12", "12", nullptr},
        {"Whole", real, "1e30", nullptr, "Floating point overflow"},
        {"Money", real, "1.5", "1.5", nullptr},
        {"Money", real, "1e16", nullptr, "Floating point overflow"},

        {"Long", text, "x y", "x y", nullptr},
        {"Long", text, "", "", nullptr},
        {"Short", text, "abcdefgh", "abcde", nullptr},
        {"Wide", text, "中文", "中文", nullptr},

        {"FontName", TFontNameProperty::StaticClass(), "Courier", "Courier", nullptr},
        {"Charset", TFontCharsetProperty::StaticClass(), "shiftjis_charset", "SHIFTJIS_CHARSET", nullptr},
        {"Charset", TFontCharsetProperty::StaticClass(), "134", "GB2312_CHARSET", nullptr},
        {"Charset", TFontCharsetProperty::StaticClass(), "3", "3", nullptr},
        {"Charset", TFontCharsetProperty::StaticClass(), "300", nullptr, "Value must be between 0 and 255"},
        {"Charset", TFontCharsetProperty::StaticClass(), "xyz", nullptr,
         "'xyz' is not a valid integer value"},
        {"Color", TColorProperty::StaticClass(), "CLRED", "clRed", nullptr},
        {"Color", TColorProperty::StaticClass(), "$00123456", "$00123456", nullptr},
        {"Color", TColorProperty::StaticClass(), "255", "clRed", nullptr},
        {"Color", TColorProperty::StaticClass(), "$8000000F", "clBtnFace", nullptr},
        {"Color", TColorProperty::StaticClass(), "nope", nullptr, "'nope' is not a valid integer value"},
        {"Cursor", TCursorProperty::StaticClass(), "crSize", "crSize", nullptr},
        {"Cursor", TCursorProperty::StaticClass(), "CRHANDPOINT", "crHandPoint", nullptr},
        {"Cursor", TCursorProperty::StaticClass(), "-1", "-1", nullptr},
        {"Cursor", TCursorProperty::StaticClass(), "-4", "crIBeam", nullptr},
        {"Cursor", TCursorProperty::StaticClass(), "40000", nullptr,
         "Value must be between -32768 and 32767"},
        {"Cursor", TCursorProperty::StaticClass(), "x", nullptr, "'x' is not a valid integer value"},
        {"Caption", TCaptionProperty::StaticClass(), "Hi there", "Hi there", nullptr},
        {"Modal", TModalResultProperty::StaticClass(), "MRCANCEL", "mrCancel", nullptr},
        {"Modal", TModalResultProperty::StaticClass(), "mrnotoall", "mrNoToAll", nullptr},
        {"Modal", TModalResultProperty::StaticClass(), "", "mrNone", nullptr},
        {"Modal", TModalResultProperty::StaticClass(), "42", "42", nullptr},
        {"Modal", TModalResultProperty::StaticClass(), "1", "mrOk", nullptr},
        {"Modal", TModalResultProperty::StaticClass(), "mrMaybe", nullptr,
         "'mrMaybe' is not a valid integer value"},
        {"Media", TMPFilenameProperty::StaticClass(), "/a.mid", "/a.mid", nullptr},
        {"Order", TTabOrderProperty::StaticClass(), "5", "5", nullptr},
        {"Order", TTabOrderProperty::StaticClass(), "-2", nullptr, "Value must be between -1 and 32767"},
        {"Day", TDateProperty::StaticClass(), "2025-1-31", "2025-1-31", nullptr},
        {"Day", TDateProperty::StaticClass(), "", "", nullptr},
        {"Day", TDateProperty::StaticClass(), "2025-13-1", nullptr, "'2025-13-1' is not a valid date"},
        {"Hour", TTimeProperty::StaticClass(), "8:30", "8:30:00", nullptr},
        {"Hour", TTimeProperty::StaticClass(), "", "", nullptr},
        {"Hour", TTimeProperty::StaticClass(), "25:00", nullptr, "'25:00' is not a valid time"},
        {"Stamp", TDateTimeProperty::StaticClass(), "2025-1-31 8:30", "2025-1-31 8:30:00", nullptr},
        {"Stamp", TDateTimeProperty::StaticClass(), "", "", nullptr},
        {"Stamp", TDateTimeProperty::StaticClass(), "x", nullptr, "'x' is not a valid date and time"},
    };
    for (const TSetCase& c : cases) {
        SCOPED_TRACE(std::string(c.Prop) + " with " + std::string(c.Editor->ClassName()) + " <- \"" +
                     c.Input + "\"");
        // A new object and designer for each row, so that no row sees an earlier write and the
        // notice count starts at zero.
        TValues values;
        TRuntimeDesigner designer;
        auto editor = MakeEditor(c.Editor, &values, c.Prop, &designer);
        // Read before the write, because a refused row is checked against it afterwards.
        const std::string before = editor->GetValue();
        // A null After marks the rows that must fail.
        if (c.After) {
            editor->SetValue(c.Input);
            EXPECT_EQ(editor->GetValue(), c.After);
            EXPECT_EQ(designer.ModifiedCount, 1);
        } else {
            EXPECT_EQ(MessageOf([&] { editor->SetValue(c.Input); }), c.Error);
            // Nothing is lost: the value stays and no notice goes out.
            EXPECT_EQ(editor->GetValue(), before);
            EXPECT_EQ(designer.ModifiedCount, 0);
        }
    }
}

// Callers may catch the two failures separately, so the exception type matters as well as the
// message.
TEST_F(Editors, RangeErrorsAreEditorErrorsAndBadNumbersConversionErrors) {
    TValues values;
    auto tiny = MakeEditor(TIntegerProperty::StaticClass(), &values, "Tiny", nullptr);
    // "300" is a proper number that does not fit the type, while "x" on the next line is no number
    // at all.
    EXPECT_THROW(tiny->SetValue("300"), EPropertyError);
    EXPECT_THROW(tiny->SetValue("x"), EConvertError);
    auto letter = MakeEditor(TCharProperty::StaticClass(), &values, "Letter", nullptr);
    // Two characters without a '#' are an invalid value, not a failed number conversion.
    EXPECT_THROW(letter->SetValue("xy"), EPropertyError);
    auto dbl = MakeEditor(TFloatProperty::StaticClass(), &values, "Dbl", nullptr);
    EXPECT_THROW(dbl->SetValue("x"), EConvertError);
}

// The stored value must be the nearest one in the field's own type, so each is compared with a
// literal of that type and without a tolerance.
TEST_F(Editors, FloatsKeepTheirOwnPrecision) {
    TValues values;
    MakeEditor(TFloatProperty::StaticClass(), &values, "Single", nullptr)->SetValue("0.1");
    EXPECT_EQ(values.Single, 0.1f);
    MakeEditor(TFloatProperty::StaticClass(), &values, "Dbl", nullptr)->SetValue("0.1");
    EXPECT_EQ(values.Dbl, 0.1);
    MakeEditor(TFloatProperty::StaticClass(), &values, "Money", nullptr)->SetValue("2.71828");
    // Rounded to the nearest ten-thousandth, not cut: 2.71828 is 27182.8 of them, which gives
    // 27183.
    EXPECT_EQ(values.Money.Scaled, 27183);
}

// A set cannot be typed as text. It is edited through one sub-editor for each possible element,
// whether or not the element is in the set.
TEST_F(Editors, SetElementsAreBooleanSubProperties) {
    TValues values;
    TRuntimeDesigner designer;
    auto style = MakeEditor(TSetProperty::StaticClass(), &values, "Style", &designer);
    auto elements = SubEditorsOf(*style);
    std::vector<std::string> shown;
    for (auto& e : elements) {
        EXPECT_EQ(e->ClassType(), TSetElementProperty::StaticClass());
        EXPECT_EQ(ListText(ValuesOf(*e)), "False,True");
        EXPECT_EQ(AttrTextOf(e->GetAttributes()), "ValueList,MultiSelect,SortList");
        // The sub-editors share the parent's designer, which is how their writes reach its notice
        // count.
        EXPECT_EQ(e->Designer(), &designer);
        shown.push_back(e->GetName() + "=" + e->GetValue());
    }
    // In the order of the enumeration, with absent elements shown as False.
    EXPECT_EQ(shown, (std::vector<std::string>{"fsBold=True", "fsItalic=True", "fsUnderline=False",
                                               "fsStrikeOut=False"}));

    // Any letter case of "true" puts the element in. The other elements stay as they were.
    elements[2]->SetValue("tRUE");
    EXPECT_EQ(style->GetValue(), "[fsBold,fsItalic,fsUnderline]");
    // Anything other than "true" takes the element out, so "no" and the empty text below work as
    // False. The ordinary Boolean editor is stricter and refuses "yes".
    elements[0]->SetValue("no");
    EXPECT_EQ(style->GetValue(), "[fsItalic,fsUnderline]");
    elements[1]->SetValue("");
    EXPECT_EQ(style->GetValue(), "[fsUnderline]");
    // Three element writes, three notices, though all went to one property.
    EXPECT_EQ(designer.ModifiedCount, 3);
}

// The default Edit steps to the next value of the value list.
T_ENUM(TZoo, zoMonkey, zoApe, zoZebra, zoCat)

class TSteps : public TPersistent {
    // Starting values for stepping: one inside each list, one outside its list, and one property
    // whose editor has no list.
    T_CLASS(TSteps, TPersistent)
    static void DeclareProperties(TPublish<TSteps>& p);

public:
    bool Flag = false;
    // The declared order, Monkey, Ape, Zebra, Cat, differs from the alphabetical one, so a step
    // shows which of the two was followed.
    TZoo Zoo = zoMonkey;
    TFontName FontName = "Bravo";
    // Not among the named modal results, so the search for the current value finds nothing.
    TModalResult Modal = static_cast<TModalResult>(42);
    int Number = 1;
};
void TSteps::DeclareProperties(TPublish<TSteps>& p) {
    p.Property("Flag", &TSteps::Flag)
        .Property("Zoo", &TSteps::Zoo)
        .Property("FontName", &TSteps::FontName)
        .Property("Modal", &TSteps::Modal)
        .Property("Number", &TSteps::Number);
}

// Sorted without regard to case the list is alpha, Bravo, charlie, Delta; with regard to case it would
// be Bravo, Delta, alpha, charlie, and as delivered Delta, charlie, Bravo, alpha.
class TSortingEnum : public TEnumProperty {
    // The same as the ordinary enumeration editor but with the sorting attribute removed, so
    // stepping follows the declared order.
    T_CLASS(TSortingEnum, TEnumProperty)
public:
    TPropertyAttributes GetAttributes() const override {
        // Subtracts one attribute and keeps whatever else the base class reports.
        return TEnumProperty::GetAttributes() - TPropertyAttributes{paSortList};
    }
};

// Edit finds the current value in the list, sorted first if the editor asks for it, and writes the
// one after it.
TEST_F(Editors, DefaultEditStepsThroughTheValueList) {
    // Replaces the fixture's names. The order and mixed letter case make sorted, case-sensitive
    // and unsorted stepping give different results.
    SetFontNamesProvider([](const TGetStrProc& proc) {
        for (const char* name : {"Delta", "charlie", "Bravo", "alpha"})
            proc(name);
    });
    TSteps steps;
    TRuntimeDesigner designer;

    auto flag = MakeEditor(TEnumProperty::StaticClass(), &steps, "Flag", &designer);
    flag->Edit();
    EXPECT_TRUE(steps.Flag);
    // True is the last value, so the step wraps round to False.
    flag->Edit();
    EXPECT_FALSE(steps.Flag);

    // Sorted: Ape, Cat, Monkey, Zebra. Unsorted the next after Monkey would be Ape.
    auto zoo = MakeEditor(TEnumProperty::StaticClass(), &steps, "Zoo", &designer);
    // From Monkey, the sorted order leads to Zebra.
    zoo->Edit();
    EXPECT_EQ(steps.Zoo, zoZebra);
    zoo->Edit();
    EXPECT_EQ(steps.Zoo, zoApe); // first after the last
    auto unsortedZoo = MakeEditor(TSortingEnum::StaticClass(), &steps, "Zoo", &designer);
    // From Ape, the declared order gives Zebra, where the sorted order would have given Cat.
    unsortedZoo->Edit();
    EXPECT_EQ(steps.Zoo, zoZebra);

    auto font = MakeEditor(TFontNameProperty::StaticClass(), &steps, "FontName", &designer);
    // After Bravo comes charlie only if case is ignored in sorting: with regard to case Delta
    // would follow, and in delivered order alpha.
    font->Edit();
    EXPECT_EQ(steps.FontName, "charlie");
    steps.FontName = "DELTA"; // found without regard to case; the last, so the first follows
    font->Edit();
    EXPECT_EQ(steps.FontName, "alpha");

    // A current value not in the list gives the first.
    auto modal = MakeEditor(TModalResultProperty::StaticClass(), &steps, "Modal", &designer);
    modal->Edit();
    // mrNone is first because this list is left unsorted; in alphabetical order mrAbort would come
    // first.
    EXPECT_EQ(steps.Modal, mrNone);
    // One notice for each step so far: two for Flag, three for Zoo, two for FontName and one for
    // Modal.
    EXPECT_EQ(designer.ModifiedCount, 8);

    // An empty list: nothing happens, no notice.
    auto number = MakeEditor(TIntegerProperty::StaticClass(), &steps, "Number", &designer);
    number->Edit();
    EXPECT_EQ(steps.Number, 1);
    // Without a provider the font editor's list becomes empty too, so the same editor that stepped
    // before now does nothing.
    SetFontNamesProvider(nullptr);
    font->Edit();
    EXPECT_EQ(steps.FontName, "alpha");
    EXPECT_EQ(designer.ModifiedCount, 8);
}

// Misuse by calling code gives a clear message: a class that is no editor, an editor for no
// objects, an entry read before it is set, and an index past the end.
TEST_F(Editors, EditorsWithoutEntriesOrOfOtherClassesAreRefused) {
    EXPECT_EQ(MessageOf([] { TPropertyEditor::Create(TTestFont::StaticClass(), nullptr, 1); }),
              "TTestFont is not a property editor class");
    EXPECT_EQ(MessageOf([] { TPropertyEditor::Create(TIntegerProperty::StaticClass(), nullptr, 0); }),
              "List count out of bounds (0)");
    // Room for two entries, of which only the first is filled below. Index 1 is therefore in range
    // but not set, while index 2 is out of range; the two get different messages.
    auto editor = TPropertyEditor::Create(TIntegerProperty::StaticClass(), nullptr, 2);
    TValues values;
    editor->SetPropEntry(0, &values, GetPropInfo(TValues::StaticClass(), "Number"));
    EXPECT_EQ(MessageOf([&] { (void)editor->GetOrdValueAt(1); }), "Property editor entry 1 is not set");
    EXPECT_EQ(MessageOf([&] { (void)editor->GetComponent(2); }), "List index out of bounds (2)");
}

TEST_F(Editors, RevertAsksTheDesignerForEveryObject) {
    TTestControl a;
    TTestControl b;
    // The designer records its calls by component name, so both controls need one to be told
    // apart.
    a.SetName("A");
    b.SetName("B");
    TRuntimeDesigner designer;
    auto editor = EditorOf({&a, &b}, "Left", &designer);
    ASSERT_NE(editor, nullptr);
    // One call to the designer for each selected object, in selection order; the editor does not
    // work out the old value itself.
    editor->Revert();
    EXPECT_EQ(designer.Calls, (std::vector<TDesignerCall>{{"Revert", "A", "Left"}, {"Revert", "B", "Left"}}));
}

} // namespace
} // namespace dtest
