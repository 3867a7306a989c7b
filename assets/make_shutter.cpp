// Writes "shutter.wav", the sound of the camera button: a mechanical shutter's "ka-shak", made
// here from filtered noise and a few damped resonances rather than recorded, so that the game
// ships no sound it did not make. The build runs it; the same file comes out every time.
//
//   make_shutter OUTPUT.wav
//
// The click is two events, as a real shutter makes them: the release, a short bright tick with a
// small wooden body under it, and some 60 ms later the curtain and mirror coming home, a
// softer, longer swish with a low thump. Everything is band-limited below about 9 kHz and the
// whole is kept to half of full scale, so it is crisp without being harsh or loud.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

// The same noise on every run: xorshift32, uniform in -1..1.
class Noise {
 public:
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t state_ = 0x9E3779B9u;
};

// A second-order filter after the well-known audio cookbook formulas.
class Biquad {
 public:
  enum Kind { LowPass, HighPass, BandPass };
  Biquad(Kind kind, double frequency, double q) {
    const double w = 2 * kPi * frequency / kRate;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    double b0 = 0, b1 = 0, b2 = 0;
    switch (kind) {
      case LowPass:
        b0 = b2 = (1 - c) / 2;
        b1 = 1 - c;
        break;
      case HighPass:
        b0 = b2 = (1 + c) / 2;
        b1 = -(1 + c);
        break;
      case BandPass:  // peak gain 1
        b0 = alpha;
        b1 = 0;
        b2 = -alpha;
        break;
    }
    const double a0 = 1 + alpha;
    b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0;
    a1_ = -2 * c / a0, a2_ = (1 - alpha) / a0;
  }
  double operator()(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
    return y;
  }

 private:
  double b0_, b1_, b2_, a1_, a2_;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A burst that rises in `attack` seconds and dies away with time constant `decay`.
double Envelope(double t, double attack, double decay) {
  if (t < 0) return 0;
  const double rise = t < attack ? t / attack : 1.0;
  return rise * std::exp(-t / decay);
}

// Noise through a band-pass filter, shaped by an envelope, added to `out` from `start`.
void AddNoiseBurst(std::vector<double>& out, double start, double amplitude, double attack,
                   double decay, double centre, double q, Noise& noise) {
  Biquad band(Biquad::BandPass, centre, q);
  const int first = static_cast<int>(start * kRate);
  const int length = static_cast<int>((attack + decay * 7) * kRate);
  for (int i = 0; i < length && first + i < static_cast<int>(out.size()); ++i) {
    const double t = static_cast<double>(i) / kRate;
    out[static_cast<std::size_t>(first + i)] +=
        amplitude * Envelope(t, attack, decay) * band(noise.Next());
  }
}

// A damped sine: a part of the camera body ringing briefly.
void AddRing(std::vector<double>& out, double start, double amplitude, double frequency,
             double decay) {
  const int first = static_cast<int>(start * kRate);
  const int length = static_cast<int>(decay * 7 * kRate);
  for (int i = 0; i < length && first + i < static_cast<int>(out.size()); ++i) {
    const double t = static_cast<double>(i) / kRate;
    out[static_cast<std::size_t>(first + i)] +=
        amplitude * Envelope(t, 0.0003, decay) * std::sin(2 * kPi * frequency * t);
  }
}

std::vector<double> Shutter() {
  std::vector<double> s(static_cast<std::size_t>(0.24 * kRate), 0.0);
  Noise noise;
  // The release: a sharp tick and the small resonances of the body under it.
  AddNoiseBurst(s, 0.000, 1.00, 0.0002, 0.0022, 3800, 0.9, noise);
  AddNoiseBurst(s, 0.000, 0.50, 0.0004, 0.0060, 1500, 1.5, noise);
  AddRing(s, 0.000, 0.18, 1150, 0.0070);
  AddRing(s, 0.000, 0.08, 2730, 0.0040);
  // The curtain running and the mirror coming home: a brighter, softer and longer swish that
  // starts with a tick of its own, and a low thump.
  AddNoiseBurst(s, 0.058, 0.70, 0.0002, 0.0030, 4600, 0.9, noise);
  AddNoiseBurst(s, 0.060, 0.35, 0.0030, 0.0180, 6200, 0.7, noise);
  AddRing(s, 0.058, 0.20, 140, 0.0200);
  AddRing(s, 0.058, 0.06, 1900, 0.0090);

  // Nothing below 60 Hz (a speaker only thumps on it) nor above 9 kHz (where a click turns into
  // a hiss), then half of full scale at the loudest point and a short fade at the end.
  Biquad high(Biquad::HighPass, 60, 0.707), low1(Biquad::LowPass, 9000, 0.707),
      low2(Biquad::LowPass, 9000, 0.707);
  double peak = 0;
  for (double& v : s) {
    v = low2(low1(high(v)));
    peak = std::fmax(peak, std::fabs(v));
  }
  const std::size_t fade = static_cast<std::size_t>(0.02 * kRate);
  for (std::size_t i = 0; i < s.size(); ++i) {
    s[i] *= 0.5 / peak;
    if (i + fade >= s.size()) s[i] *= static_cast<double>(s.size() - 1 - i) / fade;
  }
  return s;
}

void Put16(std::FILE* f, unsigned v) {
  const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
  std::fwrite(b, 1, 2, f);
}
void Put32(std::FILE* f, unsigned v) {
  Put16(f, v & 0xFFFF);
  Put16(f, v >> 16);
}

// A plain PCM WAVE file: 16-bit, mono, 48 kHz, the rate the sound server runs at anyway.
bool WriteWave(const char* path, const std::vector<double>& samples) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const unsigned dataBytes = static_cast<unsigned>(samples.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  Put32(f, 36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  Put32(f, 16);
  Put16(f, 1);  // PCM
  Put16(f, 1);  // mono
  Put32(f, kRate);
  Put32(f, kRate * 2);
  Put16(f, 2);
  Put16(f, 16);
  std::fwrite("data", 1, 4, f);
  Put32(f, dataBytes);
  for (double v : samples) {
    const long q = std::lround(std::fmax(-1.0, std::fmin(1.0, v)) * 32767);
    Put16(f, static_cast<unsigned>(q) & 0xFFFF);
  }
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.wav\n", argv[0]);
    return 2;
  }
  if (!WriteWave(argv[1], Shutter())) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
