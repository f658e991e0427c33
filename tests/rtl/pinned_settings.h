// Tests read and write the global settings; each test starts from the defaults and leaves them as found.
#pragma once

#include <gtest/gtest.h>

#include "platform/rtl/sysutils.h"

using namespace tavrin;

class PinnedSettings : public ::testing::Test {
protected:
    void SetUp() override {
        FSaved = FormatSettings;
        FormatSettings = DefaultFormatSettings();
    }
    void TearDown() override { FormatSettings = FSaved; }

private:
    TFormatSettings FSaved;
};

// The message of the exception of type E that `call` raises, or a failure when it raises none.
template <class E, class F> std::string MessageOf(F call) {
    try {
        call();
    } catch (const E& e) {
        return e.Message();
    }
    ADD_FAILURE() << "no exception raised";
    return {};
}
