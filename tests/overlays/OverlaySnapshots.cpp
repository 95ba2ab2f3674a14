// Paints both overlays at the editor's default size over the amplifier picture and writes
// them as PNG files, for looking at the drawing without starting the app.
#include "EqModal.h"
#include "lookandfeel/MetalButtonLookAndFeel.h"
#include "lookandfeel/MetalKnobLookAndFeel.h"
#include "PedalsModal.h"

#include "BinaryData.h"

#include <iostream>

namespace
{
    bool writeSnapshot (juce::Component& overlay, const juce::File& file)
    {
        overlay.setBounds (0, 0, 1280, 480);

        juce::Image image (juce::Image::ARGB, overlay.getWidth(), overlay.getHeight(), true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff111111));
            g.drawImage (juce::ImageCache::getFromMemory (BinaryData::amp_background_png, BinaryData::amp_background_pngSize),
                         image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
            overlay.paintEntireComponent (g, false);
        }

        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: overlay_snapshots <output directory> [pedals-on]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceGui;
    const juce::File directory (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    directory.createDirectory();

    VirtualAmplifierProcessor processor;
    // The looks the editor lends to the overlays.
    MetalKnobLookAndFeel knobLook;
    MetalButtonLookAndFeel buttonLook;

    // Optionally show some pedals switched on.
    if (argc > 2)
        for (const auto* id : { ParamIDs::pedBoostOn, ParamIDs::pedChorusOn, ParamIDs::pedReverbOn })
            processor.parameterState.getParameter (id)->setValueNotifyingHost (1.0f);

    PedalsModal pedals (processor, &knobLook, {});
    EqModal eq (processor, &buttonLook, {});

    const bool ok = writeSnapshot (pedals, directory.getChildFile ("screenshot-pedals.png"))
                 && writeSnapshot (eq, directory.getChildFile ("screenshot-eq.png"));
    std::cout << (ok ? "written to " : "could not write to ") << directory.getFullPathName() << "\n";
    return ok ? 0 : 1;
}
