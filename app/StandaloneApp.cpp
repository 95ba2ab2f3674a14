// The standalone application: the framework's plug-in window, with our identity and an input
// that plays from the first start (the wrapper's own default is a muted input).
#include <juce_audio_utils/juce_audio_utils.h>

#include <cstdio>

#include "AppIdentity.h"
#include "MainWindow.h"
#include "StateBlock.h"

namespace
{
class BrontalApplication : public juce::JUCEApplication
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
        appProperties.setStorageParameters (options);
        setAsideUnreadableSettings (options.getDefaultFile());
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

        auto* settings = appProperties.getUserSettings();
        const bool muteWasSaved = settings->containsKey ("shouldMuteInput");

        // A guitar is one signal on the first input. On a first start only that input is
        // opened, and the player feeds it to both sides of the rig; a second input chosen
        // in the audio settings is saved with them and opened again next time.
        juce::AudioDeviceManager::AudioDeviceSetup guitarOnFirstInput;
        guitarOnFirstInput.useDefaultInputChannels = false;
        guitarOnFirstInput.inputChannels.setBit (0);
        const bool audioWasSetUp = settings->containsKey ("audioSetup");

        mainWindow = std::make_unique<MainWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            settings, false, juce::String(), audioWasSetUp ? nullptr : &guitarOnFirstInput,
            juce::Array<juce::StandalonePluginHolder::PluginInOuts>());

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
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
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

    // The framework's XML reader overruns its buffers on text that is not UTF-8 and loops for
    // ever on a processing instruction followed by text inside an element. A settings file
    // like that is moved aside, kept for the user, and the app starts with defaults.
    static void setAsideUnreadableSettings (const juce::File& file)
    {
        juce::MemoryBlock data;
        if (! file.existsAsFile() || ! file.loadFileAsData (data))
            return;

        const auto* text = static_cast<const char*> (data.getData());
        if (StateBlock::isWellFormedUtf8 (text, data.getSize())
            && ! StateBlock::hasProcessingInstructionInside (text, data.getSize()))
            return;

        file.moveFileTo (file.getSiblingFile (file.getFileName() + ".unreadable"));
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<MainWindow> mainWindow;
};
} // namespace

JUCE_CREATE_APPLICATION_DEFINE (BrontalApplication)
