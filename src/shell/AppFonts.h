#pragma once
// The window's designed faces (Tahoma, MS Sans Serif, Fixedsys) come as font files outside the
// system's font configuration: they are registered with the application at start. A missing file
// is skipped; Qt then falls back to a similar face.

#include <QStringList>

namespace AppFonts {

// The folder holding the face files.
QString fontFolder();

// Registers every face file found (once per process); returns the families now available.
QStringList registerDesignedFaces();

} // namespace AppFonts
