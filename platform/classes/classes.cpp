/*
 * Implements the base of the object system: notices of freed objects, component ownership, pointer
 * lists and string lists. A dying persistent object tells its watchers, and a dying component also
 * tells its owner's components and those in FFreeNotifies through Notification. These links are
 * held on both sides, so whichever partner goes first can take itself off the other. An owner
 * lists its components in FComponents, they point back through FOwner, and its destructor deletes
 * them. TStrings builds its operations on a few primitives and brackets bulk changes with
 * BeginUpdate and EndUpdate; TStringList stores the items and raises its events only while no
 * update is open.
 */
#include "platform/classes/classes.h"

#include <algorithm>

namespace tavrin {

// ---------------------------------------------------------------------------------------------------
// TFreeWatcher and TPersistent

void TFreeWatcher::Watch(TPersistent* object) {
    // An object is entered once at most, so a watcher gets one notice per object and Unwatch need
    // erase only one entry.
    if (!object || std::find(FWatched.begin(), FWatched.end(), object) != FWatched.end()) return;
    // The list is made at the first watch, so an object nobody watches carries only an empty
    // pointer.
    if (!object->FWatchers) object->FWatchers = std::make_unique<std::vector<TFreeWatcher*>>();
    object->FWatchers->push_back(this);
    FWatched.push_back(object);
}

void TFreeWatcher::Unwatch(TPersistent* object) {
    auto it = std::find(FWatched.begin(), FWatched.end(), object);
    if (it == FWatched.end()) return;
    FWatched.erase(it);
    // FWatchers can be dereferenced untested: an object found in FWatched was given its list by
    // Watch.
    auto& watchers = *object->FWatchers;
    watchers.erase(std::find(watchers.begin(), watchers.end(), this));
}

void TFreeWatcher::UnwatchAll() {
    while (!FWatched.empty()) Unwatch(FWatched.back());
}

// Without this, a watched object that outlives the watcher would call into freed memory when it
// dies.
TFreeWatcher::~TFreeWatcher() { UnwatchAll(); }

// The derived parts are already destroyed when this runs, so a watcher may compare the pointer it
// is given but must not use it as its former class.
TPersistent::~TPersistent() {
    if (!FWatchers) return;
    // A watcher told may stop watching others, or this object: take each one off before telling it.
    while (!FWatchers->empty()) {
        TFreeWatcher* watcher = FWatchers->back();
        FWatchers->pop_back();
        auto& watched = watcher->FWatched;
        // The watcher forgets this object before it is told, so an UnwatchAll inside
        // PersistentFreed does not reach back to it.
        watched.erase(std::find(watched.begin(), watched.end(), this));
        watcher->PersistentFreed(this);
    }
}

// Reached when the target's class has no rule of its own for the source: the source is then asked
// to write itself into the target. If it does not know how either, AssignTo raises.
void TPersistent::Assign(TPersistent* source) {
    if (source) {
        source->AssignTo(this);
        return;
    }
    AssignError(nullptr);
}

// Raised through dest, so the message names the source first and the target second.
void TPersistent::AssignTo(TPersistent* dest) { dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* source) {
    std::string sourceName = source ? std::string(source->ClassName()) : std::string("nil");
    throw EConvertError(Format(SAssignError, {sourceName, ClassName()}));
}

std::string TPersistent::GetNamePath() const { return std::string(ClassName()); }

// ---------------------------------------------------------------------------------------------------
// TComponent

void TComponent::DeclareProperties(TPublish<TComponent>& p) {
    p.Property("Name", &TComponent::Name, &TComponent::SetName)
        .Property("Tag", &TComponent::Tag, &TComponent::SetTag);
}

// The derived constructors have not run yet, so the owner's opInsert notice arrives for a
// component that is only partly built and still has no name.
TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Marks the whole tree of owned components before any notice goes out.
    Destroying();
    // Tell everyone who asked; each side forgets the other as it goes.
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        // Taken off before the call, so the loop ends even if the other side changes the links
        // from its Notification.
        FFreeNotifies.pop_back();
        other->RemoveNotification(this);
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    // Skipped when the owner is the one deleting this component, since DestroyComponents has by
    // then cleared FOwner.
    if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount()) throw EListError(Format(SListIndexError, {index}));
    return FComponents[static_cast<size_t>(index)];
}

// The index is searched for on each call and is -1 without an owner.
int TComponent::ComponentIndex() const {
    if (!FOwner) return -1;
    auto& list = FOwner->FComponents;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    // An empty name finds nothing, as any number of components may be unnamed.
    if (name.empty()) return nullptr;
    for (TComponent* c : FComponents)
        if (SameText(c->FName, name)) return c;
    return nullptr;
}

// All checks come before the store, so a refused name leaves the old one in place. The empty name
// is accepted and takes no part in the test for duplicates.
void TComponent::SetName(const std::string& name) {
    if (name == FName) return;
    if (!name.empty()) {
        // An identifier: a letter or underscore, then letters, digits or underscores.
        bool valid = !(name[0] >= '0' && name[0] <= '9');
        // "Button2" passes, "2Button" fails for its first character and "My Button" for the space.
        // Letters outside ASCII are refused too.
        for (char ch : name) {
            bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
            valid = valid && ok;
        }
        if (!valid) throw EComponentError(Format(SInvalidName, {name}));
    }
    // The owner compares the name with the component's siblings; without an owner a null component
    // is passed and there is nothing to compare.
    if (FOwner)
        FOwner->ValidateRename(this, FName, name);
    else
        ValidateRename(nullptr, FName, name);
    FName = name;
}

void TComponent::ValidateRename(TComponent* component, const std::string& curName, const std::string& newName) {
    (void)curName;
    if (component && !newName.empty()) {
        TComponent* other = FindComponent(newName);
        // Finding the component itself is no clash, so "edit1" can be renamed "Edit1" although the
        // search ignores case.
        if (other && other != component)
            throw EComponentError(Format(SDuplicateName, {newName}));
    }
}

void TComponent::InsertComponent(TComponent* component) {
    // A component has one owner at a time, so it leaves the old one, with its opRemove notice,
    // before it joins this one.
    if (component->FOwner) component->FOwner->RemoveComponent(component);
    if (!component->FName.empty()) ValidateRename(component, {}, component->FName);
    Insert(component);
    // Sent after the insertion, so the new component is among those told.
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    // Sent while the component is still listed with its owner set, so handlers can still look at
    // both.
    Notification(component, opRemove);
    Remove(component);
}

// Insert and Remove change both sides of the ownership link together and send no notice;
// InsertComponent and RemoveComponent add that.
void TComponent::Insert(TComponent* component) {
    FComponents.push_back(component);
    component->FOwner = this;
}

void TComponent::Remove(TComponent* component) {
    auto it = std::find(FComponents.begin(), FComponents.end(), component);
    if (it != FComponents.end()) FComponents.erase(it);
    component->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
    // Each destructor removes its component from this list through RemoveComponent.
    while (!FComponents.empty()) {
        TComponent* c = FComponents.back();
        // Taking c off first clears its FOwner, so its destructor does not call RemoveComponent
        // and the siblings are sent no opRemove through the owner. It also makes the list shorter
        // before each delete, which ends the loop.
        Remove(c);
        delete c;
    }
}

void TComponent::Destroying() {
    // The state is set before descending, so a second call, as from each child's own destructor,
    // returns at once.
    if (FComponentState.Contains(csDestroying)) return;
    FComponentState.Include(csDestroying);
    for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    // The component is going, so the free notification links in both directions are dropped before
    // the owned components are told.
    if (operation == opRemove && component) RemoveFreeNotification(component);
    // Iterate by index from the end: a notified component may free others.
    for (int i = ComponentCount() - 1; i >= 0; --i) {
        // If the component at 4 of five frees three others, two remain: 3 and 2 are skipped and
        // the loop goes on at 1.
        if (i >= ComponentCount()) continue;
        FComponents[static_cast<size_t>(i)]->Notification(component, operation);
    }
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    // Components with the same owner need no link, because RemoveComponent on the owner already
    // notifies all of them.
    if (!FOwner || component->FOwner != FOwner) {
        if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
            FFreeNotifies.push_back(component);
            // Makes the link mutual. A calls B, B adds A and calls A again, and A finds B already
            // listed, which ends the recursion.
            component->FreeNotification(this);
        }
    }
    FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    RemoveNotification(component);
    component->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* component) {
    auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component);
    if (it != FFreeNotifies.end()) FFreeNotifies.erase(it);
    // The flag goes with the last link.
    if (FFreeNotifies.empty()) FComponentState.Exclude(csFreeNotification);
}

// Reaches the components owned now; one inserted later does not take the state over from its
// owner.
void TComponent::SetDesigning(bool value) {
    if (value)
        FComponentState.Include(csDesigning);
    else
        FComponentState.Exclude(csDesigning);
    for (TComponent* c : FComponents) c->SetDesigning(value);
}

// ---------------------------------------------------------------------------------------------------
// TList

void TList::Error(int index) { throw EListError(Format(SListIndexError, {index})); }

void* TList::Items(int index) const {
    if (index < 0 || index >= Count()) Error(index);
    return FItems[static_cast<size_t>(index)];
}

void TList::SetItems(int index, void* item) {
    if (index < 0 || index >= Count()) Error(index);
    FItems[static_cast<size_t>(index)] = item;
}

int TList::Add(void* item) {
    FItems.push_back(item);
    return Count() - 1;
}

void TList::Insert(int index, void* item) {
    // Count() itself is a valid index here and appends.
    if (index < 0 || index > Count()) Error(index);
    FItems.insert(FItems.begin() + index, item);
}

void TList::Delete(int index) {
    if (index < 0 || index >= Count()) Error(index);
    FItems.erase(FItems.begin() + index);
}

// Removes the first match only and returns the index it had, or -1.
int TList::Remove(void* item) {
    int i = IndexOf(item);
    if (i >= 0) Delete(i);
    return i;
}

int TList::IndexOf(void* item) const {
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TList::Exchange(int index1, int index2) {
    if (index1 < 0 || index1 >= Count()) Error(index1);
    if (index2 < 0 || index2 >= Count()) Error(index2);
    std::swap(FItems[static_cast<size_t>(index1)], FItems[static_cast<size_t>(index2)]);
}

void TList::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    // Both indices are checked before the list is touched.
    if (newIndex < 0 || newIndex >= Count()) Error(newIndex);
    void* item = Items(curIndex);
    FItems.erase(FItems.begin() + curIndex);
    // newIndex counts positions after the removal: moving 0 to 2 in a, b, c, d gives b, c, a, d.
    FItems.insert(FItems.begin() + newIndex, item);
}

void TList::Clear() { FItems.clear(); }

void TList::Sort(const std::function<int(void*, void*)>& compare) {
    // Items that compare equal keep their order. The comparison has to be consistent, with a
    // negative result meaning that a comes first.
    std::stable_sort(FItems.begin(), FItems.end(), [&](void* a, void* b) { return compare(a, b) < 0; });
}

void TList::InsertItems(int index, std::span<void* const> items) {
    if (index < 0 || index > Count()) Error(index);
    // The items must not be a view into this same list, which the vector's range insert does not
    // allow.
    FItems.insert(FItems.begin() + index, items.begin(), items.end());
}

void TList::DeleteItems(int index, int count) {
    if (count <= 0) return;
    // Reports the last index asked for when the range is too long: deleting 4 items from index 3
    // of a list of five reports 6.
    if (index < 0 || index + count > Count()) Error(index < 0 ? index : index + count - 1);
    FItems.erase(FItems.begin() + index, FItems.begin() + index + count);
}

// Drops the null entries; those behind them move up, so indices kept from before no longer hold.
void TList::Pack() { std::erase(FItems, nullptr); }

// ---------------------------------------------------------------------------------------------------
// TComponentList

TPersistent* TComponentList::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError(Format(SListIndexError, {index}));
    return FList[static_cast<size_t>(index)];
}

// Stores the pointer as it is, duplicates included.
int TComponentList::Add(TPersistent* item) {
    FList.push_back(item);
    return Count() - 1;
}

int TComponentList::IndexOf(TPersistent* item) const {
    auto it = std::find(FList.begin(), FList.end(), item);
    return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

int TComponentList::Remove(TPersistent* item) {
    int i = IndexOf(item);
    if (i >= 0) FList.erase(FList.begin() + i);
    return i;
}

void TComponentList::Delete(int index) {
    // Called only for its range check, which raises before the erase.
    Items(index);
    FList.erase(FList.begin() + index);
}

// Equal means the same objects in the same order; a null list equals none.
bool TComponentList::Equals(const TComponentList* other) const { return other && FList == other->FList; }

// ---------------------------------------------------------------------------------------------------
// TStrings

void TStrings::SetStrings(int index, const std::string& s) {
    // Read first, because Delete discards the object along with the text.
    TObject* obj = Objects(index);
    BeginUpdate();
    try {
        Delete(index);
        InsertObject(index, s, obj);
    } catch (...) {
        // The update is closed on failure too, or the count would stay above 0 and hold back later
        // change events.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TStrings::Add(const std::string& s) {
    int index = Count();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const std::string& s, TObject* obj) {
    int index = Add(s);
    SetObjects(index, obj);
    return index;
}

void TStrings::AddStrings(const TStrings* strings) {
    BeginUpdate();
    try {
        for (int i = 0; i < strings->Count(); ++i) AddObject(strings->Strings(i), strings->Objects(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::InsertObject(int index, const std::string& s, TObject* obj) {
    Insert(index, s);
    SetObjects(index, obj);
}

void TStrings::Exchange(int index1, int index2) {
    BeginUpdate();
    try {
        // All texts and objects are read before the first write, which would otherwise overwrite
        // one of them.
        std::string s1 = Strings(index1), s2 = Strings(index2);
        TObject *o1 = Objects(index1), *o2 = Objects(index2);
        SetStrings(index1, s2);
        SetObjects(index1, o2);
        SetStrings(index2, s1);
        SetObjects(index2, o1);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    BeginUpdate();
    try {
        std::string s = Strings(curIndex);
        TObject* obj = Objects(curIndex);
        Delete(curIndex);
        // newIndex is the position after the deletion, as in TList::Move.
        InsertObject(newIndex, s, obj);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TStrings::IndexOf(std::string_view s) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(Strings(i), s)) return i;
    return -1;
}

int TStrings::IndexOfObject(const TObject* obj) const {
    for (int i = 0; i < Count(); ++i)
        if (Objects(i) == obj) return i;
    return -1;
}

std::string TStrings::Names(int index) const {
    std::string s = Strings(index);
    auto eq = s.find('=');
    // The name ends at the first equals sign: "a=b=c" gives "a", and a line without one gives an
    // empty name.
    return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

int TStrings::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        std::string s = Strings(i);
        auto eq = s.find('=');
        if (eq != std::string::npos && SameText(std::string_view(s).substr(0, eq), name)) return i;
    }
    return -1;
}

// Gives everything behind the first equals sign, so "Path=a=b" yields "a=b". A missing name and an
// empty value both give the empty string.
std::string TStrings::Values(std::string_view name) const {
    int i = IndexOfName(name);
    if (i < 0) return {};
    std::string s = Strings(i);
    // The sign is sure to be found, since IndexOfName returns only lines that have one.
    return s.substr(s.find('=') + 1);
}

std::string TStrings::Text() const {
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        out += Strings(i);
        // The last line gets its break too; SetText adds no empty line for it, so lines without
        // breaks of their own survive the round trip.
        out += '\n';
    }
    return out;
}

void TStrings::SetText(std::string_view text) {
    BeginUpdate();
    try {
        Clear();
        size_t pos = 0;
        while (pos < text.size()) {
            // CR, LF and the pair CR LF each end one line: "a\r\n\r\nb" gives "a", an empty line
            // and "b".
            size_t end = text.find_first_of("\r\n", pos);
            if (end == std::string_view::npos) end = text.size();
            Add(std::string(text.substr(pos, end - pos)));
            // Steps over the LF of a pair, which would otherwise count as another, empty line.
            if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
            pos = end + 1;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::string TStrings::CommaText() const {
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        if (i) out += ',';
        std::string s = Strings(i);
        // An empty entry is quoted so that it stays visible: a list with one empty string gives ""
        // in quotes, a list without entries gives no text at all.
        bool quote = s.empty() || s.find_first_of(" ,\"") != std::string::npos;
        if (!quote) {
            // The cast keeps bytes above 127, as in UTF-8 text, from being negative and so
            // counting as control characters.
            for (char c : s) quote = quote || static_cast<unsigned char>(c) < ' ';
        }
        if (quote) {
            out += '"';
            for (char c : s) {
                // A quote inside the entry is doubled, so x"y is written as "x""y".
                if (c == '"') out += '"';
                out += c;
            }
            out += '"';
        } else {
            out += s;
        }
    }
    return out;
}

void TStrings::Assign(TPersistent* source) {
    if (Is<TStrings>(source)) {
        auto* other = static_cast<TStrings*>(source);
        // Clear would otherwise empty the source before it was copied.
        if (other == this) return;
        BeginUpdate();
        try {
            Clear();
            AddStrings(other);
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
        return;
    }
    // Any other source is asked, through its AssignTo, to write itself into this list.
    TPersistent::Assign(source);
}

// Compares the texts exactly, case included, and ignores the attached objects.
bool TStrings::Equals(const TStrings* other) const {
    if (!other || other->Count() != Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (Strings(i) != other->Strings(i)) return false;
    return true;
}

void TStrings::BeginUpdate() {
    // The state change is announced while the count is still 0, so Changing reaches the handlers.
    if (FUpdateCount == 0) SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate() {
    // A surplus call is ignored, so the count does not go below 0.
    if (FUpdateCount == 0) return;
    // The count is already 0 when the state changes, so Changed passes its own test and one event
    // covers the whole nested update.
    if (--FUpdateCount == 0) SetUpdateState(false);
}

// ---------------------------------------------------------------------------------------------------
// TStringList

void TStringList::CheckIndex(int index, bool allowEnd) const {
    // With three items, 0 to 2 can be read, while an insertion may also use 3.
    int limit = allowEnd ? Count() : Count() - 1;
    if (index < 0 || index > limit) throw EStringListError(Format(SListIndexError, {index}));
}

// Sorting and searching both compare through here; if they differed, the binary search in Find
// would miss entries.
int TStringList::Compare(std::string_view a, std::string_view b) const {
    return FCaseSensitive ? CompareStr(a, b) : CompareText(a, b);
}

std::string TStringList::Strings(int index) const {
    CheckIndex(index);
    return FList[static_cast<size_t>(index)].Text;
}

void TStringList::SetStrings(int index, const std::string& s) {
    // A new text could break the sort order, so a sorted list refuses it.
    if (FSorted) throw EStringListError(SSortedListError);
    CheckIndex(index);
    Changing();
    FList[static_cast<size_t>(index)].Text = s;
    Changed();
}

TObject* TStringList::Objects(int index) const {
    CheckIndex(index);
    return FList[static_cast<size_t>(index)].Object;
}

// Allowed on a sorted list, since the order depends on the texts alone.
void TStringList::SetObjects(int index, TObject* obj) {
    CheckIndex(index);
    Changing();
    FList[static_cast<size_t>(index)].Object = obj;
    Changed();
}

int TStringList::Add(const std::string& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const std::string& s, TObject* obj) {
    int index;
    if (!FSorted) {
        // An unsorted list appends without looking for duplicates, whatever FDuplicates says.
        index = Count();
    } else if (Find(s, index)) {
        switch (FDuplicates) {
        case dupIgnore:
            // The entry already there keeps its own object; obj is not stored.
            return index;
        case dupError:
            throw EStringListError(SDuplicateString);
        case dupAccept:
            break;
        }
    }
    // In a sorted list index is the place Find worked out, which for an accepted duplicate is just
    // before the first equal entry.
    InsertItem(index, s, obj);
    return index;
}

void TStringList::Insert(int index, const std::string& s) {
    if (FSorted) throw EStringListError(SSortedListError);
    CheckIndex(index, true);
    InsertItem(index, s, nullptr);
}

// Checks neither the index nor the order; its callers have settled both.
void TStringList::InsertItem(int index, const std::string& s, TObject* obj) {
    Changing();
    FList.insert(FList.begin() + index, Item{s, obj});
    Changed();
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    Changing();
    FList.erase(FList.begin() + index);
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list raises no events.
    if (FList.empty()) return;
    Changing();
    FList.clear();
    Changed();
}

void TStringList::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    std::swap(FList[static_cast<size_t>(index1)], FList[static_cast<size_t>(index2)]);
    Changed();
}

// Both ways give the first equal entry; Find may be used only when the list is sorted.
int TStringList::IndexOf(std::string_view s) const {
    if (!FSorted) {
        for (int i = 0; i < Count(); ++i)
            if (Compare(FList[static_cast<size_t>(i)].Text, s) == 0) return i;
        return -1;
    }
    int index;
    return Find(s, index) ? index : -1;
}

bool TStringList::Find(std::string_view s, int& index) const {
    // Lower bound, so that with duplicates the first equal entry is found.
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = Compare(FList[static_cast<size_t>(mid)].Text, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) found = true;
        }
    }
    // Set whether or not the text was found. In a, b, b, c a search for "b" ends with lo at 1, the
    // first match; "bb" ends at 3, where it would be inserted. An empty list gives 0.
    index = lo;
    return found;
}

void TStringList::Sort() {
    CustomSort([](TStringList* list, int a, int b) {
        return list->Compare(list->FList[static_cast<size_t>(a)].Text, list->FList[static_cast<size_t>(b)].Text);
    });
}

void TStringList::CustomSort(const std::function<int(TStringList*, int, int)>& compare) {
    if (Count() < 2) return;
    Changing();
    // Sort a permutation so the comparison can look items up by index.
    std::vector<int> order(FList.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // The strings stay in place during the sort because compare reads them by index, so it must
    // not change the list. Equal entries keep their order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(FList.size());
    for (int i : order) sorted.push_back(std::move(FList[static_cast<size_t>(i)]));
    FList = std::move(sorted);
    Changed();
}

void TStringList::SetSorted(bool value) {
    if (FSorted == value) return;
    // FSorted becomes true only once the order holds, since IndexOf and AddObject rely on it for
    // the binary search. Switching it off leaves the order as it is.
    if (value) Sort();
    FSorted = value;
}

void TStringList::SetCaseSensitive(bool value) {
    if (FCaseSensitive == value) return;
    FCaseSensitive = value;
    // The other comparison can order the same texts differently, so the list is sorted again
    // before the next search.
    if (FSorted) Sort();
}

// BeginUpdate and EndUpdate call this while the count is 0, which lets the events through the
// tests below.
void TStringList::SetUpdateState(bool updating) {
    if (updating)
        Changing();
    else
        Changed();
}

void TStringList::Changing() {
    // Silent while an update is open, so a bulk change raises one OnChanging and one OnChange, not
    // a pair per item.
    if (UpdateCount() == 0) OnChanging(this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0) OnChange(this);
}

} // namespace tavrin
