// The saved state: the parameter tree in and out.
#include "VirtualAmplifierProcessor.h"

#include "NumberText.h"
#include "StateBlock.h"

namespace
{
// The state tree's property naming the user's impulse response; present only once one was loaded.
const juce::Identifier customResponseProperty { "customImpulseResponse" };
}

void VirtualAmplifierProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameterState.copyState();
    if (const auto path = getCustomImpulseResponsePath(); path.isNotEmpty())
        state.setProperty (customResponseProperty, path, nullptr);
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
            const auto text = param->getStringAttribute ("value").trim();
            double value = NumberText::isSafeForTheFramework (text) ? text.getDoubleValue()
                                                                    : std::numeric_limits<double>::quiet_NaN();
            if (! std::isfinite (value))
                value = parameter->convertFrom0to1 (parameter->getValue());
            child.setProperty ("value", value, nullptr);
        }
        tree.appendChild (child, nullptr);
    }

    parameterState.replaceState (tree);

    // An on/off parameter keeps the raw value a host last sent (say 0.737) when the restore
    // does not change its meaning: make every one read back as exactly 0 or 1.
    for (auto* parameter : getParameters())
        if (auto* onOff = dynamic_cast<juce::AudioParameterBool*> (parameter))
            if (const float exact = onOff->get() ? 1.0f : 0.0f; parameter->getValue() != exact)
                onOff->setValueNotifyingHost (exact);

    if (xml->hasAttribute (customResponseProperty.toString()))
        restoreCustomImpulseResponse (xml->getStringAttribute (customResponseProperty.toString()));
}

void VirtualAmplifierProcessor::restoreCustomImpulseResponse (const juce::String& storedPath)
{
    // The path is kept as it was stored, whatever system wrote it: a relative path or one
    // written the Windows way on Linux would otherwise gain the working folder in front of it.
    // Only a full path of this system is opened; anything else is simply missing here.
    const bool resolvable = juce::File::isAbsolutePath (storedPath) && ! storedPath.startsWithChar ('~');
    const int cabinet = getCabinetIndex();
    const auto result = resolvable ? loadCustomImpulseResponse (juce::File (storedPath))
                                   : juce::Result::fail ("it is not a full path on this system");

    if (result.wasOk())
        setCabinetIndex (cabinet); // the state's own choice, which may be a built-in voicing

    // The rig keeps its choice and the path, so that saving it again loses nothing: the file
    // may come back (a drive plugged in later). Until then "Custom IR" plays a built-in voicing.
    const juce::ScopedLock lock (customResponseLock);
    customResponsePath = storedPath;
    if (result.failed())
        restoreProblem = "The impulse response \"" + storedPath + "\" could not be loaded again: "
                     + result.getErrorMessage() + ".";
}

juce::String VirtualAmplifierProcessor::takeRestoreProblem()
{
    const juce::ScopedLock lock (customResponseLock);
    return std::exchange (restoreProblem, {});
}
