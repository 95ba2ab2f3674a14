// The standalone application: the framework's plug-in window, with our identity and an input
// that plays from the first start (the wrapper's own default is a muted input).
#include <juce_audio_utils/juce_audio_utils.h>

#include <cstdio>

#include "AppIdentity.h"
#include "AudioDeviceProblems.h"
#include "FirstAudioDevice.h"
#include "MainWindow.h"
#include "SettingsFile.h"

namespace
{
class BrontalApplication : public juce::JUCEApplication,
                           private juce::ChangeListener,
                           private juce::Timer
{
public:
    BrontalApplication()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = AppIdentity::name;
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
       #if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
       #else
        options.folderName = "";
       #endif

        // Checked before the framework reads it; saved by us (see saveSettings), a few
        // seconds after each change as the framework would, and at the end.
        auto prepared = SettingsFile::prepare (options.getDefaultFile());
        options = pointedAt (prepared.file, options);
        options.millisecondsBeforeSaving = -1;
        options.doNotSave = ! prepared.writable;
        appProperties.setStorageParameters (options);
        settings = appProperties.getUserSettings();
        settingsProblem = prepared.problem;
        settingsWritable = prepared.writable;
        settings->addChangeListener (this);
    }

    const juce::String getApplicationName() override { return AppIdentity::name; }
    const juce::String getApplicationVersion() override { return AppIdentity::version; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // Without a display (started from a text console, or over ssh without X forwarding)
        // the framework reports no screens and placing a window would crash: say so and stop.
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            std::fprintf (stderr, "Brontal: no display to open the window on (is DISPLAY set?)\n");
            setApplicationReturnValue (1);
            quit();
            return;
        }

        const bool muteWasSaved = settings->containsKey ("shouldMuteInput");

        // A guitar is one signal on the first input. On a first start only that input is
        // opened, and the player feeds it to both sides of the rig; a second input chosen
        // in the audio settings is saved with them and opened again next time.
        juce::AudioDeviceManager::AudioDeviceSetup guitarOnFirstInput;
        guitarOnFirstInput.useDefaultInputChannels = false;
        guitarOnFirstInput.inputChannels.setBit (0);
        const bool audioWasSetUp = settings->containsKey ("audioSetup");
        // The wrapper opens a saved setup as it is: on a first start, one naming an audio
        // interface's ASIO driver when one is installed, else the JACK server's ports when a
        // server runs, handed over for the wrapper's start only (it saves the setup in use
        // itself, at the end).
        if (! audioWasSetUp)
            if (auto first = FirstAudioDevice::setup())
                settings->setValue ("audioSetup", first.get());

        mainWindow = std::make_unique<MainWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            settings, false, juce::String(), audioWasSetUp ? nullptr : &guitarOnFirstInput,
            juce::Array<juce::StandalonePluginHolder::PluginInOuts>());

        if (! audioWasSetUp)
            settings->removeValue ("audioSetup");

        if (! muteWasSaved)
            mainWindow->getPluginHolder()->getMuteInputValue().setValue (false);

        mainWindow->restoreEditorSize();

        // The wrapper places the window before its content has settled and before the saved
        // size is back: clamp a saved position again with the final size so no edge hangs off
        // the display, or centre the window again.
        if (settings->getIntValue ("windowX", -100) != -100 && settings->getIntValue ("windowY", -100) != -100)
            keepOnDisplay (*mainWindow);
        else
            mainWindow->centreWithSize (mainWindow->getWidth(), mainWindow->getHeight());

        AppIdentity::applyWindowIcon (*mainWindow);
        mainWindow->setVisible (true);

        if (settingsProblem.isNotEmpty())
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Settings not loaded",
                                                    settingsProblem, "OK", mainWindow.get());

       #if JUCE_WINDOWS
        // An interface's driver that fails leaves the framework on its type, with nothing open.
        auto& devices = mainWindow->getPluginHolder()->deviceManager;
        AudioDeviceProblems::openFallback (devices);
        const auto savedSetup = settings->getXmlValue ("audioSetup");
        const auto deviceProblem = AudioDeviceProblems::savedDeviceProblem (devices, savedSetup.get());
        if (deviceProblem.isNotEmpty())
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Audio device not opened",
                                                    deviceProblem, "OK", mainWindow.get());
       #endif
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        stopTimer();
        saveSettings();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    static void keepOnDisplay (juce::Component& window)
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window.getBounds());
        if (display == nullptr)
            return;

        const auto area = display->userArea;
        window.setTopLeftPosition (
            juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - window.getWidth()), window.getX()),
            juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - window.getHeight()), window.getY()));
    }

    // The framework's settings file lives where its options say: they name `file` itself (a
    // link's target) when a folder, a name and a suffix can; otherwise they stay as they are.
    static juce::PropertiesFile::Options pointedAt (const juce::File& file, juce::PropertiesFile::Options options)
    {
        auto pointed = options;
        pointed.folderName = file.getParentDirectory().getFullPathName();
        pointed.applicationName = file.getFileNameWithoutExtension();
        pointed.filenameSuffix = file.getFileExtension().substring (1);
        return pointed.getDefaultFile() == file ? pointed : options;
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { startTimer (3000); }

    void timerCallback() override
    {
        stopTimer();
        saveSettings();
    }

    void saveSettings()
    {
        if (settingsWritable && ! SettingsFile::save (*settings))
            std::fprintf (stderr, "Brontal: could not save the settings to %s\n",
                          settings->getFile().getFullPathName().toRawUTF8());
    }

    juce::ApplicationProperties appProperties;
    juce::PropertiesFile* settings = nullptr; // the user settings appProperties owns
    juce::String settingsProblem;
    bool settingsWritable = true;
    std::unique_ptr<MainWindow> mainWindow;
};
} // namespace

JUCE_CREATE_APPLICATION_DEFINE (BrontalApplication)
