#pragma once
// The coil figure of the pet: a stack of round discs winding up around a vertical axis.

namespace pumo {

class Canvas;
class Pet;

// Draws the figure as the last step shaped it (pet/animation.h): its discs back to front at its
// place (screenX, screenY, in working-image units scaled to a view `height` pixels high). The
// figure scales with the height alone. Reads the pet only, so drawing it again gives the same
// picture.
void DrawFigure(const Pet& pet, Canvas& canvas, int height);

}  // namespace pumo
