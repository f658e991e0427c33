// The enumeration of a selection's properties: one editor per property that every selected object shares.
#include "platform/designer/dsgnintf.h"

#include <vector>

namespace tavrin {

namespace {

// A property the enumeration can offer at all: readable, and writable unless it holds an object whose
// own properties are edited in place.
bool Usable(const TPropInfo* p) {
    return p->CanRead() && (p->PropType()->Kind == tkClass || p->CanWrite());
}

// How the candidates of the first object's class appear in another class of the selection: for each
// candidate, that class's property of the same name and type with the same editor class, or nil.
struct TClassMatch {
    TClass Class = nullptr;
    std::vector<const TPropInfo*> Props;
};

// Both lists are sorted by name without regard to letter case, and no class has two properties whose
// names differ only in case, so one merge pass pairs them.
void MatchClass(TClassMatch& match, const std::vector<const TPropInfo*>& candidates,
                const std::vector<TPropertyEditorClass>& editors) {
    match.Props.assign(candidates.size(), nullptr);
    auto others = match.Class->SortedPropList();
    size_t i = 0;
    size_t j = 0;
    while (i < candidates.size() && j < others.size()) {
        const int cmp = CompareText(candidates[i]->Name(), others[j]->Name());
        if (cmp < 0) {
            ++i;
        } else if (cmp > 0) {
            ++j;
        } else {
            const TPropInfo* other = others[j];
            if (editors[i] && other->PropType() == candidates[i]->PropType() && Usable(other) &&
                GetEditorClass(other, match.Class) == editors[i])
                match.Props[i] = other;
            ++i;
            ++j;
        }
    }
}

} // namespace

void GetComponentProperties(TComponentList* components, TTypeKinds filter, TFormDesigner* designer,
                            const TGetPropEditProc& proc) {
    if (!components || components->Count() == 0) return;
    const int count = components->Count();
    for (int k = 0; k < count; ++k)
        if (!components->Items(k)) return;
    TPersistent* first = components->Items(0);
    const TClass firstClass = first->ClassType();

    // Makes the editor of one shared property (props gives its record for object k) and offers it.
    auto offer = [&](TPropertyEditorClass editorClass, auto&& props) {
        auto editor = TPropertyEditor::Create(editorClass, designer, count);
        for (int k = 0; k < count; ++k)
            editor->SetPropEntry(k, components->Items(k), props(k));
        editor->Initialize();
        if (!editor->ValueAvailable()) return;
        if (count > 1 && !editor->GetAttributes().Contains(paMultiSelect)) return;
        proc(std::move(editor));
    };

    bool oneClass = true;
    for (int k = 1; k < count && oneClass; ++k)
        oneClass = components->Items(k)->ClassType() == firstClass;
    if (oneClass) {
        // Objects of one class share its property records and editor classes: no matching, no lists.
        const auto list = firstClass->SortedPropList();
        for (size_t i = 0; i < list.size(); ++i) {
            // Name order visits the records out of the order they were made in: ask for them ahead.
            if (i + 32 < list.size()) __builtin_prefetch(list[i + 32]);
            if (i + 16 < list.size()) __builtin_prefetch(list[i + 16]->Name().data());
            const TPropInfo* p = list[i];
            if (!filter.Contains(p->PropType()->Kind) || !Usable(p)) continue;
            if (TPropertyEditorClass editorClass = GetEditorClass(p, firstClass))
                offer(editorClass, [p](int) { return p; });
        }
        return;
    }

    const std::vector<const TPropInfo*> candidates = GetPropList(firstClass, filter, true);
    std::vector<TPropertyEditorClass> editors(candidates.size(), nullptr);
    for (size_t i = 0; i < candidates.size(); ++i)
        if (Usable(candidates[i])) editors[i] = GetEditorClass(candidates[i], firstClass);

    // Objects of the first object's class share its property records and editor classes; each other
    // class is matched once, however many of its objects are selected.
    std::vector<TClassMatch> matches;
    std::vector<int> matchOf(static_cast<size_t>(count), -1);
    for (int k = 1; k < count; ++k) {
        const TClass cls = components->Items(k)->ClassType();
        if (cls == firstClass) continue;
        int m = 0;
        while (m < static_cast<int>(matches.size()) && matches[static_cast<size_t>(m)].Class != cls)
            ++m;
        if (m == static_cast<int>(matches.size())) {
            matches.push_back({cls, {}});
            MatchClass(matches.back(), candidates, editors);
        }
        matchOf[static_cast<size_t>(k)] = m;
    }

    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!editors[i]) continue;
        bool shared = true;
        for (const TClassMatch& match : matches)
            if (!match.Props[i]) shared = false;
        if (!shared) continue;
        offer(editors[i], [&](int k) {
            const int m = matchOf[static_cast<size_t>(k)];
            return m < 0 ? candidates[i] : matches[static_cast<size_t>(m)].Props[i];
        });
    }
}

} // namespace tavrin
