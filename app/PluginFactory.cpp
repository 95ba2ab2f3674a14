// Where the processor meets the rest of the program: the factory hosts and the standalone
// wrapper call, and the editor the processor hands out (kept here so engine/ stays GUI-free).
#include "VirtualAmplifierEditor.h"
#include "VirtualAmplifierProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VirtualAmplifierProcessor();
}

juce::AudioProcessorEditor* VirtualAmplifierProcessor::createEditor()
{
    return new VirtualAmplifierEditor (*this);
}
