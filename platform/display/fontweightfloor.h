#pragma once

#include <QString>

namespace platform {

// The interface's style sheets ask for weight 57 ("font: 57 16px;"), which Qt reads as a weight of 7 on
// its 0-99 scale, that is, the thinnest face a family has. Windows fonts of the interface have no such
// faces and render at their regular weight; fontconfig would pick hairline faces (DejaVu Sans ExtraLight)
// wherever a family has them. The file "fonts.conf" beside the executable includes the system's
// configuration and leaves the faces lighter than regular out, so every request lands on a regular face.
//
// Points FONTCONFIG_FILE at that file, unless the environment already names a configuration. Must run
// before the application object exists (fontconfig reads its configuration once). Returns the file in
// force, or an empty text when none was set (the file is missing).
QString installFontWeightFloor(const QString &appDirPath);

} // namespace platform
