// The compressor pedal against the framework's compressor, bit for bit.
#include "FrameworkStages.h"
#include "PedalTestSupport.h"

using namespace pedal_testing;
using framework_stages::FrameworkCompressor;

TEST (PedalVectorEquivalence, CompressorMatchesTheFrameworkCompressor)
{
    expectIdenticalEverywhere<FrameworkCompressor, CompressorPedal> (compressorSettings, 0.4);
}
