#pragma once

#include <cstdint>

namespace terravox {

// How a delay given in seconds becomes whole milliseconds. The game's operations each use one of these, and the
// difference is visible (0.0005 s is 0 ms cut off but 1 ms rounded):
//   Truncate      fraction cut off          worldToLocalSurfaceObjLerp, objTurnLerp, objForward     (plain delay)
//   RoundHalfAway nearest, halves outward   faceObjectAlways, objForwardLerp, objMoveAngleSurfaceLerp,
//                                           setVisible                                             (object timer)
//   WholeSeconds  an integer count of s     faceObjectLerp (object timer); worldToLocalSurfaceObj,
//                                           You.setImmobile, You.setImmobileTurn                   (plain delay)
//   Floor         towards minus infinity    way-point walks, random pauses and walk legs
enum class DelayRounding { Truncate, RoundHalfAway, WholeSeconds, Floor };

// The whole milliseconds of `seconds` under `rounding`; WholeSeconds truncates the seconds first. A delay that is
// NaN or below 0 gives 0.
int64_t delayMilliseconds(double seconds, DelayRounding rounding);

}  // namespace terravox
