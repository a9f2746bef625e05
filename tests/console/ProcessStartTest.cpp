#include "tests/support/RecordingProcessStarter.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

using Calls = std::vector<RecordingProcessStarter::Call>;

TEST(ProcessStartSeam, WinExecGoesToTheCurrentStarterWhileTheOverrideLives)
{
    RecordingProcessStarter recorder(42);
    {
        const ScopedOverride<ProcessStarter> override(recorder);
        EXPECT_EQ(WinExec("batch.bat", SW_SHOW_VALUE), 42u);
        EXPECT_EQ(WinExec(nullptr, SW_SHOW_VALUE), WINEXEC_FILE_NOT_FOUND);
    }
    EXPECT_EQ(recorder.Calls(), (Calls{{"batch.bat", 5}}));
    EXPECT_EQ(&CurrentProcessStarter(), &SystemProcessStarter());
}

// An override made inside another wins while it lives and then gives the
// seam back to the outer one, not to the system.
TEST(ProcessStartSeam, OverridesNest)
{
    RecordingProcessStarter outer(40);
    RecordingProcessStarter inner(41);
    {
        const ScopedOverride<ProcessStarter> useOuter(outer);
        {
            const ScopedOverride<ProcessStarter> useInner(inner);
            EXPECT_EQ(WinExec("inner.bat", 1), 41u);
        }
        EXPECT_EQ(WinExec("outer.bat", 2), 40u);
    }
    EXPECT_EQ(inner.Calls(), (Calls{{"inner.bat", 1}}));
    EXPECT_EQ(outer.Calls(), (Calls{{"outer.bat", 2}}));
    EXPECT_EQ(&CurrentProcessStarter(), &SystemProcessStarter());
}

} // namespace
} // namespace kw
