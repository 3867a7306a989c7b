#pragma once
// The signs around the figure: the mood, the flies and the smell wisps.

namespace pumo {

class Canvas;
class Pet;

// Draws the signs as the last step left them (pet/animation.h) on a view `width` x `height`
// pixels: the anger mark or the tears, gloom lines or note that the mood shows, the flies the
// record counts, and the smell wisps. Positions are working-image units around the pet's
// screenX, screenY; the mark throbs and the note climbs with the milliseconds of that step.
// Reads the pet only, so drawing it again gives the same picture.
void DrawMarks(const Pet& pet, Canvas& canvas, int width, int height);

}  // namespace pumo
