// The rows behind the lines of the inspector's grids, and the list that owns them.
//
// A row holds the property editor of one property of the inspected objects, its place in the property
// tree (indent, sub-rows, expanded or not), the text of its name column, the value text read last and
// whether the value is a check box. Rows are made when a selection is built and never reused.
#pragma once

#include "platform/designer/dsgnintf.h"
#include "platform/rtl/slab.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

#pragma GCC visibility push(default)

namespace tavrin {

class TObjectInspector;
class TPropGrid;
class TPropInplaceEditor;
class TPropObject;
class TRowList;
struct TObjInspTestAccess;

// A list of rows that owns them.
class TPropList : public TList {
    T_CLASS(TPropList, TList)
public:
    TPropList() = default;
    ~TPropList() override;

    TPropObject* Row(int index) const { return static_cast<TPropObject*>(Items(index)); }
    // Frees every row it holds, first to last, and empties the list.
    void FreeItems();
};

class TPropObject : public TObject {
    T_CLASS(TPropObject, TObject)
public:
    // Makes a row for editor (ownership passes to the row). A sub-row is appended to parent's
    // children and indented 8 pixels more than its parent.
    TPropObject(TPropObject* parent, const std::string& name, std::unique_ptr<TPropertyEditor> editor);
    // Frees the sub-rows first: a sub-property's editor may use data of its parent's editor.
    ~TPropObject() override;

    // A selection makes and frees its rows by the thousand: they come from the slab pool.
    static void* operator new(size_t size) { return SlabAllocate(size); }
    static void operator delete(void* p, size_t size) noexcept { SlabFree(p, size); }

private:
    // The fields are the inspector unit's: the window makes and paints rows, the grid orders, expands
    // and edits them, the in-place editor edits through FEditor, the owning list frees them, the
    // shown-row list keeps FLine.
    friend class TObjectInspector;
    friend class TPropGrid;
    friend class TPropInplaceEditor;
    friend class TPropList;
    friend class TRowList;
    friend struct TObjInspTestAccess;

    std::unique_ptr<TPropertyEditor> FEditor;
    TPropList FChildren;
    bool FExpanded = false;
    TPropGrid* FGrid = nullptr; // not owned
    std::string FName;
    std::string FValue;
    int FIndent = 0;
    bool FIsBoolean = false;
    // The grid line the row was last put on or found at: where TRowList::IndexOf looks first.
    int FLine = -1;

public:
    // Shows or hides the sub-rows in the grid; nothing for an unchanged value or a row without sub-rows.
    void SetExpanded(bool value);
    const std::string& GetPropName() const { return FName; }
    // Re-reads the value text; true when it differs from the one read last.
    bool UpdateValue();
    // True when the value text reads "TRUE" in any letter case.
    bool GetBoolValue() const;
    // The editor's value, read anew at every call.
    virtual std::string GetValueText() const;
    // Writes value to every selected object through the editor (which tells the designer).
    virtual void SetValueText(const std::string& value);
};

// The row class of the Events grid: an event row is an object of its own class.
class TMethodObject : public TPropObject {
    T_CLASS(TMethodObject, TPropObject)
public:
    using TPropObject::TPropObject;
};

// The rows shown by a grid, in display order; owns nothing. Expanding and collapsing insert and remove
// one run of rows at one place, mostly where the last change was: the list keeps its free room (a gap)
// at that place, so that a run moves in or out without shifting the rows after it, however long the
// list. Finding a row starts at the line it was last seen on.
class TRowList : public TObject {
    T_CLASS(TRowList, TObject)
public:
    int Count() const { return static_cast<int>(FItems.size() - (FGapEnd - FGapStart)); }
    // Raises the list's index error outside 0 .. Count - 1.
    TPropObject* Items(int index) const {
        if (index < 0 || index >= Count()) Error(index);
        const size_t i = static_cast<size_t>(index);
        return FItems[i < FGapStart ? i : i + (FGapEnd - FGapStart)];
    }
    void InsertItems(int index, std::span<TPropObject* const> rows);
    void DeleteItems(int index, int count);
    // The line of row, or -1.
    int IndexOf(TPropObject* row) const;
    void Clear();

private:
    [[noreturn]] static void Error(int index);
    void MoveGap(size_t index);

    std::vector<TPropObject*> FItems; // the rows, with FGapEnd - FGapStart unused entries from FGapStart
    size_t FGapStart = 0;
    size_t FGapEnd = 0;
};

// A row class reference: makes a row of one class.
using TPropObjectClass = TPropObject* (*)(TPropObject* parent, const std::string& name,
                                          std::unique_ptr<TPropertyEditor> editor);
template <class R>
TPropObject* NewRow(TPropObject* parent, const std::string& name, std::unique_ptr<TPropertyEditor> editor) {
    return new R(parent, name, std::move(editor));
}

} // namespace tavrin

#pragma GCC visibility pop
