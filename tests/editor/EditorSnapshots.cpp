// Not a test: paints the editor (and, opened from its own buttons, both overlays) at a few
// window sizes and writes PNG files, for comparing the drawing before and after a change.
// "drag-*" pictures show the value bubble of a knob, a fader and an EQ band held by the mouse.
//   editor_snapshots DIR [WIDTHxHEIGHT ...]
#include "EditorTestAccess.h"

#include <iostream>

namespace
{
using editor_test::findButton;
using editor_test::findSlider;

// A press as the mouse gives it, at `relativeY` of the slider's height: the drag has begun and
// the bubble shows.
void pressMouseOn (juce::Slider& slider, float relativeY = 0.5f)
{
    const juce::Point<float> centre ((float) slider.getWidth() * 0.5f, (float) slider.getHeight() * relativeY);
    const auto now = juce::Time::getCurrentTime();
    slider.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre,
                                        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                        juce::MouseInputSource::defaultTiltY, &slider, &slider, now, centre, now, 1, false));
}

bool write (juce::Component& c, const juce::File& file)
{
    const auto image = editor_test::render (c);
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: editor_snapshots DIR [WIDTHxHEIGHT ...]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceGui;
    const auto directory = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    directory.createDirectory();

    juce::StringArray sizes;
    for (int i = 2; i < argc; ++i)
        sizes.add (argv[i]);
    if (sizes.isEmpty())
        sizes.add ("1280x480");

    bool ok = true;

    for (const auto& size : sizes)
    {
        VirtualAmplifierProcessor processor; // fresh for each size: the drags move parameters
        VirtualAmplifierEditor editor (processor);
        editor.setSize (size.upToFirstOccurrenceOf ("x", false, false).getIntValue(),
                        size.fromFirstOccurrenceOf ("x", false, false).getIntValue());
        const auto tag = juce::String (editor.getWidth()) + "x" + juce::String (editor.getHeight());

        ok = write (editor, directory.getChildFile ("main-" + tag + ".png")) && ok;

        for (auto [title, name] : { std::pair { "Overdrive", "knob" }, std::pair { "Output", "fader" } })
            if (auto* slider = findSlider (editor, title))
            {
                pressMouseOn (*slider);
                ok = write (editor, directory.getChildFile ("drag-" + juce::String (name) + "-" + tag + ".png")) && ok;
                slider->mouseUp ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0,
                                   slider, slider, juce::Time(), {}, juce::Time(), 1, false });
            }

        for (auto [button, name] : { std::pair { "PEDALS", "pedals" }, std::pair { "EQ", "eq" } })
            if (auto* b = findButton (editor, button))
            {
                b->triggerClick();
                while (juce::dispatchNextMessageOnSystemQueue (true)) {}
                ok = write (editor, directory.getChildFile (juce::String (name) + "-" + tag + ".png")) && ok;
            }

        if (auto* band = findSlider (editor, "EQ 3"))
        {
            pressMouseOn (*band, 0.35f);
            ok = write (editor, directory.getChildFile ("drag-eq-" + tag + ".png")) && ok;
        }
    }

    std::cout << (ok ? "written to " : "could not write to ") << directory.getFullPathName() << "\n";
    return ok ? 0 : 1;
}
