// The layer of the microphone and the voice analysis. It stands empty so that the game already
// links it and the include check already keeps it on top of base alone: the voice code that
// arrives here can reach the platform and nothing of the pet, the analysis or the drawing.
namespace pumo {}
