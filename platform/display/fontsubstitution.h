#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The interface asks for Windows font names ("微软雅黑", "Microsoft YaHei"). Maps them onto the first
// installed CJK family of a preference list so that Chinese text renders with a real CJK face.
// Returns the family chosen, or an empty text when no CJK family is installed (nothing is substituted).
QString installFontSubstitutions();

// The CJK families tried, best first.
QStringList preferredCjkFamilies();

} // namespace platform
