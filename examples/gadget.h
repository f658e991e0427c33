// A class of the program's own, published to the inspector, with an editor and a value-list drawer
// for its own type TPercent.
#pragma once

#include "objinsp/drawers.h"
#include "platform/designer/dsgnintf.h"
#include "platform/graphics/graphics.h"

#include <memory>
#include <string>

// The program's own names are in a namespace of its own, which imports the library's (all in namespace
// tavrin): the code reads as the library's own does, and the global namespace stays the program's.
namespace workshop {
using namespace tavrin;

// An integer from 0 to 100 with type information of its own, so that editors can be registered for it
// apart from every other integer. Its range is what the default integer editor checks.
enum TPercent : int32_t {};
inline const TTypeInfo* TypeInfoOf(TPercent*) {
    static const TTypeInfo info{.Kind = tkInteger, .Name = "TPercent", .OrdType = otSByte, .MinValue = 0,
                                .MaxValue = 100};
    return &info;
}

// An enumeration: its identifiers are written once, for the code and for the inspector.
T_ENUM(TMood, mdCalm, mdHappy, mdGrumpy)

class TGadget : public TComponent {
    T_CLASS(TGadget, TComponent)
public:
    static void DeclareProperties(TPublish<TGadget>& p);
    explicit TGadget(TComponent* owner = nullptr) : TComponent(owner) {}

    TPercent Level() const { return FLevel; }
    void SetLevel(TPercent value);
    std::string Title() const { return FTitle; }
    void SetTitle(std::string value);
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* value) { FFont->Assign(value); }

    bool Enabled = true;   // published as a field: read and written directly
    TMood Mood = mdCalm;
    TColor Color = clTeal;
    TNotifyEvent OnChange; // an event: a method reference

private:
    TPercent FLevel = TPercent(50);
    std::string FTitle = "Gadget";
    std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
};

// Shows a TPercent as "50%", accepts "50%" or "50", and offers the quarters as a value list.
class TPercentProperty : public TIntegerProperty {
    T_CLASS(TPercentProperty, TIntegerProperty)
public:
    TPropertyAttributes GetAttributes() const override;
    std::string GetValue() const override;
    void SetValue(const std::string& value) override;
    void GetValues(const TGetStrProc& proc) const override;
};

// Draws each item of a TPercent value list as a bar as long as its value, then its text.
class TPercentDrawer : public TValueListDrawer {
    T_CLASS(TPercentDrawer, TValueListDrawer)
public:
    static void DrawListItem(TWinControl* control, int index, TRect rect, TOwnerDrawState state);
};

// The bar's colour and its length at 100%.
constexpr TColor PercentBarColor = clNavy;
constexpr int PercentBarWidth = 40;

// Registers the editor and the drawer; after ObjInspInitialization, which made the drawer registry.
void RegisterGadgetEditors();

} // namespace workshop
