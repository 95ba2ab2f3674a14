/*
 * Replaces parts of the standalone window's Options menu and carries the editor's size from one
 * run to the next. A menu choice arrives asynchronously and goes either to one of the three
 * methods here or back to the framework's handler. Saving and loading share one chooser member and
 * work on the plugin holder's processor, with the last used file kept in the holder's settings.
 * Settings and editor can each be null, so both are checked before the size is stored or restored.
 */
#include "MainWindow.h"

#include "AudioSettingsPanel.h"
#include "AtomicFile.h"
#include "RegularFile.h"
#include "StateBlock.h"
#include "StateFolders.h"

namespace
{
constexpr const char* widthKey = "windowWidth";
constexpr const char* heightKey = "windowHeight";

// Located from the running executable, so the result does not depend on the working directory.
juce::File factoryPresets()
{
    return StateFolders::factoryPresets (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
}
}

MainWindow::~MainWindow()
{
    // Before the framework's destructor, which stores the position and deletes the editor.
    if (auto* settings = pluginHolder->settings.get())
        if (auto* editor = getEditor())
        {
            // The editor's size is stored, not the window's, so the title bar and borders are left
            // out and restoreEditorSize can hand the numbers straight to the editor. With no
            // editor open, the earlier values stay in the settings.
            settings->setValue (widthKey, editor->getWidth());
            settings->setValue (heightKey, editor->getHeight());
        }
}

juce::AudioProcessorEditor* MainWindow::getEditor() const
{
    auto* processor = getAudioProcessor();
    return processor != nullptr ? processor->getActiveEditor() : nullptr;
}

// Needs the editor to exist and the window to be on its final display, because the window's bounds
// select the display that limits the size.
void MainWindow::restoreEditorSize()
{
    auto* settings = pluginHolder->settings.get();
    auto* editor = getEditor();
    if (settings == nullptr || editor == nullptr)
        return;

    int width = settings->getIntValue (widthKey, 0);
    int height = settings->getIntValue (heightKey, 0);
    // A missing key gives 0, as does text that does not start with a number, so one bad value
    // discards the pair.
    if (width <= 0 || height <= 0)
        return;

    // Room for the editor on the display: its user area less the title bar and borders.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getBounds()))
    {
        // The window's size less the editor's is the frame. For a window 820 wide around an editor
        // of 800, the frame takes 20; on a user area 1920 wide, a saved width of 2500 becomes
        // 1900.
        width = juce::jmin (width, display->userArea.getWidth() - (getWidth() - editor->getWidth()));
        height = juce::jmin (height, display->userArea.getHeight() - (getHeight() - editor->getHeight()));
    }

    // Applied after the display limit, so the editor's minimum wins on a display too small for it.
    if (auto* limits = editor->getConstrainer())
    {
        width = juce::jlimit (limits->getMinimumWidth(), limits->getMaximumWidth(), width);
        height = juce::jlimit (limits->getMinimumHeight(), limits->getMaximumHeight(), height);
    }

    // The window follows its content.
    editor->setSize (width, height);
}

void MainWindow::buttonClicked (juce::Button*)
{
    // The framework's own menu, item for item: handleMenuResult knows these IDs.
    enum Item { audioSettings = 1, saveState = 2, loadState = 3, resetState = 4 };

    juce::PopupMenu menu;
    menu.addItem (audioSettings, TRANS ("Audio/MIDI Settings..."));
    menu.addSeparator();
    menu.addItem (saveState, TRANS ("Save current state..."));
    menu.addItem (loadState, TRANS ("Load a saved state..."));
    menu.addSeparator();
    menu.addItem (resetState, TRANS ("Reset to default state"));

    // The menu returns at once and the answer comes later. forComponent tracks the window and
    // passes null if it was deleted meanwhile; a result of 0 means the menu was dismissed, which
    // is why the item IDs start at 1. Only the reset item reaches handleMenuResult.
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        juce::ModalCallbackFunction::forComponent (+[] (int result, MainWindow* window)
                        {
                            if (window == nullptr || result == 0)
                                return;
                            if (result == audioSettings)
                                window->showAudioSettings();
                            else if (result == saveState)
                                window->saveStateToChosenFile();
                            else if (result == loadState)
                                window->loadStateFromChosenFile();
                            else
                                window->handleMenuResult (result);
                        }, this));
}

juce::String MainWindow::lastStateFile() const
{
    // The framework's own key, which its getLastFile reads.
    auto* settings = pluginHolder->settings.get();
    return settings != nullptr ? settings->getValue ("lastStateFile") : juce::String();
}

juce::File MainWindow::documents()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

// The chooser is a member because launchAsync returns while the dialog is still open, and a local
// one would be destroyed with it. Starting another save or load replaces it.
void MainWindow::saveStateToChosenFile()
{
    auto* holder = getPluginHolder();
    stateChooser = std::make_unique<juce::FileChooser> (TRANS ("Save current state"),
                                                        StateFolders::whereToSave (lastStateFile(), factoryPresets(), documents()),
                                                        juce::StandalonePluginHolder::getFilePatterns ({}));

    const auto chooserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                     | juce::FileBrowserComponent::warnAboutOverwriting;

    stateChooser->launchAsync (chooserFlags, [holder] (const juce::FileChooser& chooser)
    {
        // An empty File means the user cancelled; the remembered file then stays as it was.
        if (chooser.getResult() == juce::File())
            return;

        // Remembered before writing, so a failed save still makes the next dialog start from this
        // choice.
        holder->setLastFile (chooser);

        juce::MemoryBlock data;
        // The whole state is gathered in memory before the chosen file is touched.
        holder->processor->getStateInformation (data);

        if (! AtomicFile::write (chooser.getResult(), data))
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("Error whilst saving"),
                                                    TRANS ("Couldn't write to the specified file!"));
    });
}

// The bytes are read and checked in full before the processor sees them, so a refusal leaves the
// current sound alone.
void MainWindow::loadStateFromChosenFile()
{
    auto* holder = getPluginHolder();
    stateChooser = std::make_unique<juce::FileChooser> (TRANS ("Load a saved state"),
                                                        StateFolders::whereToLoad (lastStateFile(), factoryPresets(), documents()),
                                                        juce::StandalonePluginHolder::getFilePatterns ({}));

    stateChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                               [holder] (const juce::FileChooser& chooser)
    {
        const auto file = chooser.getResult();
        if (file == juce::File())
            return;

        holder->setLastFile (chooser);

        // A FIFO would block this thread and /dev/zero never ends; a refused state changes nothing.
        const auto bytes = RegularFile::read (file, StateBlock::maxBytes + 9);
        // Holds either the reader's reason or the format check's. An empty string must mean that
        // data is present, since the branch below dereferences it without another test.
        auto why = bytes.data ? StateBlock::whyUnreadable (bytes.data->getData(), (int) bytes.data->getSize())
                              : bytes.whyNot;
        if (why.isEmpty())
        {
            holder->processor->setStateInformation (bytes.data->getData(), (int) bytes.data->getSize());
            return;
        }

        // The reason is a sentence fragment without a full stop: "it is too long" for a file named
        // rig would show as "rig" was not loaded: it is too long.
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("Error whilst loading"),
                                                TRANS ("Couldn't read from the specified file!") + "\n\n\""
                                                    + file.getFileName() + "\" was not loaded: " + why + ".");
    });
}

void MainWindow::showAudioSettings()
{
    auto* holder = getPluginHolder();
    auto& processor = *holder->processor;
    // The default layout of the first bus sets the most channels the selector offers, whatever
    // layout is active now; a processor without that bus gets 0.
    const auto channels = [&processor] (bool isInput)
    {
        auto* bus = processor.getBus (isInput, 0);
        return bus != nullptr ? bus->getDefaultLayout().size() : 0;
    };

    juce::DialogWindow::LaunchOptions options;
    // The dialog owns the panel and deletes it, while the mute Value stays with the holder. A null
    // pointer leaves out the mute row.
    options.content.setOwned (new AudioSettingsPanel (
        holder->deviceManager, channels (true), channels (false),
        holder->getProcessorHasPotentialFeedbackLoop() ? &holder->shouldMuteInput : nullptr));
    options.dialogTitle = TRANS ("Audio/MIDI Settings");
    // Reads the look and feel from the content, so the content must be set first.
    options.dialogBackgroundColour = options.content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    // This stops the user from dragging the edges; the panel can still change its own size and the
    // dialog follows.
    options.resizable = false;
    options.launchAsync();
}
