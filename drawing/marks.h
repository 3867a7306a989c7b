#pragma once
// The signs around the figure: the mood, the flies and the smell wisps.

namespace pumo {

class Canvas;
class TPumo;

// Draws the signs for one frame on a view `width` x `height` pixels and moves them by one
// frame: the anger mark or the tears, gloom lines or note that the mood shows, the flies the
// record counts, and the smell wisps. Positions are working-image units around the pet's
// screenX, screenY; the mark's place moves every two seconds of the platform's milliseconds.
void DrawMarks(TPumo& pet, Canvas& canvas, int width, int height);

}  // namespace pumo
