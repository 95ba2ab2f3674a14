// The parameter set that stored states, host automation and the pedalboard rely on, typed
// out here: a change of any ID, name, range, default or position breaks them.
#include "ProcessorFixture.h"

#include <iterator>
#include <map>

using namespace testing_support;

namespace
{
using K = ParameterKind;

// One expected parameter, in the order in which the tests read the table.
struct Row
{
    // This is the key that stored states look a parameter up by, so it must stay as it is even if
    // the displayed name changes.
    const char* id;
    const char* name;
    ParameterKind kind;
    // Given in the parameter's own units and not in the 0 to 1 form hosts use. A switch runs from
    // 0 to 1, and the cabinet's maximum of 10 is the index of the last choice.
    float minimum, maximum, defaultValue;
    const char* group; // what hosts call the row's group
};

// The position counts as much as the content, because the tests compare by index and cast that
// index to ParamIndex. The rows of a group need not be adjacent: pedReverbOn belongs to Reverb but
// comes after the delay's rows.
const Row expectedTable[] {
    { "input",            "Input",          K::floating,  -24.0f, 24.0f,   0.0f, "Amp" },
    { "output",           "Output",         K::floating,  -24.0f, 24.0f,   0.0f, "Amp" },
    { "drive",            "Overdrive",      K::floating,    0.0f, 10.0f,  10.0f, "Amp" },
    { "bass",             "Bass",           K::floating,    0.0f, 10.0f,   5.0f, "Amp" },
    { "mid",              "Mid",            K::floating,    0.0f, 10.0f,   7.5f, "Amp" },
    { "treble",           "Treble",         K::floating,    0.0f, 10.0f,   7.5f, "Amp" },
    { "presence",         "Presence",       K::floating,    0.0f, 10.0f,   7.5f, "Amp" },
    { "master",           "Master Volume",  K::floating,  -48.0f,  0.0f, -24.0f, "Amp" },
    { "gate",             "Gate",           K::floating, -100.0f,  0.0f, -50.0f, "Amp" },
    { "power",            "Power",          K::boolean,     0.0f,  1.0f,   1.0f, "Amp" },
    { "clean",            "Clean",          K::boolean,     0.0f,  1.0f,   0.0f, "Amp" },
    { "cabinet",          "Cabinet",        K::choice,      0.0f, 10.0f,   0.0f, "Cabinet" },
    { "reverbMix",        "Reverb",         K::floating,    0.0f, 10.0f,   0.0f, "Reverb" },
    { "reverbSize",       "Reverb Size",    K::floating,    0.0f, 10.0f,   0.0f, "Reverb" },
    { "reverbDamping",    "Reverb Damping", K::floating,    0.0f, 10.0f,   0.0f, "Reverb" },
    { "pedCompOn",        "Comp On",        K::boolean,     0.0f,  1.0f,   0.0f, "Compressor" },
    { "pedCompAmount",    "Comp Amount",    K::floating,    0.0f, 10.0f,   5.0f, "Compressor" },
    { "pedCompSustain",   "Comp Sustain",   K::floating,    0.0f, 10.0f,   5.0f, "Compressor" },
    { "pedBoostOn",       "Boost On",       K::boolean,     0.0f,  1.0f,   0.0f, "Boost" },
    { "pedBoostDrive",    "Boost Drive",    K::floating,    0.0f, 10.0f,   5.0f, "Boost" },
    { "pedBoostTone",     "Boost Tone",     K::floating,    0.0f, 10.0f,   5.0f, "Boost" },
    { "pedDistOn",        "Dist On",        K::boolean,     0.0f,  1.0f,   0.0f, "Distortion" },
    { "pedDistDrive",     "Dist Drive",     K::floating,    0.0f, 10.0f,   5.0f, "Distortion" },
    { "pedDistTone",      "Dist Tone",      K::floating,    0.0f, 10.0f,   5.0f, "Distortion" },
    { "pedDistLevel",     "Dist Level",     K::floating,    0.0f, 10.0f,   5.0f, "Distortion" },
    { "pedChorusOn",      "Chorus On",      K::boolean,     0.0f,  1.0f,   0.0f, "Chorus" },
    { "pedChorusRate",    "Chorus Rate",    K::floating,    0.0f, 10.0f,   3.0f, "Chorus" },
    { "pedChorusDepth",   "Chorus Depth",   K::floating,    0.0f, 10.0f,   5.0f, "Chorus" },
    { "pedChorusMix",     "Chorus Mix",     K::floating,    0.0f, 10.0f,   5.0f, "Chorus" },
    { "pedDelayOn",       "Delay On",       K::boolean,     0.0f,  1.0f,   0.0f, "Delay" },
    { "pedDelayTime",     "Delay Time",     K::floating,    0.0f, 10.0f,   4.0f, "Delay" },
    { "pedDelayFeedback", "Delay Feedback", K::floating,    0.0f, 10.0f,   3.0f, "Delay" },
    { "pedDelayMix",      "Delay Mix",      K::floating,    0.0f, 10.0f,   3.0f, "Delay" },
    { "pedReverbOn",      "Reverb On",      K::boolean,     0.0f,  1.0f,   0.0f, "Reverb" },
    { "eqBand0",          "EQ 1",           K::floating,  -12.0f, 12.0f,   0.0f, "EQ" },
    { "eqBand1",          "EQ 2",           K::floating,  -12.0f, 12.0f,   0.0f, "EQ" },
    { "eqBand2",          "EQ 3",           K::floating,  -12.0f, 12.0f,   0.0f, "EQ" },
    { "eqBand3",          "EQ 4",           K::floating,  -12.0f, 12.0f,   0.0f, "EQ" },
    { "eqBand4",          "EQ 5",           K::floating,  -12.0f, 12.0f,   0.0f, "EQ" },
    { "eqBand5",          "EQ 6",           K::floating,  -12.0f, 12.0f,   0.0f, "EQ" },
    { "eqBand6",          "EQ 7",           K::floating,  -12.0f, 12.0f,   0.0f, "EQ" },
    { "eqBand7",          "EQ 8",           K::floating,  -12.0f, 12.0f,   0.0f, "EQ" },
    { "eqBand8",          "EQ 9",           K::floating,  -12.0f, 12.0f,   0.0f, "EQ" },
    { "eqBand9",          "EQ 10",          K::floating,  -12.0f, 12.0f,   0.0f, "EQ" },
};
// An int, to match the signed counts it is compared with and the loop indices.
constexpr int numRows = (int) std::size (expectedTable);

// A cabinet is chosen by its position here, so moving a name would make a stored value select a
// different cabinet. The custom entry has to stay last, at index 10.
const char* const expectedCabinetNames[] {
    "Classic British 4x12", "Vintage Rock 4x12", "Modern British 4x12", "Alnico Blue 4x12",
    "Cream British 4x12", "Gray Bottom 4x12", "Modern High-Gain 4x12", "Punchy British 4x12",
    "Heavy American 4x12", "Classic Bass 8x10", "Custom IR"
};

// The pedalboard: pedals left to right, each with its switch and its knobs (caption, ID).
struct PedalRow
{
    // The ID of the pedal's switch, also used to label failures.
    const char* onSwitch;
    // Holds just the knobs that exist, two or three of them; the table under test fills its unused
    // slots with null instead.
    std::vector<std::pair<const char*, const char*>> knobs;
};

// The reverb pedal's knobs are the plain reverb parameters, without the ped prefix the other
// pedals' knobs have.
const PedalRow expectedPedals[] {
    { "pedCompOn",   { { "AMT", "pedCompAmount" }, { "SUST", "pedCompSustain" } } },
    { "pedBoostOn",  { { "DRIVE", "pedBoostDrive" }, { "TONE", "pedBoostTone" } } },
    { "pedDistOn",   { { "DRIVE", "pedDistDrive" }, { "TONE", "pedDistTone" }, { "LVL", "pedDistLevel" } } },
    { "pedChorusOn", { { "RATE", "pedChorusRate" }, { "DEPTH", "pedChorusDepth" }, { "MIX", "pedChorusMix" } } },
    { "pedDelayOn",  { { "TIME", "pedDelayTime" }, { "FDBK", "pedDelayFeedback" }, { "MIX", "pedDelayMix" } } },
    { "pedReverbOn", { { "MIX", "reverbMix" }, { "SIZE", "reverbSize" }, { "DAMP", "reverbDamping" } } },
};

// Searches the table in order for the row with this ID and returns null when there is none. The
// pointer refers to the table's own entry, not to a copy.
const ParameterSpec* specWithId (const char* id)
{
    for (const auto& spec : ParameterTable::specs())
        if (juce::String (spec.id) == id)
            return &spec;
    return nullptr;
}
} // namespace

// Compares the table with the typed rows, field by field and in order, then the cabinet names that
// go with the cabinet parameter's range.
TEST (ParameterTable, EveryRowInItsOrder)
{
    // Stops the test if the counts differ, since the loop below indexes both tables with the same
    // number.
    ASSERT_EQ (ParameterTable::numParameters, numRows);
    const auto& specs = ParameterTable::specs();

    for (int i = 0; i < numRows; ++i)
    {
        const auto& row = expectedTable[i];
        const auto& spec = specs[(size_t) i];
        SCOPED_TRACE (row.id);
        EXPECT_STREQ (spec.id, row.id);
        EXPECT_STREQ (spec.name, row.name);
        EXPECT_EQ (spec.kind, row.kind);
        EXPECT_EQ (spec.minimum, row.minimum);
        EXPECT_EQ (spec.maximum, row.maximum);
        EXPECT_EQ (spec.defaultValue, row.defaultValue);
        EXPECT_STREQ (ParameterTable::groupName (spec.group), row.group);
        // Reads the default through the enum, so a ParamIndex whose order has drifted from the
        // table fails wherever the neighbouring defaults differ.
        EXPECT_EQ (ParameterValues::defaults()[(ParamIndex) i], row.defaultValue);
    }

    const auto names = ParameterTable::cabinetNames();
    // The loop runs to the length of the list under test, so a longer one would read past the
    // expected names; the assertion prevents that.
    ASSERT_EQ (names.size(), (int) std::size (expectedCabinetNames));
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (names[i], expectedCabinetNames[i]) << i;
    EXPECT_EQ (VirtualAmplifierProcessor::getCabinetNames(), names);
    // The custom entry is the last of the 11 names, which is also the maximum of the cabinet row.
    EXPECT_EQ (ParameterTable::customIrCabinetIndex, 10);
}

// Repeats the comparison on the parameters a processor really registers, where a wrong range, type
// or group would reach hosts even with a correct table.
TEST (ParameterTable, HostsSeeTheTableWithItsRangesDefaultsAndGroups)
{
    VirtualAmplifierProcessor p;
    const auto& params = p.getParameters();
    // Hosts see the parameters in registration order, which must match the table, so the loop can
    // pair them by index.
    ASSERT_EQ (params.size(), numRows);

    // Which group each parameter sits in, as a host walks the tree.
    std::map<juce::AudioProcessorParameter*, juce::String> groupOf;
    // The groups are gathered recursively but the parameters of a group are not, so a parameter is
    // recorded under the group that directly holds it, not under an outer one.
    for (auto* group : p.getParameterTree().getSubgroups (true))
        for (auto* parameter : group->getParameters (false))
            groupOf[parameter] = group->getName();

    for (int i = 0; i < numRows; ++i)
    {
        const auto& row = expectedTable[i];
        SCOPED_TRACE (row.id);
        // The base class the list returns has no ID or value range; the cast reaches the type that
        // has them, and a null result ends the test before it is used.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);

        EXPECT_EQ (ranged->getParameterID(), row.id);
        // The argument is the longest name accepted, and 100 is well above the longest one in the
        // table, so nothing is cut off.
        EXPECT_EQ (ranged->getName (100), row.name);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        // A parameter that sits in no group yields an empty string here, which matches none of the
        // rows.
        EXPECT_EQ (groupOf[ranged], row.group);
        // The default is kept normalised, so it is converted back first: master's -24 in a range
        // of -48 to 0 is stored as 0.5. The round trip can cost a little precision, hence the
        // tolerance.
        EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getDefaultValue()), row.defaultValue, 1.0e-5);
        EXPECT_NEAR (getParam (p, row.id), row.defaultValue, 1.0e-5);

        const auto& range = ranged->getNormalisableRange();
        EXPECT_EQ (range.start, row.minimum);
        EXPECT_EQ (range.end, row.maximum);

        switch (row.kind)
        {
            case K::floating:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (ranged), nullptr);
                // The interval gives the knobs a grid of 0.01, and a skew of 1 keeps the travel
                // linear, so half a turn is half the range.
                EXPECT_FLOAT_EQ (range.interval, 0.01f);
                EXPECT_EQ (range.skew, 1.0f);
                EXPECT_TRUE (ranged->getLabel().isEmpty());
                break;
            case K::boolean:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (ranged), nullptr);
                break;
            case K::choice:
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged);
                ASSERT_NE (choice, nullptr);
                // The choices shown to hosts must be the same list, in the same order, as the one
                // the cabinet index refers to.
                EXPECT_EQ (choice->choices, ParameterTable::cabinetNames());
                break;
            }
        }
    }
}

// A value set on a parameter is rounded to the nearest step of 0.01: 3.14159 becomes 3.14, and
// -7.256 becomes -7.26, where cutting off the extra digit would have given -7.25.
TEST (ParameterTable, FloatValuesSnapToTheirGrid)
{
    VirtualAmplifierProcessor p;
    setParam (p, ParamIDs::bass, 3.14159f);
    EXPECT_NEAR (getParam (p, ParamIDs::bass), 3.14f, 1.0e-5);
    setParam (p, ParamIDs::eqBands[9], -7.256f);
    EXPECT_NEAR (getParam (p, ParamIDs::eqBands[9]), -7.26f, 1.0e-5);
}

// Follows the links from a pedal to its parameters: the pedal lists IDs, and the caption is found
// by looking the ID up in the parameter table.
TEST (ParameterTable, PedalboardListsEachPedalsSwitchAndKnobsWithTheirCaptions)
{
    const auto& pedals = ParameterTable::pedals();
    ASSERT_EQ (pedals.size(), std::size (expectedPedals));

    for (size_t i = 0; i < pedals.size(); ++i)
    {
        const auto& expected = expectedPedals[i];
        SCOPED_TRACE (expected.onSwitch);
        EXPECT_STREQ (pedals[i].onSwitch, expected.onSwitch);

        // Goes through the slots the pedal offers, not only the expected knobs, so a leftover knob
        // in a spare slot is caught as well.
        for (size_t k = 0; k < pedals[i].knobs.size(); ++k)
        {
            // A pedal with two knobs, such as the compressor, must leave its third slot null.
            if (k >= expected.knobs.size())
            {
                EXPECT_EQ (pedals[i].knobs[k], nullptr) << "knob " << k;
                continue;
            }
            const auto [caption, id] = expected.knobs[k];
            ASSERT_NE (pedals[i].knobs[k], nullptr) << "knob " << k;
            EXPECT_STREQ (pedals[i].knobs[k], id);
            const auto* spec = specWithId (id);
            ASSERT_NE (spec, nullptr);
            // A caption can be missing from a row, so this is asserted before the text is
            // compared.
            ASSERT_NE (spec->caption, nullptr) << id;
            EXPECT_STREQ (spec->caption, caption);
        }
    }
}

// Values that are not finite become 0 when they are stored. Negative infinity is not pulled to the
// knob's minimum: master then reads 0, the top of its range, and not -48.
TEST (ParameterTable, SnapshotsReadHostNaNsAsZero)
{
    auto values = ParameterValues::defaults();
    // Drive defaults to 10 and master to -24, so a set() that merely ignored the bad value would
    // leave those behind and fail the checks for 0.
    values.set (ParamIndex::drive, std::numeric_limits<float>::quiet_NaN());
    values.set (ParamIndex::master, -std::numeric_limits<float>::infinity());
    values.set (ParamIndex::power, 0.51f);
    values.set (ParamIndex::clean, 0.5f);
    EXPECT_EQ (values[ParamIndex::drive], 0.0f);
    EXPECT_EQ (values[ParamIndex::master], 0.0f);
    EXPECT_TRUE (values.isOn (ParamIndex::power));   // on above 0.5
    EXPECT_FALSE (values.isOn (ParamIndex::clean));
}
