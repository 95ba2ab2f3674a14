#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The one definition of every parameter: IDs, names, ranges, defaults and kinds, in the order
// hosts see them. Everything else refers to parameters by these IDs.
namespace ParamIDs
{
    inline constexpr const char* input            = "input";
    inline constexpr const char* output           = "output";
    inline constexpr const char* drive            = "drive";
    inline constexpr const char* bass             = "bass";
    inline constexpr const char* mid              = "mid";
    inline constexpr const char* treble           = "treble";
    inline constexpr const char* presence         = "presence";
    inline constexpr const char* master           = "master";
    inline constexpr const char* gate             = "gate";
    inline constexpr const char* power            = "power";
    inline constexpr const char* clean            = "clean";
    inline constexpr const char* cabinet          = "cabinet";
    inline constexpr const char* reverbMix        = "reverbMix";
    inline constexpr const char* reverbSize       = "reverbSize";
    inline constexpr const char* reverbDamping    = "reverbDamping";
    inline constexpr const char* pedCompOn        = "pedCompOn";
    inline constexpr const char* pedCompAmount    = "pedCompAmount";
    inline constexpr const char* pedCompSustain   = "pedCompSustain";
    inline constexpr const char* pedBoostOn       = "pedBoostOn";
    inline constexpr const char* pedBoostDrive    = "pedBoostDrive";
    inline constexpr const char* pedBoostTone     = "pedBoostTone";
    inline constexpr const char* pedDistOn        = "pedDistOn";
    inline constexpr const char* pedDistDrive     = "pedDistDrive";
    inline constexpr const char* pedDistTone      = "pedDistTone";
    inline constexpr const char* pedDistLevel     = "pedDistLevel";
    inline constexpr const char* pedChorusOn      = "pedChorusOn";
    inline constexpr const char* pedChorusRate    = "pedChorusRate";
    inline constexpr const char* pedChorusDepth   = "pedChorusDepth";
    inline constexpr const char* pedChorusMix     = "pedChorusMix";
    inline constexpr const char* pedDelayOn       = "pedDelayOn";
    inline constexpr const char* pedDelayTime     = "pedDelayTime";
    inline constexpr const char* pedDelayFeedback = "pedDelayFeedback";
    inline constexpr const char* pedDelayMix      = "pedDelayMix";
    inline constexpr const char* pedReverbOn      = "pedReverbOn";

    inline constexpr int numEqBands = 10;
    inline constexpr std::array<const char*, numEqBands> eqBands {
        "eqBand0", "eqBand1", "eqBand2", "eqBand3", "eqBand4",
        "eqBand5", "eqBand6", "eqBand7", "eqBand8", "eqBand9"
    };
}

enum class ParameterKind { floating, boolean, choice };

struct ParameterSpec
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float minimum;
    float maximum;
    float defaultValue; // booleans: 0 or 1; the choice: its index
};

namespace ParameterTable
{
    inline constexpr int versionHint = 1;
    inline constexpr int numParameters = 44;
    inline constexpr int customIrCabinetIndex = 10;

    // All 44 parameters in table order (the ten EQ bands last).
    const std::array<ParameterSpec, numParameters>& specs();

    // The eleven "cabinet" choices in index order.
    juce::StringArray cabinetNames();

    juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
}
