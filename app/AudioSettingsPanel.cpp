/*
 * Stacks an optional notice, an optional mute row and the device selector, and keeps its own
 * height equal to their sum. Changes arrive by two paths: the selector resizing itself, and the
 * device manager broadcasting a change, which refreshes the notice. The notice's visibility
 * decides its height, so it must be updated before any size is computed.
 */
#include "AudioSettingsPanel.h"

#include "AudioDeviceProblems.h"

// The selector's flags show MIDI inputs, hide the MIDI output choice, group channels in stereo
// pairs and leave the advanced options in view.
AudioSettingsPanel::AudioSettingsPanel (juce::AudioDeviceManager& deviceManager, int maxInputs, int maxOutputs,
                                        juce::Value* muteInput)
    : manager (deviceManager),
      selector (deviceManager, 0, maxInputs, 0, maxOutputs, true, false, true, false),
      hasMute (muteInput != nullptr)
{
    setOpaque (true);
    notice.setJustificationType (juce::Justification::centredLeft);
    notice.setColour (juce::Label::textColourId, juce::Colours::orange);
    notice.setMinimumHorizontalScale (1.0f);
    addChildComponent (notice);
    addAndMakeVisible (selector);

    if (hasMute)
    {
        muteButton.setClickingTogglesState (true);
        // The button shares the caller's Value, so a click changes that switch directly and
        // outside changes show here.
        muteButton.getToggleStateValue().referTo (*muteInput);
        addAndMakeVisible (muteButton);
        addAndMakeVisible (muteLabel);
        muteLabel.attachToComponent (&muteButton, true);
    }

    updateNotice();
    manager.addChangeListener (this);
    setSize (500, selector.getHeight() + noticeHeight() + muteRowHeight());
}

AudioSettingsPanel::~AudioSettingsPanel()
{
    manager.removeChangeListener (this);
}

void AudioSettingsPanel::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

int AudioSettingsPanel::noticeHeight() const
{
    return notice.isVisible() ? selector.getItemHeight() * 3 : 0;
}

int AudioSettingsPanel::muteRowHeight() const
{
    const auto item = selector.getItemHeight();
    return hasMute ? item + item / 2 : 0;
}

void AudioSettingsPanel::resized()
{
    // Placing the selector triggers childBoundsChanged; without this flag that would call setSize
    // again in mid-layout.
    const juce::ScopedValueSetter<bool> scope (laying, true);
    auto area = getLocalBounds();
    if (notice.isVisible())
        notice.setBounds (area.removeFromTop (noticeHeight()).reduced (12, 4));
    if (hasMute)
    {
        auto row = area.removeFromTop (muteRowHeight());
        // With items 24 high and a panel 500 wide, the row is 36 high and the button sits at x
        // 175, 12 below the row's top, 300 wide. The space to its left holds the attached label.
        muteButton.setBounds (row.proportionOfWidth (0.35f), row.getY() + selector.getItemHeight() / 2,
                              row.proportionOfWidth (0.60f), selector.getItemHeight());
    }
    selector.setBounds (area);
}

void AudioSettingsPanel::childBoundsChanged (juce::Component* child)
{
    // The selector grows and shrinks with the device's options; the window follows it.
    if (! laying && child == &selector)
        setSize (getWidth(), selector.getHeight() + noticeHeight() + muteRowHeight());
}

void AudioSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const bool wasVisible = notice.isVisible();
    updateNotice();
    if (notice.isVisible() != wasVisible)
        setSize (getWidth(), selector.getHeight() + noticeHeight() + muteRowHeight());
}

void AudioSettingsPanel::updateNotice()
{
    const auto why = AudioDeviceProblems::whyNone (manager);
    notice.setText (why, juce::dontSendNotification);
    notice.setVisible (why.isNotEmpty());
}
