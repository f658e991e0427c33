/*
 * Fixes the behaviour of the pointer list, the string list and the component list. None of them
 * owns what it refers to, so the tests fill them with objects from the stack. The string list gets
 * the closest look: sorting, duplicates, change notices held back by nested updates, copying and
 * its text forms. Exact indexes and exception types are compared, because callers can depend on
 * both.
 */
#include "platform/classes/classes.h"

#include <gtest/gtest.h>

using namespace tavrin;

namespace {

// Copies the strings in list order, so that a whole list can be compared in one check.
std::vector<std::string> ToVector(const TStrings& s) {
    std::vector<std::string> out;
    for (int i = 0; i < s.Count(); ++i) out.push_back(s.Strings(i));
    return out;
}

TEST(List, IndexErrorsNameTheIndex) {
    TList list;
    int a = 1, b = 2;
    list.Add(&a);
    list.Add(&b);
    EXPECT_EQ(list.IndexOf(&b), 1);
    // One index below the range, one equal to Count and one far beyond it.
    for (int bad : {-1, 2, 100}) {
        try {
            list.Items(bad);
            FAIL() << bad;
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(bad) + ")");
        }
    }
    // The list goes from a, b to b, a, so a is then removed from index 1. Removing it again gives
    // -1 instead of an exception.
    list.Move(0, 1);
    EXPECT_EQ(list.First(), &b);
    EXPECT_EQ(list.Remove(&a), 1);
    EXPECT_EQ(list.Remove(&a), -1);
    // An index equal to Count is valid for Insert and appends. Pack then drops the null entry and
    // leaves only b.
    list.Insert(1, nullptr);
    list.Pack();
    EXPECT_EQ(list.Count(), 1);
}

// Counts the two notices separately; the handlers take a TObject* because the events they are
// bound to pass one.
class TChangeCounter : public TObject {
    T_CLASS(TChangeCounter, TObject)
public:
    void Changed(TObject*) { ++Changes; }
    void Changing(TObject*) { ++Changings; }
    int Changes = 0;
    int Changings = 0;
};

TEST(StringList, ObjectsTravelWithTheirStrings) {
    TStringList list;
    TObject a, b;
    list.AddObject("Zeta", &a);
    list.AddObject("alpha", &b);
    list.Add("Mid");
    // Sorting reorders the strings already present and ignores case; by byte value "Mid" and
    // "Zeta" would come before "alpha".
    list.SetSorted(true);
    EXPECT_EQ(ToVector(list), (std::vector<std::string>{"alpha", "Mid", "Zeta"}));
    EXPECT_EQ(list.Objects(0), &b);
    EXPECT_EQ(list.Objects(2), &a);
    EXPECT_EQ(list.IndexOf("ZETA"), 2);
    EXPECT_EQ(list.IndexOf("missing"), -1);
    EXPECT_EQ(list.IndexOfObject(&a), 2);
    EXPECT_EQ(list.Add("beta"), 1); // a sorted list inserts in place
    // A position chosen by the caller could break the order, so a sorted list refuses Insert.
    EXPECT_THROW(list.Insert(0, "x"), EStringListError);
}

TEST(StringList, DuplicatesInASortedList) {
    TStringList list;
    list.SetSorted(true);
    list.Add("One");
    // The result is the index of the entry already there, not of a new one.
    EXPECT_EQ(list.Add("ONE"), 0); // ignored by default
    EXPECT_EQ(list.Count(), 1);
    list.SetDuplicates(dupError);
    EXPECT_THROW(list.Add("one"), EStringListError);
    list.SetDuplicates(dupAccept);
    list.Add("one");
    EXPECT_EQ(list.Count(), 2);
    int index = -1;
    EXPECT_TRUE(list.Find("One", index));
    // With "One" and "one" both present, Find gives the first of the equal entries. On a miss it
    // gives the place where the string would go, so "Two" yields 2, the end of the list.
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(list.Find("Two", index));
    EXPECT_EQ(index, 2);
}

TEST(StringList, BatchUpdatesHoldChangeNoticesBack) {
    TStringList list;
    TChangeCounter counter;
    list.OnChange = MethodOf<&TChangeCounter::Changed>(&counter);
    list.OnChanging = MethodOf<&TChangeCounter::Changing>(&counter);
    list.Add("a");
    EXPECT_EQ(counter.Changes, 1);
    EXPECT_EQ(counter.Changings, 1);
    list.BeginUpdate();
    // Updates nest: the first EndUpdate only brings the depth from 2 to 1 and stays silent. The
    // second sends one OnChange for all three edits, matching the single OnChanging of the batch.
    list.BeginUpdate();
    list.Add("b");
    list.Add("c");
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(counter.Changes, 1);
    list.EndUpdate();
    EXPECT_EQ(counter.Changes, 2);
    EXPECT_EQ(counter.Changings, 2);
    list.EndUpdate(); // unbalanced: ignored
    EXPECT_EQ(list.UpdateCount(), 0);
}

TEST(StringList, AssignCopiesTextsAndObjects) {
    TStringList source, copy;
    TObject a;
    source.AddObject("Label1", &a);
    source.Add("Button1");
    copy.Add("old");
    copy.Assign(&source);
    EXPECT_EQ(ToVector(copy), ToVector(source));
    EXPECT_EQ(copy.Objects(0), &a);
    EXPECT_TRUE(copy.Equals(&source));
    TComponent notStrings;
    // A component is a TPersistent, so this compiles and is refused only at run time. The list
    // keeps its two entries, so the check comes before anything is cleared.
    EXPECT_THROW(copy.Assign(&notStrings), EConvertError);
    EXPECT_EQ(copy.Count(), 2);
}

TEST(StringList, TextAndValues) {
    TStringList list;
    list.SetText("a=1\r\nb=2\nplain");
    EXPECT_EQ(ToVector(list), (std::vector<std::string>{"a=1", "b=2", "plain"}));
    EXPECT_EQ(list.Values("B"), "2");
    EXPECT_EQ(list.Names(0), "a");
    // Reading accepts CR LF as well as LF and needs no final line break; writing puts one LF after
    // each entry, the last included.
    EXPECT_EQ(list.Text(), "a=1\nb=2\nplain\n");
    list.Add("with space");
    // Only the entry containing a blank needs quotes.
    EXPECT_EQ(list.CommaText(), "a=1,b=2,plain,\"with space\"");
    EXPECT_THROW(list.Strings(4), EStringListError);
}

TEST(ComponentList, HoldsWithoutOwning) {
    // The components live on the stack, so a list that freed its items would delete memory that
    // never came from new.
    TComponentList list;
    TComponent a, b;
    list.Add(&a);
    list.Add(&b);
    EXPECT_EQ(list.IndexOf(&b), 1);
    list.Remove(&a);
    EXPECT_EQ(list.Items(0), &b);
    EXPECT_THROW(list.Items(1), EListError);
}

} // namespace
