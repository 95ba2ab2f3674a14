/*
 * Gives the host a new editor bound to this processor.
 */
#include "VirtualAmplifierPlugin.h"

#include "VirtualAmplifierEditor.h"

juce::AudioProcessorEditor* VirtualAmplifierPlugin::createEditor()
{
    return new VirtualAmplifierEditor (*this);
}
