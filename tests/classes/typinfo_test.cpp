/*
 * Publishes a class with a property of each kind and drives it through the generic property
 * functions, without naming the members directly. DeclareProperties hands each member to TPublish.
 * GetPropInfo then finds the resulting record by name, and the Get and Set functions read or write
 * the object through it, so the tests can compare the generic route with the member itself. A
 * descendant shows how a list grows and how a property is replaced. The last tests cover events as
 * object and method pairs, and class records as the source of names, ancestry, checked casts and
 * new instances.
 */
#include "platform/classes/classes.h"

#include <gtest/gtest.h>

using namespace tavrin;

namespace {

// The ordinals run from 0 to 2, so 3 is the first value a write must refuse, and a set of these
// uses bits 0 to 2.
T_ENUM(TFruit, frApple, frBanana, frCherry)
using TFruits = TSet<TFruit>;
// The second parameter is a reference, so a handler can hand a number back to whoever fires the
// event.
T_EVENT(TCountEvent, TObject*, int&);

// One published property of every kind, through getters and setters or straight through fields.
class TKinds : public TPersistent {
    // T_CLASS names the class and its parent; the class tests below read both back through
    // ClassName and ClassParent.
    T_CLASS(TKinds, TPersistent)
    static void DeclareProperties(TPublish<TKinds>& p);

public:
    int Number() const { return FNumber; }
    // Counts its calls in Writes, so a test can tell that a generic write went through the setter
    // and did not reach FNumber some other way.
    void SetNumber(int v) {
        FNumber = v;
        ++Writes;
    }
    const std::string& Text() const { return FText; }
    void SetText(const std::string& v) { FText = v; }

    int16_t Small = 0;
    uint8_t Octet = 0;
    int64_t Big = 0;
    char Letter = 'a';
    char16_t Wide = u'x';
    TFruit Fruit = frApple;
    bool Flag = false;
    TFruits Basket;
    float Single = 0;
    double Dbl = 0;
    long double Ext = 0;
    Comp Whole;
    Currency Money;
    TShortString<5> Short;
    std::u16string WideText;
    TCaption Caption;
    TDateTime Stamp;
    TDate Day;
    TTabOrder Order = TTabOrder(0);
    TTime Clock;
    TFontName Face;
    TImeName Ime;
    TColor Colour = clBtnFace;
    TCursor Pointer = crDefault;
    TFontCharset Charset = DEFAULT_CHARSET;
    TModalResult Result = mrNone;
    // Points at the class itself, which gives the record a ClassType that object writes are
    // checked against. The object is not owned here.
    TKinds* Link = nullptr;
    TNotifyEvent OnPing;
    TCountEvent OnCount;
    TVariant Anything;
    int Writes = 0;
    // Published with a getter and no setter, which makes the property read-only: CanWrite is false
    // and a write throws.
    int ReadOnlyValue() const { return 42; }

private:
    int FNumber = 0;
    std::string FText;
};

// The order of these calls is the order of the list and sets each NameIndex: Number is 0, Text is
// 1, and ReadOnly, the 33rd, is 32. Moving Text would break the test that expects it at index 1.
void TKinds::DeclareProperties(TPublish<TKinds>& p) {
    p.Property("Number", &TKinds::Number, &TKinds::SetNumber)
        .Property("Text", &TKinds::Text, &TKinds::SetText)
        .Property("Small", &TKinds::Small)
        .Property("Octet", &TKinds::Octet)
        .Property("Big", &TKinds::Big)
        .Property("Letter", &TKinds::Letter)
        .Property("Wide", &TKinds::Wide)
        .Property("Fruit", &TKinds::Fruit)
        .Property("Flag", &TKinds::Flag)
        .Property("Basket", &TKinds::Basket)
        .Property("Single", &TKinds::Single)
        .Property("Dbl", &TKinds::Dbl)
        .Property("Ext", &TKinds::Ext)
        .Property("Whole", &TKinds::Whole)
        .Property("Money", &TKinds::Money)
        .Property("Short", &TKinds::Short)
        .Property("WideText", &TKinds::WideText)
        .Property("Caption", &TKinds::Caption)
        .Property("Stamp", &TKinds::Stamp)
        .Property("Day", &TKinds::Day)
        .Property("Order", &TKinds::Order)
        .Property("Clock", &TKinds::Clock)
        .Property("Face", &TKinds::Face)
        .Property("Ime", &TKinds::Ime)
        .Property("Colour", &TKinds::Colour)
        .Property("Pointer", &TKinds::Pointer)
        .Property("Charset", &TKinds::Charset)
        .Property("Result", &TKinds::Result)
        .Property("Link", &TKinds::Link)
        .Property("OnPing", &TKinds::OnPing)
        .Property("OnCount", &TKinds::OnCount)
        .Property("Anything", &TKinds::Anything)
        .Property("ReadOnly", &TKinds::ReadOnlyValue);
}

// Adds one new property and replaces an inherited one, so its list is one longer than its
// parent's, not two.
class TMoreKinds : public TKinds {
    T_CLASS(TMoreKinds, TKinds)
    static void DeclareProperties(TPublish<TMoreKinds>& p);

public:
    int Extra = 0;
    // Storage of its own for the republished property; the FText inherited from TKinds stays
    // untouched when this is written.
    std::string Replaced;
};

// Names are matched without regard to case, so "text" counts as the inherited "Text". It keeps
// index 1 but shows the new spelling and leads to Replaced.
void TMoreKinds::DeclareProperties(TPublish<TMoreKinds>& p) {
    p.Property("Extra", &TMoreKinds::Extra).Property("text", &TMoreKinds::Replaced);
} // publishes "Text" again: takes the ancestor's place

// One row of the table below: the published name, with the kind and type name its record must
// carry.
struct TKindCase {
    const char* Name;
    TTypeKind Kind;
    const char* TypeName;
};

// Looks each row up by name and compares its record, then checks the details that belong to
// particular kinds: enumeration names, a set's element type, a string's capacity, a class and a
// range.
TEST(TypeInfo, EveryKindHasItsRecord) {
    const TKindCase cases[] = {
        {"Number", tkInteger, "Integer"},       {"Text", tkLString, "String"},
        {"Small", tkInteger, "SmallInt"},       {"Octet", tkInteger, "Byte"},
        {"Big", tkInt64, "Int64"},              {"Letter", tkChar, "Char"},
        {"Wide", tkWChar, "WideChar"},          {"Fruit", tkEnumeration, "TFruit"},
        {"Flag", tkEnumeration, "Boolean"},     {"Basket", tkSet, "set of TFruit"},
        {"Single", tkFloat, "Single"},          {"Dbl", tkFloat, "Double"},
        {"Ext", tkFloat, "Extended"},           {"Whole", tkFloat, "Comp"},
        {"Money", tkFloat, "Currency"},         {"Short", tkString, "String[5]"},
        {"WideText", tkWString, "WideString"},  {"Caption", tkLString, "TCaption"},
        {"Stamp", tkFloat, "TDateTime"},        {"Day", tkFloat, "TDate"},
        {"Order", tkInteger, "TTabOrder"},      {"Link", tkClass, "TKinds"},
        {"Clock", tkFloat, "TTime"},            {"Face", tkLString, "TFontName"},
        {"Ime", tkLString, "TImeName"},         {"Colour", tkInteger, "TColor"},
        {"Pointer", tkInteger, "TCursor"},      {"Charset", tkInteger, "TFontCharset"},
        {"Result", tkInteger, "TModalResult"},
        {"OnPing", tkMethod, "TNotifyEvent"},   {"OnCount", tkMethod, "TCountEvent"},
        {"Anything", tkVariant, "Variant"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPropInfo* p = GetPropInfo(TKinds::StaticClass(), c.Name);
        // Stops the test here, because the next lines read through the pointer.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->PropType()->Kind, c.Kind);
        EXPECT_EQ(p->PropType()->Name, c.TypeName);
    }
    const TTypeInfo* fruit = TypeInfo<TFruit>();
    EXPECT_EQ(fruit->EnumNames, (std::vector<std::string_view>{"frApple", "frBanana", "frCherry"}));
    // Compared by address: the set's element record has to be the very record that TypeInfo gives
    // for the enumeration, not an equal copy.
    EXPECT_EQ(TypeInfo<TFruits>()->CompType, fruit);
    EXPECT_EQ(TypeInfo<TShortString<5>>()->MaxLength, 5);
    EXPECT_EQ(TypeInfo<TKinds*>()->ClassType, TKinds::StaticClass());
    // TCaption holds text as a plain string does, yet needs a record of its own, since editors are
    // chosen by type. The same goes for TDate beside TDateTime.
    EXPECT_NE(TypeInfo<TCaption>(), TypeInfo<std::string>());
    EXPECT_NE(TypeInfo<TDate>(), TypeInfo<TDateTime>());
    // The range is narrower than the integer behind it could be, and -1 is allowed. The refusal
    // test below uses -2, the first value under it.
    EXPECT_EQ(TypeInfo<TTabOrder>()->MinValue, -1);
    EXPECT_EQ(TypeInfo<TTabOrder>()->MaxValue, 32767);
}

// Writes through the record and reads the member directly, or the other way round, so that an
// error made alike in both directions cannot cancel itself out.
TEST(TypeInfo, GenericReadAndWriteOfEveryKind) {
    TKinds k;
    TKinds other;
    TClass cls = TKinds::StaticClass();
    auto prop = [&](const char* name) { return GetPropInfo(cls, name); };

    SetOrdProp(&k, prop("Number"), 17);
    EXPECT_EQ(k.Number(), 17);
    // One generic write makes exactly one setter call.
    EXPECT_EQ(k.Writes, 1);
    EXPECT_EQ(GetOrdProp(&k, prop("Number")), 17);
    // Negative and too large for eight bits, so a lost sign or a cut to a byte would show.
    SetOrdProp(&k, prop("Small"), -300);
    EXPECT_EQ(k.Small, -300);
    // Bit 40 lies beyond 32 bits, so the value survives only if the whole path is 64 bits wide.
    SetInt64Prop(&k, prop("Big"), int64_t(1) << 40);
    EXPECT_EQ(k.Big, int64_t(1) << 40);
    SetOrdProp(&k, prop("Letter"), 'Z');
    EXPECT_EQ(GetOrdProp(&k, prop("Letter")), 'Z');
    SetOrdProp(&k, prop("Letter"), 200); // a byte above 127 reads back as itself, not negative
    EXPECT_EQ(GetOrdProp(&k, prop("Letter")), 200);
    SetOrdProp(&k, prop("Wide"), 0x56FD);
    EXPECT_EQ(k.Wide, u'\u56FD');
    // Enumeration names are accepted in any letter case, but read back as declared.
    SetEnumProp(&k, prop("Fruit"), "FRCHERRY");
    EXPECT_EQ(k.Fruit, frCherry);
    EXPECT_EQ(GetEnumProp(&k, prop("Fruit")), "frCherry");
    SetOrdProp(&k, prop("Flag"), 1);
    EXPECT_TRUE(k.Flag);
    // A set travels as a bit mask with one bit per ordinal: frApple is bit 0 and frCherry bit 2,
    // so the mask is 1 + 4 = 5.
    SetOrdProp(&k, prop("Basket"), (1 << frApple) | (1 << frCherry));
    EXPECT_EQ(k.Basket, (TFruits{frApple, frCherry}));
    EXPECT_EQ(SetToString(prop("Basket")->PropType(), uint32_t(GetOrdProp(&k, prop("Basket")))),
              "[frApple,frCherry]");

    // 0.5, like 1.25 below, is exact in binary, so the comparison needs no tolerance.
    SetFloatProp(&k, prop("Single"), 0.5L);
    EXPECT_EQ(k.Single, 0.5f);
    SetFloatProp(&k, prop("Ext"), 1.25L);
    EXPECT_EQ(GetFloatProp(&k, prop("Ext")), 1.25L);
    // Currency keeps an integer count of ten-thousandths: 12.3456 becomes 123456.
    SetFloatProp(&k, prop("Money"), 12.3456L);
    EXPECT_EQ(k.Money.Scaled, 123456);
    SetFloatProp(&k, prop("Whole"), 7.0L);
    EXPECT_EQ(k.Whole.Value, 7);
    SetFloatProp(&k, prop("Day"), 36526.0L);
    EXPECT_EQ(k.Day.Value, 36526.0);

    SetStrProp(&k, prop("Text"), "hello");
    EXPECT_EQ(k.Text(), "hello");
    // Text longer than the capacity of 5 is cut, not refused: "abcdefgh" leaves "abcde".
    SetStrProp(&k, prop("Short"), "abcdefgh");
    EXPECT_EQ(GetStrProp(&k, prop("Short")), "abcde");
    // The generic functions take and give UTF-8 while the field holds UTF-16, so this goes through
    // both conversions.
    SetStrProp(&k, prop("WideText"), "国x");
    EXPECT_EQ(k.WideText, u"国x");
    EXPECT_EQ(GetStrProp(&k, prop("WideText")), "国x");
    SetStrProp(&k, prop("Caption"), "Button1");
    EXPECT_EQ(k.Caption, "Button1");

    SetOrdProp(&k, prop("Colour"), clHighlight);
    EXPECT_EQ(k.Colour, clHighlight); // a system colour is negative as an integer
    // The cast through int32_t keeps the sign when the colour is widened to 64 bits; an unsigned
    // widening would give a different, positive number.
    EXPECT_EQ(GetOrdProp(&k, prop("Colour")), int64_t(int32_t(clHighlight)));
    SetOrdProp(&k, prop("Pointer"), crHandPoint);
    EXPECT_EQ(k.Pointer, crHandPoint);
    SetOrdProp(&k, prop("Charset"), GB2312_CHARSET);
    EXPECT_EQ(k.Charset, GB2312_CHARSET);
    SetStrProp(&k, prop("Face"), "宋体");
    EXPECT_EQ(k.Face, "宋体");

    SetObjectProp(&k, prop("Link"), &other);
    EXPECT_EQ(k.Link, &other);
    EXPECT_EQ(GetObjectProp(&k, prop("Link")), &other);
    // An object read as an ordinal is the address of its TObject part, hence the cast to TObject
    // before the address is taken.
    EXPECT_EQ(GetOrdProp(&k, prop("Link")), reinterpret_cast<intptr_t>(static_cast<TObject*>(&other)));

    SetVariantProp(&k, prop("Anything"), TVariant(std::string("v")));
    EXPECT_EQ(GetVariantProp(&k, prop("Anything")).ToString(), "v");

    EXPECT_FALSE(prop("ReadOnly")->CanWrite());
    EXPECT_EQ(GetOrdProp(&k, prop("ReadOnly")), 42);
}

// Each refused write must throw and leave the object as it was, which the comparisons at the end
// confirm.
TEST(TypeInfo, GenericWritesRefuseWhatTheTypeCannotHold) {
    TKinds k;
    TClass cls = TKinds::StaticClass();
    TObject plain;
    // Out of the ordinal type's range, a value of the wrong class, the wrong family, no write access.
    EXPECT_THROW(SetOrdProp(&k, GetPropInfo(cls, "Octet"), 256), EPropertyError);
    // One below the type's minimum of -1.
    EXPECT_THROW(SetOrdProp(&k, GetPropInfo(cls, "Order"), -2), EPropertyError);
    EXPECT_THROW(SetOrdProp(&k, GetPropInfo(cls, "Pointer"), 40000), EPropertyError);
    EXPECT_THROW(SetOrdProp(&k, GetPropInfo(cls, "Charset"), 256), EPropertyError);
    // The ordinals end at 2, so 3 is the first without a name.
    EXPECT_THROW(SetOrdProp(&k, GetPropInfo(cls, "Fruit"), 3), EPropertyError);
    // A plain TObject is not a TKinds. This failure is a cast error, unlike the range and access
    // failures around it.
    EXPECT_THROW(SetObjectProp(&k, GetPropInfo(cls, "Link"), &plain), EInvalidCast);
    EXPECT_THROW(GetStrProp(&k, GetPropInfo(cls, "Number")), EPropertyError);
    EXPECT_THROW(SetOrdProp(&k, GetPropInfo(cls, "ReadOnly"), 1), EPropertyError);
    EXPECT_THROW(SetEnumProp(&k, GetPropInfo(cls, "Fruit"), "frDurian"), EPropertyError);
    EXPECT_EQ(k.Octet, 0);
    EXPECT_EQ(k.Order, 0);
    EXPECT_EQ(k.Link, nullptr);
    EXPECT_EQ(k.Fruit, frApple);
}

// TKinds has 33 properties at 0 to 32. Extra follows at 33, and the republished one takes no new
// number, so the descendant's list has 34 entries.
TEST(TypeInfo, NameIndexCountsAncestorsFirst) {
    auto base = GetPropInfos(TKinds::StaticClass());
    auto derived = GetPropInfos(TMoreKinds::StaticClass());
    ASSERT_EQ(derived.size(), base.size() + 1);
    for (size_t i = 0; i < derived.size(); ++i) EXPECT_EQ(derived[i]->NameIndex(), int(i));
    EXPECT_EQ(derived.back()->Name(), "Extra");
    EXPECT_EQ(derived.back()->NameIndex(), int(base.size()));
    // The republished "Text" keeps the ancestor's place and is the descendant's own property.
    EXPECT_EQ(derived[1]->Name(), "text");
    // The parent's own list still has its entry under the old spelling; replacing it affects the
    // descendant's list alone.
    EXPECT_EQ(base[1]->Name(), "Text");
    TMoreKinds m;
    SetStrProp(&m, GetPropInfo(TMoreKinds::StaticClass(), "TEXT"), "own");
    // The write reaches the descendant's field, and the inherited getter still gives the empty
    // text it started with.
    EXPECT_EQ(m.Replaced, "own");
    EXPECT_EQ(m.Text(), "");
}

// The sorted list holds the same properties as the declared one. A strict "less than" between
// neighbours also rules out two names that differ only in letter case.
TEST(TypeInfo, SortedListIsCaseInsensitiveAndBuiltOnce) {
    auto sorted = TKinds::StaticClass()->SortedPropList();
    ASSERT_EQ(sorted.size(), GetPropInfos(TKinds::StaticClass()).size());
    for (size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LT(CompareText(sorted[i - 1]->Name(), sorted[i]->Name()), 0)
            << sorted[i - 1]->Name() << " before " << sorted[i]->Name();
    // "Big" < "Caption" < ... < "OnCount" < "Order": letter case does not decide.
    EXPECT_EQ(sorted.front()->Name(), "Anything");
    // The same data address on a second call means the list was kept and not built again.
    EXPECT_EQ(TKinds::StaticClass()->SortedPropList().data(), sorted.data());

    // The result is in name order, not declared order: OnPing is declared first but comes second
    // here.
    auto events = GetPropList(TKinds::StaticClass(), tkMethods);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->Name(), "OnCount");
    EXPECT_EQ(events[1]->Name(), "OnPing");
    for (const TPropInfo* p : GetPropList(TKinds::StaticClass(), tkProperties))
        EXPECT_NE(p->PropType()->Kind, tkMethod);
}

// A listener whose methods the events bind.
class TListener : public TObject {
    T_CLASS(TListener, TObject)
public:
    void Ping(TObject* sender) { Senders.push_back(sender); }
    void Other(TObject* sender) { Senders.push_back(sender); }
    // Changes the caller's variable through the reference; with Step at 5, a count of 1 becomes 6.
    void Count(TObject*, int& n) { n += Step; }
    std::vector<TObject*> Senders;
    int Step = 1;
};

TEST(Events, IdentityEmptinessAndTypedCalls) {
    TListener a, b;
    TNotifyEvent empty;
    EXPECT_FALSE(empty.Assigned());
    empty(&a); // an empty event does nothing

    TNotifyEvent pa = MethodOf<&TListener::Ping>(&a);
    EXPECT_TRUE(pa.Assigned());
    // Two events are equal when both the object and the method agree. The next two lines change
    // one of these at a time, and each makes the events differ.
    EXPECT_EQ(pa, TNotifyEvent(MethodOf<&TListener::Ping>(&a)));
    EXPECT_NE(pa, TNotifyEvent(MethodOf<&TListener::Ping>(&b)));
    EXPECT_NE(pa, TNotifyEvent(MethodOf<&TListener::Other>(&a)));

    pa(&b);
    EXPECT_EQ(a.Senders, std::vector<TObject*>{&b});

    TCountEvent count = MethodOf<&TListener::Count>(&b);
    // Set after binding: the event refers to the object and does not copy it, so the call sees the
    // new Step.
    b.Step = 5;
    int n = 1;
    count(nullptr, n); // by-reference parameters come back
    EXPECT_EQ(n, 6);
}

TEST(Events, GenericReadAndWriteKeepTheReference) {
    TKinds k;
    TListener l;
    const TPropInfo* p = GetPropInfo(TKinds::StaticClass(), "OnPing");
    // The binder is turned into a typed event first, and that is what supplies the untyped method
    // value this function stores.
    SetMethodProp(&k, p, MethodOf<&TListener::Ping>(&l).operator TNotifyEvent());
    TMethod m = GetMethodProp(&k, p);
    EXPECT_EQ(m.Data, &l);
    EXPECT_EQ(m, static_cast<TMethod>(k.OnPing));
    k.OnPing(&k);
    EXPECT_EQ(l.Senders.size(), 1u);
    // Writing an empty method value unbinds the event.
    SetMethodProp(&k, p, TMethod{});
    EXPECT_FALSE(k.OnPing.Assigned());
}

TEST(ClassModel, NamesAncestryCastsAndFactories) {
    TMoreKinds m;
    // The questions go through a base pointer, so the answers have to come from the object's real
    // class and not from the pointer's type.
    TObject* obj = &m;
    EXPECT_EQ(obj->ClassName(), "TMoreKinds");
    EXPECT_EQ(obj->ClassParent(), TKinds::StaticClass());
    EXPECT_TRUE(obj->InheritsFrom(TPersistent::StaticClass()));
    EXPECT_FALSE(obj->InheritsFrom(TComponent::StaticClass()));
    EXPECT_TRUE(Is<TKinds>(obj));
    EXPECT_FALSE(Is<TComponent>(obj));
    // A null pointer is not an instance of anything, yet As lets null through as null instead of
    // throwing.
    EXPECT_FALSE(Is<TKinds>(static_cast<TObject*>(nullptr)));
    EXPECT_EQ(As<TKinds>(obj), &m);
    EXPECT_EQ(As<TKinds>(static_cast<TObject*>(nullptr)), nullptr);
    try {
        As<TComponent>(obj);
        // Reached when the cast does not throw; without it the test would pass without checking
        // anything.
        FAIL() << "no exception";
    } catch (const EInvalidCast& e) {
        EXPECT_EQ(e.Message(), "Invalid class typecast");
    }
    // The caller owns what NewInstance returns, so it goes straight into a unique_ptr.
    std::unique_ptr<TObject> made(TKinds::StaticClass()->NewInstance());
    EXPECT_EQ(made->ClassType(), TKinds::StaticClass());
    EXPECT_FALSE(TStrings::StaticClass()->CanCreate()); // abstract
    EXPECT_THROW(TStrings::StaticClass()->NewInstance(), EInvalidOperation);
}

TEST(ClassModel, AssignWithoutSupportNamesBothClasses) {
    // Even two objects of one class cannot be assigned unless the class supports it. The message
    // names source and target, which here are the same class.
    TKinds a, b;
    try {
        a.Assign(&b);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TKinds to a TKinds");
    }
}

} // namespace
