// The real dialog service of the design-time editors: each dialog starts at the value handed in, and
// the choice comes back on OK only. The modal-run hook answers instead of a user.
#include "platform/designer/stdeditors.h"
#include "platform/forms/dialogs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tavrin;

namespace {

// Runs its test twice, with the parameter saying whether the user accepts the dialog.
class DesignDialogs : public ::testing::TestWithParam<bool> {
protected:
    // Installs the hook and keeps the one it replaces. Call it once per test: a second call would
    // overwrite Previous with the test's own hook.
    void Answer(TModalRunHook hook) { Previous = SetModalRunHook(std::move(hook)); }
    // The test's hook refers to local variables of the test body, so it must be gone once that
    // body has ended.
    void TearDown() override { SetModalRunHook(std::move(Previous)); }
    TModalRunHook Previous;
};

TEST_P(DesignDialogs, PassTheValueInAndTheChoiceBackOnOkOnly) {
    bool accept = GetParam();
    TDialogService* service = DesignDialogService();
    ASSERT_NE(service, nullptr);
    std::vector<std::string> seen;
    // Identifies the dialog by its class, notes the value it opened with, then changes it. The
    // change is made before Cancel too, so the service itself has to drop it.
    Answer([&](const TModalRun& run) -> std::optional<int> {
        if (auto* d = dynamic_cast<TColorDialog*>(run.Subject)) {
            seen.push_back(ColorToString(d->Color()));
            d->SetColor(clTeal);
        } else if (auto* d = dynamic_cast<TFontDialog*>(run.Subject)) {
            seen.push_back(d->Font()->Name() + "/" + std::to_string(d->Font()->Size()));
            d->Font()->SetName("Courier New");
        } else if (auto* d = dynamic_cast<TOpenDialog*>(run.Subject)) {
            seen.push_back(d->FileName() + "|" + d->Filter());
            d->SetFileName("/media/chosen.mid");
        }
        // 1 stands for acceptance and 0 for Cancel.
        return accept ? 1 : 0;
    });

    TColor color = clRed;
    EXPECT_EQ(service->ExecuteColor(color), accept);
    EXPECT_EQ(color, accept ? clTeal : clRed);

    TFont font;
    font.SetName("Arial");
    font.SetSize(10);
    EXPECT_EQ(service->ExecuteFont(&font), accept);
    EXPECT_EQ(std::string(font.Name()), accept ? "Courier New" : "Arial");
    // The hook changes the name alone, so the size must come through both outcomes unchanged.
    EXPECT_EQ(font.Size(), 10);

    std::string file = "/media/current.wav";
    EXPECT_EQ(service->ExecuteOpenFile(file, SMediaFilter), accept);
    EXPECT_EQ(file, accept ? "/media/chosen.mid" : "/media/current.wav");

    EXPECT_EQ(seen, (std::vector<std::string>{"clRed", "Arial/10",
                                              std::string("/media/current.wav|") + SMediaFilter}));
}

INSTANTIATE_TEST_SUITE_P(OkAndCancel, DesignDialogs, ::testing::Bool());

} // namespace
