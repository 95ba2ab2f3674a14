#include "ParameterTable.h"

namespace
{
using K = ParameterKind;

constexpr std::array<ParameterSpec, ParameterTable::numParameters> table {{
    { ParamIDs::input,            "Input",            K::floating, -24.0f,  24.0f,  0.0f },
    { ParamIDs::output,           "Output",           K::floating, -24.0f,  24.0f,  0.0f },
    { ParamIDs::drive,            "Overdrive",        K::floating,   0.0f,  10.0f, 10.0f },
    { ParamIDs::bass,             "Bass",             K::floating,   0.0f,  10.0f,  5.0f },
    { ParamIDs::mid,              "Mid",              K::floating,   0.0f,  10.0f,  7.5f },
    { ParamIDs::treble,           "Treble",           K::floating,   0.0f,  10.0f,  7.5f },
    { ParamIDs::presence,         "Presence",         K::floating,   0.0f,  10.0f,  7.5f },
    { ParamIDs::master,           "Master Volume",    K::floating, -48.0f,   0.0f, -24.0f },
    { ParamIDs::gate,             "Gate",             K::floating, -100.0f,  0.0f, -50.0f },
    { ParamIDs::power,            "Power",            K::boolean,    0.0f,   1.0f,  1.0f },
    { ParamIDs::clean,            "Clean",            K::boolean,    0.0f,   1.0f,  0.0f },
    { ParamIDs::cabinet,          "Cabinet",          K::choice,     0.0f,  10.0f,  0.0f },
    { ParamIDs::reverbMix,        "Reverb",           K::floating,   0.0f,  10.0f,  0.0f },
    { ParamIDs::reverbSize,       "Reverb Size",      K::floating,   0.0f,  10.0f,  0.0f },
    { ParamIDs::reverbDamping,    "Reverb Damping",   K::floating,   0.0f,  10.0f,  0.0f },
    { ParamIDs::pedCompOn,        "Comp On",          K::boolean,    0.0f,   1.0f,  0.0f },
    { ParamIDs::pedCompAmount,    "Comp Amount",      K::floating,   0.0f,  10.0f,  5.0f },
    { ParamIDs::pedCompSustain,   "Comp Sustain",     K::floating,   0.0f,  10.0f,  5.0f },
    { ParamIDs::pedBoostOn,       "Boost On",         K::boolean,    0.0f,   1.0f,  0.0f },
    { ParamIDs::pedBoostDrive,    "Boost Drive",      K::floating,   0.0f,  10.0f,  5.0f },
    { ParamIDs::pedBoostTone,     "Boost Tone",       K::floating,   0.0f,  10.0f,  5.0f },
    { ParamIDs::pedDistOn,        "Dist On",          K::boolean,    0.0f,   1.0f,  0.0f },
    { ParamIDs::pedDistDrive,     "Dist Drive",       K::floating,   0.0f,  10.0f,  5.0f },
    { ParamIDs::pedDistTone,      "Dist Tone",        K::floating,   0.0f,  10.0f,  5.0f },
    { ParamIDs::pedDistLevel,     "Dist Level",       K::floating,   0.0f,  10.0f,  5.0f },
    { ParamIDs::pedChorusOn,      "Chorus On",        K::boolean,    0.0f,   1.0f,  0.0f },
    { ParamIDs::pedChorusRate,    "Chorus Rate",      K::floating,   0.0f,  10.0f,  3.0f },
    { ParamIDs::pedChorusDepth,   "Chorus Depth",     K::floating,   0.0f,  10.0f,  5.0f },
    { ParamIDs::pedChorusMix,     "Chorus Mix",       K::floating,   0.0f,  10.0f,  5.0f },
    { ParamIDs::pedDelayOn,       "Delay On",         K::boolean,    0.0f,   1.0f,  0.0f },
    { ParamIDs::pedDelayTime,     "Delay Time",       K::floating,   0.0f,  10.0f,  4.0f },
    { ParamIDs::pedDelayFeedback, "Delay Feedback",   K::floating,   0.0f,  10.0f,  3.0f },
    { ParamIDs::pedDelayMix,      "Delay Mix",        K::floating,   0.0f,  10.0f,  3.0f },
    { ParamIDs::pedReverbOn,      "Reverb On",        K::boolean,    0.0f,   1.0f,  0.0f },
    { ParamIDs::eqBands[0],       "EQ 1",             K::floating, -12.0f,  12.0f,  0.0f },
    { ParamIDs::eqBands[1],       "EQ 2",             K::floating, -12.0f,  12.0f,  0.0f },
    { ParamIDs::eqBands[2],       "EQ 3",             K::floating, -12.0f,  12.0f,  0.0f },
    { ParamIDs::eqBands[3],       "EQ 4",             K::floating, -12.0f,  12.0f,  0.0f },
    { ParamIDs::eqBands[4],       "EQ 5",             K::floating, -12.0f,  12.0f,  0.0f },
    { ParamIDs::eqBands[5],       "EQ 6",             K::floating, -12.0f,  12.0f,  0.0f },
    { ParamIDs::eqBands[6],       "EQ 7",             K::floating, -12.0f,  12.0f,  0.0f },
    { ParamIDs::eqBands[7],       "EQ 8",             K::floating, -12.0f,  12.0f,  0.0f },
    { ParamIDs::eqBands[8],       "EQ 9",             K::floating, -12.0f,  12.0f,  0.0f },
    { ParamIDs::eqBands[9],       "EQ 10",            K::floating, -12.0f,  12.0f,  0.0f },
}};
} // namespace

const std::array<ParameterSpec, ParameterTable::numParameters>& ParameterTable::specs()
{
    return table;
}

juce::StringArray ParameterTable::cabinetNames()
{
    return { "Classic British 4x12", "Vintage Rock 4x12", "Modern British 4x12",
             "Alnico Blue 4x12",     "Cream British 4x12", "Gray Bottom 4x12",
             "Modern High-Gain 4x12", "Punchy British 4x12", "Heavy American 4x12",
             "Classic Bass 8x10",    "Custom IR" };
}

juce::AudioProcessorValueTreeState::ParameterLayout ParameterTable::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& spec : table)
    {
        const juce::ParameterID id { spec.id, versionHint };

        switch (spec.kind)
        {
            case ParameterKind::floating:
                layout.add (std::make_unique<juce::AudioParameterFloat> (id, spec.name,
                                                                         spec.minimum, spec.maximum,
                                                                         spec.defaultValue));
                break;
            case ParameterKind::boolean:
                layout.add (std::make_unique<juce::AudioParameterBool> (id, spec.name, spec.defaultValue > 0.5f));
                break;
            case ParameterKind::choice:
                layout.add (std::make_unique<juce::AudioParameterChoice> (id, spec.name, cabinetNames(),
                                                                          (int) spec.defaultValue));
                break;
        }
    }

    return layout;
}
