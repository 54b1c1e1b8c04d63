#pragma once

#include "SubjectTrack.h"
#include "model/FocusPath.h"
#include "model/Ratio.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

namespace lumen {

// The crop window's path through a video, worked out from where its subject is, the way a camera
// operator would move: still while the subject stays in the calm middle of the window, else a pan
// towards it that speeds up and slows down gently and never goes faster than the viewer can follow,
// and a jump only where the video itself cuts: to another scene, or within the same scene to the
// subject suddenly elsewhere (a jump cut), which no pan could follow.
namespace CameraPath {

// Measured in widths (heights) of the crop window along the axis the window moves.
struct Motion
{
    // The subject may wander this far from the window's middle before the camera moves: the calm zone
    // is the middle 40 % of the window.
    static constexpr double calm = 0.2;
    // A pan ends when the subject is this near the middle and the camera is slow enough to stop.
    static constexpr double settle = 0.02;
    static constexpr double speed = 0.8;        // per second at most
    static constexpr double acceleration = 1.6; // per second², speeding up and slowing down alike
    // The camera is worked out this often per second; the path's keys lie on this grid.
    static constexpr double rate = 30;
    // A subject found this far from where it was just before has left the window that framed it (its
    // middle beyond the window's edge). A pan that far takes the camera over a second at its speed and
    // acceleration, and starts with the subject half out of view: the window jumps there with it instead.
    static constexpr double jump = 0.5;
    // But only from a place the subject held this long (seconds), within the calm zone, to one it holds
    // as long: three samples at the track's step, the fewest the median of five smoothing the track
    // keeps. So what the smoothing takes for a stray detection never moves the window at once.
    static constexpr double stay = 2 * SubjectTrack::step;
};

// Whether the window can move at all: not when the picture already has the format's shape.
[[nodiscard]] bool canMove(QSizeF picture, Ratio ratio);
// What the switch says then.
[[nodiscard]] QString nothingToFollow();

// The path for the format over the track's range. Scenes without any subject keep `fallback` (the
// focus the user set). Empty when the window cannot move.
[[nodiscard]] FocusPath follow(const SubjectTrack &track, Ratio ratio, QPointF fallback);

} // namespace CameraPath
} // namespace lumen
