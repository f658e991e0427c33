#include "platform/windows/resources_p.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the registration function where it is used: it must stay at global scope.
static void RegisterLayerResources() {
    Q_INIT_RESOURCE(resources);
}

namespace tavrin {

void UseLayerResources() {
    static const bool registered = (RegisterLayerResources(), true);
    (void)registered;
}

} // namespace tavrin
