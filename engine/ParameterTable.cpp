#include "ParameterTable.h"

namespace
{
const char* groupId (ParameterGroup group)
{
    switch (group)
    {
        case ParameterGroup::amp:        return "amp";
        case ParameterGroup::cabinet:    return "cabinet";
        case ParameterGroup::compressor: return "compressor";
        case ParameterGroup::boost:      return "boost";
        case ParameterGroup::distortion: return "distortion";
        case ParameterGroup::chorus:     return "chorus";
        case ParameterGroup::delay:      return "delay";
        case ParameterGroup::reverb:     return "reverb";
        case ParameterGroup::eq:         return "eq";
    }
    // With no default label above, a compiler can warn when a new group lacks its case.
    return "";
}

// The text hosts and the editor show: a knob position with one decimal ("6.5"), a level with
// one decimal in dB ("-3.0 dB"). Knobs are the parameters that run from 0 to 10; every other
// float parameter is a level.
juce::AudioParameterFloatAttributes displayText (const ParameterSpec& spec)
{
    const bool isKnob = spec.minimum == 0.0f && spec.maximum == 10.0f;

    // The lambda outlives this call, so it captures the flag by value instead of referring to the
    // spec.
    return juce::AudioParameterFloatAttributes().withStringFromValueFunction ([isKnob] (float value, int maximumLength)
    {
        // Rounding comes first: -0.04 becomes -0.0, which compares equal to zero and is then
        // replaced by plain 0.
        const float shown = std::round (value * 10.0f) / 10.0f;
        auto text = juce::String (shown == 0.0f ? 0.0f : shown, 1) + (isKnob ? "" : " dB"); // never "-0.0"
        // A maximum length of zero or less means no limit.
        return maximumLength > 0 ? text.substring (0, maximumLength) : text;
    });
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterSpec& spec)
{
    const juce::ParameterID id { spec.id, ParameterTable::versionHint };

    switch (spec.kind)
    {
        case ParameterKind::boolean:
            return std::make_unique<juce::AudioParameterBool> (id, spec.name, spec.defaultValue > 0.5f);
        case ParameterKind::choice:
            // The range follows from the number of names, not from the row's minimum and maximum,
            // so the list must keep matching the row's 0 to 10.
            return std::make_unique<juce::AudioParameterChoice> (id, spec.name, ParameterTable::cabinetNames(),
                                                                 (int) spec.defaultValue);
        case ParameterKind::floating:
            break;
    }
    // The same range (step 0.01) as the framework's shorter constructor gives.
    return std::make_unique<juce::AudioParameterFloat> (id, spec.name,
                                                        juce::NormalisableRange<float> (spec.minimum, spec.maximum, 0.01f),
                                                        spec.defaultValue, displayText (spec));
}
} // namespace

juce::StringArray ParameterTable::cabinetNames()
{
    // A name's position is the parameter's value: "Custom IR" must stay at index 10, which
    // customIrCabinetIndex names.
    return { "Classic British 4x12", "Vintage Rock 4x12", "Modern British 4x12",
             "Alnico Blue 4x12",     "Cream British 4x12", "Gray Bottom 4x12",
             "Modern High-Gain 4x12", "Punchy British 4x12", "Heavy American 4x12",
             "Classic Bass 8x10",    "Custom IR" };
}

const char* ParameterTable::groupName (ParameterGroup group)
{
    switch (group)
    {
        case ParameterGroup::amp:        return "Amp";
        case ParameterGroup::cabinet:    return "Cabinet";
        case ParameterGroup::compressor: return "Compressor";
        case ParameterGroup::boost:      return "Boost";
        case ParameterGroup::distortion: return "Distortion";
        case ParameterGroup::chorus:     return "Chorus";
        case ParameterGroup::delay:      return "Delay";
        case ParameterGroup::reverb:     return "Reverb";
        case ParameterGroup::eq:         return "EQ";
    }
    return "";
}

const std::array<ParameterTable::Pedal, ParameterTable::numPedals>& ParameterTable::pedals()
{
    static const auto list = []
    {
        // Value-initialised, so a pedal with two knobs, such as the compressor, keeps nullptr in
        // its third slot.
        std::array<Pedal, numPedals> result {};
        const ParameterGroup order[] { ParameterGroup::compressor, ParameterGroup::boost, ParameterGroup::distortion,
                                       ParameterGroup::chorus, ParameterGroup::delay, ParameterGroup::reverb };
        for (size_t p = 0; p < result.size(); ++p)
        {
            auto& pedal = result[p];
            pedal.group = order[p];
            size_t knob = 0;
            // Scans the whole table for each pedal, because the reverb's switch comes many rows
            // after its three knobs.
            for (const auto& spec : specsInOrder)
            {
                if (spec.group != pedal.group)
                    continue;
                if (spec.kind == ParameterKind::boolean)
                    pedal.onSwitch = spec.id;
                else if (knob < pedal.knobs.size())
                    pedal.knobs[knob++] = spec.id;
            }
            jassert (pedal.onSwitch != nullptr && knob > 0);
        }
        return result;
    }();
    return list;
}

juce::AudioProcessorValueTreeState::ParameterLayout ParameterTable::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Groups are runs of neighbouring rows, so the order hosts see stays the table's. The
    // reverb's on/off row sits apart from its knobs and forms a second run of its own.
    std::unique_ptr<juce::AudioProcessorParameterGroup> run;
    ParameterGroup runGroup {};
    juce::StringArray usedIds;

    for (const auto& spec : specsInOrder)
    {
        if (run == nullptr || spec.group != runGroup)
        {
            if (run != nullptr)
                layout.add (std::move (run));

            juce::String id (groupId (spec.group));
            // Group IDs must differ, so the reverb's second run becomes "reverbSwitch". A third
            // run of one group would get that same ID again.
            if (usedIds.contains (id))
                id << "Switch";
            usedIds.add (id);
            run = std::make_unique<juce::AudioProcessorParameterGroup> (id, groupName (spec.group), "|");
            runGroup = spec.group;
        }
        run->addChild (makeParameter (spec));
    }
    // Runs are handed over only when the group changes, so the last one, the EQ, is still held
    // here.
    layout.add (std::move (run));
    return layout;
}

ParameterValues ParameterValues::defaults() noexcept
{
    ParameterValues values;
    // Row number and ParamIndex come from the same macro list, so the cast picks the matching
    // parameter.
    for (size_t i = 0; i < ParameterTable::specsInOrder.size(); ++i)
        values.set ((ParamIndex) i, ParameterTable::specsInOrder[i].defaultValue);
    return values;
}

const ParameterSpec* ParameterTable::find (const juce::String& id)
{
    for (const auto& spec : specs())
        if (id == spec.id)
            return &spec;
    return nullptr;
}
