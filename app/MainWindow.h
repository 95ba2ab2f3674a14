#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

// The framework's standalone window with its Options menu unchanged, except that "Save current
// state..." replaces the chosen file only once the whole state is written.
class MainWindow : public juce::StandaloneFilterWindow
{
public:
    using juce::StandaloneFilterWindow::StandaloneFilterWindow;

private:
    void buttonClicked (juce::Button*) override;
    void saveStateToChosenFile();

    std::unique_ptr<juce::FileChooser> stateChooser;
};
