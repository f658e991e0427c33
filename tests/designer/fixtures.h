// Objects, designers and dialogs the designer tests share.
//
// TTestFont stands in for the graphics layer's font and TTestMediaPlayer for the media player: the
// standard registrations below name them where the program's start-up names the real classes.
#pragma once

#include "platform/designer/dsgnintf.h"
#include "platform/designer/stdeditors.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

using namespace tavrin;

namespace dtest {

T_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = TSet<TFontStyle>;
T_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient)

// A font-like sub-object: copied by Assign, as the controls' Font setters rely on.
class TTestFont : public TPersistent {
    T_CLASS(TTestFont, TPersistent)
    static void DeclareProperties(TPublish<TTestFont>& p);

public:
    TFontName Name = "宋体";
    TFontCharset Charset = GB2312_CHARSET;
    TColor Color = clWindowText;
    int Size = 9;
    TFontStyles Style;
    TNotifyEvent OnChange;

    void Assign(TPersistent* source) override;
};

// A descendant, to show that the class registration covers descendants of the registered class.
class TTestBoldFont : public TTestFont {
    T_CLASS(TTestBoldFont, TTestFont)
};

class TTestControl : public TComponent {
    T_CLASS(TTestControl, TComponent)
    static void DeclareProperties(TPublish<TTestControl>& p);

public:
    TTestControl() : FFont(std::make_unique<TTestFont>()) {}

    TCursor Cursor = crDefault;
    TCursor DragCursor = crDrag;
    TColor Color = clBtnFace;
    TCaption Caption;
    std::string Hint;
    std::string FileName;
    TTabOrder TabOrder = TTabOrder(0);
    TModalResult ModalResult = mrNone;
    int Left = 0;
    int16_t Width = 75;
    bool Visible = true;
    TAlign Align = alNone;
    TVariant Anything;
    int64_t Big = 0;
    TNotifyEvent OnClick;
    TNotifyEvent OnChange;

    TTestFont* Font() const { return FFont.get(); }
    void SetFont(TTestFont* value) { FFont->Assign(value); }
    int ReadOnlyNumber() const { return 7; }
    // A sub-object without a setter: still offered, its properties are edited in place.
    TTestFont* FixedFont() const { return FFont.get(); }
    int Broken() const;
    void SetBroken(int) {}

private:
    std::unique_ptr<TTestFont> FFont;
};

// Another class with some of the control's properties: the same names, some with other types.
class TTestPanel : public TComponent {
    T_CLASS(TTestPanel, TComponent)
    static void DeclareProperties(TPublish<TTestPanel>& p);

public:
    TColor Color = clBtnFace;
    int Left = 0;      // published as "LEFT": the same property under another letter case
    std::string Width; // the name of TTestControl's Width, another type
    TCaption Caption;
    std::string FileName;
    TTabOrder TabOrder = TTabOrder(0);
    bool Visible = true;
};

class TTestMediaPlayer : public TComponent {
    T_CLASS(TTestMediaPlayer, TComponent)
    static void DeclareProperties(TPublish<TTestMediaPlayer>& p);

public:
    std::string FileName;
    TColor Color = clBtnFace;
    bool Visible = true;
};

class TTestMediaPlayerChild : public TTestMediaPlayer {
    T_CLASS(TTestMediaPlayerChild, TTestMediaPlayer)
};

// Registers the platform editors the way the program's start-up does, once per process, for the
// stand-in classes.
void RegisterStandardEditors();

// A call the test designers were asked, with its arguments.
struct TDesignerCall {
    std::string Operation;
    std::string Arg1;
    std::string Arg2;
    bool operator==(const TDesignerCall&) const = default;
};

// The run-time designer's answers: empty or negative everywhere; Modified is counted. Every call of an
// operation an editor may reach is recorded.
class TRuntimeDesigner : public TFormDesigner {
    T_CLASS(TRuntimeDesigner, TFormDesigner)
public:
    int ModifiedCount = 0;
    std::vector<TDesignerCall> Calls;

    bool IsDesignMsg(TControl*, TMessage&) override { return false; }
    void Modified() override { ++ModifiedCount; }
    void Notification(TComponent*, TOperation) override {}
    void PaintGrid() override {}
    void ValidateRename(TComponent*, const std::string&, const std::string&) override {}
    TMethod CreateMethod(const std::string& name, const TTypeInfo*) override {
        Calls.push_back({"CreateMethod", name, {}});
        return {};
    }
    std::string GetMethodName(const TMethod&) override { return "还没做"; }
    void GetMethods(const TTypeInfo*, const TGetStrProc&) override {
        Calls.push_back({"GetMethods", {}, {}});
    }
    std::string GetPrivateDirectory() override { return {}; }
    void GetSelections(TComponentList*) override {}
    bool MethodExists(const std::string& name) override {
        Calls.push_back({"MethodExists", name, {}});
        return false;
    }
    void RenameMethod(const std::string& curName, const std::string& newName) override {
        Calls.push_back({"RenameMethod", curName, newName});
    }
    void SelectComponent(TPersistent*) override {}
    void SetSelections(TComponentList*) override {}
    void ShowMethod(const std::string& name) override { Calls.push_back({"ShowMethod", name, {}}); }
    std::string UniqueName(const std::string&) override { return {}; }
    void GetComponentNames(const TTypeInfo*, const TGetStrProc&) override {}
    TComponent* GetComponent(const std::string&) override { return nullptr; }
    std::string GetComponentName(TComponent*) override { return {}; }
    TPersistent* GetObject(const std::string&) override { return nullptr; }
    std::string GetObjectName(TPersistent* instance) override {
        auto* component = dynamic_cast<TComponent*>(instance);
        return component ? component->Name() : std::string();
    }
    void GetObjectNames(const TTypeInfo*, const TGetStrProc&) override {}
    bool MethodFromAncestor(const TMethod&) override {
        Calls.push_back({"MethodFromAncestor", {}, {}});
        return false;
    }
    TComponent* CreateComponent(TClass, TComponent*, int, int, int, int) override { return nullptr; }
    bool IsComponentLinkable(TComponent*) override { return false; }
    void MakeComponentLinkable(TComponent*) override {}
    TComponent* GetRoot() override { return nullptr; }
    void Revert(TPersistent* instance, const TPropInfo* propInfo) override {
        Calls.push_back(
            {"Revert", static_cast<TComponent*>(instance)->Name(), std::string(propInfo->Name())});
    }
    bool GetIsDormant() override { return false; }
    bool HasInterface() override { return false; }
    bool HasInterfaceMember(const std::string&) override { return false; }
    void AddInterfaceMember(const std::string&) override {}
};

// A designer of a form with handler methods, as a form designer would be: names, lists, creates,
// renames and shows them, so the event editor's own logic can be seen.
class TMethodsDesigner : public TRuntimeDesigner {
    T_CLASS(TMethodsDesigner, TRuntimeDesigner)
public:
    TMethodsDesigner();

    // The handler of the given name, made on first use. Each handler is a distinct method reference.
    TMethod Handler(const std::string& name);
    std::vector<std::string> Names;
    // Names whose handlers the form inherits.
    std::vector<std::string> Inherited;

    TMethod CreateMethod(const std::string& name, const TTypeInfo* typeData) override;
    std::string GetMethodName(const TMethod& method) override;
    void GetMethods(const TTypeInfo*, const TGetStrProc& proc) override;
    bool MethodExists(const std::string& name) override;
    void RenameMethod(const std::string& curName, const std::string& newName) override;
    bool MethodFromAncestor(const TMethod& method) override;

private:
    int IndexOf(const std::string& name) const;
    int IndexOf(const TMethod& method) const;
    std::deque<int> FSlots; // a handler's object is its slot, whose address never moves
};

// Answers every dialog with a prepared choice (OK) or with Cancel, and records what it was given.
class TFakeDialogs : public TDialogService {
public:
    bool Ok = true;
    TColor ChosenColor = clRed;
    std::string ChosenFontName = "Courier";
    int ChosenFontSize = 20;
    std::string ChosenFile = "/media/clip.avi";

    int Runs = 0;
    TColor GivenColor = clNone;
    TPersistent* GivenFont = nullptr;
    std::string GivenFontName;
    std::string GivenFile;
    std::string GivenFilter;

    bool ExecuteColor(TColor& color) override;
    bool ExecuteFont(TPersistent* font) override;
    bool ExecuteOpenFile(std::string& fileName, const std::string& filter) override;
};

// Installs a service for one scope.
class TDialogScope {
public:
    explicit TDialogScope(TDialogService* service) : FPrevious(SetDialogService(service)) {}
    ~TDialogScope() { SetDialogService(FPrevious); }

private:
    TDialogService* FPrevious;
};

// Every property editor GetComponentProperties delivers, in delivery order.
std::vector<std::unique_ptr<TPropertyEditor>> Enumerate(const std::vector<TPersistent*>& objects,
                                                        TTypeKinds filter = tkProperties,
                                                        TFormDesigner* designer = nullptr);
// The editor of one property, or nil when the enumeration leaves it out.
std::unique_ptr<TPropertyEditor> EditorOf(const std::vector<TPersistent*>& objects, std::string_view name,
                                          TFormDesigner* designer = nullptr, TTypeKinds filter = tkAny);
std::vector<std::string> NamesOf(const std::vector<std::unique_ptr<TPropertyEditor>>& editors);
std::vector<std::string> ValuesOf(const TPropertyEditor& editor);
std::vector<std::unique_ptr<TPropertyEditor>> SubEditorsOf(const TPropertyEditor& editor);
// The attribute names without "pa", in declaration order: "ValueList,MultiSelect".
std::string AttrTextOf(TPropertyAttributes attrs);

// The message of the Exception that call raises; a failure when it raises none.
template <class F> std::string MessageOf(F call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.Message();
    }
    ADD_FAILURE() << "no exception raised";
    return {};
}

// Each test starts from the default format settings and leaves the global ones as it found them.
class DesignerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterStandardEditors();
        FSaved = FormatSettings;
        FormatSettings = DefaultFormatSettings();
    }
    void TearDown() override { FormatSettings = FSaved; }

private:
    TFormatSettings FSaved;
};

} // namespace dtest
