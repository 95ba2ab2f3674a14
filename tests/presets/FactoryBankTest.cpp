/*
 * Checks the factory bank's rows against the parameter table, then against a running processor.
 * The first test reads the raw rows, which list changes from the defaults. The second uses
 * valuesOf, which fills a row out to a full set of values, to see what the bank covers as a whole.
 * The third loads the bytes of stateOf into a processor and expects the values of valuesOf, so the
 * two must agree.
 */
#include "FactoryPresets.h"
#include "ProcessorFixture.h"

#include <set>

namespace
{
// Both ends of the range are allowed. A switch must be exactly 0 or 1 and a choice a whole number,
// so 2 can pass as a choice but 2.5 cannot.
bool isValidValue (const ParameterSpec& spec, float value)
{
    if (value < spec.minimum || value > spec.maximum)
        return false;
    if (spec.kind == ParameterKind::boolean)
        return value == 0.0f || value == 1.0f;
    if (spec.kind == ParameterKind::choice)
        return value == std::floor (value);
    return true;
}
} // namespace

TEST (FactoryBank, RowsNameKnownParametersInRangeAndOnlyWhatDiffersFromTheDefaults)
{
    const auto& bank = FactoryPresets::bank();
    ASSERT_GE (bank.size(), 18u);
    EXPECT_STREQ (bank.front().name, "Default Rig");
    EXPECT_TRUE (bank.front().changes.empty());

    std::set<juce::String> names;
    for (const auto& preset : bank)
    {
        SCOPED_TRACE (preset.name);
        const juce::String name (preset.name), description (preset.description);
        // A file name on every system the packages install to.
        EXPECT_TRUE (name.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -"));
        EXPECT_EQ (name, name.trim());
        // Compared in lower case because find ignores case and the names become file names: "Jazz
        // Box" and "JAZZ BOX" would collide where the file system ignores case too.
        EXPECT_TRUE (names.insert (name.toLowerCase()).second) << "two presets share a name";
        // Compares addresses, so find must return the bank's own element, not a copy.
        EXPECT_EQ (FactoryPresets::find (name.toUpperCase()), &preset);
        // The renderer lists a preset as name, tab and description on one line, which a tab or
        // line break in here would upset.
        EXPECT_TRUE (description.isNotEmpty() && ! description.containsAnyOf ("\r\n\t\""));

        std::set<juce::String> ids;
        for (const auto& [id, value] : preset.changes)
        {
            SCOPED_TRACE (id);
            const auto* spec = ParameterTable::find (id);
            ASSERT_NE (spec, nullptr);
            EXPECT_TRUE (ids.insert (id).second) << "set twice";
            EXPECT_TRUE (isValidValue (*spec, value)) << value;
            // "output" is every rig's level, written even where it happens to be the default.
            if (juce::String (id) != ParamIDs::output)
            {
                EXPECT_NE (value, spec->defaultValue) << "the default, which the table leaves out";
            }
        }
    }
    EXPECT_EQ (FactoryPresets::find ("No Such Rig"), nullptr);
}

TEST (FactoryBank, CoversThePedalsCabinetsAndEqualiser)
{
    // Each pedal, the gate, the clean channel, several cabinets and EQ curves start some rig.
    std::set<juce::String> switchedOn;
    std::set<int> cabinets;
    int withEq = 0, withGate = 0, ambient = 0;
    for (const auto& preset : FactoryPresets::bank())
    {
        const auto values = FactoryPresets::valuesOf (preset);
        // find points into specs(), so subtracting the table's start gives the row number, used
        // here as the ParamIndex. The enum and the table must keep the same order.
        for (const auto& pedal : ParameterTable::pedals())
            if (values.isOn ((ParamIndex) (ParameterTable::find (pedal.onSwitch) - ParameterTable::specs().data())))
                switchedOn.insert (pedal.onSwitch);
        if (values.isOn (ParamIndex::clean))
            switchedOn.insert (ParamIDs::clean);
        cabinets.insert ((int) values[ParamIndex::cabinet]);
        bool eq = false;
        for (auto* band : ParamIDs::eqBands)
            eq = eq || values[(ParamIndex) (ParameterTable::find (band) - ParameterTable::specs().data())] != 0.0f;
        withEq += eq ? 1 : 0;
        withGate += values[ParamIndex::gate] > ParameterTable::spec (ParamIndex::gate).defaultValue ? 1 : 0;
        ambient += values.isOn (ParamIndex::pedChorusOn) && values.isOn (ParamIndex::pedDelayOn)
                   && values.isOn (ParamIndex::pedReverbOn) ? 1 : 0;
    }
    // The set holds ids, so a pedal that several presets switch on counts once. The extra one is
    // the clean channel.
    EXPECT_EQ (switchedOn.size(), ParameterTable::pedals().size() + 1);
    EXPECT_GE (cabinets.size(), 5u);
    EXPECT_GE (withEq, 3);
    EXPECT_GE (withGate, 2);
    EXPECT_GE (ambient, 1);
}

TEST (FactoryBank, AStateRestoresEveryParameterAndIsTheSameEachTime)
{
    for (const auto& preset : FactoryPresets::bank())
    {
        SCOPED_TRACE (preset.name);
        const auto state = FactoryPresets::stateOf (preset);
        EXPECT_EQ (state, FactoryPresets::stateOf (preset));

        // From a rig far from the defaults: the state must carry every parameter, not only
        // the preset's changes.
        VirtualAmplifierProcessor processor;
        // Moves the parameter to its maximum, or to its minimum if the default is the maximum. A
        // state that left out a parameter because it is at its default would then fail the
        // comparison below.
        for (const auto& spec : ParameterTable::specs())
            testing_support::setParam (processor, spec.id, spec.defaultValue == spec.maximum ? spec.minimum : spec.maximum);
        processor.setStateInformation (state.getData(), (int) state.getSize());
        const auto expected = FactoryPresets::valuesOf (preset);
        for (size_t i = 0; i < ParameterTable::specs().size(); ++i)
            EXPECT_NEAR (testing_support::getParam (processor, ParameterTable::specs()[i].id), expected[(ParamIndex) i], 0.005f)
                << ParameterTable::specs()[i].id;
    }
}
