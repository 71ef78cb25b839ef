#pragma once
// Plays one of the program's named feedback sounds. The window layer owns the real player
// (WaveList); tests put a recorder in its place.

#include <QString>

class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;

    // Starts the clip whose name equals `name` exactly (letter case included) and returns at once.
    // An unknown name plays nothing.
    virtual void play(const QString &name) = 0;
};
