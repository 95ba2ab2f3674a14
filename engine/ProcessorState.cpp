// The saved state: the parameter tree in and out.
#include "VirtualAmplifierProcessor.h"

#include "StateBlock.h"

void VirtualAmplifierProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameterState.copyState();
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void VirtualAmplifierProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr)
        return;

    const auto xml = StateBlock::parse (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (parameterState.state.getType()))
        return;

    // The tree handed over holds one numeric "value" per known parameter. Taken as it came, a
    // child with a repeated or garbled attribute left the tree and the parameter disagreeing,
    // so the next save wrote a value the rig was not playing. A value that is not a finite
    // number keeps the parameter's current value; a child without one still means the default.
    juce::ValueTree tree (parameterState.state.getType());

    for (auto* param : xml->getChildIterator())
    {
        const auto id = param->getStringAttribute ("id");
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameterState.getParameter (id));
        if (parameter == nullptr || tree.getChildWithProperty ("id", id).isValid())
            continue;

        juce::ValueTree child (param->getTagName());
        child.setProperty ("id", id, nullptr);

        if (param->hasAttribute ("value"))
        {
            double value = param->getStringAttribute ("value").trim().getDoubleValue();
            if (! std::isfinite (value))
                value = parameter->convertFrom0to1 (parameter->getValue());
            child.setProperty ("value", value, nullptr);
        }
        tree.appendChild (child, nullptr);
    }

    parameterState.replaceState (tree);
}
