#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>

// The one definition of every parameter, in the order hosts see them: ID, name, host group,
// kind, range, default (booleans 0 or 1, the choice its index) and the short caption a pedal
// prints under its knob. IDs, names, ranges, defaults and order are what stored states and
// host automation rely on: never change them.
#define BRONTAL_PARAMETERS(X) \
    X (input,            "Input",          amp,        floating, -24.0f,  24.0f,   0.0f, nullptr) \
    X (output,           "Output",         amp,        floating, -24.0f,  24.0f,   0.0f, nullptr) \
    X (drive,            "Overdrive",      amp,        floating,   0.0f,  10.0f,  10.0f, nullptr) \
    X (bass,             "Bass",           amp,        floating,   0.0f,  10.0f,   5.0f, nullptr) \
    X (mid,              "Mid",            amp,        floating,   0.0f,  10.0f,   7.5f, nullptr) \
    X (treble,           "Treble",         amp,        floating,   0.0f,  10.0f,   7.5f, nullptr) \
    X (presence,         "Presence",       amp,        floating,   0.0f,  10.0f,   7.5f, nullptr) \
    X (master,           "Master Volume",  amp,        floating, -48.0f,   0.0f, -24.0f, nullptr) \
    X (gate,             "Gate",           amp,        floating, -100.0f,  0.0f, -50.0f, nullptr) \
    X (power,            "Power",          amp,        boolean,    0.0f,   1.0f,   1.0f, nullptr) \
    X (clean,            "Clean",          amp,        boolean,    0.0f,   1.0f,   0.0f, nullptr) \
    X (cabinet,          "Cabinet",        cabinet,    choice,     0.0f,  10.0f,   0.0f, nullptr) \
    X (reverbMix,        "Reverb",         reverb,     floating,   0.0f,  10.0f,   0.0f, "MIX") \
    X (reverbSize,       "Reverb Size",    reverb,     floating,   0.0f,  10.0f,   0.0f, "SIZE") \
    X (reverbDamping,    "Reverb Damping", reverb,     floating,   0.0f,  10.0f,   0.0f, "DAMP") \
    X (pedCompOn,        "Comp On",        compressor, boolean,    0.0f,   1.0f,   0.0f, nullptr) \
    X (pedCompAmount,    "Comp Amount",    compressor, floating,   0.0f,  10.0f,   5.0f, "AMT") \
    X (pedCompSustain,   "Comp Sustain",   compressor, floating,   0.0f,  10.0f,   5.0f, "SUST") \
    X (pedBoostOn,       "Boost On",       boost,      boolean,    0.0f,   1.0f,   0.0f, nullptr) \
    X (pedBoostDrive,    "Boost Drive",    boost,      floating,   0.0f,  10.0f,   5.0f, "DRIVE") \
    X (pedBoostTone,     "Boost Tone",     boost,      floating,   0.0f,  10.0f,   5.0f, "TONE") \
    X (pedDistOn,        "Dist On",        distortion, boolean,    0.0f,   1.0f,   0.0f, nullptr) \
    X (pedDistDrive,     "Dist Drive",     distortion, floating,   0.0f,  10.0f,   5.0f, "DRIVE") \
    X (pedDistTone,      "Dist Tone",      distortion, floating,   0.0f,  10.0f,   5.0f, "TONE") \
    X (pedDistLevel,     "Dist Level",     distortion, floating,   0.0f,  10.0f,   5.0f, "LVL") \
    X (pedChorusOn,      "Chorus On",      chorus,     boolean,    0.0f,   1.0f,   0.0f, nullptr) \
    X (pedChorusRate,    "Chorus Rate",    chorus,     floating,   0.0f,  10.0f,   3.0f, "RATE") \
    X (pedChorusDepth,   "Chorus Depth",   chorus,     floating,   0.0f,  10.0f,   5.0f, "DEPTH") \
    X (pedChorusMix,     "Chorus Mix",     chorus,     floating,   0.0f,  10.0f,   5.0f, "MIX") \
    X (pedDelayOn,       "Delay On",       delay,      boolean,    0.0f,   1.0f,   0.0f, nullptr) \
    X (pedDelayTime,     "Delay Time",     delay,      floating,   0.0f,  10.0f,   4.0f, "TIME") \
    X (pedDelayFeedback, "Delay Feedback", delay,      floating,   0.0f,  10.0f,   3.0f, "FDBK") \
    X (pedDelayMix,      "Delay Mix",      delay,      floating,   0.0f,  10.0f,   3.0f, "MIX") \
    X (pedReverbOn,      "Reverb On",      reverb,     boolean,    0.0f,   1.0f,   0.0f, nullptr) \
    X (eqBand0,          "EQ 1",           eq,         floating, -12.0f,  12.0f,   0.0f, nullptr) \
    X (eqBand1,          "EQ 2",           eq,         floating, -12.0f,  12.0f,   0.0f, nullptr) \
    X (eqBand2,          "EQ 3",           eq,         floating, -12.0f,  12.0f,   0.0f, nullptr) \
    X (eqBand3,          "EQ 4",           eq,         floating, -12.0f,  12.0f,   0.0f, nullptr) \
    X (eqBand4,          "EQ 5",           eq,         floating, -12.0f,  12.0f,   0.0f, nullptr) \
    X (eqBand5,          "EQ 6",           eq,         floating, -12.0f,  12.0f,   0.0f, nullptr) \
    X (eqBand6,          "EQ 7",           eq,         floating, -12.0f,  12.0f,   0.0f, nullptr) \
    X (eqBand7,          "EQ 8",           eq,         floating, -12.0f,  12.0f,   0.0f, nullptr) \
    X (eqBand8,          "EQ 9",           eq,         floating, -12.0f,  12.0f,   0.0f, nullptr) \
    X (eqBand9,          "EQ 10",          eq,         floating, -12.0f,  12.0f,   0.0f, nullptr)

// Parameter IDs as named constants, for the parameter tree, attachments and the renderer.
namespace ParamIDs
{
   #define BRONTAL_DECLARE_ID(id, ...) inline constexpr const char* id = #id;
    BRONTAL_PARAMETERS (BRONTAL_DECLARE_ID)
   #undef BRONTAL_DECLARE_ID

    inline constexpr int numEqBands = 10;
    inline constexpr std::array<const char*, numEqBands> eqBands {
        eqBand0, eqBand1, eqBand2, eqBand3, eqBand4, eqBand5, eqBand6, eqBand7, eqBand8, eqBand9
    };
}

// Each parameter's position in the table, for code that reads a snapshot of all of them.
enum class ParamIndex : int
{
   #define BRONTAL_DECLARE_INDEX(id, ...) id,
    BRONTAL_PARAMETERS (BRONTAL_DECLARE_INDEX)
   #undef BRONTAL_DECLARE_INDEX
};

enum class ParameterKind { floating, boolean, choice };

// The groups hosts show. The pedals' groups in the order they sit on the pedalboard overlay.
enum class ParameterGroup { amp, cabinet, compressor, boost, distortion, chorus, delay, reverb, eq };

struct ParameterSpec
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float minimum;
    float maximum;
    float defaultValue; // booleans: 0 or 1; the choice: its index
    ParameterGroup group;
    const char* caption; // under a pedal's knob; nullptr elsewhere
};

namespace ParameterTable
{
    inline constexpr int versionHint = 1;

    inline constexpr std::array specsInOrder {
       #define BRONTAL_DECLARE_SPEC(id, name, group, kind, minimum, maximum, defaultValue, caption) \
        ParameterSpec { ParamIDs::id, name, ParameterKind::kind, minimum, maximum, defaultValue, ParameterGroup::group, caption },
        BRONTAL_PARAMETERS (BRONTAL_DECLARE_SPEC)
       #undef BRONTAL_DECLARE_SPEC
    };

    inline constexpr int numParameters = (int) specsInOrder.size();
    static_assert (numParameters == 44); // the one place the count is written: hosts and saved states know it
    inline constexpr int customIrCabinetIndex = 10;

    // Every parameter in table order (the ten EQ bands last).
    inline const std::array<ParameterSpec, numParameters>& specs() { return specsInOrder; }
    inline constexpr const ParameterSpec& spec (ParamIndex index) { return specsInOrder[(size_t) index]; }

    // The parameter with this ID, or nullptr.
    const ParameterSpec* find (const juce::String& id);

    // The eleven "cabinet" choices in index order.
    juce::StringArray cabinetNames();

    // What hosts call each group (its ID is the group's own name in the code).
    const char* groupName (ParameterGroup);

    // A pedal of the pedalboard overlay: its group, on/off switch and knobs in table order.
    struct Pedal
    {
        ParameterGroup group;
        const char* onSwitch;
        std::array<const char*, 3> knobs; // unused slots are nullptr
    };
    inline constexpr int numPedals = 6;
    const std::array<Pedal, numPedals>& pedals();

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
}

// Every parameter's value at one moment, in its own units, table order. A host may set a
// parameter to NaN: such a value reads as 0, which lies inside every range.
class ParameterValues
{
public:
    float operator[] (ParamIndex index) const noexcept { return values[(size_t) index]; }
    bool isOn (ParamIndex index) const noexcept { return (*this)[index] > 0.5f; }

    void set (ParamIndex index, float value) noexcept
    {
        values[(size_t) index] = std::isfinite (value) ? value : 0.0f;
    }

    // The defaults of the table.
    static ParameterValues defaults() noexcept;

private:
    std::array<float, ParameterTable::numParameters> values {};
};
