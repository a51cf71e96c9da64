#pragma once
// The moving parts of the boiler pictures: water running along the flow lines
// of the pump and solar circuits, the auger turning and the injector moving.
// Each part has a 600 ms timer with a request mark ("1" run, "0" or empty
// stop); the steps are plain functions, the frames and segments are drawn by
// our own code.

#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

constexpr int kAnimationMs = 600;

// The request mark read as a number: any non-zero number runs.
bool mark_runs(const QString& mark);

// One step of a flow line of segments 0 to N - 1 (true: lit): the highest lit
// segment goes out and the one after it (segment 0 after the last, or when
// none is lit) comes on. With stop every segment goes out.
void animazione_flusso(std::vector<bool>& segments, bool stop);

// The frame lists, each addressed 1 to frames.
constexpr int kAugerStandardFrames = 26;
constexpr int kAugerRidazivavFrames = 13;
constexpr int kInjectorFrames = 11;

// What a frame timer does on one tick.
struct FrameTick {
    std::optional<int> frame; // the frame (from 1) to show, none: draw nothing
    bool stop = false;        // the timer switches itself off
};

// One tick of a frame animation on a list of frames, on a picture that is
// on show or not; the counter is the window's frame counter of the part.
FrameTick frame_tick(qint16& counter, int frames, bool picture_shown, bool run);

// The auger's list: the Standard picture's while it is on show, else the
// Ridazivav picture's while that is on show, else none (0 frames).
int auger_frames(bool standard_shown, bool ridazivav_shown);

// The flow lines of the Standard picture, each with its segments (twips,
// from one end to the other), in the order the timers step them.
struct FlowSegment {
    QPoint from;
    QPoint to;
};
struct FlowLine {
    const char* name;
    const char* timer; // the animation that runs it, empty: never animated
    std::vector<FlowSegment> segments;
};
const std::vector<FlowLine>& flow_lines();
constexpr int kFlowLineWidth = 3;

// One frame of a list, side pixels square.
QPixmap auger_frame(int frames, int frame, int side);
QPixmap injector_frame(int frame, int side);
