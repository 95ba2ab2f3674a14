#include "VirtualAmplifierProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VirtualAmplifierProcessor();
}
