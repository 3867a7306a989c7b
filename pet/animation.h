#pragma once
// The pet's animation, advanced one frame at a time apart from its drawing: the figure (the
// spin, the stretch spring, the size, the twist, the hop's landing, the motion schedule and the
// window in which a stroke teaches a voice) and the signs around it (the mark's place, the
// tears, the flies and the smell wisps). A step leaves in the pet everything the frame's drawing
// needs, so drawing reads a const pet and may be repeated: a photograph or a repaint shows the
// frame again without moving anything or drawing a random number.
#include "base/bitmap.h"
#include "base/scene.h"

namespace pumo {

class Pet;

// Puts the figure's foot at the body's place in working-image units (320 x 240), then steps the
// figure and then the signs, which start from where the figure's motions moved it.
void StepAnimation(Pet& pet, const PetBody& body);

// One frame of the figure, from screenX and screenY as they stand: runs the motion elements
// (a sway or a grow moves screenX or screenY for this frame), shapes the coil into
// figure.discs, and then moves the spring, the teaching window and the motion schedule on,
// which may start a motion with draws from the pet's platform.
void StepFigure(Pet& pet);

// One frame of the signs around the figure at its screenX, screenY: reads the platform's
// milliseconds once, moves the mark's place every two seconds, the tears while the mood shows
// them, the flies the record counts, and the smell wisps; draws from the platform in that order.
void StepMarks(Pet& pet);

// The proportions of the figure as they stand, before a frame is stepped.
struct FigureProportions {
  double R = 0;       // disc diameter at the bottom
  double R2 = 0;      // coil radius
  double Rz = 0;      // depth radius
  double turns = 0;   // turns of the coil
  int P = 0;          // discs per turn
  double length = 0;  // part of the coil drawn, from how full the pet looks
  double T = 0;       // discs of the whole coil
  int N = 0;          // discs drawn
  double tip = 0;     // size of the last disc drawn, as a part of its full size
};
FigureProportions FigureProportionsOf(const Pet& pet);

// Each channel c becomes round((1 - contrast) * 128 + c * gain * contrast), within 0..255.
Colour ContrastColour(Colour colour, float gain, float contrast);

}  // namespace pumo
