// Objects freed while a value is written to a selection of several: the write skips them and completes
// for the others. Freed storage is kept and filled with a pattern, so a write into it shows in any build.
#include "tests/designer/fixtures.h"

#include <cstring>

using namespace tavrin;

namespace dtest {
namespace {

constexpr unsigned char kFreedByte = 0xDD;

// A component whose storage outlives it, filled with kFreedByte when it is freed.
class TKeeper : public TComponent {
    T_CLASS(TKeeper, TComponent)
    static void DeclareProperties(TPublish<TKeeper>& p);

public:
    int Value = 0;
    // Freed (deleted) by this object's setter before it stores its own value.
    TKeeper* Victim = nullptr;

    int GetValue() const { return Value; }
    void SetValue(int value) {
        if (TKeeper* victim = std::exchange(Victim, nullptr)) delete victim;
        Value = value;
    }

    static void* operator new(size_t size) {
        void* p = ::operator new(size);
        Blocks().push_back({p, size});
        return p;
    }
    static void operator delete(void* p, size_t size) noexcept { std::memset(p, kFreedByte, size); }

    // True while every freed block still holds only the pattern.
    static bool FreedUntouched() {
        for (const auto& [p, size] : Blocks()) {
            if (Live(p)) continue;
            const auto* bytes = static_cast<const unsigned char*>(p);
            for (size_t i = 0; i < size; ++i)
                if (bytes[i] != kFreedByte) return false;
        }
        return true;
    }
    static void ReleaseAll() {
        for (const auto& [p, size] : Blocks()) ::operator delete(p, size);
        Blocks().clear();
        LiveSet().clear();
    }
    TKeeper() { LiveSet().push_back(this); }
    ~TKeeper() override { std::erase(LiveSet(), this); }

private:
    static std::vector<std::pair<void*, size_t>>& Blocks() {
        static std::vector<std::pair<void*, size_t>> blocks;
        return blocks;
    }
    static std::vector<void*>& LiveSet() {
        static std::vector<void*> live;
        return live;
    }
    static bool Live(void* p) { return std::find(LiveSet().begin(), LiveSet().end(), p) != LiveSet().end(); }
};

void TKeeper::DeclareProperties(TPublish<TKeeper>& p) {
    p.Property("Value", &TKeeper::GetValue, &TKeeper::SetValue);
}

class FreedDuringWrite : public DesignerTest {
protected:
    void TearDown() override {
        TKeeper::ReleaseAll();
        DesignerTest::TearDown();
    }
};

// Which of three selected objects the first one's setter frees.
TEST_F(FreedDuringWrite, ObjectsFreedByAnEarlierSetterAreSkipped) {
    for (int victim : {1, 2}) {
        SCOPED_TRACE(victim);
        TKeeper* objects[3] = {new TKeeper, new TKeeper, new TKeeper};
        objects[0]->Victim = objects[victim];
        TRuntimeDesigner designer;
        auto editor = EditorOf({objects[0], objects[1], objects[2]}, "Value", &designer);
        ASSERT_NE(editor, nullptr);
        editor->SetValue("42");
        EXPECT_TRUE(TKeeper::FreedUntouched());
        EXPECT_EQ(objects[0]->Value, 42);
        EXPECT_EQ(objects[3 - victim]->Value, 42);
        EXPECT_EQ(designer.ModifiedCount, 1);
        delete objects[0];
        delete objects[3 - victim];
    }
}

// A watcher hears of the end of any persistent object, and watching ends from either side.
class TRecorder : public TFreeWatcher {
public:
    ~TRecorder() { UnwatchAll(); }
    std::vector<TPersistent*> Freed;

protected:
    void PersistentFreed(TPersistent* object) override { Freed.push_back(object); }
};

TEST(FreeWatcher, ToldOnceOfEachWatchedObjectAndForgottenWhenItGoesFirst) {
    auto font = std::make_unique<TTestFont>();
    auto other = std::make_unique<TTestFont>();
    TPersistent* fontAddress = font.get();
    {
        TRecorder recorder;
        recorder.Watch(font.get());
        recorder.Watch(font.get());
        recorder.Watch(other.get());
        recorder.Watch(nullptr);
        recorder.Unwatch(other.get());
        font.reset();
        EXPECT_EQ(recorder.Freed, std::vector<TPersistent*>{fontAddress});
        other.reset();
        EXPECT_EQ(recorder.Freed.size(), 1u);
        auto late = std::make_unique<TTestFont>();
        recorder.Watch(late.get());
        // The recorder goes first here: the object must not tell it later.
        font = std::move(late);
    }
    font.reset();
}

} // namespace
} // namespace dtest
