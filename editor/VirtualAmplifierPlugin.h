#pragma once

#include "VirtualAmplifierProcessor.h"

// The processor as hosts and the app get it: the engine's processor with its editor. The
// engine knows nothing of the editor; the renderer and the engine's tests use the processor
// alone.
class VirtualAmplifierPlugin final : public VirtualAmplifierProcessor
{
public:
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
};
