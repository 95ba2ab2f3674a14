// Where the processor meets the rest of the program: the factory hosts and the standalone
// wrapper call, and the editor the processor hands out (kept here so engine/ stays GUI-free).
#include "VirtualAmplifierProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VirtualAmplifierProcessor();
}

juce::AudioProcessorEditor* VirtualAmplifierProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
