#include "defaultmodules.h"

#include "clouddouble.h"
#include "groupservice.h"
#include "meetingapi.h"
#include "meetingpage.h"
#include "packageservice.h"
#include "speechservice.h"
#include "uploadservice.h"

// One line per service. Each service lives in its own files and registers its routes in install().

namespace cd {

void addDefaultModules(CloudDouble &cd)
{
    cd.addModule(std::make_unique<MeetingApi>());
    cd.addModule(std::make_unique<MeetingPage>());
    cd.addModule(std::make_unique<SpeechService>());
    cd.addModule(std::make_unique<GroupService>());
    cd.addModule(std::make_unique<UploadService>());
    cd.addModule(std::make_unique<PackageService>());
}

} // namespace cd
