#include "MainWindow.h"

#include "AtomicFile.h"

void MainWindow::buttonClicked (juce::Button*)
{
    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("Audio/MIDI Settings..."));
    menu.addSeparator();
    menu.addItem (2, TRANS ("Save current state..."));
    menu.addItem (3, TRANS ("Load a saved state..."));
    menu.addSeparator();
    menu.addItem (4, TRANS ("Reset to default state"));

    menu.showMenuAsync (juce::PopupMenu::Options(),
                        juce::ModalCallbackFunction::forComponent (+[] (int result, MainWindow* window)
                        {
                            if (window == nullptr || result == 0)
                                return;
                            if (result == 2)
                                window->saveStateToChosenFile();
                            else
                                window->handleMenuResult (result);
                        }, this));
}

void MainWindow::saveStateToChosenFile()
{
    auto* holder = getPluginHolder();
    stateChooser = std::make_unique<juce::FileChooser> (TRANS ("Save current state"), holder->getLastFile(),
                                                        juce::StandalonePluginHolder::getFilePatterns ({}));

    const auto chooserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                     | juce::FileBrowserComponent::warnAboutOverwriting;

    stateChooser->launchAsync (chooserFlags, [holder] (const juce::FileChooser& chooser)
    {
        if (chooser.getResult() == juce::File())
            return;

        holder->setLastFile (chooser);

        juce::MemoryBlock data;
        holder->processor->getStateInformation (data);

        if (! AtomicFile::write (chooser.getResult(), data))
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("Error whilst saving"),
                                                    TRANS ("Couldn't write to the specified file!"));
    });
}
