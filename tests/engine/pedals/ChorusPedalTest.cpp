// The chorus pedal against the framework's chorus, bit for bit.
#include "FrameworkStages.h"
#include "PedalTestSupport.h"

using namespace pedal_testing;
using framework_stages::FrameworkChorus;

TEST (PedalVectorEquivalence, ChorusMatchesTheFrameworkChorus)
{
    expectIdenticalEverywhere<FrameworkChorus, ChorusPedal> (chorusSettings, 0.4);
}
