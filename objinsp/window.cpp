/*
 * Turns a selection of objects into two grids of editable rows, one for properties and one for
 * events. SetSelection takes over the list, drops the old rows, asks to be told when an object
 * goes and lets FillGrid fetch the property editors; AddProperty makes a row from an accepted
 * editor and calls itself for its sub-properties. FParentProp, FCurrentGrid, FPropClass and FPath
 * carry the state of one build and mean nothing outside it. An object freed during a build only
 * sets a flag that ends the build; at other times the window is emptied at once.
 */
#include "objinsp/window.h"

#include <algorithm>

namespace tavrin {

// ---------------------------------------------------------------------------------------------------
// Construction and destruction.

namespace {

// Ends the building of a selection whose object was freed meanwhile; caught by FillGrid.
struct TSelectionGone {};

// Loads a masked image list from a bitmap strip of the program's resources.
void LoadImages(TImageList* list, const char* resource) {
    // The list cuts the strip into cells of its own Width and Height, so callers set both before
    // loading. Fuchsia pixels become transparent.
    TBitmap strip;
    strip.LoadFromResourceName(HInstance, resource);
    list->AddMasked(&strip, clFuchsia);
}

} // namespace

TObjectInspector::TObjectInspector(TComponent* owner) : TForm(owner) {
    // The form's layout.
    SetCaption("对象查看器");
    SetBorderStyle(bsSizeToolWin);
    SetFormStyle(fsStayOnTop);
    Font()->SetName("宋体");
    Font()->SetCharset(GB2312_CHARSET);
    Font()->SetHeight(-12);
    SetBounds(Left(), Top(), 220, 314);
    SetOnClose(MethodOf<&TObjectInspector::FormClose>(this));
    // Assigned after the first SetBounds, so that call cannot reach FormResize, which needs Panel1
    // and Components, both made further down.
    SetOnResize(MethodOf<&TObjectInspector::FormResize>(this));

    PropImages = new TImageList(this);
    PropImages->SetName("PropImages");
    PropImages->SetWidth(9);
    PropImages->SetHeight(9);
    LoadImages(PropImages, "PROPIMAGES");

    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetAlign(alTop);
    Panel1->SetHeight(29);
    Panel1->SetCaption("");

    Components = new TComboBox(this);
    Components->SetName("Components");
    Components->SetParent(Panel1);
    Components->SetBounds(4, 4, 205, 20);
    Components->SetStyle(csDropDownList);
    Components->SetItemHeight(12);
    Components->SetOnChange(MethodOf<&TObjectInspector::ComponentsChange>(this));

    PropBook = new TPageControl(this);
    PropBook->SetName("PropBook");
    PropBook->SetParent(this);
    PropBook->SetAlign(alClient);
    PropBook->SetTabStop(false);
    PropBook->SetTabWidth(58);

    PropSheet = new TTabSheet(this);
    PropSheet->SetName("PropSheet");
    PropSheet->SetPageControl(PropBook);
    PropSheet->SetCaption("属性");

    MethodSheet = new TTabSheet(this);
    MethodSheet->SetName("MethodSheet");
    MethodSheet->SetPageControl(PropBook);
    MethodSheet->SetCaption("事件");
    PropBook->SetActivePage(PropSheet);

    BooleanImages = new TImageList(this);
    BooleanImages->SetName("BooleanImages");
    BooleanImages->SetWidth(21);
    BooleanImages->SetHeight(15);
    LoadImages(BooleanImages, "BOOLEANIMAGES");

    // Then, in order: the designer, both grids (hidden), the place at the screen's bottom right.
    FCustomDesigner = std::make_unique<TCustomDesigner>();
    FCustomDesigner->FInspector = this;
    // A plain pointer to the designer owned by FCustomDesigner; DestroyOwnParts clears the two
    // together.
    FDesigner = FCustomDesigner.get();
    FPropGrid = new TPropGrid(this, PropSheet);
    FMethodGrid = new TMethodGrid(this, MethodSheet);
    // On a 1920 × 1080 screen a window of 220 × 314 lands at left 1700, top 766.
    SetBounds(Screen->Width() - Width(), Screen->Height() - Height(), Width(), Height());
    ShowMode = 3;
}

TObjectInspector::~TObjectInspector() {
    // A window made without new gets here first; one made with new has freed them already.
    TObjectInspector::DestroyOwnParts();
}

// May run twice, since resetting an empty pointer does nothing. The selection goes before the
// designer.
void TObjectInspector::DestroyOwnParts() {
    FSelection.reset();
    FCustomDesigner.reset();
    FDesigner = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Choosing what is inspected.

void TObjectInspector::SetSelection(TComponentList* list) {
    // The window owns list from here on; null means nothing is selected.
    const bool same = list && list == FSelection.get();
    // The list that already is the selection is kept: freeing it here would free what is kept below.
    if (same) (void)FSelection.release();
    ClearSelection();
    FSelection.reset(list);
    // Notices are asked for before any row is built, because a property getter may free one of
    // these objects during the build.
    if (FSelection) {
        for (int i = 0; i < FSelection->Count(); ++i)
            FollowObject(FSelection->Items(i));
    }
    try {
        FillGrid(PropSheet, FPropGrid, tkProperties, &NewRow<TPropObject>);
        FillGrid(MethodSheet, FMethodGrid, tkMethods, &NewRow<TMethodObject>);
    } catch (...) {
        // A getter that raised while the rows were built: its error goes on to be reported once, and
        // the window is left empty with both grids hidden, not showing a row count with no rows behind.
        ClearSelection();
        FPropGrid->SetVisible(false);
        FMethodGrid->SetVisible(false);
        throw;
    }
    bool accept = true;
    // Tested afresh: when an object went during the build, FillGrid has emptied the selection.
    // Then, as with a null or empty list, the caption stays and accept remains true.
    if (FSelection && FSelection->Count() > 0) {
        TPersistent* first = FSelection->Items(0);
        std::string text = first ? std::string(first->ClassName()) : GetText();
        // This call, with a null editor, is about the window itself: the handler may change the
        // caption, and refusing hides the window.
        if (OnFilterProp.Assigned()) OnFilterProp(first, nullptr, text, accept);
        SetCaption(text);
    }
    if (accept) {
        ShowByMode();
        FPropGrid->ShowEditor();
        FMethodGrid->ShowEditor();
    } else {
        Hide();
    }
}

void TObjectInspector::SelectObject(TPersistent* object) {
    // Held by a unique_ptr until the object is in, so the list is freed if Add raises; release
    // then hands it to SetSelection.
    auto list = std::make_unique<TComponentList>();
    list->Add(object);
    SetSelection(list.release());
}

void TObjectInspector::Inspect(TPersistent* object) {
    if (Is<TComponent>(object)) {
        auto* component = static_cast<TComponent*>(object);
        AddChooserEntry(component->Name(), component);
        // Setting the index from code does not fire OnChange, so SelectObject is called directly
        // below. The new entry is the last one.
        Components->SetItemIndex(Components->Items()->Count() - 1);
    }
    SelectObject(object);
}

void TObjectInspector::SetObjectList(TStringList* list) {
    Components->Items()->BeginUpdate();
    try {
        Components->Items()->Clear();
        for (int i = 0; i < list->Count(); ++i)
            AddChooserEntry(list->Strings(i), list->Objects(i));
    } catch (...) {
        // EndUpdate must match BeginUpdate on this way out too, or the combo box would stay
        // frozen.
        Components->Items()->EndUpdate();
        throw;
    }
    Components->Items()->EndUpdate();
    // An empty list empties the chooser but leaves the current selection alone.
    if (list->Count() > 0) {
        Components->SetItemIndex(0);
        ComponentsChange(Components);
    }
}

void TObjectInspector::AddChooserEntry(const std::string& name, TObject* object) {
    // Entries are forgotten when their object goes, so none can be chosen after.
    FollowObject(object);
    Components->Items()->AddObject(name, object);
}

void TObjectInspector::ForgetChooserEntries(TPersistent* object) {
    TStrings* items = Components->Items();
    // Runs backwards because a deletion shifts the entries after it. An object may be listed
    // twice: with A, B, A, forgetting A deletes entry 2, then entry 0.
    for (int i = items->Count() - 1; i >= 0; --i)
        if (items->Objects(i) == object) items->Delete(i);
}

// Components report their end through Notification, other persistent objects through
// PersistentFreed. The component test comes first because a component is a persistent object too.
void TObjectInspector::FollowObject(TObject* object) {
    if (Is<TComponent>(object))
        static_cast<TComponent*>(object)->FreeNotification(this);
    else if (Is<TPersistent>(object))
        Watch(static_cast<TPersistent*>(object));
}

void TObjectInspector::RefreshValues() {
    FPropGrid->RefreshValues();
    FMethodGrid->RefreshValues();
}

// Property values are read again before the host hears of the change; the event rows are not
// re-read here.
void TObjectInspector::DoModified() {
    FPropGrid->RefreshValues();
    if (OnModified.Assigned()) OnModified(this);
}

void TObjectInspector::ClearSelection() {
    // Rows go before the list, as their editors work on the objects in it.
    FPropGrid->ClearRows();
    FMethodGrid->ClearRows();
    FSelection.reset();
}

bool TObjectInspector::IsSelected(TPersistent* object) const {
    return FSelection && FSelection->IndexOf(object) >= 0;
}

// Goes further than ClearSelection: the chooser and the watches are emptied and both grids hidden.
void TObjectInspector::ClearAll() {
    ClearSelection();
    Components->Items()->Clear();
    UnwatchAll();
    FPropGrid->SetVisible(false);
    FMethodGrid->SetVisible(false);
}

// Mode 1 returns only when the modal window closes. Mode 2 also raises the window, while mode 3
// leaves one already visible where it is. Other values change nothing.
void TObjectInspector::ShowByMode() {
    switch (ShowMode) {
    case 1:
        ShowModal();
        break;
    case 2:
        Show();
        BringToFront();
        break;
    case 3:
        if (!Visible()) SetVisible(true);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Row building.

void TObjectInspector::FillGrid(TTabSheet* sheet, TPropGrid* grid, TTypeKinds filter,
                                TPropObjectClass rowClass) {
    FParentProp = nullptr;
    FCurrentGrid = grid;
    FPropClass = rowClass;
    FPath.clear();
    // FPath is a flat table with one column per selected object, and its first level is the
    // selection itself. With A and B selected it starts as A, B; entering their fonts makes it A,
    // B, fontA, fontB.
    FPathWidth = FSelection ? static_cast<size_t>(FSelection->Count()) : 0;
    if (FSelection)
        for (int i = 0; i < FSelection->Count(); ++i)
            FPath.push_back(FSelection->Items(i));
    // While this is above zero ObjectFreed must not clear anything, since the rows and editors are
    // still in use further up the call stack.
    ++FBuilding;
    try {
        GetComponentProperties(
            FSelection.get(), filter, FDesigner,
            [this](std::unique_ptr<TPropertyEditor> editor) { AddProperty(std::move(editor)); });
    } catch (const TSelectionGone&) {
    } catch (...) {
        --FBuilding;
        throw;
    }
    --FBuilding;
    // Checked even when nothing was thrown: an object freed after the last check in AddProperty
    // sets the flag without raising TSelectionGone. Clearing is possible now that the build has
    // unwound.
    if (FSelectionGone) {
        FSelectionGone = false;
        ClearAll();
        return;
    }
    grid->BuildRows();
    grid->UpdateGrid(PropBook->ActivePage() == sheet);
}

void TObjectInspector::AddProperty(std::unique_ptr<TPropertyEditor> editor) {
    std::string name = editor->GetName();
    bool accept = true;
    if (OnFilterProp.Assigned()) OnFilterProp(editor->GetComponent(0), editor.get(), name, accept);
    // GetName and the filter handler run code that may free a selected object, so the flag is read
    // before the editor is used again.
    if (FSelectionGone) throw TSelectionGone();
    if (!accept) return; // the editor is freed here, its sub-properties never visited
    // Ownership moves into the row on the next line; the row keeps the editor alive, so this
    // pointer stays good for the recursion.
    TPropertyEditor* e = editor.get();
    TPropObject* row = CreateRow(FParentProp, name, std::move(editor));
    // A property that leads back to an object already on the path still gets its row, but no
    // sub-rows; otherwise objects that refer to each other would recurse without end.
    if (e->GetAttributes().Contains(paSubProperties) && !OnPath(e)) {
        TPropObject* saved = FParentProp;
        const size_t depth = FPath.size();
        // Other kinds with sub-properties, such as sets, hold no object and add no level.
        if (e->GetPropType()->Kind == tkClass) PushPath(e);
        FParentProp = row;
        try {
            e->GetProperties([this](std::unique_ptr<TPropertyEditor> sub) { AddProperty(std::move(sub)); });
        } catch (...) {
            // Parent and path are restored on both ways out, so the next sibling is attached to
            // the right row and checked against the right path.
            FParentProp = saved;
            PopPath(depth);
            throw;
        }
        FParentProp = saved;
        PopPath(depth);
    }
}

bool TObjectInspector::OnPath(const TPropertyEditor* editor) const {
    if (editor->GetPropType()->Kind != tkClass || FPathWidth == 0) return false;
    const size_t count = std::min(FPathWidth, static_cast<size_t>(editor->PropCount()));
    for (size_t i = 0; i < count; ++i) {
        TObject* held = ObjectFromOrd(editor->GetOrdValueAt(static_cast<int>(i)));
        // Null must be skipped, as PushPath pads the table with null and would make it match.
        if (!held) continue;
        // Looks only down the column of the same selected object: with width 2 and four entries, i
        // = 1 compares entries 1 and 3. One match in any column is enough.
        for (size_t at = i; at < FPath.size(); at += FPathWidth)
            if (FPath[at] == held) return true;
    }
    return false;
}

// Adds exactly FPathWidth entries, null where the editor has fewer properties, because OnPath
// steps by that width and relies on whole levels.
void TObjectInspector::PushPath(const TPropertyEditor* editor) {
    const int count = editor->PropCount();
    for (size_t i = 0; i < FPathWidth; ++i)
        FPath.push_back(static_cast<int>(i) < count ? ObjectFromOrd(editor->GetOrdValueAt(static_cast<int>(i)))
                                                    : nullptr);
}

TPropObject* TObjectInspector::CreateRow(TPropObject* parent, const std::string& name,
                                         std::unique_ptr<TPropertyEditor> editor) {
    // The row's constructor has already appended a sub-row to its parent, so only a row without a
    // parent is handed to the grid.
    TPropObject* row = FPropClass(parent, name, std::move(editor));
    row->FGrid = FCurrentGrid;
    if (!parent) FCurrentGrid->AddTopRow(row);
    return row;
}

// ---------------------------------------------------------------------------------------------------
// Painting.

std::string TObjectInspector::PaintedValue(const TPropObject* row) {
    // When the getter raises, the text read last is painted instead.
    try {
        return row->GetValueText();
    } catch (const std::exception&) {
        return row->FValue;
    }
}

void TObjectInspector::GridDrawCell(TObject* sender, int col, int row, TRect rect, TGridDrawState) {
    auto* grid = static_cast<TPropGrid*>(sender);
    TCanvas* canvas = grid->Canvas();
    canvas->Font()->Assign(grid->Font());
    // Painting never raises: an error here would come back at every repaint. A line past the rows
    // (a row count set by a host) is left empty.
    if (row < 0 || row >= grid->FRows->Count()) {
        canvas->Brush()->SetColor(grid->Color());
        canvas->FillRect(rect);
        return;
    }
    TPropObject* r = grid->RowAt(row);
    const bool checkCell = r->FIsBoolean && row == grid->Row() && col == 1;
    canvas->Brush()->SetColor(checkCell ? clWindow : grid->Color());
    canvas->FillRect(rect);
    // A clear brush lets the text be drawn without filling its background again.
    canvas->Brush()->SetStyle(bsClear);
    if (col == 0) {
        TRect text = rect.Offset(r->FIndent, 0);
        text.Left += 2;
        text.Right -= 2;
        if (r->FChildren.Count() > 0)
            PropImages->Draw(canvas, text.Left, (text.Top + text.Bottom - PropImages->Height()) / 2,
                             r->FExpanded ? 1 : 0);
        // The image's width is skipped even when no image is drawn, so names on one level line up.
        // With 9-pixel images a top row's name starts at 2 + 9 + 2 = 13 pixels, a sub-row's at 21.
        text.Left += PropImages->Width() + 2;
        const std::string name = r->GetPropName();
        DrawText(canvas->Handle(), name.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER);
    } else {
        TRect value = rect;
        value.Left += 2;
        if (r->FIsBoolean) {
            // Images 0 and 1 are false and true, and 2 more gives the pressed pair: a true value
            // held down on the current row uses image 3.
            int index = UpperCase(PaintedValue(r)) == "TRUE" ? 1 : 0;
            if (grid->FCheckDown && row == grid->Row()) index += 2;
            BooleanImages->Draw(canvas, value.Left, (value.Top + value.Bottom - BooleanImages->Height()) / 2,
                                index);
        } else {
            const std::string text = PaintedValue(r);
            DrawText(canvas->Handle(), text.c_str(), -1, &value, DT_SINGLELINE | DT_VCENTER);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Handlers.

void TObjectInspector::ComponentsChange(TObject*) {
    const int index = Components->ItemIndex();
    // No entry chosen: the selection stays.
    if (index < 0) return;
    SelectObject(As<TPersistent>(Components->Items()->Objects(index)));
}

void TObjectInspector::FormClose(TObject*, TCloseAction& action) {
    // Closing only hides the window; its rows and selection stay.
    action = caHide;
}

void TObjectInspector::FormResize(TObject*) {
    // Keeps the right margin equal to the left: with Left 4, a panel 212 wide gives a box of 204.
    Components->SetWidth(Panel1->Width() - 2 * Components->Left());
}

void TObjectInspector::Notification(TComponent* component, TOperation operation) {
    inherited::Notification(component, operation);
    // During shutdown the grids and the chooser may be partly gone, so nothing is updated any
    // more.
    if (Application->Terminated() || ComponentState().Contains(csDestroying)) return;
    // Components is tested because notices can arrive in the constructor before the combo box is
    // made.
    if (operation == opRemove && Components) ForgetChooserEntries(component);
    if (IsSelected(component)) ObjectFreed();
}

// The counterpart of Notification for the objects FollowObject watches.
void TObjectInspector::PersistentFreed(TPersistent* object) {
    if (Application->Terminated() || ComponentState().Contains(csDestroying)) return;
    if (Components) ForgetChooserEntries(object);
    if (IsSelected(object)) ObjectFreed();
}

void TObjectInspector::ObjectFreed() {
    // The build notices the flag at its next property or at its end, and FillGrid then calls
    // ClearAll.
    if (FBuilding > 0)
        FSelectionGone = true;
    else
        ClearAll();
}

} // namespace tavrin
