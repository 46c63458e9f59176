// One MIDI channel message applied to the engine: the mapping that every front end which
// receives raw MIDI shares (the LV2 plug-in, tindral-render), so they sound the same.
#pragma once

#include <cstdint>

namespace Tindral {

class Engine;

// True for the messages the engine acts on: note off and on, controllers, pitch bend
// (the channel bits of the status byte are ignored).
bool isEngineMidiMessage(uint8_t status);

// Note on (velocity / 127 as a float; velocity 0 is a note off), note off, controller 1 to
// Mod Wheel (value / 127), 64 to Sustain Pedal (down from 64), 120 and 123 to an engine
// reset, pitch bend to Pitch Bend (-1..1, centred at 8192). Every channel plays; everything
// else is ignored. Real-time safe: allocates nothing, takes no lock.
void applyMidiMessage(Engine& engine, uint8_t status, uint8_t data1, uint8_t data2);

}  // namespace Tindral
