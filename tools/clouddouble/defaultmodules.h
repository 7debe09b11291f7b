#pragma once

namespace cd {
class CloudDouble;
// Adds every service the double plays (meeting API, web page, group, speech, upload).
void addDefaultModules(CloudDouble &cd);
} // namespace cd
