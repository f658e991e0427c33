// Persistent objects, components with ownership and free notification, and the basic lists.
#pragma once

#include "platform/classes/identifiers.h"
#include "platform/classes/typinfo.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#pragma GCC visibility push(default)

namespace tavrin {

// ---------------------------------------------------------------------------------------------------

class TPersistent;

// Told when a persistent object it watches is destroyed: what free notification is to components,
// for any persistent object (a control's font, a list's strings), which has no notification of its
// own. Two-way: a watcher that goes first stops watching.
class TFreeWatcher {
public:
    TFreeWatcher() = default;
    TFreeWatcher(const TFreeWatcher&) = delete;
    TFreeWatcher& operator=(const TFreeWatcher&) = delete;

    // Watches object (once, however often asked); nothing for nil.
    void Watch(TPersistent* object);
    void Unwatch(TPersistent* object);
    void UnwatchAll();

protected:
    ~TFreeWatcher();
    // object is being destroyed, its own parts already gone: only its address may be used. Must not
    // raise. The object is no longer watched when this is called.
    virtual void PersistentFreed(TPersistent* object) = 0;

private:
    friend class TPersistent;
    std::vector<TPersistent*> FWatched; // not owned
};

// An object whose state can be copied to another through Assign.
class TPersistent : public TObject {
    T_CLASS(TPersistent, TObject)
public:
    TPersistent() = default;
    // Tells the watchers (TFreeWatcher) that the object is gone.
    ~TPersistent() override;

    // Copies source's state into this object. The default asks source to AssignTo this object and
    // raises EConvertError "Cannot assign a %s to a %s" when neither side knows the other.
    virtual void Assign(TPersistent* source);
    // The name a designer shows for this object (a component's Name).
    virtual std::string GetNamePath() const;

protected:
    virtual void AssignTo(TPersistent* dest);
    // The object that owns this one as a sub-object, if any.
    virtual TPersistent* GetOwner() const { return nullptr; }

private:
    friend class TFreeWatcher;
    [[noreturn]] void AssignError(TPersistent* source);
    // Most objects are never watched: the list is made by the first watcher.
    std::unique_ptr<std::vector<TFreeWatcher*>> FWatchers; // not owned
};

// ---------------------------------------------------------------------------------------------------

T_ENUM(TComponentStateItem, csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating,
       csFixups, csFreeNotification, csInline, csDesignInstance)
using TComponentState = TSet<TComponentStateItem>;
enum TOperation : uint8_t { opInsert, opRemove };

// A component: owned by another component, which frees it; named; told of the death of the components
// it asked about (FreeNotification), in both directions.
//
// Destruction order: a descendant whose destructor still needs its components or its virtual
// behaviour calls Destroying() and DestroyComponents() first thing in its own destructor; the rest
// happens in ~TComponent.
class TComponent : public TPersistent {
    T_CLASS(TComponent, TPersistent)
public:
    static void DeclareProperties(TPublish<TComponent>& p);
    explicit TComponent(TComponent* owner = nullptr);
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const;
    // Index within the owner's component list, or -1 without an owner.
    int ComponentIndex() const;
    TComponent* FindComponent(std::string_view name) const;

    const std::string& Name() const { return FName; }
    virtual void SetName(const std::string& name);
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }
    TComponentState ComponentState() const { return FComponentState; }

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Frees every owned component, last first.
    void DestroyComponents();
    // Marks the component as being destroyed (csDestroying) and tells its owned components.
    void Destroying();

    // Asks to be told (Notification with opRemove) when component is destroyed; it is told the same
    // of this component. Components with the same owner are told through their owner instead.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    std::string GetNamePath() const override { return FName; }

    // Test and designer support: set or clear state flags such as csDesigning.
    void SetDesigning(bool value);

protected:
    // Told when another component is inserted into or removed from the owner, or is destroyed after
    // FreeNotification. The default passes it on to the owned components.
    virtual void Notification(TComponent* component, TOperation operation);
    virtual void ValidateRename(TComponent* component, const std::string& curName, const std::string& newName);
    TPersistent* GetOwner() const override { return FOwner; }

    TComponentState FComponentState;

private:
    void Insert(TComponent* component);
    void Remove(TComponent* component);
    void RemoveNotification(TComponent* component);

    TComponent* FOwner = nullptr;
    std::string FName;
    int FTag = 0;
    std::vector<TComponent*> FComponents;    // owned
    std::vector<TComponent*> FFreeNotifies; // not owned
};

// ---------------------------------------------------------------------------------------------------

// A list of untyped pointers. Does not own what it holds.
class TList : public TObject {
    T_CLASS(TList, TObject)
public:
    TList() = default;
    ~TList() override = default;

    int Count() const { return static_cast<int>(FItems.size()); }
    void* Items(int index) const;
    void SetItems(int index, void* item);
    int Add(void* item);
    void Insert(int index, void* item);
    void Delete(int index);
    // Removes the first occurrence; returns its former index or -1.
    int Remove(void* item);
    int IndexOf(void* item) const;
    void* First() const { return Items(0); }
    void* Last() const { return Items(Count() - 1); }
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    virtual void Clear();
    void Sort(const std::function<int(void*, void*)>& compare);
    // Batch forms: one move of the tail, however many items.
    void InsertItems(int index, std::span<void* const> items);
    void DeleteItems(int index, int count);
    // Removes the null entries.
    void Pack();

protected:
    [[noreturn]] static void Error(int index);
    std::vector<void*> FItems;
};

// The framework's list of selected objects: persistent objects, not owned.
class TComponentList : public TObject {
    T_CLASS(TComponentList, TObject)
public:
    TComponentList() = default;

    int Count() const { return static_cast<int>(FList.size()); }
    TPersistent* Items(int index) const;
    int Add(TPersistent* item);
    int IndexOf(TPersistent* item) const;
    int Remove(TPersistent* item);
    void Delete(int index);
    void Clear() { FList.clear(); }
    bool Equals(const TComponentList* other) const;

private:
    std::vector<TPersistent*> FList;
};

// ---------------------------------------------------------------------------------------------------

T_ENUM(TDuplicates, dupIgnore, dupAccept, dupError)

// Strings with attached objects. Batch updates (BeginUpdate/EndUpdate) hold change notices back until
// the outermost EndUpdate.
class TStrings : public TPersistent {
    T_CLASS(TStrings, TPersistent)
public:
    TStrings() = default;

    virtual int Count() const = 0;
    virtual std::string Strings(int index) const = 0;
    virtual void SetStrings(int index, const std::string& s);
    virtual TObject* Objects(int index) const = 0;
    virtual void SetObjects(int index, TObject* obj) = 0;

    virtual int Add(const std::string& s);
    virtual int AddObject(const std::string& s, TObject* obj);
    void AddStrings(const TStrings* strings);
    virtual void Insert(int index, const std::string& s) = 0;
    void InsertObject(int index, const std::string& s, TObject* obj);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    // Index of the first string equal to s without regard to letter case, or -1.
    virtual int IndexOf(std::string_view s) const;
    int IndexOfObject(const TObject* obj) const;
    int IndexOfName(std::string_view name) const;
    std::string Names(int index) const;
    std::string Values(std::string_view name) const;

    // The strings, each followed by a line break.
    std::string Text() const;
    void SetText(std::string_view text);
    std::string CommaText() const;

    void Assign(TPersistent* source) override;
    bool Equals(const TStrings* other) const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

protected:
    // Called at the first BeginUpdate (true) and the last EndUpdate (false).
    virtual void SetUpdateState(bool updating) { (void)updating; }

private:
    int FUpdateCount = 0;
};

// A list of strings with objects; optionally sorted (without regard to letter case by default).
// The list never owns its objects.
class TStringList : public TStrings {
    T_CLASS(TStringList, TStrings)
public:
    TStringList() = default;

    int Count() const override { return static_cast<int>(FList.size()); }
    std::string Strings(int index) const override;
    void SetStrings(int index, const std::string& s) override;
    TObject* Objects(int index) const override;
    void SetObjects(int index, TObject* obj) override;

    int Add(const std::string& s) override;
    int AddObject(const std::string& s, TObject* obj) override;
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int index1, int index2) override;
    int IndexOf(std::string_view s) const override;
    // Binary search in a sorted list: true with the index when found, else the insertion index.
    bool Find(std::string_view s, int& index) const;
    void Sort();
    void CustomSort(const std::function<int(TStringList*, int, int)>& compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates value) { FDuplicates = value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value);

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void SetUpdateState(bool updating) override;
    virtual void Changed();
    virtual void Changing();

private:
    struct Item {
        std::string Text;
        TObject* Object = nullptr;
    };
    int Compare(std::string_view a, std::string_view b) const;
    void CheckIndex(int index, bool allowEnd = false) const;
    void InsertItem(int index, const std::string& s, TObject* obj);

    std::vector<Item> FList;
    bool FSorted = false;
    bool FCaseSensitive = false;
    TDuplicates FDuplicates = dupIgnore;
};

} // namespace tavrin

#pragma GCC visibility pop
