#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

// The framework's standalone window with its Options menu unchanged, except that "Save current
// state..." replaces the chosen file only once the whole state is written, and "Load a saved
// state..." opens only a regular file of a state's size and says why it refuses one. Before any
// state file was used, loading starts among the factory presets; saving never starts on one.
// It also remembers the editor's size in the settings file ("windowWidth", "windowHeight"),
// beside the position the framework keeps.
class MainWindow : public juce::StandaloneFilterWindow
{
public:
    using juce::StandaloneFilterWindow::StandaloneFilterWindow;
    ~MainWindow() override;

    // Gives the editor its size from the last run: within its limits, and no larger than the
    // display the window is on. Missing or unreadable values leave the default size.
    void restoreEditorSize();

private:
    void buttonClicked (juce::Button*) override;
    // The framework's settings window, with a word for the user when no device is open.
    void showAudioSettings();
    void saveStateToChosenFile();
    void loadStateFromChosenFile();
    juce::AudioProcessorEditor* getEditor() const;
    juce::String lastStateFile() const;
    static juce::File documents();

    std::unique_ptr<juce::FileChooser> stateChooser;
};
