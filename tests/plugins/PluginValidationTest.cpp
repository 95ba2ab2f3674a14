// Loads the built VST3 plug-in the way a host does and checks what a host relies on.
#include "FactoryPresets.h"
#include "ParameterTable.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace
{
#if JUCE_WINDOWS
// The framework's VST3 host on Windows cannot open the bundle folder, only the module inside it.
const juce::String builtVst3 = juce::File (BRONTAL_VST3_BINARY_DIR).getChildFile ("Brontal.vst3").getFullPathName();
#else
// The bundle folder (Brontal.vst3) two levels above the shared object.
const juce::String builtVst3 = juce::File (BRONTAL_VST3_BINARY_DIR).getParentDirectory().getParentDirectory().getFullPathName();
#endif
// Or an installed one named by BRONTAL_VST3_BUNDLE (the installation test).
const juce::String vst3Bundle = juce::SystemStats::getEnvironmentVariable ("BRONTAL_VST3_BUNDLE", builtVst3);

// The factory bank's VST3 preset files: the build's, or installed ones (BRONTAL_VST3_PRESETS).
const juce::File vst3Presets (juce::SystemStats::getEnvironmentVariable ("BRONTAL_VST3_PRESETS", BRONTAL_VST3_PRESETS_DIR));

std::unique_ptr<juce::AudioPluginInstance> loadVst3 (double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, vst3Bundle);
    if (types.isEmpty())
        return nullptr;

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}
} // namespace

TEST (PluginValidation, Vst3LoadsReportsLatencyProcessesAndRestores)
{
    auto plugin = loadVst3 (48000.0, 256);
    ASSERT_NE (plugin, nullptr) << "could not load " << vst3Bundle;

    EXPECT_EQ (plugin->getPluginDescription().name, "Brontal");
    EXPECT_TRUE (plugin->getPluginDescription().fileOrIdentifier.startsWith (vst3Bundle))
        << plugin->getPluginDescription().fileOrIdentifier;
    EXPECT_EQ (plugin->getPluginDescription().manufacturerName, "Brontal Audio");
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    // Ours, plus the bypass switch the VST3 wrapper adds.
    juce::StringArray names;
    int ownParameters = 0;
    for (auto* parameter : plugin->getParameters())
    {
        names.add (parameter->getName (64));
        if (parameter != plugin->getBypassParameter())
            ++ownParameters;
    }
    EXPECT_EQ (ownParameters, ParameterTable::numParameters);
    EXPECT_TRUE (names.contains ("Overdrive"));
    EXPECT_TRUE (names.contains ("EQ 10"));

    // The plug-in knows its latency once prepared; a host that has not yet handled the
    // asynchronous change notice reads it on its next preparation.
    plugin->prepareToPlay (48000.0, 256);
    plugin->releaseResources();
    plugin->prepareToPlay (48000.0, 256);
    EXPECT_EQ (plugin->getLatencySamples(), 60); // the 4x oversampler's 59.5 samples, rounded

    auto buffer = testing_support::sine (2, 256, 48000.0, 220.0, 0.5f);
    juce::MidiBuffer midi;
    float level = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        auto chunk = testing_support::sine (2, 256, 48000.0, 220.0, 0.5f);
        plugin->processBlock (chunk, midi);
        ASSERT_TRUE (testing_support::allFinite (chunk));
        level = juce::jmax (level, chunk.getMagnitude (0, 0, 256));
    }
    EXPECT_GT (level, 1.0e-3f);

    // State written by one instance restores in another.
    auto* drive = plugin->getParameters()[names.indexOf ("Overdrive")];
    drive->setValueNotifyingHost (0.35f);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    auto second = loadVst3 (48000.0, 256);
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (second->getParameters()[names.indexOf ("Overdrive")]->getValue(), 0.35f, 1.0e-4f);

    plugin->releaseResources();
}

TEST (PluginValidation, Vst3PresetFilesSetEveryParameterThroughTheFrameworksReader)
{
    auto plugin = loadVst3 (48000.0, 256);
    ASSERT_NE (plugin, nullptr) << "could not load " << vst3Bundle;
    plugin->prepareToPlay (48000.0, 256);

    std::map<juce::String, juce::AudioProcessorParameter*> byName;
    for (auto* parameter : plugin->getParameters())
        if (parameter != plugin->getBypassParameter())
            byName[parameter->getName (64)] = parameter;
    ASSERT_EQ ((int) byName.size(), ParameterTable::numParameters);

    for (const auto& preset : FactoryPresets::bank())
    {
        SCOPED_TRACE (preset.name);
        // Every parameter away from where the preset puts it, so that each must arrive.
        for (auto& [name, parameter] : byName)
            parameter->setValueNotifyingHost (0.5f);

        juce::MemoryBlock file;
        ASSERT_TRUE (vst3Presets.getChildFile (juce::String (preset.name) + ".vstpreset").loadFileAsData (file))
            << vst3Presets.getFullPathName();
        ASSERT_TRUE (juce::VST3PluginFormat::setStateFromVSTPresetFile (plugin.get(), file));

        for (const auto& spec : ParameterTable::specs())
        {
            float value = spec.defaultValue;
            for (const auto& [id, changed] : preset.changes)
                if (juce::String (id) == spec.id)
                    value = changed;
            const auto expected = spec.kind == ParameterKind::floating
                                      ? juce::NormalisableRange<float> (spec.minimum, spec.maximum, 0.01f).convertTo0to1 (value)
                                      : (value - spec.minimum) / (spec.maximum - spec.minimum);
            EXPECT_NEAR (byName.at (spec.name)->getValue(), expected, 1.0e-4f) << spec.id;
        }
    }
    plugin->releaseResources();
}

// Steinberg's validator walks every program list the plug-in publishes and fails a program
// without a name. The framework publishes a list whenever the processor has a program.
TEST (PluginValidation, Vst3ProgramListNamesEveryProgram)
{
    auto plugin = loadVst3 (48000.0, 256);
    ASSERT_NE (plugin, nullptr) << "could not load " << vst3Bundle;

    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    plugin->getExtensions (visitor);
    ASSERT_NE (visitor.component, nullptr);

    Steinberg::Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (visitor.component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**) &units), Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);

    ASSERT_GE (units->getProgramListCount(), 1);
    for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Steinberg::Vst::ProgramListInfo info {};
        ASSERT_EQ (units->getProgramListInfo (list, info), Steinberg::kResultOk);
        EXPECT_GE (info.programCount, 1);
        for (Steinberg::int32 program = 0; program < info.programCount; ++program)
        {
            Steinberg::Vst::String128 name {};
            ASSERT_EQ (units->getProgramName (info.id, program, name), Steinberg::kResultOk);
            const auto text = juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name)));
            EXPECT_EQ (text, "Default Rig") << "list " << list << ", program " << program;
        }
    }
    units->release();
}
