// How the pet answers being handled and spoken to: a rough touch angers and startles it, a
// stroke calms and pleases it (and teaches it the voice heard while it shows a motion), and a
// voice close to a taught one asks for that motion when the pet is in the mood.
// Formulas run in double precision; results are rounded to float when stored.
#include <cmath>

#include "base/stored_float.h"
#include "pet/pet.h"

namespace pumo {

void Pet::RespondRoughTouch() {
  // The figure flinches only when it is not busy with a motion.
  if (figure.motion == 0) {
    Set(figure.sizeScale, figure.sizeScale * 0.9);
    Set(figure.stretchSpeed, figure.stretchSpeed + 0.1);
  }
  // Rough handling pushes happiness further the way it already leans.
  const double happiness = rec.happiness;
  if (happiness < 0.4) Set(rec.happiness, happiness - 0.05);
  else if (happiness > 0.6) Set(rec.happiness, happiness + 0.02);
  Set(rec.anger, rec.anger + 0.05);
  Set(rec.loneliness, rec.loneliness * 0.3);
  figure.waveSpeed = 1.0f;
  ClampStats();
}

void Pet::RespondStroke(int strength, const float* voiceBands) {
  const double s = strength;
  if (figure.motion == 0) Set(figure.stretchSpeed, figure.stretchSpeed - 0.15);
  figure.sizeScale = 0.95f;
  // The draw is made on every stroke, whether or not there is a fly to lose.
  if (platform.random(1000) == 0 && rec.flyCount > 0) rec.flyCount -= 1;
  Set(rec.loneliness, rec.loneliness * 0.9);
  Set(rec.happiness, rec.happiness + s * 0.0001);
  Set(rec.weight, rec.weight - s * 0.00000005);
  Set(rec.anger, rec.anger - s * 0.0005);
  figure.waveSpeed = platform.rand() % 2 != 0 ? 0.3f : -0.3f;

  // Teaching: while a motion's window is open, the voice heard during the stroke is blended
  // into the patterns of that motion's bits; a stronger stroke teaches more.
  if (voiceBands != nullptr && figure.learnMask != 0) {
    float c = static_cast<float>(std::pow(0.998, s));
    if (c > 0.95) c = 0.95f;
    const double keep = c;
    for (int p = 0; p < 8; ++p) {
      if ((figure.learnMask & (1 << p)) == 0) continue;
      for (int j = 0; j < 8; ++j)
        Set(rec.voicePatterns[p][j], voiceBands[j] * (1 - keep) + rec.voicePatterns[p][j] * keep);
    }
  }
  ClampStats();
}

int Pet::RespondVoice(const float* voiceBands) {
  for (int p = 0; p < 8; ++p) voice.voiceMatchPrev[p] = voice.voiceMatch[p];

  // Row 7 follows all sound heard, with a time constant of about 10000 ticks.
  const double k = 0.9999f;
  for (int j = 0; j < 8; ++j)
    Set(rec.voicePatterns[7][j], (1 - k) * voiceBands[j] + rec.voicePatterns[7][j] * k);

  for (int p = 0; p < 8; ++p) {
    double distance = 0;
    for (int j = 0; j < 8; ++j)
      distance += std::fabs(static_cast<double>(rec.voicePatterns[p][j]) - voiceBands[j]);
    Set(voice.voiceMatch[p], 1 - distance);
  }

  // Only a calm, happy, idle pet obeys.
  if (figure.motion != 0 || rec.anger >= 0.6 || rec.happiness <= 0.5 || rec.loneliness >= 0.5)
    return 0;

  // A pattern is recognised while its match rises and beats the ambient match twice over;
  // each pattern then joins the request with a chance equal to its match.
  bool found = false;
  int request = 0;
  for (int p = 0; p < 7; ++p) {
    if (voice.voiceMatch[p] > voice.voiceMatchPrev[p] &&
        static_cast<double>(voice.voiceMatch[p]) > 2.0 * voice.voiceMatch[7])
      found = true;
    const int r = platform.rand();
    if (r / 32767.0 < voice.voiceMatch[p]) request |= 1 << p;
  }
  if (!found) return 0;
  figure.requestedMotion = request;
  return request;
}

}  // namespace pumo
