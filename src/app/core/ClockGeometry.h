#pragma once

#include <QLine>
#include <QPoint>
#include <QRect>
#include <array>

// Where the about window's clock puts its hands, pictures and centre cap for a time of day,
// in pixels of a canvas of the given size (y grows downwards). Angles are whole degrees
// clockwise from 12 o'clock and go to radians with Module1::gD2R.
struct ClockGeometry
{
    QPoint centre;
    int hourAngle = 0; // degrees; hour 12 stays 360, hour 0 is 0
    int minuteAngle = 0; // degrees
    int secondAngle = 0; // degrees
    std::array<QPoint, 4> hourHand; // tip, tail, tail, tip
    std::array<QPoint, 4> minuteHand; // tip, tail, tail, tip
    QPoint betaCorner; // top-left of the 20 x 20 beta picture, carried by the hour hand
    QPoint alphaCorner; // top-left of the 20 x 20 alpha picture, carried by the minute hand
    QLine secondHand; // tail to tip
    QRect outerCap; // 5 x 5
    QRect innerCap; // 3 x 3

    static ClockGeometry compute(int width, int height, int hour, int minute, int second);
};
