#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

// The Audio/MIDI settings window's content: the framework's device selector and its "Mute audio
// input" switch, as the wrapper lays them out, with a notice above them while no device is open
// saying why (an empty selector alone tells the user nothing).
class AudioSettingsPanel : public juce::Component,
                           private juce::ChangeListener
{
public:
    // muteInput is the wrapper's switch; null when the processor has no input to feed back.
    AudioSettingsPanel (juce::AudioDeviceManager&, int maxInputs, int maxOutputs, juce::Value* muteInput);
    ~AudioSettingsPanel() override;

    juce::String getNotice() const { return notice.isVisible() ? notice.getText() : juce::String(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void childBoundsChanged (juce::Component*) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void updateNotice();
    int noticeHeight() const;
    int muteRowHeight() const;

    juce::AudioDeviceManager& manager;
    juce::Label notice;
    juce::AudioDeviceSelectorComponent selector;
    juce::Label muteLabel { {}, "Feedback Loop:" };
    juce::ToggleButton muteButton { "Mute audio input" };
    bool hasMute = false, laying = false;
};
