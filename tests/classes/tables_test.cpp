// A class's published-property list: made from its own DeclareProperties at the first look-up, over
// its parent's list, whether the declaration is public or private.
#include "platform/classes/classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavrin;

namespace {

std::vector<std::string>& Declared() {
    static std::vector<std::string> declared;
    return declared;
}

class TPlainBase : public TPersistent {
    T_CLASS(TPlainBase, TPersistent)
public:
    static void DeclareProperties(TPublish<TPlainBase>& p) {
        Declared().push_back("TPlainBase");
        p.Property("Alpha", &TPlainBase::Alpha).Property("Beta", &TPlainBase::Beta);
    }
    int Alpha = 1;
    int Beta = 2;
};

// Declares nothing: TPlainBase::DeclareProperties is visible here but is not this class's.
class TSilentChild : public TPlainBase {
    T_CLASS(TSilentChild, TPlainBase)
};

// Declares privately, below a class that declares nothing.
class TPrivateGrandChild : public TSilentChild {
    T_CLASS(TPrivateGrandChild, TSilentChild)
    static void DeclareProperties(TPublish<TPrivateGrandChild>& p) {
        Declared().push_back("TPrivateGrandChild");
        p.Property("Gamma", &TPrivateGrandChild::Gamma);
    }

public:
    int Gamma = 3;
};

std::vector<std::string> Names(TClass cls) {
    std::vector<std::string> names;
    for (const TPropInfo* p : GetPropInfos(cls)) names.emplace_back(p->Name());
    return names;
}

TEST(ClassTables, BuiltOnceAtTheFirstLookUpParentFirst) {
    // The class records exist; no list has been asked for yet.
    TClass grandChild = TPrivateGrandChild::StaticClass();
    EXPECT_TRUE(Declared().empty());

    EXPECT_EQ(Names(grandChild), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(Declared(), (std::vector<std::string>{"TPlainBase", "TPrivateGrandChild"}));

    // Later look-ups of any of the three use what was built.
    EXPECT_EQ(Names(TPlainBase::StaticClass()), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(Names(TSilentChild::StaticClass()), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(Names(grandChild), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(Declared().size(), 2u);
}

TEST(ClassTables, AClassThatDeclaresNothingHasExactlyItsParentsProperties) {
    auto parent = GetPropInfos(TPlainBase::StaticClass());
    auto child = GetPropInfos(TSilentChild::StaticClass());
    ASSERT_EQ(child.size(), parent.size());
    for (size_t i = 0; i < child.size(); ++i) {
        EXPECT_EQ(child[i], parent[i]);
        EXPECT_EQ(child[i]->NameIndex(), int(i));
    }
    auto grandChild = GetPropInfos(TPrivateGrandChild::StaticClass());
    ASSERT_EQ(grandChild.size(), 3u);
    EXPECT_EQ(grandChild[2]->NameIndex(), 2);
    EXPECT_EQ(TSilentChild::StaticClass()->SortedPropList().size(), 2u);
}

TEST(ClassTables, PrivateDeclarationIsReadAndWritten) {
    TPrivateGrandChild object;
    const TPropInfo* gamma = GetPropInfo(&object, "gamma");
    ASSERT_NE(gamma, nullptr);
    SetOrdProp(&object, gamma, 30);
    EXPECT_EQ(object.Gamma, 30);
    EXPECT_EQ(GetOrdProp(&object, gamma), 30);
}

// A declaration that fails, or looks its own class up, while the list is being made.
enum class TDeclaring { Raises, LooksItselfUp, Succeeds };
TDeclaring declaring = TDeclaring::Raises;

class TTroubled : public TPlainBase {
    T_CLASS(TTroubled, TPlainBase)
    static void DeclareProperties(TPublish<TTroubled>& p) {
        p.Property("Delta", &TTroubled::Delta);
        if (declaring == TDeclaring::Raises) throw EConvertError("no");
        if (declaring == TDeclaring::LooksItselfUp) GetPropInfos(TTroubled::StaticClass());
        p.Property("Epsilon", &TTroubled::Epsilon);
    }

public:
    int Delta = 4;
    int Epsilon = 5;
};

TEST(ClassTables, AFailedOrReenteredDeclarationIsMadeAgainWhole) {
    declaring = TDeclaring::Raises;
    EXPECT_THROW(GetPropInfos(TTroubled::StaticClass()), EConvertError);
    // A look-up from inside the declaration cannot be answered: refused, never a half-made list.
    declaring = TDeclaring::LooksItselfUp;
    EXPECT_THROW(GetPropInfos(TTroubled::StaticClass()), EInvalidOperation);
    declaring = TDeclaring::Succeeds;
    EXPECT_EQ(Names(TTroubled::StaticClass()), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Epsilon"}));
    EXPECT_EQ(GetPropInfo(TTroubled::StaticClass(), "Epsilon")->NameIndex(), 3);
}

} // namespace
