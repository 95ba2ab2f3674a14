#include "OfflineRenderer.h"

#include "AtomicFile.h"
#include "AudioFileHeader.h"
#include "AudioFileReader.h"
#include "FactoryPresets.h"
#include "RegularFile.h"
#include "ParameterTable.h"
#include "PartialFiles.h"
#include "StateBlock.h"
#include "VirtualAmplifierProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>

#include <unistd.h>

namespace
{
RenderOutcome failure (const juce::String& message) { return { false, message }; }

juce::String kindName (ParameterKind kind)
{
    switch (kind)
    {
        case ParameterKind::floating: return "float";
        case ParameterKind::boolean:  return "bool";
        case ParameterKind::choice:   return "choice";
    }
    return {};
}

RenderOutcome applyStateAndSettings (VirtualAmplifierProcessor& processor, const RenderOptions& options)
{
    juce::String restoreProblem;

    // A factory preset is a state block like any saved one, and goes through the same checks.
    std::optional<juce::MemoryBlock> state;
    juce::String stateName;

    if (options.preset.isNotEmpty())
    {
        const auto* preset = FactoryPresets::find (options.preset);
        if (preset == nullptr)
            return failure ("no factory preset is called '" + options.preset + "'");
        state = FactoryPresets::stateOf (*preset);
        stateName = "the factory preset '" + options.preset + "'";
    }

    if (options.stateFile)
    {
        const auto& file = *options.stateFile;
        // Only a regular file of a state's size: a device or a pipe would be read for ever
        // (/dev/zero) or block (a FIFO).
        const auto bytes = RegularFile::read (file, StateBlock::maxBytes + 9);
        if (! bytes.data)
            return failure ("cannot read state '" + file.getFullPathName() + "': " + bytes.whyNot);
        state = *bytes.data;
        stateName = "'" + file.getFullPathName() + "'";
    }

    if (state)
    {
        const auto& data = *state;
        if (const auto why = StateBlock::whyUnreadable (data.getData(), (int) data.getSize()); why.isNotEmpty())
            return failure (stateName + " is not a saved amplifier state: " + why);
        const auto xml = StateBlock::parse (data.getData(), (int) data.getSize());
        if (xml == nullptr || ! xml->hasTagName (processor.parameterState.state.getType()))
            return failure (stateName + " is not a saved amplifier state");
        processor.setStateInformation (data.getData(), (int) data.getSize());
        restoreProblem = processor.takeRestoreProblem();
    }

    if (options.impulseResponse)
    {
        const auto& file = *options.impulseResponse;
        if (! file.exists())
            return failure ("cannot read impulse response '" + file.getFullPathName() + "': no such file");
        if (const auto loaded = processor.loadCustomImpulseResponse (file); loaded.failed())
            return failure ("impulse response '" + file.getFullPathName() + "' refused: " + loaded.getErrorMessage());
    }

    for (const auto& [id, value] : options.settings)
    {
        auto* parameter = processor.parameterState.getParameter (id);
        if (parameter == nullptr)
            return failure ("unknown parameter '" + id + "'");
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // A state whose response file is gone is kept as it is (--save-state writes it back
    // unchanged); only a render that would play that response fails.
    if (restoreProblem.isNotEmpty() && options.mode != RenderOptions::Mode::saveStateOnly && ! options.impulseResponse
        && processor.getCabinetIndex() == ParameterTable::customIrCabinetIndex)
        return failure (restoreProblem);

    return { true, {} };
}

// A temporary file of its own beside the target, however many renders run at once (the
// framework's temporary names come from one shared random generator).
juce::File temporaryBeside (const juce::File& target)
{
    static std::atomic<int> counter { 0 };
    return target.getSiblingFile ("." + target.getFileName() + "." + juce::String ((int) getpid()) + "-"
                                  + juce::String (++counter) + ".partial");
}

RenderOutcome writeState (VirtualAmplifierProcessor& processor, const juce::File& target)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    if (! AtomicFile::write (whereWritten (target), state)) // through a link, which stays
        return failure ("cannot write state '" + target.getFullPathName() + "'");
    return { true, {} };
}
} // namespace

juce::String listParameters()
{
    juce::String text;
    for (const auto& spec : ParameterTable::specs())
        text << spec.id << '\t' << spec.name << '\t' << kindName (spec.kind) << '\t'
             << juce::String (spec.minimum) << '\t' << juce::String (spec.maximum) << '\t'
             << juce::String (spec.defaultValue) << '\n';
    return text;
}

juce::String listPresets()
{
    juce::String text;
    for (const auto& preset : FactoryPresets::bank())
        text << preset.name << '\t' << preset.description << '\n';
    return text;
}

RenderOutcome applySharedSettings (const RenderOptions& options)
{
    VirtualAmplifierProcessor processor;
    if (auto outcome = applyStateAndSettings (processor, options); ! outcome.ok)
        return outcome;
    if (options.saveStateTo)
        return writeState (processor, *options.saveStateTo);
    return { true, {} };
}

RenderOutcome runRenderer (const RenderOptions& options, const std::function<void (double)>& progress)
{
    if (options.mode == RenderOptions::Mode::saveStateOnly)
        return applySharedSettings (options);

    // Opened by what it holds, shown to the framework's reader without its metadata, and
    // rendered for as long as it really lasts.
    const auto opened = AudioFileReader::open (options.input);
    const auto& reader = opened.reader;
    if (reader == nullptr)
        return failure ("input '" + options.input.getFullPathName() + "' is not a readable audio file: " + opened.whyNot);
    if (! AudioFileHeader::isPlausible (*reader))
        return failure ("input '" + options.input.getFullPathName() + "' has no usable audio");

    const double sampleRate = reader->sampleRate;
    const int blockSize = options.blockSize;

    VirtualAmplifierProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    // A render plays the reverb its settings ask for.
    processor.keepReverbAtFirstPreparation();

    if (auto outcome = applyStateAndSettings (processor, options); ! outcome.ok)
        return outcome;

    if (options.saveStateTo)
        if (auto outcome = writeState (processor, *options.saveStateTo); ! outcome.ok)
            return outcome;

    // Prepared once, with everything in place, as a host starts playback after loading a
    // session: the stages are designed for these settings, a response from --ir or from the
    // state plays from the first block (preparing the convolver completes its load), and the
    // pedals fade in as they do in the app.
    processor.prepareToPlay (sampleRate, blockSize);

    // Written through a link, as the shell writes through one: the link stays a link.
    const auto target = whereWritten (options.output);
    const auto partial = temporaryBeside (target);
    const PartialFiles::Live live (partial); // outlives `temp`, which deletes the file
    juce::TemporaryFile temp (target, partial);
    temp.getFile().deleteFile();
    auto stream = temp.getFile().createOutputStream();
    if (stream == nullptr || ! stream->openedOk())
        return failure ("cannot write output '" + options.output.getFullPathName() + "'");

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 32, {}, 0));
    if (writer == nullptr)
        return failure ("cannot write output '" + options.output.getFullPathName() + "' at " + juce::String (sampleRate) + " Hz");
    stream.release(); // the writer owns it now

    const juce::int64 inputLength = opened.decodedLength;
    juce::String notice;
    if (opened.decodedLength < opened.declaredLength)
        notice = "input '" + options.input.getFullPathName() + "' ends after " + juce::String (opened.decodedLength)
               + " of the " + juce::String (opened.declaredLength) + " frames its header declares (cut short?): "
               + "rendered what it holds";
    const juce::int64 tailLength = options.appendTail
                                       ? (juce::int64) std::ceil (processor.getTailLengthSeconds() * sampleRate) : 0;
    const juce::int64 total = inputLength + tailLength;

    // What a host compensates is cut from the start, and as much more is rendered at the end,
    // so the output keeps its length and lines up with the input.
    const juce::int64 latency = options.keepLatency ? 0 : juce::jmax (0, processor.getLatencySamples());
    const juce::int64 toProcess = total + latency;
    juce::int64 toDrop = latency;

    juce::AudioBuffer<float> source ((int) reader->numChannels, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 position = 0; position < toProcess; position += blockSize)
    {
        const int n = (int) juce::jmin ((juce::int64) blockSize, toProcess - position);
        block.setSize (2, n, false, false, true);
        block.clear();

        if (position < inputLength)
        {
            const int toRead = (int) juce::jmin ((juce::int64) n, inputLength - position);
            source.clear();
            if (! reader->read (&source, 0, toRead, position, true, true))
                return failure ("reading input '" + options.input.getFullPathName() + "' failed");

            block.copyFrom (0, 0, source, 0, 0, toRead);
            block.copyFrom (1, 0, source, source.getNumChannels() > 1 ? 1 : 0, 0, toRead);
        }

        processor.processBlock (block, midi);

        const int dropped = (int) juce::jmin ((juce::int64) n, toDrop);
        toDrop -= dropped;
        if (dropped < n && ! writer->writeFromAudioSampleBuffer (block, dropped, n - dropped))
            return failure ("writing output '" + options.output.getFullPathName() + "' failed (disk full?)");

        if (progress)
            progress ((double) (position + n) / (double) toProcess);
    }

    writer.reset(); // flushes and closes the file before it is moved into place

    // The writer's last flush reports nothing: a file shorter than its samples is a full disk.
    if (temp.getFile().getSize() < total * 2 * (juce::int64) sizeof (float))
        return failure ("writing output '" + options.output.getFullPathName() + "' failed (disk full?)");

    if (! temp.overwriteTargetFileWithTemporary())
        return failure ("cannot replace output '" + options.output.getFullPathName() + "'");

    return { true, {}, notice };
}
