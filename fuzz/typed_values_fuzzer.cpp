// Typed values through the property editors' SetValue, for every row of the host form's components,
// as a user types them into the inspector. Each line of the input is one write: its first byte picks
// the component, its second the row (sub-rows included), the rest is the text. After each write the
// windows are painted. A write either takes or raises the library's error; nothing may crash, hang or
// exhaust memory. With TAVRIN_FUZZ_TRACE set, every write is printed to stderr (to read what an
// artifact does when it is run alone).
#include "fuzz/common.h"
#include "tavrin/TavrinM.h"
#include "tests/objinsp/access.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

using namespace tavrin;

namespace {

void CollectRows(TPropObject* row, std::vector<TPropObject*>& out) {
    out.push_back(row);
    for (int i = 0; i < Peek::Children(row).Count(); ++i)
        CollectRows(Peek::Children(row).Row(i), out);
}

// Errors that reach the application (from painting) are not expected: they would be a box per repaint.
class TFailOnReport : public TObject {
    T_CLASS(TFailOnReport, TObject)
public:
    void Failed(TObject*, Exception&) { __builtin_trap(); }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzApplication();
    static TFailOnReport fail;
    Application->OnException = MethodOf<&TFailOnReport::Failed>(&fail);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    TForm1* form = NewForm<TForm1>(nullptr);
    form->Show();
    TObjectInspector* inspector = form->FInspector.get();
    int writes = 0;
    while (!input.empty() && writes++ < 16) {
        const size_t end = std::min(input.find('\n'), input.size());
        std::string_view line = input.substr(0, end);
        input.remove_prefix(std::min(end + 1, input.size()));
        if (line.size() < 2) continue;
        const int index = static_cast<unsigned char>(line[0]) % (form->ComponentCount() + 1);
        TComponent* component = index == 0 ? form : form->Components(index - 1);
        inspector->SelectObject(component);
        std::vector<TPropObject*> rows;
        for (int i = 0; i < Peek::TopRows(Peek::PropGrid(inspector))->Count(); ++i)
            CollectRows(Peek::TopRows(Peek::PropGrid(inspector))->Row(i), rows);
        if (rows.empty()) continue;
        TPropObject* row = rows[static_cast<unsigned char>(line[1]) % rows.size()];
        if (row->GetPropName() == "Name") continue; // renaming is refused or renames: nothing to learn
        static const bool trace = std::getenv("TAVRIN_FUZZ_TRACE") != nullptr;
        const std::string text(line.substr(2));
        if (trace)
            std::fprintf(stderr, "write %s.%s = \"%s\"\n", component->Name().c_str(),
                         row->GetPropName().c_str(), text.c_str());
        try {
            row->SetValueText(text);
        } catch (const Exception& e) {
            if (trace) std::fprintf(stderr, "  refused: %s\n", e.Message().c_str());
        }
        Application->ProcessMessages();
    }
    delete form;
    Application->ProcessMessages();
    return 0;
}
