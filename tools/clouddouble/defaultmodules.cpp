#include "defaultmodules.h"

#include "clouddouble.h"

// One line per service. Each service lives in its own files and registers its routes in install().

namespace cd {

void addDefaultModules(CloudDouble &cd)
{
    (void)cd;
}

} // namespace cd
