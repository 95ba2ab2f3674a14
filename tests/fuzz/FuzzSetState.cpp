// setStateInformation on arbitrary bytes, then processing with whatever it restored.
#include "FuzzSupport.h"

#include <array>

namespace
{
// One processor for the whole run: a new one costs a loader thread per input. Each input
// starts from the defaults and a fresh preparation.
VirtualAmplifierProcessor* processor = nullptr;

std::array<float, ParameterTable::numParameters> snapshot (VirtualAmplifierProcessor& p)
{
    std::array<float, ParameterTable::numParameters> values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = p.parameterState.getRawParameterValue (ParameterTable::specs()[i].id)->load();
    return values;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();
    processor = new VirtualAmplifierProcessor();
    std::atexit ([] { delete processor; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = *processor;
    p.resetAllParameters();
    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);

    p.setStateInformation (data, (int) size);
    fuzz::expectParametersInRange (p);
    const auto restored = snapshot (p);
    const float restoredPower = p.parameterState.getRawParameterValue (ParamIDs::power)->load();

    // The state may switch the power off; play it as restored, then with the power on.
    fuzz::playAndCheck (p, 4);
    p.parameterState.getParameter (ParamIDs::power)->setValueNotifyingHost (1.0f);
    fuzz::playAndCheck (p, 4);

    // What was restored saves as a block that restores the same values.
    p.parameterState.getParameter (ParamIDs::power)->setValueNotifyingHost (restoredPower > 0.5f ? 1.0f : 0.0f);
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    p.resetAllParameters();
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    const auto again = snapshot (p);
    for (size_t i = 0; i < again.size(); ++i)
    {
        const auto& spec = ParameterTable::specs()[i];
        if (std::abs (again[i] - restored[i]) > 1.0e-5f * (spec.maximum - spec.minimum))
        {
            std::fprintf (stderr, "%s: %g restored, %g after saving and restoring\n", spec.id, restored[i], again[i]);
            fuzz::fail ("state does not round-trip");
        }
    }
    return 0;
}
