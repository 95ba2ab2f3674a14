// --jobs is bounded by what the machine can hold, and a request beyond it is refused.
#include "RenderToolSupport.h"

#include "RenderOptions.h"

using namespace render_testing;

TEST (RenderJobs, LimitFollowsCoresAndMemory)
{
    struct Case { int cores; juce::int64 megabytes; int limit; };
    const Case cases[] {
        { 2, 16384, 8 },          // four per core
        { 64, 1000, 7 },          // 128 MB each, whole jobs only
        { 8, 100, 1 },            // never none
        { 0, 4096, 4 },           // cores unknown: taken as one
        { 4, 0, 16 },             // memory unknown: the cores alone
        { 4096, 1 << 30, 1024 },  // never more than the command line allows
    };
    for (const auto& c : cases)
        EXPECT_EQ (jobLimit (c.cores, c.megabytes), c.limit) << c.cores << " cores, " << c.megabytes << " MB";

    EXPECT_GE (defaultJobs(), 1);
    EXPECT_LE (defaultJobs(), maximumJobs());
}

TEST_F (RenderTool, JobsBeyondTheMachinesLimitAreRefused)
{
    const auto out = dir.getChildFile ("out");
    ASSERT_TRUE (out.createDirectory());
    const int limit = maximumJobs();

    const auto tooMany = juce::String (limit + 1);
    auto result = runRender ({ "--out-dir", out.getFullPathName(), input.getFullPathName(), "--jobs", tooMany });
    EXPECT_EQ (result.exitCode, 255);
    EXPECT_EQ (result.output.trim(), "brontal-render: --jobs must be a whole number from 1 to " + juce::String (limit)
                                         + " (this machine's limit), not '" + tooMany + "'");
    EXPECT_FALSE (out.getChildFile ("in.wav").exists());

    result = runRender ({ "--out-dir", out.getFullPathName(), input.getFullPathName(), "--jobs", juce::String (limit), "--no-tail" });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ (readAll (out.getChildFile ("in.wav")).getNumSamples(), 24000);
}
