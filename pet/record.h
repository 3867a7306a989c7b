/*
 * Declares the pet's save data as a struct laid out byte for byte like the 560-byte file. The
 * static_asserts fix every field's offset and the total size. Adding, removing or resizing a field
 * therefore fails to compile instead of silently shifting the rest of the file.
 */
#pragma once
// The pet's persistent record: exactly the 560 bytes of "pumo.dat", little-endian, no header.
#include <cstddef>
#include <cstdint>

namespace pumo {

struct PumoRecord {
  char name[32];    // Shift-JIS (code page 932), NUL-terminated
  // In days: CatchUp multiplies by 1440 to get minute numbers.
  double birthday;  // day time of creation
  double lastStep;  // day time up to which the life has been simulated
  std::int32_t reserved48;
  // Zero lets LifeStep raise health by 1/43200 per minute; any other value lowers it by 1/86400.
  std::int32_t healthDeclining;
  std::int32_t danceStage;
  std::uint8_t reserved60[4];
  std::int32_t danceLevel;
  std::uint8_t reserved68[8];
  float restStretch;
  float moistureRate;
  // Minutes of the food effect still to run: LifeStep adds moistureRate and counts down while it
  // is positive.
  std::int32_t moistureSteps;
  // bodyColour drifts toward this each minute; feeding blends the food's colour into it.
  std::uint32_t targetColour;
  float healthRate;
  std::int32_t healthSteps;
  float smellRate;
  std::int32_t smellSteps;
  float moisture;
  std::uint32_t bodyColour;
  float health;
  float smell;
  float fullness;
  float weight;
  float sickness;
  float happiness;
  float loneliness;
  float anger;
  float temperature;
  // LifeStep raises it only while below 50, the number of fly slots.
  std::int32_t flyCount;
  float voicePatterns[8][8];
  std::uint8_t reserved412[148];
};

static_assert(sizeof(PumoRecord) == 560);
static_assert(offsetof(PumoRecord, name) == 0);
static_assert(offsetof(PumoRecord, birthday) == 32);
static_assert(offsetof(PumoRecord, lastStep) == 40);
static_assert(offsetof(PumoRecord, reserved48) == 48);
static_assert(offsetof(PumoRecord, healthDeclining) == 52);
static_assert(offsetof(PumoRecord, danceStage) == 56);
static_assert(offsetof(PumoRecord, reserved60) == 60);
static_assert(offsetof(PumoRecord, danceLevel) == 64);
static_assert(offsetof(PumoRecord, reserved68) == 68);
static_assert(offsetof(PumoRecord, restStretch) == 76);
static_assert(offsetof(PumoRecord, moistureRate) == 80);
static_assert(offsetof(PumoRecord, moistureSteps) == 84);
static_assert(offsetof(PumoRecord, targetColour) == 88);
static_assert(offsetof(PumoRecord, healthRate) == 92);
static_assert(offsetof(PumoRecord, healthSteps) == 96);
static_assert(offsetof(PumoRecord, smellRate) == 100);
static_assert(offsetof(PumoRecord, smellSteps) == 104);
static_assert(offsetof(PumoRecord, moisture) == 108);
static_assert(offsetof(PumoRecord, bodyColour) == 112);
static_assert(offsetof(PumoRecord, health) == 116);
static_assert(offsetof(PumoRecord, smell) == 120);
static_assert(offsetof(PumoRecord, fullness) == 124);
static_assert(offsetof(PumoRecord, weight) == 128);
static_assert(offsetof(PumoRecord, sickness) == 132);
static_assert(offsetof(PumoRecord, happiness) == 136);
static_assert(offsetof(PumoRecord, loneliness) == 140);
static_assert(offsetof(PumoRecord, anger) == 144);
static_assert(offsetof(PumoRecord, temperature) == 148);
static_assert(offsetof(PumoRecord, flyCount) == 152);
// 8 by 8 floats are 256 bytes, so 156 + 256 = 412 is where the next field starts.
static_assert(offsetof(PumoRecord, voicePatterns) == 156);
static_assert(offsetof(PumoRecord, reserved412) == 412);
// The file is little-endian with IEEE floats; so must be the machine that copies it byte-wise.
static_assert(sizeof(float) == 4 && sizeof(double) == 8);

}  // namespace pumo
