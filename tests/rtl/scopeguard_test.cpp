// The scope guard runs its step exactly once when its scope ends, whether by falling off the end, by
// return or by an exception passing through.
#include "platform/rtl/scopeguard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace tavrin;

namespace {

std::string Leave(int how, std::string& trace) {
    TScopeGuard done{[&] { trace += "guard;"; }};
    trace += "body;";
    if (how == 1) return "returned";
    if (how == 2) throw std::runtime_error("thrown");
    trace += "end;";
    return "fell off";
}

TEST(ScopeGuard, RunsOnceAfterTheBodyHoweverTheScopeEnds) {
    std::string trace;
    EXPECT_EQ(Leave(0, trace), "fell off");
    EXPECT_EQ(trace, "body;end;guard;");

    trace.clear();
    EXPECT_EQ(Leave(1, trace), "returned");
    EXPECT_EQ(trace, "body;guard;");

    trace.clear();
    EXPECT_THROW(Leave(2, trace), std::runtime_error);
    EXPECT_EQ(trace, "body;guard;");
}

TEST(ScopeGuard, NestedGuardsRunInReverseOrder) {
    std::string trace;
    {
        TScopeGuard outer{[&] { trace += "outer;"; }};
        TScopeGuard inner{[&] { trace += "inner;"; }};
    }
    EXPECT_EQ(trace, "inner;outer;");
}

} // namespace
