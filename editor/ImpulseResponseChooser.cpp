/*
 * Runs the file dialog for a custom impulse response and hands the chosen file to the processor.
 * The processor's stored path decides where the dialog opens, and the result arrives later in a
 * callback.
 */
#include "ImpulseResponseChooser.h"

juce::File ImpulseResponseChooser::startFolder (const juce::String& lastResponsePath)
{
    // The path is tested first because juce::File expects an absolute one; anything else becomes
    // an empty File and falls through to the home folder.
    const auto lastResponse = juce::File::isAbsolutePath (lastResponsePath) ? juce::File (lastResponsePath) : juce::File();

    return lastResponse != juce::File() && lastResponse.getParentDirectory().isDirectory()
               ? lastResponse.getParentDirectory()
               : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

void ImpulseResponseChooser::launch (std::unique_ptr<juce::FileChooser>& chooser, VirtualAmplifierProcessor& processor,
                                     juce::Component& owner)
{
    // Case matters on Linux: both spellings of the extension.
    chooser = std::make_unique<juce::FileChooser> ("Selecionar Impulse Response (.wav)...",
                                                   startFolder (processor.getCustomImpulseResponsePath()),
                                                   "*.wav;*.WAV", true, false, nullptr);

    // The callback holds references, so the processor and owner must outlive the dialog.
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [&processor, &owner] (const juce::FileChooser& dialog)
                          {
                              const auto file = dialog.getResult();
                              // Cancelling gives an empty File, which also ends here.
                              if (! file.existsAsFile())
                                  return;

                              // A refused file changes nothing; say why instead.
                              if (const auto result = processor.loadCustomImpulseResponse (file); result.failed())
                                  juce::AlertWindow::showMessageBoxAsync (
                                      juce::MessageBoxIconType::WarningIcon, "Impulse response not loaded",
                                      "\"" + file.getFileName() + "\" was not loaded: " + result.getErrorMessage() + ".",
                                      "OK", &owner);
                          });
}

juce::String ImpulseResponseChooser::describe (const juce::String& responsePath)
{
    if (responsePath.isEmpty())
        return {};

    // Cutting at both separators handles paths from either kind of system: "C:\irs\a.wav" gives
    // "a.wav". A string without the separator passes through whole.
    return "Custom IR: " + responsePath.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
}
