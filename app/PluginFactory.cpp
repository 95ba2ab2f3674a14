// The factory hosts and the standalone wrapper call.
#include "VirtualAmplifierPlugin.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VirtualAmplifierPlugin();
}
