/*
 * Brackets parameter changes with begin and end calls, around one value or for the life of a
 * Scope, whose copied list holds plain pointers, so the parameters must outlive it.
 */
#include "ChangeGestures.h"

void ChangeGestures::setAsGesture (juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

ChangeGestures::Scope::Scope (const juce::Array<juce::AudioProcessorParameter*>& parametersToChange)
    : parameters (parametersToChange)
{
    for (auto* parameter : parameters)
        parameter->beginChangeGesture();
}

ChangeGestures::Scope::~Scope()
{
    for (auto* parameter : parameters)
        parameter->endChangeGesture();
}
